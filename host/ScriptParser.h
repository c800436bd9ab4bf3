#pragma once
// The lines of a work-centre script, read into commands and their arguments. A line holds one
// command word and its arguments, separated by blanks; "#" starts a comment line, and blank
// lines are skipped. An argument starting with a double quote, w" or [ is a value written as
// ValueText.h describes (it may hold blanks); any other argument is a bare word. The commands
// and what they do are listed in ScriptRunner.h.
#include "platform/ole/Variant.h"
#include "platform/os/Exception.h"

#include <string>
#include <vector>

namespace kv {

/// A script step that cannot be read or cannot be done, with the script's line number.
class EScriptError : public Exception {
public:
    EScriptError(int line, const std::string& reason)
        : Exception("line " + std::to_string(line) + ": " + reason), Line(line), Reason(reason)
    {
    }
    std::string ClassName() const override { return "EScriptError"; }
    int Line;
    /// The message without the line.
    std::string Reason;
};

/// One argument: a bare word, or a written value.
struct TScriptArgument {
    bool IsValue = false;
    std::string Word;
    Variant Value;

    /// The argument as text: the word, or the text of a string value. Other values raise
    /// Exception "<what> must be a word or a text".
    std::string Text(const std::string& what) const;
};

struct TScriptLine {
    int Number = 0;
    /// The command word, in lower case.
    std::string Command;
    std::vector<TScriptArgument> Arguments;
};

/// The commands of the script text, in order. Raises EScriptError for a line whose values
/// cannot be read.
std::vector<TScriptLine> ParseScript(const std::string& text);

} // namespace kv
