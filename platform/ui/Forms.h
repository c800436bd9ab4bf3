#pragma once
// Forms, the application and the screen.
//
// A form is a top-level window. It reads its form descriptions when it is made (base class
// first), then fires OnCreate. Focus moves inside a form fire OnExit up the old control's parent
// chain to the common parent, then OnEnter down the new one, then send the form
// CM_FOCUSCHANGED. Keys go to the form as dialog keys first, unless the focused control wants
// them: Tab moves the focus, Enter and Escape click the default and the cancel button when there
// is one; a key the form takes fires no key event. Other keys fire OnKeyDown and, when they type
// a character, OnKeyPress, the form's first when KeyPreview is set (an application-wide event
// filter sees them before any widget); a key swallowed in OnKeyDown still types its character
// unless OnKeyPress clears it. ShowModal hands the form to the application's modal hook when one
// is set (tests and scripts answer dialogs that way, without a nested loop); otherwise it runs a
// nested Qt event loop until ModalResult is set.
#include "platform/ui/Controls.h"
#include "platform/ui/Strings.h"

#include <QtCore/QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QKeyEvent;

namespace kv {

class TForm;

/// A form's answer from ShowModal: the pressed button.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

/// Sent to a form (WParam 0, LParam the control) after focus moved to a control of it.
constexpr unsigned CM_FOCUSCHANGED = 0xB007;

namespace FormsTypes {
Q_NAMESPACE

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
Q_ENUM_NS(TWindowState)

/// Where a form appears when it is first shown.
enum TPosition {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
    poMainFormCenter, poOwnerFormCenter
};
Q_ENUM_NS(TPosition)

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
Q_ENUM_NS(TFormBorderStyle)

enum TBorderIcon { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4, biHelp = 0x8 };
Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
Q_FLAG_NS(TBorderIcons)

} // namespace FormsTypes
using namespace FormsTypes;

/// Smallest and largest size of a form; 0 is no limit.
class TSizeConstraints : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int MaxHeight READ MaxHeight WRITE SetMaxHeight)
    Q_PROPERTY(int MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(int MinHeight READ MinHeight WRITE SetMinHeight)
    Q_PROPERTY(int MinWidth READ MinWidth WRITE SetMinWidth)
public:
    explicit TSizeConstraints(QObject* parent = nullptr) : TPersistent(parent) {}
    int MaxHeight() const { return maxHeight_; }
    int MaxWidth() const { return maxWidth_; }
    int MinHeight() const { return minHeight_; }
    int MinWidth() const { return minWidth_; }
    void SetMaxHeight(int value) { maxHeight_ = value; Changed(); }
    void SetMaxWidth(int value) { maxWidth_ = value; Changed(); }
    void SetMinHeight(int value) { minHeight_ = value; Changed(); }
    void SetMinWidth(int value) { minWidth_ = value; Changed(); }
    /// The width and height clamped to the limits.
    int ClampWidth(int width) const;
    int ClampHeight(int height) const;
    void Assign(const TPersistent* source) override;

    TNotifyEvent OnChange;

private:
    void Changed() { OnChange(this); }
    int maxHeight_ = 0;
    int maxWidth_ = 0;
    int minHeight_ = 0;
    int minWidth_ = 0;
};

class TForm : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ GetText WRITE SetText)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
    Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE SetKeyPreview)
    Q_PROPERTY(kv::TWinControl* ActiveControl READ ActiveControl WRITE SetActiveControl)
    Q_PROPERTY(kv::TWindowState WindowState READ WindowState WRITE SetWindowState)
    Q_PROPERTY(kv::TPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(kv::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(kv::TBorderIcons BorderIcons READ BorderIcons WRITE SetBorderIcons)
    Q_PROPERTY(kv::TSizeConstraints* Constraints READ Constraints WRITE SetConstraints)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult DESIGNABLE false)
    Q_PROPERTY(bool Scaled READ Scaled WRITE SetScaled)
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)
    Q_PROPERTY(int TextHeight READ TextHeight WRITE SetTextHeight)
    Q_PROPERTY(kv::TNotifyEvent OnCreate MEMBER OnCreate)
    Q_PROPERTY(kv::TNotifyEvent OnShow MEMBER OnShow)
    Q_PROPERTY(kv::TNotifyEvent OnHide MEMBER OnHide)
    Q_PROPERTY(kv::TNotifyEvent OnDestroy MEMBER OnDestroy)
    Q_PROPERTY(kv::TNotifyEvent OnResize MEMBER OnResize)
    Q_PROPERTY(kv::TNotifyEvent OnActivate MEMBER OnActivate)
    Q_PROPERTY(kv::TNotifyEvent OnDeactivate MEMBER OnDeactivate)
    Q_PROPERTY(kv::TCloseEvent OnClose MEMBER OnClose)
    Q_PROPERTY(kv::TCloseQueryEvent OnCloseQuery MEMBER OnCloseQuery)
public:
    /// A hidden form; descendants are made with Create<T>(owner) or by class name so that
    /// their descriptions are read.
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    /// Reads the form's descriptions (base class first) and fires OnCreate.
    void AfterConstruction() override;

    std::string Caption() const { return GetText(); }
    void SetCaption(const std::string& value) { SetText(value); }

    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool value) { keyPreview_ = value; }

    /// The control that has (or gets, when the form is activated) the focus.
    TWinControl* ActiveControl() const { return activeControl_; }
    /// Focuses control when the form is active, else only records it. Raises
    /// EInvalidOperation for a control of another form or one that cannot take the focus.
    void SetActiveControl(TWinControl* control);
    /// Whether the form's window is the active one.
    bool Active() const;

    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState value);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition value) { position_ = value; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons value);
    TSizeConstraints* Constraints() const { return constraints_.get(); }
    void SetConstraints(const TSizeConstraints* value);
    /// Keeps the size inside Constraints.
    void SetBounds(int left, int top, int width, int height) override;
    /// Descriptions store these; the runtime never rescales a form.
    bool Scaled() const { return scaled_; }
    void SetScaled(bool value) { scaled_ = value; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int value) { pixelsPerInch_ = value; }
    int TextHeight() const { return textHeight_; }
    void SetTextHeight(int value) { textHeight_ = value; }

    /// Shows (hides) the form; OnShow (OnHide) fires when the visibility changes.
    void SetVisible(bool value) override;
    /// Brings the form to the front and activates it.
    void BringToFrontAndActivate();

    /// Asks to close: a modal form gets ModalResult mrCancel; any other runs OnCloseQuery and
    /// OnClose (default action caHide) and then hides, minimises or releases the form.
    void Close();
    /// Whether OnCloseQuery lets the form close.
    virtual bool CloseQuery();
    /// Frees the form once the handlers running now have returned.
    void Release();
    /// Fires OnDestroy and frees the form at once. Prefer it (or Release, or freeing the owner)
    /// to delete: OnDestroy then runs while the whole descendant still exists.
    void Free();
    /// Fires OnDestroy (once), before the form is freed by Free or by its owner.
    void BeforeDestruction() override;

    /// Shows the form modally and returns its ModalResult (see the top of this header).
    /// Raises EInvalidOperation "Cannot make a visible window modal" for a visible form.
    /// A form freed while shown returns the hook's answer, or mrCancel from the modal loop.
    virtual int ShowModal();
    int ModalResult() const { return modalResult_; }
    /// Setting a result other than mrNone ends a modal loop.
    void SetModalResult(int value);
    bool Modal() const { return modal_; }

    bool IsForm() const override { return true; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnResize;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    /// Called by the application when the keyboard focus arrived at control, a control of
    /// this form: runs the exit and enter chains.
    void FocusArrived(TWinControl* control);
    /// Called by the application when the form's window became active or inactive.
    void ActiveChanged(bool active);

protected:
    /// Handles WM_CLOSE (Close); descendants add their user messages and call this one.
    void WndProc(TMessage& message) override;
    virtual void DoCreate();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoDestroy();
    virtual void DoClose(TCloseAction& action);
    /// Fires OnResize; runs when the size changed (a move sends the form WM_MOVE instead).
    virtual void Resize();
    bool PreviewsKeys() const override { return keyPreview_; }
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;
    bool PeerEvent(QEvent* event) override;
    void BoundsChanged() override;
    void TextChanged() override;
    void ControlRemoved(TControl* control) override;
    void ChildFocusRequested(TWinControl* control) override;

private:
    void ApplyWindowFlags();
    void ApplyConstraints();
    void PlaceOnFirstShow();
    void CloseModal();
    void FocusFirstControl();

    bool keyPreview_ = false;
    TWinControl* activeControl_ = nullptr;
    TWinControl* focusedControl_ = nullptr;
    unsigned focusMoves_ = 0;
    TWindowState windowState_ = wsNormal;
    TPosition position_ = poDesigned;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = TBorderIcons(biSystemMenu) | biMinimize | biMaximize;
    std::unique_ptr<TSizeConstraints> constraints_;
    int movedLeft_ = 0;
    int movedTop_ = 0;
    int resizedWidth_ = -1;
    int resizedHeight_ = -1;
    bool scaled_ = true;
    int pixelsPerInch_ = 96;
    int textHeight_ = 13;
    int modalResult_ = mrNone;
    bool modal_ = false;
    bool shownOnce_ = false;
    bool destroyFired_ = false;
    bool releasing_ = false;
    struct ModalLoop;
    ModalLoop* modalLoop_ = nullptr;
};

/// The form that control is on (its top parent when that is a form), or nullptr.
TForm* GetParentForm(const TControl* control);

/// The modal hook: answers a form's ShowModal with a modal result. It may set controls and
/// click buttons; mrNone means "the ModalResult the form has now".
using TModalHook = std::function<int(TForm& form)>;

/// Flags of MessageBox (the buttons and the icon), and its answers.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

/// The running program: its message loop, hints, modal hook and message boxes. One exists per
/// process (Application); it needs the QApplication to exist.
class TApplication : public TComponent {
    Q_OBJECT
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    /// Handles the events waiting in the queue (posted messages included) and returns.
    void ProcessMessages();

    /// How long a hint stays up, in milliseconds (2500 at first).
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int value) { hintHidePause_ = value; }
    /// Whether any hint pops up.
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value) { showHint_ = value; }

    TModalHook ModalHook() const { return modalHook_; }
    /// Sets (or with nullptr clears) the modal hook.
    void SetModalHook(TModalHook hook) { modalHook_ = std::move(hook); }

    /// The program file's full path.
    std::string ExeName() const;
    std::string Title() const;
    void SetTitle(const std::string& value);

    /// The interface code page ("936", "950", "437") chooses the face that Chinese text is
    /// drawn with: "Noto Sans CJK TC" for 950, "Noto Sans CJK SC" otherwise. At start it follows
    /// the system code page.
    void SetUICodePage(const std::string& codePage);
    /// The application's default font face.
    std::string FontFamily() const;

    /// A message box with the text, caption and MB_ flags; returns the ID of the pressed button.
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags = MB_OK);
    /// Shows an exception's message in an error box.
    void ShowException(const std::exception& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(QObject* receiver, QEvent* event);
    void NoteKeyWish(QObject* receiver, QEvent* event);
    bool WantedKey(TWinControl& control, const QKeyEvent& key, uint16_t code, TShiftState shift);
    bool HandleTypedChar(QWidget& widget, QKeyEvent& key, QPointer<TWinControl>& control, bool keyDownSwallowed);
    bool HandleToolTip(QObject* receiver, QEvent* event);
    void FocusChanged(QWidget* now);

    int hintHidePause_ = 2500;
    bool showHint_ = true;
    TModalHook modalHook_;
    // What the focused control wanted of a dialog key when Qt announced the key.
    struct KeyWish {
        QPointer<TWinControl> Control;
        int Key = 0;
        unsigned long long Timestamp = 0;
        bool Wants = false;
    };
    KeyWish keyWish_;
    const QEvent* lastKeyEvent_ = nullptr;
    QPointer<QObject> lastKeyReceiver_;
    bool resending_ = false;
};

/// The screen: its forms, fonts and cursor.
class TScreen : public TComponent {
    Q_OBJECT
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;

    /// Every live form in creation order.
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TForm* Forms(int index) const;
    /// The form whose window is active, or nullptr.
    TForm* ActiveForm() const;
    /// The active form's ActiveControl, or nullptr.
    TWinControl* ActiveControl() const;

    /// The installed font faces, sorted.
    TStrings* Fonts();
    TFont* IconFont() const { return iconFont_.get(); }
    TFont* HintFont() const { return hintFont_.get(); }
    TFont* MenuFont() const { return menuFont_.get(); }

    /// The cursor over every window: anything but crDefault overrides the controls' cursors
    /// (crHourGlass shows the wait cursor) until crDefault is set again.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value);

    int Width() const;
    int Height() const;

private:
    friend class TForm;
    void AddForm(TForm* form);
    void RemoveForm(TForm* form);

    std::vector<TForm*> forms_;
    std::unique_ptr<TStringList> fonts_;
    std::unique_ptr<TFont> iconFont_;
    std::unique_ptr<TFont> hintFont_;
    std::unique_ptr<TFont> menuFont_;
    TCursor cursor_ = crDefault;
};

/// Access to the process's application and screen objects, made on first use.
struct TApplicationRef {
    TApplication* operator->() const;
    TApplication& operator*() const { return *operator->(); }
};
struct TScreenRef {
    TScreen* operator->() const;
    TScreen& operator*() const { return *operator->(); }
};
inline constexpr TApplicationRef Application{};
inline constexpr TScreenRef Screen{};

} // namespace kv

Q_DECLARE_OPERATORS_FOR_FLAGS(kv::TBorderIcons)
