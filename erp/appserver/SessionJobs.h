#pragma once
// The report server's stored jobs as a session sees them: those of the user it logged in as.
//
//     ListJobs(statuses)           answers only the rows whose user (JB004) is the session's
//     UpdateStatus1(job, ...)      refused with EForeignUserError, before the server object is
//                                  called, for a stored job of another user
//
// On the server's own machine both operations still see every job, for the job worker and the
// job viewer: only calls through a session go through here. The owner of a job is looked up
// with the same object's ListJobs(""). User codes compare exactly, as the login does.
#include "erp/appserver/UserArguments.h"
#include "platform/ole/Variant.h"

#include <string>
#include <vector>

namespace kv::appserver {

/// Raises EForeignUserError when the call of object (an object of progId) is the report
/// server's UpdateStatus1 of a stored job of a user other than sessionUser.
void CheckJobOwner(const DispatchPtr& object, const std::string& progId, const std::string& operation,
                   const std::vector<Variant>& args, const std::string& sessionUser);

/// The answer of the call with the rows of other users' jobs left out when it is the report
/// server's ListJobs; any other answer as it is.
Variant OwnJobsOnly(const std::string& progId, const std::string& operation, const Variant& answer,
                    const std::string& sessionUser);

} // namespace kv::appserver
