/*
 * Tests ShellExecute against a fake xdg-open script that writes down its arguments. SetUp creates
 * the script and puts its folder first on PATH; a test then calls ShellExecute and reads the
 * record through Arguments(), which has to wait because the opener runs on its own.
 */
#include "platform/os/Shell.h"

#include "common/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

using namespace kv;

namespace {

// A stand-in desktop opener, first on PATH, that writes each argument it gets on a line.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString script = dir_.filePath("xdg-open");
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes under a temporary name and renames at the end, so Arguments() cannot find a
        // half-written record.
        file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                   "mv \"$0.args.tmp\" \"$0.args\"\n");
        // Closed before use, since Linux refuses to run a file that is still open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The system folders stay on PATH because the script needs mv.
        path_ = std::make_unique<ScopedEnv>("PATH", dir_.path().toStdString() + ":/usr/bin:/bin");
    }

    // The opener's arguments, waiting for it to finish (it runs on its own).
    QString Arguments()
    {
        QFile file(dir_.filePath("xdg-open.args"));
        QDeadlineTimer deadline(10000);
        while (!file.exists() && !deadline.hasExpired())
            QThread::msleep(10);
        if (!file.open(QIODevice::ReadOnly))
            return "<opener not run>";
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir dir_;
    std::unique_ptr<ScopedEnv> path_;
};

} // namespace

TEST_F(ShellTest, OpensTheTargetAsOneArgument)
{
    // Holds characters a shell would act on (&, ;, $ and blanks). They must arrive unchanged as
    // one line, and touch must not run.
    const std::string target = "http://host/Server/ReportView.aspx?a=1&b=2; touch /tmp/kv-injected $(id)";
    ASSERT_TRUE(ShellExecute("open", target));
    EXPECT_EQ(Arguments(), QString::fromStdString(target) + "\n");
    EXPECT_FALSE(QFileInfo::exists("/tmp/kv-injected"));
}

TEST_F(ShellTest, EmptyOperationMeansOpen)
{
    ASSERT_TRUE(ShellExecute("", "/tmp/报表.pdf"));
    EXPECT_EQ(Arguments(), "/tmp/报表.pdf\n");
}

TEST_F(ShellTest, OtherOperationsAndEmptyTargetsStartNothing)
{
    EXPECT_FALSE(ShellExecute("properties", "/tmp/a.pdf"));
    EXPECT_FALSE(ShellExecute("open", ""));
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("xdg-open.args")));
}

TEST(Shell, NoOpenerMeansFalse)
{
    QTemporaryDir empty;
    ScopedEnv path("PATH", empty.path().toStdString());
    EXPECT_FALSE(ShellExecute("open", "http://example.invalid/"));
}
