// Many report servers of one process writing to the installation's SQLite database at once, as
// the application server's sessions do: each stores jobs and saves a plan of its own while the
// others do the same, and none is refused for a database kept locked by the others.
#include "JobConditions.h"
#include "ReportServerFixture.h"

#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace kvtest {
namespace {

using kv::Variant;
using kv::VarArrayOf;

constexpr int Servers = 50;
constexpr int JobsPerServer = 10;

// What one server object was given: the job numbers, or the first refusal.
struct TWriterRun {
    std::vector<std::string> Numbers;
    std::string Refusal;
};

TWriterRun StoreJobs(int writer)
{
    TWriterRun run;
    const Variant server = kv::CreateOleObject("ReportCounterS.dmReportCounter");
    const Variant conditions = JobConditions();
    const std::u16string plan = u"plan " + kv::Utf8ToUtf16(std::to_string(writer));
    const Variant saved = kv::OleInvoke(server, "InsertConTable",
                                        {VarArrayOf({Variant(plan), u"COST01", u"20250119", u"WKOR52", u"sp01.style;",
                                                     u"sp_Range\x03" u"202501\x03" u"202512", false})});
    if (!kv::VarToStr(saved).empty())
        run.Refusal = "InsertConTable: " + kv::VarToStr(saved);
    for (int job = 0; job < JobsPerServer && run.Refusal.empty(); ++job) {
        kv::OleInvoke(server, "GetPower", {VarArrayOf({u"DEMO", u"COST01", u"WKOR52", u""})});
        const std::string number =
            kv::OleInvoke(server, job % 2 == 0 ? "Request" : "Request1", job % 2 == 0 ? std::vector<Variant>{conditions}
                                                                                       : std::vector<Variant>{conditions, u"PC"})
                .AsString();
        if (kv::SameText(number, "ERROR"))
            run.Refusal = "job " + std::to_string(job) + ": " + kv::OleInvoke(server, "ErrorDescript").AsString();
        else
            run.Numbers.push_back(number);
    }
    return run;
}

class ConcurrentWrites : public ReportServerTest {};

TEST_F(ConcurrentWrites, ManyServersStoringAtOnceLoseNoJob)
{
    std::vector<TWriterRun> runs(Servers);
    std::vector<std::thread> threads;
    for (int writer = 0; writer < Servers; ++writer)
        threads.emplace_back([&runs, writer] { runs[writer] = StoreJobs(writer); });
    for (std::thread& thread : threads)
        thread.join();

    std::set<std::string> numbers;
    for (int writer = 0; writer < Servers; ++writer) {
        EXPECT_EQ(runs[writer].Refusal, "") << "server " << writer;
        numbers.insert(runs[writer].Numbers.begin(), runs[writer].Numbers.end());
    }
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(Servers * JobsPerServer)) << "every job under a number of its own";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJB"), std::to_string(Servers * JobsPerServer));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GENES"), std::to_string(Servers));
}

} // namespace
} // namespace kvtest
