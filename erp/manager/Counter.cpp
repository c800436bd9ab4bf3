/*
 * Answers two calls from clients by reading the system database through the session. GetSysInfo
 * returns its rows as a two-dimensional array, while GetCounter only checks the name and leaves
 * the work to SimpleSql. SimpleSql parses the caller's statement and runs one built from the
 * parsed parts, so the caller's own text does not reach the database.
 */
#include "erp/manager/Counter.h"

#include "erp/manager/Requests.h"
#include "erp/manager/SettingsQuery.h"
#include "platform/os/StrUtils.h"

namespace kv::erp {

TCounter::TCounter(TSessionPtr session) : DispatchObject("VarlenWorkCenter.Counter"), session_(std::move(session))
{
    AddMethod("GetSysInfo", &TCounter::GetSysInfo, 1);
    AddMethod("GetCounter", &TCounter::GetCounter, 3);
}

Variant TCounter::GetSysInfo(std::vector<Variant>& args)
{
    const std::string company = RequestText(args[0], "The company");
    erpdb::TConnection& connection = session_->System();
    erpdb::CompanyDbNameOf(connection, company); // an unknown company is an error, not an empty list
    const erpdb::TRows rows
        = connection.Select("SELECT SP002, SP003 FROM ADMSP WHERE SP001 = ? ORDER BY SP002", {erpdb::SqlText(company)});
    // Without rows the upper bound is -1, which makes the first dimension empty.
    Variant parameters = VarArrayCreate({0, static_cast<int>(rows.size()) - 1}, {0, 1});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        parameters(static_cast<int>(i), 0) = WideText(erpdb::TextOf(rows[i][0]));
        parameters(static_cast<int>(i), 1) = WideText(erpdb::TextOf(rows[i][1]));
    }
    return parameters;
}

Variant TCounter::GetCounter(std::vector<Variant>& args)
{
    const std::string name = RequestText(args[0], "The counter name");
    if (SameText(name, "SimpleSQL"))
        return SimpleSql(args[1]);
    throw EBadRequest("There is no counter \"" + name + "\"");
}

Variant TCounter::SimpleSql(const Variant& argument)
{
    const std::vector<std::string> texts = RequestTexts(argument, "The argument of SimpleSQL");
    if (texts.size() != 2)
        throw EBadRequest("The argument of SimpleSQL is [statement, column name], not " + std::to_string(texts.size())
                          + " values");
    const TSettingsQuery query = ParseSettingsQuery(texts[0]);
    // The column name selects nothing itself; it must agree with the statement, which yields one
    // column.
    if (!SameText(texts[1], query.Column))
        throw EBadRequest("SimpleSQL is asked for the column \"" + texts[1] + "\" of a statement selecting "
                          + query.Column);
    std::vector<Variant> rows;
    // The setting is bound as a value, and row[0] is the single selected column.
    for (const erpdb::TValues& row : session_->System().Select(SettingsStatement(query), {erpdb::SqlText(query.Setting)}))
        rows.push_back(VarArrayOf({WideText(erpdb::TextOf(row[0]))}));
    return rows.empty() ? Unassigned() : VarArrayOf(std::move(rows));
}

} // namespace kv::erp
