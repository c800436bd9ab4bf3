// The program kvjobworker on a copy of a generated demo installation, its jobs stored through
// the real report server: queued and periodic jobs run with their output, runs, inbox messages,
// mails and short messages; a failing run; a worker killed in the middle of a run; two workers
// on one database; a job claimed once, and run once in a pass; the start of a worker when a job
// is submitted.
#include "erp/common/JobWorkerLock.h"
#include "erp/db/Database.h"
#include "erp/jobworker/JobRunner.h"
#include "erp/reportserver/VariantText.h"
#include "platform/ole/ComObj.h"
#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"

#include "SmtpSink.h"
#include "common/TempInstallation.h"
#include "erp/reportserver/JobConditions.h"
#include "erp/reportserver/ReportServerFixture.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kv::jobworker {
namespace {

using erpdb::SqlText;
using kvtest::TempInstallation;

// Milliseconds, long enough for a slow machine to start a worker and run a report.
constexpr int Deadline = 90000;

// Joins the report server, loaded into the test process, with worker programs that run beside it
// on the same data folder. Mail goes to the sink and short messages to a script that logs them, so
// the tests can see what each run sent out.
class JobWorker : public ::testing::Test {
protected:
    JobWorker()
    {
        serverFolder = install.Root() + "/server/";
        dataFolder = serverFolder + "Data";
        install.WriteTessaroKey(install.Root() + "/client/", serverFolder);
        // Tells CreateOleObject which library holds the report server, so it has to be written
        // before the object is made.
        TempInstallation::WriteFile(install.Root() + "/registry/classes.reg",
                                    "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\ReportCounterS.dmReportCounter\\InprocServer32]\n"
                                    "@=\"" KV_REPORT_SERVER_FILE "\"\n");
        smsScript = install.Root() + "/sms.sh";
        // Appends one line for each message, with number and text parted by a bar.
        TempInstallation::WriteFile(smsScript, "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >> \"$0.log\"\n");
        std::filesystem::permissions(smsScript, std::filesystem::perms::owner_all);
        // The worker program is /bin/true here, which ends at once and takes no job. A submitted
        // job thus stays queued until a test starts a worker itself or names another program.
        WriteServerIni("/bin/true");
        std::filesystem::create_directories(dataFolder);
        // Each test changes its own copy of the databases, and the template stays as it was.
        for (const char* file : {erpdb::SystemDatabaseFile, "DEMO.sqlite"})
            std::filesystem::copy_file(kvtest::DemoTemplateFolder() + "/" + file, dataFolder + "/" + file);
        lockPath = dataFolder + "/kvjobworker.lock";
        // The server comes last, when registry, configuration and databases are all in place.
        server = CreateOleObject("ReportCounterS.dmReportCounter");
    }

    ~JobWorker() override
    {
        // The test's own workers stop first: one of them may hold the lock, and the step after
        // this waits until the lock is free.
        for (auto& worker : workers_)
            Stop(*worker);
        StopDetachedWorker();
    }

    // The server configuration: the databases, the library folders, the worker, mail and SMS.
    void WriteServerIni(const std::string& workerProgram)
    {
        // Some tests write the file again while the server object exists, and the next job
        // submitted has to go by the new worker program.
        TempInstallation::WriteFile(serverFolder + "TessaroS.ini",
                                    "[CodePage]\nUICodePage=936\n[DBE Setting]\nMainDBType=SQLite\nMainDBName=Data\n"
                                    "[WorkDLLPath]\nModules=" KV_SERVER_MODULE_FOLDER "\nTests=" KV_TEST_MODULE_FOLDER
                                    "\n[Job Worker]\nProgram="
                                        + workerProgram + "\nPollSeconds=0.1\n[Mail]\nRelay=" + sink.Url()
                                        + "\nFrom=erp@example.com\n[SMS]\nCommand=" + smsScript + "\n");
    }

    // Job numbers have eight digits. Anything else means that the server refused the job, and its
    // own error text is then shown.
    std::string Submit(const Variant& conditions)
    {
        const std::string number = OleInvoke(server, "Request", {conditions}).AsString();
        EXPECT_EQ(number.size(), 8u) << OleInvoke(server, "ErrorDescript", {}).AsString();
        return number;
    }

    QProcess& StartWorker(const QStringList& arguments = {})
    {
        workers_.push_back(std::make_unique<QProcess>());
        QProcess& worker = *workers_.back();
        worker.setProcessChannelMode(QProcess::ForwardedChannels);
        worker.start(KV_JOB_WORKER_FILE, arguments);
        EXPECT_TRUE(worker.waitForStarted(Deadline));
        return worker;
    }

    // One pass over the jobs that are due, in a process of its own. A failed assertion leaves only
    // this method and not the test that called it.
    void RunOnce()
    {
        QProcess& worker = StartWorker({"--once"});
        ASSERT_TRUE(worker.waitForFinished(Deadline));
        EXPECT_EQ(worker.exitCode(), 0);
    }

    static void Stop(QProcess& worker)
    {
        // An ended process has the id 0, and kill with 0 would signal the test's own process
        // group.
        if (worker.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(worker.processId()), SIGTERM);
        if (!worker.waitForFinished(Deadline))
            worker.kill();
    }

    // A worker the report server started: stopped through the process id it wrote to the lock.
    void StopDetachedWorker()
    {
        // This worker is no child process object of the test, so the lock file is the only way to
        // its id. With no holder the id is 0, which must not be passed to kill.
        const int pid = erp::TJobWorkerLock::HolderProcess(lockPath);
        if (pid > 0)
            ::kill(pid, SIGTERM);
        if (!QTest::qWaitFor([&] { return !erp::TJobWorkerLock::IsHeld(lockPath); }, Deadline))
            ADD_FAILURE() << "the worker " << pid << " did not stop";
    }

    erpdb::TConnection& Database()
    {
        // Opened on first use and then kept, so a test that never looks at the tables opens no
        // connection.
        if (!database_)
            database_ = erpdb::TConnection::OpenFolder(dataFolder);
        return *database_;
    }
    std::string Scalar(const std::string& sql, const erpdb::TValues& values = {})
    {
        // A missing row becomes a text that no field holds, which keeps it apart from an empty
        // field.
        const erpdb::TRows rows = Database().Select(sql, values);
        return rows.empty() ? std::string("<no row>") : erpdb::TextOf(rows.front()[0]);
    }
    bool WaitForSql(const std::string& sql, const std::string& expected)
    {
        // Asks again until the answer equals the expected text, so counts are given as text too,
        // for instance "2".
        return QTest::qWaitFor([&] { return Scalar(sql) == expected; }, Deadline);
    }
    // The state in JB011 is 1 for queued, 2 for running, 3 for done, 4 for failed and 5 for a
    // periodic job that stays active.
    std::string JobField(const std::string& number, const std::string& column)
    {
        return Scalar("SELECT " + column + " FROM KVCJB WHERE JB001 = ?", {SqlText(number)});
    }
    std::string RunField(const std::string& number, const std::string& sequence, const std::string& column)
    {
        return Scalar("SELECT " + column + " FROM KVCJR WHERE JR001 = ? AND JR002 = ?",
                      {SqlText(number), SqlText(sequence)});
    }

    // Members go in reverse order, so connection, processes and server object are gone before the
    // installation and the sink they use.
    kvtest::SmtpSink sink;
    TempInstallation install;
    std::string serverFolder;
    std::string dataFolder;
    std::string smsScript;
    std::string lockPath;
    Variant server;

private:
    std::vector<std::unique_ptr<QProcess>> workers_;
    std::unique_ptr<erpdb::TConnection> database_;
};

// ADMIN asks for the inbox and mail but has no address here, and COST01 asks for short message and
// mail but has no mobile number here. Both gaps have to be filled from the users table.
const char16_t* const Recipients =
    u"<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"ADMIN\" Name=\"\" Type=\"5\" Msg=\"YNY\"/>"
    u"<R2 ID=\"COST01\" Name=\"成本会计\" Mail=\"cost-office@example.com\" Type=\"1\" Msg=\"NYY\"/></Root>";

// Takes the conditions by value and returns them with the program code in place [0][1] exchanged,
// so it can wrap the call that builds them.
Variant WithProgram(Variant conditions, const char16_t* program)
{
    conditions[0][1] = program;
    return conditions;
}

TEST_F(JobWorker, RunsAQueuedAndAPeriodicJobSubmittedThroughTheReportServer)
{
    // Names the real worker in place of /bin/true before the first job is stored, since submitting
    // a job is what starts it.
    WriteServerIni(KV_JOB_WORKER_FILE);
    kvtest::TJobShape shape;
    shape.NotifyXml = Recipients;
    const std::string queued = Submit(kvtest::JobConditions(shape));
    ASSERT_TRUE(QTest::qWaitFor([&] { return erp::TJobWorkerLock::IsHeld(lockPath); }, Deadline))
        << "the report server started a worker";
    Variant periodicConditions = kvtest::PeriodicJobConditions();
    // Place [0][12] holds the recipients. ADMIN asks for the inbox alone, so the periodic job adds
    // one inbox message but no mail and no short message.
    periodicConditions[0][12] = Variant(std::u16string(u"<Root><R1 ID=\"ADMIN\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>"));
    const std::string periodic = Submit(periodicConditions);

    // Failed runs count as well, so a failure ends the wait early and the checks below show its
    // message.
    ASSERT_TRUE(WaitForSql("SELECT COUNT(*) FROM KVCJR WHERE JR005 IN ('3', '4')", "2"))
        << "the worker runs both jobs";

    EXPECT_EQ(RunField(queued, "0001", "JR005"), "3") << RunField(queued, "0001", "JR006");
    const std::string output = RunField(queued, "0001", "JR007");
    EXPECT_EQ(output, serverFolder + "Report/" + queued + "0001.txt");
    EXPECT_TRUE(std::filesystem::exists(output));
    EXPECT_EQ(JobField(queued, "JB011"), "3");
    EXPECT_EQ(JobField(queued, "JB016"), output) << "the module's message";

    EXPECT_EQ(RunField(periodic, "0001", "JR005"), "3") << RunField(periodic, "0001", "JR006");
    EXPECT_TRUE(std::filesystem::exists(serverFolder + "Report/" + periodic + "0001.txt"));
    // The run keeps the conditions it was really made with, which differ from those of the job
    // where a date follows the day of the run.
    const Variant used = reportserver::VariantFromText(RunField(periodic, "0001", "JR008"));
    EXPECT_EQ(VarToStr(used[2][1]), "20250112") << "the business-date begin follows the run date 2025-01-19";
    EXPECT_EQ(JobField(periodic, "JB011"), "5") << "a periodic job stays active";
    const std::string next = JobField(periodic, "JB008");
    // The first eight digits are the day, so this compares the time alone: the next run is again
    // at 08:05:00.
    EXPECT_EQ(next.substr(8), "080500");
    // Stamps have a fixed width with the year first, so comparing them as text orders them by
    // time.
    EXPECT_GT(next, reportserver::DateTimeStamp(Now())) << "its next run lies ahead";

    // A run is recorded before its notices go out.
    ASSERT_TRUE(WaitForSql("SELECT COUNT(*) FROM KVCIB", "2")) << "only ADMIN asked for messages";
    // Job number and run number side by side, which ties the message to the run it tells of.
    EXPECT_EQ(Scalar("SELECT IB004 || IB005 FROM KVCIB WHERE IB001 = 'ADMIN' AND IB004 = ?", {SqlText(queued)}),
              queued + "0001");
    const std::string body = Scalar("SELECT IB007 FROM KVCIB WHERE IB004 = ?", {SqlText(queued)});
    EXPECT_NE(body.find("选择成本年月：202501 ～ 202512"), std::string::npos) << body;
    EXPECT_NE(body.find(output), std::string::npos) << body;
    const std::string periodicBody = Scalar("SELECT IB007 FROM KVCIB WHERE IB004 = ?", {SqlText(periodic)});
    EXPECT_NE(periodicBody.find("选择工单业务日期：20250112 ～ "), std::string::npos)
        << "the notice tells the business date the run used\n" << periodicBody;

    const auto mails = sink.WaitForMails(2);
    ASSERT_EQ(mails.size(), 2u);
    std::vector<std::string> recipients = {mails[0].Recipients.at(0), mails[1].Recipients.at(0)};
    // Sorted because the order in which the two mails leave does not matter.
    std::sort(recipients.begin(), recipients.end());
    EXPECT_EQ(recipients, (std::vector<std::string>{"<admin@example.com>", "<cost-office@example.com>"}))
        << "ADMIN at the users table's address, COST01 at the document's";
    // The script's log may appear later than the mails, so it is waited for separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(smsScript + ".log"); }, Deadline));
    const std::string sms = TempInstallation::ReadFile(smsScript + ".log");
    // Eleven digits and the bar make twelve characters.
    EXPECT_EQ(sms.substr(0, 12), "13800000002|") << "COST01's mobile number from the users table";
    EXPECT_NE(sms.find(queued), std::string::npos);

    const int pid = erp::TJobWorkerLock::HolderProcess(lockPath);
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !erp::TJobWorkerLock::IsHeld(lockPath); }, Deadline))
        << "the worker stops on SIGTERM";
}

// The two bad jobs are stored before the good one, so the good one runs only if a pass survives
// both kinds of failure: a module that reports an error and a module that cannot be found.
TEST_F(JobWorker, AFailingRunIsRecordedWithItsMessageAndTheWorkerGoesOn)
{
    kvtest::TJobShape bad;
    bad.ReportType = u"X";
    const std::string failing = Submit(kvtest::JobConditions(bad));
    const std::string missing = Submit(WithProgram(kvtest::JobConditions(), u"NOSUCH"));
    const std::string good = Submit(kvtest::JobConditions());
    RunOnce();

    EXPECT_EQ(RunField(failing, "0001", "JR005"), "4");
    EXPECT_EQ(RunField(failing, "0001", "JR006"), "Report type \"X\" is not one this report writes");
    EXPECT_EQ(RunField(failing, "0001", "JR007"), "");
    EXPECT_EQ(JobField(failing, "JB011"), "4");
    EXPECT_EQ(JobField(failing, "JB016"), "Report type \"X\" is not one this report writes");
    EXPECT_EQ(JobField(missing, "JB011"), "4");
    // The library is looked for under the program code with S.so added, so NOSUCH becomes
    // NOSUCHS.so.
    EXPECT_NE(JobField(missing, "JB016").find("NOSUCHS.so is in none of the library folders"), std::string::npos);
    EXPECT_EQ(JobField(good, "JB011"), "3") << "the job after the failures ran";
    EXPECT_EQ(RunField(good, "0001", "JR005"), "3");
}

TEST_F(JobWorker, AWorkerKilledInARunLeavesItFailedForTheNextWhichGoesOn)
{
    const std::string marks = install.Root() + "/marks";
    std::filesystem::create_directories(marks);
    Variant slowConditions = WithProgram(kvtest::JobConditions(), u"TSTW01");
    // The module leaves its started mark in this folder and then waits. No release mark is ever
    // written here, so the worker is certain to be inside the run when it is killed.
    slowConditions[2][1] = Utf8ToUtf16(marks);
    const std::string slow = Submit(slowConditions);
    // Stored before the first worker starts. It stays queued because that worker is held up in the
    // slow run.
    const std::string after = Submit(kvtest::JobConditions());

    QProcess& first = StartWorker();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(marks + "/started-" + slow + "0001"); }, Deadline));
    first.kill();
    ASSERT_TRUE(first.waitForFinished(Deadline));
    // The state before recovery: a killed worker cannot write an end, so both the run and its job
    // still read as running.
    EXPECT_EQ(RunField(slow, "0001", "JR005"), "2") << "the killed worker left the run running";
    EXPECT_EQ(JobField(slow, "JB011"), "2");

    RunOnce();
    EXPECT_EQ(RunField(slow, "0001", "JR005"), "4");
    EXPECT_EQ(RunField(slow, "0001", "JR006"), InterruptedRunMessage);
    EXPECT_EQ(JobField(slow, "JB011"), "4");
    // Counting the runs shows that the interrupted job was marked as failed and not given a second
    // run in the same pass.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJR WHERE JR001 = ?", {SqlText(slow)}), "1") << "never run again";
    EXPECT_EQ(JobField(after, "JB011"), "3") << "the next worker goes on with the other jobs";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJW"), "0") << "no claim is left behind";
}

TEST_F(JobWorker, AnInterruptedPeriodicJobWaitsForItsNextRun)
{
    const std::string marks = install.Root() + "/marks";
    std::filesystem::create_directories(marks);
    // The same interruption for a periodic job. Its run fails as well, but the job itself must
    // return to 5 and get a new time, or it would not run again.
    Variant conditions = WithProgram(kvtest::PeriodicJobConditions(), u"TSTW01");
    conditions[2][1] = Utf8ToUtf16(marks);
    const std::string slow = Submit(conditions);

    QProcess& first = StartWorker();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(marks + "/started-" + slow + "0001"); }, Deadline));
    first.kill();
    ASSERT_TRUE(first.waitForFinished(Deadline));

    RunOnce();
    EXPECT_EQ(RunField(slow, "0001", "JR005"), "4");
    EXPECT_EQ(RunField(slow, "0001", "JR006"), InterruptedRunMessage);
    EXPECT_EQ(JobField(slow, "JB011"), "5") << "the job stays active";
    EXPECT_GT(JobField(slow, "JB008"), reportserver::DateTimeStamp(Now())) << "with its next run ahead";
    // The next time was moved ahead before the pass went on, so the job was not picked up again at
    // once.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJR WHERE JR001 = ?", {SqlText(slow)}), "1");
}

TEST_F(JobWorker, TwoWorkersOnOneDatabaseNeverRunOneJobTwice)
{
    std::vector<std::string> jobs;
    for (int i = 0; i < 4; ++i)
        jobs.push_back(Submit(kvtest::JobConditions()));
    QProcess& one = StartWorker();
    QProcess& two = StartWorker();
    // Wait for all four to be done before counting the runs. Counted earlier, a second run might
    // simply not have begun.
    ASSERT_TRUE(WaitForSql("SELECT COUNT(*) FROM KVCJB WHERE JB011 = '3'", "4"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJR"), "4");
    // Finds any job with more than one run, even if another had none and the total still came to
    // four.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM (SELECT JR001 FROM KVCJR GROUP BY JR001 HAVING COUNT(*) > 1)"), "0");
    // Which of the two gets the lock first is open, so either one is accepted.
    const int holder = erp::TJobWorkerLock::HolderProcess(lockPath);
    EXPECT_TRUE(holder == one.processId() || holder == two.processId());
    EXPECT_EQ(one.state(), QProcess::Running) << "the other worker waits for the lock";
    EXPECT_EQ(two.state(), QProcess::Running);
    for (QProcess* worker : {&one, &two}) {
        ::kill(static_cast<pid_t>(worker->processId()), SIGTERM);
        ASSERT_TRUE(worker->waitForFinished(Deadline));
        // A process that SIGTERM simply killed would count as crashed. A normal exit with code 0
        // shows that both workers handle the signal, the one waiting for the lock as well.
        EXPECT_EQ(worker->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(worker->exitCode(), 0);
    }
}

TEST_F(JobWorker, AJobIsClaimedOnceForItsNextRunByTheWorkerThatRecordsIt)
{
    const std::string number = Submit(kvtest::JobConditions());
    // A second connection to the same files, so the two runners meet only in the database, as
    // separate workers would.
    auto other = erpdb::TConnection::OpenFolder(dataFolder);
    TJobRunner first(Database(), {}, {}, "936", "", [](const std::string&) {});
    TJobRunner second(*other, {}, {}, "936", "", [](const std::string&) {});
    const std::optional<TClaim> claim = first.ClaimNext(Now());
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->Job, number);
    EXPECT_EQ(claim->Run, "0001");
    // The first claim has already set the job to running, so the second runner finds nothing due.
    EXPECT_FALSE(second.ClaimNext(Now()));
    EXPECT_FALSE(first.ClaimNext(Now(), "")) << "a running job is not due";
    EXPECT_EQ(JobField(number, "JB011"), "2");
    EXPECT_EQ(Scalar("SELECT JW002 || ' ' || JW003 FROM KVCJW WHERE JW001 = ?", {SqlText(number)}),
              "0001 " + first.WorkerName());
    // Both runners live in one process, so the process id alone would not tell them apart.
    EXPECT_NE(first.WorkerName(), second.WorkerName());
}

TEST_F(JobWorker, APassRunsAJobOnceThoughItFallsDueAgainBeforeThePassTime)
{
    const std::string periodic = Submit(kvtest::PeriodicJobConditions());
    int calls = 0;
    TJobRunner runner(
        Database(),
        [&](const std::string&, const Variant&) {
            ++calls;
            return TModuleOutcome{true, "done"};
        },
        {}, "936", "", [](const std::string&) {});
    // Times count in days, so the pass is told that it is thirty days later. The job falls due
    // again long before that, and a pass that looked only at due times would run it over and over.
    EXPECT_EQ(runner.RunDueJobs(Now() + 30, [] { return false; }), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(JobField(periodic, "JB011"), "5");
    // Confirms that the job really was due again within the pass time, without which a single call
    // would prove nothing.
    EXPECT_LT(JobField(periodic, "JB008"), reportserver::DateTimeStamp(Now() + 30)) << "due again by then";
}

TEST_F(JobWorker, ASubmittedJobStartsAWorkerOnlyWhenNoneWorks)
{
    const std::string started = install.Root() + "/started";
    const std::string program = install.Root() + "/worker.sh";
    // The script only leaves a mark, which shows whether the program was started without any job
    // being run.
    TempInstallation::WriteFile(program, "#!/bin/sh\necho started >> \"" + started + "\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    {
        // The test takes the lock itself and so counts as the working worker. Its own process id
        // is then the one read from the file.
        erp::TJobWorkerLock held(lockPath);
        ASSERT_TRUE(held.TryAcquire());
        EXPECT_EQ(erp::TJobWorkerLock::HolderProcess(lockPath), static_cast<int>(::getpid()));
        EXPECT_FALSE(erp::StartJobWorkerIfIdle(lockPath, program));
        erp::TJobWorkerLock second(lockPath);
        // Refused even within the same process, so the lock belongs to one object and not to the
        // process as a whole.
        EXPECT_FALSE(second.TryAcquire()) << "one holder at a time";
    }
    // The lock is released at the end of the block, and a free lock reports 0 as its holder.
    EXPECT_EQ(erp::TJobWorkerLock::HolderProcess(lockPath), 0);
    WriteServerIni(program);
    Submit(kvtest::JobConditions());
    // The server does not wait for the program it starts, so the mark may appear only after Submit
    // has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(started); }, Deadline));
    EXPECT_THROW(erp::StartJobWorkerIfIdle(lockPath, install.Root() + "/missing"), Exception);

    // Called directly, a start that fails throws, as above. Within the server the same failure
    // must not reach the one who submits, because the job is already stored and a later worker can
    // run it.
    WriteServerIni(install.Root() + "/missing");
    const std::string kept = Submit(kvtest::JobConditions());
    EXPECT_EQ(JobField(kept, "JB011"), "1") << "a worker that cannot start leaves the job stored and queued";
}

} // namespace
} // namespace kv::jobworker
