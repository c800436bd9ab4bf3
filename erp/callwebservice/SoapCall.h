#pragma once
// The inner working of the web-service library: the service address taken apart, the SOAP 1.1
// envelope of a call, and the HTTP exchange that carries it. Texts here are UTF-8; the library's
// entry point converts from and to the client's 8-bit strings.
#include <string>

namespace kv {

/// An "http://" service address split into what the HTTP client needs.
struct TServiceAddress {
    std::string SchemeHostPort; // "http://host:8080", as the HTTP client takes it
    std::string Path;           // "/Portal/Service.asmx", at least "/"
};

/// Splits a service address. False (and error set) for anything that is not an absolute http
/// address with a host.
bool ParseServiceAddress(const std::string& address, TServiceAddress& result, std::string& error);

/// Whether the method name can stand as the operation's element name ("PORTAL.getAllUser").
bool IsValidMethodName(const std::string& method);

/// The request text escaped as XML character data (carriage returns kept as character
/// references). False when the text holds a control character that XML cannot carry.
bool EscapeXmlText(const std::string& text, std::string& escaped);

/// The SOAP 1.1 envelope of a call: the body holds one element named after the method, whose
/// one child `request` holds the request document as text. The method must be valid and the
/// request escapable (see above).
std::string BuildSoapEnvelope(const std::string& method, const std::string& escapedRequest);

/// What the service answered.
struct TSoapAnswer {
    bool Answered = false; // false: no connection or no answer in time (Error says why)
    int Status = 0;        // the HTTP status
    std::string Charset;   // the charset of the answer's Content-Type, lower case; "" when absent
    std::string Body;      // the answer's bytes as sent
    std::string Error;
};

/// POSTs the envelope with the SOAPAction of the method. Waits at most ConnectTimeoutSeconds
/// for the connection and ReadTimeoutSeconds for the answer.
TSoapAnswer PostSoapRequest(const TServiceAddress& address, const std::string& method,
                            const std::string& envelope);

inline constexpr int ConnectTimeoutSeconds = 10;
inline constexpr int ReadTimeoutSeconds = 60;

} // namespace kv
