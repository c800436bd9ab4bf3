#pragma once
// The glyph check box: a check box that paints itself, its box drawn from one bitmap per state
// (the resources "CHECKED", "GRAYED" and "UNCHECKED" unless others are given). A bitmap may hold
// two pictures side by side; the second is shown while the box is disabled.
//
// Events: a click (mouse or space key) toggles, then fires OnClick, then focuses the box.
// Setting State or Checked in code fires nothing. The caption's accelerator focuses the box and
// toggles it without OnClick.
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QPointer>

#include <memory>

class QShortcut;

namespace kv {

class TBitCheckBox : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ GetText WRITE SetText)
    Q_PROPERTY(kv::TCheckBoxState State READ State WRITE SetState)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
    Q_PROPERTY(kv::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_PROPERTY(kv::TBitmap* CheckedGlyph READ CheckedGlyph WRITE SetCheckedGlyph STORED false)
    Q_PROPERTY(kv::TBitmap* GrayedGlyph READ GrayedGlyph WRITE SetGrayedGlyph STORED false)
    Q_PROPERTY(kv::TBitmap* UncheckedGlyph READ UncheckedGlyph WRITE SetUncheckedGlyph STORED false)
    Q_PROPERTY(int CheckedNumGlyphs READ CheckedNumGlyphs WRITE SetCheckedNumGlyphs)
    Q_PROPERTY(int GrayedNumGlyphs READ GrayedNumGlyphs WRITE SetGrayedNumGlyphs)
    Q_PROPERTY(int UncheckedNumGlyphs READ UncheckedNumGlyphs WRITE SetUncheckedNumGlyphs)
public:
    /// A 97 x 17 unchecked tab stop with the three resource pictures.
    explicit TBitCheckBox(TComponent* AOwner);
    ~TBitCheckBox() override;

    std::string Caption() const { return GetText(); }
    void SetCaption(const std::string& value) { SetText(value); }
    TCheckBoxState State() const { return state_; }
    /// Sets the state and repaints; fires nothing.
    void SetState(TCheckBoxState value);
    bool Checked() const { return state_ == cbChecked; }
    /// Sets cbChecked or cbUnchecked; fires nothing.
    void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
    /// Whether clicks pass through cbGrayed.
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool value) { allowGrayed_ = value; }
    /// taRightJustify: picture left, caption right of it; taLeftJustify: caption left, picture
    /// at the right edge; taCenter is drawn as taRightJustify.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    /// The 3-D look: a disabled caption is drawn engraved. Follows the parent's Ctl3D (when the
    /// parent publishes one) while ParentCtl3D is true; setting it clears ParentCtl3D.
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool value);
    bool ParentCtl3D() const { return parentCtl3D_; }
    void SetParentCtl3D(bool value);

    TBitmap* CheckedGlyph() const { return glyphs_[cbChecked].Bitmap.get(); }
    TBitmap* GrayedGlyph() const { return glyphs_[cbGrayed].Bitmap.get(); }
    TBitmap* UncheckedGlyph() const { return glyphs_[cbUnchecked].Bitmap.get(); }
    /// Copies the bitmap, or with nullptr reloads the state's resource. A bitmap whose width is
    /// a whole multiple of its height sets the state's picture count to that multiple.
    void SetCheckedGlyph(const TBitmap* value) { SetGlyph(cbChecked, value); }
    void SetGrayedGlyph(const TBitmap* value) { SetGlyph(cbGrayed, value); }
    void SetUncheckedGlyph(const TBitmap* value) { SetGlyph(cbUnchecked, value); }
    /// Pictures side by side in the state's bitmap, clamped to 1 ... 2.
    int CheckedNumGlyphs() const { return glyphs_[cbChecked].Count; }
    int GrayedNumGlyphs() const { return glyphs_[cbGrayed].Count; }
    int UncheckedNumGlyphs() const { return glyphs_[cbUnchecked].Count; }
    void SetCheckedNumGlyphs(int value) { SetNumGlyphs(cbChecked, value); }
    void SetGrayedNumGlyphs(int value) { SetNumGlyphs(cbGrayed, value); }
    void SetUncheckedNumGlyphs(int value) { SetNumGlyphs(cbUnchecked, value); }

    /// Advances the state: unchecked to grayed (with AllowGrayed) or checked, checked to
    /// unchecked, grayed to checked.
    void Toggle();
    /// Sends the box a left-button press and release at (x, y) with the key flags (MK_SHIFT,
    /// MK_CONTROL), as a user's click.
    void ClickBySimulation(WPARAM keys, int x, int y);

    /// Toggle, OnClick, then the focus when the box is showing and can take it.
    Q_INVOKABLE void Click() override;

    void SetParent(TWinControl* value) override;

protected:
    void Paint() override;
    QWidget* CreatePeer(QWidget* parentWidget) override;
    bool PeerEvent(QEvent* event) override;
    void KeyPress(char& key) override;
    void TextChanged() override;
    void FontChanged() override;
    void EnabledChanged() override;

private:
    struct Glyph {
        std::unique_ptr<TBitmap> Bitmap;
        int Count = 1;
    };
    void SetGlyph(TCheckBoxState state, const TBitmap* value);
    void SetNumGlyphs(TCheckBoxState state, int value);
    void AcceleratorPressed();
    void UpdateAccelerator();
    void FollowParentCtl3D();
    TRect CaptionRect(int pictureWidth);
    void DrawCaption(const TRect& rect);

    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
    bool ctl3D_ = true;
    bool parentCtl3D_ = true;
    Glyph glyphs_[3];
    // Goes with the window: a control without one has none.
    QPointer<QShortcut> accelerator_;
};

} // namespace kv
