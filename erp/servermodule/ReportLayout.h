#pragma once
// The text of the work-order cost analysis: the paged layout of report type "F" (a heading of
// nine lines on each page, blocks that never split across pages, footer and sign-off at the
// bottom) and the same lines unpaged for type "CR". Widths count columns, a double-byte
// character (code page 936) two.
#include "erp/servermodule/CostFigures.h"
#include "erp/servermodule/ReportCaptions.h"
#include "erp/servermodule/ReportConditions.h"

#include <string>
#include <vector>

namespace kv::servermodule {

/// What the heading and the numbers need besides the conditions.
struct TReportSetting {
    std::string CompanyName;
    /// The print date as printed, in the date style.
    std::string PrintDate;
    /// The date style's separator (system parameter Sys002).
    std::string DateSeparator;
    /// Decimals of amounts and of unit costs.
    int AmountDecimals = 2;
    int UnitDecimals = 4;
    TReportLanguage Language = TReportLanguage::Simplified;
};

/// A laid-out report: its lines page by page (one page when unpaged) and the page length used.
struct TReportText {
    std::vector<std::vector<std::string>> Pages;
    int PageLines = 0;

    /// The whole text: lines ended by "\n", pages separated by a form feed.
    std::string Text() const;
};

/// The columns a text takes.
int DisplayWidth(const std::string& text);

/// Lays the report out in pages of the conditions' length, raised when it cannot hold the
/// heading, the largest block and the lines printed on every page.
TReportText LayoutPages(const TCostReport& report, const TReportConditions& conditions, const TReportSetting& setting);
/// The same lines without pages: the heading once, then every block, the footer and the sign-off.
TReportText LayoutUnpaged(const TCostReport& report, const TReportConditions& conditions,
                          const TReportSetting& setting);

} // namespace kv::servermodule
