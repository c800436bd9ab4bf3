/*
 * Turns script text into a list of commands with their arguments. ParseScript cuts the text into
 * rows and hands each row that is neither blank nor a comment to ReadLine, which takes arguments
 * one after another through ReadArgument. A read position is passed along by reference, so each
 * reader goes on where the last one stopped.
 */
#include "host/ScriptParser.h"

#include "host/ValueText.h"
#include "platform/os/StrUtils.h"

namespace kv {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Needs pos inside text. The w counts only with a quote right behind it, so window stays a bare
// word.
bool StartsValue(std::string_view text, std::size_t pos)
{
    const char c = text[pos];
    return c == '"' || c == '[' || ((c == 'w' || c == 'W') && pos + 1 < text.size() && text[pos + 1] == '"');
}

TScriptArgument ReadArgument(std::string_view text, std::size_t& pos)
{
    TScriptArgument argument;
    if (StartsValue(text, pos)) {
        argument.IsValue = true;
        argument.Value = ReadValue(text, pos);
        // Without this check "a"b would be read as two arguments.
        if (pos < text.size() && !IsBlank(text[pos]))
            throw EValueTextError("A blank must follow the value", pos + 1);
        return argument;
    }
    const std::size_t start = pos;
    while (pos < text.size() && !IsBlank(text[pos]))
        ++pos;
    argument.Word = std::string(text.substr(start, pos - start));
    return argument;
}

TScriptLine ReadLine(std::string_view text, int number)
{
    TScriptLine line;
    line.Number = number;
    std::size_t pos = 0;
    for (;;) {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos >= text.size())
            break;
        TScriptArgument argument = ReadArgument(text, pos);
        // The first argument becomes the command: SET Edit1.Text "a b" gives set, a word and a
        // value.
        if (line.Command.empty() && !argument.IsValue)
            line.Command = LowerCase(argument.Word);
        else if (line.Command.empty())
            throw EScriptError(number, "A line starts with a command word");
        else
            line.Arguments.push_back(std::move(argument));
    }
    return line;
}

} // namespace

std::string TScriptArgument::Text(const std::string& what) const
{
    if (!IsValue)
        return Word;
    if (Value.IsString())
        return VarToStr(Value);
    throw Exception(what + " must be a word or a text");
}

std::vector<TScriptLine> ParseScript(const std::string& text)
{
    std::vector<TScriptLine> lines;
    std::size_t start = 0;
    int number = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view row =
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        ++number;
        // The trimmed copy serves only this test; ReadLine gets the whole row, so positions count
        // from its real start.
        const std::string trimmed = Trim(row);
        if (!trimmed.empty() && trimmed[0] != '#') {
            try {
                lines.push_back(ReadLine(row, number));
            } catch (const EValueTextError& error) {
                throw EScriptError(number, error.Message());
            }
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace kv
