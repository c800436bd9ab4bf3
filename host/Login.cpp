/*
 * Checks a login against the system database. LogIn opens a connection and passes it to
 * CheckLogin, which normalizes the two codes, looks up the company and then verifies the user. A
 * refusal leaves as ELoginError at the first check that fails, so a context is returned only when
 * both have passed.
 */
#include "host/Login.h"

#include "erp/db/Passwords.h"
#include "platform/os/StrUtils.h"

namespace kv {

namespace {

std::string CodeOf(const std::string& text)
{
    return UpperCase(Trim(text));
}

// The company's database name; raises ELoginError for an unknown or inactive company.
std::string CompanyDatabase(erpdb::TConnection& connection, const std::string& company)
{
    const erpdb::TRows rows =
        connection.Select("SELECT MC003, MC005 FROM ADMMC WHERE MC001 = ?", {erpdb::SqlText(company)});
    if (rows.empty())
        throw ELoginError("The company " + company + " does not exist");
    if (erpdb::TextOf(rows[0][1]) != "Y")
        throw ELoginError("The company " + company + " is not active");
    return erpdb::TextOf(rows[0][0]);
}

void CheckUser(erpdb::TConnection& connection, const std::string& user, const std::string& password)
{
    const erpdb::TRows rows = connection.Select("SELECT MA009 FROM KVCMA WHERE MA001 = ?", {erpdb::SqlText(user)});
    // A missing user and a wrong password share one test and one message. Being inactive is
    // reported only after the password matched, so it does not reveal that a code exists.
    if (rows.empty() || !erpdb::CheckUserPassword(connection, user, password))
        throw ELoginError("The user code or the password is not correct");
    if (erpdb::TextOf(rows[0][0]) != "Y")
        throw ELoginError("The user " + user + " is not active");
}

} // namespace

TLoginContext CheckLogin(erpdb::TConnection& connection, const std::string& companyCode,
                         const std::string& userCode, const std::string& password)
{
    TLoginContext context;
    context.CompanyCode = CodeOf(companyCode);
    context.UserCode = CodeOf(userCode);
    context.DbName = CompanyDatabase(connection, context.CompanyCode);
    // The password is passed on as typed, neither trimmed nor changed in case.
    CheckUser(connection, context.UserCode, password);
    return context;
}

TLoginContext LogIn(const erpdb::TConnectionSettings& settings, const std::string& companyCode,
                    const std::string& userCode, const std::string& password)
{
    // The connection lives just for the check; the returned context holds its own strings.
    const auto connection = erpdb::TConnection::Open(settings, erpdb::TOpenMode::ReadOnly);
    return CheckLogin(*connection, companyCode, userCode, password);
}

} // namespace kv
