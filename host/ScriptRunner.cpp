/*
 * Carries out parsed script lines on the host shell. Run passes each line to Step, which picks the
 * handler by command word; handlers report trouble by raising, and Run adds the line number. Modal
 * forms take another path: answer lines are queued ahead, and AnswerModal, installed as the
 * application's modal hook for the runner's lifetime, takes them from the queue while some later
 * step is still running. A failure there is only noted, and Run raises it once that step has
 * returned.
 */
#include "host/ScriptRunner.h"

#include "erp/common/InstallationDatabase.h"
#include "host/AppServerLogin.h"
#include "host/ComponentPath.h"
#include "host/FormGrab.h"
#include "host/KeyInput.h"
#include "host/ValueText.h"
#include "platform/net/SocketConnection.h"
#include "platform/ole/ComObj.h"
#include "platform/ole/Dispatch.h"
#include "platform/os/StrUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TypInfo.h"

#include <QtCore/QMetaObject>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>

namespace kv {

namespace {

// The bounds are inclusive and leave out the command word. The exception carries no line number;
// Run adds it.
void RequireArguments(const TScriptLine& line, std::size_t least, std::size_t most, const char* usage)
{
    if (line.Arguments.size() < least || line.Arguments.size() > most)
        throw Exception(std::string("Usage: ") + usage);
}

// Reads a line from the terminal without echoing it.
std::string PromptPassword(const std::string& prompt)
{
    std::cerr << prompt << std::flush;
    termios old {};
    tcgetattr(STDIN_FILENO, &old);
    termios silent = old;
    // Only the echo is switched off, so the terminal still handles backspace and hands over a
    // whole line.
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    std::string password;
    std::getline(std::cin, password);
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // The user's Enter was not echoed either, so the line is ended here.
    std::cerr << "\n";
    return password;
}

std::string EnvironmentPassword(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    // Only an unset variable is an error; one set to nothing gives an empty password.
    if (!value)
        throw Exception("The environment variable " + name + " is not set");
    return value;
}

// A click as the user makes it, for controls that have no Click of their own to call. It lands
// half the control's height in from its left edge: inside a button or an edit, and on the box of
// a check box or radio button, which a click on an empty part of the caption area would miss.
void MouseClick(TControl& control)
{
    const int half = control.Height() / 2;
    // The smaller of the two keeps the point inside a control taller than wide. At 75 by 25 half
    // is 12 and the click lands at 12, 12; at 10 by 40 it lands at 5, 20.
    const LPARAM point = MakeLParam(std::min(half, control.Width() / 2), half);
    control.Perform(WM_LBUTTONDOWN, MK_LBUTTON, point);
    control.Perform(WM_LBUTTONUP, 0, point);
}

// Finds the text by component name and type: a label called Message. A form without one adds
// nothing to the dialog line.
std::string DialogText(const TForm& form)
{
    if (const auto* message = dynamic_cast<const TLabel*>(form.FindComponent("Message")))
        return ": " + QuoteText(message->Caption());
    return {};
}

} // namespace

bool IsOwnPrivateFile(const std::string& path)
{
    // The file is asked anew on each call, and one that cannot be examined counts as not the
    // user's own.
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return false;
    // Only write permission for group and others matters: mode 0644 passes, 0664 does not.
    return status.st_uid == geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

TScriptRunner::TScriptRunner(THostShell& shell, TPrint print, std::string scriptFile,
                             std::optional<std::string> defaultPassword)
    : shell_(shell), print_(std::move(print)), scriptFile_(std::move(scriptFile)),
      defaultPassword_(std::move(defaultPassword))
{
    // The hook holds this, so the runner must stay at one address while it is installed.
    Application->SetModalHook([this](TForm& form) { return AnswerModal(form); });
}

TScriptRunner::~TScriptRunner()
{
    // Without this a modal form shown later would call into a destroyed runner.
    Application->SetModalHook(nullptr);
}

void TScriptRunner::Run(const std::vector<TScriptLine>& lines)
{
    int lastLine = 0;
    for (const TScriptLine& line : lines) {
        lastLine = line.Number;
        try {
            Step(line);
            // Messages the step left waiting are handled before the next step, and inside the try,
            // so that an exception from them is charged to this line.
            Application->ProcessMessages();
        } catch (const EScriptError&) {
            // It already names its line; wrapping it below would add the number a second time.
            throw;
        } catch (const std::exception& error) {
            throw EScriptError(line.Number, error.what());
        }
        // AnswerModal cancels the form and leaves its reason here, so the step itself may have
        // ended normally. It must still fail before the next line runs.
        if (modalFailure_) {
            const std::string failure = *modalFailure_;
            modalFailure_.reset();
            throw EScriptError(line.Number, failure);
        }
    }
    // An answer left over means an expected dialog never came. Only the first one waiting is
    // named, with the number of the last line run.
    if (!answers_.empty())
        throw EScriptError(lastLine, "No modal form took the answer " + answers_.front().Button);
}

void TScriptRunner::Step(const TScriptLine& line)
{
    using TCommand = void (TScriptRunner::*)(const TScriptLine&);
    // The keys are in lower case because ParseScript lowers the command word. wait has no handler:
    // the ProcessMessages that Run calls after each step is all it needs.
    static const std::map<std::string, TCommand> commands = {
        {"login", &TScriptRunner::LogIn},   {"open", &TScriptRunner::Open},
        {"set", &TScriptRunner::Set},       {"get", &TScriptRunner::Get},
        {"click", &TScriptRunner::Click},   {"keys", &TScriptRunner::Keys},
        {"answer", &TScriptRunner::Answer}, {"create", &TScriptRunner::CreateObject},
        {"call", &TScriptRunner::Call},     {"trace", &TScriptRunner::SetTrace},
        {"info", &TScriptRunner::Info},     {"close", &TScriptRunner::Close},
        {"wait", nullptr},                  {"grab", &TScriptRunner::Grab},
        {"forms", &TScriptRunner::ListForms},
    };
    const auto command = commands.find(line.Command);
    if (command == commands.end())
        throw EScriptError(line.Number, "Unknown command " + line.Command);
    if (command->second)
        (this->*command->second)(line);
}

// Tries the sources in order: the third argument, the default password, then the terminal. An
// argument that is given but refused raises and does not fall through to the others.
std::string TScriptRunner::Password(const TScriptLine& line)
{
    if (line.Arguments.size() < 3) {
        if (defaultPassword_)
            return *defaultPassword_;
        // With input from a pipe or file, the prompt would swallow a line of that input as the
        // password.
        if (!isatty(STDIN_FILENO))
            throw Exception("No password: set KV_PASSWORD, or give $VARIABLE after the user");
        return PromptPassword("Password: ");
    }
    const std::string word = line.Arguments[2].Text("The password");
    // Only a bare word names a variable. A quoted "$NAME" and a lone $ are taken literally, and so
    // must pass the file check below.
    if (!line.Arguments[2].IsValue && word.size() > 1 && word[0] == '$')
        return EnvironmentPassword(word.substr(1));
    if (!IsOwnPrivateFile(scriptFile_))
        throw Exception("A password is written out only in a script file of your own that nobody else may change;"
                        " use $VARIABLE");
    return word;
}

void TScriptRunner::LogIn(const TScriptLine& line)
{
    RequireArguments(line, 2, 3, "login COMPANY USER [PASSWORD]");
    const std::string company = line.Arguments[0].Text("The company");
    const std::string user = line.Arguments[1].Text("The user");
    const std::string password = Password(line);
    try {
        // The kv:: is needed, since the member function LogIn hides the free one of the same name.
        shell_.SetLogin(kv::LogIn(erp::ReadInstallationDatabase(), company, user, password));
    } catch (const ELoginError& error) {
        throw Exception("Login refused: " + error.Message());
    }
    const TLoginContext& login = *shell_.Login();
    // This has to come before the tracing below, which wraps the transport that AppServerTransport
    // returns at that moment.
    InstallAppServerTransport(login.UserCode, password);
    // A report server on another machine is traced like one made here.
    SetAppServerTransport(shell_.Trace().TraceTransport(AppServerTransport(), ReportServerProgID, "ReportServer"));
    print_("login " + login.UserCode + " at " + login.CompanyCode + " (database " + login.DbName + ")");
}

void TScriptRunner::Open(const TScriptLine& line)
{
    RequireArguments(line, 1, 1, "open PROGRAM");
    shell_.Open(line.Arguments[0].Text("The program"));
}

// Asks the session afresh for each step, so a form the module has closed in the meantime is not
// used again. Raises both when no module is open and when the module has no form.
TForm& TScriptRunner::OpenForm() const
{
    TModuleSession* session = shell_.Session();
    TForm* form = session ? session->Form() : nullptr;
    if (!form)
        throw Exception("No form is open");
    return *form;
}

void TScriptRunner::Set(const TScriptLine& line)
{
    RequireArguments(line, 2, 2, "set PATH VALUE");
    // The path starts at the open form and is resolved before the value is looked at.
    const TPropertyPlace place = FindPropertyByPath(&OpenForm(), line.Arguments[0].Text("The path"));
    SetPropValue(place.Object, place.Property, line.Arguments[1].Text("The value"));
}

void TScriptRunner::Get(const TScriptLine& line)
{
    RequireArguments(line, 1, 1, "get PATH");
    const std::string path = line.Arguments[0].Text("The path");
    const TPropertyPlace place = FindPropertyByPath(&OpenForm(), path);
    print_("get " + path + " = " + QuoteText(GetPropValue(place.Object, place.Property)));
}

void TScriptRunner::Click(const TScriptLine& line)
{
    RequireArguments(line, 1, 1, "click PATH");
    const std::string path = line.Arguments[0].Text("The path");
    TComponent* component = FindComponentByPath(&OpenForm(), path);
    // invokeMethod returns false when the component has no invokable Click, and only then is the
    // mouse used. For an object of the calling thread the call is direct, so a modal form opened
    // by the click is answered by AnswerModal before this returns.
    if (QMetaObject::invokeMethod(component, "Click"))
        return;
    auto* control = qobject_cast<TControl*>(component);
    // A component that is not a control has no place on the screen for the mouse to hit.
    if (!control)
        throw Exception(path + " is not a control");
    MouseClick(*control);
}

void TScriptRunner::Keys(const TScriptLine& line)
{
    if (line.Arguments.size() < 2)
        throw Exception("Usage: keys PATH KEY...");
    const std::string path = line.Arguments[0].Text("The path");
    auto* control = qobject_cast<TWinControl*>(FindComponentByPath(&OpenForm(), path));
    if (!control)
        throw Exception(path + " is not a windowed control");
    // The whole list is built before anything is pressed, so an argument that cannot be read
    // leaves the control untouched. A quoted argument is text to type, a bare word names a key.
    std::vector<TKeyStroke> keys;
    for (std::size_t i = 1; i < line.Arguments.size(); ++i) {
        const TScriptArgument& key = line.Arguments[i];
        keys.push_back(key.IsValue ? TypedText(key.Text("A key")) : KeyStrokeOf(key.Word));
    }
    PressKeys(*control, keys);
}

void TScriptRunner::Answer(const TScriptLine& line)
{
    const char* const usage = "Usage: answer BUTTON [PATH VALUE]...";
    // The button plus pairs makes an odd count: one or three arguments pass, two are refused.
    if (line.Arguments.empty() || line.Arguments.size() % 2 == 0)
        throw Exception(usage);
    TAnswer answer{line.Arguments[0].Text("The button"), {}};
    for (std::size_t i = 1; i < line.Arguments.size(); i += 2)
        answer.Settings.emplace_back(line.Arguments[i].Text("The path"), line.Arguments[i + 1].Text("The value"));
    // Nothing is looked up yet; the button and paths are resolved only when a modal form appears,
    // so a wrong name fails the step that shows the form.
    answers_.push_back(std::move(answer));
}

// Runs inside the step that showed the form. Its failures go to modalFailure_ and the form is
// cancelled, so no exception of the settings or the click passes through the module's own code.
int TScriptRunner::AnswerModal(TForm& form)
{
    const std::string shown = "dialog " + ClassName(&form) + " " + QuoteText(form.Caption()) + DialogText(form);
    if (answers_.empty()) {
        print_(shown + " -> Cancel (no answer)");
        modalFailure_ = "The modal form " + QuoteText(form.Caption()) + " was shown with no answer waiting";
        return mrCancel;
    }
    // The answer is copied and removed before the click, because the click may show a further
    // modal form. That one enters this function again and must get the next answer.
    const TAnswer answer = answers_.front();
    answers_.pop_front();
    const std::string& button = answer.Button;
    print_(shown + " -> " + button);
    try {
        for (const auto& [path, value] : answer.Settings) {
            const TPropertyPlace place = FindPropertyByPath(&form, path);
            SetPropValue(place.Object, place.Property, value);
        }
        TComponent* component = FindComponentByPath(&form, button);
        if (!QMetaObject::invokeMethod(component, "Click"))
            throw Exception(button + " of the modal form cannot be clicked");
    } catch (const std::exception& error) {
        modalFailure_ = error.what();
        return mrCancel;
    }
    // A click that closes the form has set its ModalResult, and mrNone leaves that result
    // standing. If none was set, the form is cancelled so the script does not hang on it.
    return form.ModalResult() == mrNone ? mrCancel : mrNone;
}

void TScriptRunner::CreateObject(const TScriptLine& line)
{
    RequireArguments(line, 2, 2, "create NAME PROGID");
    const std::string name = line.Arguments[0].Text("The name");
    // Upper case makes names case-insensitive, and an existing name is replaced. The object is
    // created before the entry is made, so a failed create leaves no empty entry.
    objects_[UpperCase(name)] = CreateOleObject(line.Arguments[1].Text("The ProgID"));
    print_("create " + name);
}

void TScriptRunner::Call(const TScriptLine& line)
{
    if (line.Arguments.empty())
        throw Exception("Usage: call NAME.OPERATION [VALUE...] [-> NEWNAME]");
    const std::string target = line.Arguments[0].Text("The operation");
    const std::size_t dot = target.find('.');
    // The first dot divides name and operation: rep.Run looks up REP and calls Run. Without a dot
    // the whole word is taken as the name and refused below.
    const auto object = objects_.find(UpperCase(target.substr(0, dot)));
    if (dot == std::string::npos || object == objects_.end())
        throw Exception("No object is called " + target.substr(0, dot) + " (create it first)");
    std::size_t end = line.Arguments.size();
    std::string keepAs;
    // At least three arguments are needed, so that the operation itself is never taken for the
    // arrow. In call rep.Open 5 -> doc the count is 4, the arrow is at index 2, end drops to 2 and
    // only 5 is passed. A quoted "->" stays an ordinary value.
    if (end >= 3 && !line.Arguments[end - 2].IsValue && line.Arguments[end - 2].Word == "->") {
        keepAs = line.Arguments[end - 1].Text("The new name");
        end -= 2;
    }
    std::vector<Variant> args;
    for (std::size_t i = 1; i < end; ++i) {
        // The script parser reads only quoted and bracketed values; other words, such as numbers,
        // are turned into values here.
        if (!line.Arguments[i].IsValue)
            args.push_back(ParseValue(line.Arguments[i].Word));
        else
            args.push_back(line.Arguments[i].Value);
    }
    // The server may write into args, so this copy is what shows afterwards which ones changed.
    const std::vector<Variant> before = args;
    const Variant result = OleInvoke(object->second, target.substr(dot + 1), args);
    std::string text = "call " + target + " -> " + FormatValue(result);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!(args[i] == before[i]))
            text += " (arg " + std::to_string(i + 1) + " = " + FormatValue(args[i]) + ")";
    }
    print_(text);
    // Reached only when the call succeeded. An object of that name is replaced, even the one just
    // called.
    if (!keepAs.empty())
        objects_[UpperCase(keepAs)] = result;
}

void TScriptRunner::SetTrace(const TScriptLine& line)
{
    RequireArguments(line, 1, 1, "trace on|off");
    const std::string state = LowerCase(line.Arguments[0].Text("The state"));
    if (state != "on" && state != "off")
        throw Exception("Usage: trace on|off");
    // Objects already traced follow the switch at once, since their proxies share one sink with
    // the trace.
    shell_.Trace().SetEnabled(state == "on");
}

void TScriptRunner::Info(const TScriptLine& line)
{
    RequireArguments(line, 0, 0, "info");
    TModuleSession* session = shell_.Session();
    // An open module is enough; it need not have a form.
    if (!session)
        throw Exception("No module is open");
    Variant info;
    const std::int32_t result = session->Controller().GetInfo(info);
    std::u16string version;
    session->Controller().GetVersion(version);
    print_("info " + std::to_string(result) + " " + FormatValue(info) + " version " + FormatValue(Variant(version)));
}

void TScriptRunner::ListForms(const TScriptLine& line)
{
    RequireArguments(line, 0, 0, "forms");
    for (int i = 0; i < Screen->FormCount(); ++i) {
        const TForm* form = Screen->Forms(i);
        if (form->Visible())
            print_("form " + ClassName(form) + " " + form->Name() + " " + QuoteText(form->Caption()));
    }
}

void TScriptRunner::Close(const TScriptLine& line)
{
    RequireArguments(line, 0, 0, "close");
    TModuleSession* session = shell_.Session();
    if (!session)
        throw Exception("No module is open");
    // A session whose form is already gone passes without error.
    session->CloseForm();
}

void TScriptRunner::Grab(const TScriptLine& line)
{
    RequireArguments(line, 1, 1, "grab FILE");
    // Takes the module's own form, not the other windows that forms lists.
    GrabForm(OpenForm(), line.Arguments[0].Text("The file"));
}

} // namespace kv
