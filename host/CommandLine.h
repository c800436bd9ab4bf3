#pragma once
// The work centre's command line:
//
//     workcenter [--company CODE] [--user CODE] [--program CODE] [--grab FILE.png]
//     workcenter --script FILE
//     workcenter --help
//
// The password is never an argument: the environment variable KV_PASSWORD, when set, fills the
// login dialog's password (and logs in without the dialog for --grab).
#include <string>
#include <vector>

namespace kv {

struct TCommandLine {
    enum class TMode { Window, Script, Help };
    TMode Mode = TMode::Window;
    std::string Company;
    std::string User;
    std::string Program;
    /// With Window: save a picture of the opened form (or of the window) and end.
    std::string GrabFile;
    std::string ScriptFile;
};

/// Reads the arguments after the program name. False, with error set, for an unknown option,
/// a missing value, or a script together with window options.
bool ParseCommandLine(const std::vector<std::string>& arguments, TCommandLine& commandLine, std::string& error);

/// The usage text, with the script language in short.
std::string UsageText();

} // namespace kv
