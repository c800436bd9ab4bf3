/*
 * Keeps the state of a check box and paints its background, caption, focus frame and picture from
 * it. Click and the accelerator both go through Toggle to SetState, but only Click runs the
 * inherited click handling. Setters store their value and call Invalidate; the drawing itself is
 * left to Paint, which reads the fields afresh. The accelerator shortcut exists only while there
 * is a window, so CreatePeer sets it up and TextChanged keeps its key in step with the caption.
 */
#include "controls/BtChkBox.h"

#include "controls/KvProps.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/QtPeer.h"

#include <QtCore/QEvent>
#include <QtGui/QImage>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace kv {

namespace {

// The constant exists for its initializer, which registers the class during static initialization.
const bool registered = [] {
    RegisterClass<TBitCheckBox>();
    return true;
}();

const char* ResourceName(TCheckBoxState state)
{
    switch (state) {
    case cbChecked: return "CHECKED";
    case cbGrayed: return "GRAYED";
    default: return "UNCHECKED";
    }
}

// Picture index of a strip of count pictures, with the transparent colour of the whole strip.
void CopyPicture(const TBitmap& strip, int count, int index, TBitmap& picture)
{
    // A strip 26 pixels wide with two pictures gives 13 each, so index 1 copies columns 13 to 25.
    // The count must not be 0.
    const int width = strip.Width() / count;
    picture.SetImage(strip.Image().copy(index * width, 0, width, strip.Height()));
    picture.SetTransparentColor(strip.TransparentColor());
    picture.SetTransparent(true);
}

} // namespace

TBitCheckBox::TBitCheckBox(TComponent* AOwner) : TCustomControl(AOwner)
{
    // The bitmap has to exist before SetGlyph, which dereferences it. The state itself is the
    // index into the three glyphs.
    for (TCheckBoxState state : {cbUnchecked, cbChecked, cbGrayed}) {
        glyphs_[state].Bitmap = std::make_unique<TBitmap>();
        SetGlyph(state, nullptr);
    }
    SetTabStop(true);
    SetBounds(Left(), Top(), 97, 17);
}

TBitCheckBox::~TBitCheckBox() = default;

void TBitCheckBox::SetState(TCheckBoxState value)
{
    if (value == state_)
        return;
    state_ = value;
    Invalidate();
}

void TBitCheckBox::SetAlignment(TAlignment value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    Invalidate();
}

void TBitCheckBox::SetCtl3D(bool value)
{
    // Cleared before the comparison, so that setting even the present value stops the box
    // following its parent.
    parentCtl3D_ = false;
    if (value == ctl3D_)
        return;
    ctl3D_ = value;
    Invalidate();
}

void TBitCheckBox::SetParentCtl3D(bool value)
{
    parentCtl3D_ = value;
    FollowParentCtl3D();
}

void TBitCheckBox::FollowParentCtl3D()
{
    // The property is read by name, so a parent of any class can take part; one without it leaves
    // the look as it is.
    if (!parentCtl3D_ || !HasProp(Parent(), "Ctl3D"))
        return;
    const bool value = GetPropOrd(Parent(), "Ctl3D") != 0;
    if (value == ctl3D_)
        return;
    ctl3D_ = value;
    Invalidate();
}

void TBitCheckBox::SetParent(TWinControl* value)
{
    // The base goes first, because FollowParentCtl3D asks Parent() and must find the new one.
    TCustomControl::SetParent(value);
    FollowParentCtl3D();
}

void TBitCheckBox::SetGlyph(TCheckBoxState state, const TBitmap* value)
{
    TBitmap& bitmap = *glyphs_[state].Bitmap;
    if (value)
        bitmap.Assign(value);
    else
        bitmap.LoadFromResourceName(ResourceName(state));
    // A 26 x 13 bitmap is taken as two pictures, a 13 x 13 one as a single picture. Other
    // proportions keep the count set before. The tests for 0 also protect the remainder from a
    // zero height.
    if (bitmap.Width() > 0 && bitmap.Height() > 0 && bitmap.Width() % bitmap.Height() == 0)
        SetNumGlyphs(state, bitmap.Width() / bitmap.Height());
    Invalidate();
}

void TBitCheckBox::SetNumGlyphs(TCheckBoxState state, int value)
{
    // Paint and CopyPicture divide by the count, so it must never reach 0.
    glyphs_[state].Count = std::clamp(value, 1, 2);
    Invalidate();
}

// With grayed allowed the cycle is unchecked, grayed, checked, unchecked. A box set to grayed in
// code leaves that state for checked even when grayed is not allowed.
void TBitCheckBox::Toggle()
{
    switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TBitCheckBox::Click()
{
    Toggle();
    TCustomControl::Click();
    // Tested after the click handling, since a handler may have hidden or disabled the box.
    if (Showing() && CanFocus())
        SetFocus();
}

// The press carries MK_LBUTTON and the release does not, as in Windows messages, where the flags
// tell which buttons are down at that moment.
void TBitCheckBox::ClickBySimulation(WPARAM keys, int x, int y)
{
    Perform(WM_LBUTTONDOWN, keys | MK_LBUTTON, MakeLParam(x, y));
    Perform(WM_LBUTTONUP, keys, MakeLParam(x, y));
}

void TBitCheckBox::KeyPress(char& key)
{
    // The base sees the key first; a space still there afterwards is used up by setting it to 0
    // before the click.
    TCustomControl::KeyPress(key);
    if (key == ' ') {
        key = 0;
        Click();
    }
}

void TBitCheckBox::AcceleratorPressed()
{
    if (!Enabled() || !CanFocus())
        return;
    SetFocus();
    // Taking the focus can fail or be undone by a handler of the control being left; the state
    // changes only if the focus really arrived.
    if (Focused())
        Toggle();
}

void TBitCheckBox::UpdateAccelerator()
{
    if (!accelerator_)
        return;
    // "&Cost" gives Alt+C. A caption without a marked letter gives an empty sequence, which leaves
    // the shortcut without a key.
    accelerator_->setKey(QKeySequence::mnemonic(ToQString(GetText())));
}

QWidget* TBitCheckBox::CreatePeer(QWidget* parentWidget)
{
    QWidget* widget = TCustomControl::CreatePeer(parentWidget);
    // Clicks focus the box themselves, after OnClick; only Tab moves the focus here directly.
    widget->setFocusPolicy(Qt::TabFocus);
    // The widget owns the shortcut and deletes it with itself; the QPointer then becomes null,
    // which UpdateAccelerator checks for.
    accelerator_ = new QShortcut(widget);
    QObject::connect(accelerator_, &QShortcut::activated, this, [this] { AcceleratorPressed(); });
    UpdateAccelerator();
    return widget;
}

bool TBitCheckBox::PeerEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::PaletteChange:
        // The focus frame and the colours are part of the painted picture, so these events need a
        // repaint; the base still handles them below.
        Invalidate();
        break;
    default:
        break;
    }
    return TCustomControl::PeerEvent(event);
}

void TBitCheckBox::TextChanged()
{
    TCustomControl::TextChanged();
    UpdateAccelerator();
    Invalidate();
}

void TBitCheckBox::FontChanged()
{
    TCustomControl::FontChanged();
    Invalidate();
}

void TBitCheckBox::EnabledChanged()
{
    TCustomControl::EnabledChanged();
    Invalidate();
}

TRect TBitCheckBox::CaptionRect(int pictureWidth)
{
    TCanvas& canvas = Canvas();
    const std::string caption = GetText();
    const int textHeight = canvas.TextHeight(caption);
    int textWidth = canvas.TextWidth(caption);
    // The marker is not drawn when the caption is, so its width is taken off the measured text.
    if (caption.find('&') != std::string::npos)
        textWidth -= canvas.TextWidth("&");
    TRect r;
    // With a picture 13 wide the caption starts at 17. Text 13 high in a box 17 high gets a top of
    // 0 and a bottom of 16.
    r.Left = alignment_ == taLeftJustify ? 1 : pictureWidth + 4;
    r.Right = r.Left + textWidth;
    r.Top = (ClientHeight() - textHeight) / 2 - 2;
    r.Bottom = r.Top + textHeight + 3;
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, ClientWidth());
    r.Bottom = std::min(r.Bottom, ClientHeight());
    return r;
}

void TBitCheckBox::DrawCaption(const TRect& rect)
{
    TCanvas& canvas = Canvas();
    const std::string caption = GetText();
    const unsigned flags = DT_SINGLELINE | DT_VCENTER;
    // Text is drawn without a background; otherwise the gray caption would cover the highlight
    // drawn beneath it.
    canvas.Brush().Style = bsClear;
    if (Enabled()) {
        TRect r = rect;
        canvas.DrawText(caption, r, flags);
        return;
    }
    if (ctl3D_) {
        // The highlight lies one pixel right and down and must come before the gray text, which
        // then leaves only its edge visible.
        TRect shadow{rect.Left + 1, rect.Top + 1, rect.Right + 1, rect.Bottom + 1};
        canvas.Font().SetColor(clBtnHighlight);
        canvas.DrawText(caption, shadow, flags);
    }
    TRect r = rect;
    canvas.Font().SetColor(clGrayText);
    canvas.DrawText(caption, r, flags);
}

void TBitCheckBox::Paint()
{
    TCanvas& canvas = Canvas();
    const int width = ClientWidth();
    const int height = ClientHeight();
    const Glyph& glyph = glyphs_[state_];
    const TBitmap& strip = *glyph.Bitmap;
    const int pictureWidth = strip.Width() / glyph.Count;

    canvas.Brush().Color = Color();
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(ClientRect());

    const TRect caption = CaptionRect(pictureWidth);
    DrawCaption(caption);
    if (Focused()) {
        TRect focus = caption;
        // The frame stands one pixel outside the caption, held back at the left, top and bottom
        // edges of the box.
        if (focus.Left > 0)
            --focus.Left;
        if (focus.Top > 0)
            --focus.Top;
        ++focus.Right;
        if (focus.Bottom < height)
            ++focus.Bottom;
        // DrawCaption left the brush clear.
        canvas.Brush().Style = bsSolid;
        canvas.DrawFocusRect(focus);
    }

    // Without a bitmap the box still shows its caption and focus frame, which are drawn by now.
    if (strip.Empty())
        return;
    // A single picture serves the disabled box too.
    const int index = !Enabled() && glyph.Count == 2 ? 1 : 0;
    const int left = alignment_ == taLeftJustify ? width - pictureWidth : 0;
    TBitmap picture;
    CopyPicture(strip, glyph.Count, index, picture);
    canvas.Draw(left, (height - strip.Height()) / 2, picture);
}

} // namespace kv
