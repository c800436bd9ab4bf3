// The login against the demo databases: who may log in, what a refusal says, that a refused
// login writes nothing, and the login dialog as the user answers it.
#include "host/Login.h"
#include "host/LoginForm.h"

#include "DemoInstallation.h"

#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// LogIn is tested directly with accepted and refused credentials, and then through the login
// dialog, where a modal hook takes the place of the user. A refusal arrives as an ELoginError
// whose message is compared word for word. The dialog is handed a check function that calls the
// same LogIn, so its tests also run against real rows. Each test has a demo installation of its
// own, so a company or user made inactive in one test stays active in the others.
erpdb::TConnectionSettings SettingsOf(const kvtest::DemoInstallation& demo)
{
    erpdb::TConnectionSettings settings;
    settings.Folder = demo.DataFolder();
    return settings;
}

TEST(Login, GivesTheCompanysDatabaseForCodesInAnyCase)
{
    kvtest::DemoInstallation demo;
    // Blanks around the company and lower case in the codes are accepted: " demo " gives DEMO and
    // "cost01" gives COST01. The password gets no such leniency, as the refusal of "Admin" for
    // ADMIN below shows.
    const TLoginContext login = LogIn(SettingsOf(demo), " demo ", "cost01", "cost01");
    EXPECT_EQ(login.CompanyCode, "DEMO");
    EXPECT_EQ(login.UserCode, "COST01");
    EXPECT_EQ(login.DbName, "DEMO");
}

struct Refusal {
    const char* Name;
    const char* Company;
    const char* User;
    const char* Password;
    const char* Message;
};

class LoginRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(LoginRefused, SaysWhyAndWritesNothing)
{
    kvtest::DemoInstallation demo;
    const std::string before = demo.DatabaseBytes();
    const Refusal& row = GetParam();
    try {
        LogIn(SettingsOf(demo), row.Company, row.User, row.Password);
        // FAIL returns from the test at once, so the comparison of the database bytes is reached
        // only after a refusal.
        FAIL() << "logged in";
    } catch (const ELoginError& error) {
        EXPECT_EQ(error.Message(), row.Message);
    }
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both database images when they
    // differ.
    EXPECT_TRUE(demo.DatabaseBytes() == before);
}

// A wrong password and an unknown user give the same message, so it does not tell which of the two
// was wrong. An unknown company is named.
INSTANTIATE_TEST_SUITE_P(
    Logins, LoginRefused,
    ::testing::Values(Refusal{"WrongPassword", "DEMO", "ADMIN", "Admin", "The user code or the password is not correct"},
                      Refusal{"EmptyPassword", "DEMO", "ADMIN", "", "The user code or the password is not correct"},
                      Refusal{"UnknownUser", "DEMO", "NOBODY", "admin", "The user code or the password is not correct"},
                      Refusal{"AnotherUsersPassword", "DEMO", "PROD01", "admin",
                              "The user code or the password is not correct"},
                      Refusal{"UnknownCompany", "ACME", "ADMIN", "admin", "The company ACME does not exist"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.Name); });

struct Inactive {
    const char* Name;
    const char* Statement;
    const char* User;
    const char* Password;
    const char* Message;
};

class LoginOfInactive : public ::testing::TestWithParam<Inactive> {};

TEST_P(LoginOfInactive, IsRefused)
{
    kvtest::DemoInstallation demo;
    // The connection is a temporary that is gone at the end of this statement, before LogIn opens
    // the same folder.
    erpdb::TConnection::OpenFolder(demo.DataFolder())->Execute(GetParam().Statement);
    try {
        LogIn(SettingsOf(demo), "DEMO", GetParam().User, GetParam().Password);
        FAIL() << "logged in";
    } catch (const ELoginError& error) {
        EXPECT_EQ(error.Message(), GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LoginOfInactive,
    ::testing::Values(Inactive{"Company", "UPDATE ADMMC SET MC005 = 'N' WHERE MC001 = 'DEMO'", "ADMIN", "admin",
                               "The company DEMO is not active"},
                      Inactive{"User", "UPDATE KVCMA SET MA009 = 'N' WHERE MA001 = 'PROD01'", "PROD01", "prod01",
                               "The user PROD01 is not active"},
                      // Whether a user is active is told only to who knows the password.
                      Inactive{"UserWithWrongPassword", "UPDATE KVCMA SET MA009 = 'N' WHERE MA001 = 'PROD01'", "PROD01",
                               "x", "The user code or the password is not correct"}),
    [](const ::testing::TestParamInfo<Inactive>& info) { return std::string(info.param.Name); });

// Answers the login dialog through the modal hook, as a user would type and click.
class LoginDialog : public ::testing::Test {
protected:
    // Application outlives the test, while the hooks capture the test's local variables by
    // reference. A hook left in place would be called with dangling references by the next modal
    // form.
    ~LoginDialog() override { Application->SetModalHook(nullptr); }

    // The returned function refers to this fixture's installation, so it must not be kept beyond
    // the test.
    TfrmLogin::TCheck Check()
    {
        return [this](const std::string& company, const std::string& user, const std::string& password) {
            return LogIn(SettingsOf(demo_), company, user, password);
        };
    }

    kvtest::DemoInstallation demo_;
};

TEST_F(LoginDialog, ARefusedLoginStaysOnTheDialogWithTheReasonAndAnEmptyPassword)
{
    std::string shownMessage;
    std::string passwordAfterRefusal;
    // Starts at a value other than mrNone, so the check below fails if the hook never ran.
    int resultAfterRefusal = -1;
    Application->SetModalHook([&](TForm& form) {
        auto& login = static_cast<TfrmLogin&>(form);
        EXPECT_EQ(login.edCompany->Text(), "DEMO");
        EXPECT_EQ(login.edUser->Text(), "ADMIN");
        login.edPassword->SetText("wrong");
        login.btnOk->Click();
        // Message, password and result are copied between the two clicks, because the second
        // attempt goes through the same dialog and may change them.
        shownMessage = login.lblMessage->Caption();
        passwordAfterRefusal = login.edPassword->Text();
        resultAfterRefusal = login.ModalResult();
        login.edPassword->SetText("admin");
        login.btnOk->Click();
        // The hook gives no answer of its own here, so the login returned below has to come from
        // the second click on btnOk.
        return mrNone;
    });
    const auto login = ShowLoginDialog(Check(), "DEMO", "ADMIN", "");
    EXPECT_EQ(shownMessage, "The user code or the password is not correct");
    EXPECT_EQ(passwordAfterRefusal, "");
    EXPECT_EQ(resultAfterRefusal, mrNone);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->UserCode, "ADMIN");
}

TEST_F(LoginDialog, CancelLogsNobodyIn)
{
    Application->SetModalHook([](TForm& form) {
        // The password is the right one, so cancelling is the only reason that no login comes
        // back.
        static_cast<TfrmLogin&>(form).edPassword->SetText("admin");
        return mrCancel;
    });
    EXPECT_FALSE(ShowLoginDialog(Check(), "DEMO", "ADMIN", ""));
}

TEST_F(LoginDialog, IsFilledWithTheGivenTexts)
{
    std::string company, user, password;
    Application->SetModalHook([&](TForm& form) {
        auto& login = static_cast<TfrmLogin&>(form);
        company = login.edCompany->Text();
        user = login.edUser->Text();
        password = login.edPassword->Text();
        return mrCancel;
    });
    // The last argument fills in the password; the other dialog tests leave it empty.
    ShowLoginDialog(Check(), "DEMO", "PROD01", "prod01");
    EXPECT_EQ(company, "DEMO");
    EXPECT_EQ(user, "PROD01");
    EXPECT_EQ(password, "prod01");
}

} // namespace
