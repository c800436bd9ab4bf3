/*
 * Carries a web service request to a separately loaded library and brings the answer back through
 * a temporary file. The call chooses the file's path, loads the library, may pause for tracing,
 * and passes all texts in the ANSI code page. The result code then decides whether the file's
 * lines are returned or an exception is built from the code and, for an HTTP status, the answer's
 * text.
 */
#include "support/WebService.h"

#include "platform/os/Exception.h"
#include "platform/os/Files.h"
#include "platform/os/FormatSettings.h"
#include "platform/os/Library.h"
#include "platform/os/StrUtils.h"
#include "platform/os/SysInfo.h"
#include "platform/text/CodePage.h"
#include "platform/ui/Dialogs.h"
#include "support/LibStrs.h"

#include <cerrno>
#include <fstream>

namespace kv {

namespace {

const char* const TracePauseMessage = "跟踪测试中断!可在此时设置Dll之Modules。点\"OK\"继续。";

// The process's command line, program first.
std::vector<std::string> ProcessArguments()
{
    // Linux keeps the arguments here, each ended by a zero byte. If the file cannot be opened, the
    // list stays empty and no pause is requested.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(file, argument, '\0');)
        arguments.push_back(argument);
    return arguments;
}

// The answer file's lines, each followed by a line break ("\r\n" and "\n" end lines).
std::string ReadAnswerLines(const std::string& path)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        throw EInOutError("The web service's answer file \"" + path + "\" cannot be read", ENOENT);
    const std::string text = DecodeFromCodePage(bytes, GetACP());
    std::string result;
    std::string::size_type start = 0;
    // "a\r\nb" becomes "a\nb\n": the last line gets a break even if it had none, while a closing
    // break adds no empty line. An empty file gives an empty text.
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result += line + "\n";
        start = end + 1;
    }
    return result;
}

std::string FailureMessage(int result, const std::string& address, const std::string& answer)
{
    switch (result) {
    case cwsBadArguments:
        return "The web service call was refused: the address \"" + address
               + "\", the method name or the request cannot be sent";
    case cwsNoAnswer: return "The web service at \"" + address + "\" did not answer";
    case cwsAnswerNotWritten: return "The answer of the web service at \"" + address + "\" could not be saved";
    case cwsUndecodableAnswer:
        return "The answer of the web service at \"" + address + "\" is not valid in the character set it declares";
    default:
        // Positive codes are HTTP statuses. The answer is appended outside Format, so a "%" in it
        // is not taken for a placeholder.
        if (result > 0)
            return Format("The web service at \"%s\" answered with HTTP status %d", address.c_str(), result)
                   + (Trim(answer).empty() ? std::string() : ": " + Trim(answer));
        return Format("The web service library failed with code %d", result);
    }
}

} // namespace

bool IsTracePauseRequested(const std::vector<std::string>& arguments)
{
    // The first entry is the program itself, so it is the one tested when no arguments were given.
    return !arguments.empty() && UpperCase(arguments.back()) == "T";
}


std::string NewAnswerFilePath()
{
    // "nn" stands for the minutes, because "mm" already means the month.
    return GetLongTempPath() + "~Olvex_" + FormatDateTime("yyyymmddhhnnsszzz", Now()) + ".tmp";
}

std::string CallWebService(const std::string& address, const std::string& method, const std::string& request)
{
    return CallWebServiceThrough("CallWebService.dll", address, method, request);
}

std::string CallWebServiceThrough(const std::string& libraryName, const std::string& address,
                                  const std::string& method, const std::string& request)
{
    const std::string answerPath = NewAnswerFilePath();
    // Loaded for the life of the process, as the call's library always was.
    const HMODULE library = LoadLibrary(libraryName);
    // A pause before the call, so that a debugger can be attached to the library's process.
    if (IsTracePauseRequested(ProcessArguments()))
        ShowMessage(TracePauseMessage);
    // With no library the lookup is skipped, and both missing cases leave through the same empty
    // result.
    const auto call = library ? reinterpret_cast<TCallWebServiceFx>(GetProcAddress(library, "CallWebServiceFx")) : nullptr;
    if (call == nullptr)
        return {};

    const int ansi = GetACP();
    // The converted strings are temporaries that live until the call returns, so the library may
    // use the pointers only during the call.
    const int result = call(EncodeToCodePage(address, ansi).c_str(), EncodeToCodePage(method, ansi).c_str(),
                            EncodeToCodePage(request, ansi).c_str(), EncodeToCodePage(answerPath, ansi).c_str());
    if (result != cwsAnswered) {
        // The file is read only for an HTTP status and only if it exists; otherwise
        // ReadAnswerLines would raise its own error and hide the status.
        const std::string answer = result > 0 && FileExists(answerPath) ? ReadAnswerLines(answerPath) : std::string();
        // Has to come before the throw, as nothing after it runs.
        DeleteFile(answerPath);
        throw Exception(FailureMessage(result, address, answer));
    }
    const std::string answer = ReadAnswerLines(answerPath);
    DeleteFile(answerPath);
    return answer;
}

} // namespace kv
