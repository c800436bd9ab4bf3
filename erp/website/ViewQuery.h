#pragma once
// The query of the viewer page "/Server/ReportView.aspx": the keys a report form puts into the
// address, the signature of the link and the site's own paging and format keys:
//
//     UserID, CompanyID, DbName, Culture, ReportID, ExtName, MainTable   the job's report (signed)
//     Signature                                                          ReportViewLink.h
//     IsPageBreak   'N' or 'Y' (quotes optional): 'Y' starts each screen page on a new printed
//                   page when every page is shown
//     SendKey       the client's date and time, 14 digits; only checked
//     Page          1, 2, ... or "all" (1 when missing)
//     Format        "html" (when missing) or "csv"
//
// Keys compare without regard to case, as the original site's did; a key given twice, an
// unknown key, a value that is not percent-encoded properly or not valid UTF-8 is refused.
// Every value is percent-decoded exactly once; "+" stays "+". MainTable must be the report
// program, the job number (eight digits), the same number, "0001" and the extension name.
// A missing or malformed signature is not refused here: the link is then simply not signed.
#include "erp/common/ReportViewLink.h"
#include "platform/os/Exception.h"

#include <string>
#include <string_view>

namespace kv::website {

/// A query the viewer page refuses; the message says what is wrong with it.
class EBadViewQuery : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EBadViewQuery"; }
};

/// The longest query the page reads.
inline constexpr std::size_t MaxViewQueryLength = 4096;

struct TViewQuery {
    erp::TReportViewIdentity Identity;
    /// The eight digits of the job MainTable names.
    std::string JobNumber;
    std::string Signature;
    bool PageBreak = false;
    std::string SendKey;
    /// 1 and up; 0 for every page.
    int Page = 1;
    bool Csv = false;
};

/// The text with each "%XX" replaced by its byte. Raises EBadViewQuery for a "%" not followed by
/// two hexadecimal digits.
std::string PercentDecode(std::string_view text);

/// Reads the query (the part of the address after "?"). Raises EBadViewQuery.
TViewQuery ParseViewQuery(std::string_view rawQuery);

/// The query of the same report with another page or format, every value percent-encoded.
std::string ViewQueryText(const TViewQuery& query, int page, bool csv);

} // namespace kv::website
