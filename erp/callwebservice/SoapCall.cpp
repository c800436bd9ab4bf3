/*
 * Turns a service address, a method name and a request text into one HTTP POST and reports the
 * outcome in a TSoapAnswer. ParseServiceAddress yields the host and path that PostSoapRequest
 * needs. IsValidMethodName and EscapeXmlText must have accepted their texts before
 * BuildSoapEnvelope, which inserts them without checking. Unusable input gives a false return, a
 * failed exchange leaves Answered false with Error set, and nothing is kept between calls.
 */
#include "erp/callwebservice/SoapCall.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace kv {

namespace {

std::string LowerAscii(std::string text)
{
    // Taking unsigned char matters: std::tolower is undefined for negative values, which bytes
    // from 0x80 up become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string TrimBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsValidPort(const std::string& port)
{
    // Five digits at most keeps std::stoi from overflowing: "99999" converts and then fails the
    // range test. Leading zeros are accepted, so "00080" is port 80.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) {
            return std::isdigit(c);
        }))
        return false;
    const int value = std::stoi(port);
    return value >= 1 && value <= 65535;
}

// The authority part: a host name, an address or a bracketed IPv6 address, then an optional
// ":port". User names in the address are not supported.
bool IsValidAuthority(const std::string& authority, std::string& error)
{
    if (authority.empty()) {
        error = "the address names no host";
        return false;
    }
    if (authority.find_first_of("@ \t\r\n") != std::string::npos) {
        error = "the host part \"" + authority + "\" is not a plain host and port";
        return false;
    }
    std::string::size_type hostEnd = authority.size();
    if (authority.front() == '[') {
        // Brackets are needed because an IPv6 address has colons of its own. In "[::1]:8080" the
        // bracket closes at 4, so hostEnd becomes 5, the colon before the port. A closing bracket
        // at 1 means "[]", which holds no address.
        hostEnd = authority.find(']');
        if (hostEnd == std::string::npos || hostEnd == 1) {
            error = "the bracketed host of \"" + authority + "\" is not closed";
            return false;
        }
        ++hostEnd;
        if (hostEnd < authority.size() && authority[hostEnd] != ':') {
            error = "the host part \"" + authority + "\" is not a plain host and port";
            return false;
        }
    } else {
        // Without a colon, find gives npos and std::min makes that the full length, meaning no
        // port. An unbracketed "::1" gives 0 and is refused.
        hostEnd = std::min(authority.find(':'), authority.size());
        if (hostEnd == 0) {
            error = "the address names no host";
            return false;
        }
    }
    // A colon with nothing after it is refused too, as IsValidPort rejects an empty text.
    if (hostEnd < authority.size() && !IsValidPort(authority.substr(hostEnd + 1))) {
        error = "the port of \"" + authority + "\" is not a number from 1 to 65535";
        return false;
    }
    return true;
}

// The charset parameter of a Content-Type header, lower case, quotes removed.
std::string CharsetOf(const std::string& contentType)
{
    // The text before the first semicolon is the media type and is skipped. For text/xml;
    // charset="GB2312" the parameter is trimmed, unquoted and returned as gb2312.
    std::string::size_type start = contentType.find(';');
    while (start != std::string::npos) {
        const auto end = contentType.find(';', start + 1);
        const std::string parameter = contentType.substr(start + 1, end == std::string::npos ? end : end - start - 1);
        const auto equals = parameter.find('=');
        if (equals != std::string::npos && LowerAscii(TrimBlanks(parameter.substr(0, equals))) == "charset") {
            std::string value = TrimBlanks(parameter.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return LowerAscii(value);
        }
        start = end;
    }
    return {};
}

} // namespace

bool ParseServiceAddress(const std::string& address, TServiceAddress& result, std::string& error)
{
    const auto schemeEnd = address.find("://");
    const std::string scheme = schemeEnd == std::string::npos ? std::string() : LowerAscii(address.substr(0, schemeEnd));
    if (scheme != "http") {
        error = "the service address \"" + address + "\" does not start with http://";
        return false;
    }
    std::string rest = address.substr(schemeEnd + 3);
    // A fragment is not part of an HTTP request, so it is cut off before the path is taken.
    // Without a '#', find gives npos and the whole text stays.
    rest = rest.substr(0, rest.find('#'));
    const auto pathStart = rest.find_first_of("/?");
    const std::string authority = rest.substr(0, pathStart);
    if (!IsValidAuthority(authority, error)) {
        error = "the service address \"" + address + "\" is not usable: " + error;
        return false;
    }
    // The result is written only after every check has passed, so a false return leaves the
    // caller's value as it was.
    result.SchemeHostPort = scheme + "://" + authority;
    result.Path = pathStart == std::string::npos ? "/" : rest.substr(pathStart);
    if (result.Path.front() == '?')
        result.Path.insert(0, "/");
    return true;
}

bool IsValidMethodName(const std::string& method)
{
    if (method.empty())
        return false;
    // Bytes from 0x80 up are let through so that UTF-8 letters pass. Digits, dots and hyphens may
    // not come first, as in XML names, and a colon is refused everywhere, so no namespace prefix
    // can be given.
    const auto isStart = [](unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; };
    const auto isPart = [&](unsigned char c) { return isStart(c) || std::isdigit(c) || c == '.' || c == '-'; };
    return isStart(static_cast<unsigned char>(method.front()))
           && std::all_of(method.begin() + 1, method.end(), [&](char c) { return isPart(static_cast<unsigned char>(c)); });
}

bool EscapeXmlText(const std::string& text, std::string& escaped)
{
    escaped.clear();
    escaped.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        // XML parsers turn a literal carriage return into a line feed; the character reference
        // survives parsing.
        case '\r': escaped += "&#13;"; break;
        case '\t':
        case '\n': escaped += c; break;
        default:
            // Tab, line feed and carriage return were handled above, so what is left below 0x20
            // cannot appear in XML 1.0. Clearing keeps the caller from seeing half a text.
            if (static_cast<unsigned char>(c) < 0x20) {
                escaped.clear();
                return false;
            }
            escaped += c;
        }
    }
    return true;
}

std::string BuildSoapEnvelope(const std::string& method, const std::string& escapedRequest)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body><" + method + "><request>" + escapedRequest + "</request></" + method + ">"
           "</soap:Body></soap:Envelope>";
}

TSoapAnswer PostSoapRequest(const TServiceAddress& address, const std::string& method,
                            const std::string& envelope)
{
    TSoapAnswer answer;
    httplib::Client client(address.SchemeHostPort);
    if (!client.is_valid()) {
        answer.Error = "no HTTP client for " + address.SchemeHostPort;
        return answer;
    }
    client.set_connection_timeout(ConnectTimeoutSeconds);
    client.set_read_timeout(ReadTimeoutSeconds);
    // SOAP 1.1 has the SOAPAction value in double quotes, so they are part of the header value.
    const httplib::Headers headers{{"SOAPAction", "\"" + method + "\""}};
    const auto result = client.Post(address.Path, headers, envelope, "text/xml; charset=utf-8");
    // Empty only when the exchange itself failed. An error status such as 500 still counts as
    // answered, so the body of a SOAP fault reaches the caller.
    if (!result) {
        answer.Error = httplib::to_string(result.error());
        return answer;
    }
    answer.Answered = true;
    answer.Status = result->status;
    answer.Charset = CharsetOf(result->get_header_value("Content-Type"));
    answer.Body = result->body;
    return answer;
}

} // namespace kv
