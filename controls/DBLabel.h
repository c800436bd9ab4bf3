#pragma once
// TDBLabel: a free-standing caption that attaches itself to another control, its focus control.
// It stands Gap pixels away on the side Pos names, never at negative coordinates, and can take
// its caption from the display label of the data field behind that control (the control's
// published "DataSource" and "DataField"). It refreshes (caption first, then place) whenever
// FocusControl, AutoAlign, AutoCaption, Gap or Pos is set and once a form description holding it
// has been read; at run time it does not follow its control when that moves.
//
// Two labels never belong to one control: binding a label to a control that another TDBLabel
// among the components of the label's parent already has is refused with the error message
// "不能同时有两个 DBLabel 指到同一个 Control.".
#include "platform/ui/StdCtrls.h"

#include <cstdint>
#include <string>

namespace kv {

namespace DBLabelTypes {
Q_NAMESPACE

/// The side of the focus control on which the label stands.
enum TPos { psTop, psLeft, psRight, psBottom };
Q_ENUM_NS(TPos)

} // namespace DBLabelTypes
using namespace DBLabelTypes;

/// Where a label of width by height goes beside a control with the given bounds, gap pixels
/// away; a coordinate that comes out negative is 0.
TPoint DBLabelPlace(const TRect& control, int width, int height, TPos pos, int gap);

class TDBLabel : public TLabel {
    Q_OBJECT
    Q_PROPERTY(bool AutoAlign READ AutoAlign WRITE SetAutoAlign)
    Q_PROPERTY(bool AutoCaption READ AutoCaption WRITE SetAutoCaption)
    Q_PROPERTY(int Gap READ Gap WRITE SetGap)
    Q_PROPERTY(kv::TPos Pos READ Pos WRITE SetPos)
public:
    /// A label captioned "挂靠标签", bound to no control.
    explicit TDBLabel(TComponent* AOwner);

    /// Binds the label to value and refreshes it, unless another TDBLabel owned by the label's
    /// parent is bound to value already: then nothing changes and, when that label is not this
    /// one, the error message is shown with an OK button. Setting none always succeeds.
    void SetFocusControl(TWinControl* value) override;

    /// Whether the label keeps its place beside the focus control.
    bool AutoAlign() const { return autoAlign_; }
    void SetAutoAlign(bool value);
    /// Whether the caption comes from the focus control's data field.
    bool AutoCaption() const { return autoCaption_; }
    void SetAutoCaption(bool value);
    /// The distance from the focus control in pixels, 0 to 255.
    int Gap() const { return gap_; }
    /// Setting the value it already has, or one outside 0 ... 255, does nothing.
    void SetGap(int value);
    TPos Pos() const { return pos_; }
    /// Setting the value it already has does nothing.
    void SetPos(TPos value);

    /// Takes the caption from the data field (when AutoCaption), then the place (when
    /// AutoAlign); both need a focus control.
    void Refresh();

protected:
    /// Refreshes once the description is read: the reader binds FocusControl before the label
    /// takes its final size.
    void Loaded() override;

private:
    /// The other TDBLabel among the components of the parent bound to control, or nullptr.
    TDBLabel* LabelBoundTo(const TWinControl* control) const;
    void RefreshCaption();
    void RefreshPlace();

    bool autoAlign_ = true;
    bool autoCaption_ = true;
    std::uint8_t gap_ = 4;
    TPos pos_ = psLeft;
};

} // namespace kv
