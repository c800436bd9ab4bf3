// The running site kvreportsite, started on the address of the installation's web report site
// row, loaded by headless Chromium: the page as the browser renders it, and a screenshot of it in
// the build tree. The site stops cleanly when it is told to.
#include "SiteInstallation.h"

#include "common/FreePort.h"

#include "platform/os/StrUtils.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <unistd.h>

namespace kvtest {
namespace {

// Starts the report site as a separate process on a free local port and has headless Chromium load
// report addresses from it. SetUp stores the address in the database, starts the site and waits
// until it says it is serving; a test then submits a job, writes its output and requests the page;
// TearDown ends the site and checks its exit. The tests judge the page by the DOM Chromium prints
// and by a screenshot file.
class RunningSite : public SiteInstallation {
protected:
    void SetUp() override
    {
        // The address has to be in the database before the site starts, and the same port goes
        // into the addresses Chromium opens.
        port = FreePort();
        Database().Execute("UPDATE CMSMA SET MA002 = ? WHERE MA001 = 'WEB01'",
                           {kv::erpdb::SqlText("http://127.0.0.1:" + std::to_string(port))});
        site.setProgram(KV_REPORT_SITE_FILE);
        // Both streams are merged so that the wait below sees the announcement whichever one it is
        // written to.
        site.setProcessChannelMode(QProcess::MergedChannels);
        site.start();
        ASSERT_TRUE(site.waitForStarted(10000));
        QByteArray said;
        // Output may arrive in pieces, so it is collected until the word appears. The wait ends
        // early if the process exits; the 20 seconds apply to each wait, not to the whole loop.
        while (!said.contains("serving") && site.waitForReadyRead(20000))
            said += site.readAll();
        ASSERT_TRUE(said.contains("serving")) << said.toStdString();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when there may be no process to stop.
        if (site.state() == QProcess::NotRunning)
            return;
        // On Unix this sends SIGTERM. A normal exit with code 0 shows that the site handled the
        // signal instead of being killed by it.
        site.terminate();
        EXPECT_TRUE(site.waitForFinished(10000));
        EXPECT_EQ(site.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(site.exitCode(), 0);
    }

    /// Runs headless Chromium on the address with the arguments; its standard output.
    std::string Chromium(const QStringList& arguments, const std::string& address)
    {
        const QString program = QStandardPaths::findExecutable("chromium");
        EXPECT_FALSE(program.isEmpty()) << "chromium is not installed (scripts/install-deps.sh installs it)";
        // A function that returns a value cannot use the fatal ASSERT macros, hence the check
        // followed by an explicit return.
        if (program.isEmpty())
            return "";
        QProcess browser;
        browser.setProgram(program);
        // The temporary profile keeps the run apart from a user's own browser data. Chromium
        // refuses to run as root with its sandbox on, and containers often have too little shared
        // memory, hence those two switches.
        browser.setArguments(QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                                         "--no-first-run", "--user-data-dir=" + profile.path(), "--lang=zh-CN"}
                             + arguments + QStringList{QString::fromStdString(address)});
        // Chromium logs to standard error, which must not mix with the DOM read from standard
        // output.
        browser.setProcessChannelMode(QProcess::SeparateChannels);
        browser.start();
        EXPECT_TRUE(browser.waitForFinished(120000)) << "chromium did not finish";
        return browser.readAllStandardOutput().toStdString();
    }

    std::string Address(const std::string& query)
    {
        return "http://127.0.0.1:" + std::to_string(port) + kv::erp::ReportViewPath + "?" + query;
    }

    int port = 0;
    QProcess site;
    QTemporaryDir profile;
};

TEST_F(RunningSite, ChromiumShowsTheOwnersReportAndTakesAPictureOfIt)
{
    const std::string job = SubmitJob();
    // The output has to exist before the page is requested, as nothing here runs the job.
    WriteOutput(job);
    const std::string address = Address(Query(job));
    const std::string firstOrder = Report().Items.front().WorkOrders.front().WorkOrder;

    const std::string dom = Chromium({"--dump-dom"}, address);
    EXPECT_NE(dom.find("工单成本分析表（明细）"), std::string::npos) << dom.substr(0, 2000);
    EXPECT_NE(dom.find("示范精密电器有限公司"), std::string::npos);
    EXPECT_NE(dom.find(firstOrder), std::string::npos);
    EXPECT_NE(dom.find("实际成本"), std::string::npos);
    EXPECT_NE(dom.find("下载 CSV"), std::string::npos);

    QDir().mkpath(KV_SCREENSHOT_DIR);
    const QString picture = QString(KV_SCREENSHOT_DIR) + "/web-report.png";
    // Removes an earlier run's picture, so that the existence check below proves this run wrote
    // one.
    QFile::remove(picture);
    Chromium({"--screenshot=" + picture, "--window-size=1280,1400", "--hide-scrollbars"}, address);
    ASSERT_TRUE(QFile::exists(picture));
    QFile png(picture);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // The eight bytes are the PNG signature; the length is given explicitly so that the comparison
    // covers exactly these bytes.
    EXPECT_EQ(png.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_GT(png.size(), 10000);
}

TEST_F(RunningSite, ChromiumIsRefusedAnotherUsersReport)
{
    const std::string foreign = SubmitJob(u"PROD01");
    WriteOutput(foreign);
    // Just the user in the query changes from PROD01 to COST01; the rest stays as built for the
    // job's owner.
    const std::string query = kv::StringReplace(Query(foreign, "PROD01"), "UserID=PROD01", "UserID=COST01", kv::rfReplaceAll);
    const std::string dom = Chromium({"--dump-dom"}, Address(query));
    EXPECT_NE(dom.find("无权查看此报表"), std::string::npos) << dom.substr(0, 2000);
    // The refusal must also leave the cost figures out of the page.
    EXPECT_EQ(dom.find("实际成本"), std::string::npos);
}

} // namespace
} // namespace kvtest
