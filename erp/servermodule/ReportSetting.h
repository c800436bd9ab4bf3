#pragma once
// What the layout of a work-order cost analysis takes from the company besides the conditions:
// its name (KVC002), the date separator (Sys002), the decimals of amounts and unit costs
// (COS002, COS003), and the print date in the report's date style. The server module and the
// report viewer's re-layout read them the same way.
#include "erp/servermodule/ReportLayout.h"

#include <string>

namespace kv::erpdb {
class TConnection;
}

namespace kv::servermodule {

/// The setting of a report for the company, in the language of the interface code page.
TReportSetting ReadReportSetting(erpdb::TConnection& connection, const std::string& company,
                                 const TReportConditions& conditions, const std::string& codePage);

/// Whether a font family is installed. Without a GUI application the fonts cannot be asked for,
/// and the family is taken as given.
bool ReportFontInstalled(const std::string& family);

} // namespace kv::servermodule
