#pragma once
// Work-centre scripts: the steps a user would take, written one per line, and what the module
// did in answer, printed one line each. The commands (words in upper case are arguments):
//
//     login COMPANY USER [PASSWORD]   log in (the database of the installation; the socket
//                                     connections then reach the application server as
//                                     the user, see AppServerLogin.h); PASSWORD as
//                                     $NAME reads the environment variable NAME; without it,
//                                     $KV_PASSWORD, else a prompt on the terminal. A password
//                                     written out is taken only from a script file of the
//                                     user's own that nobody else may change
//     open PROGRAM                    load PROGRAM's module library, Execute, show the form
//     set PATH VALUE                  set a published property (PATH: see ComponentPath.h)
//     get PATH                        print a published property
//     click PATH                      click a control
//     keys PATH KEY...                press keys in a control (KEY: see KeyInput.h)
//     answer BUTTON [PATH VALUE]...   answer the next modal form by clicking its BUTTON
//                                     ("OK", "Yes", "btnOk", ...), after setting each PATH of
//                                     that form to VALUE (a plan name typed in its dialog); a
//                                     button that does not close the form leaves it cancelled
//     create NAME PROGID              create an object by ProgID and call it NAME
//     call NAME.OPERATION [VALUE...] [-> NEWNAME]
//                                     call an operation (VALUE: see ValueText.h), print the
//                                     result and the arguments the server changed; -> keeps
//                                     the result under NEWNAME
//     trace on|off                    print what the module asks of the servers
//     info                            print the controller's GetInfo and GetVersion
//     forms                           print every form shown, the module's and the windows it
//                                     opened besides (a report viewer), in the order made
//     close                           close the form (the controller's CloseForm)
//     wait                            handle the window messages waiting
//     grab FILE                       save a PNG picture of the form
//
// Printed lines: "login ...", "open ...", "execute ...", "event ...", "result ...",
// "get PATH = ...", "call ... -> ...", "dialog CLASS "CAPTION": "TEXT" -> BUTTON",
// "server ..." (while tracing), "info ...", "form CLASS NAME "CAPTION"". A step that cannot be done stops the script with
// an error naming its line; so does a modal form shown when no answer is waiting, and an answer
// no modal form took by the end.
#include "host/HostShell.h"
#include "host/ScriptParser.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv {

class TForm;

class TScriptRunner {
public:
    using TPrint = std::function<void(const std::string& line)>;

    /// Runs the steps with shell; print receives the lines. scriptFile is the script's path
    /// (its owner decides whether it may hold a password); defaultPassword, when given, is the
    /// password of a login that names none (the program's $KV_PASSWORD).
    TScriptRunner(THostShell& shell, TPrint print, std::string scriptFile,
                  std::optional<std::string> defaultPassword);
    ~TScriptRunner();
    TScriptRunner(const TScriptRunner&) = delete;
    TScriptRunner& operator=(const TScriptRunner&) = delete;

    /// Runs every line in order. Raises EScriptError at the first step that fails.
    void Run(const std::vector<TScriptLine>& lines);

private:
    void Step(const TScriptLine& line);
    void LogIn(const TScriptLine& line);
    void Open(const TScriptLine& line);
    void Set(const TScriptLine& line);
    void Get(const TScriptLine& line);
    void Click(const TScriptLine& line);
    void Keys(const TScriptLine& line);
    void Answer(const TScriptLine& line);
    void CreateObject(const TScriptLine& line);
    void Call(const TScriptLine& line);
    void SetTrace(const TScriptLine& line);
    void Info(const TScriptLine& line);
    void ListForms(const TScriptLine& line);
    void Close(const TScriptLine& line);
    void Grab(const TScriptLine& line);

    std::string Password(const TScriptLine& line);
    TForm& OpenForm() const;
    int AnswerModal(TForm& form);

    THostShell& shell_;
    TPrint print_;
    std::string scriptFile_;
    std::optional<std::string> defaultPassword_;
    // What the next modal forms get, in order: properties set, then a button clicked.
    struct TAnswer {
        std::string Button;
        std::vector<std::pair<std::string, std::string>> Settings;
    };
    std::deque<TAnswer> answers_;
    // A modal form the script could not answer; the step that showed it fails.
    std::optional<std::string> modalFailure_;
    std::map<std::string, Variant> objects_;
};

/// Whether the file belongs to the running user and only that user may change it.
bool IsOwnPrivateFile(const std::string& path);

} // namespace kv
