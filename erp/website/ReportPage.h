#pragma once
// The viewer page of a cost analysis: the report as an HTML page in the culture the link asks
// for, a screen page of blocks at a time with links to the others, every page at once for
// printing (a print style sheet: no navigation, column captions on every printed page, blocks
// kept whole), and the report's rows as CSV.
//
// The captions of the columns, cost lines, title and totals are the culture's; the company,
// the condition lines, item names and the footer are shown as the report printed them. Every
// text from the report or the query is escaped for HTML.
#include "erp/website/CostReportText.h"
#include "erp/website/ViewQuery.h"

#include <string>

namespace kv::website {

/// The blocks (records, subtotals, the grand total) on one screen page.
inline constexpr int BlocksPerPage = 40;

/// The language of a culture: "en" English, "zh-CHT" and "zh-TW" traditional, else simplified.
servermodule::TReportLanguage LanguageOfCulture(const std::string& culture);

/// The number of screen pages of the report.
int PageCount(const TCostReportDocument& report);

/// The HTML page for the query's page (0: every page). Raises EBadViewQuery for a page after
/// the last.
std::string RenderReportPage(const TCostReportDocument& report, const TViewQuery& query);

/// The report's rows as CSV (UTF-8 with a byte order mark, CR LF line ends): a caption row, then
/// one row per cost line of each block, carrying the block's identification and quantities.
/// Numbers lose their thousands separators.
std::string RenderReportCsv(const TCostReportDocument& report, const std::string& culture);

/// A page for a refused or failed request: the status's text in the culture and the reason.
std::string RenderMessagePage(int status, const std::string& culture, const std::string& reason);

/// The text with &, <, >, " and ' as character references.
std::string HtmlEscape(const std::string& text);

} // namespace kv::website
