/*
 * Looks up the configured folder and anchors a relative one at the server path; the folder is
 * neither created nor checked.
 */
#include "erp/common/ReportOutput.h"

#include "erp/db/Database.h"
#include "platform/os/Files.h"
#include "platform/os/StrUtils.h"
#include "support/TessaroINI.h"

namespace kv::erp {

std::string ReportOutputFolder(erpdb::TConnection& connection)
{
    const erpdb::TRows rows =
        connection.Select("SELECT MA003 FROM KVCINTMA WHERE MA001 = ?", {erpdb::SqlText("ReportOutput")});
    // The default applies only when the row is missing.
    const std::string folder = NativePath(rows.empty() ? std::string("Report") : Trim(erpdb::TextOf(rows.front()[0])));
    return IncludeTrailingPathDelimiter(IsAbsolutePath(folder) ? folder : TTessaroIniS().ServerPath() + folder);
}

} // namespace kv::erp
