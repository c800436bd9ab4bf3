#pragma once
// The conditions of a work-order cost analysis, read from the condition section of the call
// array (slots from 1): cost months, business dates, items, work orders, summary or detail,
// comparison with standard, spoilage, page size, font, sign-off and footer, date style, print
// date.
#include "platform/ole/Variant.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kv::servermodule {

/// A key condition: everything, a range whose empty bounds are open, or a list of keys.
struct TKeyFilter {
    enum class TKind { All, Range, List };
    TKind Kind = TKind::All;
    std::string Begin;
    std::string End;
    /// The keys of a list, in the order given.
    std::vector<std::string> Keys;

    /// Whether the key passes: binary order for a range, membership for a list.
    bool Accepts(const std::string& key) const;
};

/// A footer or sign-off block: its non-empty lines and whether it goes on every page.
struct TTextBlock {
    bool EveryPage = false;
    std::vector<std::string> Lines;
};

/// The smallest page length and width of the layout, and the defaults taken for values that
/// cannot be used.
inline constexpr int MinimumPageWidth = 93;
inline constexpr int DefaultPageLines = 66;
inline constexpr int MinimumPageLines = 10;
inline constexpr int DefaultFontSize = 10;
extern const char* const DefaultFontName;

struct TReportConditions {
    std::string MonthBegin, MonthEnd; // "YYYYMM", "" open
    std::string DateBegin, DateEnd;   // "YYYYMMDD", "" open
    TKeyFilter Items;
    /// Work orders by their key WorkOrderKey(type, number).
    TKeyFilter WorkOrders;
    bool Detail = false;
    bool CompareWithStandard = false;
    bool IncludeSpoilage = false;
    int PageLines = DefaultPageLines;
    std::string FontName = DefaultFontName;
    int FontSize = DefaultFontSize;
    int PageWidth = MinimumPageWidth;
    TTextBlock SignOff;
    TTextBlock Footer;
    int DateStyle = 1;
    /// "YYYYMMDD"; "" for today.
    std::string PrintDate;
};

/// The key of a work order: the type padded to 4 and the number padded to 11 characters.
std::string WorkOrderKey(const std::string& type, const std::string& number);
/// A work order as a condition names it ("MO01-20250300017" or "MO0120250300017") turned into
/// its key: a "-" at position 5 dropped, positions 1-4 and 5-15 each trimmed.
std::string WorkOrderKeyOfText(const std::string& text);

/// Reads the condition section. Values that do not fit the layout become its minimums and
/// defaults: a line count that is not an integer of at least 10, a width below 93, a font that
/// is not installed (fontExists decides).
TReportConditions ReadConditions(const Variant& section, bool (*fontExists)(const std::string& family));

} // namespace kv::servermodule
