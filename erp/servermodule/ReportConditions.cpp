/*
 * Turns the loosely typed condition section into a TReportConditions and supplies the key filter
 * applied to the report's rows. ReadConditions fetches each slot and passes it to a small reader
 * for its shape: bounds, key filter, text block, combo box or integer. A value of the wrong shape
 * yields an open condition or a default instead of an error. Work-order codes go through
 * WorkOrderKeyOfText, so that filter keys and the keys built from database rows have the same
 * form.
 */
#include "erp/servermodule/ReportConditions.h"

#include "platform/os/StrUtils.h"
#include "support/LibStrs.h"

#include <algorithm>

namespace kv::servermodule {

// The header's extern declaration gives this constant external linkage. It initialises
// TReportConditions::FontName, so it is also the font used when ReadConditions rejects the
// requested one.
const char* const DefaultFontName = "Noto Sans Mono CJK SC";

namespace {

// The marks that open a selection panel's value: a range or a list.
const char* const RangeMark = "\x04";
const char* const ListMark = "\x05";

// Slots are positions in the caller's array, numbered from 1. Inserting a name in the middle
// shifts the slots after it.
enum TSlot {
    slotMonths = 1,
    slotDates,
    slotItems,
    slotWorkOrders,
    slotMode,
    slotCompare,
    slotSpoilage,
    slotLines,
    slotFont,
    slotFontSize,
    slotWidth,
    slotSignOff,
    slotFooter,
    slotDateStyle,
    slotPrintDate
};

const Variant& Slot(const Variant& section, int slot)
{
    // Works for whatever lower bound the array has: slot 1 is index 0 in an array from 0 and index
    // 1 in an array from 1.
    return section[VarArrayLowBound(section, 1) + slot - 1];
}

// Element i (from 0) of a one-dimensional array, whatever its lower bound.
const Variant& Element(const Variant& array, int i)
{
    return array[VarArrayLowBound(array, 1) + i];
}

int ElementCount(const Variant& array)
{
    return VarArrayHighBound(array, 1) - VarArrayLowBound(array, 1) + 1;
}

bool IsYes(const Variant& value)
{
    return SameText(Trim(VarToStr(value)), "Y");
}

// A panel value [mark, begin, end] or [mark, [code, ...], ...]; keyOf turns a code into its key.
TKeyFilter ReadKeyFilter(const Variant& value, std::string (*keyOf)(const std::string&))
{
    // The filter starts as All and stays so for a value that is no array, has an unknown mark or
    // is too short for its mark.
    TKeyFilter filter;
    if (!value.IsArray() || ElementCount(value) == 0)
        return filter;
    const std::string mark = VarToStr(Element(value, 0));
    if (mark == RangeMark && ElementCount(value) >= 3) {
        filter.Begin = keyOf(VarToStr(Element(value, 1)));
        filter.End = keyOf(VarToStr(Element(value, 2)));
        // A range with both bounds blank restricts nothing and remains All, so the heading shows
        // the caption for everything and not a bare range mark.
        if (!filter.Begin.empty() || !filter.End.empty())
            filter.Kind = TKeyFilter::TKind::Range;
    } else if (mark == ListMark && ElementCount(value) >= 2) {
        filter.Kind = TKeyFilter::TKind::List;
        for (int i = 1; i < ElementCount(value); ++i) {
            const Variant& row = Element(value, i);
            // A list entry may be a plain code or a row of values; of a row only the first value
            // counts.
            filter.Keys.push_back(keyOf(VarToStr(row.IsArray() ? Element(row, 0) : row)));
        }
    }
    return filter;
}

std::string TrimmedCode(const std::string& text)
{
    return Trim(text);
}

// A range [mark, begin, end] of texts that compare as they are (year-months, dates).
void ReadBounds(const Variant& value, std::string& begin, std::string& end)
{
    // The mark is not looked at. A value of another shape leaves both texts untouched, which for
    // fresh conditions means open bounds.
    if (value.IsArray() && ElementCount(value) >= 3) {
        begin = Trim(VarToStr(Element(value, 1)));
        end = Trim(VarToStr(Element(value, 2)));
    }
}

// [caption, every page, number, line 1, line 2, line 3]
TTextBlock ReadTextBlock(const Variant& value)
{
    TTextBlock block;
    if (!value.IsArray() || ElementCount(value) < 6)
        return block;
    // Elements 0 and 2, the caption and the number, are not used.
    block.EveryPage = Element(value, 1).AsBoolean();
    for (int i = 3; i < 6; ++i) {
        const std::string line = VarToStr(Element(value, i));
        // Trimming serves only the test for a blank line. The line itself keeps its leading
        // blanks, so an indented signature line stays indented.
        if (!Trim(line).empty())
            block.Lines.push_back(line);
    }
    return block;
}

// [index + 1, text]: the index, or 0 when the value holds none.
int ComboIndex(const Variant& value)
{
    if (!value.IsArray() || ElementCount(value) == 0)
        return 0;
    int index = 0;
    return TryStrToInt(Trim(VarToStr(Element(value, 0))), index) ? index : 0;
}

int ReadInteger(const Variant& value, int fallback)
{
    int number = 0;
    return TryStrToInt(Trim(VarToStr(value)), number) ? number : fallback;
}

} // namespace

bool TKeyFilter::Accepts(const std::string& key) const
{
    switch (Kind) {
    case TKind::All:
        return true;
    case TKind::Range:
        // Both bounds are inclusive, and an empty one is open.
        return (Begin.empty() || key >= Begin) && (End.empty() || key <= End);
    case TKind::List:
        return std::find(Keys.begin(), Keys.end(), key) != Keys.end();
    }
    return true;
}

std::string WorkOrderKey(const std::string& type, const std::string& number)
{
    // Fixed widths make a plain string comparison order by type first and then by number, and keep
    // the two parts from running together: "MO1" and "2025" become "MO1 2025" followed by seven
    // blanks.
    return PadRight(type, 4) + PadRight(number, 11);
}

std::string WorkOrderKeyOfText(const std::string& text)
{
    std::string code = text;
    if (code.size() > 4 && code[4] == '-')
        code.erase(4, 1);
    // A blank text must give an empty key and not 15 blanks, as ReadKeyFilter and Accepts take
    // only an empty string for an open bound.
    if (Trim(code).empty())
        return "";
    // "MO01-20250300017" has lost its dash by now and splits into "MO01" and "20250300017". The
    // length test keeps substr from being called past the end of a short code, which would throw.
    return WorkOrderKey(Trim(code.substr(0, 4)), Trim(code.size() > 4 ? code.substr(4, 11) : std::string()));
}

TReportConditions ReadConditions(const Variant& section, bool (*fontExists)(const std::string& family))
{
    TReportConditions conditions;
    ReadBounds(Slot(section, slotMonths), conditions.MonthBegin, conditions.MonthEnd);
    ReadBounds(Slot(section, slotDates), conditions.DateBegin, conditions.DateEnd);
    conditions.Items = ReadKeyFilter(Slot(section, slotItems), TrimmedCode);
    conditions.WorkOrders = ReadKeyFilter(Slot(section, slotWorkOrders), WorkOrderKeyOfText);
    // The combo box value counts from 1, so 2 is its second entry; a missing or unreadable value
    // gives 0 and means summary.
    conditions.Detail = ComboIndex(Slot(section, slotMode)) == 2;
    conditions.CompareWithStandard = IsYes(Slot(section, slotCompare));
    conditions.IncludeSpoilage = IsYes(Slot(section, slotSpoilage));

    const int lines = ReadInteger(Slot(section, slotLines), DefaultPageLines);
    // A line count below the minimum becomes the default and not the minimum: 8 gives 66, while 10
    // stays 10. The width below is raised to its minimum instead, so 80 gives 93.
    conditions.PageLines = lines >= MinimumPageLines ? lines : DefaultPageLines;
    const std::string font = Trim(VarToStr(Slot(section, slotFont)));
    if (!font.empty() && fontExists(font))
        conditions.FontName = font;
    conditions.FontSize = ReadInteger(Slot(section, slotFontSize), DefaultFontSize);
    conditions.PageWidth = std::max(ReadInteger(Slot(section, slotWidth), MinimumPageWidth), MinimumPageWidth);

    conditions.SignOff = ReadTextBlock(Slot(section, slotSignOff));
    conditions.Footer = ReadTextBlock(Slot(section, slotFooter));
    const int style = ComboIndex(Slot(section, slotDateStyle));
    conditions.DateStyle = style >= 1 && style <= 5 ? style : 1;
    conditions.PrintDate = Trim(VarToStr(Slot(section, slotPrintDate)));
    return conditions;
}

} // namespace kv::servermodule
