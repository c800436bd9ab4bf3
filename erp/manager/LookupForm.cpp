/*
 * Builds the picker window in code and connects its search box to the grid. The caller runs SetUp,
 * then SetRows, then optionally GoToCode, before showing the form: SetUp replaces the columns and
 * thereby empties the grid, and SetRows resets the current row. Typing passes the text to the
 * grid's filter and refreshes the count. The grid holds the rows and the selection; the form keeps
 * only the language, which the count text needs later.
 */
#include "erp/manager/LookupForm.h"

#include "platform/os/StrUtils.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

namespace kv::erp {

namespace {

// The "&" marks the access key, which moves to the search box through SetFocusControl.
const TUiText SearchCaption{"查找(&F)：", "&Find:"};
// ShowCount puts the number in place of %1.
const TUiText CountCaption{"共 %1 笔", "%1 rows"};
const TUiText OkCaption{"确定", "OK"};
const TUiText CancelCaption{"取消", "Cancel"};

// Inner blanks go as well, so "AB 12 " becomes "AB12"; tabs and other white space stay.
std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// The layout: the search line on top, the buttons at the bottom right, the grid between.
constexpr int Margin = 8;
constexpr int SearchHeight = 36;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 26;
// The strip leaves (42 - 26) / 2 = 8 above and below the buttons.
constexpr int ButtonsHeight = 42;
constexpr int MinWidth = 520;
constexpr int MaxWidth = 960;

template <typename T>
T* Make(TForm* form, const char* name, int left, int top, int width, int height)
{
    auto* control = new T(form);
    control->SetName(name);
    control->SetParent(form);
    control->SetBounds(left, top, width, height);
    return control;
}

TButton* MakeButton(TForm* form, const char* name, int result)
{
    auto* button = Make<TButton>(form, name, 0, 0, ButtonWidth, ButtonHeight);
    button->SetModalResult(result);
    return button;
}

} // namespace

// The window is built here rather than read from a description: its columns and captions follow
// the table it shows. Its few parts are placed by Arrange rather than on panels, which would cost
// windows of their own every time a lookup opens.
TLookupForm::TLookupForm(TComponent* AOwner) : TForm(AOwner)
{
    SetBorderStyle(bsSizeable);
    SetBorderIcons(TBorderIcons(biSystemMenu) | biMaximize);
    SetPosition(poScreenCenter);

    searchLabel_ = Make<TLabel>(this, "lblSearch", Margin, 11, 70, 16);
    search_ = Make<TEdit>(this, "edSearch", 80, 7, 260, 22);
    search_->OnChange = TNotifyEvent(this, &TLookupForm::SearchChanged);
    searchLabel_->SetFocusControl(search_);
    count_ = Make<TLabel>(this, "lblCount", 356, 11, 150, 16);
    grid_ = Make<TLookupGrid>(this, "grdRows", 0, 0, 0, 0);
    grid_->OnDblClick = TNotifyEvent(this, &TLookupForm::RowDoubleClicked);
    ok_ = MakeButton(this, "btnOK", mrOk);
    ok_->SetDefault(true);
    // Cancel must stay the last part made: Arrange takes a set cancel_ as the sign that the grid
    // and OK exist too.
    cancel_ = MakeButton(this, "btnCancel", mrCancel);
    cancel_->SetCancel(true);
    SetActiveControl(search_);
    // The size is set once all parts exist, so that a Resize it causes can place them.
    SetClientWidth(560);
    SetClientHeight(400);
}

void TLookupForm::Resize()
{
    TForm::Resize();
    Arrange();
}

void TLookupForm::Arrange()
{
    if (!cancel_)
        return; // sized while being built
    const int width = ClientWidth();
    const int height = ClientHeight();
    grid_->SetBounds(Margin, SearchHeight, std::max(0, width - 2 * Margin),
                     std::max(0, height - SearchHeight - ButtonsHeight));
    // In a client area of 560 by 400 the buttons' top is 400 - 42 + 8 = 366, Cancel starts at 560
    // - 8 - 80 = 472 and OK at 560 - 176 = 384, which leaves a gap of 8 between them.
    const int top = height - ButtonsHeight + (ButtonsHeight - ButtonHeight) / 2;
    cancel_->SetBounds(width - Margin - ButtonWidth, top, ButtonWidth, ButtonHeight);
    ok_->SetBounds(width - 2 * (Margin + ButtonWidth), top, ButtonWidth, ButtonHeight);
}

void TLookupForm::SetUp(const std::string& caption, std::vector<TGridColumn> columns, bool multiSelect,
                        TLanguage language)
{
    // Stored first because ShowCount, at the end, words the count in it.
    language_ = language;
    SetCaption(caption);
    searchLabel_->SetCaption(Localized(SearchCaption, language));
    ok_->SetText(Localized(OkCaption, language));
    cancel_->SetText(Localized(CancelCaption, language));
    grid_->SetMultiSelect(multiSelect);
    // The columns have to be in the grid before its width is asked for. Columns of 300 in total
    // need 300 + 16 + 24 = 340, which is raised to MinWidth, 520.
    grid_->SetColumns(std::move(columns));
    // Wide enough for every column and the scroll bar, within reason.
    SetClientWidth(std::clamp(grid_->ColumnsWidth() + 2 * Margin + 24, MinWidth, MaxWidth));
    ShowCount();
}

void TLookupForm::SetRows(TGridCells cells)
{
    grid_->SetRows(std::move(cells));
    ShowCount();
}

void TLookupForm::GoToCode(const std::string& code)
{
    const std::string wanted = WithoutBlanks(code);
    if (wanted.empty())
        return;
    // Only rows that pass the filter are searched, and letter case counts. For a row "A 1", "02"
    // both "A1" and "A1-02" match. In a grid of one column Cells(1, row) is empty, so the joined
    // form is just the code and a "-".
    for (int row = 0; row < grid_->RowCount(); ++row) {
        const std::string first = WithoutBlanks(grid_->Cells(0, row));
        if (first == wanted || first + "-" + WithoutBlanks(grid_->Cells(1, row)) == wanted) {
            grid_->SetRow(row);
            return;
        }
    }
}

void TLookupForm::SearchChanged(TObject*)
{
    grid_->SetFilter(search_->Text());
    ShowCount();
}

void TLookupForm::RowDoubleClicked(TObject*)
{
    // A multiple selection can be emptied; the window then stays open.
    if (grid_->SelCount() > 0)
        SetModalResult(mrOk);
}

void TLookupForm::ShowCount()
{
    // RowCount counts the rows that pass the filter, so the number shrinks while the user types.
    count_->SetCaption(StringReplace(Localized(CountCaption, language_), "%1", std::to_string(grid_->RowCount()), 0));
}

} // namespace kv::erp
