/*
 * Turns the unpaged text of a cost analysis back into a TCostReportDocument, keeping names and
 * figures as the trimmed text they were printed as. ReadCostReportText hands the text to a
 * TReader, whose ReadHeading must run first because it finds the captions, the kind of report and
 * the widths by which later lines are cut. Read then tells the lines apart by their rules and
 * indentation: records and subtotals open a block, and cost lines join the block opened last. The
 * grand total closes the blocks and leaves the remaining lines as bottom lines. A line that does
 * not fit raises EReportTextError.
 */
#include "erp/website/CostReportText.h"

#include "erp/servermodule/ReportLayout.h"
#include "platform/os/StrUtils.h"

#include <algorithm>

namespace kv::website {

namespace {

using servermodule::TReportCaptions;
using servermodule::TReportLanguage;

// Where the layout puts things, in columns.
constexpr int HeadingLines = 9;
// Both kinds of line fill this width: a label and five cost columns take 18 + 5 * 15 = 93,
// identification and four quantities 53 + 4 * 10 = 93. Changing one width means changing the
// others with it.
constexpr int MinimumWidth = 93;
constexpr int WorkOrderWidth = 16;
constexpr int ItemWidth = 10;
constexpr int DetailNameWidth = 20;
constexpr int MaxNameWidening = 20;
constexpr int SummaryNameWidth = 30;
constexpr int UnitWidth = 4;
constexpr int CountWidth = 6;
// In detail 16 + 10 + 20 + 4 and three gaps make 53. In the summary item, name and unit end at
// column 46, and the count fills columns 47 to 52.
constexpr int IdentificationWidth = 53;
constexpr int QuantityWidth = 10;
constexpr int LabelIndent = 2;
constexpr int LabelWidth = 18;
constexpr int GridWidth = 15;

const TReportLanguage Languages[] = {TReportLanguage::Simplified, TReportLanguage::Traditional,
                                     TReportLanguage::English};

// Length of a UTF-8 sequence by its first byte. A stray continuation byte counts as 1, so a scan
// over damaged text still moves on.
std::size_t SequenceLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The characters of the line from column `from` up to column `to`, trimmed.
std::string Columns(const std::string& line, int from, int to)
{
    std::string part;
    int column = 0;
    for (std::size_t at = 0; at < line.size() && column < to;) {
        const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(line[at])), line.size() - at);
        const std::string character = line.substr(at, length);
        // A character belongs to the range it begins in: a double-width one at column 15 is taken
        // whole into columns 0 to 16, and a range from 16 on does not see it.
        if (column >= from)
            part += character;
        column += servermodule::DisplayWidth(character);
        at += length;
    }
    return Trim(part);
}

// Empty lines inside the text are kept, since positions in the heading count, but a final "\n"
// adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

// A negative width gives an empty rule; converted to size_t unchecked it would ask for an enormous
// string.
std::string Rule(char mark, int width)
{
    return std::string(static_cast<std::size_t>(std::max(width, 0)), mark);
}

const std::string& CaptionOf(const TReportCaptions& captions, TCostLine line)
{
    switch (line) {
    case TCostLine::ActualCost: return captions.ActualCost;
    case TCostLine::UnitCost: return captions.UnitCost;
    case TCostLine::StdUnitCost: return captions.StdUnitCost;
    case TCostLine::UnitVariance: return captions.UnitVariance;
    case TCostLine::VariancePercent: return captions.VariancePercent;
    case TCostLine::StdCost: return captions.StdCost;
    case TCostLine::CostVariance: return captions.CostVariance;
    }
    return captions.ActualCost;
}

// Good for one Read, which moves the document out. The captions are held by address and must
// outlive the reader.
class TReader {
public:
    explicit TReader(const std::string& text) : lines_(SplitLines(text)) {}
    TCostReportDocument Read();

private:
    // Takes the index from 0 and reports the line counted from 1.
    [[noreturn]] void Fail(std::size_t line, const std::string& what) const
    {
        throw EReportTextError("Line " + std::to_string(line + 1) + " of the report " + what);
    }
    void ReadHeading();
    void ReadRecord(std::size_t at);
    void ReadSubtotal(std::size_t at);
    /// Reads the cost line if it is one of the kinds; false when it is not a cost line of them.
    bool ReadCostLine(std::size_t at, std::initializer_list<TCostLine> kinds, TReportBlock& block) const;
    void ReadQuantities(const std::string& line, int from, TReportBlock& block) const;

    std::vector<std::string> lines_;
    TCostReportDocument document_;
    const TReportCaptions* captions_ = nullptr;
    int width_ = 0;
    int nameWidth_ = DetailNameWidth;
};

void TReader::ReadHeading()
{
    if (lines_.size() < HeadingLines)
        throw EReportTextError("The report has no complete heading");
    // A form feed separates pages, and each further page would bring its heading in among the
    // blocks.
    if (std::any_of(lines_.begin(), lines_.end(), [](const std::string& line) { return line.find('\f') != std::string::npos; }))
        throw EReportTextError("The report is paged; the site shows unpaged reports");
    // The title alone decides both the language and whether the report is detail or summary.
    const std::string title = Trim(lines_[1]);
    for (const TReportLanguage language : Languages) {
        const TReportCaptions& captions = servermodule::ReportCaptions(language);
        if (title == captions.TitleDetail || title == captions.TitleSummary) {
            document_.Language = language;
            document_.Detail = title == captions.TitleDetail;
            captions_ = &captions;
        }
    }
    if (captions_ == nullptr)
        Fail(1, "is not the title of the work-order cost analysis");
    // The report's width is not stated anywhere in the text, so it is measured on this rule; the
    // rule under the column captions must then match it exactly.
    width_ = servermodule::DisplayWidth(lines_[5]);
    if (width_ < MinimumWidth || lines_[5] != Rule('=', width_))
        Fail(5, "is not the rule under the heading");
    if (lines_[8] != Rule('-', width_))
        Fail(8, "is not the rule under the column captions");
    // Width beyond 93 goes to the detail name, up to 20 columns more: at width 100 the name has 27
    // columns, from 113 on it has 40.
    nameWidth_ = DetailNameWidth + std::min(width_ - MinimumWidth, MaxNameWidening);
    document_.Company = Trim(lines_[0]);
    for (std::size_t i = 2; i <= 4; ++i)
        document_.Conditions.push_back(TrimRight(lines_[i]));
}

void TReader::ReadQuantities(const std::string& line, int from, TReportBlock& block) const
{
    // From column 53 the four quantities begin at 53, 63, 73 and 83, with no gap between them.
    for (int q = 0; q < 4; ++q)
        block.Quantities[static_cast<std::size_t>(q)] = Columns(line, from + q * QuantityWidth, from + (q + 1) * QuantityWidth);
}

void TReader::ReadRecord(std::size_t at)
{
    const std::string& line = lines_[at];
    TReportBlock block;
    if (document_.Detail) {
        int column = 0;
        // Each call cuts the next field and steps over the blank after it, so the calls must stay
        // in printed order.
        const auto field = [&](int width) {
            const std::string text = Columns(line, column, column + width);
            column += width + 1;
            return text;
        };
        block.WorkOrder = field(WorkOrderWidth);
        block.Item = field(ItemWidth);
        block.Name = field(nameWidth_);
        block.Unit = field(UnitWidth);
        // The quantities follow the unit directly and move right with the widened name: at width
        // 100 they begin at column 60, not 53.
        ReadQuantities(line, IdentificationWidth + nameWidth_ - DetailNameWidth, block);
    } else {
        block.Item = Columns(line, 0, ItemWidth);
        block.Name = Columns(line, ItemWidth + 1, ItemWidth + 1 + SummaryNameWidth);
        block.Unit = Columns(line, ItemWidth + SummaryNameWidth + 2, ItemWidth + SummaryNameWidth + 2 + UnitWidth);
        block.Count = Columns(line, IdentificationWidth - CountWidth, IdentificationWidth);
        ReadQuantities(line, IdentificationWidth, block);
    }
    // Also stops empty lines and other stray text, which reach this method because they lack the
    // indent of a cost line.
    if (block.Item.empty())
        Fail(at, "is a record without an item");
    document_.Blocks.push_back(std::move(block));
}

// Reads two lines, the rule at this index and the subtotal under it; the caller skips the second.
void TReader::ReadSubtotal(std::size_t at)
{
    if (!document_.Detail || document_.Blocks.empty() || document_.Blocks.back().Kind != TReportBlock::TKind::Record)
        Fail(at, "is a subtotal rule that follows no work order");
    if (at + 1 >= lines_.size())
        Fail(at, "is a subtotal rule at the end of the report");
    const std::string& line = lines_[at + 1];
    const int identification = IdentificationWidth + nameWidth_ - DetailNameWidth;
    if (Columns(line, 0, identification) != captions_->ItemSubtotal)
        Fail(at + 1, "is not an item subtotal");
    // The subtotal line prints only its caption and quantities, so item, name and unit come from
    // the record before it. The reference is not valid after the push_back below, which may move
    // the blocks.
    const TReportBlock& last = document_.Blocks.back();
    TReportBlock block;
    block.Kind = TReportBlock::TKind::ItemSubtotal;
    block.Item = last.Item;
    block.Name = last.Name;
    block.Unit = last.Unit;
    ReadQuantities(line, identification, block);
    document_.Blocks.push_back(std::move(block));
}

bool TReader::ReadCostLine(std::size_t at, std::initializer_list<TCostLine> kinds, TReportBlock& block) const
{
    const std::string& line = lines_[at];
    // Exactly two blanks lead a cost line; a third means another kind of line.
    if (line.compare(0, LabelIndent, Rule(' ', LabelIndent)) != 0 || line.size() <= LabelIndent || line[LabelIndent] == ' ')
        return false;
    // Wider than 93 columns cannot be a cost line. This also keeps long indented text under the
    // grand total from being cut into figures.
    if (servermodule::DisplayWidth(line) > LabelWidth + 5 * GridWidth)
        return false;
    const std::string label = Columns(line, LabelIndent, LabelWidth);
    // Only the kinds the caller allows are matched, so a known caption in the wrong place is
    // refused. The block stays untouched unless a kind matches.
    const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                   [&](TCostLine k) { return Trim(CaptionOf(*captions_, k)) == label; });
    if (kind == kinds.end())
        return false;
    TCostLineValues values;
    values.Kind = *kind;
    for (int e = 0; e < 5; ++e)
        values.Values[static_cast<std::size_t>(e)] =
            Columns(line, LabelWidth + e * GridWidth, LabelWidth + (e + 1) * GridWidth);
    block.Lines.push_back(values);
    return true;
}

TCostReportDocument TReader::Read()
{
    ReadHeading();
    const std::string subtotalRule = Rule(' ', LabelWidth) + Rule('-', width_ - LabelWidth);
    const std::string totalRule = Rule('=', width_);
    for (std::size_t at = HeadingLines; at < lines_.size(); ++at) {
        const std::string& line = lines_[at];
        if (line == totalRule) {
            if (at + 1 >= lines_.size() || Trim(lines_[at + 1]) != captions_->GrandTotal)
                Fail(at + 1, "is not the grand total");
            TReportBlock total;
            total.Kind = TReportBlock::TKind::GrandTotal;
            // Steps over the rule and the caption to the first cost line of the total.
            at += 2;
            while (at < lines_.size()
                   && ReadCostLine(at, {TCostLine::ActualCost, TCostLine::StdCost, TCostLine::CostVariance,
                                        TCostLine::VariancePercent},
                                   total))
                ++at;
            document_.Blocks.push_back(std::move(total));
            // The first line that is not a cost line of the total ends it; from there everything
            // is kept as it stands, without trailing blanks.
            document_.BottomLines.assign(lines_.begin() + static_cast<std::ptrdiff_t>(at), lines_.end());
            for (std::string& bottom : document_.BottomLines)
                bottom = TrimRight(bottom);
            return std::move(document_);
        }
        // Must be tested before the indent, because this rule also starts with blanks and would
        // otherwise be refused as a cost line.
        if (line == subtotalRule) {
            ReadSubtotal(at);
            ++at;
        } else if (line.compare(0, LabelIndent, Rule(' ', LabelIndent)) == 0) {
            // After a subtotal the last block is the subtotal itself, so its cost lines go there
            // and not to the record.
            if (document_.Blocks.empty()
                || !ReadCostLine(at, {TCostLine::ActualCost, TCostLine::UnitCost, TCostLine::StdUnitCost,
                                      TCostLine::UnitVariance, TCostLine::VariancePercent},
                                 document_.Blocks.back()))
                Fail(at, "is not a cost line of a record");
        } else {
            ReadRecord(at);
        }
    }
    // Reached when the lines run out first, so a text cut off before its total is refused rather
    // than returned in part.
    throw EReportTextError("The report has no grand total");
}

} // namespace

TCostReportDocument ReadCostReportText(const std::string& text)
{
    return TReader(text).Read();
}

// Gives the caption as the language's table holds it, untrimmed, by reference.
const std::string& CostLineCaption(TCostLine line, TReportLanguage language)
{
    return CaptionOf(servermodule::ReportCaptions(language), line);
}

} // namespace kv::website
