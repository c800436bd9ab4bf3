/*
 * Answers a rights query with lookups that only read, on the caller's connection, and keeps
 * nothing between calls. The user's row comes first, so an unknown or inactive user raises before
 * the rights, the program name or the restriction values are read. The columns travel as narrow
 * strings through the helpers and become wide strings when UserPower fills the answer.
 */
#include "erp/reportserver/UserPower.h"

#include "erp/db/Database.h"
#include "erp/reportserver/Arguments.h"
#include "platform/text/CodePage.h"

#include <vector>

namespace kv::reportserver {

using erpdb::SqlText;
using erpdb::TextOf;

namespace {

// The program code of a rights row that holds for every program.
const char* const EveryProgram = "*";

// The fields are filled by position in ReadUser, so their order must match its return statement.
struct TUserRow {
    std::string Name;
    std::string Centre;
    std::string Group;
    std::string Administrator;
    std::string Restriction;
};

// The defaults are the answer for a user without a row: no rights, no date, and "N" as the source.
struct TRightsRow {
    std::string Rights = NoRights;
    std::string ValidUntil;
    bool FromEveryProgram = false;
};

TUserRow ReadUser(erpdb::TConnection& connection, const std::string& user)
{
    const erpdb::TRows rows =
        connection.Select("SELECT MA002, MA005, MA006, MA007, MA008, MA009 FROM KVCMA WHERE MA001 = ?", {SqlText(user)});
    if (rows.empty())
        throw EReportServerError("The user \"" + user + "\" does not exist");
    const erpdb::TValues& row = rows.front();
    // Row[5] is MA009; any text but "Y", "y" included, refuses the user.
    if (TextOf(row[5]) != "Y")
        throw EReportServerError("The user \"" + user + "\" is not active");
    return {TextOf(row[0]), TextOf(row[1]), TextOf(row[2]), TextOf(row[3]), TextOf(row[4])};
}

// The program's own row, else the "*" row; an expired row grants nothing.
TRightsRow ReadRights(erpdb::TConnection& connection, const std::string& user, const std::string& program,
                      const std::string& today)
{
    TRightsRow rights;
    const erpdb::TRows rows = connection.Select(
        "SELECT MR002, MR003, MR004 FROM ADMMR WHERE MR001 = ? AND (MR002 = ? OR MR002 = ?)",
        {SqlText(user), SqlText(program), SqlText(EveryProgram)});
    const erpdb::TValues* chosen = nullptr;
    // The first row is taken whatever it is, and later only the program's own row replaces it, so
    // the order of the result does not matter: "*" then "P1" and "P1" then "*" both end at "P1".
    for (const erpdb::TValues& row : rows)
        if (!chosen || TextOf(row[0]) == program)
            chosen = &row;
    if (!chosen)
        return rights;
    rights.FromEveryProgram = TextOf((*chosen)[0]) == EveryProgram;
    rights.ValidUntil = TextOf((*chosen)[2]);
    // Comparing text orders "YYYYMMDD" dates correctly: "20240131" < "20240201". The row still
    // holds on its last day, and an empty date never expires.
    const bool expired = !rights.ValidUntil.empty() && rights.ValidUntil < today;
    // Expiry replaces just the rights text; the source flag and the past date still reach the
    // client.
    rights.Rights = expired ? NoRights : TextOf((*chosen)[1]);
    return rights;
}

std::string ProgramName(erpdb::TConnection& connection, const std::string& program)
{
    const erpdb::TRows rows = connection.Select("SELECT MB002 FROM ADMMB WHERE MB001 = ?", {SqlText(program)});
    // A program without a row gets an empty name and does not fail the call.
    return rows.empty() ? std::string() : TextOf(rows.front()[0]);
}

Variant RestrictionValues(erpdb::TConnection& connection, const std::string& user, const std::string& kind)
{
    std::vector<Variant> values{0};
    // Without a kind the query is skipped, so rows stored for the user stay out of the answer.
    if (!kind.empty())
        for (const erpdb::TValues& row :
             connection.Select("SELECT MD003 FROM ADMMD WHERE MD001 = ? ORDER BY MD002", {SqlText(user)}))
            values.push_back(Utf8ToUtf16(TextOf(row[0])));
    // Slot 0 was reserved for the count: three rows make four elements, so n is 3.
    values[0] = static_cast<int>(values.size() - 1);
    return VarArrayOf(std::move(values));
}

// The six fields of element 1, which the client splits at ",".
std::string RightsFields(const TUserRow& user, const TRightsRow& rights)
{
    const std::vector<std::pair<const char*, std::string>> fields{
        {"group", user.Group},   {"administrator flag", user.Administrator},
        {"rights source", rights.FromEveryProgram ? "Y" : "N"}, {"rights text", rights.Rights},
        {"work centre", user.Centre}, {"valid-until date", rights.ValidUntil}};
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& [what, value] = fields[i];
        // A comma inside a value would shift the fields after it when the client splits the text,
        // so the call fails instead.
        if (value.find(',') != std::string::npos)
            throw EReportServerError(std::string("The user's ") + what + " \"" + value + "\" holds a \",\"");
        text += (i == 0 ? "" : ",") + value;
    }
    return text;
}

} // namespace

Variant UserPower(erpdb::TConnection& connection, const std::string& user, const std::string& program,
                  const std::string& today)
{
    const TUserRow row = ReadUser(connection, user);
    const TRightsRow rights = ReadRights(connection, user, program, today);
    Variant power = VarArrayCreate({0, 5});
    power[0] = u"Y";
    power[1] = Utf8ToUtf16(RightsFields(row, rights));
    power[2] = Utf8ToUtf16(row.Name);
    power[3] = Utf8ToUtf16(ProgramName(connection, program));
    power[4] = Utf8ToUtf16(row.Restriction);
    power[5] = RestrictionValues(connection, user, row.Restriction);
    return power;
}

} // namespace kv::reportserver
