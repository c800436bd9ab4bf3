#pragma once
// The in-house radio button: keeps its checked state itself, unchecks the other in-house radio
// buttons of its parent when checked, and paints its caption over the window's own text area at
// an offset that follows the font size (RadioCaptionOffset).
//
// Events: Checked set to true in code or by a click on an unchecked button unchecks the
// siblings and fires OnClick (not while the button is read from a form description or while
// clicks are disabled); set to false fires nothing. A double click fires OnDblClick.
#include "platform/ui/Controls.h"

#include <QtCore/QPointer>

#include <string>

class QShortcut;

namespace kv {

/// Where the caption starts, in pixels from the button's left, for a font of that size in
/// points: 17 up to 8 points, 19 up to 15, then 20, 21, 23, 25, 27, 29, 31, 39, and 44 beyond
/// 80 points (or below 1).
int RadioCaptionOffset(int fontSize);

class TKvRadioButton : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ GetText WRITE SetText)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(kv::TAlignment Alignment READ Alignment WRITE SetAlignment)
public:
    /// A 113 x 17 unchecked button, caption right of the circle.
    explicit TKvRadioButton(TComponent* AOwner);
    ~TKvRadioButton() override;

    std::string Caption() const { return GetText(); }
    void SetCaption(const std::string& value) { SetText(value); }
    bool Checked() const { return checked_; }
    /// Stores the value; the button is a tab stop exactly while checked. Becoming checked
    /// unchecks every other TKvRadioButton of the same parent and fires OnClick.
    void SetChecked(bool value);
    /// taRightJustify: circle left, caption right; taLeftJustify: the other way.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);

    /// The canvas the caption is painted on.
    TCanvas& Canvas() { return *canvas_; }

protected:
    /// While true, becoming checked fires no OnClick (a group updating its buttons).
    bool ClicksDisabled() const { return clicksDisabled_; }
    void SetClicksDisabled(bool value) { clicksDisabled_ = value; }
    /// The window's click notification: checks the button.
    virtual void WindowClicked();

    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;
    bool PeerEvent(QEvent* event) override;
    void TextChanged() override;
    void EnabledChanged() override;

private:
    friend class RadioPeer;
    void ApplyToPeer();
    void UpdateAccelerator();
    void AcceleratorPressed();
    /// Paints the caption over the window's text area.
    void PaintCaption();

    bool checked_ = false;
    TAlignment alignment_ = taRightJustify;
    bool clicksDisabled_ = false;
    std::unique_ptr<TCanvas> canvas_;
    // Goes with the window: a control without one has none.
    QPointer<QShortcut> accelerator_;
};

} // namespace kv
