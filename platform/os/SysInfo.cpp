/*
 * Reports the machine, user, temporary folder and locale conventions from system calls and
 * environment variables. Nothing is cached, so each call sees the current environment. Variables
 * are read through firstSet, so one set to an empty text counts as unset.
 */
#include "platform/os/SysInfo.h"

#include <QLocale>
#include <QString>

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace kv {
namespace {

constexpr size_t kMaxComputerName = 15;

// The first of the environment variables that is set and not empty.
std::string firstSet(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

// "zh_CN.UTF-8@x" -> "zh_CN".
std::string localeName(const std::string& value)
{
    return value.substr(0, value.find_first_of(".@"));
}

} // namespace

std::string GetComputerName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less than the buffer is offered, so the zero-filled array stays terminated even
    // when the name fills it.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return std::string(name).substr(0, kMaxComputerName);
}

std::string GetUserName()
{
    // getpwuid may reuse its storage on a later call; returning a std::string copies the name out
    // at once.
    if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_name != nullptr)
        return entry->pw_name;
    return firstSet({"USER", "LOGNAME"});
}

std::string GetTempPath()
{
    std::string folder = firstSet({"TMPDIR"});
    if (folder.empty() || folder[0] != '/')
        folder = "/tmp";
    // realpath allocates the result, which has to be freed here. When it fails, as for a folder
    // that does not exist, the path stays as it was.
    if (char* resolved = realpath(folder.c_str(), nullptr)) {
        folder = resolved;
        std::free(resolved);
    }
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

int GetACP()
{
    const std::string forced = firstSet({"KV_ANSI_CODEPAGE"});
    char* end = nullptr;
    const long codePage = std::strtol(forced.c_str(), &end, 10);
    // "936x" stops at the 'x' and is ignored, as is a number outside 1 to 65535; the locale then
    // decides.
    if (!forced.empty() && *end == '\0' && codePage > 0 && codePage <= 65535)
        return static_cast<int>(codePage);

    const std::string name = localeName(firstSet({"LC_ALL", "LC_CTYPE", "LANG"}));
    if (name == "zh_CN" || name == "zh_SG")
        return 936;
    if (name == "zh_TW" || name == "zh_HK" || name == "zh_MO")
        return 950;
    return 1252;
}

char GetLocaleDateSeparator()
{
    const std::string name = localeName(firstSet({"LC_ALL", "LC_TIME", "LANG"}));
    const QLocale locale(name.empty() || name == "C" || name == "POSIX" ? QString("C")
                                                                        : QString::fromStdString(name));
    // The short format is a pattern such as "yyyy/M/d" or "dd.MM.yy": the separator is the first
    // character that is not a field letter.
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    // Quote marks are skipped because they enclose literal text in the pattern. A separator
    // outside ASCII does not fit the char result and becomes '/'.
    for (const QChar c : pattern)
        if (!c.isLetterOrNumber() && c != '\'' && !c.isSpace())
            return c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '/';
    return '/';
}

} // namespace kv
