#pragma once
// The validator the manager hands out: codes typed by hand are looked up in their master table
// by the lookup catalogue's key, under the user's data restriction (property BaseLimited).
//
//     CheckValue(var table, var key kind, var database, var key array, var result) -> found
//         the key's row: result becomes the row (a one-dimensional array from 0)
//     QueryData(var table, var key kind, var database, var key array, var result) -> found
//         the rows whose leading key columns match the given values: result becomes an array
//         of rows
//
// Not found: false, and result is unassigned. Errors (an unknown table or key kind, a key of
// the wrong shape, a malformed restriction, an unreachable database) reach the caller as
// automation errors with their message.
#include "erp/manager/Session.h"
#include "platform/ole/Dispatch.h"

namespace kv::erp {

class TValidator : public DispatchObject {
public:
    explicit TValidator(TSessionPtr session);

private:
    Variant CheckValue(std::vector<Variant>& args);
    Variant QueryData(std::vector<Variant>& args);

    TSessionPtr session_;
    Variant baseLimited_;
};

} // namespace kv::erp
