/*
 * Looks up rows by key for late-bound callers. Both operations read their arguments alike, build a
 * statement from the catalogue entry and run it on the session's connection, handing the result
 * back in args[4] and returning whether anything was found. BaseLimited is read at each call, so
 * it must be set beforehand.
 */
#include "erp/manager/Validator.h"

#include "erp/manager/Catalogue.h"
#include "erp/manager/Requests.h"

namespace kv::erp {

namespace {

// The arguments of both operations: table, key kind, database, key array, result.
struct TKeyRequest {
    // Only a reference is kept, so the entry must outlive the request.
    const TCatalogueEntry& Entry;
    std::string Database;
    std::vector<std::string> Key;
};

TKeyRequest ReadKeyRequest(const std::vector<Variant>& args)
{
    const TCatalogueEntry& entry = FindCatalogueEntry(RequestText(args[0], "The table"), RequestText(args[1], "The key kind"));
    const std::string what = std::string("The key of ") + entry.Table + " " + entry.Kind;
    return {entry, RequestText(args[2], "The database"), RequestTexts(args[3], what)};
}

Variant RowOf(const TCatalogueEntry& entry, const erpdb::TValues& values)
{
    // Values are matched to entry.Row by position, so the statement has to select its columns in
    // that order.
    Variant row = VarArrayCreate({0, static_cast<int>(entry.Row.size()) - 1});
    for (std::size_t i = 0; i < entry.Row.size(); ++i)
        row[static_cast<int>(i)] = AnswerValue(values[i], entry.Row[i].Kind);
    return row;
}

} // namespace

TValidator::TValidator(TSessionPtr session) : DispatchObject("VarlenWorkCenter.Validator"), session_(std::move(session))
{
    AddMethod("CheckValue", &TValidator::CheckValue, 5);
    AddMethod("QueryData", &TValidator::QueryData, 5);
    AddProperty("BaseLimited", baseLimited_);
}

Variant TValidator::CheckValue(std::vector<Variant>& args)
{
    const TKeyRequest request = ReadKeyRequest(args);
    // The statement is built before the session is asked for a connection, so a key or restriction
    // refused here leaves the database untouched.
    const TStatementText statement = KeyStatement(request.Entry, request.Key, TKeyMatch::Whole,
                                                  RestrictionOf(request.Entry, VarToStr(baseLimited_)));
    erpdb::TConnection& connection
        = request.Entry.CompanyTable ? session_->Company(request.Database) : session_->System();
    // Cleared first, so that the caller's earlier value is not taken for a result when no row
    // comes.
    args[4] = Unassigned();
    bool found = false;
    // The first row is the answer; a key of empty texts (EmptyKeyOrder) matches them all.
    connection.Prepare(statement.Sql).ForEachRow(statement.Values, [&](const erpdb::TValues& values) {
        if (!found)
            args[4] = RowOf(request.Entry, values);
        found = true;
    });
    return found;
}

Variant TValidator::QueryData(std::vector<Variant>& args)
{
    const TKeyRequest request = ReadKeyRequest(args);
    const TStatementText statement = KeyStatement(request.Entry, request.Key, TKeyMatch::Leading,
                                                  RestrictionOf(request.Entry, VarToStr(baseLimited_)));
    erpdb::TConnection& connection
        = request.Entry.CompanyTable ? session_->Company(request.Database) : session_->System();
    std::vector<Variant> rows;
    connection.Prepare(statement.Sql).ForEachRow(statement.Values, [&](const erpdb::TValues& values) {
        rows.push_back(RowOf(request.Entry, values));
    });
    // An empty key keeps just the first row, in line with CheckValue; a given key with three
    // matches keeps all three. The size test matters because resize(1) on an empty list would add
    // an unassigned row, and the call would then report it as found.
    if (IsEmptyKey(request.Entry, request.Key) && rows.size() > 1)
        rows.resize(1);
    args[4] = rows.empty() ? Unassigned() : VarArrayOf(std::move(rows));
    return !VarIsEmpty(args[4]);
}

} // namespace kv::erp
