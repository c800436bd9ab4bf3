// Fifty clients at once against the application server kvappserver on loopback with TLS, on a
// generated demo installation (SQLite): each client thread logs in on a connection of its own
// (the demo users taken in turn, several sessions to a user), creates the report server
// "ReportCounterS.dmReportCounter" and makes, round after round, the calls the report condition
// form makes: GetPower, SQLType, LoadTable and the plan provider's packet with a plan read from
// it, a background job with Request and a job generated at once with Request1. AppServerLoad_Bare
// makes the same calls from as many threads on report servers made in this process, so the
// ratios are the cost of the wire. The time per iteration is the time per round of the whole
// load (so its inverse is the throughput); the counters give the calls per second and the 50th
// and 99th percentile latency of each call in microseconds, whose ratios are per call.
//
// A worker lock held by the benchmark stands for the job worker that is working while jobs come
// in. After the load every submitted job must be stored once under a number of its own, and once
// kvjobworker has made one pass over the queue, every background job must have exactly one run
// and none may still wait; a call that failed or a check that does not hold ends the program
// with status 1 and the reason on standard error.
#include "erp/common/JobWorkerLock.h"
#include "erp/db/Database.h"
#include "erp/db/DemoGenerator.h"
#include "erp/reportserver/JobConditions.h"
#include "platform/net/remote/GrpcTransport.h"
#include "platform/ole/ComObj.h"
#include "platform/os/DateTime.h"
#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"
#include "platform/ui/DB.h"

#include <benchmark/benchmark.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace kv;

namespace {

constexpr int Clients = 50;
constexpr int RoundsPerClient = 20;
const char* const ServerProgId = "ReportCounterS.dmReportCounter";

using TClock = std::chrono::steady_clock;

void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The daemon of the run under way, stopped when the program is abandoned.
pid_t runningDaemon = 0;

// Ends the program at once, the daemon stopped first; the installation stays for a look.
[[noreturn]] void Abandon(const std::string& reason)
{
    if (runningDaemon > 0)
        ::kill(runningDaemon, SIGTERM);
    std::fprintf(stderr, "AppServerLoad: %s\n", reason.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// Runs a program to its end; its standard error and output on failure.
void RunProgram(const std::string& program, const QStringList& arguments, const std::string& folder = {})
{
    QProcess process;
    if (!folder.empty())
        process.setWorkingDirectory(QString::fromStdString(folder));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(program), arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        Abandon(program + " " + arguments.join(' ').toStdString() + " failed: " + process.readAll().toStdString());
}

// ---- the installation --------------------------------------------------------------------------

// Made once: the registry naming the report server library, throw-away TLS certificates, and the
// generated demo databases every run starts from.
class TLoadInstallation {
public:
    TLoadInstallation()
    {
        root_ = dir_.path().toStdString();
        server_ = root_ + "/server/";
        WriteFile(root_ + "/registry/installation.reg",
                  "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro]\n\"ClientPath\"=\"" + root_
                      + "/client/\"\n\"ServerPath\"=\"" + server_ + "\"\n\n[HKEY_CLASSES_ROOT\\" + ServerProgId
                      + "\\InprocServer32]\n@=\"" KV_REPORT_SERVER_FILE "\"\n");
        setenv("KV_REGISTRY", (root_ + "/registry").c_str(), 1);
        makeCertificates();
        erpdb::TDemoOptions options;
        options.Months = 2;
        options.OrdersPerMonth = 20;
        erpdb::GenerateDemo(root_ + "/template", options, false);
    }

    const std::string& Root() const { return root_; }
    std::string DataFolder() const { return server_ + "Data"; }
    std::string Ca() const { return root_ + "/tls/ca.crt"; }

    // Fresh databases and the server configuration, for one run.
    void Reset() const
    {
        std::filesystem::remove_all(DataFolder());
        std::filesystem::remove_all(server_ + "Report");
        std::filesystem::create_directories(DataFolder());
        for (const char* file : {erpdb::SystemDatabaseFile, "DEMO.sqlite"})
            std::filesystem::copy_file(root_ + "/template/" + file, DataFolder() + "/" + file);
        WriteFile(server_ + "TessaroS.ini",
                  "[CodePage]\nUICodePage=936\n[DBE Setting]\nMainDBType=SQLite\nMainDBName=Data\n"
                  "[WorkDLLPath]\nModules=" KV_SERVER_MODULE_FOLDER "\n"
                  "[Job Worker]\nProgram=" KV_JOB_WORKER_FILE "\n"
                  "[App Server]\nAddress=127.0.0.1\nPort=0\nCertificate=" + root_ + "/tls/server.crt\nKey=" + root_
                      + "/tls/server.key\n");
    }

private:
    void makeCertificates() const
    {
        const std::string tls = root_ + "/tls";
        std::filesystem::create_directories(tls);
        const QStringList key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        RunProgram("openssl", QStringList{"req", "-x509"} + key
                                  + QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-subj", "/CN=load CA", "-days", "1"},
                   tls);
        RunProgram("openssl", QStringList{"req"} + key
                                  + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"},
                   tls);
        WriteFile(tls + "/server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        RunProgram("openssl", {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                               "-CAcreateserial", "-out", "server.crt", "-days", "1", "-extfile", "server.ext"},
                   tls);
    }

    QTemporaryDir dir_;
    std::string root_;
    std::string server_;
};

// Removed when the program ends, unless it was abandoned.
TLoadInstallation& Installation()
{
    static TLoadInstallation installation;
    return installation;
}

// ---- the calls of one round --------------------------------------------------------------------

enum TCall { GetPower, SQLType, LoadTable, PlanPacket, Request, Request1, CallCount };
const std::array<const char*, CallCount> CallNames = {"GetPower", "SQLType", "LoadTable", "PlanPacket", "Request",
                                                      "Request1"};

Variant Wide(const std::string& text) { return Variant(Utf8ToUtf16(text)); }

// The cost report's background job as the form sends it, as the user, due now.
Variant JobConditions(const std::string& user)
{
    kvtest::TJobShape shape;
    shape.User = Utf8ToUtf16(user);
    shape.RunTime = Now();
    return kvtest::JobConditions(shape);
}

// What one client measured and was given; written by its own thread only, read after the load.
struct TClientRecord {
    std::array<std::vector<double>, CallCount> Microseconds;
    std::vector<std::string> Queued;
    std::vector<std::string> Direct;
    TClock::time_point Started;
    TClock::time_point Ended;
    std::string Failure;
};

// One client: its report server and the form's calls on it, each timed.
class TFormClient {
public:
    TFormClient(Variant server, std::string user, TClientRecord& record)
        : server_(std::move(server)), user_(std::move(user)), record_(record), conditions_(JobConditions(user_))
    {
    }

    void Round()
    {
        timed(GetPower, [&] { OleInvoke(server_, "GetPower", {VarArrayOf({u"DEMO", Wide(user_), u"WKOR52", u""})}); });
        timed(SQLType, [&] {
            if (OleInvoke(server_, "SQLType").AsInteger() != 0)
                throw Exception("SQLType does not answer SQLite");
        });
        timed(LoadTable, [&] { OleInvoke(server_, "LoadTable", {VarArrayOf({Wide(user_), u"WKOR52"})}); });
        timed(PlanPacket, [&] {
            TComponent owner(nullptr);
            auto* plans = new TClientDataSet(&owner);
            plans->SetAppServer(server_);
            plans->SetProviderName("pvdConSave");
            plans->Open();
            if (plans->RecordCount() != 1 || plans->FieldByName("VCONDITION")->AsString().empty())
                throw Exception("the plan list of " + user_ + " holds " + std::to_string(plans->RecordCount()) + " plans");
        });
        timed(Request, [&] { record_.Queued.push_back(submitted("Request", {conditions_})); });
        timed(Request1, [&] { record_.Direct.push_back(submitted("Request1", {conditions_, u"LOADPC"})); });
    }

private:
    template <class F>
    void timed(TCall call, F work)
    {
        const TClock::time_point start = TClock::now();
        work();
        record_.Microseconds[call].push_back(std::chrono::duration<double, std::micro>(TClock::now() - start).count());
    }

    std::string submitted(const std::string& operation, std::vector<Variant> args)
    {
        const std::string number = OleInvoke(server_, operation, args).AsString();
        if (SameText(number, "ERROR"))
            throw Exception(operation + " refused the job: " + OleInvoke(server_, "ErrorDescript").AsString());
        return number;
    }

    Variant server_;
    std::string user_;
    TClientRecord& record_;
    Variant conditions_;
};

// ---- one run of the load -----------------------------------------------------------------------

// The state of the run under way, made by the Setup hooks before the client threads start.
struct TLoadRun {
    std::vector<TClientRecord> Records{Clients};
    std::unique_ptr<erp::TJobWorkerLock> WorkerLock;
    std::unique_ptr<QProcess> Daemon;
    int Port = 0;
};
std::unique_ptr<TLoadRun> run;

// Fresh databases with one saved plan per demo user, and the worker lock held.
void PrepareRun()
{
    TLoadInstallation& installation = Installation();
    installation.Reset();
    run = std::make_unique<TLoadRun>();
    {
        const Variant server = CreateOleObject(ServerProgId);
        for (const erpdb::TDemoUser& user : erpdb::DemoUsers()) {
            const Variant answer = OleInvoke(server, "InsertConTable",
                                             {VarArrayOf({u"month end", Wide(user.Code), u"20250119", u"WKOR52",
                                                          u"sp01.style;", u"sp_Range\x03" u"202501\x03" u"202512", false})});
            if (!VarToStr(answer).empty())
                Abandon("the plan of " + user.Code + " cannot be saved: " + VarToStr(answer));
        }
    }
    run->WorkerLock = std::make_unique<erp::TJobWorkerLock>(installation.DataFolder() + "/kvjobworker.lock");
    if (!run->WorkerLock->TryAcquire())
        Abandon("the job worker lock is held by another process");
}

void StartDaemon(const benchmark::State&)
{
    PrepareRun();
    run->Daemon = std::make_unique<QProcess>();
    QProcess& daemon = *run->Daemon;
    daemon.setProgram(KV_APPSERVER_FILE);
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon.start();
    runningDaemon = static_cast<pid_t>(daemon.processId());
    std::string output;
    const auto deadline = TClock::now() + std::chrono::seconds(30);
    while (output.find('\n') == std::string::npos && TClock::now() < deadline)
        if (daemon.waitForReadyRead(1000))
            output += daemon.readAllStandardOutput().toStdString();
    const std::string prefix = "kvappserver: serving on 127.0.0.1:";
    if (output.rfind(prefix, 0) != 0)
        Abandon("kvappserver did not start: " + output);
    run->Port = std::stoi(output.substr(prefix.size()));
}

void StopDaemon(const benchmark::State&)
{
    QProcess& daemon = *run->Daemon;
    runningDaemon = 0;
    daemon.terminate();
    if (!daemon.waitForFinished(10000))
        daemon.kill();
    daemon.waitForFinished(10000);
    run.reset();
}

void PrepareBareRun(const benchmark::State&) { PrepareRun(); }
void EndBareRun(const benchmark::State&) { run.reset(); }

Variant RemoteServer(const erpdb::TDemoUser& user)
{
    remote::TGrpcTransportOptions options;
    options.UserCode = user.Code;
    options.Password = user.Password;
    options.CaCertificateFile = Installation().Ca();
    return remote::TGrpcAppServerTransport(options).Connect("127.0.0.1", run->Port, ServerProgId);
}

Variant LocalServer(const erpdb::TDemoUser&) { return CreateOleObject(ServerProgId); }

double Percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return 0;
    const auto at = samples.begin()
                    + static_cast<std::ptrdiff_t>(std::min<double>(samples.size() - 1, fraction * samples.size()));
    std::nth_element(samples.begin(), at, samples.end());
    return *at;
}

void ReportLatencies(benchmark::State& state)
{
    std::array<std::vector<double>, CallCount> all;
    TClock::time_point started = TClock::time_point::max();
    TClock::time_point ended = TClock::time_point::min();
    std::size_t calls = 0;
    for (const TClientRecord& record : run->Records) {
        for (int call = 0; call < CallCount; ++call) {
            all[call].insert(all[call].end(), record.Microseconds[call].begin(), record.Microseconds[call].end());
            calls += record.Microseconds[call].size();
        }
        started = std::min(started, record.Started);
        ended = std::max(ended, record.Ended);
    }
    state.counters["calls_per_s"] = static_cast<double>(calls) / std::chrono::duration<double>(ended - started).count();
    for (int call = 0; call < CallCount; ++call) {
        state.counters[std::string(CallNames[call]) + "_p50_us"] = Percentile(all[call], 0.50);
        state.counters[std::string(CallNames[call]) + "_p99_us"] = Percentile(all[call], 0.99);
    }
}

// ---- the checks after the load -----------------------------------------------------------------

std::string Scalar(erpdb::TConnection& connection, const std::string& sql, const erpdb::TValues& values = {})
{
    const erpdb::TRows rows = connection.Select(sql, values);
    return rows.empty() ? std::string("<no row>") : erpdb::TextOf(rows.front()[0]);
}

// Every call answered and every job stored once under a number of its own; "" when so.
std::string StoredOnceFault(erpdb::TConnection& connection)
{
    std::set<std::string> numbers;
    std::size_t submissions = 0;
    for (std::size_t client = 0; client < run->Records.size(); ++client) {
        const TClientRecord& record = run->Records[client];
        if (!record.Failure.empty())
            return "client " + std::to_string(client) + " failed: " + record.Failure;
        if (record.Queued.size() != static_cast<std::size_t>(RoundsPerClient))
            return "client " + std::to_string(client) + " made " + std::to_string(record.Queued.size()) + " of "
                   + std::to_string(RoundsPerClient) + " rounds";
        for (const std::vector<std::string>* given : {&record.Queued, &record.Direct}) {
            submissions += given->size();
            numbers.insert(given->begin(), given->end());
        }
    }
    if (numbers.size() != submissions)
        return std::to_string(submissions - numbers.size()) + " job numbers were given twice";
    const std::string stored = Scalar(connection, "SELECT COUNT(*) FROM KVCJB");
    if (stored != std::to_string(submissions))
        return stored + " jobs are stored for " + std::to_string(submissions) + " submissions";
    return "";
}

// After one pass of kvjobworker: one run of each background job, none left waiting or running,
// and no run of a job generated at once; "" when so.
std::string RunOnceFault(erpdb::TConnection& connection)
{
    run->WorkerLock.reset();
    RunProgram(KV_JOB_WORKER_FILE, {"--once"});
    const std::string left = Scalar(connection, "SELECT COUNT(*) FROM KVCJB WHERE JB009 = 'Q' AND JB011 IN ('0', '1', '2')");
    if (left != "0")
        return left + " background jobs are still queued or running after the worker's pass";
    const erpdb::TRows runs = connection.Select("SELECT JR001, COUNT(*), MIN(JR005) FROM KVCJR GROUP BY JR001");
    std::map<std::string, std::pair<std::string, std::string>> runsOfJob;
    for (const erpdb::TValues& row : runs)
        runsOfJob[erpdb::TextOf(row[0])] = {erpdb::TextOf(row[1]), erpdb::TextOf(row[2])};
    std::size_t queued = 0;
    for (const TClientRecord& record : run->Records) {
        queued += record.Queued.size();
        for (const std::string& number : record.Queued) {
            const auto found = runsOfJob.find(number);
            if (found == runsOfJob.end())
                return "the background job " + number + " never ran";
            if (found->second.first != "1")
                return "the background job " + number + " ran " + found->second.first + " times";
            if (found->second.second != "3")
                return "the run of the background job " + number + " ended in state " + found->second.second;
        }
    }
    if (runsOfJob.size() != queued)
        return std::to_string(runsOfJob.size()) + " jobs ran for " + std::to_string(queued) + " background jobs";
    return "";
}

void CheckJobs(benchmark::State& state)
{
    const auto connection = erpdb::TConnection::OpenFolder(Installation().DataFolder());
    std::string fault = StoredOnceFault(*connection);
    if (fault.empty())
        fault = RunOnceFault(*connection);
    if (!fault.empty()) {
        state.SkipWithError(fault.c_str());
        Abandon("the load check failed: " + fault + " (the installation is kept in " + Installation().Root() + ")");
    }
}

// ---- the benchmarks ----------------------------------------------------------------------------

template <Variant (*ServerFor)(const erpdb::TDemoUser&)>
void Load(benchmark::State& state)
{
    const std::vector<erpdb::TDemoUser>& users = erpdb::DemoUsers();
    const int client = state.thread_index();
    TClientRecord& record = run->Records[static_cast<std::size_t>(client)];
    const erpdb::TDemoUser& user = users[static_cast<std::size_t>(client) % users.size()];
    {
        std::unique_ptr<TFormClient> form;
        try {
            form = std::make_unique<TFormClient>(ServerFor(user), user.Code, record);
        } catch (const std::exception& error) {
            record.Failure = std::string("no server object: ") + error.what();
        }
        bool first = true;
        for (auto _ : state) {
            if (first)
                record.Started = TClock::now();
            first = false;
            if (!form || !record.Failure.empty())
                continue;
            try {
                form->Round();
            } catch (const std::exception& error) {
                record.Failure = error.what();
            }
            record.Ended = TClock::now();
        }
    }
    // The loop's end waits for every thread, so thread 0 sees every client's record.
    if (client != 0)
        return;
    ReportLatencies(state);
    CheckJobs(state);
}

void AppServerLoad(benchmark::State& state) { Load<RemoteServer>(state); }
BENCHMARK(AppServerLoad)
    ->Setup(StartDaemon)
    ->Teardown(StopDaemon)
    ->Threads(Clients)
    ->Iterations(RoundsPerClient)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void AppServerLoad_Bare(benchmark::State& state) { Load<LocalServer>(state); }
BENCHMARK(AppServerLoad_Bare)
    ->Setup(PrepareBareRun)
    ->Teardown(EndBareRun)
    ->Threads(Clients)
    ->Iterations(RoundsPerClient)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
