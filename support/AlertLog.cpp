/*
 * Appends stamped lines to text files in a Log folder below a base folder. WriteAlertLog writes to
 * a daily file, and WriteLog to a file named by the caller with a daily, monthly or yearly date
 * part. LogException turns an exception into a block of lines and sends them one by one through
 * WriteAlertLog. The writers let no exception out and report failure as false, which LogException
 * ignores; the two base-folder functions differ in their fallbacks and in whether a registry error
 * escapes.
 */
#include "support/AlertLog.h"

#include "platform/os/Exception.h"
#include "platform/os/Files.h"
#include "platform/os/FormatSettings.h"
#include "platform/os/Library.h"
#include "platform/os/Registry.h"
#include "platform/os/StrUtils.h"
#include "platform/os/SysInfo.h"
#include "platform/text/CodePage.h"

#include <filesystem>
#include <fstream>

namespace kv {

namespace {

const std::string Dashes(34, '-');

// The longest temporary folder the alert log accepts, as the system call's buffer allowed.
constexpr std::size_t MaxTempPathLength = 255;

// This system's counterpart of the original's last resort, "C:\Temp".
const char* const LastResortFolder = "/tmp";

// The first non-empty of the installation's ClientPath and ServerPath; "" when both are empty or
// the key is missing. Raises ERegistryException when a value is not a string.
std::string InstallationFolder()
{
    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    registry.OpenKeyReadOnly(TessaroRegistryKey);
    std::string folder = registry.ReadString("ClientPath");
    if (folder.empty())
        folder = registry.ReadString("ServerPath");
    return folder;
}

// The log folder below the base folder, created with its parents when missing.
bool PrepareLogFolder(const std::string& baseFolder)
{
    return ForceDirectories(baseFolder + "/Log");
}

// Appends one line, encoded in the system's ANSI code page.
bool AppendLogLine(const std::string& fileName, const std::string& line)
{
    // The line is encoded before the file is opened, so a failing conversion leaves the file
    // untouched; binary mode then writes the bytes unchanged.
    const std::string bytes = EncodeToCodePage(line + "\n", GetACP());
    std::ofstream file(std::filesystem::u8path(fileName), std::ios::binary | std::ios::app);
    if (!file.is_open())
        return false;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes and sets the fail state if that goes wrong, so the state
    // is checked only afterwards.
    file.close();
    return !file.fail();
}

std::string ErrorLine(const char* kind, int number, int code, const std::string& message)
{
    // The number is padded to two digits: kind "EInOutError", number 1, code 5 and message "x"
    // give "EInOutError Error 01: Code: 5, Message: x".
    return Format("%s Error %.2d: Code: %d, Message: %s", kind, number, code, message.c_str());
}

// The error's lines of the block, by kind.
std::vector<std::string> ErrorLines(const std::exception& error)
{
    std::vector<std::string> lines;
    if (const auto* engine = dynamic_cast<const EDBEngineError*>(&error)) {
        int number = 0;
        // One database exception can carry several errors: three give lines numbered 01 to 03, and
        // an empty list gives none.
        for (const auto& sub : engine->Errors)
            lines.push_back(ErrorLine("EDBEngineError", ++number, sub.ErrorCode, sub.Message));
    } else if (const auto* system = dynamic_cast<const EOSError*>(&error)) {
        lines.push_back(ErrorLine("EWin32Error", 1, system->ErrorCode, system->Message()));
    } else if (const auto* io = dynamic_cast<const EInOutError*>(&error)) {
        lines.push_back(ErrorLine("EInOutError", 1, io->ErrorCode, io->Message()));
    } else {
        // Everything that is none of the kinds above ends here; a plain standard exception has no
        // class name of its own to ask for and is logged as "Exception".
        const auto* own = dynamic_cast<const Exception*>(&error);
        const std::string className = own ? own->ClassName() : "Exception";
        const std::string message = own ? own->Message() : error.what();
        // Class and message form one entry with a line break inside, so LogException gives them
        // one stamp and they count as one.
        lines.push_back(Format("Exception is %s\r\nMessage %.2d: ", className.c_str(), 1) + message);
    }
    return lines;
}

} // namespace

std::string AlertLogBaseFolder()
{
    try {
        std::string folder = InstallationFolder();
        if (folder.empty()) {
            // The temporary folder is asked for only when both registry paths are empty. A path of
            // 256 bytes is dropped in favour of the last resort.
            folder = GetTempPath();
            if (folder.size() > MaxTempPathLength)
                folder.clear();
        }
        return folder.empty() ? LastResortFolder : folder;
    } catch (...) {
        // A registry error lands here too, so it leads straight to the last resort without trying
        // the temporary folder.
        return LastResortFolder;
    }
}

std::string NamedLogBaseFolder()
{
    // Nothing is caught here, so a registry error reaches the caller; WriteLog turns it into
    // false. The fallback is the program's own folder.
    const std::string folder = InstallationFolder();
    return folder.empty() ? ExtractFilePath(GetModuleFileName(nullptr)) : folder;
}

std::string AlertLogFileName(const std::string& baseFolder, TDateTime day)
{
    return baseFolder + "/Log/Alert_TRVKOGenerator_" + FormatDateTime("yyyymmdd", day) + ".log";
}

std::string NamedLogFileName(const std::string& baseFolder, const std::string& name,
                             const std::string& period, TDateTime day)
{
    // For 5 March 2024, "M" gives 202403 and "Y" gives 2024; any other period, an empty one
    // included, gives 20240305.
    const char* datePart = period == "M" ? "yyyymm" : period == "Y" ? "yyyy" : "yyyymmdd";
    std::string fileName = baseFolder + "/Log/Alert_" + name + "_" + FormatDateTime(datePart, day);
    // A name with a dot gets no extension: "jobs.txt" becomes "Alert_jobs.txt_20240305".
    if (name.find('.') == std::string::npos)
        fileName += ".log";
    return fileName;
}

bool WriteAlertLog(const std::string& text) noexcept
{
    try {
        const std::string baseFolder = AlertLogBaseFolder();
        if (!PrepareLogFolder(baseFolder))
            return false;
        // The time is taken once, so the stamp and the day in the file name agree even around
        // midnight.
        const TDateTime now = Now();
        const TFormatSettings& settings = FormatSettings();
        const std::string stamp = FormatDateTime(settings.ShortDateFormat + " " + settings.LongTimeFormat, now);
        return AppendLogLine(AlertLogFileName(baseFolder, now), "[" + stamp + "] " + text);
    } catch (...) {
        return false;
    }
}

bool WriteLog(const std::string& name, const std::string& text, const std::string& period) noexcept
{
    try {
        const std::string baseFolder = NamedLogBaseFolder();
        if (!PrepareLogFolder(baseFolder))
            return false;
        const TDateTime now = Now();
        // The format is fixed, unlike the alert log's, which follows the system settings; "nn"
        // stands for minutes because "mm" is the month.
        const std::string stamp = FormatDateTime("yyyy/mm/dd hh:nn:ss:zzz", now);
        return AppendLogLine(NamedLogFileName(baseFolder, name, period, now), "[" + stamp + "] " + text);
    } catch (...) {
        return false;
    }
}

std::vector<std::string> ExceptionLogLines(const std::exception* error, const std::string& where,
                                           const std::string& note)
{
    std::vector<std::string> lines;
    // A blank where leaves one unbroken run of 68 dashes; otherwise " on ", the place and a space
    // stand between two runs of 34.
    lines.push_back(Dashes + (Trim(where).empty() ? std::string() : " on " + where + " ") + Dashes);
    // Without an exception the block holds just the heading and, if not blank, the note.
    if (error != nullptr) {
        lines.push_back("讯息信息:");
        const std::vector<std::string> errorLines = ErrorLines(*error);
        lines.insert(lines.end(), errorLines.begin(), errorLines.end());
        // This counts the entries from ErrorLines, not the lines of text they contain.
        lines.push_back(Format("ErrorMessage Count: %d", static_cast<int>(errorLines.size())));
    }
    if (!Trim(note).empty())
        lines.push_back("Programer Message: " + note);
    return lines;
}

void LogException(const std::exception* error, const std::string& where, const std::string& note) noexcept
{
    try {
        // Each line is written and stamped separately, and a failed write does not stop the lines
        // after it.
        for (const std::string& line : ExceptionLogLines(error, where, note))
            WriteAlertLog(line);
    } catch (...) {
        // Logging is the last resort of failure handling: nothing may escape it.
    }
}

} // namespace kv
