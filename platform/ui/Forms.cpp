/*
 * Runs top-level windows, and the application and screen objects they share, on top of Qt. A form
 * keeps its own model of bounds, visibility, window state and modal result, pushes it to a Qt
 * widget (its peer) once that exists, and takes the user's changes back through PeerEvent. The
 * application's event filter and focus signal route keys, hints and focus moves to the control
 * behind a widget and to its form. Application and screen are made on first use and need a running
 * QApplication. Event handlers may free a form in the middle of an operation, which is why many
 * steps re-check a QPointer before touching it again.
 */
#include "platform/ui/Forms.h"

#include "platform/os/SysInfo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormReader.h"
#include "platform/ui/QtPeer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtGui/QFontDatabase>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace kv {

namespace {

// The slot turns null by itself when the QApplication deletes its children, so a later
// QApplication in the same process gets a fresh object instead of a dangling pointer.
QPointer<TApplication>& applicationInstance()
{
    static QPointer<TApplication> instance;
    return instance;
}

QPointer<TScreen>& screenInstance()
{
    static QPointer<TScreen> instance;
    return instance;
}

// The runtime's objects live as long as the QApplication: they are its QObject children.
template <typename T>
T* instanceOf(QPointer<T>& slot)
{
    if (!slot) {
        if (!qApp)
            throw EInvalidOperation("The application object needs a running QApplication");
        // The slot is filled only after the constructor has returned. A constructor that reached
        // for its own global would find the slot still empty and start a second object.
        slot = new T(nullptr);
        slot->setParent(qApp);
    }
    return slot;
}

// Runs during static initialization, so that the class registry knows TForm before a description
// asks for it.
const bool registered = [] {
    RegisterClass<TForm>();
    return true;
}();

constexpr int kDefaultFormWidth = 320;
constexpr int kDefaultFormHeight = 240;

} // namespace

// Each access goes through the slot, so the first use creates the object and a use without a
// QApplication raises EInvalidOperation.
TApplication* TApplicationRef::operator->() const { return instanceOf(applicationInstance()); }
TScreen* TScreenRef::operator->() const { return instanceOf(screenInstance()); }

// ---- TSizeConstraints -----------------------------------------------------------------------

int TSizeConstraints::ClampWidth(int width) const
{
    // A maximum of 0 means no limit. The minimum is applied last and wins a conflict: with maximum
    // 100 and minimum 200, a width of 150 becomes 100 and then 200.
    if (maxWidth_ > 0)
        width = std::min(width, maxWidth_);
    return std::max(width, minWidth_);
}

int TSizeConstraints::ClampHeight(int height) const
{
    if (maxHeight_ > 0)
        height = std::min(height, maxHeight_);
    return std::max(height, minHeight_);
}

// Copies the four fields directly and notifies once at the end, so the form re-applies its limits
// to the complete set and not to a mix of old and new values. A source of another class, or null,
// is left to the base class.
void TSizeConstraints::Assign(const TPersistent* source)
{
    auto* other = qobject_cast<const TSizeConstraints*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    maxHeight_ = other->maxHeight_;
    maxWidth_ = other->maxWidth_;
    minHeight_ = other->minHeight_;
    minWidth_ = other->minWidth_;
    Changed();
}

// ---- TForm ----------------------------------------------------------------------------------

struct TForm::ModalLoop {
    // Lives on ShowModal's stack; modalLoop_ points to it only while that call is looping.
    QEventLoop Loop;
};

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner), constraints_(std::make_unique<TSizeConstraints>())
{
    static_cast<void>(*Application); // made first: forms rely on its event filters
    // Goes to the base setter because a new form merely starts out hidden: no hide step and no
    // OnHide.
    TControl::SetVisible(false);
    SetBounds(0, 0, kDefaultFormWidth, kDefaultFormHeight);
    SetParentFont(false);
    // New limits go to the window first. Setting the current bounds again then passes them through
    // the clamps, so a form that is now too small or too large is corrected at once.
    constraints_->OnChange = TNotifyEvent([this](TObject*) {
        ApplyConstraints();
        SetBounds(Left(), Top(), Width(), Height());
    });
    Screen->AddForm(this);
}

TForm::~TForm()
{
    if (modalLoop_)
        modalLoop_->Loop.quit(); // freed while shown modally: ShowModal returns
    // Asks the slot and not the global, which would create a screen, or raise, when the form dies
    // after the screen is gone.
    if (TScreen* screen = screenInstance())
        screen->RemoveForm(this);
}

// The descriptions are read before OnCreate, so the handler finds the components in place.
void TForm::AfterConstruction()
{
    TWinControl::AfterConstruction();
    ReadComponentResources(this);
    DoCreate();
    // While loading, SetVisible only stores the flag. It is cleared here because SetVisible
    // returns early on an unchanged value, and the second call then runs the real show with
    // OnShow, placement and focus.
    if (Visible()) {
        TControl::SetVisible(false);
        SetVisible(true);
    }
}

void TForm::SetActiveControl(TWinControl* control)
{
    if (control == activeControl_)
        return;
    // During loading the control may not be able to take focus yet, so it is stored unchecked;
    // FocusFirstControl tests it when the form is shown.
    if (ComponentState().testFlag(csLoading)) {
        activeControl_ = control;
        return;
    }
    // Null is accepted and just clears the active control. Any other control must belong to this
    // form and be able to take focus.
    if (control && (GetParentForm(control) != this || !control->CanFocus()))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activeControl_ = control;
    if (control && HasPeer())
        control->Peer()->setFocus(Qt::OtherFocusReason);
}

bool TForm::Active() const
{
    return HasPeer() && const_cast<TForm*>(this)->Peer()->isActiveWindow();
}

void TForm::SetWindowState(TWindowState value)
{
    // Without a peer or while hidden the state is only remembered; SetVisible picks the matching
    // show call later.
    windowState_ = value;
    if (!HasPeer() || !Visible())
        return;
    PeerUpdate update(*this);
    switch (value) {
    case wsMinimized: Peer()->setWindowState(Qt::WindowMinimized); break;
    case wsMaximized: Peer()->setWindowState(Qt::WindowMaximized); break;
    default: Peer()->setWindowState(Qt::WindowNoState); break;
    }
}

void TForm::SetBorderStyle(TFormBorderStyle value)
{
    borderStyle_ = value;
    ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons value)
{
    borderIcons_ = value;
    ApplyWindowFlags();
}

void TForm::SetConstraints(const TSizeConstraints* value)
{
    if (value)
        constraints_->Assign(value);
}

// Bounds set through this method pass the constraints here, including those reported back from the
// window, so the model never takes a size outside them.
void TForm::SetBounds(int left, int top, int width, int height)
{
    TWinControl::SetBounds(left, top, constraints_->ClampWidth(width), constraints_->ClampHeight(height));
}

void TForm::SetVisible(bool value)
{
    if (value == Visible())
        return;
    TControl::SetVisible(value);
    if (ComponentState().testFlag(csLoading))
        return; // shown once it has been created
    if (value) {
        // OnShow runs before the widget is shown, so changes made by the handler are in place when
        // the window appears.
        DoShow();
        if (!Visible())
            return; // the show handler hid it again
        QWidget* widget = Peer();
        // Must follow OnShow, because centring uses the final width and height, and precede the
        // show calls so the window does not jump.
        PlaceOnFirstShow();
        {
            // The show calls make Qt send resize, move and state events. PeerEvent ignores these
            // while UpdatingPeer() holds, so they do not overwrite the model.
            PeerUpdate update(*this);
            if (windowState_ == wsMaximized)
                widget->showMaximized();
            else if (windowState_ == wsMinimized)
                widget->showMinimized();
            else
                widget->show();
        }
        widget->activateWindow();
        FocusFirstControl();
    } else {
        if (HasPeer()) {
            PeerUpdate update(*this);
            Peer()->hide();
        }
        DoHide();
    }
}

void TForm::BringToFrontAndActivate()
{
    if (!HasPeer())
        return;
    Peer()->raise();
    Peer()->activateWindow();
}

void TForm::PlaceOnFirstShow()
{
    if (shownOnce_)
        return;
    // Set before the position is tested, so a form is placed at most once and keeps the spot the
    // user moved it to when it is shown again.
    shownOnce_ = true;
    if (position_ != poScreenCenter && position_ != poDesktopCenter && position_ != poMainFormCenter
        && position_ != poOwnerFormCenter)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available area leaves out task bars and may not start at 0. In an area of 1920 by 1040
    // at (0, 0), a 320 by 240 form lands at left 800, top 400.
    const QRect area = screen->availableGeometry();
    SetBounds(area.left() + (area.width() - Width()) / 2, area.top() + (area.height() - Height()) / 2,
              Width(), Height());
}

void TForm::FocusFirstControl()
{
    // An active control that cannot take focus now, for instance because it is disabled, is
    // replaced by the first one FindNextControl offers. If there is none, focus stays where it is.
    if (!activeControl_ || !activeControl_->CanFocus())
        activeControl_ = FindNextControl(nullptr, true, true, false);
    if (activeControl_)
        activeControl_->Peer()->setFocus(Qt::ActiveWindowFocusReason);
}

void TForm::Close()
{
    // A modal form only gets a result here. ShowModal then wakes up and runs the close handlers in
    // CloseModal, so they are not asked twice.
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    const QPointer<TForm> alive(this);
    if (!CloseQuery() || !alive)
        return;
    // Hiding is the default; an OnClose handler changes it through the reference.
    TCloseAction action = caHide;
    DoClose(action);
    if (!alive)
        return; // a handler freed the form itself
    switch (action) {
    case caNone: break;
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    }
}

bool TForm::CloseQuery()
{
    // Without a handler the answer stays true and the form may close.
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Release()
{
    if (releasing_)
        return;
    releasing_ = true;
    // Deletion waits for the event loop, so a form can release itself from one of its own
    // handlers. The QPointer covers a form freed by other means in the meantime, and releasing_
    // keeps a second call from queuing again.
    QMetaObject::invokeMethod(
        qApp, [form = QPointer<TForm>(this)] {
            if (form)
                form->Free();
        },
        Qt::QueuedConnection);
}

void TForm::Free()
{
    // Runs while the object is still complete, so the OnDestroy handler can use the whole form;
    // inside the destructor the derived parts would already be gone.
    BeforeDestruction();
    delete this;
}

void TForm::BeforeDestruction()
{
    TWinControl::BeforeDestruction();
    DoDestroy();
}

int TForm::ShowModal()
{
    if (Visible() || modal_)
        throw EInvalidOperation("Cannot make a visible window modal");
    modal_ = true;
    modalResult_ = mrNone;
    const QPointer<TForm> alive(this);
    try {
        // With a hook installed, the hook supplies the answer and no event loop runs here. An
        // answer of mrNone leaves in place whatever result the handlers set.
        if (TModalHook hook = Application->ModalHook()) {
            Show();
            const int answer = hook(*this);
            if (!alive)
                return answer; // the hook freed the form
            if (answer != mrNone)
                modalResult_ = answer;
            // Copied before CloseModal, whose handlers may free the form and its fields with it.
            const int result = modalResult_;
            CloseModal();
            if (!alive)
                return result; // a close handler freed the form
        } else {
            // Set before Show, since Qt applies a change of modality only when the window is next
            // shown.
            Peer()->setWindowModality(Qt::ApplicationModal);
            Show();
            ModalLoop loop;
            modalLoop_ = &loop;
            // One pass per attempt to close. Say a button sets mrOk: the loop quits and CloseModal
            // asks the handlers. If OnClose answers caNone, the result is back at mrNone and the
            // loop runs again; otherwise mrOk stands and ends it. A form hidden by its own OnShow
            // never enters the loop.
            while (modalResult_ == mrNone && Visible()) {
                loop.Loop.exec();
                if (!alive)
                    return mrCancel; // freed while shown: nobody answered
                if (modalResult_ != mrNone) {
                    const int result = modalResult_;
                    CloseModal();
                    if (!alive)
                        return result; // a close handler freed the form
                }
            }
            modalLoop_ = nullptr;
            Peer()->setWindowModality(Qt::NonModal);
        }
    } catch (...) {
        // A freed form has no state left to restore. Otherwise the loop object is already gone
        // through unwinding, so the pointer to it must be cleared before Hide runs handlers.
        if (!alive)
            throw;
        modalLoop_ = nullptr;
        modal_ = false;
        Hide();
        throw;
    }
    modal_ = false;
    const int result = modalResult_;
    Hide();
    return result;
}

// Ends a modal show: OnCloseQuery and OnClose decide. caNone keeps a looping form open; the
// modal hook's answer always stands.
void TForm::CloseModal()
{
    const QPointer<TForm> alive(this);
    // A refused CloseQuery does not skip OnClose: the handler is called with caNone and may still
    // change it.
    TCloseAction action = CloseQuery() ? caHide : caNone;
    if (!alive)
        return;
    DoClose(action);
    if (!alive)
        return; // a handler freed the form itself
    // Under a hook modalLoop_ is null, so the result is not reset there.
    if (action == caNone && modalLoop_)
        modalResult_ = mrNone;
    else if (action == caFree)
        Release();
}

void TForm::SetModalResult(int value)
{
    modalResult_ = value;
    // Setting mrNone withdraws a result without waking the loop.
    if (value != mrNone && modalLoop_)
        modalLoop_->Loop.quit();
}

void TForm::FocusArrived(TWinControl* control)
{
    // Updated even when the rest is skipped, so the active control follows the real focus.
    // focusedControl_ instead tracks how far the exit and enter events have come.
    activeControl_ = control;
    if (control == focusedControl_)
        return;
    // A ticket for this move. A nested call or ControlRemoved raises the counter, and the
    // comparison after each handler then stops this outdated walk.
    const unsigned move = ++focusMoves_;
    const QPointer<TForm> alive(this);
    if (!focusedControl_)
        focusedControl_ = this;
    // Up the old chain to the common parent, then down the new one; a handler that moves the
    // focus again ends this move (the new one has started its own), as does one that frees the form.
    while (focusedControl_ && !focusedControl_->ContainsControl(control)) {
        TWinControl* leaving = focusedControl_;
        // Moved on before the handler runs, so a focus change made inside OnExit starts from the
        // parent and does not exit the same control twice.
        focusedControl_ = leaving->Parent();
        leaving->DoExit();
        if (!alive || move != focusMoves_)
            return;
    }
    if (!focusedControl_)
        focusedControl_ = this;
    // The loop above left focusedControl_ on an ancestor of the target. Each pass climbs from the
    // target to the child just below it and enters that. From edit1 in panel A to edit2 in panel B
    // the order is: exit edit1, exit A, enter B, enter edit2.
    while (focusedControl_ != control) {
        TWinControl* entering = control;
        while (entering->Parent() != focusedControl_)
            entering = entering->Parent();
        focusedControl_ = entering;
        entering->DoEnter();
        if (!alive || move != focusMoves_)
            return;
    }
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
}

void TForm::ActiveChanged(bool active)
{
    if (active)
        OnActivate(this);
    else
        OnDeactivate(this);
}

void TForm::WndProc(TMessage& message)
{
    // A posted or sent close message takes the same route as the user's close button and does not
    // reach the base class.
    if (message.Msg == WM_CLOSE) {
        Close();
        return;
    }
    TWinControl::WndProc(message);
}

void TForm::DoCreate() { OnCreate(this); }
void TForm::DoShow() { OnShow(this); }
void TForm::DoHide() { OnHide(this); }

void TForm::DoDestroy()
{
    // Keeps OnDestroy to a single call however often destruction is announced.
    if (destroyFired_)
        return;
    destroyFired_ = true;
    OnDestroy(this);
}

void TForm::DoClose(TCloseAction& action) { OnClose(this, action); }
void TForm::Resize() { OnResize(this); }

// The suggested parent is ignored: a form is a window of its own.
QWidget* TForm::CreatePeer(QWidget*)
{
    auto* widget = new QWidget(nullptr, Qt::Window);
    widget->setAutoFillBackground(true);
    return widget;
}

// Brings a new widget up to date with what the model collected before it existed. The window state
// is missing here because SetVisible applies it.
void TForm::PeerCreated()
{
    TWinControl::PeerCreated();
    PeerUpdate update(*this);
    Peer()->setWindowTitle(ToQString(Caption()));
    ApplyWindowFlags();
    ApplyConstraints();
}

void TForm::ApplyWindowFlags()
{
    if (!HasPeer())
        return;
    // CustomizeWindowHint switches off Qt's default decorations, so only the hints added below
    // appear. bsDialog with the system menu and minimize icons gets a title, a system menu and a
    // close button, but no minimize button.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    switch (borderStyle_) {
    case bsNone: flags |= Qt::FramelessWindowHint; break;
    case bsDialog: flags = Qt::Dialog | Qt::CustomizeWindowHint; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool | Qt::CustomizeWindowHint; break;
    default: break;
    }
    if (borderStyle_ != bsNone)
        flags |= Qt::WindowTitleHint;
    if (borderIcons_.testFlag(biSystemMenu))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (borderIcons_.testFlag(biMinimize) && borderStyle_ != bsDialog)
        flags |= Qt::WindowMinimizeButtonHint;
    if (borderIcons_.testFlag(biMaximize) && borderStyle_ != bsDialog)
        flags |= Qt::WindowMaximizeButtonHint;
    if (borderIcons_.testFlag(biHelp))
        flags |= Qt::WindowContextHelpButtonHint;
    QWidget* widget = Peer();
    // setWindowFlags hides the widget and may recreate the native window, so unchanged flags are
    // skipped and a window that was visible is shown again afterwards.
    if (widget->windowFlags() == flags)
        return;
    PeerUpdate update(*this);
    const bool shown = widget->isVisible();
    widget->setWindowFlags(flags);
    if (shown)
        widget->show();
}

void TForm::ApplyConstraints()
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    Peer()->setMinimumSize(constraints_->MinWidth(), constraints_->MinHeight());
    // Qt has no zero for "unlimited" and would squeeze the window to nothing, so 0 is turned into
    // its largest size.
    Peer()->setMaximumSize(constraints_->MaxWidth() > 0 ? constraints_->MaxWidth() : QWIDGETSIZE_MAX,
                           constraints_->MaxHeight() > 0 ? constraints_->MaxHeight() : QWIDGETSIZE_MAX);
}

bool TForm::PeerEvent(QEvent* event)
{
    QWidget* widget = Peer();
    switch (event->type()) {
    case QEvent::Close:
        // The user's close request: the model decides whether and how the window goes.
        event->ignore();
        Close();
        return true;
    case QEvent::Resize:
    case QEvent::Move:
        // Only changes from outside, such as the user dragging the frame, go back into the model;
        // echoes of the form's own updates are dropped.
        if (!UpdatingPeer())
            SetBounds(widget->x(), widget->y(), widget->width(), widget->height());
        break;
    case QEvent::WindowActivate:
        ActiveChanged(true);
        break;
    case QEvent::WindowDeactivate:
        ActiveChanged(false);
        break;
    case QEvent::WindowStateChange:
        if (!UpdatingPeer())
            windowState_ = widget->isMinimized()   ? wsMinimized
                           : widget->isMaximized() ? wsMaximized
                                                   : wsNormal;
        break;
    default:
        break;
    }
    return TWinControl::PeerEvent(event);
}

void TForm::BoundsChanged()
{
    TWinControl::BoundsChanged();
    // Position and size are compared with the last ones seen, so a pure move raises no OnResize
    // and a pure resize no WM_MOVE. While loading the values are recorded silently, so the loaded
    // bounds do not count as a change later.
    if (Left() != movedLeft_ || Top() != movedTop_) {
        movedLeft_ = Left();
        movedTop_ = Top();
        if (!ComponentState().testFlag(csLoading))
            Perform(WM_MOVE, 0, MakeLParam(Left(), Top()));
    }
    if (Width() != resizedWidth_ || Height() != resizedHeight_) {
        resizedWidth_ = Width();
        resizedHeight_ = Height();
        if (!ComponentState().testFlag(csLoading))
            Resize();
    }
}

void TForm::TextChanged()
{
    TWinControl::TextChanged();
    if (HasPeer())
        Peer()->setWindowTitle(ToQString(Caption()));
}

// Drops references to the removed control and to anything inside it, since the active control may
// sit several levels deeper.
void TForm::ControlRemoved(TControl* control)
{
    const auto inside = [control](const TControl* c) {
        for (; c; c = c->Parent())
            if (c == control)
                return true;
        return false;
    };
    if (inside(activeControl_))
        activeControl_ = nullptr;
    if (inside(focusedControl_)) {
        focusedControl_ = nullptr;
        // Stops a FocusArrived walk that is in progress and could still be heading for the removed
        // control.
        ++focusMoves_;
    }
}

void TForm::ChildFocusRequested(TWinControl* control)
{
    // An inactive form only remembers the request; FocusFirstControl uses it at the next show.
    if (!Active())
        activeControl_ = control;
}

// Climbs to the outermost parent and returns it only if it is a form. A control without a parent
// that is no form gives null, and a form placed inside another control yields the outer form.
TForm* GetParentForm(const TControl* control)
{
    if (!control)
        return nullptr;
    while (control->Parent())
        control = control->Parent();
    return const_cast<TForm*>(qobject_cast<const TForm*>(control));
}

// ---- TApplication ---------------------------------------------------------------------------

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner)
{
    // A filter on the QApplication object sees events before their receivers do, which lets the
    // key and hint handling come ahead of the widgets.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
    SetUICodePage(GetACP() == 950 ? "950" : "936");
}

TApplication::~TApplication()
{
    // qApp may already be null during shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::string TApplication::ExeName() const
{
    return FromQString(QCoreApplication::applicationFilePath());
}

std::string TApplication::Title() const { return FromQString(QGuiApplication::applicationDisplayName()); }

void TApplication::SetTitle(const std::string& value)
{
    QGuiApplication::setApplicationDisplayName(ToQString(value));
}

void TApplication::SetUICodePage(const std::string& codePage)
{
    const QString family = codePage == "950" ? QStringLiteral("Noto Sans CJK TC") : QStringLiteral("Noto Sans CJK SC");
    // Set as the fallback as well as the application font, because TScreen takes its font names
    // from the fallback.
    SetFallbackFontFamily(family);
    QFont font = QApplication::font();
    font.setFamilies({family});
    QApplication::setFont(font);
}

std::string TApplication::FontFamily() const { return FromQString(FallbackFontFamily()); }

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    TMsgDlgType type = mtCustom;
    // The flags hold two separate fields: bits 4 to 7 choose the icon, bits 0 to 3 the buttons.
    // MB_YESNO | MB_ICONQUESTION is 0x24, so 0x20 gives mtConfirmation and 0x04 gives Yes and No.
    // Unknown values fall back to no special type and a single OK button.
    switch (flags & 0xF0) {
    case MB_ICONERROR: type = mtError; break;
    case MB_ICONQUESTION: type = mtConfirmation; break;
    case MB_ICONWARNING: type = mtWarning; break;
    case MB_ICONINFORMATION: type = mtInformation; break;
    default: break;
    }
    TMsgDlgButtons buttons = mbOK;
    switch (flags & 0x0F) {
    case MB_OKCANCEL: buttons = TMsgDlgButtons(mbOK) | mbCancel; break;
    case MB_ABORTRETRYIGNORE: buttons = TMsgDlgButtons(mbAbort) | mbRetry | mbIgnore; break;
    case MB_YESNOCANCEL: buttons = TMsgDlgButtons(mbYes) | mbNo | mbCancel; break;
    case MB_YESNO: buttons = TMsgDlgButtons(mbYes) | mbNo; break;
    case MB_RETRYCANCEL: buttons = TMsgDlgButtons(mbRetry) | mbCancel; break;
    default: break;
    }
    TForm* dialog = CreateMessageDialog(text, type, buttons);
    dialog->SetCaption(caption);
    return ShowModalAndFree(dialog); // the modal results are the box's button IDs
}

void TApplication::ShowException(const std::exception& error)
{
    MessageBox(error.what(), Title(), MB_OK | MB_ICONERROR);
}

bool TApplication::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return HandleKey(watched, event);
    case QEvent::ToolTip:
        return HandleToolTip(watched, event);
    default:
        return false;
    }
}

// Keys reach this filter once per widget on their way up the parent chain; only the first
// receiver counts (a widget above the focus widget sees the same key the focus widget had).
bool TApplication::HandleKey(QObject* receiver, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    // The replacement key sent at the end of this method passes through the filter again and must
    // go straight to the widget.
    if (!widget || resending_)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // Two signs of a key on its way up: the same event object arriving at the parent of the last
    // receiver, or a receiver that is an ancestor of the focus widget. The receiver is remembered
    // in either case, so a chain of several parents is recognized step by step.
    const bool propagated = (event == lastKeyEvent_ && lastKeyReceiver_
                             && widget == static_cast<QWidget*>(lastKeyReceiver_.data())->parentWidget())
                            || (focus && widget != focus && widget->isAncestorOf(focus));
    lastKeyEvent_ = event;
    lastKeyReceiver_ = widget;
    if (propagated)
        return false;
    TControl* found = TControl::FromPeer(widget);
    // Only a TWinControl handles keys, so anything else passes them to its nearest such parent.
    while (found && !qobject_cast<TWinControl*>(found))
        found = found->Parent();
    if (!found)
        return false;
    QPointer<TWinControl> control = static_cast<TWinControl*>(found);
    auto* key = static_cast<QKeyEvent*>(event);
    const TShiftState shift = ShiftStateOf(key->modifiers());
    uint16_t code = VirtualKeyOf(key->key());
    // A control freed by its handler counts as handled; otherwise Qt would go on delivering to a
    // widget that no longer exists.
    if (event->type() == QEvent::KeyRelease)
        return code != 0 && (control->DoKeyUp(code, shift) || !control);
    if (code != 0 && control->DoKeyDown(code, shift))
        return true;
    if (!control)
        return true; // a handler freed the control
    TForm* form = GetParentForm(control);
    // Tab moves the focus unless the control wants the key for itself or Ctrl or Alt is held;
    // Shift reverses the direction. When the form itself has the key, the search starts without a
    // current control.
    if (form && code == VK_TAB && !(shift & (ssCtrl | ssAlt)) && !control->WantsKey(code, shift)) {
        form->SelectNext(control == form ? nullptr : control.data(), !(shift & ssShift), true);
        return true;
    }
    if (form && (code == VK_RETURN || code == VK_ESCAPE) && !control->WantsKey(code, shift)
        && form->DialogKey(code, shift))
        return true;
    // Character handling is limited to one UTF-16 unit from 1 to 127, since DoKeyPress works on a
    // char. A character such as 成 (U+6210) goes to the widget untouched.
    const QString text = key->text();
    if (text.size() != 1 || text[0].unicode() == 0 || text[0].unicode() >= 128)
        return false;
    const char typed = static_cast<char>(text[0].unicode());
    char changed = typed;
    if (control->DoKeyPress(changed) || !control)
        return true; // swallowed, or a handler freed the control and its widget
    if (changed == typed)
        return false;
    // A handler replaced the character: the widget gets the new one instead.
    QKeyEvent replaced(key->type(), key->key(), key->modifiers(), QString(QChar(changed)),
                       key->isAutoRepeat(), static_cast<quint16>(key->count()));
    resending_ = true;
    QCoreApplication::sendEvent(widget, &replaced);
    resending_ = false;
    return true;
}

bool TApplication::HandleToolTip(QObject* receiver, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    TControl* control = widget ? TControl::FromPeer(widget) : nullptr;
    if (!control)
        return false;
    const QPoint global = static_cast<QHelpEvent*>(event)->globalPos();
    const std::string hint = GetShortHint(control->HintAt(control->ScreenToClient({global.x(), global.y()})));
    if (showHint_ && control->ShowHint() && !hint.empty())
        QToolTip::showText(global, ToQString(hint), widget, QRect(),
                           hintHidePause_);
    else
        QToolTip::hideText();
    // Consumed even without a hint, so Qt does not add a tooltip of its own for a widget that
    // belongs to a control.
    return true;
}

void TApplication::FocusChanged(QWidget* now)
{
    TControl* found = now ? TControl::FromPeer(now) : nullptr;
    while (found && !qobject_cast<TWinControl*>(found))
        found = found->Parent();
    // Focus leaving the application or going to a foreign widget sends no exit events; the form
    // keeps its last focused control.
    if (!found)
        return;
    if (TForm* form = GetParentForm(found))
        form->FocusArrived(static_cast<TWinControl*>(found));
}

// ---- TScreen --------------------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner)
    : TComponent(AOwner), iconFont_(std::make_unique<TFont>()), hintFont_(std::make_unique<TFont>()),
      menuFont_(std::make_unique<TFont>())
{
    // Naming the fonts through Application creates that object if needed, so it exists before the
    // first screen does.
    for (TFont* font : {iconFont_.get(), hintFont_.get(), menuFont_.get()}) {
        font->SetName(Application->FontFamily());
        font->SetHeight(-12);
    }
}

TScreen::~TScreen()
{
    // Takes back the one override SetCursor may have left on Qt's stack.
    if (cursor_ != crDefault)
        QGuiApplication::restoreOverrideCursor();
}

TForm* TScreen::Forms(int index) const
{
    if (index < 0 || index >= FormCount())
        throw EInvalidOperation("Form index out of bounds (" + std::to_string(index) + ")");
    return forms_[static_cast<size_t>(index)];
}

TForm* TScreen::ActiveForm() const
{
    QWidget* window = QApplication::activeWindow();
    // Null when another application is active or the active window is not a form.
    return window ? qobject_cast<TForm*>(TControl::FromPeer(window)) : nullptr;
}

TWinControl* TScreen::ActiveControl() const
{
    TForm* form = ActiveForm();
    return form ? form->ActiveControl() : nullptr;
}

TStrings* TScreen::Fonts()
{
    // Built on the first call and kept, so families installed later do not show up. The screen
    // owns the list.
    if (!fonts_) {
        fonts_ = std::make_unique<TStringList>();
        QStringList families = QFontDatabase::families();
        families.sort(Qt::CaseInsensitive);
        for (const QString& family : families)
            fonts_->Add(FromQString(family));
    }
    return fonts_.get();
}

void TScreen::SetCursor(TCursor value)
{
    if (value == cursor_)
        return;
    // Qt stacks override cursors, so the old one is removed before a new one is set and at most
    // one of ours is there. Default to hourglass pushes, hourglass to another pops and pushes, and
    // back to default only pops.
    if (cursor_ != crDefault)
        QGuiApplication::restoreOverrideCursor();
    cursor_ = value;
    if (cursor_ != crDefault)
        QGuiApplication::setOverrideCursor(QCursor(ToQtCursor(cursor_)));
}

int TScreen::Width() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

int TScreen::Height() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

void TScreen::AddForm(TForm* form) { forms_.push_back(form); }

// Does nothing for a form that is not in the list. The later forms move down one index, so a loop
// over Forms that frees them should run backwards.
void TScreen::RemoveForm(TForm* form) { forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end()); }

} // namespace kv
