// The report server library: the one class it serves, on the installation's databases as its
// server configuration names them (erp/common/InstallationDatabase.h); a stored background job
// starts the installation's job worker when none is working (erp/common/JobWorkerLock.h).
#include "erp/common/InstallationDatabase.h"
#include "erp/common/JobWorkerLock.h"
#include "erp/db/Database.h"
#include "erp/reportserver/ReportCounter.h"
#include "platform/ole/ComObj.h"

KV_EXPORT_OLE_CLASSES(registrar)
{
    using namespace kv;
    registrar.Register(reportserver::ReportCounterProgId, [] {
        return std::make_shared<reportserver::TReportCounter>(
            [] { return erpdb::TConnection::Open(erp::ReadInstallationDatabase(), erpdb::TOpenMode::ReadWrite); },
            [] { erp::StartJobWorkerIfIdle(erp::JobWorkerLockPath(erp::ReadInstallationDatabase()), erp::JobWorkerProgram()); });
    });
}
