#pragma once
// The database connection that the manager and the objects it hands out share. It is opened on
// first use, read-only, from the installation's settings (erp/common/InstallationDatabase.h),
// and kept while any of them lives; a failed opening is tried again on the next use.
#include "erp/db/Database.h"

#include <memory>
#include <string>

namespace kv::erp {

class TManagerSession {
public:
    /// The connection for the system tables. Raises EInstallationError or EDatabaseError when
    /// the installation's databases cannot be reached.
    erpdb::TConnection& System();
    /// The connection with dbName as its company database. Raises EDatabaseError for a name
    /// that is no company database of the installation.
    erpdb::TConnection& Company(const std::string& dbName);

private:
    std::unique_ptr<erpdb::TConnection> connection_;
};

using TSessionPtr = std::shared_ptr<TManagerSession>;

} // namespace kv::erp
