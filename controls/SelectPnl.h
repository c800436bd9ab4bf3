#pragma once
// The selection panel: a captioned group box in which the user states one condition of a
// report, either as a range (a begin and a final value, each an edit with an open-window button)
// or as a list of chosen values (a multi-select list with open, delete-one and clear-all
// buttons), or, in the user-choice style, with a check box to switch between the two.
//
// The first half of this header holds the panel's rules that need no widget: the reordering of
// the range ends when the user leaves the panel, the reading of dates for it, the saved value
// the plan store keeps, the row comparison of the sorted list, the neighbour duplicates and the
// arithmetic of the layout. The panel itself follows.
#include <QObject>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/DateTime.h"

namespace kv {

namespace SelectPnlTypes {
Q_NAMESPACE

/// Which input area the panel uses.
enum TSelectStyle { sp_Range, sp_Discrete, sp_UserChoice };
Q_ENUM_NS(TSelectStyle)

/// How the two ends of a range are compared when the user leaves the panel.
enum TValueType { vt_String, vt_Number, vt_Date, vt_Time, vt_Float, vt_OtherMask };
Q_ENUM_NS(TValueType)

/// How a date text of a vt_Date range is read for that comparison.
enum TDateType { dt_NoneCare, dt_YYYYMMDD, dt_MMDDYYYY, dt_DDMMYYYY, dt_YYMMDD, dt_YYYMMDD };
Q_ENUM_NS(TDateType)

/// Which neighbouring rows of the list count as duplicates.
enum TCheckDuplicate { cd_None, cd_CheckCase, cd_CaseInsensitive };
Q_ENUM_NS(TCheckDuplicate)

} // namespace SelectPnlTypes
using namespace SelectPnlTypes;

// ---- Reordering the range ends ----

/// Everything the reordering of a range's ends looks at besides the two texts.
struct TRangeOrderRules {
    TValueType ValueType = vt_String;
    TDateType DateType = dt_NoneCare;
    std::string DateSign = "/";
    bool AutoChangeDateSite = true;
    bool UseDiscard = false;
    std::string Discard;
    /// What the begin edit shows when empty under the current mask; empty without a mask.
    std::string EmptyMaskText;
};

/// Reads a range end as a date: the text in the layout dateType with the separator dateSign. A
/// text with one separator is completed with the first day of the month. No date (nullopt) for
/// a text that, trimmed, is empty or the trimmed empty-mask text, a part that is no integer, any
/// other number of separators, an impossible calendar date, and for dt_NoneCare. Years of
/// dt_YYMMDD and dt_YYYMMDD are Minguo years (1911 added).
std::optional<TDateTime> ReadRangeDate(std::string_view text, TDateType dateType,
                                       std::string_view dateSign, std::string_view emptyMaskText);

/// The text of a vt_Float end as the reordering rewrites it: the whole number before the first
/// "." and the digits after it, joined by "." (each part trimmed; an empty part or one that is
/// not a number gives "0"). The digits of the fraction are kept as typed, so "1.05" stays 1.05;
/// a text without "." is a whole number ("5" gives "5.0"); a negative number keeps its sign even
/// when its whole part is zero ("-0.5").
std::string RewriteFloatText(std::string_view text);

/// Puts the two ends of a range in order by the rules: rewrites vt_Float texts and exchanges
/// the ends when the begin comes after the final. The texts are taken as they stand (the panel
/// trims them first); nothing changes when either is empty. Returns whether either text changed.
bool ReorderRangeEnds(std::string& beginText, std::string& finalText, const TRangeOrderRules& rules);

// ---- The saved value ----

/// One row of the list: the row text, then its sub-values.
using TSelectRow = std::vector<std::string>;

/// The separators of a saved value: between parts, after each row, between a row's values.
inline constexpr char SelectPartSeparator = '\x03';
inline constexpr char SelectRowEnd = '\x04';
inline constexpr char SelectValueSeparator = '\x01';

/// The style's name as saved values and forms store it ("sp_Range"); empty for no style.
std::string SelectStyleName(TSelectStyle style);
/// The style named by text, nullopt for a text that names none (compared exactly).
std::optional<TSelectStyle> SelectStyleFromName(std::string_view text);

/// The rows as a saved value's part: each row's text, its sub-values each preceded by SOH, then
/// EOT. An empty list gives an empty part.
std::string WriteSelectRows(const std::vector<TSelectRow>& rows);
/// The rows of a saved value's part; an empty row (EOT alone) is left out. Raises Exception
/// "parse spSaveValue error" for a part whose last row is not ended by EOT.
std::vector<TSelectRow> ReadSelectRows(std::string_view part);
/// The parts of a saved value, cut at ETX (an empty text gives one empty part).
std::vector<std::string> SplitSelectValue(std::string_view value);

// ---- The list ----

/// Compares two rows for the sorted list: by the sort column (0 the row text, k the k-th
/// sub-value), then by the row text, then by the first sub-value (each only when it is not the
/// sort column); case-insensitive in the user's locale; a missing sub-value compares as empty.
/// Negative, 0 or positive; descending negates it.
int CompareSelectRows(const TSelectRow& a, const TSelectRow& b, int sortColumn, bool descending);
/// The indexes of the rows whose text repeats the text of the row just before it (exactly under
/// cd_CheckCase, upper-cased under cd_CaseInsensitive), from the last row down, so that deleting
/// them in the order given leaves no such neighbours. Empty under cd_None.
std::vector<std::size_t> NeighbourDuplicates(const std::vector<std::string>& rowTexts,
                                             TCheckDuplicate check);
/// The length a column's text counts for when the columns fit their texts: its bytes in the
/// system code page (a double-byte character counts twice).
int ColumnTextLength(std::string_view text);

// ---- Layout arithmetic ----

/// A child's place in its parent's client area.
struct TChildBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TChildBounds&) const = default;
};

/// What the range layouts measure: the size of the range area, the widths of the two labels
/// (with the captions of the layout in question), the heights of the two edits, the widths and
/// heights of the two buttons, and whether the buttons show.
struct TRangeLayoutInput {
    int Width = 0;
    int Height = 0;
    int BeginLabelWidth = 0;
    int BeginLabelHeight = 0;
    int FinalLabelWidth = 0;
    int FinalLabelHeight = 0;
    int BeginEditHeight = 0;
    int FinalEditHeight = 0;
    int BeginButtonWidth = 0;
    int BeginButtonHeight = 0;
    int FinalButtonWidth = 0;
    int FinalButtonHeight = 0;
    bool CanOpenWin = true;
};

/// Where the range layouts put the six children; the buttons' bounds matter only with
/// CanOpenWin (without it they keep their size and sit at 0, 0).
struct TRangeLayout {
    TChildBounds BeginLabel;
    TChildBounds BeginEdit;
    TChildBounds BeginButton;
    TChildBounds FinalLabel;
    TChildBounds FinalEdit;
    TChildBounds FinalButton;
};

/// The range with begin and final side by side.
TRangeLayout SideBySideRangeLayout(const TRangeLayoutInput& in);
/// The range with begin above final.
TRangeLayout StackedRangeLayout(const TRangeLayoutInput& in);

/// The bounds of the front area placed under the panel's caption (of text height captionHeight)
/// in a panel of the given size, for an area of the given bevel width.
TChildBounds AreaBoundsUnderCaption(int panelWidth, int panelHeight, int captionHeight,
                                    int bevelWidth);
/// The bounds of the front area placed below the user-choice check box, whose top is checkTop
/// and whose caption has the text height checkTextHeight.
TChildBounds AreaBoundsBelowCheckBox(int panelWidth, int panelHeight, int checkTop,
                                     int checkTextHeight);

/// Where the list layout puts the list and its button column inside the list area.
struct TListLayout {
    TChildBounds List;
    TChildBounds OpenButton;
    TChildBounds DeleteOneButton;
    TChildBounds ClearAllButton;
};
/// The list fills the area's height, the three buttons stand in a column at its right.
/// buttonWidth/buttonHeight are the sizes of the three buttons (open, delete one, clear all).
TListLayout ListAreaLayout(int areaWidth, int areaHeight, int listLeft, int openWidth,
                           int openHeight, int deleteWidth, int deleteHeight, int clearWidth,
                           int clearHeight);

} // namespace kv
