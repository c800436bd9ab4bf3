#pragma once
// The work centre's login: a company of the system database (ADMMC) that is active, and an
// active user (KVCMA) whose password matches the stored hash. Codes are taken trimmed and in
// upper case. The databases are opened read-only, so a login, failed or not, changes nothing.
#include "erp/db/Database.h"
#include "platform/os/Exception.h"

#include <string>

namespace kv {

/// A refused login; the message says why, without telling whether a user code exists.
class ELoginError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "ELoginError"; }
};

/// Who logged in where.
struct TLoginContext {
    std::string CompanyCode;
    std::string UserCode;
    /// The company's database (ADMMC.MC003).
    std::string DbName;
};

/// Checks the login against the connection's system database. Raises ELoginError: "The company
/// X does not exist", "The company X is not active", "The user code or the password is not
/// correct", "The user X is not active".
TLoginContext CheckLogin(erpdb::TConnection& connection, const std::string& companyCode,
                         const std::string& userCode, const std::string& password);

/// Opens the databases of the settings read-only and checks the login there. Raises ELoginError
/// as CheckLogin, and erpdb::EDatabaseError when the databases cannot be opened.
TLoginContext LogIn(const erpdb::TConnectionSettings& settings, const std::string& companyCode,
                    const std::string& userCode, const std::string& password);

} // namespace kv
