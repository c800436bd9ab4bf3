/*
 * Builds a row of ten speed buttons that move through and edit the data set behind a data source.
 * A click runs BtnClick, which carries out the action and then fires OnNavClick. The link passes
 * changes of the data set to UpdateButtons, which decides what is enabled, and ArrangeButtons
 * shares the width among the visible buttons. The order of kButtons is the order that buttons_,
 * the captions and the hints follow by index.
 */
#include "platform/ui/DBCtrls.h"

#include "platform/ui/Buttons.h"

#include <array>

namespace kv {

namespace {

const bool registered = [] {
    RegisterClass<TDBNavigator>();
    return true;
}();

constexpr int kButtonCount = 10;

constexpr std::array<TNavigateBtn, kButtonCount> kButtons = {nbFirst, nbPrior,  nbNext, nbLast,   nbInsert,
                                                              nbDelete, nbEdit, nbPost, nbCancel, nbRefresh};
const std::array<const char*, kButtonCount> kDefaultHints = {
    "First record", "Prior record", "Next record", "Last record", "Insert record",
    "Delete record", "Edit record", "Post edit", "Cancel edit", "Refresh data"};
const std::array<const char*, kButtonCount> kCaptions = {"|<", "<", ">", ">|", "+", "-", "^", "\u2713", "\u00D7", "\u21BB"};

// Gives a button's position in kButtons, which is also its index in buttons_. A value not in the
// table gives 0, the slot of nbFirst.
int IndexOf(TNavigateBtn button)
{
    for (int i = 0; i < kButtonCount; ++i)
        if (kButtons[static_cast<size_t>(i)] == button)
            return i;
    return 0;
}

} // namespace

// Tells the navigator when its data set opens, closes, moves or starts or ends an edit.
class TDBNavigator::Link : public TDataLink {
public:
    explicit Link(TDBNavigator& navigator) : navigator_(navigator) {}

protected:
    void ActiveChanged() override { navigator_.UpdateButtons(); }
    void RecordChanged(TField*) override { navigator_.UpdateButtons(); }
    void EditingChanged() override { navigator_.UpdateButtons(); }

private:
    TDBNavigator& navigator_;
};

TDBNavigator::TDBNavigator(TComponent* AOwner)
    : TCustomPanel(AOwner), link_(std::make_unique<Link>(*this)), hints_(std::make_unique<TStringList>())
{
    SetBevelOuter(bvNone);
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new TSpeedButton(this);
        button->SetParent(this);
        button->SetCaption(kCaptions[static_cast<size_t>(i)]);
        const TNavigateBtn which = kButtons[static_cast<size_t>(i)];
        button->OnClick = TNotifyEvent([this, which](TObject*) { BtnClick(which); });
        buttons_.push_back(button);
    }
    for (TNavigateBtn button : kButtons)
        visibleButtons_ |= button;
    hints_->OnChange = TNotifyEvent([this](TObject*) { ApplyHints(); });
    // Needs buttons_ and visibleButtons_ filled, because a change of bounds leads to
    // ArrangeButtons, which reads both. Ten buttons across 240 get 24 each.
    SetBounds(0, 0, 240, 25);
    ApplyHints();
    UpdateButtons();
}

TDBNavigator::~TDBNavigator() = default;

TDataSource* TDBNavigator::DataSource() const { return link_->DataSource(); }

void TDBNavigator::SetDataSource(TDataSource* value)
{
    link_->SetDataSource(value);
    // Asks for the opRemove notice on which Notification drops the link to a data source being
    // destroyed.
    if (value)
        value->FreeNotification(this);
    UpdateButtons();
}

void TDBNavigator::Notification(TComponent* component, TOperation operation)
{
    TCustomPanel::Notification(component, operation);
    if (operation == opRemove && component == link_->DataSource()) {
        link_->SetDataSource(nullptr);
        UpdateButtons();
    }
}

void TDBNavigator::SetVisibleButtons(TButtonSet value)
{
    visibleButtons_ = value;
    ArrangeButtons();
}

void TDBNavigator::SetFlat(bool value)
{
    flat_ = value;
    for (TSpeedButton* button : buttons_)
        button->SetFlat(value);
}

TSpeedButton* TDBNavigator::Button(TNavigateBtn button) const { return buttons_[static_cast<size_t>(IndexOf(button))]; }

void TDBNavigator::ApplyHints()
{
    for (int i = 0; i < kButtonCount; ++i) {
        // Hints pair with buttons by position; an empty line or one beyond the end of the list
        // takes the default.
        const std::string hint = i < hints_->Count() ? hints_->Get(i) : std::string();
        buttons_[static_cast<size_t>(i)]->SetHint(hint.empty() ? kDefaultHints[static_cast<size_t>(i)] : hint);
    }
}

void TDBNavigator::BoundsChanged()
{
    TCustomPanel::BoundsChanged();
    ArrangeButtons();
}

void TDBNavigator::ArrangeButtons()
{
    int shown = 0;
    for (TNavigateBtn button : kButtons)
        if (visibleButtons_.testFlag(button))
            ++shown;
    // Integer division leaves the remainder free at the right: seven visible buttons in a width of
    // 240 get 34 each and leave 2. The test avoids dividing by zero.
    const int width = shown > 0 ? Width() / shown : 0;
    int left = 0;
    for (int i = 0; i < kButtonCount; ++i) {
        TSpeedButton* button = buttons_[static_cast<size_t>(i)];
        const bool visible = visibleButtons_.testFlag(kButtons[static_cast<size_t>(i)]);
        button->SetVisible(visible);
        if (!visible)
            continue;
        button->SetBounds(left, 0, width, Height());
        left += width;
    }
}

void TDBNavigator::UpdateButtons()
{
    TDataSet* dataSet = link_->DataSet();
    const bool active = dataSet && dataSet->Active();
    const bool editing = active && dataSet->State() == dsEdit;
    const bool browsing = active && !editing;
    const bool hasRecords = active && dataSet->RecordCount() > 0;
    Button(nbFirst)->SetEnabled(hasRecords);
    // hasRecords also guards against a null data set. Eof turns true when Next finds no further
    // record, so the button is still enabled on arriving at the last one.
    Button(nbNext)->SetEnabled(hasRecords && !dataSet->Eof());
    Button(nbLast)->SetEnabled(hasRecords && !dataSet->Eof());
    Button(nbEdit)->SetEnabled(browsing && hasRecords);
    Button(nbPost)->SetEnabled(editing);
    Button(nbCancel)->SetEnabled(editing);
    for (TNavigateBtn unsupported : {nbPrior, nbInsert, nbDelete, nbRefresh})
        Button(unsupported)->SetEnabled(false);
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    // Covers direct calls as well as clicks. UpdateButtons enables buttons only for an open data
    // set, so dataSet is used below without a null test.
    if (!Button(button)->Enabled())
        return;
    TDataSet* dataSet = link_->DataSet();
    switch (button) {
    case nbFirst: dataSet->First(); break;
    case nbNext: dataSet->Next(); break;
    case nbLast:
        // Next sets Eof while staying on the last record, so from the first of three records this
        // takes three calls.
        while (!dataSet->Eof())
            dataSet->Next();
        break;
    case nbEdit: dataSet->Edit(); break;
    case nbPost: dataSet->Post(); break;
    case nbCancel: dataSet->Cancel(); break;
    default: break;
    }
    // An exception from the action skips this update and OnNavClick.
    UpdateButtons();
    OnNavClick(this, button);
}

} // namespace kv
