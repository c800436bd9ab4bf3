#pragma once
// Facts about the machine, the user and the locale.
#include <string>

namespace kv {

/// The machine's name as the system gives it, cut to 15 characters.
std::string GetComputerName();
/// The login name of the user running the program (the password database, else $USER).
std::string GetUserName();
/// The temporary folder, absolute and ending with "/" as the platform's temporary path does:
/// $TMPDIR when it is an absolute path, else /tmp; symbolic links resolved when it exists.
std::string GetTempPath();
/// The ANSI code page of the locale ($LC_ALL, $LC_CTYPE, $LANG, first one set): 936 for zh_CN
/// and zh_SG, 950 for zh_TW, zh_HK and zh_MO, 1252 otherwise. $KV_ANSI_CODEPAGE, when a number,
/// overrides it.
int GetACP();
/// The date separator of the locale's short date format ($LC_ALL, $LC_TIME, $LANG), "/" when
/// there is none.
char GetLocaleDateSeparator();

} // namespace kv
