#pragma once
// The counter the manager hands out:
//
//     GetSysInfo(var company) -> the company's system parameters, a two-dimensional array
//         [row, 0 = name, 1 = value] in the order of the names
//     GetCounter(name, var argument, [company, database]) -> the counter's value
//
// The one counter is "SimpleSQL" (any case): its argument is [statement, column name], the
// statement one of the shapes SettingsQuery.h accepts and the column the one it selects; the
// value is an array of rows, each an array holding that column's value, or unassigned when no
// row matches.
#include "erp/manager/Session.h"
#include "platform/ole/Dispatch.h"

namespace kv::erp {

class TCounter : public DispatchObject {
public:
    explicit TCounter(TSessionPtr session);

private:
    Variant GetSysInfo(std::vector<Variant>& args);
    Variant GetCounter(std::vector<Variant>& args);
    Variant SimpleSql(const Variant& argument);

    TSessionPtr session_;
};

} // namespace kv::erp
