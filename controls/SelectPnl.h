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
#include "controls/BtChkBox.h"
#include "controls/F2Button.h"
#include "controls/GSpdBtn.h"
#include "platform/os/DateTime.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Mask.h"
#include "platform/ui/StdCtrls.h"

#include <QObject>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
/// dt_YYMMDD and dt_YYYMMDD are Minguo years (1911 added; one too large for that is no date).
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
/// The rows of a saved value's part that are ended by EOT, in order, up to a last row that is
/// not; complete (when given) tells whether every row was ended.
std::vector<TSelectRow> ReadTerminatedSelectRows(std::string_view part, bool* complete);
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
/// The same in the given code page.
int ColumnTextLength(std::string_view text, int codePage);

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

// ---- The panel ----

class TSelectPanel;

using TStyleChangingEvent = TEvent<TObject*, TSelectStyle, TSelectStyle&, bool&>;
using TStyleChangeEvent = TEvent<TObject*, TSelectStyle, TSelectStyle>;
/// Sender and var Accept: the same type as the close-query event, whose type name it reads as.
using TDeleteClickEvent = TEvent<TObject*, bool&>;
using TOpenWinClickEvent = TEvent<TSelectPanel*, TWinControl*>;
using TListViewSelectItemEvent = TEvent<TObject*, TListItem*, int, bool>;
/// The list view's own change events; their type names read as the list view's.
using TListViewDataChangeEvent = TLVChangeEvent;
using TListViewDataChangingEvent = TLVChangingEvent;

/// A range edit of the panel: a masked edit whose change notification can be suppressed.
class TSelectEdit : public TMaskEdit {
    Q_OBJECT
public:
    explicit TSelectEdit(TComponent* AOwner);
    /// While true, changes of the text do not fire OnChange.
    bool SuppressChange = false;

protected:
    void Change() override;
};

/// The panel's list: a report-style list view of rows, each a text and its sub-values.
///
/// Adding a row costs about the same whatever the number of rows: the list keeps what the
/// rules of AddRow need to know of the rows it holds (the most sub-values of a row, the lengths
/// of the texts per column, whether neighbours repeat) and brings it up to date with each row
/// instead of reading every row again. The items' Revision tells when anything else changed the
/// rows; the next AddRow then reads them all once.
class TSelectListView : public TListView {
    Q_OBJECT
public:
    /// A list belonging to panel (which also owns it).
    explicit TSelectListView(TSelectPanel* panel);

    /// Adds one row (value 0 the row text, the others its sub-values): adds the columns
    /// "Data<n>" it lacks, gives every row as many sub-values as the longest, keeps the panel's
    /// order, removes the panel's duplicates and fits the columns when ColumnsAutoSize is set.
    /// False, with nothing shown, when anything failed.
    bool AddRow(const std::vector<std::string>& values);
    /// Adds the rows in order, each as AddRow does, the view being redrawn once at the end.
    /// False at the first row that fails; the rows before it stay.
    bool AddRows(const std::vector<TSelectRow>& rows);
    /// Deletes all rows.
    void ClearRows();
    /// The rows in list order.
    std::vector<TSelectRow> Rows();
    /// Whether the columns fit their texts after each added row.
    bool ColumnsAutoSize() const { return columnsAutoSize_; }
    void SetColumnsAutoSize(bool value) { columnsAutoSize_ = value; }
    /// Sets every column's width to the width of "W" in the list's font times the length of
    /// the longest text of the column, its caption included.
    void FitColumns();
    /// Deletes, from the last row up, each row whose text repeats the row before it under check
    /// (nothing under cd_None).
    void RemoveDuplicates(TCheckDuplicate check);

protected:
    /// A left press first moves the focus to the list and goes on only if the list has it then.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FontChanged() override;
    // A handler of the list's events that changes the rows while a row is added makes the list
    // read its rows again.
    bool CanChange(TListItem* item, TItemChange change) override;
    void Change(TListItem* item, TItemChange change) override;

private:
    /// What the list knows of its rows; it holds while the items' revision is Revision and the
    /// system code page (which the lengths of texts are measured in) is CodePage.
    struct TRowFacts {
        bool Known = false;
        unsigned long long Revision = 0;
        int CodePage = 0;
        /// The most sub-values of a row, and how many rows have fewer.
        int MostSubItems = 0;
        int ShortRows = 0;
        /// The list has no neighbour duplicates under this check (cd_None: not known). While a
        /// row is being added it speaks of the other rows.
        TCheckDuplicate UniqueUnder = cd_None;
        /// Per value (0 the row text): how many rows have a value of each length above 0.
        std::vector<std::map<int, int>> Lengths;
    };

    bool KnowsRows(int codePage) const;
    /// Takes the facts from every row.
    void LearnRows(int codePage);
    /// The facts now hold of the rows as they are.
    void FactsHold();
    /// Counts (or, with count -1, no longer counts) the lengths of a row's values.
    void CountLengths(const TListItem* item, int count);
    /// Counts a row just added in the most sub-values and the short rows.
    void CountSubItems(const TListItem* item);
    void AddColumnsFor(std::size_t valueCount);
    void EvenOutSubItems(TListItem* added);
    /// Compares the rows around one just added and deletes the one that repeats its neighbour.
    void RemoveDuplicatesAround(TListItem* added, TCheckDuplicate check);
    void DeleteRowKnown(int index);
    int LetterWidth();
    void ApplyFittedWidths();

    TSelectPanel* panel_;
    bool columnsAutoSize_ = true;
    TRowFacts facts_;
    /// A handler changed the rows since the flag was last cleared.
    bool disturbed_ = false;
    int letterWidth_ = 0; // 0: not measured in the current font
};

/// The selection panel (see the top of this header).
class TSelectPanel : public TGroupBox {
    Q_OBJECT
    Q_PROPERTY(kv::TSelectStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(bool UserChoice READ UserChoice WRITE SetUserChoice)
    Q_PROPERTY(std::string HintWord READ HintWord WRITE SetHintWord)
    Q_PROPERTY(kv::TStrings* BeginWords READ BeginWords WRITE SetBeginWords)
    Q_PROPERTY(kv::TStrings* FinalWords READ FinalWords WRITE SetFinalWords)
    Q_PROPERTY(kv::TStrings* ChildHints READ ChildHints WRITE SetChildHints)
    Q_PROPERTY(kv::TValueType ValueType READ ValueType WRITE SetValueType)
    Q_PROPERTY(kv::TDateType DateType READ DateType WRITE SetDateType)
    Q_PROPERTY(std::string DateSign READ DateSign WRITE SetDateSign)
    Q_PROPERTY(bool AutoChangeDateSite READ AutoChangeDateSite WRITE SetAutoChangeDateSite)
    Q_PROPERTY(std::string Discard READ Discard WRITE SetDiscard)
    Q_PROPERTY(bool UseDiscard READ UseDiscard WRITE SetUseDiscard)
    Q_PROPERTY(std::string EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(bool CanOpenWin READ CanOpenWin WRITE SetCanOpenWin)
    Q_PROPERTY(int GlyphIndex READ GlyphIndex WRITE SetGlyphIndex)
    Q_PROPERTY(bool UseVertical READ UseVertical WRITE SetUseVertical)
    Q_PROPERTY(int OtherWidth READ OtherWidth WRITE SetOtherWidth)
    Q_PROPERTY(int OtherHeight READ OtherHeight WRITE SetOtherHeight)
    Q_PROPERTY(bool SortListBox READ SortListBox WRITE SetSortListBox)
    Q_PROPERTY(kv::TCheckDuplicate CheckDuplicate READ CheckDuplicate WRITE SetCheckDuplicate)
    Q_PROPERTY(kv::TListItems* Items READ Items WRITE SetItems)
    Q_PROPERTY(kv::TListColumns* Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(kv::TStrings* ColumnCaptions READ ColumnCaptions WRITE SetColumnCaptions)
    Q_PROPERTY(bool ColumnsAutoSize READ ColumnsAutoSize WRITE SetColumnsAutoSize)
    Q_PROPERTY(bool ShowColumnHeader READ ShowColumnHeader WRITE SetShowColumnHeader)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
    Q_PROPERTY(kv::TNotifyEvent OnTypeClick MEMBER OnTypeClick)
    Q_PROPERTY(kv::TStyleChangingEvent OnStyleChanging MEMBER OnStyleChanging)
    Q_PROPERTY(kv::TStyleChangeEvent OnStyleChange MEMBER OnStyleChange)
    Q_PROPERTY(kv::TOpenWinClickEvent OnOpenWinClick MEMBER OnOpenWinClick)
    Q_PROPERTY(kv::TDeleteClickEvent OnDeleteClick MEMBER OnDeleteClick)
    Q_PROPERTY(kv::TNotifyEvent OnClearClick MEMBER OnClearClick)
    Q_PROPERTY(kv::TListViewSelectItemEvent OnItemSelect MEMBER OnItemSelect)
    Q_PROPERTY(kv::TListViewDataChangeEvent OnItemChange MEMBER OnItemChange)
    Q_PROPERTY(kv::TListViewDataChangingEvent OnItemChanging MEMBER OnItemChanging)
public:
    /// A 353 x 45 range panel with its children and the defaults of its properties.
    explicit TSelectPanel(TComponent* AOwner);
    ~TSelectPanel() override;

    TSelectStyle Style() const { return style_; }
    /// Changes the style (OnStyleChanging may alter or refuse it), swapping the sizes when the
    /// change goes to or from sp_Range side by side, and fires OnStyleChange.
    void SetStyle(TSelectStyle value);
    /// In sp_UserChoice: true for the range area, false for the list; mirrors chkChoice.
    bool UserChoice() const;
    /// Sets chkChoice and shows the chosen area, firing OnTypeClick; ignored in other styles.
    void SetUserChoice(bool value);
    std::string HintWord() const { return hintWord_; }
    void SetHintWord(const std::string& value);
    TStrings* BeginWords() const { return beginWords_.get(); }
    /// Keeps the first two entries; an empty list only empties the stored words.
    void SetBeginWords(const TStrings* value);
    TStrings* FinalWords() const { return finalWords_.get(); }
    void SetFinalWords(const TStrings* value);
    TStrings* ChildHints() const { return childHints_.get(); }
    /// Copies the hints to the children, slot by slot.
    void SetChildHints(const TStrings* value);
    TValueType ValueType() const { return rules_.ValueType; }
    void SetValueType(TValueType value) { rules_.ValueType = value; }
    TDateType DateType() const { return rules_.DateType; }
    void SetDateType(TDateType value) { rules_.DateType = value; }
    std::string DateSign() const { return rules_.DateSign; }
    void SetDateSign(const std::string& value) { rules_.DateSign = value; }
    bool AutoChangeDateSite() const { return rules_.AutoChangeDateSite; }
    void SetAutoChangeDateSite(bool value) { rules_.AutoChangeDateSite = value; }
    std::string Discard() const { return rules_.Discard; }
    void SetDiscard(const std::string& value) { rules_.Discard = value; }
    bool UseDiscard() const { return rules_.UseDiscard; }
    void SetUseDiscard(bool value) { rules_.UseDiscard = value; }
    std::string EditMask() const { return editMask_; }
    /// Applies the mask to both edits, keeping the begin text, and records what the begin edit
    /// shows when empty under it.
    void SetEditMask(const std::string& value);
    /// What edBegin shows when empty under the current mask; empty without a mask.
    std::string EmptyMaskText() const { return rules_.EmptyMaskText; }
    bool CanOpenWin() const { return canOpenWin_; }
    void SetCanOpenWin(bool value);
    int GlyphIndex() const { return glyphIndex_; }
    /// Sets the glyph of the three open-window buttons; on failure they show glyph 0 and the
    /// index keeps its old value.
    void SetGlyphIndex(int value);
    bool UseVertical() const { return useVertical_; }
    /// In sp_Range only: begin above final; swaps the sizes as a style change does.
    void SetUseVertical(bool value);
    int OtherWidth() const { return otherWidth_; }
    void SetOtherWidth(int value) { otherWidth_ = value; }
    int OtherHeight() const { return otherHeight_; }
    void SetOtherHeight(int value) { otherHeight_ = value; }
    bool SortListBox() const { return sortListBox_; }
    /// True sorts the list now and after every added row.
    void SetSortListBox(bool value);
    TCheckDuplicate CheckDuplicate() const { return checkDuplicate_; }
    /// Anything but cd_None also sets SortListBox; applied at once to a shown list.
    void SetCheckDuplicate(TCheckDuplicate value);
    TListItems* Items() const;
    void SetItems(const TListItems* value);
    TListColumns* Columns() const;
    void SetColumns(const TListColumns* value);
    TStrings* ColumnCaptions() const { return columnCaptions_.get(); }
    /// Replaces all columns by one per caption, each sized to its texts (so does editing the
    /// list in place, as a form description does).
    void SetColumnCaptions(const TStrings* value);
    bool ColumnsAutoSize() const;
    void SetColumnsAutoSize(bool value);
    bool ShowColumnHeader() const;
    void SetShowColumnHeader(bool value);
    bool HideSelection() const;
    void SetHideSelection(bool value);

    /// Whether the range area is in use: sp_Range, or sp_UserChoice with chkChoice checked.
    bool IsRangeInput() const;
    /// Deletes, from the last row up, each row whose text repeats the row before it (by
    /// CheckDuplicate; nothing under cd_None).
    void RemoveDuplicates();
    /// Sorts the list by column (0 the row text, k the k-th sub-value): the column it is sorted
    /// by reverses the direction, another sorts ascending. A column-header click does this.
    void SortByColumn(int column);
    /// The column the list is sorted by and whether descending.
    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return sortDescending_; }

    /// The panel's value for a saved plan: the style name, ETX, then the range texts or rows.
    std::string SavedValue();
    /// Puts a saved value into the panel (its own Style stands). Raises Exception
    /// "parse spSaveValue error" for sp_Discrete rows that cannot be read, leaving the list as
    /// it was; an sp_UserChoice list is emptied and gets the rows that can be read, the rest
    /// ignored; a value whose first part is no style name is skipped.
    void ApplySavedValue(const std::string& value);

    /// Focuses the panel, then the list when the range is not in use.
    void SetFocus() override;
    /// Sets Enabled of the panel and of every child and grandchild.
    void SetEnabled(bool value) override;

    TBitCheckBox* chkChoice = nullptr;
    TPanel* pnlRange = nullptr;
    TLabel* lblBegin = nullptr;
    TSelectEdit* edBegin = nullptr;
    TF2Button* btnBegin = nullptr;
    TLabel* lblFinal = nullptr;
    TSelectEdit* edFinal = nullptr;
    TF2Button* btnFinal = nullptr;
    TPanel* pnlList = nullptr;
    TSelectListView* ListBox = nullptr;
    TF2Button* btnOpenWin = nullptr;
    TGSpeedButton* btnDeleteOne = nullptr;
    TGSpeedButton* btnClearAll = nullptr;

    TNotifyEvent OnTypeClick;
    TStyleChangingEvent OnStyleChanging;
    TStyleChangeEvent OnStyleChange;
    TOpenWinClickEvent OnOpenWinClick;
    TDeleteClickEvent OnDeleteClick;
    TNotifyEvent OnClearClick;
    TListViewSelectItemEvent OnItemSelect;
    TListViewDataChangeEvent OnItemChange;
    TListViewDataChangingEvent OnItemChanging;

protected:
    void Loaded() override;
    void BoundsChanged() override;
    void FontChanged() override;
    /// Leaving the panel: trims and reorders the range ends, then fires OnExit.
    void DoExit() override;

private:
    friend class TSelectListView;
    void CreateChildren();
    void WireChildEvents();
    bool Reading() const;

    void LayOut();
    void SizeCheckBox();
    void PlaceUnderCaption(TControl* front, TControl* other);
    void PlaceBelowCheckBox();
    void LayOutRangeSideBySide();
    void LayOutRangeStacked();
    void LayOutRange(bool stacked);
    void LayOutList();
    void ApplyVisibility();
    void SwapSizes();
    void ShowWords();
    void CopyChildHints();
    void ChoiceChanged();
    void SortRows();
    /// Where row goes in the sorted list: after the rows it does not sort before.
    int SortedPosition(const TSelectRow& row) const;
    void ReorderRange();
    void FillRows(const std::string& part);
    TForm* OwnerForm() const;
    void OpenWindow(TWinControl* target);
    TControl* ChildSender(TObject* sender);
    TPoint ToPanel(TObject* sender, int x, int y) const;

    // Handlers of the children's events.
    void WordsChanged(TObject* sender);
    void ChildHintsChanged(TObject* sender);
    void ColumnCaptionsChanged(TObject* sender);
    void ChoiceClick(TObject* sender);
    void OpenWinClick(TObject* sender);
    void DeleteOneClick(TObject* sender);
    void ClearAllClick(TObject* sender);
    void ListColumnClick(TObject* sender, TListColumn* column);
    void ChildClick(TObject* sender);
    void ChildDblClick(TObject* sender);
    void ChildMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void ChildMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void ChildMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void ChildKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void ChildKeyUp(TObject* sender, uint16_t& key, TShiftState shift);
    void ChildKeyPress(TObject* sender, char& key);
    void ListSelectItem(TObject* sender, TListItem* item, bool selected);
    void ListChange(TObject* sender, TListItem* item, TItemChange change);
    void ListChanging(TObject* sender, TListItem* item, TItemChange change, bool& allowChange);


    TSelectStyle style_ = sp_Range;
    std::string hintWord_ = "区间选择";
    std::unique_ptr<TStringList> beginWords_;
    std::unique_ptr<TStringList> finalWords_;
    std::unique_ptr<TStringList> childHints_;
    std::unique_ptr<TStringList> columnCaptions_;
    TRangeOrderRules rules_;
    std::string editMask_;
    bool canOpenWin_ = true;
    int glyphIndex_ = 8;
    bool useVertical_ = false;
    int otherWidth_ = 200;
    int otherHeight_ = 105;
    bool sortListBox_ = false;
    TCheckDuplicate checkDuplicate_ = cd_None;
    int sortColumn_ = 0;
    bool sortDescending_ = false;
    bool settingWords_ = false;
};

} // namespace kv

KV_DECLARE_EVENT(kv::TStyleChangingEvent)
KV_DECLARE_EVENT(kv::TStyleChangeEvent)
KV_DECLARE_EVENT(kv::TOpenWinClickEvent)
KV_DECLARE_EVENT(kv::TListViewSelectItemEvent)
