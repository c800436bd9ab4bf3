#pragma once
// The portal's web service: SOAP 1.1 calls of the method "PORTAL.getAllUser", answered from the
// users of the installation's system database (KVCMA).
//
// A call's body holds one element named after the method, whose one child `request` holds, as
// text, the request document:
//
//   <Request><Access><Authentication user=".." password=""/><Connection application="OLVEX"
//   source=""/><Organization name=".."/><Locale language="zh_CN"/></Access><RequestContent/>
//   </Request>
//
// The answer's body holds <PORTAL.getAllUserResponse><Response> with a <Status code=".."
// Description=".."/> and, for code "0", one <Record> per active user, ordered by code, holding
// <Field name="Id" value=".."/> and <Field name="Name" value=".."/>. Names come in traditional
// characters for the locale "zh_TW".
//
// Status codes: "0" the users follow; "1" the user asking is no active user of the system
// (the portal lists its users only to them). A call that is no SOAP call of the method is
// answered with a SOAP fault (HTTP status 500, or 400 for a body that is no XML).
//
// Only codes and names leave the service: mobile numbers and mail addresses stay in the ERP.
#include "erp/db/Database.h"
#include "platform/os/Exception.h"

#include <string>
#include <vector>

namespace kv::portal {

inline constexpr const char* GetAllUserMethod = "PORTAL.getAllUser";
inline constexpr const char* StatusAnswered = "0";
inline constexpr const char* StatusUnknownUser = "1";

/// A request the service cannot take: not XML, not SOAP, another method, no request document.
class EPortalRequestError : public Exception {
public:
    EPortalRequestError(std::string message, int httpStatus) : Exception(std::move(message)), HttpStatus(httpStatus) {}
    std::string ClassName() const override { return "EPortalRequestError"; }
    int HttpStatus;
};

/// What a call asks: the method and the request document's user, company and locale.
struct TPortalCall {
    std::string Method;
    std::string User;
    std::string Company;
    std::string Language;
};

/// A user as the portal lists them.
struct TPortalUserRow {
    std::string Id;
    std::string Name;
    friend bool operator==(const TPortalUserRow&, const TPortalUserRow&) = default;
};

/// Reads a SOAP call (the HTTP body, decoded by its declared encoding). Raises
/// EPortalRequestError naming what is wrong.
TPortalCall ParsePortalCall(const std::string& body);

/// The answer envelope with the status and, for status "0", the users.
std::string BuildPortalAnswer(const std::string& code, const std::string& description,
                              const std::vector<TPortalUserRow>& users);
/// A SOAP fault envelope: faultcode "soap:Client" with the text.
std::string BuildSoapFault(const std::string& text);

/// The active users (MA009 "Y") of the system database, ordered by code.
std::vector<TPortalUserRow> ReadActiveUsers(erpdb::TConnection& connection);

/// The answer to a call body: the users for an active user asking, status "1" otherwise. The
/// HTTP status goes to httpStatus (200, or the fault's 400 / 500).
std::string AnswerPortalCall(const std::string& body, erpdb::TConnection& connection, int& httpStatus);

} // namespace kv::portal
