/*
 * Keeps a tree of controls in step with a matching tree of Qt widgets, called peers. A control
 * stores its own bounds, colours, font and flags and works without a widget; Peer() or MakePeer()
 * creates one on demand and PeerCreated() copies the stored state into it. Setters store the
 * value, push it to the peer if there is one, and call a Changed hook, through which windowed
 * controls realign or pass colour and font down to their children. Input runs the other way: an
 * event filter on the peer turns Qt mouse events into MouseDown, Click and the like, and mouse
 * messages handled by WndProc() are sent to the peer as Qt events, so they take the same path.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/Font.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/QtPeer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <map>

namespace kv {

namespace {

// Maps a widget back to its control for FromPeer(). MakePeer() adds an entry and DestroyPeer()
// removes it, so both must stay paired.
QHash<const QWidget*, TControl*>& peerOwners()
{
    static QHash<const QWidget*, TControl*> owners;
    return owners;
}

// The runtime's window table: handle -> windowed control.
std::map<HWND, TWinControl*>& windowTable()
{
    static std::map<HWND, TWinControl*> table;
    return table;
}

// The step is added before returning, so the first handle is 0x104 and the next 0x108. Zero is not
// a starting value, which lets handle_ == 0 mean that none has been given yet.
HWND nextHandle()
{
    static HWND next = 0x100;
    return next += 4;
}

// A message queued for a control (PostMessage, Release).
class QueuedMessage : public QEvent {
public:
    explicit QueuedMessage(const TMessage& message) : QEvent(eventType()), Message(message) {}
    static QEvent::Type eventType()
    {
        // Registered once, on first use; registering per call would give each message a different
        // type and event() would not recognise it.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    TMessage Message;
};

} // namespace

// The peer of controls that draw themselves (TCustomControl, TGraphicControl).
class PaintPeer : public QWidget {
public:
    // The paint callback is a plain function pointer, so the widget can call the Paint() of either
    // control family without knowing the derived type.
    PaintPeer(QWidget* parent, TControl& control, TCanvas& canvas, void (*paint)(TControl&))
        : QWidget(parent), control_(control), canvas_(canvas), paint_(paint)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        TCanvasPaintScope scope(canvas_, painter);
        // The control's font is assigned again before each paint, so a font that Paint() changed
        // on the canvas does not carry over to the next one.
        canvas_.Font().Assign(control_.Font());
        paint_(control_);
    }

private:
    TControl& control_;
    TCanvas& canvas_;
    void (*paint_)(TControl&);
};

// QPointer becomes null by itself when Qt deletes the widget, for instance along with its parent
// widget, and HasPeer() depends on that.
struct TControl::PeerSlot {
    QPointer<QWidget> Widget;
};

// ---- TControl -------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), font_(std::make_unique<TFont>()), peer_(std::make_unique<PeerSlot>())
{
    // A change made directly to the font ends following the parent's font. A change copied in by
    // FollowParentFont() raises followingParentFont_ first, so parentFont_ survives it.
    font_->OnChange = TNotifyEvent([this](TObject*) {
        if (!followingParentFont_)
            parentFont_ = false;
        ApplyFontToPeer();
        FontChanged();
    });
}

TControl::~TControl()
{
    // Detaching already destroys the peer of a control that has a parent. Without a parent
    // SetParent() returns at once, so DestroyPeer() is still needed after it.
    SetParent(nullptr);
    DestroyPeer();
}

void TControl::SetParent(TWinControl* value)
{
    if (value == parent_)
        return;
    // Walks from the new parent up to the root before anything is changed, so a refused parent
    // leaves the control where it was.
    for (TWinControl* p = value; p; p = p->parent_)
        if (p == this)
            throw EInvalidOperation("A control cannot have itself or a child as its parent");
    if (parent_) {
        TWinControl* old = parent_;
        // The control leaves the list before the realign, so its former siblings can take over the
        // space it held.
        old->RemoveControl(this);
        if (align_ != alNone && visible_)
            old->Realign();
    }
    parent_ = value;
    if (!parent_) {
        DestroyPeer();
        return;
    }
    parent_->InsertControl(this);
    if (parentFont_)
        FollowParentFont();
    if (parentColor_)
        FollowParentColor();
    if (parent_->HasPeer()) {
        if (HasPeer()) {
            // Qt hides a widget and moves it to the origin when its parent changes, so visibility
            // and bounds have to be applied again.
            PeerUpdate update(*this);
            peer_->Widget->setParent(parent_->Peer());
            peer_->Widget->setVisible(visible_);
            ApplyBoundsToPeer();
        } else {
            MakePeer();
        }
    } else {
        // The new parent has no widget to hold this one. The peer is made again when the parent
        // gets its own.
        DestroyPeer();
    }
    ParentRealign();
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* value)
{
    // Null or a component that is not a windowed control leaves the current parent unchanged.
    if (auto* parent = qobject_cast<TWinControl*>(value))
        SetParent(parent);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Negative sizes are clamped before the comparison, so a width of -5 on a control that is
    // already 0 wide counts as no change.
    width = std::max(0, width);
    height = std::max(0, height);
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    ApplyBoundsToPeer();
    BoundsChanged();
    // An aligned control does not keep arbitrary bounds: the parent's layout runs again and may
    // move it back to its edge.
    ParentRealign();
}

void TControl::SetAlign(TAlign value)
{
    if (value == align_)
        return;
    // Leaving an edge matters as much as joining one, since the remaining siblings must fill the
    // gap; hence the test of the old value too.
    const bool wasAligned = align_ != alNone;
    align_ = value;
    if (parent_ && (wasAligned || align_ != alNone))
        parent_->Realign();
}

void TControl::SetVisible(bool value)
{
    if (value == visible_)
        return;
    visible_ = value;
    // A peer without a parent is a top-level window, and this setter neither shows nor hides it.
    if (HasPeer() && parent_) {
        PeerUpdate update(*this);
        peer_->Widget->setVisible(visible_);
    }
    VisibleChanged();
    if (parent_ && align_ != alNone)
        parent_->Realign();
}

// True only if this control and each of its ancestors have their visible flag set; the state of
// the peers is not consulted.
bool TControl::Showing() const
{
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_)
            return false;
    return true;
}

void TControl::SetEnabled(bool value)
{
    if (value == enabled_)
        return;
    enabled_ = value;
    if (HasPeer()) {
        PeerUpdate update(*this);
        peer_->Widget->setEnabled(enabled_);
    }
    EnabledChanged();
}

void TControl::SetColor(TColor value)
{
    // Cleared before the comparison, so setting the colour the control already has still detaches
    // it from its parent's colour.
    parentColor_ = false;
    if (value == color_)
        return;
    color_ = value;
    ApplyColorToPeer();
    ColorChanged();
}

void TControl::SetParentColor(bool value)
{
    parentColor_ = value;
    FollowParentColor();
}

// Copies the parent's colour without clearing parentColor_. ColorChanged() carries it to the
// children of windowed controls, and the descent stops where the colour already matches.
void TControl::FollowParentColor()
{
    if (!parentColor_ || !parent_ || parent_->Color() == color_)
        return;
    color_ = parent_->Color();
    ApplyColorToPeer();
    ColorChanged();
}

void TControl::SetFont(const TFont* value)
{
    // The font object is never replaced, since the OnChange handler set in the constructor belongs
    // to it. A null value is ignored.
    if (value)
        font_->Assign(value);
}

void TControl::SetParentFont(bool value)
{
    if (value == parentFont_)
        return;
    parentFont_ = value;
    if (parentFont_)
        FollowParentFont();
    if (parentColor_)
        FollowParentColor();
}

void TControl::FollowParentFont()
{
    if (!parentFont_ || !parent_)
        return;
    // Tells the OnChange handler that this change comes from the parent; without it, parentFont_
    // would be cleared by the first copy.
    followingParentFont_ = true;
    font_->Assign(parent_->Font());
    followingParentFont_ = false;
}

// Climbs while parentShowHint_ is set, so the answer comes from the nearest control with a setting
// of its own, or from the root.
bool TControl::ShowHint() const
{
    if (parentShowHint_ && parent_)
        return parent_->ShowHint();
    return showHint_;
}

void TControl::SetShowHint(bool value)
{
    showHint_ = value;
    parentShowHint_ = false;
}

void TControl::SetCursor(TCursor value)
{
    if (value == cursor_)
        return;
    cursor_ = value;
    ApplyCursorToPeer();
}

void TControl::SetText(const std::string& value)
{
    if (value == text_)
        return;
    text_ = value;
    TextChanged();
}

// In controls_ the last entry is the front one. The realign is needed because list order settles
// ties in the layout: of two top-aligned controls with the same Top, the earlier one is placed
// nearer the edge.
void TControl::BringToFront()
{
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::find(list.begin(), list.end(), this));
        list.push_back(this);
        parent_->Realign();
    }
    if (HasPeer())
        peer_->Widget->raise();
}

void TControl::SendToBack()
{
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::find(list.begin(), list.end(), this));
        list.insert(list.begin(), this);
        parent_->Realign();
    }
    if (HasPeer())
        peer_->Widget->lower();
}

void TControl::Repaint()
{
    if (HasPeer())
        peer_->Widget->repaint();
}

void TControl::Invalidate()
{
    if (HasPeer())
        peer_->Widget->update();
}

TPoint TControl::ClientToScreen(const TPoint& point)
{
    // Needs a widget for the conversion, so this creates the peer, and those of the ancestors, if
    // they do not exist yet.
    const QPoint global = Peer()->mapToGlobal(QPoint(point.X, point.Y));
    return {global.x(), global.y()};
}

TPoint TControl::ScreenToClient(const TPoint& point)
{
    const QPoint local = Peer()->mapFromGlobal(QPoint(point.X, point.Y));
    return {local.x(), local.y()};
}

// Runs the message synchronously. Result starts at 0, and TControl::WndProc() leaves it so.
LRESULT TControl::Perform(unsigned msg, WPARAM wParam, LPARAM lParam)
{
    TMessage message{msg, wParam, lParam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::QueueMessage(unsigned msg, WPARAM wParam, LPARAM lParam)
{
    // Qt's event queue owns the event and deletes it after delivery to event(); if this control is
    // destroyed first, Qt drops it.
    QCoreApplication::postEvent(this, new QueuedMessage(TMessage{msg, wParam, lParam, 0}));
}

// Translates mouse messages into Qt mouse events for the peer, so they pass through eventFilter()
// like real input. Messages not listed are ignored.
void TControl::WndProc(TMessage& message)
{
    QEvent::Type type = QEvent::None;
    Qt::MouseButton button = Qt::NoButton;
    switch (message.Msg) {
    case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
    case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
    case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
    case WM_MOUSEMOVE: type = QEvent::MouseMove; break;
    case WM_PAINT: Repaint(); return;
    default: return;
    }
    QWidget* widget = Peer();
    // The position is packed as x in the low word and y in the high word, both signed so points
    // left of or above the control survive: 0xFFFB000A means x 10, y -5.
    const QPointF local(LoWordSigned(message.LParam), HiWordSigned(message.LParam));
    Qt::MouseButtons held;
    if (message.WParam & MK_LBUTTON)
        held |= Qt::LeftButton;
    if (message.WParam & MK_RBUTTON)
        held |= Qt::RightButton;
    // Qt reports the button being pressed among the held ones, even where the sender left it out
    // of WParam.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        held |= button;
    Qt::KeyboardModifiers modifiers;
    if (message.WParam & MK_SHIFT)
        modifiers |= Qt::ShiftModifier;
    if (message.WParam & MK_CONTROL)
        modifiers |= Qt::ControlModifier;
    QMouseEvent mouse(type, local, widget->mapToGlobal(local), button, held, modifiers);
    QCoreApplication::sendEvent(widget, &mouse);
}

QWidget* TControl::Peer()
{
    MakePeer();
    return peer_->Widget;
}

bool TControl::HasPeer() const { return !peer_->Widget.isNull(); }

// Climbs the widget's parents, so an inner widget of a composite peer resolves to the control that
// owns the whole. Null, or a widget outside any peer, gives null.
TControl* TControl::FromPeer(const QWidget* widget)
{
    const auto& owners = peerOwners();
    for (; widget; widget = widget->parentWidget()) {
        auto it = owners.find(widget);
        if (it != owners.end())
            return it.value();
    }
    return nullptr;
}

QWidget* TControl::ParentPeer() { return parent_ ? parent_->Peer() : nullptr; }

void TControl::MakePeer()
{
    if (HasPeer())
        return;
    // A widget needs its parent's widget first. This climbs recursively until an ancestor has a
    // peer or has no parent.
    if (parent_ && !parent_->HasPeer()) {
        parent_->MakePeer(); // makes the peers of its children, this one's included
        if (HasPeer())
            return;
    }
    QWidget* widget = CreatePeer(ParentPeer());
    // Stored before PeerCreated() runs, because that reads the slot and because children made from
    // there must see that their parent has a peer; otherwise they would call back into its
    // MakePeer().
    peer_->Widget = widget;
    peerOwners().insert(widget, this);
    widget->installEventFilter(this);
    PeerCreated();
}

void TControl::DestroyPeer()
{
    // Children go first: deleting this widget would take theirs along and leave their entries in
    // peerOwners(). The walk also runs when this control has no peer of its own.
    if (auto* win = qobject_cast<TWinControl*>(this))
        for (TControl* child : win->controls_)
            child->DestroyPeer();
    if (!HasPeer())
        return;
    QWidget* widget = peer_->Widget;
    // The slot, owner entry, filter and connections are all cleared before the delete, so nothing
    // the dying widget sends reaches this control.
    peer_->Widget = nullptr;
    peerOwners().remove(widget);
    widget->removeEventFilter(this);
    QObject::disconnect(widget, nullptr, this, nullptr);
    delete widget;
}

// The peers of all descendants are destroyed too and return through PeerCreated(), which reapplies
// the stored state. A control without a peer stays without one.
void TControl::RecreatePeer()
{
    if (!HasPeer())
        return;
    DestroyPeer();
    MakePeer();
}

QWidget* TControl::CreatePeer(QWidget* parentWidget) { return new QWidget(parentWidget); }

void TControl::PeerCreated()
{
    PeerUpdate update(*this);
    QWidget* widget = peer_->Widget;
    // Without tracking, Qt delivers moves only while a button is held, and OnMouseMove would miss
    // plain hovering.
    widget->setMouseTracking(true);
    widget->setEnabled(enabled_);
    // A parentless peer is a window of its own and is not shown merely because it was created.
    if (parent_)
        widget->setVisible(visible_);
    ApplyBoundsToPeer();
    ApplyFontToPeer();
    ApplyColorToPeer();
    ApplyCursorToPeer();
}

bool TControl::PeerEvent(QEvent*) { return false; }

void TControl::ApplyBoundsToPeer()
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    QWidget* widget = peer_->Widget;
    // For a window, move() places the outer frame while setGeometry() would place the area inside
    // it, so Left and Top would be off by the title bar and border.
    if (widget->isWindow()) {
        widget->move(left_, top_);
        widget->resize(width_, height_);
    } else {
        widget->setGeometry(left_, top_, width_, height_);
    }
}

void TControl::ApplyColorToPeer()
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    QWidget* widget = peer_->Widget;
    QPalette palette = widget->palette();
    const QColor back = ToQColor(color_);
    // An invalid colour leaves the peer's palette entry as it is.
    if (back.isValid()) {
        palette.setColor(widget->backgroundRole(), back);
        // Some widgets paint their background with a role other than Window, so both are set.
        if (widget->backgroundRole() != QPalette::Window)
            palette.setColor(QPalette::Window, back);
    }
    // The text colour lives in the font, which is why ApplyFontToPeer() ends by calling this
    // method.
    const QColor text = ToQColor(font_->Color());
    if (text.isValid()) {
        palette.setColor(widget->foregroundRole(), text);
        palette.setColor(QPalette::ButtonText, text);
    }
    widget->setPalette(palette);
}

void TControl::ApplyFontToPeer()
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    peer_->Widget->setFont(ToQFont(*font_));
    ApplyColorToPeer();
}

void TControl::ApplyCursorToPeer()
{
    if (!HasPeer())
        return;
    // Unsetting lets the widget show its parent widget's cursor, which setting an arrow would not.
    if (cursor_ == crDefault)
        peer_->Widget->unsetCursor();
    else
        peer_->Widget->setCursor(ToQtCursor(cursor_));
}

void TControl::ParentRealign()
{
    if (parent_ && align_ != alNone)
        parent_->Realign();
}

void TControl::BoundsChanged() {}
void TControl::VisibleChanged() {}
void TControl::EnabledChanged() {}
void TControl::FontChanged() {}
void TControl::ColorChanged() {}
void TControl::TextChanged() {}

void TControl::Click() { OnClick(this); }
void TControl::DblClick() { OnDblClick(this); }
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) { OnMouseDown(this, button, shift, x, y); }
void TControl::MouseMove(TShiftState shift, int x, int y) { OnMouseMove(this, shift, x, y); }
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) { OnMouseUp(this, button, shift, x, y); }

// Marks a change made by the program and silences the peer's signals for its duration. Guards
// nest: ApplyFontToPeer() holds one while ApplyColorToPeer() takes a second, which finds signals
// already blocked and leaves them so; only the outer guard restores the first state.
TControl::PeerUpdate::PeerUpdate(TControl& control)
    : control_(control), wasBlocked_(control.HasPeer() && control.peer_->Widget->signalsBlocked())
{
    ++control_.peerUpdates_;
    if (control_.HasPeer())
        control_.peer_->Widget->blockSignals(true);
}

TControl::PeerUpdate::~PeerUpdate()
{
    --control_.peerUpdates_;
    if (control_.HasPeer())
        control_.peer_->Widget->blockSignals(wasBlocked_);
}

// Returns true only if a handler freed this control; the caller must then touch no member.
// Otherwise the event continues to PeerEvent() and the widget.
bool TControl::HandleMouse(QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    // A press that a child's peer ignored reaches this peer too: it is the child's, not ours.
    if (QWidget* hit = peer_->Widget->childAt(pos); hit && FromPeer(hit) != this)
        return false;
    // A handler may free this control (and its peer): the event then ends here.
    const QPointer<TControl> self(this);
    TShiftState shift = ShiftStateOf(mouse->modifiers(), mouse->buttons());
    const TMouseButton button = MouseButtonOf(mouse->button());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mousePressed_ = mouse->button() == Qt::LeftButton;
        MouseDown(button, shift, pos.x(), pos.y());
        break;
    case QEvent::MouseButtonDblClick:
        // mousePressed_ is not set here, so the release that ends a double click makes no second
        // Click: press, release, double click, release gives one Click and one DblClick.
        MouseDown(button, shift | ssDouble, pos.x(), pos.y());
        if (self && controlStyle_.testFlag(csDoubleClicks) && mouse->button() == Qt::LeftButton)
            DblClick();
        break;
    case QEvent::MouseButtonRelease: {
        // Decided before MouseUp(), whose handler may free the control or its peer. A click needs
        // a left press on this control and a left release inside it.
        const bool click = mousePressed_ && mouse->button() == Qt::LeftButton
                           && peer_->Widget->rect().contains(pos);
        mousePressed_ = false;
        MouseUp(button, shift, pos.x(), pos.y());
        if (self && click && controlStyle_.testFlag(csClickEvents))
            Click();
        break;
    }
    default:
        MouseMove(shift, pos.x(), pos.y());
        break;
    }
    return !self;
}

bool TControl::eventFilter(QObject* watched, QEvent* event)
{
    // Events are handled only for the current peer, not for another object that might be filtered
    // through this control.
    if (!HasPeer() || watched != peer_->Widget)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // True means that the control is gone, so PeerEvent() must not be called on it.
        if (!UpdatingPeer() && enabled_ && HandleMouse(event))
            return true;
        break;
    default:
        break;
    }
    return PeerEvent(event);
}

bool TControl::event(QEvent* event)
{
    if (event->type() == QueuedMessage::eventType()) {
        WndProc(static_cast<QueuedMessage*>(event)->Message);
        return true;
    }
    return TComponent::event(event);
}

// ---- TWinControl ----------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner)
{
    SetControlStyle(ControlStyle() | csAcceptsControls);
}

TWinControl::~TWinControl()
{
    // Each child's destructor detaches it through SetParent(nullptr), which removes it from
    // controls_; that is what shortens the list and ends the loop.
    while (!controls_.empty())
        delete controls_.back();
    if (handle_)
        windowTable().erase(handle_);
}

TControl* TWinControl::Controls(int index) const
{
    if (index < 0 || index >= ControlCount())
        throw EInvalidOperation("Control index out of bounds (" + std::to_string(index) + ")");
    return controls_[static_cast<size_t>(index)];
}

bool TWinControl::ContainsControl(const TControl* control) const
{
    for (; control; control = control->Parent())
        if (control == this)
            return true;
    return false;
}

void TWinControl::InsertControl(TControl* control)
{
    // New controls join at the front of the stacking order, and windowed ones at the end of the
    // tab order.
    controls_.push_back(control);
    if (auto* win = qobject_cast<TWinControl*>(control))
        tabList_.push_back(win);
}

void TWinControl::RemoveControl(TControl* control)
{
    // The top parent is told while the control is still in the lists. When this comes from the
    // control's destructor, only its TControl part is left, so it must not be treated as a derived
    // type.
    if (TWinControl* top = TopParent())
        top->ControlRemoved(control);
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), control), tabList_.end());
}

void TWinControl::ControlRemoved(TControl*) {}

TWinControl* TWinControl::TopParent()
{
    TWinControl* top = this;
    while (top->Parent())
        top = top->Parent();
    return top;
}

// The position in the parent's tab list, or -1 without a parent.
int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto& list = Parent()->tabList_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int value)
{
    if (ComponentState().testFlag(csLoading)) {
        readTabOrder_ = value; // the parent sorts its tab list once everything is read
        return;
    }
    if (!Parent())
        return;
    auto& list = Parent()->tabList_;
    list.erase(std::find(list.begin(), list.end(), this));
    // Clamped after the removal, so the list size is the last valid slot: moving A to 9 in A, B, C
    // leaves B, C, clamps to 2 and gives B, C, A.
    const auto at = static_cast<size_t>(std::clamp(value, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

// Appends depth first: each control is followed by its own descendants before its next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const
{
    for (TWinControl* control : tabList_) {
        list.push_back(control);
        control->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const int count = static_cast<int>(list.size());
    int start = static_cast<int>(std::find(list.begin(), list.end(), current) - list.begin());
    // An unknown or null current starts one step outside the range: with 4 entries, forward starts
    // at 3 and first tries 0, backward starts at 0 and first tries 3.
    if (start == count)
        start = goForward ? count - 1 : 0;
    int i = start;
    // The start is tested last, so the current control itself is returned when no other one
    // qualifies.
    do {
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        TWinControl* candidate = list[static_cast<size_t>(i)];
        if (candidate->CanFocus() && (!checkTabStop || candidate->TabStop())
            && (!checkParent || candidate->Parent() == this))
            return candidate;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop)
{
    // When tab stops are ignored, the search is limited to direct children instead.
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop))
        next->SetFocus();
}

// Each level below the root must be visible and enabled. The root's own flags are not tested; it
// only has to be a form.
bool TWinControl::CanFocus() const
{
    const TControl* c = this;
    for (; c->Parent(); c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return c->IsForm();
}

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    TWinControl* top = TopParent();
    // The top parent hears of the request before Qt moves the focus.
    if (top != this)
        top->ChildFocusRequested(this);
    Peer()->setFocus(Qt::OtherFocusReason);
}

void TWinControl::ChildFocusRequested(TWinControl*) {}

// Focus in an inner widget of this peer counts, but focus in a child control does not, since
// FromPeer() stops at the nearest owner.
bool TWinControl::Focused() const
{
    return HasPeer() && FromPeer(QApplication::focusWidget()) == this;
}

HWND TWinControl::Handle()
{
    // Creating the first peer assigns the handle. It is kept when the peer is recreated, so
    // handles held by callers stay valid until the control is destroyed.
    Peer();
    return handle_;
}

TWinControl* TWinControl::FindControl(HWND handle)
{
    const auto& table = windowTable();
    auto it = table.find(handle);
    return it == table.end() ? nullptr : it->second;
}

void TWinControl::EnableAlign()
{
    // Disabling nests, and only the call that brings the count to zero realigns; calls beyond that
    // do nothing.
    if (alignDisabled_ > 0 && --alignDisabled_ == 0)
        Realign();
}

void TWinControl::Realign()
{
    // aligning_ breaks the loop in which AlignControls() sets a child's bounds and the child asks
    // its parent to realign. During loading the layout waits for Loaded().
    if (alignDisabled_ > 0 || aligning_ || ComponentState().testFlag(csLoading))
        return;
    TRect rect = ClientRect();
    AdjustClientRect(rect);
    aligning_ = true;
    AlignControls(rect);
    aligning_ = false;
}

void TWinControl::AdjustClientRect(TRect&) const {}

// Each placed control cuts its strip off rect, and the next group gets what remains. In a 300 by
// 200 area, a top control 30 high takes the full width, a left one 80 wide then gets height 170,
// and a client control ends at 80, 30 with size 220 by 170.
void TWinControl::AlignControls(TRect rect)
{
    // Edges first, in the platform's order; within one edge, by position towards the edge.
    const auto aligned = [this](TAlign align) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->Align() == align && c->Visible())
                list.push_back(c);
        // The sort is stable, so controls at equal positions keep their order in controls_. For
        // bottom and right the far edge is compared, the outermost coming first.
        std::stable_sort(list.begin(), list.end(), [align](TControl* a, TControl* b) {
            switch (align) {
            case alTop: return a->Top() < b->Top();
            case alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
            case alLeft: return a->Left() < b->Left();
            case alRight: return a->Left() + a->Width() > b->Left() + b->Width();
            default: return false;
            }
        });
        return list;
    };
    for (TControl* c : aligned(alTop)) {
        c->SetBounds(rect.Left, rect.Top, rect.Width(), c->Height());
        // The height is read back after SetBounds(), so the strip removed matches the size the
        // control really has.
        rect.Top += c->Height();
    }
    for (TControl* c : aligned(alBottom)) {
        c->SetBounds(rect.Left, rect.Bottom - c->Height(), rect.Width(), c->Height());
        rect.Bottom -= c->Height();
    }
    for (TControl* c : aligned(alLeft)) {
        // The edges may already have used up more than the available height, which would make the
        // rest negative.
        c->SetBounds(rect.Left, rect.Top, c->Width(), std::max(0, rect.Height()));
        rect.Left += c->Width();
    }
    for (TControl* c : aligned(alRight)) {
        c->SetBounds(rect.Right - c->Width(), rect.Top, c->Width(), std::max(0, rect.Height()));
        rect.Right -= c->Width();
    }
    // The rest is not divided: several client controls all get the same rectangle and overlap.
    for (TControl* c : aligned(alClient))
        c->SetBounds(rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height()));
}

// Offers the key to the top parent first if it previews keys, then to this control. A handler
// consumes the key by setting it to 0, and true tells the caller to stop there.
bool TWinControl::DoKeyDown(uint16_t& key, TShiftState shift)
{
    const QPointer<TWinControl> self(this);
    TWinControl* top = TopParent();
    if (top != this && top->PreviewsKeys() && top->DoKeyDown(key, shift))
        return true;
    if (!self)
        return true; // the preview freed this control: the key ends here
    KeyDown(key, shift);
    // The key belongs to the caller, so reading it is valid even if the handler freed this
    // control.
    return key == 0;
}

bool TWinControl::DoKeyPress(char& key)
{
    const QPointer<TWinControl> self(this);
    TWinControl* top = TopParent();
    if (top != this && top->PreviewsKeys() && top->DoKeyPress(key))
        return true;
    if (!self)
        return true; // the preview freed this control: the key ends here
    KeyPress(key);
    return key == 0;
}

bool TWinControl::DoKeyUp(uint16_t& key, TShiftState shift)
{
    const QPointer<TWinControl> self(this);
    TWinControl* top = TopParent();
    if (top != this && top->PreviewsKeys() && top->DoKeyUp(key, shift))
        return true;
    if (!self)
        return true; // the preview freed this control: the key ends here
    KeyUp(key, shift);
    return key == 0;
}

bool TWinControl::WantsKey(uint16_t, TShiftState) const { return false; }

// Asks the windowed children in tab order, each passing the key on to its own; the first to accept
// it ends the search, and hidden or disabled branches are skipped.
bool TWinControl::DialogKey(uint16_t key, TShiftState shift)
{
    for (TWinControl* child : tabList_)
        if (child->Visible() && child->Enabled() && child->DialogKey(key, shift))
            return true;
    return false;
}

// Passes the call down the visible part of the tree; a hidden control stops it for its whole
// branch.
void TWinControl::UpdateShowing()
{
    if (!Visible())
        return;
    // Handlers may add or free controls meanwhile.
    std::vector<QPointer<TWinControl>> children;
    for (TControl* child : controls_)
        if (auto* win = qobject_cast<TWinControl*>(child))
            children.emplace_back(win);
    for (const QPointer<TWinControl>& child : children)
        if (child)
            child->UpdateShowing();
}

void TWinControl::VisibleChanged()
{
    TControl::VisibleChanged();
    // Hiding has no effect here, as UpdateShowing() returns at once for an invisible control.
    // Showing counts only if the ancestors are visible up to a form.
    if (Parent() && Parent()->Showing() && TopParent()->IsForm())
        UpdateShowing();
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) { OnKeyDown(this, key, shift); }
void TWinControl::KeyPress(char& key) { OnKeyPress(this, key); }
void TWinControl::KeyUp(uint16_t& key, TShiftState shift) { OnKeyUp(this, key, shift); }

void TWinControl::DoEnter() { OnEnter(this); }
void TWinControl::DoExit() { OnExit(this); }

QWidget* TWinControl::CreatePeer(QWidget* parentWidget)
{
    auto* widget = new QWidget(parentWidget);
    // A plain child widget lets its parent show through; filling makes the palette colour from
    // ApplyColorToPeer() visible.
    widget->setAutoFillBackground(true);
    return widget;
}

void TWinControl::PeerCreated()
{
    // Only the first peer gets a handle; later ones keep it, and the table entry stays until the
    // destructor.
    if (!handle_) {
        handle_ = nextHandle();
        windowTable()[handle_] = this;
    }
    TControl::PeerCreated();
    // The children come last because their widgets need this one as parent. Those that already
    // have a peer return at once.
    for (TControl* child : controls_)
        child->MakePeer();
}

void TWinControl::BoundsChanged()
{
    TControl::BoundsChanged();
    Realign();
}

void TWinControl::ColorChanged()
{
    TControl::ColorChanged();
    // Only children with parentColor_ set take the colour, and each repeats this for its own
    // children.
    for (TControl* child : controls_)
        child->FollowParentColor();
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    // A child that follows copies the font, and its own OnChange handler then carries the change
    // one level further down.
    for (TControl* child : controls_)
        child->FollowParentFont();
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    // While loading, SetTabOrder() only records the values, since siblings may not exist yet. The
    // stable sort keeps insertion order among equal values.
    std::stable_sort(tabList_.begin(), tabList_.end(), [](TWinControl* a, TWinControl* b) {
        return a->readTabOrder_ < b->readTabOrder_;
    });
    Realign();
}

// ---- painted controls -----------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), canvas_(std::make_unique<TCanvas>())
{
}

TCustomControl::~TCustomControl() = default;

// The default fills the client area with the control's colour; an override that does not call it
// has to paint its own background.
void TCustomControl::Paint()
{
    Canvas().Brush().Color = Color();
    Canvas().FillRect(ClientRect());
}

QWidget* TCustomControl::CreatePeer(QWidget* parentWidget)
{
    // The cast in the callback holds because the peer is given this very object as its control.
    return new PaintPeer(parentWidget, *this, *canvas_,
                         [](TControl& c) { static_cast<TCustomControl&>(c).Paint(); });
}

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), canvas_(std::make_unique<TCanvas>())
{
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Paint() {}

QWidget* TGraphicControl::CreatePeer(QWidget* parentWidget)
{
    auto* widget = new PaintPeer(parentWidget, *this, *canvas_,
                                 [](TControl& c) { static_cast<TGraphicControl&>(c).Paint(); });
    // A graphic control is not windowed and is in no tab list, so its widget must not take the
    // keyboard focus either.
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

// ---- hints ----------------------------------------------------------------------------------

std::string GetShortHint(const std::string& hint)
{
    // Splits at the first bar: "Open|Opens a file" gives "Open", and a hint without a bar is
    // returned whole.
    const auto bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string GetLongHint(const std::string& hint)
{
    const auto bar = hint.find('|');
    // Everything after the first bar, so "a|b|c" gives "b|c" and "Open|" gives an empty string.
    // Without a bar the long and short hints are the same.
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

} // namespace kv
