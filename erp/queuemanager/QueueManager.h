#pragma once
// The queue manager "QueueManagerC.Class1", created by the report forms and called late-bound:
//
//     OpenReport([[job number, run id, job user, host value], user, design])
//         opens the report viewer on the run's output (ReportAccess.h) and returns 0; any other
//         result says why it did not, after a message to the user: 1 a malformed argument,
//         2 no such job, 3 another user's job, 4 no report file, 5 a report file that cannot be
//         read, 6 the installation's database cannot be reached.
//
// The viewer stays open after the call returns and frees itself when it is closed. Texts follow
// the interface code page of the client configuration.
#include "platform/ole/Dispatch.h"

#include <vector>

namespace kv::queuemanager {

/// The ProgID the report forms create the queue manager by.
inline constexpr const char* QueueManagerProgId = "QueueManagerC.Class1";

class TQueueManager : public DispatchObject {
public:
    TQueueManager();

private:
    Variant openReport(std::vector<Variant>& args);
};

} // namespace kv::queuemanager
