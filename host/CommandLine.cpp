/*
 * Turns the program's arguments into a TCommandLine and supplies the usage text. ParseCommandLine
 * goes through the arguments once from left to right, asks ValueOf which field an option fills and
 * stores the next argument there. Whether the options fit together is judged only after that pass,
 * from the fields that were filled. Nothing is opened, run or looked up here: the results are the
 * caller's TCommandLine and error string, and no state is kept between calls.
 */
#include "host/CommandLine.h"

#include <map>

namespace kv {

namespace {

// The pointer returned leads into commandLine and is valid only as long as that object. Null means
// the name takes no value or is unknown; the help options are therefore handled before this is
// asked.
std::string* ValueOf(const std::string& option, TCommandLine& commandLine)
{
    // An option with a value needs an entry here and its own lines in UsageText, which does not
    // read this table.
    const std::map<std::string, std::string TCommandLine::*> values = {
        {"--company", &TCommandLine::Company}, {"--user", &TCommandLine::User},
        {"--program", &TCommandLine::Program}, {"--grab", &TCommandLine::GrabFile},
        {"--script", &TCommandLine::ScriptFile},
    };
    const auto found = values.find(option);
    return found == values.end() ? nullptr : &(commandLine.*(found->second));
}

} // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, TCommandLine& commandLine, std::string& error)
{
    // Clears what an earlier parse left. After a refusal the fields read so far stay filled, and
    // error is not cleared on success, so the return value decides.
    commandLine = TCommandLine();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Help ends the parse at once: later arguments are not looked at and the script check
        // below is skipped, but a bad argument before it is still refused.
        if (option == "--help" || option == "-h") {
            commandLine.Mode = TCommandLine::TMode::Help;
            return true;
        }
        std::string* value = ValueOf(option, commandLine);
        if (!value) {
            error = "Unknown argument " + option;
            return false;
        }
        // Refusing empty values lets a non-empty field mean "given" in the check below. The value
        // itself is not examined: for --user --program P1, User becomes --program, and P1 is then
        // refused as an unknown argument.
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            error = "The option " + option + " needs a value";
            return false;
        }
        *value = arguments[++i];
    }
    // Checked after the loop so that the order of the options does not matter. An option given
    // twice keeps its last value.
    if (!commandLine.ScriptFile.empty()) {
        if (!commandLine.Company.empty() || !commandLine.User.empty() || !commandLine.Program.empty()
            || !commandLine.GrabFile.empty()) {
            error = "A script takes no other options: its lines log in and open programs";
            return false;
        }
        commandLine.Mode = TCommandLine::TMode::Script;
    }
    return true;
}

std::string UsageText()
{
    return "Usage:\n"
           "  workcenter [--company CODE] [--user CODE] [--program CODE] [--grab FILE.png]\n"
           "      Logs in (the dialog is filled with the codes given and with the password in\n"
           "      $KV_PASSWORD), then opens the program's module library CODE + \"C.so\" from the\n"
           "      client's package folders. --grab saves a picture of the opened form (of the\n"
           "      work centre's window when there is none) and ends; it logs in without the\n"
           "      dialog, so it needs --company, --user and $KV_PASSWORD.\n"
           "  workcenter --script FILE\n"
           "      Runs the script's lines and prints what happened, one line each. A failing\n"
           "      step stops the script with its line number and exit code 1.\n"
           "\n"
           "Script commands (one per line; \"#\" starts a comment):\n"
           "  login COMPANY USER [PASSWORD]   PASSWORD as $NAME reads the environment; without\n"
           "                                  it $KV_PASSWORD, else a prompt. A written-out\n"
           "                                  password needs a script file of your own that\n"
           "                                  nobody else may change.\n"
           "  open PROGRAM                    load the module, Execute, show the form\n"
           "  set PATH VALUE                  a published property: sp03.edBegin.Text 3010000012\n"
           "  get PATH                        print a published property\n"
           "  click PATH                      click a control\n"
           "  keys PATH KEY...                \"typed text\", Enter, Tab, Escape, F1-F12, Ctrl+Tab, ...\n"
           "  answer BUTTON [PATH VALUE]...   answer the next modal form with its button (OK, Yes),\n"
           "                                  setting its PATHs first: btnOk edConName.Text \"Q1\"\n"
           "  create NAME PROGID              create an object by ProgID\n"
           "  call NAME.OPERATION [VALUE...] [-> NEWNAME]\n"
           "                                  call it; values: \"text\" w\"wide\" 12 1.5 true null\n"
           "                                  empty [a, b] [1: a, b]\n"
           "  trace on|off                    print what the module asks of the servers\n"
           "  info                            print the controller's GetInfo and GetVersion\n"
           "  forms                           print the forms shown: the module's, a report viewer\n"
           "  close                           close the form\n"
           "  wait                            handle the window messages waiting\n"
           "  grab FILE                       save a PNG picture of the form\n"
           "\n"
           "The installation is the one the registry store $KV_REGISTRY names.\n";
}

} // namespace kv
