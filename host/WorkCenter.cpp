// workcenter: the host shell of the client's module libraries (see CommandLine.h and
// ScriptRunner.h for how it is used).
#include "erp/common/InstallationDatabase.h"
#include "host/AppServerLogin.h"
#include "host/CommandLine.h"
#include "host/FormGrab.h"
#include "host/HostShell.h"
#include "host/LoginForm.h"
#include "host/ModuleLibrary.h"
#include "host/ScriptParser.h"
#include "host/ScriptRunner.h"
#include "host/ShellForm.h"
#include "platform/os/Files.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <QtWidgets/QApplication>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

using namespace kv;

namespace {

// The login of the installation's database; an accepted one also opens the way to the
// application server for the user.
TLoginContext CheckLogin(const std::string& company, const std::string& user, const std::string& password)
{
    // LogIn comes first, so that no transport is installed when it raises. The transport gets the
    // user code the login came back with, not the one passed in.
    TLoginContext login = LogIn(erp::ReadInstallationDatabase(), company, user, password);
    InstallAppServerTransport(login.UserCode, password);
    return login;
}

// The password of $KV_PASSWORD, taken out of the environment, so that neither the modules nor
// the programs they start see it.
std::optional<std::string> TakeEnvironmentPassword()
{
    const char* value = std::getenv("KV_PASSWORD");
    // An unset variable gives nullopt, a set but empty one an empty text. RunScript passes that
    // difference on to the runner, while RunWindow treats both as empty.
    if (!value)
        return std::nullopt;
    // getenv returns a pointer into the environment, so the text must be copied before unsetenv
    // removes it.
    std::string password = value;
    unsetenv("KV_PASSWORD");
    return password;
}

int RunScript(THostShell& shell, const std::string& scriptFile, const std::optional<std::string>& password)
{
    std::string text;
    if (!ReadFileBytes(scriptFile, text)) {
        std::cerr << "workcenter: cannot read " << scriptFile << "\n";
        return 2;
    }
    TScriptRunner runner(shell, [](const std::string& line) { std::cout << line << std::endl; }, scriptFile, password);
    try {
        // ParseScript finishes before Run starts, so a text it rejects stops the script before its
        // first step. An EScriptError from either ends with exit code 1, an unreadable file with
        // 2.
        runner.Run(ParseScript(text));
    } catch (const EScriptError& error) {
        std::cerr << "workcenter: " << scriptFile << ":" << error.Line << ": " << error.Reason << "\n";
        return 1;
    }
    shell.CloseModule();
    return 0;
}

// The opened form, or the work centre's own window when the module has none.
int GrabAndEnd(THostShell& shell, TfrmWorkCenter& window, const std::string& fileName)
{
    // There may be no session, or a session without a form; both fall back to the window. The form
    // comes from the session, so the picture is made before CloseModule runs.
    TModuleSession* session = shell.Session();
    TForm* form = session ? session->Form() : nullptr;
    try {
        GrabForm(form ? *form : window, fileName);
    } catch (const std::exception& error) {
        std::cerr << "workcenter: " << error.what() << "\n";
        return 1;
    }
    shell.CloseModule();
    return 0;
}

void OpenProgram(THostShell& shell, TfrmWorkCenter& window, const std::string& programCode)
{
    // A failed open is logged and goes no further, so the window stays in use and, when a picture
    // is wanted, the run still reaches GrabAndEnd.
    try {
        shell.Open(programCode);
    } catch (const std::exception& error) {
        window.Log("open " + programCode + " failed: " + error.what());
    }
}

int RunWindow(THostShell& shell, TfrmWorkCenter& window, const TCommandLine& commandLine,
              const std::optional<std::string>& password)
{
    std::optional<TLoginContext> login;
    try {
        // With a picture to make nobody is asked: CheckLogin runs directly on the command line's
        // values. Otherwise the dialog gets CheckLogin as its callback and may come back without a
        // login, which ends the run with code 0.
        if (commandLine.GrabFile.empty())
            login = ShowLoginDialog(CheckLogin, commandLine.Company, commandLine.User, password.value_or(""));
        else
            login = CheckLogin(commandLine.Company, commandLine.User, password.value_or(""));
    } catch (const std::exception& error) {
        std::cerr << "workcenter: " << error.what() << "\n";
        return 1;
    }
    if (!login)
        return 0;
    shell.SetLogin(*login);
    window.SetCaption("Work centre - " + login->UserCode + " at " + login->CompanyCode);
    window.OnOpenProgram = [&](const std::string& programCode) { OpenProgram(shell, window, programCode); };
    window.OnCloseProgram = [&] { shell.CloseModule(); };
    window.edProgram->SetText(commandLine.Program);
    window.Show();
    window.Log("login " + login->UserCode + " at " + login->CompanyCode + " (database " + login->DbName + ")");
    if (!commandLine.Program.empty())
        OpenProgram(shell, window, commandLine.Program);
    if (!commandLine.GrabFile.empty())
        return GrabAndEnd(shell, window, commandLine.GrabFile);
    const int result = QApplication::exec();
    shell.CloseModule();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    TCommandLine commandLine;
    std::string error;
    if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), commandLine, error)) {
        std::cerr << "workcenter: " << error << "\n(workcenter --help lists the options)\n";
        return 2;
    }
    if (commandLine.Mode == TCommandLine::TMode::Help) {
        std::cout << UsageText();
        return 0;
    }
    const std::optional<std::string> password = TakeEnvironmentPassword();
    // Qt cannot start its desktop platform without a display, so an unattended run falls back to
    // offscreen unless a platform or display is named. Qt reads the variable when QApplication is
    // constructed, so it must be set before that.
    const bool unattended = commandLine.Mode == TCommandLine::TMode::Script || !commandLine.GrabFile.empty();
    if (unattended && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::unique_ptr<TfrmWorkCenter, TFormFree> window(Create<TfrmWorkCenter>(nullptr));
    // The callback uses window, so window is declared first and destroyed after the shell.
    // RunScript does not show the window, which is why script mode also prints the lines.
    THostShell shell([&window, &commandLine](const std::string& line) {
        window->Log(line);
        if (commandLine.Mode == TCommandLine::TMode::Script)
            std::cout << line << std::endl;
    });
    shell.SetHostWindow(window->Handle());
    if (commandLine.Mode == TCommandLine::TMode::Script)
        return RunScript(shell, commandLine.ScriptFile, password);
    return RunWindow(shell, *window, commandLine, password);
}
