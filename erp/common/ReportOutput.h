#pragma once
// Where a report's output goes: the folder the setting "ReportOutput" (KVCINTMA) names, absolute
// or relative to the installation's server folder ("Report" when the setting is missing). A
// run's text is "<run id>.txt" there and its metadata "<run id>.json".
#include <string>

namespace kv::erpdb {
class TConnection;
}

namespace kv::erp {

/// The output folder with a trailing path delimiter; it may not exist yet.
std::string ReportOutputFolder(erpdb::TConnection& connection);

} // namespace kv::erp
