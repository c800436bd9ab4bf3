#pragma once
// Buttons with pictures: the bitmap button (a push button with a glyph and stock kinds) and the
// speed button (a light, flat-able button that can stay down, alone or in a group).
//
// A glyph is a strip of NumGlyphs pictures of equal width, one per state: up, disabled, pressed
// (clicked), down (stays down). A state without its own picture shows the first one; disabled
// with a single picture shows it embossed in the button shadow colour. The strip's transparent
// colour (its bottom-left pixel) is left out when drawing. Assigning a glyph whose width is a
// whole multiple of its height (at most 4 pictures) sets NumGlyphs to that multiple. Changes
// made to Glyph() in place show at the next repaint (call Invalidate).
//
// Events: a speed button's Down set in code fires nothing; a click (mouse press and release
// inside) on a grouped button sets it down (or up with AllowAllUp) and fires OnClick.
// Click() fires OnClick only. A bitmap button is a TButton: Click() and a click hand
// ModalResult to the form and fire OnClick.
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <memory>
#include <string>

namespace kv {


namespace ButtonsTypes {
Q_NAMESPACE

/// Where the glyph sits relative to the caption.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
Q_ENUM_NS(TButtonLayout)

/// The stock kinds of a bitmap button; each gives a caption and a modal result.
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
Q_ENUM_NS(TBitBtnKind)

/// The state a button is drawn in; also the index of its picture in the glyph strip.
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
Q_ENUM_NS(TButtonState)

} // namespace ButtonsTypes
using namespace ButtonsTypes;

/// Where a glyph and a caption go inside a button's client rectangle.
struct TButtonLayoutResult {
    TPoint GlyphPos;
    TRect TextBounds;
};

/// Places a glyph of glyphSize and a caption of textSize in client by layout, margin (-1:
/// centred) and spacing (-1: spread evenly), as the platform's buttons do.
TButtonLayoutResult CalcButtonLayout(const TRect& client, TPoint glyphSize, TPoint textSize,
                                     TButtonLayout layout, int margin, int spacing);

/// The default caption of a bitmap button kind ("OK", "Cancel", "&Help", ...; empty for bkCustom).
std::string BitBtnCaption(TBitBtnKind kind);
/// The modal result of a kind (mrOk for bkOK, mrNone for bkCustom, bkHelp and bkClose).
int BitBtnModalResult(TBitBtnKind kind);

/// A glyph strip with its picture count, shared by both kinds of button.
class TButtonGlyph {
public:
    TButtonGlyph();
    ~TButtonGlyph();

    TBitmap* Glyph() const { return glyph_.get(); }
    /// Copies the bitmap (nullptr empties the glyph) and derives NumGlyphs from its shape.
    void SetGlyph(const TBitmap* value);
    int NumGlyphs() const { return numGlyphs_; }
    /// Clamped to 1 ... 4.
    void SetNumGlyphs(int value);
    /// The size of one picture; 0 x 0 without a glyph.
    TPoint PictureSize() const;
    /// Draws the picture of state with its top-left corner at (x, y).
    void Draw(TCanvas& canvas, int x, int y, TButtonState state) const;

private:
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
};

/// A button of class Base with a glyph placed beside its caption; each change repaints it.
template <class Base>
class TGlyphButton : public Base {
public:
    using Base::Base;

    TBitmap* Glyph() const { return glyph_.Glyph(); }
    void SetGlyph(const TBitmap* value)
    {
        glyph_.SetGlyph(value);
        this->Invalidate();
    }
    int NumGlyphs() const { return glyph_.NumGlyphs(); }
    void SetNumGlyphs(int value)
    {
        glyph_.SetNumGlyphs(value);
        this->Invalidate();
    }
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout value)
    {
        layout_ = value;
        this->Invalidate();
    }
    /// The glyph's distance from the edge; -1 centres glyph and caption (lower counts as -1).
    int Margin() const { return margin_; }
    void SetMargin(int value)
    {
        margin_ = std::max(-1, value);
        this->Invalidate();
    }
    /// The gap between glyph and caption; -1 spreads them evenly.
    int Spacing() const { return spacing_; }
    void SetSpacing(int value)
    {
        spacing_ = value;
        this->Invalidate();
    }

protected:
    TButtonGlyph glyph_;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
};

/// A button without a window that draws its glyph and caption and can stay down.
class TSpeedButton : public TGlyphButton<TGraphicControl> {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ GetText WRITE SetText)
    Q_PROPERTY(kv::TBitmap* Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(kv::TButtonLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
public:
    /// A 23 x 22 button, glyph left, centred, spacing 4.
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;

    std::string Caption() const { return GetText(); }
    void SetCaption(const std::string& value) { SetText(value); }
    /// Flat buttons show no frame unless the mouse is over them or they are down.
    bool Flat() const { return flat_; }
    void SetFlat(bool value);
    /// Buttons of one parent with the same non-zero GroupIndex are down one at a time.
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value);
    /// Whether the down button of a group may be clicked up (leaving none down); the whole
    /// group takes the value.
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool value);
    bool Down() const { return down_; }
    /// Sets the button down or up and fires nothing. Without a GroupIndex it stays up; the down
    /// button of a group without AllowAllUp stays down; going down puts the others of its
    /// group up.
    void SetDown(bool value);
    /// The state the button is drawn in now.
    TButtonState State() const;

    /// Fires OnClick.
    Q_INVOKABLE void Click() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool PeerEvent(QEvent* event) override;
    void TextChanged() override;
    void EnabledChanged() override;
    void FontChanged() override;

private:
    void UpdateExclusive();

    bool flat_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool down_ = false;
    bool pressed_ = false;
    bool mouseInside_ = false;
};

/// A push button with a glyph, and stock kinds that set caption, modal result, Default and
/// Cancel.
class TBitBtn : public TGlyphButton<TButton> {
    Q_OBJECT
    Q_PROPERTY(kv::TBitmap* Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(kv::TBitBtnKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(kv::TButtonLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
public:
    explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;

    TBitBtnKind Kind() const { return kind_; }
    /// A stock kind sets Default (bkOK, bkYes), Cancel (bkCancel, bkNo), ModalResult and the
    /// caption (while reading a form description only when no caption was read).
    void SetKind(TBitBtnKind value);

    /// The form takes ModalResult, OnClick fires; a bkClose button then closes its form.
    Q_INVOKABLE void Click() override;

protected:
    bool PeerEvent(QEvent* event) override;

private:
    void PaintPeer();

    TBitBtnKind kind_ = bkCustom;
};

} // namespace kv
