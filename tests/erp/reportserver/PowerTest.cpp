// GetPower: a user's rights for a program in the array the options form reads (bounds 0 to 5),
// and SQLType.
#include "ReportServerFixture.h"

#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {

using kv::Variant;
using kv::VarArrayOf;
using kv::erpdb::SqlText;

class Power : public ReportServerEngineTest {
protected:
    // Element 1 of the request is the user and element 2 the program; the last element is sent
    // empty.
    Variant PowerOf(const std::u16string& user, const std::u16string& program = u"WKOR52")
    {
        return Call("GetPower", {VarArrayOf({u"DEMO", user, program, u""})});
    }
    // Adds a row beside the generated ones through the test's own connection. An empty validUntil
    // stands for a row that does not expire.
    void AddRights(const std::string& user, const std::string& program, const std::string& rights,
                   const std::string& validUntil)
    {
        Database().Execute("INSERT INTO ADMMR (MR001, MR002, MR003, MR004) VALUES (?, ?, ?, ?)",
                           {SqlText(user), SqlText(program), SqlText(rights), SqlText(validUntil)});
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, Power, BothEngines, EngineName);

// The shape of element 5 of the answer: the number of values, then the values. Restriction({}) is
// the array {0} and Restriction({u"W04"}) is {1, "W04"}. The size is taken before the insertion,
// so the count does not include itself.
Variant Restriction(std::vector<Variant> values)
{
    values.insert(values.begin(), Variant(static_cast<int>(values.size())));
    return VarArrayOf(std::move(values));
}

TEST_P(Power, TheDemoUsersRights)
{
    // Element 1 joins six fields with commas, and empty ones keep their place: in
    // "MFG,N,Y,YNNNYNNNYN,W04," the fifth is the work centre and the sixth, the last valid day, is
    // empty. Elements 2 and 3 are the names of user and program, and 4 is the kind of restriction
    // whose values element 5 holds.
    const struct {
        const char16_t* user;
        Variant power;
    } rows[] = {
        {u"ADMIN", VarArrayOf({u"Y", u"ADM,Y,Y,YYYYYYYYYY,,", u"系统管理员", u"工单成本分析表", u"", Restriction({})})},
        {u"COST01", VarArrayOf({u"Y", u"FIN,N,Y,YNNNYYYNYY,,", u"成本会计", u"工单成本分析表", u"", Restriction({})})},
        {u"PROD01",
         VarArrayOf({u"Y", u"MFG,N,Y,YNNNYNNNYN,W04,", u"生产主管", u"工单成本分析表", u"WC", Restriction({u"W04"})})},
    };
    for (const auto& row : rows) {
        const Variant power = PowerOf(row.user);
        EXPECT_EQ(power, row.power) << kv::Utf16ToUtf8(row.user);
        EXPECT_EQ(kv::VarArrayLowBound(power, 1), 0);
        EXPECT_EQ(kv::VarArrayHighBound(power, 1), 5);
    }
}

TEST_P(Power, WhichRightsRowHolds)
{
    AddRights("PROD01", "WKOR52", "YYYYYYYYYY", "20240101");
    AddRights("ADMIN", "WKOR52", "YNYNYNYNYN", "99991231");
    // Clears the user's generated rows, so that the row added next is the only one and WKOR51
    // finds neither a row of its own nor a "*" row.
    Database().Execute("DELETE FROM ADMMR WHERE MR001 = ?", {SqlText("COST01")});
    AddRights("COST01", "WKOR52", "YYYYYYYNNN", "");
    // An active user without any rights row; with no group given either, the first field of the
    // answer is empty too.
    Database().Execute("INSERT INTO KVCMA (MA001, MA002, MA009) VALUES (?, ?, ?)",
                       {SqlText("TEMP01"), SqlText("临时工"), SqlText("Y")});
    // One row decides alone, without merging: ADMIN's row for WKOR52 gives YNYNYNYNYN although the
    // "*" row grants everything. An expired row turns all ten flags to N but still reports its
    // date, 20240101.
    const struct {
        const char* name;
        const char16_t* user;
        const char16_t* program;
        const char16_t* fields;
    } rows[] = {
        {"the program's row before the \"*\" row", u"COST01", u"WKOR52", u"FIN,N,N,YYYYYYYNNN,,"},
        {"the \"*\" row for another program", u"ADMIN", u"WKOR51", u"ADM,Y,Y,YYYYYYYYYY,,"},
        {"a row valid until a later day", u"ADMIN", u"WKOR52", u"ADM,Y,N,YNYNYNYNYN,,99991231"},
        {"an expired row grants nothing", u"PROD01", u"WKOR52", u"MFG,N,N,NNNNNNNNNN,W04,20240101"},
        {"no row grants nothing", u"TEMP01", u"WKOR52", u",,N,NNNNNNNNNN,,"},
        {"no row for the program and no \"*\" row", u"COST01", u"WKOR51", u"FIN,N,N,NNNNNNNNNN,,"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PowerOf(row.user, row.program)[1], Variant(row.fields)) << row.name;
}

TEST_P(Power, AnUnknownProgramHasNoName)
{
    // A program that is not known is no error; only its name comes back empty.
    EXPECT_EQ(PowerOf(u"ADMIN", u"WKOR99")[3], Variant(u""));
}

TEST_P(Power, RestrictionValuesComeInSequenceOrder)
{
    // Sequence 3 is stored before 2, and the values are chosen so that neither the order of
    // storing (W04, W01, W05) nor the order of the values (W01, W04, W05) would give the expected
    // W04, W05, W01.
    for (const auto& [sequence, value] : {std::pair{3, "W01"}, std::pair{2, "W05"}})
        Database().Execute("INSERT INTO ADMMD (MD001, MD002, MD003) VALUES (?, ?, ?)",
                           {SqlText("PROD01"), kv::erpdb::SqlInt(sequence), SqlText(value)});
    EXPECT_EQ(PowerOf(u"PROD01")[5], Restriction({u"W04", u"W05", u"W01"}));
}

TEST_P(Power, RestrictionValuesWithoutARestrictionKindAreLeftOut)
{
    Database().Execute("INSERT INTO ADMMD (MD001, MD002, MD003) VALUES (?, ?, ?)",
                       {SqlText("COST01"), kv::erpdb::SqlInt(1), SqlText("W01")});
    // COST01's restriction kind is empty, so the stored W01 must not appear and the count stays 0.
    EXPECT_EQ(PowerOf(u"COST01")[5], Restriction({}));
}

TEST_P(Power, WhatGetPowerRefuses)
{
    Database().Execute("UPDATE KVCMA SET MA009 = ? WHERE MA001 = ?", {SqlText("N"), SqlText("PROD01")});
    // Element 1 of the answer is joined with commas, so a work centre containing one would shift
    // the fields after it; GetPower has to refuse it.
    Database().Execute("UPDATE KVCMA SET MA005 = ? WHERE MA001 = ?", {SqlText("W01,W02"), SqlText("COST01")});
    // The first four requests are well formed and fail on the user's data; the others fail on the
    // shape or content of the request itself.
    const struct {
        const char* name;
        Variant request;
        std::string error;
    } rows[] = {
        {"an unknown user", VarArrayOf({u"DEMO", u"NOBODY", u"WKOR52", u""}), "The user \"NOBODY\" does not exist"},
        {"the user code in another case", VarArrayOf({u"DEMO", u"admin", u"WKOR52", u""}),
         "The user \"admin\" does not exist"},
        {"an inactive user", VarArrayOf({u"DEMO", u"PROD01", u"WKOR52", u""}), "The user \"PROD01\" is not active"},
        {"a field that holds a comma", VarArrayOf({u"DEMO", u"COST01", u"WKOR52", u""}),
         "The user's work centre \"W01,W02\" holds a \",\""},
        {"three elements", VarArrayOf({u"DEMO", u"ADMIN", u"WKOR52"}),
         "The rights request must have bounds 0 to 3, but has 0 to 2"},
        {"not an array", u"ADMIN", "The rights request must be an array with bounds 0 to 3, but is OleStr"},
        {"no user", VarArrayOf({u"DEMO", u"", u"WKOR52", u""}), "The rights request, element 1 (user) is empty"},
        {"the program as a number", VarArrayOf({u"DEMO", u"ADMIN", 52, u""}),
         "The rights request, element 2 (program) must be text, but is Integer"},
    };
    // CallError gives "" when nothing is raised, so a request wrongly accepted fails here as well.
    for (const auto& row : rows)
        EXPECT_EQ(CallError("GetPower", {row.request}), row.error) << row.name;
}

TEST_P(Power, SqlTypeNamesTheEngine)
{
    // The answer is 0 for SQLite and 1 for PostgreSQL.
    EXPECT_EQ(Call("SQLType"), Variant(GetParam() == kv::erpdb::TEngine::SQLite ? 0 : 1));
}

TEST_P(Power, AMissingDatabaseIsAnError)
{
    const std::string reason = RemoveSystemDatabase();
    EXPECT_EQ(CallError("GetPower", {VarArrayOf({u"DEMO", u"ADMIN", u"WKOR52", u""})}), reason);
    EXPECT_EQ(CallError("SQLType"), reason);
    // ErrorDescript answers without the database and still holds the reason of the last failed
    // call.
    EXPECT_EQ(ErrorDescript(), reason);
}

} // namespace
} // namespace kvtest
