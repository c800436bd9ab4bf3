#pragma once
// The client's log files, under the "Log" folder of the installation: the alert log, which
// records failures with the text of the error behind them, and named logs of the support
// library's conversions. Writers never raise and show nothing: they tell by their result
// whether the line was written.
#include "platform/os/DateTime.h"

#include <exception>
#include <string>
#include <vector>

namespace kv {

/// The registry key of the client installation, below HKEY_LOCAL_MACHINE.
inline constexpr const char* TessaroRegistryKey = "Software\\KVC\\Tessaro";

/// Appends "[<short date> <long time>] <text>" to today's alert log; false when it could not.
bool WriteAlertLog(const std::string& text) noexcept;

/// Writes the block of a failure to the alert log: a separator naming `where`, then, when an
/// error is given, its lines by kind (database engine, system, input/output, other) and their
/// count, then the programmer's note. The results of the single lines are ignored.
void LogException(const std::exception* error, const std::string& where, const std::string& note) noexcept;

/// Appends "[YYYY/MM/DD hh:nn:ss:zzz] <text>" to the named log "Alert_<name>_<date part>[.log]";
/// the period "D" dates the file by day, "M" by month, "Y" by year, anything else by day.
/// False when it could not.
bool WriteLog(const std::string& name, const std::string& text, const std::string& period) noexcept;

/// The lines LogException writes, in order.
std::vector<std::string> ExceptionLogLines(const std::exception* error, const std::string& where,
                                           const std::string& note);

/// The folder the alert log's "Log" folder is made in: the installation's ClientPath, else its
/// ServerPath, else the temporary folder, else (or when the registry cannot be read) "/tmp".
std::string AlertLogBaseFolder();
/// The folder named logs go under: ClientPath, else ServerPath, else the program's folder.
/// Raises when the registry cannot be read.
std::string NamedLogBaseFolder();

/// The alert log file of the day below the base folder: base + "/Log/Alert_TRVKOGenerator_"
/// + YYYYMMDD + ".log" (a base ending with "/" gives a harmless doubled separator).
std::string AlertLogFileName(const std::string& baseFolder, TDateTime day);
/// The named log file of the day and period below the base folder.
std::string NamedLogFileName(const std::string& baseFolder, const std::string& name,
                             const std::string& period, TDateTime day);

} // namespace kv
