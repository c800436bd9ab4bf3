/*
 * Turns a parsed cost analysis into the viewer's HTML page, a CSV download or a message page. For
 * the viewer, a short-lived writer object checks the query's page against the page count, then
 * joins the navigation bar, the heading and one sheet, or the sheets of the whole report when the
 * query's page is 0. A sheet is a table over a run of blocks. The CSV walks the same blocks
 * without paging. No state is kept between calls, and the wording follows the culture passed in,
 * not the language the report was printed in.
 */
#include "erp/website/ReportPage.h"

#include "platform/os/StrUtils.h"

#include <algorithm>
#include <cstdio>

namespace kv::website {

namespace {

using servermodule::TReportCaptions;
using servermodule::TReportLanguage;

// The tables below fill these fields by position. All are plain strings, so the compiler cannot
// notice two that are swapped, and a new field needs its text at the same place in each table.
struct TSiteTexts {
    const char* HtmlLanguage;
    const char* PageOf; // "%d", "%d"
    const char* First;
    const char* Previous;
    const char* Next;
    const char* Last;
    const char* AllPages;
    const char* Print;
    const char* Csv;
    const char* LineColumn;
    const char* BadRequest;
    const char* Forbidden;
    const char* NotFound;
    const char* Failed;
};

const TSiteTexts SimplifiedTexts{"zh-CN", "第 %d/%d 页", "首页", "上一页", "下一页", "末页", "全部页面", "打印",
                                 "下载 CSV", "项目", "报表链接无效", "无权查看此报表", "报表尚未产生或已不存在",
                                 "报表暂时无法显示"};
const TSiteTexts TraditionalTexts{"zh-TW", "第 %d/%d 頁", "首頁", "上一頁", "下一頁", "末頁", "全部頁面", "列印",
                                  "下載 CSV", "項目", "報表連結無效", "無權檢視此報表", "報表尚未產生或已不存在",
                                  "報表暫時無法顯示"};
const TSiteTexts EnglishTexts{"en", "Page %d of %d", "First", "Previous", "Next", "Last", "All pages", "Print",
                              "Download CSV", "Line", "The report link is not valid",
                              "This report is not available to you", "The report has not been generated or is gone",
                              "The report cannot be shown now"};

const TSiteTexts& TextsOf(TReportLanguage language)
{
    // Simplified leaves the switch for the shared return at the end, which also covers a value
    // outside the enumeration. With no default case, a compiler can warn when a language is added
    // but not handled here.
    switch (language) {
    case TReportLanguage::Traditional: return TraditionalTexts;
    case TReportLanguage::English: return EnglishTexts;
    case TReportLanguage::Simplified: break;
    }
    return SimplifiedTexts;
}

// PageOf serves as the printf format, so each language's text must hold exactly two %d, the page
// first and the count second. With the present texts the result is at most 31 bytes; snprintf
// would cut a text that outgrew the buffer.
std::string PageOfText(const TSiteTexts& texts, int page, int pages)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, texts.PageOf, page, pages);
    return buffer;
}

// Goes into the page unescaped, for report and message pages alike. The print rules rely on the
// markup built below: a block is a table body of its own, so it can be kept whole, and the
// captions sit in a table head, so they repeat on paper. The page-break rule matches a sheet that
// follows another sheet, so no empty page comes before the first.
const char* const StyleSheet = R"(
body { font-family: "Noto Sans CJK SC", "Noto Sans CJK TC", "Microsoft YaHei", sans-serif; margin: 16px; color: #222; }
nav.pager { display: flex; gap: 12px; align-items: center; margin-bottom: 12px; flex-wrap: wrap; }
nav.pager a, nav.pager button { font: inherit; padding: 3px 10px; border: 1px solid #8aa; border-radius: 3px;
  background: #eef4f4; color: #124; text-decoration: none; cursor: pointer; }
nav.pager span.disabled { padding: 3px 10px; color: #999; }
header.report-head { text-align: center; }
header.report-head h1 { font-size: 16px; margin: 4px 0; font-weight: normal; }
header.report-head h2 { font-size: 20px; margin: 4px 0 8px; }
header.report-head p { text-align: left; margin: 2px 0; font-size: 13px; white-space: pre-wrap; }
table.report { border-collapse: collapse; width: 100%; font-size: 13px; margin-top: 8px; }
table.report th, table.report td { border: 1px solid #bbb; padding: 2px 6px; }
table.report thead th { background: #dde8ea; }
table.report td.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
table.report tr.first td { background: #f6f9f9; font-weight: 600; }
table.report .ident { text-align: left; }
table.report .ident span { margin-right: 1em; }
table.report th.label { text-align: left; font-weight: normal; padding-left: 2em; }
table.report tbody.subtotal tr.first td { background: #eef0e4; }
table.report tbody.total tr.first td { background: #e4e8f4; }
footer.report-foot p { margin: 2px 0; font-size: 13px; white-space: pre-wrap; }
p.page-of { text-align: right; font-size: 12px; color: #555; }
@media print {
  nav.pager { display: none; }
  body { margin: 0; }
  table.report thead { display: table-header-group; }
  table.report tbody { break-inside: avoid; }
  section.sheet.break + section.sheet.break { break-before: page; }
  @page { size: A4 landscape; margin: 12mm; }
}
)";

// Escapes the text but not the attributes: a caller that puts a link or other variable text into
// an attribute must escape it first. Markup passed as text would show up literally, which is why
// nested elements are joined by hand.
std::string Tag(const char* name, const std::string& text, const std::string& attributes = {})
{
    return std::string("<") + name + attributes + ">" + HtmlEscape(text) + "</" + name + ">";
}

// Makes "1,234.50" into "1234.50", so that a CSV reader can take it as a number and the cell needs
// no quotes. A blank value stays blank.
std::string WithoutThousands(const std::string& number)
{
    std::string plain;
    std::copy_if(number.begin(), number.end(), std::back_inserter(plain), [](char c) { return c != ','; });
    return plain;
}

// Holds references to the report and the query, so both must outlive the writer. RenderReportPage
// uses it as a temporary within a single expression.
class TPageWriter {
public:
    TPageWriter(const TCostReportDocument& report, const TViewQuery& query)
        : report_(report), query_(query), language_(LanguageOfCulture(query.Identity.Culture)),
          captions_(servermodule::ReportCaptions(language_)), texts_(TextsOf(language_))
    {
    }

    std::string Page() const;

private:
    std::string Title() const;
    std::string Link(int page, bool csv) const;
    std::string Pager(int page, int pages) const;
    std::string TableHead() const;
    std::string Block(const TReportBlock& block) const;
    std::string Sheet(int page, int pages) const;

    const TCostReportDocument& report_;
    const TViewQuery& query_;
    // Must stay declared before the captions and texts: members are initialised in declaration
    // order, and both of those are looked up by this language.
    TReportLanguage language_;
    const TReportCaptions& captions_;
    const TSiteTexts& texts_;
};

std::string TPageWriter::Title() const
{
    return report_.Detail ? captions_.TitleDetail : captions_.TitleSummary;
}

// The address is relative, so the browser resolves it against the folder of the page being shown,
// and the site's host and leading path need not be known here.
std::string TPageWriter::Link(int page, bool csv) const
{
    return std::string("ReportView.aspx?") + ViewQueryText(query_, page, csv);
}

std::string TPageWriter::Pager(int page, int pages) const
{
    // A target outside 1 to pages, or the page already shown, becomes plain disabled text. On page
    // 1 of 3, "First" (1) and "Previous" (0) are disabled, while "Next" (2) and "Last" (3) are
    // links.
    const auto link = [&](int target, const char* text, const char* rel) {
        if (target < 1 || target > pages || target == page)
            return Tag("span", text, " class=\"disabled\"");
        return Tag("a", text, std::string(" rel=\"") + rel + "\" href=\"" + HtmlEscape(Link(target, false)) + "\"");
    };
    std::string nav = "<nav class=\"pager\">";
    nav += link(1, texts_.First, "first");
    // While all pages are shown there is no neighbouring page, so 0 is passed to get the disabled
    // form. Plain arithmetic would make "Next" a link to page 1.
    nav += link(page == 0 ? 0 : page - 1, texts_.Previous, "prev");
    if (page > 0)
        nav += Tag("span", PageOfText(texts_, page, pages), " class=\"page-number\"");
    nav += link(page == 0 ? 0 : page + 1, texts_.Next, "next");
    nav += link(pages, texts_.Last, "last");
    nav += page == 0 ? Tag("span", texts_.AllPages, " class=\"disabled\"")
                     : Tag("a", texts_.AllPages, " rel=\"all\" href=\"" + HtmlEscape(Link(0, false)) + "\"");
    nav += Tag("button", texts_.Print, " type=\"button\" onclick=\"window.print()\"");
    nav += Tag("a", texts_.Csv, " rel=\"csv\" href=\"" + HtmlEscape(Link(0, true)) + "\"");
    return nav + "</nav>\n";
}

// Two caption rows share the same columns: the upper one names the identification and the four
// quantities, the lower one the cost elements. The empty cells keep both rows as wide as the rows
// that Block writes, so a column added here must be added there too.
std::string TPageWriter::TableHead() const
{
    std::string ident;
    const std::vector<const std::string*> names =
        report_.Detail ? std::vector<const std::string*>{&captions_.ColWorkOrder, &captions_.ColItem, &captions_.ColName,
                                                         &captions_.ColUnit}
                       : std::vector<const std::string*>{&captions_.ColItem, &captions_.ColName, &captions_.ColUnit,
                                                         &captions_.ColCount};
    for (const std::string* name : names)
        ident += Tag("span", *name);
    std::string head = "<thead><tr><th class=\"ident\">" + ident + "</th>";
    for (const std::string* name :
         {&captions_.ColPlanned, &captions_.ColCompleted, &captions_.ColScrapped, &captions_.ColDestroyed})
        head += Tag("th", *name);
    head += "<th></th></tr><tr><th></th>";
    for (const std::string& element : captions_.Elements)
        head += Tag("th", element);
    return head + "</tr></thead>\n";
}

std::string TPageWriter::Block(const TReportBlock& block) const
{
    std::string ident;
    const char* kind = "record";
    switch (block.Kind) {
    case TReportBlock::TKind::Record:
        // One loop serves both report forms, because blank fields are skipped: a summary record
        // has no work order and a detail record has no count.
        for (const std::string* field : {&block.WorkOrder, &block.Item, &block.Name, &block.Unit, &block.Count})
            if (!field->empty())
                ident += Tag("span", *field);
        break;
    case TReportBlock::TKind::ItemSubtotal:
        kind = "subtotal";
        ident = Tag("span", captions_.ItemSubtotal) + Tag("span", block.Item);
        break;
    case TReportBlock::TKind::GrandTotal:
        kind = "total";
        ident = Tag("span", captions_.GrandTotal);
        break;
    }
    std::string html = std::string("<tbody class=\"") + kind + "\"><tr class=\"first\"><td class=\"ident\">" + ident
                       + "</td>";
    for (const std::string& quantity : block.Quantities)
        html += Tag("td", quantity, " class=\"num\"");
    // Fills the sixth column: identification and four quantities make five cells, but a cost line
    // has its caption and five values.
    html += "<td></td></tr>";
    for (const TCostLineValues& line : block.Lines) {
        html += "<tr>" + Tag("th", CostLineCaption(line.Kind, language_), " class=\"label\" scope=\"row\"");
        for (const std::string& value : line.Values)
            html += Tag("td", value, " class=\"num\"");
        html += "</tr>";
    }
    return html + "</tbody>\n";
}

// Pages count from 1. With 45 blocks, page 2 starts at index 40 and ends at 45, since the end is
// capped at the number of blocks. A report without blocks still gives one sheet, with captions
// only.
std::string TPageWriter::Sheet(int page, int pages) const
{
    const std::size_t first = static_cast<std::size_t>((page - 1) * BlocksPerPage);
    const std::size_t last = std::min(report_.Blocks.size(), first + BlocksPerPage);
    std::string html = std::string("<section class=\"sheet") + (query_.PageBreak ? " break" : "") + "\" data-page=\""
                       + std::to_string(page) + "\">\n<table class=\"report\">\n" + TableHead();
    for (std::size_t b = first; b < last; ++b)
        html += Block(report_.Blocks[b]);
    html += "</table>\n";
    // The footer and sign-off lines belong after the end of the report, so they appear on the last
    // sheet only, whether it is shown alone or among all the others.
    if (page == pages && !report_.BottomLines.empty()) {
        html += "<footer class=\"report-foot\">";
        for (const std::string& line : report_.BottomLines)
            html += Tag("p", line);
        html += "</footer>\n";
    }
    return html + Tag("p", PageOfText(texts_, page, pages), " class=\"page-of\"") + "\n</section>\n";
}

std::string TPageWriter::Page() const
{
    const int pages = PageCount(report_);
    // Checked before any HTML is built, because the page count is known only once the report has
    // been read. Page 0 passes and later selects the loop over all sheets.
    if (query_.Page > pages)
        throw EBadViewQuery("Page " + std::to_string(query_.Page) + " is after the last page, "
                            + std::to_string(pages));
    std::string html = std::string("<!DOCTYPE html>\n<html lang=\"") + texts_.HtmlLanguage
                       + "\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" content=\"width=device-width\">\n"
                       + Tag("title", Title() + " - " + report_.Company) + "\n<style>" + StyleSheet
                       + "</style>\n</head>\n<body>\n" + Pager(query_.Page, pages);
    html += "<header class=\"report-head\">" + Tag("h1", report_.Company) + Tag("h2", Title());
    for (const std::string& line : report_.Conditions)
        html += Tag("p", line);
    html += "</header>\n";
    if (query_.Page == 0) {
        for (int page = 1; page <= pages; ++page)
            html += Sheet(page, pages);
    } else {
        html += Sheet(query_.Page, pages);
    }
    return html + "</body>\n</html>\n";
}

// Quotes a cell that holds a comma, a quote or a line break, or that Trim would change, so that
// outer blanks are not lost. Quotes inside are doubled: 5" pipe becomes "5"" pipe".
std::string CsvCell(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos && Trim(text) == text)
        return text;
    return "\"" + StringReplace(text, "\"", "\"\"", rfReplaceAll) + "\"";
}

void AddCsvRow(std::string& csv, const std::vector<std::string>& cells)
{
    for (std::size_t c = 0; c < cells.size(); ++c)
        csv += (c > 0 ? "," : "") + CsvCell(cells[c]);
    csv += "\r\n";
}

} // namespace

// The comparison is exact, including case: "en-US" or "zh-tw" gives simplified Chinese, as does an
// empty culture.
TReportLanguage LanguageOfCulture(const std::string& culture)
{
    if (culture == "en")
        return TReportLanguage::English;
    if (culture == "zh-CHT" || culture == "zh-TW")
        return TReportLanguage::Traditional;
    return TReportLanguage::Simplified;
}

// Rounds up: 40 blocks give (40 + 39) / 40 = 1 page and 41 give 2. An empty report would give 0,
// so the result is raised to 1 and page 1 stays valid.
int PageCount(const TCostReportDocument& report)
{
    return std::max(1, static_cast<int>((report.Blocks.size() + BlocksPerPage - 1) / BlocksPerPage));
}

std::string RenderReportPage(const TCostReportDocument& report, const TViewQuery& query)
{
    return TPageWriter(report, query).Page();
}

// Both report forms have four identification columns, then four quantities, the cost line's
// caption and its values. The caption row and the three kinds of block must keep to this order, or
// the figures land under the wrong caption.
std::string RenderReportCsv(const TCostReportDocument& report, const std::string& culture)
{
    const TReportLanguage language = LanguageOfCulture(culture);
    const TReportCaptions& captions = servermodule::ReportCaptions(language);
    std::vector<std::string> head;
    if (report.Detail)
        head = {captions.ColWorkOrder, captions.ColItem, captions.ColName, captions.ColUnit};
    else
        head = {captions.ColItem, captions.ColName, captions.ColUnit, captions.ColCount};
    head.insert(head.end(), {captions.ColPlanned, captions.ColCompleted, captions.ColScrapped, captions.ColDestroyed,
                             TextsOf(language).LineColumn});
    head.insert(head.end(), std::begin(captions.Elements), std::end(captions.Elements));

    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding; without it
    // Chinese text may be read in a local code page.
    std::string csv = "\xEF\xBB\xBF";
    AddCsvRow(csv, head);
    for (const TReportBlock& block : report.Blocks) {
        std::vector<std::string> ident;
        switch (block.Kind) {
        case TReportBlock::TKind::Record:
            ident = report.Detail ? std::vector<std::string>{block.WorkOrder, block.Item, block.Name, block.Unit}
                                  : std::vector<std::string>{block.Item, block.Name, block.Unit, block.Count};
            break;
        case TReportBlock::TKind::ItemSubtotal:
            ident = {captions.ItemSubtotal, block.Item, block.Name, block.Unit};
            break;
        case TReportBlock::TKind::GrandTotal:
            // The blank cells hold the places of the other identification columns, so the
            // quantities stay aligned.
            ident = {captions.GrandTotal, "", "", ""};
            break;
        }
        for (const std::string& quantity : block.Quantities)
            ident.push_back(WithoutThousands(quantity));
        // The identification and quantities are copied into each row, so a row can be sorted or
        // filtered by itself. A block without cost lines adds no row.
        for (const TCostLineValues& line : block.Lines) {
            std::vector<std::string> row = ident;
            row.push_back(CostLineCaption(line.Kind, language));
            for (const std::string& value : line.Values)
                row.push_back(WithoutThousands(value));
            AddCsvRow(csv, row);
        }
    }
    return csv;
}

// A status other than 400, 403 and 404 gets the general failure text. An empty reason leaves just
// the headline, which is how a caller keeps details from the reader.
std::string RenderMessagePage(int status, const std::string& culture, const std::string& reason)
{
    const TSiteTexts& texts = TextsOf(LanguageOfCulture(culture));
    const char* headline = status == 400 ? texts.BadRequest
                           : status == 403 ? texts.Forbidden
                           : status == 404 ? texts.NotFound
                                           : texts.Failed;
    std::string html = std::string("<!DOCTYPE html>\n<html lang=\"") + texts.HtmlLanguage
                       + "\">\n<head>\n<meta charset=\"utf-8\">\n" + Tag("title", headline) + "\n<style>" + StyleSheet
                       + "</style>\n</head>\n<body>\n" + Tag("h2", headline, " class=\"message\"") + "\n";
    if (!reason.empty())
        html += Tag("p", reason, " class=\"reason\"") + "\n";
    return html + "</body>\n</html>\n";
}

// Works on single bytes, which suits UTF-8, as the bytes of a multibyte character never equal one
// of these five. Each input byte is looked at once, so the ampersands it adds are not escaped
// again. Applying it twice to a text would show the references themselves.
std::string HtmlEscape(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace kv::website
