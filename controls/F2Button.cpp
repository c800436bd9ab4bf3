/*
 * Ties a flat picture button to one control: binding looks for a competing button, asks to hear
 * when the control is freed, and places the button beside it. A click runs the inherited click
 * first, then focuses the control and sends the lookup message to the nearest form among its
 * owners. The setters place the button again after a change, which does nothing while no control
 * is bound or alignment is off.
 */
#include "controls/F2Button.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace kv {

namespace {

const bool registered = [] {
    RegisterClass<TF2Button>();
    return true;
}();

// The form among the control's owners, nearest first.
TForm* OwningForm(const TComponent* component)
{
    for (TComponent* owner = component->Owner(); owner; owner = owner->Owner())
        if (auto* form = qobject_cast<TForm*>(owner))
            return form;
    return nullptr;
}

} // namespace

TF2Button::TF2Button(TComponent* AOwner) : TGSpeedButton(AOwner)
{
    SetFlat(true);
    SetGlyphIndex(8);
}

TF2Button* TF2Button::BoundElsewhere(const TWinControl* control) const
{
    if (!Parent())
        return nullptr;
    for (int i = 0; i < Parent()->ComponentCount(); ++i) {
        auto* other = qobject_cast<TF2Button*>(Parent()->Components(i));
        if (other && other->f2Control_ == control)
            return other;
    }
    return nullptr;
}

void TF2Button::SetF2Control(TWinControl* value)
{
    if (value) {
        if (TF2Button* bound = BoundElsewhere(value)) {
            // The search can also find this button itself, so binding again to the same control
            // leaves without a message.
            if (bound != this)
                MessageDlg("不能同时有两个 F2Button 指到同一个 Edit.", mtError, mbOK);
            return;
        }
        if (f2Control_ != value)
            FreeNotification(value);
    }
    f2Control_ = value;
    Place();
}

void TF2Button::SetAutoAlign(bool value)
{
    autoAlign_ = value;
    Place();
}

void TF2Button::SetGap(unsigned char value)
{
    if (value == gap_)
        return;
    gap_ = value;
    Place();
}

void TF2Button::Place()
{
    if (!autoAlign_ || !f2Control_)
        return;
    const TWinControl& c = *f2Control_;
    // A control at left 10, 100 wide and 21 high, with a gap of 2, puts a 21 x 21 button at left
    // 112.
    SetBounds(c.Left() + c.Width() + gap_, c.Top(), c.Height(), c.Height());
}

void TF2Button::Click()
{
    TGSpeedButton::Click();
    // Read only after the inherited click, since a click handler may have rebound the button or
    // freed the control.
    TWinControl* control = f2Control_;
    if (!control || !control->Enabled())
        return;
    if (control->CanFocus())
        control->SetFocus();
    if (!control->Focused())
        return;
    if (TForm* form = OwningForm(control))
        SendMessage(form->Handle(), WM_KVLOOKUP, 0, reinterpret_cast<LPARAM>(control));
}

void TF2Button::Notification(TComponent* component, TOperation operation)
{
    TGSpeedButton::Notification(component, operation);
    // Without this, Place and Click would use a freed control.
    if (operation == opRemove && component == f2Control_)
        f2Control_ = nullptr;
}

} // namespace kv
