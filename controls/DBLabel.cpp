/*
 * Binds a label to a control and derives its caption and position from that control. The setters
 * store their value and end in Refresh, which works from the current binding and does nothing
 * without one. The position is computed by DBLabelPlace, a plain function of rectangles and sizes
 * that touches no control.
 */
#include "controls/DBLabel.h"

#include "platform/ui/DB.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TypInfo.h"

#include <algorithm>

namespace kv {

namespace {

const bool registered = (RegisterClass<TDBLabel>(), true);

const char* const kSecondLabelMessage = "不能同时有两个 DBLabel 指到同一个 Control.";

// The top of a label beside a control: level with it when both are as tall, else centred.
int CentredTop(const TRect& control, int height)
{
    if (control.Height() == height)
        return control.Top;
    // Each half is rounded down by itself: a control at 10 and 21 high with a label 12 high gives
    // 10 + 10 - 6 = 14.
    return control.Top + control.Height() / 2 - height / 2;
}

} // namespace

TPoint DBLabelPlace(const TRect& control, int width, int height, TPos pos, int gap)
{
    TPoint place;
    switch (pos) {
    case psTop:
        place = {control.Left, control.Top - height - gap};
        break;
    case psBottom:
        place = {control.Left, control.Bottom + gap};
        break;
    case psLeft:
        place = {control.Left - width - gap, CentredTop(control, height)};
        break;
    case psRight:
        place = {control.Right + gap, CentredTop(control, height)};
        break;
    }
    // With a gap of 4, a label 60 wide left of a control at 100 goes to 36. For a control at 50 it
    // would be -14 and becomes 0, so the label then overlaps the control.
    return {std::max(0, place.X), std::max(0, place.Y)};
}

TDBLabel::TDBLabel(TComponent* AOwner) : TLabel(AOwner)
{
    SetCaption("挂靠标签");
}

void TDBLabel::SetFocusControl(TWinControl* value)
{
    if (value) {
        if (TDBLabel* bound = LabelBoundTo(value)) {
            if (bound != this)
                MessageDlg(kSecondLabelMessage, mtError, mbOK);
            return;
        }
    }
    TLabel::SetFocusControl(value);
    Refresh();
}

void TDBLabel::SetAutoAlign(bool value)
{
    // There is no test for an unchanged value, so setting true again puts the label back beside a
    // control that has moved.
    autoAlign_ = value;
    Refresh();
}

void TDBLabel::SetAutoCaption(bool value)
{
    autoCaption_ = value;
    Refresh();
}

void TDBLabel::SetGap(int value)
{
    // The range is checked before the cast to a byte, which would turn 256 into 0.
    if (value == gap_ || value < 0 || value > 255)
        return;
    gap_ = static_cast<std::uint8_t>(value);
    Refresh();
}

void TDBLabel::SetPos(TPos value)
{
    if (value == pos_)
        return;
    pos_ = value;
    Refresh();
}

void TDBLabel::Loaded()
{
    TLabel::Loaded();
    Refresh();
}

void TDBLabel::Refresh()
{
    // The caption comes first because it may change the label's size, which RefreshPlace reads.
    RefreshCaption();
    RefreshPlace();
}

TDBLabel* TDBLabel::LabelBoundTo(const TWinControl* control) const
{
    const TWinControl* parent = Parent();
    if (!parent)
        return nullptr;
    // Searches what the parent owns, not what it displays, so a label with another owner is not
    // found. This label itself can be the result, which SetFocusControl tells apart.
    for (int i = 0; i < parent->ComponentCount(); ++i) {
        auto* label = qobject_cast<TDBLabel*>(parent->Components(i));
        if (label && label->FocusControl() == control)
            return label;
    }
    return nullptr;
}

void TDBLabel::RefreshCaption()
{
    TWinControl* control = FocusControl();
    if (!autoCaption_ || !control)
        return;
    // The properties are looked up by name on a control of any class, so a failed lookup must not
    // stop the binding.
    try {
        auto* source = qobject_cast<TDataSource*>(GetObjectProp(control, "DataSource"));
        if (!source || !source->DataSet())
            return;
        const std::string fieldName = GetStrProp(control, "DataField");
        SetCaption(source->DataSet()->FieldByName(fieldName)->DisplayLabel());
    } catch (const Exception&) {
        // A control without a usable field keeps the caption it has.
    }
}

void TDBLabel::RefreshPlace()
{
    const TWinControl* control = FocusControl();
    if (!autoAlign_ || !control)
        return;
    const TPoint place = DBLabelPlace(control->BoundsRect(), Width(), Height(), pos_, gap_);
    SetBounds(place.X, place.Y, Width(), Height());
}

} // namespace kv
