/*
 * Tests the facts read from the system: computer name, user name, temporary folder, ANSI code page
 * and date separator. The last three depend on environment variables, so their tests run tables in
 * which each row sets every variable listed for it through ScopedEnv before calling the function.
 * A row thus does not depend on the locale or folders of the machine it runs on.
 */
#include "platform/os/SysInfo.h"

#include "common/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <unistd.h>

using namespace kv;

TEST(SysInfo, ComputerNameIsTheHostNameCutTo15)
{
    // One byte is held back and stays zero, because gethostname need not terminate a name it had
    // to cut.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string name = GetComputerName();
    EXPECT_LE(name.size(), 15u);
    // substr leaves a host name of 15 characters or fewer as it is.
    EXPECT_EQ(name, std::string(host).substr(0, 15));
}

TEST(SysInfo, UserNameComesFromThePasswordDatabase)
{
    // A wrong USER shows that the variable is not where the name comes from.
    ScopedEnv user("USER", std::string("someone-else"));
    const std::string name = GetUserName();
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name, "someone-else");
}

TEST(SysInfo, TempPathIsAbsoluteWithATrailingDelimiter)
{
    QTemporaryDir dir;
    // GetTempPath resolves symbolic links, so the expected paths are resolved too; /tmp itself may
    // be a link.
    const std::string canonicalDir = QDir(dir.path()).canonicalPath().toStdString();
    struct Row {
        const char* name;
        std::optional<std::string> tmpdir;
        std::string path;
    };
    // A relative, empty or unset TMPDIR falls back to /tmp. A folder that does not exist cannot be
    // resolved, so it is returned as set, with the slash added.
    const Row rows[] = {
        {"TMPDIR", dir.path().toStdString(), canonicalDir + "/"},
        {"TMPDIR with trailing /", dir.path().toStdString() + "/", canonicalDir + "/"},
        {"relative TMPDIR ignored", std::string("tmp"), QDir("/tmp").canonicalPath().toStdString() + "/"},
        {"empty TMPDIR ignored", std::string(""), QDir("/tmp").canonicalPath().toStdString() + "/"},
        {"no TMPDIR", std::nullopt, QDir("/tmp").canonicalPath().toStdString() + "/"},
        {"missing folder kept as set", std::string("/nonexistent/kv-tmp"), "/nonexistent/kv-tmp/"},
    };
    for (const Row& row : rows) {
        ScopedEnv env("TMPDIR", row.tmpdir);
        EXPECT_EQ(GetTempPath(), row.path) << row.name;
    }
}

TEST(SysInfo, AnsiCodePageFromTheLocale)
{
    struct Row {
        std::optional<std::string> lcAll, lcCtype, lang, forced;
        int codePage;
    };
    // The columns are LC_ALL, LC_CTYPE, LANG and KV_ANSI_CODEPAGE. The territory decides, not the
    // UTF-8 suffix: CN and SG give 936; TW, HK and MO give 950; the other locales here, and none
    // at all, give 1252. A numeric KV_ANSI_CODEPAGE overrides them, as with zh_CN and 437.
    const Row rows[] = {
        {std::nullopt, std::nullopt, "zh_CN.UTF-8", std::nullopt, 936},
        {std::nullopt, std::nullopt, "zh_SG", std::nullopt, 936},
        {std::nullopt, std::nullopt, "zh_TW.UTF-8", std::nullopt, 950},
        {std::nullopt, std::nullopt, "zh_HK.UTF-8", std::nullopt, 950},
        {std::nullopt, std::nullopt, "zh_MO", std::nullopt, 950},
        {std::nullopt, std::nullopt, "en_US.UTF-8", std::nullopt, 1252},
        {std::nullopt, std::nullopt, "C.UTF-8", std::nullopt, 1252},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1252},
        {std::nullopt, "zh_TW.UTF-8", "zh_CN.UTF-8", std::nullopt, 950},   // LC_CTYPE before LANG
        {"en_GB.UTF-8", "zh_TW.UTF-8", "zh_CN.UTF-8", std::nullopt, 1252}, // LC_ALL first
        {std::nullopt, std::nullopt, "en_US.UTF-8", "936", 936},
        {std::nullopt, std::nullopt, "zh_CN.UTF-8", "437", 437},
        {std::nullopt, std::nullopt, "zh_CN.UTF-8", "abc", 936},           // not a number: ignored
    };
    for (const Row& row : rows) {
        // An empty optional stands for an unset variable, which keeps the user's own setting out
        // of the row.
        ScopedEnv all("LC_ALL", row.lcAll);
        ScopedEnv ctype("LC_CTYPE", row.lcCtype);
        ScopedEnv lang("LANG", row.lang);
        ScopedEnv forced("KV_ANSI_CODEPAGE", row.forced);
        EXPECT_EQ(GetACP(), row.codePage) << row.lang.value_or("-") << " " << row.forced.value_or("-");
    }
}

TEST(SysInfo, LocaleDateSeparator)
{
    struct Row {
        std::optional<std::string> lcAll, lcTime, lang;
        char separator;
    };
    // LC_TIME takes the place LC_CTYPE has for the code page: it beats LANG and loses to LC_ALL.
    // In the fourth row en_US in LC_ALL gives '/' although both others are German.
    const Row rows[] = {
        {std::nullopt, std::nullopt, "zh_CN.UTF-8", '/'},
        {std::nullopt, std::nullopt, "de_DE.UTF-8", '.'},
        {std::nullopt, "de_DE.UTF-8", "en_US.UTF-8", '.'},
        {"en_US", "de_DE.UTF-8", "de_DE.UTF-8", '/'},
        {std::nullopt, std::nullopt, std::nullopt, '/'},
    };
    for (const Row& row : rows) {
        ScopedEnv all("LC_ALL", row.lcAll);
        ScopedEnv time("LC_TIME", row.lcTime);
        ScopedEnv lang("LANG", row.lang);
        EXPECT_EQ(GetLocaleDateSeparator(), row.separator) << row.lang.value_or("-");
    }
}
