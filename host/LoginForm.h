#pragma once
// The login dialog: company, user and password. "Log in" hands the three texts to the check;
// a refused login shows the reason on the dialog, empties the password and keeps the dialog
// open, so the user can try again or cancel.
#include "host/Login.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <functional>
#include <optional>
#include <string>

namespace kv {

class TfrmLogin : public TForm {
    Q_OBJECT
    Q_PROPERTY(kv::TEdit* edCompany MEMBER edCompany DESIGNABLE false)
    Q_PROPERTY(kv::TEdit* edUser MEMBER edUser DESIGNABLE false)
    Q_PROPERTY(kv::TEdit* edPassword MEMBER edPassword DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblMessage MEMBER lblMessage DESIGNABLE false)
    Q_PROPERTY(kv::TButton* btnOk MEMBER btnOk DESIGNABLE false)
public:
    /// Checks company, user and password; raises an exception whose message tells why a
    /// login is refused.
    using TCheck = std::function<TLoginContext(const std::string& company, const std::string& user,
                                               const std::string& password)>;

    explicit TfrmLogin(TComponent* AOwner);

    /// The check "Log in" runs.
    void SetCheck(TCheck check) { check_ = std::move(check); }
    /// The login accepted, once the dialog closed with mrOk.
    const std::optional<TLoginContext>& Accepted() const { return accepted_; }

    Q_INVOKABLE void btnOkClick(kv::TObject* Sender);

    TEdit* edCompany = nullptr;
    TEdit* edUser = nullptr;
    TEdit* edPassword = nullptr;
    TLabel* lblMessage = nullptr;
    TButton* btnOk = nullptr;

private:
    TCheck check_;
    std::optional<TLoginContext> accepted_;
};

/// Shows the login dialog prefilled with the texts and returns the accepted login, or nothing
/// when the user cancelled.
std::optional<TLoginContext> ShowLoginDialog(const TfrmLogin::TCheck& check, const std::string& company,
                                             const std::string& user, const std::string& password);

} // namespace kv
