#pragma once
// The in-house radio group: a group box holding one in-house radio button per item, arranged in
// columns, with ItemIndex the checked one.
//
// Events: a user's click on a button, and ItemIndex set in code to another button, fire
// OnClick of the group; nothing fires while the group updates its buttons (Items changed) or
// is read from a form description.
//
// A change of the items makes or frees buttons, sets the captions of the lines it moved and
// checks ItemIndex's button at once. Unlike the platform's radio group it arranges the buttons
// later, as Qt's layouts do: when the event loop next runs or when Buttons is called, whichever
// comes first; so filling the items line by line costs one arrangement instead of one per line,
// and a button's caption set directly stays until a change of the items moves its line.
#include "controls/KvRadioButton.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Strings.h"

#include <memory>
#include <vector>

namespace kv {

class TKvRadioGroup;

/// A radio button that belongs to a group: it clicks into the group and passes its keys on.
class TKvGroupButton : public TKvRadioButton {
    Q_OBJECT
public:
    /// A hidden button of group, with the group's enabled state.
    explicit TKvGroupButton(TKvRadioGroup* group);
    ~TKvGroupButton() override;

protected:
    /// The group's OnClick, with ItemIndex set to this button's position.
    void Click() override;
    /// Handled once at a time; an error goes to the application's error box.
    void WindowClicked() override;
    /// The group sees the key first (its OnKeyPress), then this button.
    void KeyPress(char& key) override;
    /// This button sees the key first, then the group (its OnKeyDown).
    void KeyDown(uint16_t& key, TShiftState shift) override;

private:
    friend class TKvRadioGroup;
    TKvRadioGroup* group_;
    bool inClick_ = false;
};

class TKvRadioGroup : public TGroupBox {
    Q_OBJECT
    Q_PROPERTY(kv::TStrings* Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
public:
    explicit TKvRadioGroup(TComponent* AOwner);
    ~TKvRadioGroup() override;

    /// The items, one button each; changing them updates the buttons.
    TStrings* Items() const { return items_.get(); }
    void SetItems(const TStrings* value);
    /// The checked item, -1 for none; clamped to -1 ... count - 1. While the group is read
    /// from a form description the value is only stored.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int value);
    /// Clamped to 1 ... 16.
    int Columns() const { return columns_; }
    void SetColumns(int value);

    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    /// The button of item index, arranged.
    TKvGroupButton* Buttons(int index) const;

protected:
    void Loaded() override;
    void BoundsChanged() override;
    void FontChanged() override;
    void EnabledChanged() override;

private:
    friend class TKvGroupButton;
    void ItemsChanged(const TItemsChange& change);
    void UpdateButtons(const TItemsChange& change);
    void SetButtonCount(int count);
    /// Arranges the buttons when the event loop next runs, unless something asks first.
    void ArrangeButtonsLater();
    void ArrangePendingButtons() const;
    void ArrangeButtons() const;
    void ButtonClicked(TKvGroupButton* button);
    /// Takes a button going away out of the list; ItemIndex keeps pointing at the same button
    /// (-1 when it was this one).
    void ButtonFreed(TKvGroupButton* button);
    void ButtonKeyPress(char& key) { KeyPress(key); }
    void ButtonKeyDown(uint16_t& key, TShiftState shift) { KeyDown(key, shift); }
    bool Reading() const;

    std::unique_ptr<TItemStrings> items_;
    std::vector<TKvGroupButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
    mutable bool arrangementPending_ = false;
};

} // namespace kv
