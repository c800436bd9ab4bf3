#pragma once
// Controls: the visual components of forms. The model object holds every property; a Qt widget,
// its peer, draws it and reports input. Two trees exist side by side: ownership (Owner, the
// QObject parent, frees components) and the visual parent chain (Parent, the peers' widget
// parents, clips and lays out).
//
// Writing a control
// -----------------
// * Making the peer. Override CreatePeer(parentWidget) and return a new widget parented to
//   parentWidget (nullptr for a top-level window); connect its signals to the control there.
//   Override PeerCreated() to copy the control's own properties onto the fresh peer (call the
//   inherited one first: it applies bounds, visibility, enabled state, font, colour, cursor).
//   Peers are made on demand: Peer() makes one when needed, a parent with a peer makes its
//   children's, and a control given a parent that has one makes its own. Code that only changes
//   a property must therefore write to the peer only when HasPeer() is true.
// * Writing to the peer. Every write from the model to the peer goes inside a PeerUpdate scope:
//       void TCustomEdit::SetReadOnly(bool value) {
//           readOnly_ = value;
//           if (!HasPeer()) return;
//           PeerUpdate update(*this);
//           PeerAs<QLineEdit>()->setReadOnly(value);
//       }
//   PeerUpdate blocks the peer's signals and tells the control's event filter to ignore what the
//   peer reports meanwhile, so a change made in code never comes back as a user action.
// * Deciding which events fire. The model decides, once, where the value changes: TEdit's
//   TextChanged calls Change() (OnChange), TComboBox::SetItemIndex calls nothing. User actions
//   arrive through the peer's signals (connected in CreatePeer; handlers return at once while
//   UpdatingPeer()) and through the event filter (mouse; forms also resize, move, close);
//   their handlers update the model's copy of the value, then fire the events. Focus moves fire
//   OnEnter/OnExit through the form, keys OnKeyDown/OnKeyPress/OnKeyUp through the application's
//   filter. Nothing fires while the control is read from a description (csLoading). The events
//   table of tests/platform/ui/stdctrls pins these decisions per control.
// * Other hooks: BoundsChanged, VisibleChanged, EnabledChanged, FontChanged, ColorChanged,
//   TextChanged (after the property changed), PeerEvent (peer events the base does not handle),
//   WndProc (messages; call the inherited one for those you do not handle), Paint (for
//   TCustomControl and TGraphicControl, drawing on Canvas()).
// * Graphic controls (TGraphicControl) get a light child widget of their parent's peer as peer:
//   no window handle, never focused, but Qt still gives them painting, clipping, mouse input and
//   z-order, so they behave like the windowed ones in every other respect.
#include "platform/os/Exception.h"
#include "platform/ui/Classes.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Events.h"
#include "platform/ui/Font.h"
#include "platform/ui/Messages.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

class QEvent;
class QWidget;

namespace kv {

class TCanvas;
class TWinControl;

/// An operation that the control's state does not allow ("Cannot focus a disabled or invisible
/// window", "Control has no parent window").
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EInvalidOperation"; }
};

namespace ControlsTypes {
Q_NAMESPACE

/// Where a control sits in its parent: free, or stuck to an edge or the remaining client area.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
Q_ENUM_NS(TAlign)

/// Horizontal text alignment.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)

/// Which side of a check box or radio button its caption is on.
enum TLeftRight { lrLeftJustify = 0, lrRightJustify = 1 };

/// What the base does for a control class.
enum TControlStyleItem {
    csAcceptsControls = 0x01, ///< may be the Parent of other controls
    csClickEvents = 0x02,     ///< a left click on the peer fires OnClick
    csDoubleClicks = 0x04,    ///< a double click on the peer fires OnDblClick
};
Q_DECLARE_FLAGS(TControlStyle, TControlStyleItem)

} // namespace ControlsTypes
using namespace ControlsTypes;

/// A visual component: bounds in its parent's client coordinates, visibility, enabled state,
/// colour, font, hint, cursor and the mouse events.
class TControl : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(kv::TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(kv::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(kv::TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(std::string Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)
    Q_PROPERTY(kv::TCursor Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(kv::TNotifyEvent OnClick MEMBER OnClick)
    Q_PROPERTY(kv::TNotifyEvent OnDblClick MEMBER OnDblClick)
    Q_PROPERTY(kv::TMouseEvent OnMouseDown MEMBER OnMouseDown)
    Q_PROPERTY(kv::TMouseMoveEvent OnMouseMove MEMBER OnMouseMove)
    Q_PROPERTY(kv::TMouseEvent OnMouseUp MEMBER OnMouseUp)
    Q_CLASSINFO("Color", "TColor")
    Q_CLASSINFO("Cursor", "TCursor")
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    /// Moves the control into another parent's child list (nullptr: none). Raises
    /// EInvalidOperation when the new parent is the control itself or one of its children.
    virtual void SetParent(TWinControl* value);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
    void SetTop(int value) { SetBounds(left_, value, width_, height_); }
    void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
    void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
    /// Moves and sizes at once; runs BoundsChanged and re-aligns when anything changed.
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    /// The client area's size; the control's own size unless a subclass has a frame.
    virtual int ClientWidth() const { return width_; }
    virtual int ClientHeight() const { return height_; }
    void SetClientWidth(int value) { SetWidth(width_ - ClientWidth() + value); }
    void SetClientHeight(int value) { SetHeight(height_ - ClientHeight() + value); }
    TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign value);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    /// Visible and every parent up to the top visible.
    bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool value);

    TColor Color() const { return color_; }
    /// Sets the colour; ParentColor becomes false.
    void SetColor(TColor value);
    /// While true the colour follows the parent's (the default, except for edits and lists,
    /// which set their own window colour).
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value);
    /// The control's font; assigning copies the values.
    TFont* Font() const { return font_.get(); }
    void SetFont(const TFont* value);
    /// While true the font follows the parent's; changing the font clears it.
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);

    std::string Hint() const { return hint_; }
    void SetHint(const std::string& value) { hint_ = value; }
    /// The hint that pops up while the mouse rests on point (client coordinates): Hint, unless
    /// the control has hints for parts of itself.
    virtual std::string HintAt(const TPoint& /*point*/) const { return hint_; }
    /// Whether the hint pops up; follows the parent's while ParentShowHint is true.
    bool ShowHint() const;
    void SetShowHint(bool value);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool value) { parentShowHint_ = value; }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value);

    /// The caption or text; subclasses publish it as "Caption" or "Text". Setting a different
    /// text runs TextChanged; subclasses that normalise texts (letter case, line breaks) override
    /// SetText and pass the result on.
    std::string GetText() const { return text_; }
    virtual void SetText(const std::string& value);

    /// Puts the control in front of (behind) its siblings.
    void BringToFront();
    void SendToBack();
    /// Repaints the control at once.
    void Repaint();
    void Invalidate();

    /// Converts between the control's client coordinates and the screen's.
    TPoint ClientToScreen(const TPoint& point);
    TPoint ScreenToClient(const TPoint& point);

    /// Runs the message through WndProc and returns its Result.
    LRESULT Perform(unsigned msg, WPARAM wParam, LPARAM lParam);
    /// Queues the message for this control on the Qt event loop (PostMessage by handle ends
    /// here); it is dropped when the control is freed first.
    void QueueMessage(unsigned msg, WPARAM wParam, LPARAM lParam);
    /// Handles a message; overrides handle theirs and call the inherited one for the rest.
    /// The base turns mouse-button messages into peer input (a posted WM_LBUTTONUP releases a
    /// pressed button) and WM_PAINT into a repaint.
    virtual void WndProc(TMessage& message);

    /// The peer, made when it does not exist yet.
    QWidget* Peer();
    bool HasPeer() const;
    template <typename W>
    W* PeerAs()
    {
        return static_cast<W*>(Peer());
    }
    /// The control whose peer is widget or contains it (an inner editor of a combo box counts as
    /// the combo box); nullptr for widgets of no control.
    static TControl* FromPeer(const QWidget* widget);

    TControlStyle ControlStyle() const { return controlStyle_; }
    /// Whether the control is a form, the root of focus and tab order.
    virtual bool IsForm() const { return false; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* value) override;

protected:
    /// Scope of a write from the model to the peer (see the guide at the top).
    class PeerUpdate {
    public:
        explicit PeerUpdate(TControl& control);
        ~PeerUpdate();
        PeerUpdate(const PeerUpdate&) = delete;
        PeerUpdate& operator=(const PeerUpdate&) = delete;

    private:
        TControl& control_;
        bool wasBlocked_;
    };
    /// Whether a PeerUpdate scope is open.
    bool UpdatingPeer() const { return peerUpdates_ > 0; }

    virtual QWidget* CreatePeer(QWidget* parentWidget);
    virtual void PeerCreated();
    /// Replaces the peer by a new one (for changes a Qt widget cannot take in place).
    void RecreatePeer();
    /// Peer events the base does not consume; true swallows the event.
    virtual bool PeerEvent(QEvent* event);
    /// The peer's widget parent for this control's peer.
    QWidget* ParentPeer();

    virtual void BoundsChanged();
    virtual void VisibleChanged();
    virtual void EnabledChanged();
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void TextChanged();
    /// Copies the parent's font (colour) while ParentFont (ParentColor) is true.
    void FollowParentFont();
    void FollowParentColor();

    /// Fires OnClick; user clicks and Click() of buttons come here.
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

    void SetControlStyle(TControlStyle style) { controlStyle_ = style; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class TWinControl;
    void ApplyBoundsToPeer();
    void ApplyColorToPeer();
    void ApplyFontToPeer();
    void ApplyCursorToPeer();
    void MakePeer();
    void DestroyPeer();
    void ParentRealign();
    bool HandleMouse(QEvent* event);

    TWinControl* parent_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clBtnFace;
    bool parentColor_ = true;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    bool followingParentFont_ = false;
    std::string hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TCursor cursor_ = crDefault;
    std::string text_;
    TControlStyle controlStyle_ = TControlStyle(csClickEvents) | csDoubleClicks;
    struct PeerSlot;
    std::unique_ptr<PeerSlot> peer_;
    int peerUpdates_ = 0;
    bool mousePressed_ = false;
};

/// A control that owns a window: children, focus, keys, tab order and a window handle.
class TWinControl : public TControl {
    Q_OBJECT
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(kv::TNotifyEvent OnEnter MEMBER OnEnter)
    Q_PROPERTY(kv::TNotifyEvent OnExit MEMBER OnExit)
    Q_PROPERTY(kv::TKeyEvent OnKeyDown MEMBER OnKeyDown)
    Q_PROPERTY(kv::TKeyPressEvent OnKeyPress MEMBER OnKeyPress)
    Q_PROPERTY(kv::TKeyEvent OnKeyUp MEMBER OnKeyUp)
public:
    explicit TWinControl(TComponent* AOwner);
    /// Frees the child controls as well, whoever owns them.
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    /// The child at index in z-order (back to front); raises EInvalidOperation out of range.
    TControl* Controls(int index) const;
    /// Whether control is this one or lies inside it.
    bool ContainsControl(const TControl* control) const;

    /// The position in the parent's tab order; -1 without parent.
    int TabOrder() const;
    void SetTabOrder(int value);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value) { tabStop_ = value; }
    /// The windowed children in tab order, each followed by its own list (depth first).
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    /// The next (previous) control after current in this control's tab order list that can
    /// take the focus, wrapping around; with checkTabStop only tab stops count, with
    /// checkParent only direct children. nullptr when none.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                 bool checkParent) const;
    /// Focuses the control FindNextControl gives (tab stops, any depth).
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

    /// Whether the control and its parents below the form are visible and enabled; false for a
    /// control that is not on a form.
    virtual bool CanFocus() const;
    /// Focuses the control. Raises EInvalidOperation "Cannot focus a disabled or invisible
    /// window" when CanFocus is false. On a form that is not active the control becomes the
    /// form's ActiveControl and gets the focus when the form is activated.
    virtual void SetFocus();
    bool Focused() const;

    /// The window handle from the runtime's window table (makes the peer when needed).
    HWND Handle();
    bool HandleAllocated() const { return handle_ != 0; }
    /// The control behind a handle, nullptr for none.
    static TWinControl* FindControl(HWND handle);

    /// Lays out the aligned children again.
    void Realign();
    /// Suspends (resumes) alignment; EnableAlign realigns when the count drops to zero.
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();

    /// Fires the form's preview (when the top form previews keys) and then this control's
    /// OnKeyDown; true when a handler swallowed the key (set it to 0).
    bool DoKeyDown(uint16_t& key, TShiftState shift);
    bool DoKeyPress(char& key);
    bool DoKeyUp(uint16_t& key, TShiftState shift);
    /// Whether the control handles key itself instead of the form's dialog keys (Enter for the
    /// default button, Escape for the cancel button, Tab for the next control).
    virtual bool WantsKey(uint16_t key, TShiftState shift) const;

    /// Focus moves: fire OnEnter / OnExit. The form runs them along the parent chain.
    virtual void DoEnter();
    virtual void DoExit();
    /// Offers a dialog key (Enter, Escape) that no control took: the base passes it to the
    /// windowed children in tab order; buttons take theirs (Default, Cancel). True when taken.
    virtual bool DialogKey(uint16_t key, TShiftState shift);

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

protected:
    virtual void KeyDown(uint16_t& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void KeyUp(uint16_t& key, TShiftState shift);
    /// Whether this control previews the keys of its children (forms with KeyPreview).
    virtual bool PreviewsKeys() const { return false; }
    /// The area that aligned children share; a subclass with a frame shrinks it.
    virtual void AdjustClientRect(TRect& rect) const;
    /// Places the aligned children inside rect.
    virtual void AlignControls(TRect rect);
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;
    void BoundsChanged() override;
    void FontChanged() override;
    void ColorChanged() override;
    void Loaded() override;
    /// The top control (a form) hears of a control leaving its tree and of a focus request
    /// from inside it.
    virtual void ControlRemoved(TControl* control);
    virtual void ChildFocusRequested(TWinControl* control);

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void CreateChildPeers();
    TWinControl* TopParent();

    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    bool tabStop_ = false;
    HWND handle_ = 0;
    int readTabOrder_ = std::numeric_limits<int>::max(); // TabOrder as read; unread ones go last
    int alignDisabled_ = 0;
    bool aligning_ = false;
};

/// A windowed control that paints itself: override Paint and draw on Canvas().
class TCustomControl : public TWinControl {
    Q_OBJECT
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    /// The canvas the control paints on; bound to the peer during Paint.
    TCanvas& Canvas() { return *canvas_; }

protected:
    /// Draws the control; the base fills the client area with Color.
    virtual void Paint();
    QWidget* CreatePeer(QWidget* parentWidget) override;

private:
    friend class PaintPeer;
    std::unique_ptr<TCanvas> canvas_;
};

/// A control without a window of its own (labels, bevels, speed buttons): see the guide above.
class TGraphicControl : public TControl {
    Q_OBJECT
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    TCanvas& Canvas() { return *canvas_; }

protected:
    /// Draws the control; the base draws nothing.
    virtual void Paint();
    QWidget* CreatePeer(QWidget* parentWidget) override;

private:
    friend class PaintPeer;
    std::unique_ptr<TCanvas> canvas_;
};

/// The short part of a hint (before "|"), which pops up over the control.
std::string GetShortHint(const std::string& hint);
/// The long part (after "|"), or the whole hint without "|".
std::string GetLongHint(const std::string& hint);

} // namespace kv

Q_DECLARE_OPERATORS_FOR_FLAGS(kv::TControlStyle)
