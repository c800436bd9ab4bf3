/*
 * Keeps one radio button per item line and the index of the checked one. A change of the items
 * adjusts the number of buttons, rewrites the affected captions and queues one arrangement for
 * later. A checked button reports back through its click, which updates the index and fires the
 * group's click, unless the group itself is refreshing the buttons. While the group is being read
 * from a form, changes are only stored, and Loaded brings the buttons into line.
 */
#include "controls/KvRadioGroup.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"

#include <algorithm>
#include <exception>

namespace kv {

namespace {

const bool registered = [] {
    RegisterClass<TKvRadioGroup>();
    return true;
}();

/// The lines, first to last - 1, whose texts a change that buttons followed may have moved or
/// replaced.
void LinesTouched(const TItemsChange& change, int count, int& first, int& last)
{
    first = change.What == TItemsChange::Reset ? 0 : change.Index;
    last = change.What == TItemsChange::Replaced ? change.Index + 1 : count;
}

} // namespace

// ---- TKvGroupButton ---------------------------------------------------------------------------

TKvGroupButton::TKvGroupButton(TKvRadioGroup* group) : TKvRadioButton(group), group_(group)
{
    // Hidden until ArrangeButtons has given it a place.
    SetVisible(false);
    SetEnabled(group->Enabled());
    SetParentShowHint(false);
    SetParent(group);
}

TKvGroupButton::~TKvGroupButton() { group_->ButtonFreed(this); }

void TKvGroupButton::Click()
{
    TKvRadioButton::Click();
    group_->ButtonClicked(this);
}

void TKvGroupButton::WindowClicked()
{
    // Ignores a window click that arrives while an earlier one is still being handled, for
    // instance while a handler shows a dialog.
    if (inClick_)
        return;
    inClick_ = true;
    try {
        TKvRadioButton::WindowClicked();
    } catch (const std::exception& error) {
        // Shown here instead of passed on, so that the flag below is cleared and later clicks
        // still work.
        Application->ShowException(error);
    }
    inClick_ = false;
}

void TKvGroupButton::KeyPress(char& key)
{
    group_->ButtonKeyPress(key);
    TKvRadioButton::KeyPress(key);
}

void TKvGroupButton::KeyDown(uint16_t& key, TShiftState shift)
{
    TKvRadioButton::KeyDown(key, shift);
    group_->ButtonKeyDown(key, shift);
}

// ---- TKvRadioGroup ----------------------------------------------------------------------------

TKvRadioGroup::TKvRadioGroup(TComponent* AOwner)
    : TGroupBox(AOwner),
      items_(std::make_unique<TItemStrings>([this](const TItemsChange& change) { ItemsChanged(change); }))
{
}

TKvRadioGroup::~TKvRadioGroup()
{
    // Done while the button list still exists, because each button's destructor calls back into
    // the group to leave it.
    SetButtonCount(0);
}

TKvGroupButton* TKvRadioGroup::Buttons(int index) const
{
    if (index < 0 || index >= ButtonCount())
        throw EInvalidOperation("Button index out of bounds (" + std::to_string(index) + ")");
    // Callers get a button with its final bounds even if the queued arrangement has not run yet.
    ArrangePendingButtons();
    return buttons_[static_cast<size_t>(index)];
}

bool TKvRadioGroup::Reading() const
{
    return ComponentState().testFlag(csReading) || ComponentState().testFlag(csLoading);
}

void TKvRadioGroup::SetItems(const TStrings* value)
{
    items_->Assign(value);
}

void TKvRadioGroup::SetItemIndex(int value)
{
    if (Reading()) {
        // Stored unchecked, since the items may not have been read yet; ItemsChanged limits it to
        // the last item after loading.
        itemIndex_ = value;
        return;
    }
    value = std::clamp(value, -1, ButtonCount() - 1);
    if (value == itemIndex_)
        return;
    // Unchecked here because an index of -1 checks no other button that would do it.
    if (itemIndex_ >= 0)
        buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(false);
    // Set before checking the new button: that fires the group's click, whose handlers must read
    // the new index.
    itemIndex_ = value;
    if (itemIndex_ >= 0)
        buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(true);
}

void TKvRadioGroup::SetColumns(int value)
{
    value = std::clamp(value, 1, 16);
    if (value == columns_)
        return;
    columns_ = value;
    ArrangeButtons();
    Invalidate();
}

void TKvRadioGroup::ItemsChanged(const TItemsChange& change)
{
    if (Reading())
        return;
    // Must precede the removal of buttons. With index 4 and 2 items left it becomes 1; otherwise
    // freeing button 4 would reset it to -1. An emptied list gives -1.
    if (itemIndex_ >= items_->Count())
        itemIndex_ = items_->Count() - 1;
    UpdateButtons(change);
}

void TKvRadioGroup::SetButtonCount(int count)
{
    while (ButtonCount() < count)
        buttons_.push_back(new TKvGroupButton(this));
    while (ButtonCount() > count)
        delete buttons_.back(); // the button's destructor takes it out of the list
}

void TKvRadioGroup::UpdateButtons(const TItemsChange& change)
{
    // Asked before SetButtonCount, while the button count is still the old one. If the buttons did
    // not follow the change, all the captions are rewritten.
    const bool followed = change.Follows(ButtonCount(), items_->Count());
    SetButtonCount(items_->Count());
    int first = 0;
    int last = ButtonCount();
    if (followed)
        LinesTouched(change, ButtonCount(), first, last);
    for (int i = first; i < last; ++i)
        buttons_[static_cast<size_t>(i)]->SetText(items_->Get(i));
    if (itemIndex_ >= 0) {
        // Keeps ButtonClicked quiet, so a change of the items fires no click of the group.
        updating_ = true;
        buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(true);
        updating_ = false;
    }
    ArrangeButtonsLater();
    Invalidate();
}

void TKvRadioGroup::ArrangeButtonsLater()
{
    if (arrangementPending_)
        return;
    // Many item changes in a row share one queued arrangement. The group is the call's context
    // object, so Qt drops the call if the group is destroyed first.
    arrangementPending_ = true;
    QMetaObject::invokeMethod(this, [this] { ArrangePendingButtons(); }, Qt::QueuedConnection);
}

void TKvRadioGroup::ArrangePendingButtons() const
{
    if (arrangementPending_)
        ArrangeButtons();
}

void TKvRadioGroup::ArrangeButtons() const
{
    arrangementPending_ = false;
    if (Reading() || buttons_.empty())
        return;
    TCanvas measure;
    measure.Font().Assign(Font());
    const int count = ButtonCount();
    // Rounded up and filled column by column: 5 buttons in 2 columns give 3 per column, so buttons
    // 0 to 2 stand in the first and 3 and 4 in the second.
    const int perColumn = (count + columns_ - 1) / columns_;
    const int textHeight = measure.TextHeight("0");
    const int width = (Width() - 10) / columns_;
    const int free = Height() - textHeight - 5;
    const int height = free / perColumn;
    // Half the pixels left over by the division go above the first row. Height 107, text height 13
    // and 3 rows leave 89 free, so rows are 29 high and start at 1 + 13 + 1 = 15.
    const int top = (free % perColumn) / 2 + textHeight + 1;
    for (int i = 0; i < count; ++i) {
        TKvGroupButton* button = buttons_[static_cast<size_t>(i)];
        const int column = i / perColumn;
        button->SetBounds(column * width + 8, (i % perColumn) * height + top, width, height);
        button->SetVisible(true);
    }
}

void TKvRadioGroup::ButtonClicked(TKvGroupButton* button)
{
    if (updating_)
        return;
    const auto found = std::find(buttons_.begin(), buttons_.end(), button);
    itemIndex_ = static_cast<int>(found - buttons_.begin());
    Click();
}

void TKvRadioGroup::ButtonFreed(TKvGroupButton* button)
{
    // From the back: the group frees its buttons last first.
    const auto found = std::find(buttons_.rbegin(), buttons_.rend(), button);
    if (found == buttons_.rend())
        return;
    const int index = static_cast<int>(buttons_.rend() - found) - 1;
    buttons_.erase(buttons_.begin() + index);
    // Keeps the index on the same button: freeing the checked one leaves none checked, and freeing
    // an earlier one moves the index down by one.
    if (itemIndex_ == index)
        itemIndex_ = -1;
    else if (itemIndex_ > index)
        --itemIndex_;
}

void TKvRadioGroup::Loaded()
{
    // The inherited call comes first, since ItemsChanged does nothing while the group still counts
    // as loading.
    TGroupBox::Loaded();
    ItemsChanged({});
}

void TKvRadioGroup::BoundsChanged()
{
    TGroupBox::BoundsChanged();
    ArrangeButtons();
}

void TKvRadioGroup::FontChanged()
{
    TGroupBox::FontChanged();
    ArrangeButtons();
}

void TKvRadioGroup::EnabledChanged()
{
    TGroupBox::EnabledChanged();
    for (TKvGroupButton* button : buttons_)
        button->SetEnabled(Enabled());
}

} // namespace kv
