#pragma once
// The lookup (F2) button: a flat glyph speed button bound to an edit, kept beside it, whose
// click asks the form owning the edit to open the edit's lookup window, as F2 pressed in the
// edit would.
#include "controls/GSpdBtn.h"
#include "platform/ui/Messages.h"

namespace kv {

/// The lookup request a form receives: WParam 0, LParam the control (TWinControl*) whose lookup
/// window is to open.
constexpr unsigned WM_KVLOOKUP = WM_USER + 10;

class TF2Button : public TGSpeedButton {
    Q_OBJECT
    Q_PROPERTY(kv::TWinControl* F2Control READ F2Control WRITE SetF2Control)
    Q_PROPERTY(bool AutoAlign READ AutoAlign WRITE SetAutoAlign)
    Q_PROPERTY(unsigned char Gap READ Gap WRITE SetGap)
public:
    /// A flat button showing glyph 8, aligned automatically, 2 pixels from its control.
    explicit TF2Button(TComponent* AOwner);

    TWinControl* F2Control() const { return f2Control_; }
    /// Binds the button to value (nullptr: unbinds) and places it. Refused when another
    /// TF2Button among the components owned by this button's parent is bound to value: the
    /// error box "不能同时有两个 F2Button 指到同一个 Edit." shows and the button keeps its
    /// binding. Binding again to the control it has already changes nothing.
    void SetF2Control(TWinControl* value);
    /// While true the button stands beside F2Control: as high as it and square, at its top,
    /// Gap pixels right of it.
    bool AutoAlign() const { return autoAlign_; }
    void SetAutoAlign(bool value);
    unsigned char Gap() const { return gap_; }
    void SetGap(unsigned char value);

    /// OnClick, then, when F2Control is enabled: focuses it and, once it has the focus, sends
    /// WM_KVLOOKUP to the form owning it and returns when the form has handled it.
    Q_INVOKABLE void Click() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    /// Another lookup button owned by this button's parent bound to control, or nullptr.
    TF2Button* BoundElsewhere(const TWinControl* control) const;
    void Place();

    TWinControl* f2Control_ = nullptr;
    bool autoAlign_ = true;
    unsigned char gap_ = 2;
};

} // namespace kv
