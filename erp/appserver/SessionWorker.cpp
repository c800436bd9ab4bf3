#include "erp/appserver/SessionWorker.h"

namespace kv::appserver {

TSessionWorker::TSessionWorker() : thread_([this] { loop(); }) {}

TSessionWorker::~TSessionWorker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void TSessionWorker::post(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

// Work queued before the stop still runs: a caller waiting on it gets its answer.
void TSessionWorker::loop()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }
}

} // namespace kv::appserver
