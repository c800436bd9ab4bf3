/*
 * Keeps named plans in GENES and hands one owner's plans out as a data packet. Each write checks
 * its input first and then does its lookup and its change inside one write transaction, so the
 * answer to whether a plan exists still holds when the row is written. Deleting and renaming learn
 * from the number of affected rows whether the plan was there. The packet takes its fields from
 * the table definition and its records from the rows, matched by position.
 */
#include "erp/reportserver/PlanStore.h"

#include "erp/db/Database.h"
#include "erp/reportserver/Arguments.h"
#include "erp/reportserver/WriteTurns.h"
#include "platform/os/DateTime.h"
#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"

#include <algorithm>

namespace kv::reportserver {

using erpdb::SqlText;
using erpdb::TextOf;

namespace {

// The limit applies to the encoded name: twenty ASCII letters fit, but only ten Chinese characters
// of two bytes each.
constexpr int PlanNameCodePage = 936;

void CheckPlanName(const std::string& name)
{
    // Trimming serves this test only. The name is stored as given, so "A" and "A " are two plans.
    if (Trim(name).empty())
        throw EReportServerError("The plan name is empty");
    if (CodePageByteLength(name, PlanNameCodePage) > MaxPlanNameBytes)
        throw EReportServerError("The plan name \"" + name + "\" takes more than " + std::to_string(MaxPlanNameBytes)
                                 + " bytes");
}

// Kept apart from the name check because DeletePlan and RenamePlan check only the owner of an
// existing plan. An old name that breaks the naming rules can therefore still be deleted or
// renamed.
void CheckOwner(const TPlanKey& key)
{
    CheckCode(key.Creator, "The plan's user", 20);
    CheckCode(key.Programme, "The plan's program", 10);
}

void CheckKey(const TPlanKey& key)
{
    CheckPlanName(key.Name);
    CheckOwner(key);
}

void CheckDate8(const std::string& text)
{
    // Comes before the conversion, because std::stoi raises its own exception for text without
    // digits and accepts signs and leading blanks.
    const bool digits =
        text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // "20230229" passes the digit test, splits into 2023, 2 and 29, and is refused because that
    // year has no such day.
    if (!digits
        || !IsValidDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)), std::stoi(text.substr(6, 2))))
        throw EReportServerError("The plan's date \"" + text + "\" is not a valid YYYYMMDD date");
}

// The order must match the WHERE clauses that use it: name, creator, program.
erpdb::TValues KeyValues(const TPlanKey& key)
{
    return {SqlText(key.Name), SqlText(key.Creator), SqlText(key.Programme)};
}

bool PlanExists(erpdb::TConnection& connection, const TPlanKey& key)
{
    return !connection.Select("SELECT 1 FROM GENES WHERE NCONDITION = ? AND CREATOR = ? AND PROGRAMME = ?",
                              KeyValues(key))
                .empty();
}

[[noreturn]] void RaiseMissing(const TPlanKey& key)
{
    throw EReportServerError("The plan \"" + key.Name + "\" of " + key.Creator + " for " + key.Programme
                             + " does not exist");
}

[[noreturn]] void RaiseTaken(const TPlanKey& key)
{
    throw EReportServerError("The plan \"" + key.Name + "\" of " + key.Creator + " for " + key.Programme
                             + " already exists");
}

// The packet's column for a table column: texts of their length, memos, integers.
TFieldDef PacketField(const erpdb::TColumnDef& column)
{
    // Must agree with PacketValue, which gives an integer only for integer columns and text for
    // the others. A column type added to the table layer falls into the default and travels as
    // text.
    switch (column.Type) {
    case erpdb::TColumnType::LongText: return {column.Name, ftMemo, 0};
    case erpdb::TColumnType::Integer: return {column.Name, ftInteger, 0};
    default: return {column.Name, ftString, column.Length};
    }
}

// Numbers other than integers travel as their exact decimal text.
Variant PacketValue(const QVariant& value, erpdb::TColumnType type)
{
    return type == erpdb::TColumnType::Integer ? Variant(static_cast<int>(erpdb::IntOf(value))) : Variant(TextOf(value));
}

} // namespace

void SavePlan(erpdb::TConnection& connection, const TPlan& plan, bool replace)
{
    CheckKey(plan.Key);
    CheckDate8(plan.CreateDate);
    RunWriteTransaction(connection, [&] {
        // Looked up inside the transaction, because the answer chooses between insert and update.
        if (!PlanExists(connection, plan.Key)) {
            connection.Execute("INSERT INTO GENES (NCONDITION, CREATOR, PROGRAMME, SCONDITION, VCONDITION, CREATE_DATE) "
                               "VALUES (?, ?, ?, ?, ?, ?)",
                               {SqlText(plan.Key.Name), SqlText(plan.Key.Creator), SqlText(plan.Key.Programme),
                                SqlText(plan.Structure), SqlText(plan.Values), SqlText(plan.CreateDate)});
            // Leaves only the transaction body; SavePlan itself returns after the transaction has
            // ended.
            return;
        }
        if (!replace)
            RaiseTaken(plan.Key);
        // The key columns stay as they are; structure, values and date are replaced together,
        // since the values belong to that structure.
        connection.Execute("UPDATE GENES SET SCONDITION = ?, VCONDITION = ?, CREATE_DATE = ? "
                           "WHERE NCONDITION = ? AND CREATOR = ? AND PROGRAMME = ?",
                           {SqlText(plan.Structure), SqlText(plan.Values), SqlText(plan.CreateDate),
                            SqlText(plan.Key.Name), SqlText(plan.Key.Creator), SqlText(plan.Key.Programme)});
    });
}

void DeletePlan(erpdb::TConnection& connection, const TPlanKey& key)
{
    CheckOwner(key);
    RunWriteTransaction(connection, [&] {
        // No separate lookup is needed: zero deleted rows means that no plan had this key.
        if (connection.Execute("DELETE FROM GENES WHERE NCONDITION = ? AND CREATOR = ? AND PROGRAMME = ?",
                               KeyValues(key))
            == 0)
            RaiseMissing(key);
    });
}

void RenamePlan(erpdb::TConnection& connection, const TPlanKey& key, const std::string& newName)
{
    CheckOwner(key);
    CheckPlanName(newName);
    // Must come before the transaction, where the plan would find itself under the new name and be
    // reported as taken. This path does not look whether the plan exists.
    if (newName == key.Name)
        return;
    const TPlanKey renamed{newName, key.Creator, key.Programme};
    RunWriteTransaction(connection, [&] {
        // Tested first, so if the old plan is missing and the new name is in use, the caller hears
        // that the name is taken.
        if (PlanExists(connection, renamed))
            RaiseTaken(renamed);
        if (connection.Execute("UPDATE GENES SET NCONDITION = ? WHERE NCONDITION = ? AND CREATOR = ? AND PROGRAMME = ?",
                               {SqlText(newName), SqlText(key.Name), SqlText(key.Creator), SqlText(key.Programme)})
            == 0)
            RaiseMissing(key);
    });
}

TDataPacket PlanRecords(erpdb::TConnection& connection, const std::string& creator, const std::string& programme)
{
    // GENES must be among the table definitions, as the result is used at once.
    const erpdb::TTableDef& table = *erpdb::FindTable("GENES");
    TDataPacket packet;
    // Filled before any row is read, so an owner without plans still gets a packet that describes
    // its columns.
    for (const erpdb::TColumnDef& column : table.Columns)
        packet.Fields.push_back(PacketField(column));
    // The query sets no order, so callers cannot rely on the sequence of the plans.
    connection.Prepare("SELECT * FROM GENES WHERE CREATOR = ? AND PROGRAMME = ?")
        .ForEachRow({SqlText(creator), SqlText(programme)}, [&](const erpdb::TValues& row) {
            // Values and definitions are paired by index below, so a row of another width is
            // refused rather than read past the end of the column list.
            if (row.size() != table.Columns.size())
                throw EReportServerError("The table GENES has " + std::to_string(row.size()) + " columns instead of "
                                         + std::to_string(table.Columns.size()));
            std::vector<Variant> record;
            for (std::size_t i = 0; i < row.size(); ++i)
                record.push_back(PacketValue(row[i], table.Columns[i].Type));
            packet.Records.push_back(std::move(record));
        });
    return packet;
}

} // namespace kv::reportserver
