#include "erp/manager/LookupForm.h"

#include "platform/os/StrUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

namespace kv::erp {

namespace {

const TUiText SearchCaption{"查找(&F)：", "&Find:"};
const TUiText CountCaption{"共 %1 笔", "%1 rows"};
const TUiText OkCaption{"确定", "OK"};
const TUiText CancelCaption{"取消", "Cancel"};

std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

TPanel* MakeBar(TForm* form, TAlign align, int height)
{
    auto* bar = new TPanel(form);
    bar->SetParent(form);
    bar->SetAlign(align);
    bar->SetHeight(height);
    bar->SetBevelOuter(bvNone);
    return bar;
}

TButton* MakeButton(TForm* form, TWinControl* parent, const char* name, int left, int result)
{
    auto* button = new TButton(form);
    button->SetName(name);
    button->SetParent(parent);
    button->SetBounds(left, 8, 80, 26);
    button->SetModalResult(result);
    return button;
}

} // namespace

// The window is built here rather than read from a description: its columns, captions and size
// follow the table it shows.
TLookupForm::TLookupForm(TComponent* AOwner) : TForm(AOwner)
{
    SetBorderStyle(bsSizeable);
    SetBorderIcons(TBorderIcons(biSystemMenu) | biMaximize);
    SetPosition(poScreenCenter);
    SetClientWidth(560);
    SetClientHeight(400);

    TPanel* top = MakeBar(this, alTop, 36);
    searchLabel_ = new TLabel(this);
    searchLabel_->SetName("lblSearch");
    searchLabel_->SetParent(top);
    searchLabel_->SetBounds(8, 11, 70, 16);
    search_ = new TEdit(this);
    search_->SetName("edSearch");
    search_->SetParent(top);
    search_->SetBounds(80, 7, 260, 22);
    search_->OnChange = TNotifyEvent(this, &TLookupForm::SearchChanged);
    searchLabel_->SetFocusControl(search_);
    count_ = new TLabel(this);
    count_->SetName("lblCount");
    count_->SetParent(top);
    count_->SetBounds(356, 11, 150, 16);

    TPanel* bottom = MakeBar(this, alBottom, 42);
    auto* buttons = new TPanel(this);
    buttons->SetParent(bottom);
    buttons->SetAlign(alRight);
    buttons->SetWidth(184);
    buttons->SetBevelOuter(bvNone);
    ok_ = MakeButton(this, buttons, "btnOK", 8, mrOk);
    ok_->SetDefault(true);
    cancel_ = MakeButton(this, buttons, "btnCancel", 96, mrCancel);
    cancel_->SetCancel(true);

    grid_ = new TLookupGrid(this);
    grid_->SetName("grdRows");
    grid_->SetParent(this);
    grid_->SetAlign(alClient);
    grid_->OnDblClick = TNotifyEvent(this, &TLookupForm::RowDoubleClicked);
    SetActiveControl(search_);
}

void TLookupForm::SetUp(const std::string& caption, std::vector<TGridColumn> columns, bool multiSelect,
                        TLanguage language)
{
    language_ = language;
    SetCaption(caption);
    searchLabel_->SetCaption(Localized(SearchCaption, language));
    ok_->SetText(Localized(OkCaption, language));
    cancel_->SetText(Localized(CancelCaption, language));
    grid_->SetMultiSelect(multiSelect);
    grid_->SetColumns(std::move(columns));
    ShowCount();
}

void TLookupForm::SetRows(std::vector<QString> cells)
{
    grid_->SetRows(std::move(cells));
    ShowCount();
}

void TLookupForm::GoToCode(const std::string& code)
{
    const std::string wanted = WithoutBlanks(code);
    if (wanted.empty())
        return;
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
    if (grid_->SelCount() > 0)
        SetModalResult(mrOk);
}

void TLookupForm::ShowCount()
{
    count_->SetCaption(StringReplace(Localized(CountCaption, language_), "%1", std::to_string(grid_->RowCount()), 0));
}

} // namespace kv::erp
