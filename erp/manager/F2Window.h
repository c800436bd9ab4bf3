#pragma once
// The lookup window object the manager hands out. Each operation opens a modal window (answered
// by the application's modal hook when one is set):
//
//     F2GetData(request) -> the rows chosen in the picker over a table of the lookup catalogue
//         (LookupRequest.h): an array of rows, each an array of the window's columns; unassigned
//         when the user cancels or chooses nothing
//     ShowInputDay([ROC years, start "YYYYMMDD", database]) -> the day chosen in the date
//         picker, "YYYYMMDD", or "" when cancelled; a start that is no valid day starts at today
//     GetPhrase(var user, var database, window handle) -> the phrase chosen among the user's
//         phrases and then the shared ones, or "" when cancelled
#include "erp/manager/Session.h"
#include "platform/ole/Dispatch.h"

namespace kv::erp {

class TF2Window : public DispatchObject {
public:
    explicit TF2Window(TSessionPtr session);

private:
    Variant F2GetData(std::vector<Variant>& args);
    Variant ShowInputDay(std::vector<Variant>& args);
    Variant GetPhrase(std::vector<Variant>& args);

    TSessionPtr session_;
};

} // namespace kv::erp
