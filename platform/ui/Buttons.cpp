/*
 * Draws and drives two kinds of picture button that share one pipeline: DrawGlyphAndCaption
 * measures glyph and caption, CalcButtonLayout places them, and TButtonGlyph::Draw picks the
 * picture for the state. The speed button paints everything itself from State(), which is derived
 * from its enabled, pressed and down flags; mouse handlers and setters change those flags and ask
 * for a repaint. Down buttons are kept exclusive by walking the parent's controls, without a
 * separate group object. The bitmap button leaves the bevel to the Qt style and paints only its
 * content through a TCanvas laid over the same QPainter.
 */
#include "platform/ui/Buttons.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImgList.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

#include <algorithm>

namespace kv {

namespace {

// Registers the classes of this unit for form descriptions.
const bool registered = [] {
    RegisterClass<TSpeedButton>();
    RegisterClass<TBitBtn>();
    // The value itself is not used: initialising the constant is what makes the lambda run, once,
    // during static initialisation.
    return true;
}();

// A one-pixel frame: top and left edges in topLeft, bottom and right in bottomRight.
void Frame3D(TCanvas& canvas, const TRect& r, TColor topLeft, TColor bottomRight)
{
    // Right and Bottom lie just outside the rectangle, so those edges are drawn at Right - 1 and
    // Bottom - 1: a 23 x 22 frame at the origin has its right edge at x = 22 and its bottom edge
    // at y = 21. The pen keeps bottomRight afterwards.
    canvas.Pen().Color = topLeft;
    canvas.MoveTo(r.Left, r.Bottom - 1);
    canvas.LineTo(r.Left, r.Top);
    canvas.LineTo(r.Right - 1, r.Top);
    canvas.Pen().Color = bottomRight;
    canvas.LineTo(r.Right - 1, r.Bottom - 1);
    canvas.LineTo(r.Left - 1, r.Bottom - 1);
}

// Measures with the font the canvas holds at that moment, so the font must be set before the
// layout is computed; PaintPeer assigns it first for that reason.
TPoint CaptionSize(TCanvas& canvas, const std::string& caption)
{
    // A size of 0 x 0 also tells CalcButtonLayout to drop the spacing.
    if (caption.empty())
        return {0, 0};
    TRect r{0, 0, 0, 0};
    canvas.DrawText(caption, r, DT_CALCRECT | DT_SINGLELINE);
    return {r.Width(), r.Height()};
}

// Draws the glyph and the caption of a button inside client.
void DrawGlyphAndCaption(TCanvas& canvas, const TButtonGlyph& glyph, const std::string& caption,
                         const TRect& client, TButtonLayout layout, int margin, int spacing,
                         TButtonState state)
{
    // The glyph's size is that of one picture, not of the whole strip.
    const TButtonLayoutResult placed = CalcButtonLayout(client, glyph.PictureSize(),
                                                        CaptionSize(canvas, caption), layout, margin, spacing);
    glyph.Draw(canvas, placed.GlyphPos.X, placed.GlyphPos.Y, state);
    if (caption.empty())
        return;
    TRect text = placed.TextBounds;
    // A clear brush keeps the text from filling its background over the glyph or the button face.
    canvas.Brush().Style = bsClear;
    const unsigned flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // Disabled text is drawn twice: a highlight copy one pixel down and to the right, then the
    // shadow-coloured text over it. The order matters, since the copy drawn last lies on top. The
    // font colour is put back because the canvas may be used again.
    if (state == bsDisabled) {
        const TColor color = canvas.Font().Color();
        TRect shadow{text.Left + 1, text.Top + 1, text.Right + 1, text.Bottom + 1};
        canvas.Font().SetColor(clBtnHighlight);
        canvas.DrawText(caption, shadow, flags);
        canvas.Font().SetColor(clBtnShadow);
        canvas.DrawText(caption, text, flags);
        canvas.Font().SetColor(color);
    } else {
        canvas.DrawText(caption, text, flags);
    }
}

} // namespace

// ---- layout and stock kinds -------------------------------------------------------------------

TButtonLayoutResult CalcButtonLayout(const TRect& client, TPoint glyphSize, TPoint textSize,
                                     TButtonLayout layout, int margin, int spacing)
{
    // Works in coordinates relative to client and adds client.Left and client.Top only at the end.
    // Across the layout direction both parts are centred at once; in a height of 30, a 16 high
    // glyph gets y = (30 - 16 + 1) / 2 = 7.
    const TPoint clientSize{client.Width(), client.Height()};
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    TPoint glyphPos;
    TPoint textPos;
    if (horizontal) {
        glyphPos.Y = (clientSize.Y - glyphSize.Y + 1) / 2;
        textPos.Y = (clientSize.Y - textSize.Y + 1) / 2;
    } else {
        glyphPos.X = (clientSize.X - glyphSize.X + 1) / 2;
        textPos.X = (clientSize.X - textSize.X + 1) / 2;
    }
    // Without a caption or without a picture there is nothing to space apart.
    if (textSize.X == 0 || glyphSize.X == 0)
        spacing = 0;
    // With client width 100, glyph 16, text 40 and spacing 4, the total is 60 and the margin (100
    // - 60 + 1) / 2 = 20, so with the glyph on the left it starts at 20 and the text at 20 + 16 +
    // 4 = 40.
    if (margin == -1) {
        // Both values free: the leftover room is cut into three equal parts, before, between and
        // after. For width 100, glyph 16 and text 40 that is 44 / 3 = 14, which puts the glyph at
        // 14 and the text at 44. A missing glyph or caption never gets here, as its spacing has
        // already become 0.
        if (spacing == -1) {
            const TPoint total{glyphSize.X + textSize.X, glyphSize.Y + textSize.Y};
            margin = horizontal ? (clientSize.X - total.X) / 3 : (clientSize.Y - total.Y) / 3;
            spacing = margin;
        } else {
            const TPoint total{glyphSize.X + spacing + textSize.X, glyphSize.Y + spacing + textSize.Y};
            margin = horizontal ? (clientSize.X - total.X + 1) / 2 : (clientSize.Y - total.Y + 1) / 2;
        }
    } else if (spacing == -1) {
        // The margin is fixed and the caption is centred in what remains past the glyph: width
        // 100, margin 10, glyph 16 and text 40 leave 74, so the spacing is (74 - 40) / 2 = 17 and
        // 17 pixels also stay free after the text.
        const TPoint total{clientSize.X - (margin + glyphSize.X), clientSize.Y - (margin + glyphSize.Y)};
        spacing = horizontal ? (total.X - textSize.X) / 2 : (total.Y - textSize.Y) / 2;
    }
    // The margin counts from the edge the glyph sits at, so for right and bottom the positions are
    // worked out backwards from the far edge.
    switch (layout) {
    case blGlyphLeft:
        glyphPos.X = margin;
        textPos.X = glyphPos.X + glyphSize.X + spacing;
        break;
    case blGlyphRight:
        glyphPos.X = clientSize.X - margin - glyphSize.X;
        textPos.X = glyphPos.X - spacing - textSize.X;
        break;
    case blGlyphTop:
        glyphPos.Y = margin;
        textPos.Y = glyphPos.Y + glyphSize.Y + spacing;
        break;
    case blGlyphBottom:
        glyphPos.Y = clientSize.Y - margin - glyphSize.Y;
        textPos.Y = glyphPos.Y - spacing - textSize.Y;
        break;
    }
    TButtonLayoutResult result;
    result.GlyphPos = {glyphPos.X + client.Left, glyphPos.Y + client.Top};
    result.TextBounds = {textPos.X + client.Left, textPos.Y + client.Top, textPos.X + client.Left + textSize.X,
                         textPos.Y + client.Top + textSize.Y};
    return result;
}

// An ampersand marks the letter after it as the keyboard shortcut. With no default label,
// compilers that warn about unhandled enumerators point out a newly added kind here and in
// BitBtnModalResult.
std::string BitBtnCaption(TBitBtnKind kind)
{
    switch (kind) {
    case bkOK: return "OK";
    case bkCancel: return "Cancel";
    case bkHelp: return "&Help";
    case bkYes: return "&Yes";
    case bkNo: return "&No";
    case bkClose: return "&Close";
    case bkAbort: return "Abort";
    case bkRetry: return "&Retry";
    case bkIgnore: return "&Ignore";
    case bkAll: return "&All";
    case bkCustom: break;
    }
    return "";
}

int BitBtnModalResult(TBitBtnKind kind)
{
    switch (kind) {
    case bkOK: return mrOk;
    case bkCancel: return mrCancel;
    case bkYes: return mrYes;
    case bkNo: return mrNo;
    case bkAbort: return mrAbort;
    case bkRetry: return mrRetry;
    case bkIgnore: return mrIgnore;
    case bkAll: return mrAll;
    // These kinds end no modal form through a result; bkClose closes its form in TBitBtn::Click
    // instead.
    case bkCustom:
    case bkHelp:
    case bkClose: break;
    }
    return mrNone;
}

// ---- TButtonGlyph ---------------------------------------------------------------------------

TButtonGlyph::TButtonGlyph() : glyph_(std::make_unique<TBitmap>()) {}
TButtonGlyph::~TButtonGlyph() = default;

void TButtonGlyph::SetGlyph(const TBitmap* value)
{
    glyph_->Assign(value);
    const int w = glyph_->Width();
    const int h = glyph_->Height();
    // A 64 x 16 strip gives 4 pictures; 80 x 16 would give 5, more than there are states, and
    // counts as a single picture. When the width is no multiple of the height, or the bitmap is
    // empty, the previous count stays. The h > 0 test also guards the remainder from a division by
    // zero.
    if (w > 0 && h > 0 && w % h == 0) {
        const int count = w / h;
        SetNumGlyphs(count > 4 ? 1 : count);
    }
}

void TButtonGlyph::SetNumGlyphs(int value) { numGlyphs_ = std::clamp(value, 1, 4); }

TPoint TButtonGlyph::PictureSize() const
{
    if (glyph_->Empty())
        return {0, 0};
    // The division drops any remainder: a strip 50 wide with 4 pictures has pictures 12 wide, and
    // its last 2 columns are not drawn.
    return {glyph_->Width() / numGlyphs_, glyph_->Height()};
}

void TButtonGlyph::Draw(TCanvas& canvas, int x, int y, TButtonState state) const
{
    const TPoint size = PictureSize();
    if (size.X <= 0 || size.Y <= 0)
        return;
    // The enumerator is the picture's index, so the order of TButtonState must match the order in
    // the strip. With 2 pictures, bsDown (2) and bsExclusive (3) fall back to picture 0, while
    // bsDisabled (1) has its own and is not embossed.
    int index = static_cast<int>(state);
    const bool emboss = state == bsDisabled && numGlyphs_ < 2;
    if (index >= numGlyphs_)
        index = 0;
    TBitmap cell;
    cell.SetPixelFormat(pf24bit);
    cell.SetSize(size.X, size.Y);
    cell.Canvas().CopyRect({0, 0, size.X, size.Y}, glyph_->Canvas(),
                           {index * size.X, 0, (index + 1) * size.X, size.Y});
    // Read from the whole strip, so that every picture uses the same colour; a copied cell has a
    // bottom-left pixel of its own that may differ.
    const TColor transparent = glyph_->TransparentColor();
    if (emboss) {
        // The image list is a throwaway: it holds this one masked picture so that its disabled
        // drawing, asked for by the last argument, can make the embossed look.
        TImageList list(nullptr);
        list.SetWidth(size.X);
        list.SetHeight(size.Y);
        list.AddMasked(cell, transparent);
        list.Draw(canvas, x, y, 0, false);
        return;
    }
    cell.SetTransparentColor(transparent);
    cell.SetTransparent(true);
    canvas.Draw(x, y, cell);
}

// ---- TSpeedButton ---------------------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGlyphButton(AOwner)
{
    SetBounds(0, 0, 23, 22);
    SetControlStyle(TControlStyle(csClickEvents) | csDoubleClicks);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetFlat(bool value)
{
    flat_ = value;
    Invalidate();
}

void TSpeedButton::SetGroupIndex(int value)
{
    if (value == groupIndex_)
        return;
    // A button that is already down when it joins a group puts the new group's other buttons up.
    groupIndex_ = value;
    UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool value)
{
    if (value == allowAllUp_)
        return;
    allowAllUp_ = value;
    UpdateExclusive();
}

void TSpeedButton::SetDown(bool value)
{
    if (groupIndex_ == 0)
        value = false;
    if (value == down_)
        return;
    // Reached only when a down button is asked to go up, since equal values have returned already.
    // Another button going down does not pass through here; it clears this one in UpdateExclusive.
    if (down_ && !allowAllUp_)
        return;
    down_ = value;
    Invalidate();
    if (down_)
        UpdateExclusive();
}

// Tells the buttons of the same group: the one down puts the others up, and AllowAllUp is
// shared by the whole group.
void TSpeedButton::UpdateExclusive()
{
    // Group 0 means no group, and without a parent there are no siblings to look at.
    if (groupIndex_ == 0 || !Parent())
        return;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        auto* other = qobject_cast<TSpeedButton*>(Parent()->Controls(i));
        if (!other || other == this || other->groupIndex_ != groupIndex_)
            continue;
        // The fields are written directly: SetDown would refuse to raise a button whose group
        // lacks AllowAllUp, and SetAllowAllUp would start another round through the group.
        if (down_ && other->down_) {
            other->down_ = false;
            other->Invalidate();
        }
        other->allowAllUp_ = allowAllUp_;
    }
}

TButtonState TSpeedButton::State() const
{
    // The order sets the priority: disabled hides pressed, and pressed hides down.
    if (!Enabled())
        return bsDisabled;
    if (pressed_)
        return bsDown;
    return down_ ? bsExclusive : bsUp;
}

void TSpeedButton::Click() { TControl::Click(); }

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && Enabled()) {
        // A button that is already down does not count as pressed, so it keeps its bsExclusive
        // look while the mouse button is held.
        pressed_ = !down_;
        Repaint();
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        const bool inside = x >= 0 && x < Width() && y >= 0 && y <= Height();
        // Cleared before the drawing below, so that State() reports the new resting state.
        // Releasing outside the button leaves Down as it was.
        pressed_ = false;
        if (groupIndex_ != 0 && inside)
            SetDown(!down_);
        Repaint();
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}

bool TSpeedButton::PeerEvent(QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        // Tracked for buttons that are not flat too, so the value is right if Flat is switched on
        // while the mouse is over the button.
        mouseInside_ = event->type() == QEvent::Enter;
        if (flat_)
            Invalidate();
    }
    return TGraphicControl::PeerEvent(event);
}

void TSpeedButton::TextChanged()
{
    TGraphicControl::TextChanged();
    Invalidate();
}

void TSpeedButton::EnabledChanged()
{
    TGraphicControl::EnabledChanged();
    if (!Enabled()) {
        // Without this, a button disabled during a press would look pressed again once enabled.
        // The hover frame comes back with the next Enter event.
        pressed_ = false;
        mouseInside_ = false;
    }
    Invalidate();
}

void TSpeedButton::FontChanged()
{
    TGraphicControl::FontChanged();
    Invalidate();
}

void TSpeedButton::Paint()
{
    TCanvas& canvas = Canvas();
    const TRect client = ClientRect();
    const TButtonState state = State();
    const bool sunken = state == bsDown || state == bsExclusive;
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = state == bsExclusive && !flat_ ? clBtnHighlight : Color();
    canvas.FillRect(client);
    if (!flat_) {
        if (sunken) {
            Frame3D(canvas, client, clBtnShadow, clBtnHighlight);
        } else {
            // A raised button has two nested frames, the inner one a pixel smaller on each side,
            // which gives the bevel its depth.
            Frame3D(canvas, client, clBtnHighlight, cl3DDkShadow);
            Frame3D(canvas, {client.Left + 1, client.Top + 1, client.Right - 1, client.Bottom - 1}, clBtnFace,
                    clBtnShadow);
        }
    } else if (sunken) {
        Frame3D(canvas, client, clBtnShadow, clBtnHighlight);
    } else if (mouseInside_ && Enabled()) {
        Frame3D(canvas, client, clBtnHighlight, clBtnShadow);
    }
    TRect inner{client.Left + 1, client.Top + 1, client.Right - 1, client.Bottom - 1};
    // Moving the content one pixel right and down makes the button look pushed in; the size stays
    // the same, so the layout does not change.
    if (sunken)
        inner = {inner.Left + 1, inner.Top + 1, inner.Right + 1, inner.Bottom + 1};
    DrawGlyphAndCaption(canvas, glyph_, Caption(), inner, layout_, margin_, spacing_, state);
}

// ---- TBitBtn --------------------------------------------------------------------------------

TBitBtn::TBitBtn(TComponent* AOwner) : TGlyphButton(AOwner) {}
TBitBtn::~TBitBtn() = default;

void TBitBtn::SetKind(TBitBtnKind value)
{
    if (value == kind_)
        return;
    // bkCustom touches nothing but the kind, so caption, result, Default and Cancel from an
    // earlier stock kind remain.
    if (value != bkCustom) {
        SetDefault(value == bkOK || value == bkYes);
        SetCancel(value == bkCancel || value == bkNo);
        if (!ComponentState().testFlag(csLoading) || GetText().empty())
            SetText(BitBtnCaption(value));
        SetModalResult(BitBtnModalResult(value));
    }
    kind_ = value;
    Invalidate();
}

void TBitBtn::Click()
{
    // The form is closed without going through TButton::Click. A bkClose button that has no form
    // behaves like any other button.
    if (kind_ == bkClose) {
        if (TForm* form = GetParentForm(this)) {
            form->Close();
            return;
        }
    }
    TButton::Click();
}

bool TBitBtn::PeerEvent(QEvent* event)
{
    // Paint events end here and do not reach TButton::PeerEvent, because PaintPeer draws the whole
    // button.
    if (event->type() == QEvent::Paint) {
        PaintPeer();
        return true;
    }
    return TButton::PeerEvent(event);
}

// The push button's bevel from the style, then the glyph and caption by the button's layout.
void TBitBtn::PaintPeer()
{
    auto* button = qobject_cast<QAbstractButton*>(Peer());
    if (!button)
        return;
    QPainter painter(button);
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = QStyleOptionButton::None;
    if (auto* push = qobject_cast<QPushButton*>(button); push && (push->isDefault() || Default()))
        option.features |= QStyleOptionButton::DefaultButton;
    // initFrom fills in what holds for any widget, such as enabled and focus; whether a button is
    // held down has to be added by hand.
    const bool pressed = button->isDown();
    if (pressed)
        option.state |= QStyle::State_Sunken;
    else
        option.state |= QStyle::State_Raised;
    // Only the bevel is asked of the style, without a label, so that the caption is not drawn
    // twice.
    button->style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, button);

    TCanvas canvas;
    // Declared after the painter and the canvas, so it is destroyed before both and ends its use
    // of them while they still exist.
    TCanvasPaintScope scope(canvas, painter);
    canvas.Font().Assign(Font());
    TRect client = ClientRect();
    client = {client.Left + 2, client.Top + 2, client.Right - 2, client.Bottom - 2};
    if (pressed)
        client = {client.Left + 1, client.Top + 1, client.Right + 1, client.Bottom + 1};
    const TButtonState state = !Enabled() ? bsDisabled : pressed ? bsDown : bsUp;
    DrawGlyphAndCaption(canvas, glyph_, GetText(), client, layout_, margin_, spacing_, state);
    if (button->hasFocus()) {
        // Taken from ClientRect afresh, so the focus frame does not shift with the pressed
        // content.
        const TRect r = ClientRect();
        canvas.DrawFocusRect({r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4});
    }
}

} // namespace kv
