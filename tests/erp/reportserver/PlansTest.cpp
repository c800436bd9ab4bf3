// Saved condition plans: the four plan operations, and the provider "pvdConSave" feeding the
// condition form's client data set ClientDataSet1 as the form reads it (LoadTable, then reopen,
// then a key search on Index1).
#include "ReportServerFixture.h"

#include "platform/text/CodePage.h"
#include "platform/ui/DB.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {

using kv::Variant;
using kv::VarArrayOf;

const std::u16string Structure = u"sp01.style;sp02.style;cbo05.itemindex;chk06.checked;ed08.text;";
// The literals are split after \x03 because a hexadecimal escape takes in every hex digit that
// follows it: "\x03202501" would be read as one oversized character.
const std::u16string Values = u"sp_Range\x03" u"202501\x03" u"202512\r\nsp_Range\x03\x03\r\n1\r\nTrue\r\n66\r\n";

class Plans : public ReportServerEngineTest {
protected:
    // The base class has already created the server when this body runs, so the data set can be
    // given it here. On the way out the members of this class go first, so the data set's owner is
    // destroyed while the server variant still exists.
    Plans()
    {
        owner_ = std::make_unique<kv::TComponent>(nullptr);
        dataSet = new kv::TClientDataSet(owner_.get());
        dataSet->SetName("ClientDataSet1");
        dataSet->SetAppServer(server);
        dataSet->SetProviderName("pvdConSave");
        auto* index = static_cast<kv::TIndexDef*>(dataSet->IndexDefs()->Add());
        index->SetName("Index1");
        // The order of these fields is the order in which FindKey takes its values: name, user,
        // program. It also makes Listed give the plans by name.
        index->SetFields("NCONDITION;CREATOR;PROGRAMME");
        dataSet->SetIndexName("Index1");
    }

    // Gives the server's answer as it came: "" for a stored plan, otherwise the reason for the
    // refusal. The date 20250119 and the program WKOR52 are fixed, so a test needing another
    // program calls InsertConTable itself.
    Variant Insert(const std::u16string& name, bool replace = false, const std::u16string& user = u"COST01",
                   const std::u16string& values = Values)
    {
        return Call("InsertConTable", {VarArrayOf({name, user, u"20250119", u"WKOR52", Structure, values, replace})});
    }
    // What the plan list shows after LoadTable: the plan names in index order.
    std::vector<std::string> Listed(const std::u16string& user = u"COST01", const std::u16string& program = u"WKOR52")
    {
        // LoadTable only chooses whose plans the provider gives; the records come with the
        // reopening. Without Close the data set would go on showing the records it already had. It
        // is left open and positioned by Index1, which the FindKey calls after Listed depend on.
        Call("LoadTable", {VarArrayOf({user, program})});
        dataSet->Close();
        dataSet->Open();
        std::vector<std::string> names;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            names.push_back(dataSet->FieldByName("NCONDITION")->AsString());
        return names;
    }
    std::string PlanCount() { return Scalar("SELECT COUNT(*) FROM GENES"); }

    // Raw pointer to a component created with owner_ as its owner, so nothing here deletes it.
    kv::TClientDataSet* dataSet;

private:
    std::unique_ptr<kv::TComponent> owner_;
};

INSTANTIATE_TEST_SUITE_P(Engines, Plans, BothEngines, EngineName);

TEST_P(Plans, ASavedPlanReachesTheFormsDataSet)
{
    EXPECT_EQ(Insert(u"月结"), Variant(u""));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"月结"}));
    // An assertion rather than an expectation, because the field checks below read the current
    // record and mean nothing unless the key search has moved to the plan.
    ASSERT_TRUE(dataSet->FindKey({Variant("月结"), Variant("COST01"), Variant("WKOR52")}));
    EXPECT_EQ(dataSet->FieldByName("SCONDITION")->AsString(), kv::Utf16ToUtf8(Structure));
    EXPECT_EQ(dataSet->FieldByName("VCONDITION")->AsString(), kv::Utf16ToUtf8(Values));
    EXPECT_EQ(dataSet->FieldByName("CREATE_DATE")->AsString(), "20250119");
    EXPECT_EQ(dataSet->FieldByName("CREATOR")->AsString(), "COST01");
    EXPECT_EQ(dataSet->FieldByName("PROGRAMME")->AsString(), "WKOR52");
}

TEST_P(Plans, TheProviderGivesEveryColumnOfThePlans)
{
    Insert(u"月结");
    // Called for its effect, opening the data set on the chosen plans; the names it returns are
    // not needed.
    Listed();
    const std::vector<std::pair<std::string, kv::TFieldType>> columns{
        {"NCONDITION", kv::ftString}, {"CREATOR", kv::ftString}, {"PROGRAMME", kv::ftString},
        {"SCONDITION", kv::ftMemo},   {"VCONDITION", kv::ftMemo}, {"CREATE_DATE", kv::ftString}};
    // The loop runs to FieldCount and indexes columns with it, so a surplus field would read past
    // the end of the vector if the test went on.
    ASSERT_EQ(dataSet->FieldCount(), static_cast<int>(columns.size()));
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        EXPECT_EQ(dataSet->Fields(i)->FieldName(), columns[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(dataSet->Fields(i)->DataType(), columns[static_cast<std::size_t>(i)].second) << columns[i].first;
    }
}

TEST_P(Plans, LoadTableChoosesTheUsersPlansOfTheProgram)
{
    Insert(u"甲");
    Insert(u"乙");
    Insert(u"丙", false, u"PROD01");
    // Same user, other program: this row must be missing from the WKOR52 list and be the only one
    // in the WKOR51 list.
    Call("InsertConTable", {VarArrayOf({u"丁", u"COST01", u"20250119", u"WKOR51", Structure, Values, false})});
    // The first row expects 乙 before 甲 although 甲 was stored first: the list follows the index by
    // character code (U+4E59 before U+7532), not the order of storing. The last row shows that the
    // program is matched with its case.
    const struct {
        const char* name;
        std::u16string user;
        std::u16string program;
        std::vector<std::string> plans;
    } rows[] = {
        {"the user's plans of the program", u"COST01", u"WKOR52", {"乙", "甲"}},
        {"another user", u"PROD01", u"WKOR52", {"丙"}},
        {"another program", u"COST01", u"WKOR51", {"丁"}},
        {"a user without plans", u"ADMIN", u"WKOR52", {}},
        {"the program in lower case", u"COST01", u"wkor52", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Listed(row.user, row.program), row.plans) << row.name;
}

TEST_P(Plans, BeforeLoadTableTheProviderGivesNoPlans)
{
    Insert(u"月结");
    // Opened directly instead of through Listed, which would call LoadTable first. The answer has
    // no records but still describes the six columns, so the form can bind its fields.
    dataSet->Open();
    EXPECT_EQ(dataSet->RecordCount(), 0);
    EXPECT_EQ(dataSet->FieldCount(), 6);
}

TEST_P(Plans, NamesKeepTheirCaseAndTheirBlanks)
{
    // Each name is stored without the replace flag, so an empty answer proves that it did not
    // clash with the ones before it.
    for (const char16_t* name : {u"Month", u"month", u" month ", u"MONTH"})
        EXPECT_EQ(Insert(name), Variant(u"")) << kv::Utf16ToUtf8(name);
    // Order by character code: the blank (0x20) comes first, then capitals before small letters,
    // so "MONTH" precedes "Month" because "O" (0x4F) is below "o" (0x6F).
    EXPECT_EQ(Listed(), (std::vector<std::string>{" month ", "MONTH", "Month", "month"}));
}

TEST_P(Plans, NamesAreMeasuredInBytesOfCodePage936)
{
    // The limit is 20 bytes, not 20 characters: ten double-byte characters make exactly 20 and
    // pass, while nine of them and three letters are only 12 characters but 9 * 2 + 3 = 21 bytes.
    // A name of blanks alone counts as empty.
    const struct {
        const char* name;
        std::u16string planName;
        std::u16string answer;
    } rows[] = {
        {"ten double-byte characters", u"一二三四五六七八九十", u""},
        {"twenty letters", u"abcdefghijklmnopqrst", u""},
        {"nine double-byte characters and three letters", u"一二三四五六七八九abc",
         u"The plan name \"一二三四五六七八九abc\" takes more than 20 bytes"},
        {"empty", u"", u"The plan name is empty"},
        {"blank", u"   ", u"The plan name is empty"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Insert(row.planName), Variant(row.answer)) << row.name;
    // Just the two accepted names were stored; the three refused ones left no row.
    EXPECT_EQ(PlanCount(), "2");
}

TEST_P(Plans, AnExistingPlanIsReplacedOnlyWhenAsked)
{
    Insert(u"月结");
    EXPECT_EQ(Insert(u"月结", false, u"COST01", u"changed\r\n"),
              Variant(u"The plan \"月结\" of COST01 for WKOR52 already exists"));
    // Loads the plan afresh from the database, so the values compared below are the stored ones
    // and show that the refused insert changed nothing.
    Listed();
    ASSERT_TRUE(dataSet->FindKey({Variant("月结"), Variant("COST01"), Variant("WKOR52")}));
    EXPECT_EQ(dataSet->FieldByName("VCONDITION")->AsString(), kv::Utf16ToUtf8(Values));

    EXPECT_EQ(Insert(u"月结", true, u"COST01", u"changed\r\n"), Variant(u""));
    Listed();
    ASSERT_TRUE(dataSet->FindKey({Variant("月结"), Variant("COST01"), Variant("WKOR52")}));
    EXPECT_EQ(dataSet->FieldByName("VCONDITION")->AsString(), "changed\r\n");
    // Replacing rewrites the row under the same key instead of adding a second one.
    EXPECT_EQ(PlanCount(), "1");
}

TEST_P(Plans, MalformedPlansAreRefusedWithTheReason)
{
    const auto plan = [](std::vector<Variant> parts) { return VarArrayOf(std::move(parts)); };
    // Each row departs from a well-formed plan in one respect, so the expected reason cannot come
    // from another check. "2025/1/9" is eight characters long like a proper date, and "20250230"
    // is all digits, so neither a length check nor a digit check alone would refuse both.
    const struct {
        const char* name;
        Variant argument;
        std::u16string answer;
    } rows[] = {
        {"not an array", u"月结", u"The plan must be an array with bounds 0 to 6, but is OleStr"},
        {"six elements", plan({u"月结", u"COST01", u"20250119", u"WKOR52", Structure, Values}),
         u"The plan must have bounds 0 to 6, but has 0 to 5"},
        {"name as a number", plan({1, u"COST01", u"20250119", u"WKOR52", Structure, Values, false}),
         u"The plan, element 0 (name) must be text, but is Integer"},
        {"no user", plan({u"月结", u"", u"20250119", u"WKOR52", Structure, Values, false}), u"The plan's user is empty"},
        {"program too long", plan({u"月结", u"COST01", u"20250119", u"WKOR52WKOR52", Structure, Values, false}),
         u"The plan's program \"WKOR52WKOR52\" is longer than 10 characters"},
        {"date not a day", plan({u"月结", u"COST01", u"20250230", u"WKOR52", Structure, Values, false}),
         u"The plan's date \"20250230\" is not a valid YYYYMMDD date"},
        {"date with separators", plan({u"月结", u"COST01", u"2025/1/9", u"WKOR52", Structure, Values, false}),
         u"The plan's date \"2025/1/9\" is not a valid YYYYMMDD date"},
        {"values as null", plan({u"月结", u"COST01", u"20250119", u"WKOR52", Structure, kv::Null(), false}),
         u"The plan, element 5 (values) must be text, but is Null"},
        {"replace flag as text", plan({u"月结", u"COST01", u"20250119", u"WKOR52", Structure, Values, u"True"}),
         u"The plan, element 6 (replace flag) must be a Boolean, but is OleStr"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Call("InsertConTable", {row.argument}), Variant(row.answer)) << row.name;
        // The refusal is returned as the answer and also kept for ErrorDescript, which must agree
        // with it until the next operation.
        EXPECT_EQ(ErrorDescript(), kv::Utf16ToUtf8(row.answer)) << row.name;
    }
    EXPECT_EQ(PlanCount(), "0");
}

TEST_P(Plans, DeletingAPlan)
{
    Insert(u"月结");
    Insert(u"季结");
    EXPECT_EQ(Call("DeleteConTable", {VarArrayOf({u"月结", u"COST01", u"WKOR52"})}), Variant(u""));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"季结"}));
    // The answers quote the key as it was sent. The wrong user and the wrong case are told the
    // plan does not exist, the same as for a plan already deleted.
    const struct {
        const char* name;
        Variant key;
        std::u16string answer;
    } rows[] = {
        {"deleted already", VarArrayOf({u"月结", u"COST01", u"WKOR52"}),
         u"The plan \"月结\" of COST01 for WKOR52 does not exist"},
        {"another user's", VarArrayOf({u"季结", u"PROD01", u"WKOR52"}),
         u"The plan \"季结\" of PROD01 for WKOR52 does not exist"},
        {"the name in another case", VarArrayOf({u"Q", u"COST01", u"WKOR52"}),
         u"The plan \"Q\" of COST01 for WKOR52 does not exist"},
        {"a key of two elements", VarArrayOf({u"季结", u"COST01"}), u"The plan must have bounds 0 to 2, but has 0 to 1"},
    };
    // Stored before the rows run, so that the key "Q" meets a plan differing from it only in case.
    Insert(u"q");
    for (const auto& row : rows)
        EXPECT_EQ(Call("DeleteConTable", {row.key}), Variant(row.answer)) << row.name;
    // None of the refused deletions removed a plan.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"q", "季结"}));
}

TEST_P(Plans, RenamingAPlan)
{
    Insert(u"月结");
    Insert(u"季结");
    // Builds the three-part key of name, user and program that both arguments of ChangeConName
    // take.
    const auto key = [](const std::u16string& name, const std::u16string& user = u"COST01") {
        return VarArrayOf({name, user, u"WKOR52"});
    };
    // The rows run in order on one database, each starting from the plans the previous one left,
    // so moving or removing a row changes what the later ones must expect. Plans is the whole list
    // afterwards: after a refusal it equals that of the row before. Renaming a plan to its own
    // name succeeds instead of clashing with itself, and so does the final change from "Month" to
    // "month".
    const struct {
        const char* name;
        Variant from;
        Variant to;
        std::u16string answer;
        std::vector<std::string> plans;
    } rows[] = {
        {"a new name", key(u"月结"), key(u"月末结账"), u"", {"季结", "月末结账"}},
        {"the same name", key(u"季结"), key(u"季结"), u"", {"季结", "月末结账"}},
        {"a name another plan has", key(u"季结"), key(u"月末结账"),
         u"The plan \"月末结账\" of COST01 for WKOR52 already exists", {"季结", "月末结账"}},
        {"a plan that does not exist", key(u"年结"), key(u"年度"),
         u"The plan \"年结\" of COST01 for WKOR52 does not exist", {"季结", "月末结账"}},
        {"a name of 21 bytes", key(u"季结"), key(u"一二三四五六七八九十a"),
         u"The plan name \"一二三四五六七八九十a\" takes more than 20 bytes", {"季结", "月末结账"}},
        {"a blank name", key(u"季结"), key(u" "), u"The plan name is empty", {"季结", "月末结账"}},
        {"to another user", key(u"季结"), key(u"季结", u"PROD01"),
         u"A plan keeps its user and program when it is renamed", {"季结", "月末结账"}},
        {"a name differing only in case", key(u"月末结账"), key(u"Month"), u"", {"Month", "季结"}},
        {"then in lower case", key(u"Month"), key(u"month"), u"", {"month", "季结"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Call("ChangeConName", {row.from, row.to}), Variant(row.answer)) << row.name;
        EXPECT_EQ(Listed(), row.plans) << row.name;
    }
}

TEST_P(Plans, LoadTableRefusesAMalformedOwner)
{
    // LoadTable reports a malformed argument by raising an error, where the other three operations
    // return the reason as their answer; hence CallError here.
    EXPECT_EQ(CallError("LoadTable", {VarArrayOf({u"COST01"})}), "The plan owner must have bounds 0 to 1, but has 0 to 0");
    EXPECT_EQ(CallError("LoadTable", {VarArrayOf({u"COST01", 52})}),
              "The plan owner, element 1 (program) must be text, but is Integer");
}

TEST_P(Plans, TheProviderCallFollowsTheDataSetProtocol)
{
    Insert(u"甲");
    Insert(u"乙");
    Insert(u"丙");
    Call("LoadTable", {VarArrayOf({u"COST01", u"WKOR52"})});
    // The count asked for is -1 for all records, 0 for none, or an upper limit: 10 asked of three
    // plans returns 3.
    const struct {
        const char* name;
        int count;
        int returned;
    } rows[] = {{"all", -1, 3}, {"none", 0, 0}, {"the first two", 2, 2}, {"more than there are", 10, 3}};
    for (const auto& row : rows) {
        // The arguments need a named vector because the call writes the number of records returned
        // back into element 2, which is checked below.
        std::vector<Variant> args{u"pvdConSave", row.count, Variant(), 0, u"", Variant(), Variant()};
        const kv::TDataPacket packet = kv::ReadDataPacket(kv::OleInvoke(server, "AS_GetRecords", args));
        EXPECT_EQ(packet.Records.size(), static_cast<std::size_t>(row.returned)) << row.name;
        EXPECT_EQ(args[2], Variant(row.returned)) << row.name;
    }
    const auto errorOf = [&](std::vector<Variant> args) {
        try {
            kv::OleInvoke(server, "AS_GetRecords", args);
        } catch (const kv::EOleException& error) {
            return error.Message();
        }
        // Reached only when the call raises nothing; the text matches no expected message, so a
        // missing error fails the comparison.
        return std::string("no error");
    };
    EXPECT_EQ(errorOf({u"pvdOther", -1, Variant(), 0, u"", Variant(), Variant()}),
              "The provider \"pvdOther\" is not exported");
    // The provider's name is matched without regard to case: "PVDCONSAVE" gets past the check that
    // refused "pvdOther" and is refused for its command text instead, and the message repeats the
    // name as sent.
    EXPECT_EQ(errorOf({u"PVDCONSAVE", -1, Variant(), 0, u"SELECT * FROM KVCPW", Variant(), Variant()}),
              "The provider \"PVDCONSAVE\" does not take a command text");
    EXPECT_EQ(errorOf({u"pvdConSave", -2, Variant(), 0, u"", Variant(), Variant()}),
              "The provider \"pvdConSave\" cannot return -2 records");
}

TEST_P(Plans, AMissingDatabaseIsTheAnswerOfEveryPlanOperation)
{
    // The expected text names the database file on SQLite and the system schema on PostgreSQL, so
    // it is taken from the fixture.
    const std::u16string reason = kv::Utf8ToUtf16(RemoveSystemDatabase());
    EXPECT_EQ(Insert(u"月结"), Variant(reason));
    EXPECT_EQ(Call("DeleteConTable", {VarArrayOf({u"月结", u"COST01", u"WKOR52"})}), Variant(reason));
    // An error raised here would fail the test: LoadTable is expected to pass even without a
    // database, and the failure to appear when the data set opens.
    Call("LoadTable", {VarArrayOf({u"COST01", u"WKOR52"})});
    EXPECT_THROW(dataSet->Open(), kv::Exception);
    EXPECT_FALSE(dataSet->Active());
}

} // namespace
} // namespace kvtest
