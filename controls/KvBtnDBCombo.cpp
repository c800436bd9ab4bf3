/*
 * Translates between a stored code and its description by position in two parallel lists, and
 * keeps a button beside the combo box. The translation runs in both directions through the
 * overridden field hooks, and a change to the codes shows the field again. The button's click is
 * routed to the combo box's own event.
 */
#include "controls/KvBtnDBCombo.h"

namespace kv {

namespace {

const bool registered = (RegisterClass<TKvBtnDBCombo>(), true);

} // namespace

TComboButtonCompanion::TComboButtonCompanion(TWinControl& control, TNotifyEvent click)
    : TCompanion(control, new TSpeedButton(&control))
{
    companion_->SetName("Button");
    companion_->OnClick = std::move(click);
}

void TComboButtonCompanion::Place()
{
    // The button can be freed before the combo box, which leaves nothing to place.
    if (companion_)
        companion_->SetBoundsRect(EditButtonBounds(control_.BoundsRect(), 0));
}

TKvBtnDBCombo::TKvBtnDBCombo(TComponent* AOwner)
    : TWithCompanion<TwwDBCustomComboBox, TComboButtonCompanion>(
          AOwner, TNotifyEvent(this, &TKvBtnDBCombo::ButtonClick)),
      values_(std::make_unique<TStringList>())
{
    SetStyle(csDropDownList);
    values_->OnChange = TNotifyEvent(this, &TKvBtnDBCombo::ValuesChanged);
    companion_.Place();
}

TKvBtnDBCombo::~TKvBtnDBCombo() { delete companion_.Button(); }

void TKvBtnDBCombo::SetValues(const TStrings* value)
{
    // A null list is ignored and keeps the current codes.
    if (value)
        values_->Assign(value);
}

std::string TKvBtnDBCombo::FieldToShown(const std::string& fieldText) const
{
    const int index = values_->IndexOf(fieldText);
    // The lists may differ in length: with 3 codes and 2 items, the third code has index 2, fails
    // the count test and is shown as it is.
    return index >= 0 && index < Items()->Count() ? Items()->Get(index) : fieldText;
}

std::string TKvBtnDBCombo::ShownToField(const std::string& shownText) const
{
    const int index = Items()->IndexOf(shownText);
    return index >= 0 && index < values_->Count() ? values_->Get(index) : shownText;
}

void TKvBtnDBCombo::ButtonClick(TObject*) { OnButtonClick(this); }

} // namespace kv
