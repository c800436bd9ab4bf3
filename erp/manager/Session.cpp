/*
 * Opens one connection on first use and returns it from both methods, so a company chosen through
 * Company stays set for later System callers.
 */
#include "erp/manager/Session.h"

#include "erp/common/InstallationDatabase.h"

namespace kv::erp {

erpdb::TConnection& TManagerSession::System()
{
    if (!connection_)
        connection_ = erpdb::TConnection::Open(ReadInstallationDatabase(), erpdb::TOpenMode::ReadOnly);
    return *connection_;
}

erpdb::TConnection& TManagerSession::Company(const std::string& dbName)
{
    erpdb::TConnection& connection = System();
    connection.UseCompany(dbName);
    return connection;
}

} // namespace kv::erp
