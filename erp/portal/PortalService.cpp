/*
 * Turns the body of a SOAP call into the XML that answers it. AnswerPortalCall drives the rest: it
 * parses the call, checks that the asking user is active, reads the active users and builds the
 * answer. Errors in the call itself become SOAP faults with the HTTP status the exception carries,
 * while a user who is not active gets an ordinary answer with a status code. Database errors are
 * not caught and reach the caller.
 */
#include "erp/portal/PortalService.h"

#include "platform/text/ChineseConverter.h"
#include "platform/xml/XmlDocument.h"

#include <algorithm>

namespace kv::portal {

namespace {

constexpr const char* SoapNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

// Drops a namespace prefix, so "soap:Envelope" and "s:Envelope" both compare as "Envelope"; a name
// without a colon comes back unchanged.
std::string LocalName(const std::string& name)
{
    const auto colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// An envelope holding one element in its body; returns that element.
XmlNode NewEnvelope(XmlDocument& document, const std::string& content)
{
    const XmlNode envelope = document.CreateElement("soap:Envelope");
    envelope.SetAttribute("xmlns:soap", SoapNamespace);
    document.SetDocumentElement(envelope);
    return envelope.AppendElement("soap:Body").AppendElement(content);
}

std::string TraditionalNames(const std::string& name)
{
    // Built when the first name is converted and kept for later calls.
    static const ChineseConverter converter(ChineseConversion::SimplifiedToTraditional);
    return converter.Convert(name);
}

bool IsActiveUser(erpdb::TConnection& connection, const std::string& user)
{
    return !connection.Select("SELECT 1 FROM KVCMA WHERE MA001 = ? AND MA009 = 'Y'", {erpdb::SqlText(user)}).empty();
}

} // namespace

TPortalCall ParsePortalCall(const std::string& body)
{
    XmlDocument envelope;
    if (!envelope.TryLoadBytes(body))
        throw EPortalRequestError("The call is no XML document: " + envelope.ParseError(), 400);
    const XmlNode root = envelope.DocumentElement();
    if (LocalName(root.Name()) != "Envelope")
        throw EPortalRequestError("The call is no SOAP envelope", 400);
    // Takes the first element inside Body under whatever prefix; elements after it are ignored.
    const XmlNode operation = root.SelectSingleNode("*[local-name()='Body']/*[1]");
    if (!operation)
        throw EPortalRequestError("The call's SOAP body names no method", 400);
    TPortalCall call;
    call.Method = LocalName(operation.Name());
    if (call.Method != GetAllUserMethod)
        throw EPortalRequestError("The portal has no method \"" + call.Method + "\"", 500);
    const XmlNode requestText = operation.SelectSingleNode("*[local-name()='request']");
    if (!requestText)
        throw EPortalRequestError("The call of " + call.Method + " holds no request", 400);
    XmlDocument request;
    // The request is a document of its own carried as text, so it needs a second parse after the
    // envelope's. The first parse has already decoded it, hence text here rather than bytes.
    if (!request.TryLoadText(requestText.Text()))
        throw EPortalRequestError("The request of " + call.Method + " is no XML document: " + request.ParseError(), 400);
    const XmlNode top = request.AsNode();
    call.User = top.SelectSingleNode("/Request/Access/Authentication").Attribute("user");
    call.Company = top.SelectSingleNode("/Request/Access/Organization").Attribute("name");
    call.Language = top.SelectSingleNode("/Request/Access/Locale").Attribute("language");
    return call;
}

std::string BuildPortalAnswer(const std::string& code, const std::string& description,
                              const std::vector<TPortalUserRow>& users)
{
    XmlDocument document;
    const XmlNode answer = NewEnvelope(document, std::string(GetAllUserMethod) + "Response").AppendElement("Response");
    const XmlNode status = answer.AppendElement("Status");
    status.SetAttribute("code", code);
    status.SetAttribute("Description", description);
    // Records is written for status "0" even when there are no users, and left out for other
    // codes.
    if (code == StatusAnswered) {
        const XmlNode records = answer.AppendElement("Records");
        for (const TPortalUserRow& user : users) {
            const XmlNode record = records.AppendElement("Record");
            for (const auto& [name, value] : {std::pair{"Id", &user.Id}, std::pair{"Name", &user.Name}}) {
                const XmlNode field = record.AppendElement("Field");
                field.SetAttribute("name", name);
                field.SetAttribute("value", *value);
            }
        }
    }
    return document.Xml("utf-8");
}

std::string BuildSoapFault(const std::string& text)
{
    XmlDocument document;
    const XmlNode fault = NewEnvelope(document, "soap:Fault");
    fault.AppendElement("faultcode").SetText("soap:Client");
    fault.AppendElement("faultstring").SetText(text);
    return document.Xml("utf-8");
}

std::vector<TPortalUserRow> ReadActiveUsers(erpdb::TConnection& connection)
{
    std::vector<TPortalUserRow> users;
    // The rows are filled by position, so the SELECT must keep the code first and the name second.
    for (const erpdb::TValues& row : connection.Select("SELECT MA001, MA002 FROM KVCMA WHERE MA009 = 'Y' ORDER BY MA001"))
        users.push_back({erpdb::TextOf(row[0]), erpdb::TextOf(row[1])});
    return users;
}

std::string AnswerPortalCall(const std::string& body, erpdb::TConnection& connection, int& httpStatus)
{
    TPortalCall call;
    try {
        call = ParsePortalCall(body);
    } catch (const EPortalRequestError& error) {
        httpStatus = error.HttpStatus;
        return BuildSoapFault(error.what());
    }
    // Set before the user check, so a refusal with status "1" still travels as HTTP 200.
    httpStatus = 200;
    // An empty user is refused without a query.
    if (call.User.empty() || !IsActiveUser(connection, call.User))
        return BuildPortalAnswer(StatusUnknownUser, "User \"" + call.User + "\" is no active user of the portal", {});
    std::vector<TPortalUserRow> users = ReadActiveUsers(connection);
    // The comparison is exact, so "zh_tw" leaves the names as stored. Only names are converted: Id
    // stays as the database holds it, and the order by code is kept.
    if (call.Language == "zh_TW")
        for (TPortalUserRow& user : users)
            user.Name = TraditionalNames(user.Name);
    return BuildPortalAnswer(StatusAnswered, "", users);
}

} // namespace kv::portal
