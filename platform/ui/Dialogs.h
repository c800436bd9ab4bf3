#pragma once
// Message dialogs: forms made without being shown, so that callers can rename the buttons and
// change fonts and caption before ShowModal. The parts are named: the buttons "Yes", "No", "OK",
// "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help", the icon "Image"
// and the text label "Message". Every dialog is shown with ShowModal, so the application's modal
// hook answers it when one is set.
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <memory>
#include <string>

namespace kv {

namespace DialogsTypes {
Q_NAMESPACE

/// The kind of message: its icon and default caption (mtCustom: no icon, the application title).
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
Q_ENUM_NS(TMsgDlgType)

enum TMsgDlgBtn {
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbAll = 0x80,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_FLAG_NS(TMsgDlgButtons)

} // namespace DialogsTypes
using namespace DialogsTypes;

} // namespace kv

Q_DECLARE_OPERATORS_FOR_FLAGS(kv::TMsgDlgButtons)

namespace kv {

inline constexpr TMsgDlgButtons mbYesNoCancel = TMsgDlgButtons(mbYes) | mbNo | mbCancel;
inline constexpr TMsgDlgButtons mbOKCancel = TMsgDlgButtons(mbOK) | mbCancel;
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = TMsgDlgButtons(mbAbort) | mbRetry | mbIgnore;

/// The icon of a message dialog: the style's standard picture for the message type.
class TMessageIcon : public TGraphicControl {
    Q_OBJECT
public:
    explicit TMessageIcon(TComponent* AOwner);
    TMsgDlgType DlgType() const { return type_; }
    void SetDlgType(TMsgDlgType value);

protected:
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;

private:
    void ApplyToPeer();
    TMsgDlgType type_ = mtCustom;
};

/// The form of a message dialog.
class TMessageForm : public TForm {
    Q_OBJECT
public:
    explicit TMessageForm(TComponent* AOwner);
    /// The label that shows the message.
    TLabel* Message() const { return message_; }

private:
    friend TForm* CreateMessageDialog(const std::string&, TMsgDlgType, TMsgDlgButtons);
    TLabel* message_ = nullptr;
};

/// Frees a form with TForm::Free when the pointer goes.
struct TFormFree {
    void operator()(TForm* form) const { form->Free(); }
};
using TFormPtr = std::unique_ptr<TForm, TFormFree>;

/// Shows the form modally, frees it afterwards (unless the modal hook or one of its handlers
/// already has) and returns its modal result. For dialogs made just to be answered.
int ShowModalAndFree(TForm* form);

/// A message dialog for the text, of that type, with those buttons (in the platform's order:
/// Yes, No, OK, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll, Help), laid out and not
/// shown. OK (else Yes, else Retry) is the default button; Cancel (else No, else OK) answers
/// Escape. The caller owns the form.
TForm* CreateMessageDialog(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons);
/// Shows a message dialog and returns the modal result of the pressed button.
int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons);
/// A dialog with the text and OK, captioned with the application's title.
void ShowMessage(const std::string& msg);

} // namespace kv
