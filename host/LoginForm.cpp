/*
 * Runs the login dialog around a check supplied by the caller. ShowLoginDialog creates the form,
 * sets the check and the texts, and shows it modally; btnOkClick runs the check and closes the
 * dialog only when it returns a login.
 */
#include "host/LoginForm.h"

#include "platform/ui/Dialogs.h"

#include <exception>

namespace kv {

TfrmLogin::TfrmLogin(TComponent* AOwner) : TForm(AOwner) {}

void TfrmLogin::btnOkClick(TObject*)
{
    try {
        accepted_ = check_(edCompany->Text(), edUser->Text(), edPassword->Text());
    } catch (const std::exception& error) {
        // Drops a login accepted earlier, so Accepted() cannot hold one after a refusal. No modal
        // result is set on this path, which keeps the dialog open.
        accepted_.reset();
        lblMessage->SetCaption(error.what());
        edPassword->Clear();
        if (edPassword->CanFocus())
            edPassword->SetFocus();
        return;
    }
    SetModalResult(mrOk);
}

namespace {

// The control to start in: the first empty edit, or the button when all are filled.
TWinControl* FirstToFill(const TfrmLogin& login, const std::string& company, const std::string& user,
                         const std::string& password)
{
    if (company.empty())
        return login.edCompany;
    if (user.empty())
        return login.edUser;
    if (password.empty())
        return login.edPassword;
    return login.btnOk;
}

} // namespace

std::optional<TLoginContext> ShowLoginDialog(const TfrmLogin::TCheck& check, const std::string& company,
                                             const std::string& user, const std::string& password)
{
    TFormPtr form(Create<TfrmLogin>(nullptr));
    auto& login = static_cast<TfrmLogin&>(*form);
    login.SetCheck(check);
    login.edCompany->SetText(company);
    login.edUser->SetText(user);
    login.edPassword->SetText(password);
    login.SetActiveControl(FirstToFill(login, company, user, password));
    if (login.ShowModal() != mrOk)
        return std::nullopt;
    // The return value is a copy, made before the form goes out of scope.
    return login.Accepted();
}

} // namespace kv
