/*
 * Lays a computed cost report out as fixed-width text, either in pages of equal length or as one
 * continuous page. TLayout produces the heading and a list of blocks, and LayoutPages distributes
 * the blocks over pages without splitting one, adding the footer and sign-off lines at the bottom.
 * Widths are counted in display columns and not in bytes, so Chinese and Latin text line up. The
 * column widths, HeadingLines and LargestBlock describe what the TLayout methods emit and must
 * change together with them.
 */
#include "erp/servermodule/ReportLayout.h"

#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"
#include "support/LibStrs.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_map>

namespace kv::servermodule {

namespace {

// The columns of a record's first line and of the grid below it.
constexpr int WorkOrderWidth = 16;
constexpr int ItemWidth = 10;
constexpr int DetailNameWidth = 20;
constexpr int MaxNameWidening = 20;
constexpr int SummaryNameWidth = 30;
constexpr int UnitWidth = 4;
constexpr int CountWidth = 6;
constexpr int QuantityWidth = 10;
// Both first-line forms come to this width: 16 + 1 + 10 + 1 + 20 + 1 + 4 for a work order and 10 +
// 1 + 30 + 1 + 4 + 1 + 6 for an item. Four quantities of 10 make 93, as do the label of 18 and
// five grid columns of 15, which is MinimumPageWidth.
constexpr int IdentificationWidth = 53;
constexpr int LabelIndent = 2;
constexpr int LabelWidth = 18;
constexpr int GridWidth = 15;
// The number of lines Heading returns. LayoutPages subtracts it from the page length, so a line
// added there must be counted here.
constexpr int HeadingLines = 9;
// The largest block that never splits: an item subtotal with comparison (rule and six lines).
constexpr int LargestBlock = 7;
constexpr int PercentDecimals = 2;

using TLines = std::vector<std::string>;

// The length of the UTF-8 sequence a lead byte opens.
std::size_t SequenceLength(unsigned char lead)
{
    // A continuation byte met on its own counts as one byte, so a scan of malformed text still
    // moves forward. Callers limit the result to the bytes left in the text.
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// Each character's width is asked of the code page once.
int CharacterWidth(std::string_view character)
{
    if (character.size() == 1)
        return 1;
    // The cache is per thread and so needs no lock. The width is the character's byte length in
    // code page 936, where a Chinese character has two bytes and thus takes two columns.
    static thread_local std::unordered_map<std::string, int> widths;
    auto [found, isNew] = widths.try_emplace(std::string(character), 0);
    if (isNew)
        found->second = static_cast<int>(CodePageByteLength(character, 936));
    return found->second;
}

// The longest start of the text that takes at most width columns.
std::string CutToWidth(const std::string& text, int width)
{
    int used = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
        const int columns = CharacterWidth(std::string_view(text).substr(at, length));
        // A two-column character that would fit only by half is left out: three Chinese characters
        // cut to 5 columns leave two, 4 columns wide, and PadTo fills the fifth with a blank.
        if (used + columns > width)
            break;
        used += columns;
        at += length;
    }
    return text.substr(0, at);
}

std::string Blanks(int count)
{
    return std::string(static_cast<std::size_t>(std::max(count, 0)), ' ');
}

// Cuts before padding, so the result takes exactly the given width and a long name cannot push the
// columns after it to the right.
std::string PadTo(const std::string& text, int width)
{
    const std::string cut = CutToWidth(text, width);
    return cut + Blanks(width - DisplayWidth(cut));
}

std::string RightIn(const std::string& text, int width)
{
    const std::string cut = CutToWidth(text, width);
    return Blanks(width - DisplayWidth(cut)) + cut;
}

std::string Centred(const std::string& text, int width)
{
    const std::string cut = CutToWidth(text, width);
    // Only the left side is filled. The 34-column English summary title on a 93-column page gets
    // 59 / 2 = 29 blanks.
    return Blanks((width - DisplayWidth(cut)) / 2) + cut;
}

std::string WithThousands(const std::string& plain)
{
    // The sign is kept out of the grouping, so "-123456" becomes "-123,456" and not "-,123,456".
    const std::size_t digitsBegin = plain[0] == '-' ? 1 : 0;
    const std::size_t point = std::min(plain.find('.'), plain.size());
    std::string result = plain.substr(point);
    // Walks back from the decimal point, or from the end when there is none, and puts a comma
    // before each further group of three digits. "1234567.80" becomes "1,234,567.80".
    for (std::size_t i = point, n = 0; i > digitsBegin; --i, ++n) {
        if (n > 0 && n % 3 == 0)
            result.insert(0, 1, ',');
        result.insert(0, 1, plain[i - 1]);
    }
    return plain.substr(0, digitsBegin) + result;
}

// A number right-aligned in a field, a blank kept before it: with thousands separators when
// they fit, without them when only that fits, else stars.
std::string NumberIn(std::optional<std::int64_t> value, int decimals, int width)
{
    // A figure without a value, such as a unit cost at quantity 0, leaves its column blank, which
    // sets it apart from a real zero.
    if (!value)
        return Blanks(width);
    const std::string plain = erpdb::FormatFixed(*value, decimals);
    const std::string grouped = WithThousands(plain);
    // In a field of 10 there is room for 9 characters: "12,345.67" fits as it is, 123456.78 fits
    // only without its comma, and 1234567.89 becomes stars. A number is never cut, since a
    // shortened one would read as another value.
    const int room = width - 1;
    if (static_cast<int>(grouped.size()) <= room)
        return RightIn(grouped, width);
    if (static_cast<int>(plain.size()) <= room)
        return RightIn(plain, width);
    return " " + std::string(static_cast<std::size_t>(room), '*');
}

std::string Quantity(std::int64_t hundredths, int decimals)
{
    // The decimals come from the item's master record and are limited to 0 to 6 before they are
    // used as a scale. A quantity of 12345 hundredths with 3 decimals shows as 123.450.
    const int shown = std::clamp(decimals, 0, 6);
    return NumberIn(erpdb::RescaleFixed(hundredths, erpdb::AmountScale, shown), shown, QuantityWidth);
}

std::string Format(const std::string& pattern, int a, int b = 0)
{
    char buffer[128];
    // A pattern with a single placeholder ignores the second number, as printf does with surplus
    // arguments. Output beyond 127 bytes is cut off.
    std::snprintf(buffer, sizeof buffer, pattern.c_str(), a, b);
    return buffer;
}

class TLayout {
public:
    // Keeps references to its arguments, which must outlive the layout. Extra page width goes to
    // the name column of the detail form, up to 20 more columns: a width of 100 gives a name of
    // 27, and 113 or more gives 40.
    TLayout(const TCostReport& report, const TReportConditions& conditions, const TReportSetting& setting)
        : report_(report), conditions_(conditions), setting_(setting), captions_(ReportCaptions(setting.Language)),
          width_(conditions.PageWidth),
          nameWidth_(DetailNameWidth + std::min(width_ - MinimumPageWidth, MaxNameWidening))
    {
    }

    TLines Heading(int page, int pages) const;
    /// The body's blocks in order; the grand total is the last.
    std::vector<TLines> Blocks() const;

private:
    std::string ConditionLine() const;
    std::string KeyFilterText(const TKeyFilter& filter, std::string (*shown)(const std::string&)) const;
    std::string MonthText(const std::string& month) const;
    std::string DateText(const std::string& date) const;
    std::string QuantitiesText(const TCostFigures& figures, int decimals) const;
    std::string FirstLine(const TCostRecord& record) const;
    std::string GridLine(const std::string& label, const TCostFigures& figures,
                         std::optional<std::int64_t> (*value)(const TCostFigures&, int element, int decimals),
                         int decimals) const;
    void AddCostLines(TLines& block, const TCostFigures& figures) const;
    TLines GrandTotal() const;

    const TCostReport& report_;
    const TReportConditions& conditions_;
    const TReportSetting& setting_;
    const TReportCaptions& captions_;
    // Members are initialised in the order of declaration, and nameWidth_ is computed from width_,
    // so width_ has to stay first.
    int width_;
    int nameWidth_;
};

std::string TLayout::MonthText(const std::string& month) const
{
    // The first day is appended because the conversion takes a complete date. An open bound shows
    // as nothing beside the range mark.
    return month.empty() ? "" : FormatYearMonthByType(conditions_.DateStyle, setting_.DateSeparator, YMDToDate(month + "01"));
}

std::string TLayout::DateText(const std::string& date) const
{
    return date.empty() ? "" : FormatDateByType(conditions_.DateStyle, setting_.DateSeparator, YMDToDate(date));
}

std::string ShownCode(const std::string& code)
{
    return code;
}

std::string ShownWorkOrder(const std::string& key)
{
    // Reverses WorkOrderKey for display: the padded parts are trimmed and joined by a dash. An
    // empty key stays empty, so an open bound does not show as a lone "-".
    return key.empty() ? key : Trim(key.substr(0, 4)) + "-" + Trim(key.substr(std::min<std::size_t>(4, key.size())));
}

std::string TLayout::KeyFilterText(const TKeyFilter& filter, std::string (*shown)(const std::string&)) const
{
    switch (filter.Kind) {
    case TKeyFilter::TKind::All:
        return captions_.All;
    case TKeyFilter::TKind::Range:
        return shown(filter.Begin) + captions_.RangeMark + shown(filter.End);
    case TKeyFilter::TKind::List:
        break;
    }
    // Up to three keys are written out; longer lists end in the More caption, whose number is
    // either the whole count or the rest, as the language's MoreCountsAll says.
    constexpr std::size_t Listed = 3;
    std::string text;
    for (std::size_t i = 0; i < std::min(Listed, filter.Keys.size()); ++i)
        text += (i > 0 ? ", " : "") + shown(filter.Keys[i]);
    const int count = static_cast<int>(filter.Keys.size());
    if (filter.Keys.size() > Listed)
        text += Format(captions_.More, captions_.MoreCountsAll ? count : count - static_cast<int>(Listed));
    return text;
}

std::string TLayout::ConditionLine() const
{
    const std::string& gap = captions_.FieldGap;
    // Cutting to the page width keeps the conditions on one line however long the codes are, as
    // HeadingLines assumes.
    return CutToWidth(captions_.Item + KeyFilterText(conditions_.Items, ShownCode) + gap + captions_.WorkOrder
                          + KeyFilterText(conditions_.WorkOrders, ShownWorkOrder) + gap + captions_.Compare
                          + (conditions_.CompareWithStandard ? captions_.Yes : captions_.No) + gap
                          + captions_.Spoilage + (conditions_.IncludeSpoilage ? captions_.Yes : captions_.No),
                      width_);
}

TLines TLayout::Heading(int page, int pages) const
{
    TLines lines;
    lines.push_back(Centred(setting_.CompanyName, width_));
    lines.push_back(Centred(conditions_.Detail ? captions_.TitleDetail : captions_.TitleSummary, width_));
    lines.push_back(CutToWidth(captions_.CostMonth + MonthText(conditions_.MonthBegin) + captions_.RangeMark
                                   + MonthText(conditions_.MonthEnd) + captions_.FieldGap + captions_.BusinessDate
                                   + DateText(conditions_.DateBegin) + captions_.RangeMark
                                   + DateText(conditions_.DateEnd),
                               width_));
    lines.push_back(ConditionLine());
    const std::string printed = captions_.Printed + setting_.PrintDate;
    // LayoutUnpaged passes 0 pages, which drops the page number but keeps the line, so the heading
    // has the same nine lines in both forms.
    if (pages > 0) {
        const std::string pageText = Format(captions_.Page, page, pages);
        // Padding the date to the width left over sets the page number flush with the right edge.
        lines.push_back(PadTo(printed, width_ - DisplayWidth(pageText)) + pageText);
    } else {
        lines.push_back(CutToWidth(printed, width_));
    }
    lines.push_back(std::string(static_cast<std::size_t>(width_), '='));
    // The captions repeat the fields and separating blanks of FirstLine. A width changed in one
    // place must be changed in the other, or the captions no longer stand above their columns.
    std::string captions = conditions_.Detail
                               ? PadTo(captions_.ColWorkOrder, WorkOrderWidth) + " " + PadTo(captions_.ColItem, ItemWidth)
                                     + " " + PadTo(captions_.ColName, nameWidth_) + " " + PadTo(captions_.ColUnit, UnitWidth)
                               : PadTo(captions_.ColItem, ItemWidth) + " " + PadTo(captions_.ColName, SummaryNameWidth)
                                     + " " + PadTo(captions_.ColUnit, UnitWidth) + " " + RightIn(captions_.ColCount, CountWidth);
    for (const std::string* caption :
         {&captions_.ColPlanned, &captions_.ColCompleted, &captions_.ColScrapped, &captions_.ColDestroyed})
        captions += RightIn(*caption, QuantityWidth);
    lines.push_back(captions);
    // Five captions of 15 columns follow a blank label column, matching the fields GridLine
    // writes.
    std::string grid = Blanks(LabelWidth);
    for (const std::string& element : captions_.Elements)
        grid += RightIn(element, GridWidth);
    lines.push_back(grid);
    lines.push_back(std::string(static_cast<std::size_t>(width_), '-'));
    return lines;
}

std::string TLayout::QuantitiesText(const TCostFigures& figures, int decimals) const
{
    // The fields join without a separator because NumberIn keeps a blank at the start of each.
    return Quantity(figures.Planned, decimals) + Quantity(figures.Completed, decimals)
           + Quantity(figures.Scrapped, decimals) + Quantity(figures.Destroyed, decimals);
}

std::string TLayout::FirstLine(const TCostRecord& record) const
{
    std::string identification;
    // An empty WorkOrder marks an item's summary record, which shows the number of work orders in
    // place of a work-order code.
    if (!record.WorkOrder.empty())
        identification = PadTo(record.WorkOrder, WorkOrderWidth) + " " + PadTo(record.Item, ItemWidth) + " "
                         + PadTo(record.ItemName, nameWidth_) + " " + PadTo(record.Unit, UnitWidth);
    else
        identification = PadTo(record.Item, ItemWidth) + " " + PadTo(record.ItemName, SummaryNameWidth) + " "
                         + PadTo(record.Unit, UnitWidth) + " " + RightIn(std::to_string(record.WorkOrderCount), CountWidth);
    return identification + QuantitiesText(record.Figures, record.QuantityDecimals);
}

std::string TLayout::GridLine(const std::string& label, const TCostFigures& figures,
                              std::optional<std::int64_t> (*value)(const TCostFigures&, int, int), int decimals) const
{
    std::string line = Blanks(LabelIndent) + PadTo(label, LabelWidth - LabelIndent);
    // The loop runs one past the elements on purpose: index ElementCount is the total.
    for (int e = 0; e <= ElementCount; ++e)
        line += NumberIn(value(figures, e, decimals), decimals, GridWidth);
    return line;
}

// These wrappers give the methods of TCostFigures one signature, so that GridLine can take any of
// them as a plain function pointer. Amounts have a value in every case; the unit figures and the
// percentage may have none.
std::optional<std::int64_t> ActualAmount(const TCostFigures& f, int e, int d) { return f.CostAmount(e, d); }
std::optional<std::int64_t> StandardAmount(const TCostFigures& f, int e, int d) { return f.StandardAmount(e, d); }
std::optional<std::int64_t> VarianceAmount(const TCostFigures& f, int e, int d) { return f.VarianceAmount(e, d); }
std::optional<std::int64_t> UnitCost(const TCostFigures& f, int e, int d) { return f.UnitCost(e, d); }
std::optional<std::int64_t> StandardUnitCost(const TCostFigures& f, int e, int d) { return f.StandardUnitCost(e, d); }
std::optional<std::int64_t> UnitVariance(const TCostFigures& f, int e, int d) { return f.UnitVariance(e, d); }
// The percentage comes in hundredths whatever decimals are asked for, so GridLine must be called
// with PercentDecimals for it.
std::optional<std::int64_t> Percent(const TCostFigures& f, int e, int) { return f.VariancePercent(e); }

// Adds two lines, or five with comparison. LargestBlock counts on the five.
void TLayout::AddCostLines(TLines& block, const TCostFigures& figures) const
{
    block.push_back(GridLine(captions_.ActualCost, figures, ActualAmount, setting_.AmountDecimals));
    block.push_back(GridLine(captions_.UnitCost, figures, UnitCost, setting_.UnitDecimals));
    if (conditions_.CompareWithStandard) {
        block.push_back(GridLine(captions_.StdUnitCost, figures, StandardUnitCost, setting_.UnitDecimals));
        block.push_back(GridLine(captions_.UnitVariance, figures, UnitVariance, setting_.UnitDecimals));
        block.push_back(GridLine(captions_.VariancePercent, figures, Percent, PercentDecimals));
    }
}

// Takes three lines, or six with comparison. LayoutPages measures this block directly, so
// LargestBlock does not have to cover it.
TLines TLayout::GrandTotal() const
{
    TLines block{std::string(static_cast<std::size_t>(width_), '='), captions_.GrandTotal};
    block.push_back(GridLine(captions_.ActualCost, report_.Total, ActualAmount, setting_.AmountDecimals));
    if (conditions_.CompareWithStandard) {
        block.push_back(GridLine(captions_.StdCost, report_.Total, StandardAmount, setting_.AmountDecimals));
        block.push_back(GridLine(captions_.CostVariance, report_.Total, VarianceAmount, setting_.AmountDecimals));
        block.push_back(GridLine(captions_.VariancePercent, report_.Total, Percent, PercentDecimals));
    }
    return block;
}

std::vector<TLines> TLayout::Blocks() const
{
    std::vector<TLines> blocks;
    // Makes one block of a record's first line and its cost lines, so a page break cannot separate
    // them.
    const auto addRecord = [&](const TCostRecord& record, TLines block) {
        block.push_back(FirstLine(record));
        AddCostLines(block, record.Figures);
        blocks.push_back(std::move(block));
    };
    for (const TItemCosts& item : report_.Items) {
        if (!conditions_.Detail) {
            addRecord(item.Item, {});
            continue;
        }
        for (const TCostRecord& order : item.WorkOrders)
            addRecord(order, {});
        // With a single work order the subtotal would only repeat that order's figures, so it is
        // printed from two on.
        if (item.WorkOrders.size() >= 2) {
            TLines block{Blanks(LabelWidth) + std::string(static_cast<std::size_t>(width_ - LabelWidth), '-'),
                         PadTo(captions_.ItemSubtotal, IdentificationWidth + nameWidth_ - DetailNameWidth)
                             + QuantitiesText(item.Item.Figures, item.Item.QuantityDecimals)};
            AddCostLines(block, item.Item.Figures);
            blocks.push_back(std::move(block));
        }
    }
    // Added even when the report has no items, so the list is never empty and LayoutPages may take
    // its last block as the grand total.
    blocks.push_back(GrandTotal());
    return blocks;
}

// The footer, then the sign-off: the lines that go on every page, or on the last page only.
TLines BottomLines(const TReportConditions& conditions, bool everyPage)
{
    TLines lines;
    for (const TTextBlock* block : {&conditions.Footer, &conditions.SignOff})
        if (block->EveryPage == everyPage)
            lines.insert(lines.end(), block->Lines.begin(), block->Lines.end());
    return lines;
}

// Returns the lines actually printed at the bottom of a page. On the last page their number equals
// both BottomLines counts together, which the space reserved in LayoutPages relies on.
TLines PageBottom(const TReportConditions& conditions, bool lastPage)
{
    TLines lines;
    for (const TTextBlock* block : {&conditions.Footer, &conditions.SignOff})
        if (block->EveryPage || lastPage)
            lines.insert(lines.end(), block->Lines.begin(), block->Lines.end());
    return lines;
}

} // namespace

// Measures characters the same way as CutToWidth, so that a cut text and the blanks added to it
// make up the exact field width.
int DisplayWidth(const std::string& text)
{
    int width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
        width += CharacterWidth(std::string_view(text).substr(at, length));
        at += length;
    }
    return width;
}

std::string TReportText::Text() const
{
    std::string text;
    for (std::size_t p = 0; p < Pages.size(); ++p) {
        // The form feed stands between pages only, so printing ends without an extra blank page.
        if (p > 0)
            text += '\f';
        for (const std::string& line : Pages[p])
            text += line + "\n";
    }
    return text;
}

TReportText LayoutPages(const TCostReport& report, const TReportConditions& conditions, const TReportSetting& setting)
{
    const TLayout layout(report, conditions, setting);
    const std::vector<TLines> blocks = layout.Blocks();
    const int everyPage = static_cast<int>(BottomLines(conditions, true).size());
    // The grand total and the lines after it share the last page.
    const int closing = static_cast<int>(blocks.back().size() + BottomLines(conditions, false).size());
    // Raises the page length when the heading, the bottom lines and the largest block would not
    // fit. Ten lines with comparison and no footer become 9 + 7 = 16. The length in use is
    // returned in PageLines and can exceed the one in the conditions.
    const int pageLines = std::max(conditions.PageLines, HeadingLines + std::max(LargestBlock, closing) + everyPage);
    // With 66 lines and no bottom lines the body has 57, which holds nine work-order blocks of six
    // lines; the tenth moves to the next page.
    const int body = pageLines - HeadingLines - everyPage;

    std::vector<TLines> bodies(1);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const bool last = b + 1 == blocks.size();
        // For the last block this comes to closing, so the grand total moves to a new page unless
        // the lines that appear only on the last page fit below it.
        const int needed = static_cast<int>(blocks[b].size()) + (last ? closing - static_cast<int>(blocks[b].size()) : 0);
        // The second test keeps a block from opening a new page while the current one is still
        // empty.
        if (static_cast<int>(bodies.back().size()) + needed > body && !bodies.back().empty())
            bodies.emplace_back();
        bodies.back().insert(bodies.back().end(), blocks[b].begin(), blocks[b].end());
    }

    TReportText result;
    result.PageLines = pageLines;
    // The pages have to be distributed before any heading is written, because each heading shows
    // the total number of pages.
    const int pages = static_cast<int>(bodies.size());
    for (int p = 0; p < pages; ++p) {
        TLines page = layout.Heading(p + 1, pages);
        page.insert(page.end(), bodies[p].begin(), bodies[p].end());
        const TLines bottom = PageBottom(conditions, p + 1 == pages);
        // Fills the page with empty lines so that the bottom lines end on its last line. The space
        // reserved above means this only lengthens the page and cuts nothing off.
        page.resize(static_cast<std::size_t>(pageLines) - bottom.size());
        page.insert(page.end(), bottom.begin(), bottom.end());
        result.Pages.push_back(std::move(page));
    }
    return result;
}

TReportText LayoutUnpaged(const TCostReport& report, const TReportConditions& conditions, const TReportSetting& setting)
{
    const TLayout layout(report, conditions, setting);
    // Zero pages asks Heading for a line without a page number.
    TLines lines = layout.Heading(0, 0);
    for (const TLines& block : layout.Blocks())
        lines.insert(lines.end(), block.begin(), block.end());
    // The single page counts as the last one, so footer and sign-off both appear, once, whatever
    // their EveryPage says.
    const TLines bottom = PageBottom(conditions, true);
    lines.insert(lines.end(), bottom.begin(), bottom.end());
    TReportText result;
    // The page is as long as its text, so there is no filling with empty lines and Text writes no
    // form feed.
    result.PageLines = static_cast<int>(lines.size());
    result.Pages.push_back(std::move(lines));
    return result;
}

} // namespace kv::servermodule
