/*
 * Implements a bevelled panel, a splitter that resizes its neighbour, a bitmap image and an
 * animation drawn by code. Property setters store a value and ask for a repaint or new layout, and
 * the paint methods work from the stored fields. The splitter keeps its drag in fields shared by
 * its three mouse handlers. A picture reports changes through a callback, which is how a loaded
 * bitmap resizes or repaints its image control. The animation runs on a timer: Play sets the range
 * and starts it, StepFrame advances frame_, and PaintFrame draws that frame through the peer
 * widget.
 */
#include "platform/ui/ExtCtrls.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/QtPeer.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <cmath>
#include <sstream>

namespace kv {

namespace {

// The constant exists to give the lambda a place to run during initialisation; its value carries
// no information.
const bool registered = [] {
    RegisterClass<TPanel>();
    RegisterClass<TSplitter>();
    RegisterClass<TImage>();
    RegisterClass<TAnimate>();
    return true;
}();

// Draws width nested one-pixel frames (top-left in one colour, bottom-right in the other) and
// shrinks rect by them.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topLeft, TColor bottomRight, int width)
{
    for (int i = 0; i < width; ++i) {
        canvas.Pen().Color = topLeft;
        canvas.MoveTo(rect.Left, rect.Bottom - 1);
        canvas.LineTo(rect.Left, rect.Top);
        canvas.LineTo(rect.Right - 1, rect.Top);
        canvas.Pen().Color = bottomRight;
        canvas.LineTo(rect.Right - 1, rect.Bottom - 1);
        // Ends at Left - 1, one pixel past the corner, so that the corner is covered even if
        // LineTo leaves out its end point.
        canvas.LineTo(rect.Left - 1, rect.Bottom - 1);
        rect = {rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    }
}

// Every value but bvLowered gets the raised colours, so callers test for bvNone first.
void BevelColors(TBevelCut bevel, TColor& topLeft, TColor& bottomRight)
{
    topLeft = bevel == bvLowered ? clBtnShadow : clBtnHighlight;
    bottomRight = bevel == bvLowered ? clBtnHighlight : clBtnShadow;
}

} // namespace

// ---- TCustomPanel ---------------------------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::FrameChanged()
{
    // Bevels and borders feed into AdjustClientRect, so a change moves the child controls as well
    // as the painted frame.
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value)
{
    bevelInner_ = value;
    FrameChanged();
}

void TCustomPanel::SetBevelOuter(TBevelCut value)
{
    bevelOuter_ = value;
    FrameChanged();
}

void TCustomPanel::SetBevelWidth(int value)
{
    bevelWidth_ = std::max(1, value);
    FrameChanged();
}

void TCustomPanel::SetBorderWidth(int value)
{
    borderWidth_ = std::max(0, value);
    FrameChanged();
}

void TCustomPanel::SetBorderStyle(TFormBorderStyle value)
{
    // Any style other than bsSingle is stored as bsNone, so the tests against bsSingle cover both
    // cases.
    borderStyle_ = value == bsSingle ? bsSingle : bsNone;
    FrameChanged();
}

void TCustomPanel::SetAlignment(TAlignment value)
{
    alignment_ = value;
    Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& rect) const
{
    TCustomControl::AdjustClientRect(rect);
    // The inset must equal the frame widths that Paint draws, or children would overlap the frame.
    // A single border (1), a border width of 2 and one bevel of width 1 give 4: a 185 by 41 area
    // becomes (4, 4, 181, 37).
    int inset = borderWidth_ + (borderStyle_ == bsSingle ? 1 : 0);
    if (bevelOuter_ != bvNone)
        inset += bevelWidth_;
    if (bevelInner_ != bvNone)
        inset += bevelWidth_;
    rect = {rect.Left + inset, rect.Top + inset, rect.Right - inset, rect.Bottom - inset};
}

void TCustomPanel::TextChanged()
{
    TCustomControl::TextChanged();
    Invalidate();
}

void TCustomPanel::FontChanged()
{
    TCustomControl::FontChanged();
    Invalidate();
}

void TCustomPanel::Paint()
{
    TCanvas& canvas = Canvas();
    TRect rect = ClientRect();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = Color();
    canvas.FillRect(rect);
    TColor topLeft;
    TColor bottomRight;
    if (borderStyle_ == bsSingle)
        Frame3D(canvas, rect, clWindowFrame, clWindowFrame, 1);
    if (bevelOuter_ != bvNone) {
        BevelColors(bevelOuter_, topLeft, bottomRight);
        Frame3D(canvas, rect, topLeft, bottomRight, bevelWidth_);
    }
    // Drawn in the panel's own colour over the fill, these frames are invisible; the call is there
    // to shrink rect, which puts the inner bevel inside the border width.
    Frame3D(canvas, rect, Color(), Color(), borderWidth_);
    if (bevelInner_ != bvNone) {
        BevelColors(bevelInner_, topLeft, bottomRight);
        Frame3D(canvas, rect, topLeft, bottomRight, bevelWidth_);
    }
    if (Caption().empty())
        return;
    canvas.Brush().Style = bsClear;
    const int fontHeight = canvas.TextHeight("W");
    // Centres a one-line box in what the frames left of rect. With Top 1, Bottom 40 and a font
    // height of 13, the box runs from 14 to 27.
    rect.Top = (rect.Bottom + rect.Top - fontHeight) / 2;
    rect.Bottom = rect.Top + fontHeight;
    unsigned flags = DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE;
    if (alignment_ == taCenter)
        flags |= DT_CENTER;
    else if (alignment_ == taRightJustify)
        flags |= DT_RIGHT;
    canvas.DrawText(Caption(), rect, flags);
}

// ---- TSplitter ------------------------------------------------------------------------------

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
    SetCursor(crHSplit);
}

void TSplitter::SetBeveled(bool value)
{
    beveled_ = value;
    Invalidate();
}

// Finds the visible sibling with the same Align whose edge touches the splitter exactly; a gap of
// one pixel rules it out. For alLeft, a control at Left 0 with Width 100 matches a splitter at
// Left 100. The first match in the parent's order wins, and null means there is nothing to drag.
TControl* TSplitter::ResizedControl() const
{
    if (!Parent())
        return nullptr;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl* c = Parent()->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align())
            continue;
        switch (Align()) {
        case alLeft:
            if (c->Left() + c->Width() == Left())
                return c;
            break;
        case alRight:
            if (c->Left() == Left() + Width())
                return c;
            break;
        case alTop:
            if (c->Top() + c->Height() == Top())
                return c;
            break;
        case alBottom:
            if (c->Top() == Top() + Height())
                return c;
            break;
        default:
            break;
        }
    }
    return nullptr;
}

void TSplitter::Paint()
{
    TCanvas& canvas = Canvas();
    TRect rect = ClientRect();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = Color();
    canvas.FillRect(rect);
    if (beveled_)
        Frame3D(canvas, rect, clBtnHighlight, clBtnShadow, 1);
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    // The neighbour is looked up once per press, so the drag keeps the same target even while the
    // layout changes. A null result makes the later moves do nothing.
    dragged_ = ResizedControl();
    downAt_ = {x, y};
    moved_ = false;
}

void TSplitter::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!dragged_)
        return;
    // The difference is added to the target's current size while downAt_ stays fixed. This relies
    // on x and y being relative to the splitter and on the splitter following the resized edge;
    // otherwise the same distance would be added again on each move.
    const int dx = x - downAt_.X;
    const int dy = y - downAt_.Y;
    switch (Align()) {
    case alLeft: {
        const int size = std::max(minSize_, dragged_->Width() + dx);
        // Compared before the resize, since afterwards both sizes would be equal. Once set, moved_
        // stays true for the whole drag, even if the size returns to its starting value.
        moved_ |= size != dragged_->Width();
        dragged_->SetWidth(size);
        break;
    }
    case alRight: {
        const int size = std::max(minSize_, dragged_->Width() - dx);
        moved_ |= size != dragged_->Width();
        // The right edge stays put and the left edge moves. With Left 200, Width 80 and dx -10,
        // the size becomes 90 and Left 190, so the right edge remains at 280.
        dragged_->SetBounds(dragged_->Left() + dragged_->Width() - size, dragged_->Top(), size, dragged_->Height());
        break;
    }
    case alTop: {
        const int size = std::max(minSize_, dragged_->Height() + dy);
        moved_ |= size != dragged_->Height();
        dragged_->SetHeight(size);
        break;
    }
    case alBottom: {
        const int size = std::max(minSize_, dragged_->Height() - dy);
        moved_ |= size != dragged_->Height();
        // As for alRight, but vertical: the bottom edge is held and the top edge moves.
        dragged_->SetBounds(dragged_->Left(), dragged_->Top() + dragged_->Height() - size, dragged_->Width(), size);
        break;
    }
    default:
        break;
    }
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (button != mbLeft || !dragged_)
        return;
    // The drag is over before OnMoved runs, so a handler sees the splitter at rest. A click that
    // changed no size raises no event.
    dragged_ = nullptr;
    if (moved_)
        OnMoved(this);
}

// ---- TPicture and TImage --------------------------------------------------------------------

TPicture::TPicture(std::function<void()> changed)
    : bitmap_(std::make_unique<TBitmap>()), changed_(std::move(changed))
{
}

TPicture::~TPicture() = default;

void TPicture::SetBitmap(const TBitmap* value)
{
    bitmap_->Assign(value);
    if (changed_)
        changed_();
}

int TPicture::Width() const { return bitmap_->Width(); }
int TPicture::Height() const { return bitmap_->Height(); }

void TPicture::LoadFromFile(const std::string& fileName)
{
    bitmap_->LoadFromFile(fileName);
    if (changed_)
        changed_();
}

// Null clears the picture, and another picture or a bare bitmap is taken through SetBitmap, so
// changed_ runs once either way. Other classes are left to the base class.
void TPicture::Assign(const TPersistent* source)
{
    if (!source) {
        SetBitmap(nullptr);
        return;
    }
    if (auto* picture = qobject_cast<const TPicture*>(source)) {
        SetBitmap(picture->Bitmap());
        return;
    }
    if (auto* bitmap = qobject_cast<const TBitmap*>(source)) {
        SetBitmap(bitmap);
        return;
    }
    TPersistent::Assign(source);
}

// Reads a length byte, the class name, four more bytes and then the BMP data. For "TBitmap" the
// first byte is 7, the name fills bytes 1 to 7, the four bytes are 8 to 11 and the image starts at
// 12. Returns false for a property other than Data, and raises EInvalidGraphic when the header is
// cut short or names another class.
bool TPicture::ReadBinaryProperty(const std::string& name, const std::vector<uint8_t>& data)
{
    if (name != "Data")
        return false;
    if (data.empty())
        throw EInvalidGraphic("Picture data is empty");
    const size_t nameLength = data[0];
    if (data.size() < 1 + nameLength)
        throw EInvalidGraphic("Picture data is truncated");
    const std::string className(data.begin() + 1, data.begin() + 1 + static_cast<std::ptrdiff_t>(nameLength));
    if (className != "TBitmap")
        throw EInvalidGraphic("Unsupported picture class " + className);
    size_t at = 1 + nameLength;
    if (data.size() < at + 4)
        throw EInvalidGraphic("Picture data is truncated");
    at += 4; // the length of the BMP bytes that follow
    std::istringstream stream(std::string(data.begin() + static_cast<std::ptrdiff_t>(at), data.end()));
    bitmap_->LoadFromStream(stream);
    if (changed_)
        changed_();
    return true;
}

TImage::TImage(TComponent* AOwner)
    : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>([this] { PictureChanged(); }))
{
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() = default;

void TImage::SetStretch(bool value)
{
    stretch_ = value;
    Invalidate();
}

void TImage::SetCenter(bool value)
{
    center_ = value;
    Invalidate();
}

void TImage::SetTransparent(bool value)
{
    transparent_ = value;
    Invalidate();
}

void TImage::SetAutoSize(bool value)
{
    autoSize_ = value;
    PictureChanged();
}

void TImage::PictureChanged()
{
    // An empty picture keeps the present bounds, so clearing the image does not collapse the
    // control to nothing.
    if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
        SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
    Invalidate();
}

// Stretching takes precedence over centring. A 32 by 32 picture centred in 105 by 105 lands at
// (36, 36, 68, 68); one larger than the control gets a negative origin and overhangs on both
// sides.
TRect TImage::DestRect() const
{
    const int w = picture_->Width();
    const int h = picture_->Height();
    if (stretch_)
        return ClientRect();
    if (center_) {
        const int left = (ClientWidth() - w) / 2;
        const int top = (ClientHeight() - h) / 2;
        return {left, top, left + w, top + h};
    }
    return {0, 0, w, h};
}

void TImage::Paint()
{
    TBitmap* bitmap = picture_->Bitmap();
    if (bitmap->Empty())
        return;
    // The flag belongs to the bitmap, which is reachable through the picture, so the control's own
    // setting is applied just for this drawing and then put back.
    const bool wasTransparent = bitmap->Transparent();
    bitmap->SetTransparent(transparent_);
    const TRect dest = DestRect();
    if (stretch_)
        Canvas().StretchDraw(dest, *bitmap);
    else
        Canvas().Draw(dest.Left, dest.Top, *bitmap);
    bitmap->SetTransparent(wasTransparent);
}

// ---- TAnimate -------------------------------------------------------------------------------

namespace {

struct AnimationInfo {
    int Width;
    int Height;
    int Frames;
    int Interval; // milliseconds
};

// Gives the frame size, count and interval of each animation. The three find animations break out
// to the shared return at the end: 8 frames at 100 ms, or 0.8 seconds a cycle. aviNone has zero
// frames, so FrameCount() - 1 is -1 and callers must guard against it.
AnimationInfo InfoOf(TCommonAVI avi)
{
    switch (avi) {
    case aviNone: return {0, 0, 0, 0};
    case aviCopyFiles:
    case aviCopyFile: return {160, 50, 12, 80};
    case aviRecycleFile:
    case aviEmptyRecycle:
    case aviDeleteFile: return {80, 50, 10, 90};
    case aviFindFolder:
    case aviFindFile:
    case aviFindComputer: break;
    }
    return {80, 50, 8, 100};
}

void DrawDocument(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(Qt::darkGray, 1));
    // The text lines start 5 below the top and stop short of 3 above the bottom; an 18 high page
    // gets three, at 5, 9 and 13.
    for (qreal y = r.top() + 5; y < r.bottom() - 3; y += 4)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

void DrawFolder(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(QRectF(r.left(), r.top(), r.width() / 2, 4));
    p.drawRect(QRectF(r.left(), r.top() + 3, r.width(), r.height() - 3));
}

void DrawComputer(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.7));
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(QRectF(r.left() + 3, r.top() + 3, r.width() - 6, r.height() * 0.7 - 6));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(r.left() - 2, r.bottom() - r.height() * 0.25, r.width() + 4, r.height() * 0.25));
}

void DrawBin(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(180, 200, 180));
    QPainterPath bin;
    bin.moveTo(r.left(), r.top());
    bin.lineTo(r.right(), r.top());
    bin.lineTo(r.right() - 3, r.bottom());
    bin.lineTo(r.left() + 3, r.bottom());
    bin.closeSubpath();
    p.drawPath(bin);
}

// A magnifier circling over the searched object.
void DrawFindFrame(QPainter& p, TCommonAVI avi, int frame, int frames)
{
    const QRectF object(16, 10, 28, 34);
    if (avi == aviFindFolder)
        DrawFolder(p, object);
    else if (avi == aviFindComputer)
        DrawComputer(p, object);
    else
        DrawDocument(p, object);
    // Dividing by frames rather than frames - 1 keeps the loop smooth, since the last frame stops
    // one step short of the first. With 8 frames, frame 0 centres the lens at (54, 24) and frame 2
    // at (42, 32).
    const double angle = 2 * M_PI * frame / frames;
    const QPointF centre(42 + 12 * std::cos(angle), 24 + 8 * std::sin(angle));
    p.setPen(QPen(QColor(90, 60, 20), 3));
    p.drawLine(centre + QPointF(6, 6), centre + QPointF(14, 14));
    p.setPen(QPen(Qt::black, 2));
    // The partly transparent fill lets the object, painted earlier, show through the lens.
    p.setBrush(QColor(190, 230, 255, 160));
    p.drawEllipse(centre, 8, 8);
}

// A paper travelling from a folder to a folder (copying) or into the bin (deleting).
void DrawMoveFrame(QPainter& p, TCommonAVI avi, int frame, int frames, int width)
{
    const bool copy = avi == aviCopyFiles || avi == aviCopyFile;
    const QRectF from(6, 14, 30, 26);
    const QRectF to(width - 36, 14, 30, 26);
    DrawFolder(p, from);
    if (copy)
        DrawFolder(p, to);
    else
        DrawBin(p, to);
    // Runs from 0 on the first frame to 1 on the last, so frames must be at least 2. At width 160
    // the 14 wide paper goes from x 14 to x 132, while y rises from 18 to 4 halfway and comes
    // back.
    const double t = static_cast<double>(frame) / (frames - 1);
    const double x = from.center().x() + (to.center().x() - from.center().x()) * t - 7;
    const double y = 18 - 14 * std::sin(M_PI * t);
    DrawDocument(p, QRectF(x, y, 14, 18));
}

} // namespace

// Qt allows painting on a widget from within its paintEvent, so the peer passes itself to
// PaintFrame there. It holds a plain reference, so the TAnimate must outlive any painting.
class AnimatePeer : public QWidget {
public:
    AnimatePeer(QWidget* parent, TAnimate& animate) : QWidget(parent), animate_(animate) {}

protected:
    void paintEvent(QPaintEvent*) override { animate_.PaintFrame(*this); }

private:
    TAnimate& animate_;
};

TAnimate::TAnimate(TComponent* AOwner) : TWinControl(AOwner), timer_(std::make_unique<QTimer>())
{
    SetBounds(0, 0, 100, 80);
    // Passing this as the context object makes Qt drop the connection when the control is
    // destroyed.
    QObject::connect(timer_.get(), &QTimer::timeout, this, [this] { StepFrame(); });
}

TAnimate::~TAnimate() = default;

QWidget* TAnimate::CreatePeer(QWidget* parentWidget) { return new AnimatePeer(parentWidget, *this); }

int TAnimate::FrameCount() const { return InfoOf(commonAVI_).Frames; }
int TAnimate::FrameWidth() const { return InfoOf(commonAVI_).Width; }
int TAnimate::FrameHeight() const { return InfoOf(commonAVI_).Height; }
int TAnimate::FrameInterval() const { return InfoOf(commonAVI_).Interval; }

void TAnimate::SetActive(bool value)
{
    // While loading, the value is just recorded, because CommonAVI may not have been read yet and
    // Play raises an exception for aviNone.
    if (ComponentState().testFlag(csLoading)) {
        activeAfterLoading_ = value;
        return;
    }
    if (value == active_)
        return;
    if (value)
        Play(0, FrameCount() - 1, repetitions_);
    else
        Stop();
}

void TAnimate::Loaded()
{
    TWinControl::Loaded();
    // csLoading must be clear by now, or SetActive would merely record the value again; hence the
    // base call comes first.
    if (activeAfterLoading_)
        SetActive(true);
}

void TAnimate::SetCommonAVI(TCommonAVI value)
{
    if (value == commonAVI_)
        return;
    // Playback ends while the old animation is still set, so an OnStop handler sees that one. The
    // frame is then reset, as index 11 of a 12-frame animation would lie outside one with 8.
    Stop();
    commonAVI_ = value;
    frame_ = 0;
    ApplyAutoSize();
    Invalidate();
}

void TAnimate::SetAutoSize(bool value)
{
    autoSize_ = value;
    ApplyAutoSize();
}

void TAnimate::ApplyAutoSize()
{
    if (autoSize_ && commonAVI_ != aviNone)
        SetBounds(Left(), Top(), FrameWidth(), FrameHeight());
}

void TAnimate::SetCenter(bool value)
{
    center_ = value;
    Invalidate();
}

void TAnimate::SetTransparent(bool value)
{
    transparent_ = value;
    Invalidate();
}

// Plays frames from to to, count times; zero or a negative count repeats until stopped. Both ends
// are clamped and to_ is never below from_: Play(3, 1, 1) shows frame 3 alone. A call during
// playback restarts with the new range but does not raise OnStart again.
void TAnimate::Play(int from, int to, int count)
{
    if (commonAVI_ == aviNone)
        throw EInvalidOperation("Cannot open AVI");
    const int last = FrameCount() - 1;
    from_ = std::clamp(from, 0, last);
    to_ = std::clamp(to, from_, last);
    playsLeft_ = std::max(0, count);
    frame_ = from_;
    const bool wasActive = active_;
    active_ = true;
    timer_->start(FrameInterval());
    Invalidate();
    if (!wasActive)
        OnStart(this);
}

void TAnimate::Stop()
{
    timer_->stop();
    if (!active_)
        return;
    // Cleared before the event, so a handler may call Stop without recursion or Play to start
    // anew.
    active_ = false;
    OnStop(this);
}

void TAnimate::Seek(int frame)
{
    Stop();
    // The inner max keeps the clamp's upper bound at 0 when there are no frames; std::clamp
    // requires that it not be below the lower one.
    frame_ = std::clamp(frame, 0, std::max(0, FrameCount() - 1));
    Invalidate();
}

// Advances one timer tick. With frames 0 to 2 and a count of 2 it shows 0, 1, 2, 0, 1, 2 and
// stops, leaving frame 2 on display. A count of 0 never equals 1 and is not decremented, so it
// wraps endlessly.
void TAnimate::StepFrame()
{
    if (!active_)
        return;
    if (frame_ < to_) {
        ++frame_;
    } else if (playsLeft_ == 1) {
        Stop();
        return;
    } else {
        if (playsLeft_ > 1)
            --playsLeft_;
        frame_ = from_;
    }
    Invalidate();
}

void TAnimate::PaintFrame(QWidget& widget)
{
    QPainter painter(&widget);
    // Transparent frames show what is behind the control: its parent's colour.
    const QColor back = ToQColor(!transparent_ ? clWhite : Parent() ? Parent()->Color() : Color());
    painter.fillRect(widget.rect(), back.isValid() ? back : QColor(Qt::white));
    if (commonAVI_ == aviNone)
        return;
    const AnimationInfo info = InfoOf(commonAVI_);
    // Shifts the origin so the drawing helpers can use frame coordinates; an 80 by 50 frame in a
    // 100 by 80 widget moves by (10, 15).
    if (center_)
        painter.translate((widget.width() - info.Width) / 2, (widget.height() - info.Height) / 2);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (commonAVI_) {
    case aviFindFolder:
    case aviFindFile:
    case aviFindComputer: DrawFindFrame(painter, commonAVI_, frame_, info.Frames); break;
    default: DrawMoveFrame(painter, commonAVI_, frame_, info.Frames, info.Width); break;
    }
}

} // namespace kv
