// Jobs stored at the same moment through connections of their own, as several clients of one
// installation store them: each gets a number of its own and none is refused.
#include "erp/reportserver/JobStore.h"

#include "JobConditions.h"
#include "ReportServerFixture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

namespace kvtest {
namespace {

class JobNumbers : public ReportServerEngineTest {};

INSTANTIATE_TEST_SUITE_P(Engines, JobNumbers, BothEngines, EngineName);

TEST_P(JobNumbers, ClientsStoringAtOnceGetNumbersOfTheirOwn)
{
    constexpr int Clients = 6;
    // With six clients of 15 jobs, 90 numbers are gathered when no store throws.
    constexpr int JobsEach = 15;
    std::mutex mutex;
    std::vector<std::string> numbers;
    std::vector<std::string> failures;
    std::vector<std::thread> clients;
    for (int client = 0; client < Clients; ++client)
        clients.emplace_back([&] {
            // An exception leaving a thread's function would end the whole test program, so it is
            // kept as text here. It also ends that client's loop, and its remaining jobs are not
            // stored.
            try {
                auto connection = kv::erpdb::TConnection::Open(settings, kv::erpdb::TOpenMode::ReadWrite);
                for (int i = 0; i < JobsEach; ++i) {
                    const std::string number = kv::reportserver::StoreJob(
                        *connection, JobConditions(), kv::reportserver::TJobSource::Queue, "PC", kv::Now());
                    // The lock is taken only after StoreJob has returned, so the stores themselves
                    // overlap and only the shared vector is guarded.
                    const std::lock_guard<std::mutex> lock(mutex);
                    numbers.push_back(number);
                }
            } catch (const std::exception& error) {
                const std::lock_guard<std::mutex> lock(mutex);
                failures.push_back(error.what());
            }
        });
    // Both vectors are read below without the mutex, which is sound only once every client has
    // been joined.
    for (std::thread& client : clients)
        client.join();
    // The next two checks compare with numbers.size(), not with 90, so it is this one that notices
    // a refused job.
    EXPECT_EQ(failures, std::vector<std::string>());
    EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), numbers.size());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJB"), std::to_string(numbers.size()));
}

} // namespace
} // namespace kvtest
