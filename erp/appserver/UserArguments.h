#pragma once
// The user codes that the report server's operations take in their arguments, checked against
// the user a session logged in as: a client cannot act as another user by naming one.
//
//     GetPower([db, user, ...])   InsertConTable([name, user, ...])   DeleteConTable([name, user, ...])
//     ChangeConName([old, user, ...], [new, user, ...])               LoadTable([user, ...])
//     SignReportView(job, user, ...)   Request(conditions)   Request1(conditions, computer)
//                                      (the environment's user, conditions[0][5])
//
// User codes compare exactly, case included, as the login does. Only a text in such a place is a
// user code; anything else is left for the server object to
// refuse, as it refuses it on this machine. Operations without a user code (ListJobs,
// UpdateStatus1, ErrorDescript, SQLType) pass here; SessionJobs.h keeps ListJobs and
// UpdateStatus1 to the session's own jobs.
#include "platform/ole/Variant.h"

#include <string>
#include <vector>

namespace kv::appserver {

/// A call that names another user than the session's.
class EForeignUserError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EForeignUserError"; }
};

/// Raises EForeignUserError when the operation of an object of progId names a user other than
/// sessionUser in its arguments.
void CheckUserArguments(const std::string& progId, const std::string& operation, const std::vector<Variant>& args,
                        const std::string& sessionUser);

} // namespace kv::appserver
