// The condition form's lookups, validations, counters and phrases: the request the lookup window
// gets, the answers put into selection panels, codes checked by the validator and the messages
// of a code not found, the counter's request, and what happens without the manager's objects.
#include "ConditionsFixture.h"

#include "platform/ole/Dispatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kv;
using genetest::ConditionsTest;
using genetest::TfrmConditionsTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One row of an answer: the strings are turned into variants one by one, so {"A01", "电机"} becomes
// a flat array of two elements.
Variant Row(const std::vector<std::string>& columns)
{
    return VarArrayOf(std::vector<Variant>(columns.begin(), columns.end()));
}

// An answer of several rows, one level deeper than Row: {{"A01"}} becomes an array holding one
// array of one element. The code under test treats the two shapes differently, so even a single
// record needs the double braces here.
Variant Rows(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<Variant> values;
    for (const auto& row : rows)
        values.push_back(Row(row));
    return VarArrayOf(values);
}

/// The rights array of GetPower: rights text "YYYYYYNY" (may not see costs, may maintain master
/// data) and a restriction to the work centre W04.
Variant Rights()
{
    // The second element is a comma-separated text whose fourth field holds the rights characters,
    // the seventh being N and the eighth Y. The last two elements give the restriction, "WC" with
    // the entries 1 and W04, which lookups and checks pass on as one text.
    return VarArrayOf({Variant("Y"), Variant("G01,N,Y,YYYYYYNY,W04,"), Variant("成本会计"), Variant("工单成本分析表"),
                       Variant("WC"), VarArrayOf({Variant(1), Variant("W04")})});
}

// ---- The lookup window ----

TEST_F(ConditionsTest, TheLookupRequestHasTheNineteenElementsInTheirOrder)
{
    // The 77 given to the opener must come back as element 10 of the request.
    OpenConditionsForm({}, 77);
    // The rights are read before the lookup because element 14 carries the restriction taken from
    // them.
    cf->ReadUserRights(Rights());
    const Variant arguments = VarArrayOf({Variant(""), Variant("20240101"), Variant("20240101"), Variant("20241231"),
                                          Variant("20241231")});
    const Variant answer = Rows({{"MO01", "20240300017"}});
    servers.LookupWindow->SetF2GetData("MOCTA", "66", answer);
    Variant chosen;
    cf->GetLookupData("MOCTA", "66", arguments, "MO01-2024", true, chosen);
    EXPECT_EQ(chosen, answer);

    const auto calls = servers.LookupWindow->CallsOf("F2GetData");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].Args.size(), 1u);
    // The bounds are inclusive, so 0 to 18 makes the nineteen elements.
    Variant expected = VarArrayCreate({0, 18});
    expected[0] = Variant("MOCTA");
    expected[1] = Variant("66");
    expected[2] = arguments;
    expected[3] = Variant(true);
    expected[4] = Variant("MO01-2024");
    expected[5] = Variant("DEMO");
    expected[6] = Variant("DEMODB");
    expected[7] = Variant(static_cast<long long>(cf->Handle()));
    expected[8] = Variant(1);
    expected[9] = Variant(false);
    expected[10] = Variant(77LL);
    expected[11] = Variant("");
    expected[12] = Variant("");
    expected[13] = Variant("");
    // The restriction in text form: "WC" and then each entry of its array, every part followed by
    // the character U+0003. The number 1 becomes the text "1".
    expected[14] = Variant(std::u16string(u"WC\u0003" u"1\u0003W04\u0003"));
    expected[15] = Variant(true);
    expected[16] = Variant(false);
    expected[17] = servers.ManagerObject();
    expected[18] = Variant("COST01");
    // Comparing element by element first lets a failure name the position that differs; the
    // comparison after the loop takes the array as one value.
    for (int i = 0; i <= 18; ++i)
        EXPECT_EQ(calls[0].Args[0][i], expected[i]) << "element " << i;
    EXPECT_EQ(calls[0].Args[0], expected);
}

// Two ways of getting no answer: the window raises an error, or the manager has no window at all.
// Both must end without an exception and with an empty variant.
TEST_F(ConditionsTest, WithoutALookupWindowOrWhenItFailsNothingIsChosen)
{
    OpenConditionsForm();
    servers.LookupWindow->SetF2GetData("INVMB", "01", Rows({{"A01"}}));
    servers.LookupWindow->Fail("F2GetData", "the lookup window is closed");
    // The old value shows that the lookup empties its output itself; a call that merely left it
    // alone would fail the test.
    Variant answer = Variant("left over");
    cf->GetLookupData("INVMB", "01", VarArrayOf({Variant("")}), "", false, answer);
    EXPECT_TRUE(answer.IsEmpty());

    servers.Manager->LookupWindow = nullptr;
    // The form is opened again so that the second lookup runs on one opened while the manager has
    // no lookup window.
    OpenConditionsForm();
    answer = Variant("left over");
    cf->GetLookupData("INVMB", "01", VarArrayOf({Variant("")}), "", false, answer);
    EXPECT_TRUE(answer.IsEmpty());
}

// Opens the form once for each test and works mostly on the panel sp03. The tests choose the
// panel's style and discard text before calling LookUp, since those settings decide how the answer
// is stored.
class PanelLookupTest : public ConditionsTest {
protected:
    PanelLookupTest() { OpenConditionsForm(); }

    /// F2 in control of sp03 on the items, with the answer given (under a key kind of its own,
    /// as the lookup window keeps the first answer of a kind).
    void LookUp(TWinControl* control, const Variant& answer, bool allColumns = false)
    {
        const std::string keyKind = std::to_string(++lookups);
        servers.LookupWindow->SetF2GetData("INVMB", keyKind, answer);
        cf->LookupIntoPanel(control, "INVMB", allColumns, "A", VarArrayOf({Variant("")}), keyKind);
    }

    // Raised before use, so the first lookup of a test has the key kind "1" and the second "2".
    int lookups = 0;

    std::vector<TSelectRow> ListRows() const { return cf->sp03->ListBox->Rows(); }
};

// The rows have six columns and allColumns is left false, so "M" and "W03" are cut off and four
// remain. Control elements 3 and 4 of the request show that a list asks for several rows and that
// the search text "A" is passed on.
TEST_F(PanelLookupTest, TheListTakesEveryRowWithItsFirstFourColumns)
{
    cf->sp03->SetStyle(sp_Discrete);
    LookUp(cf->sp03->ListBox, Rows({{"A01", "电机", "220V", "个", "M", "W03"}, {"A02", "扇叶", "400mm", "片", "M", "W01"}}));
    EXPECT_THAT(ListRows(), ElementsAre(TSelectRow{"A01", "电机", "220V", "个"}, TSelectRow{"A02", "扇叶", "400mm", "片"}));
    const auto calls = servers.LookupWindow->CallsOf("F2GetData");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Args[0][3], Variant(true)) << "the list takes several rows";
    EXPECT_EQ(calls[0].Args[0][4], Variant("A"));
}

// The same row as above with allColumns set: all six columns arrive, including the two that are
// otherwise dropped.
TEST_F(PanelLookupTest, AllColumnsTakesTheWholeRow)
{
    cf->sp03->SetStyle(sp_Discrete);
    LookUp(cf->sp03->ListBox, Rows({{"A01", "电机", "220V", "个", "M", "W03"}}), true);
    EXPECT_THAT(ListRows(), ElementsAre(TSelectRow{"A01", "电机", "220V", "个", "M", "W03"}));
}

// With a discard text the columns are joined by it and the list row has a single column: "MO01",
// "2024" and "A01" with "-" give "MO01-2024-A01".
TEST_F(PanelLookupTest, WithADiscardTextEachRowIsOneCaption)
{
    cf->sp03->SetStyle(sp_Discrete);
    cf->sp03->SetUseDiscard(true);
    cf->sp03->SetDiscard("-");
    LookUp(cf->sp03->ListBox, Rows({{"MO01", "2024", "A01"}, {"MO02", "2025", "A02"}}));
    EXPECT_THAT(ListRows(), ElementsAre(TSelectRow{"MO01-2024-A01"}, TSelectRow{"MO02-2025-A02"}));
}

// Without a discard text the edit gets "A07" alone, and the second row is ignored. With "|" it
// gets the columns of the first row joined; there are five here, so the limit of four does not
// apply.
TEST_F(PanelLookupTest, AnEditTakesTheFirstColumnOfTheFirstRow)
{
    LookUp(cf->sp03->edFinal, Rows({{"A07", "电机"}, {"A08", "扇叶"}}));
    EXPECT_EQ(cf->sp03->edFinal->Text(), "A07");
    // The calls are read before the second lookup, which would otherwise raise the count to two.
    const auto calls = servers.LookupWindow->CallsOf("F2GetData");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Args[0][3], Variant(false)) << "an edit takes one row";

    cf->sp03->SetUseDiscard(true);
    cf->sp03->SetDiscard("|");
    LookUp(cf->sp03->edBegin, Rows({{"A07", "电机", "220V", "个", "M"}}));
    EXPECT_EQ(cf->sp03->edBegin->Text(), "A07|电机|220V|个|M");
}

// An answer can have other shapes than a list of rows. An empty one leaves "A01" standing, a plain
// value is taken as it is, and a flat row gives its first element.
TEST_F(PanelLookupTest, AnEditKeepsItsTextWhenNothingIsChosenAndTakesASingleValue)
{
    cf->sp03->edBegin->SetText("A01");
    LookUp(cf->sp03->edBegin, Variant());
    EXPECT_EQ(cf->sp03->edBegin->Text(), "A01");
    LookUp(cf->sp03->edBegin, Variant("A09"));
    EXPECT_EQ(cf->sp03->edBegin->Text(), "A09");
    LookUp(cf->sp03->edBegin, Row({"A10", "电机"}));
    EXPECT_EQ(cf->sp03->edBegin->Text(), "A10") << "a single row";
}

// The control is checked before the window is asked: edNote lies in no selection panel, so the box
// appears and no F2GetData call is made, although an answer was ready.
TEST_F(PanelLookupTest, AControlOutsideASelectionPanelGetsAnErrorBox)
{
    LookUp(cf->edNote, Rows({{"A01"}}));
    EXPECT_THAT(DialogTexts, ElementsAre("同学, 你吗帮帮忙, 这个 Procedure 是专门给TSelectPanel元件用的!"));
    EXPECT_THAT(servers.LookupWindow->CallsOf("F2GetData"), IsEmpty());
}

// ---- Codes of a lookup ----

TEST_F(PanelLookupTest, CodesGoPaddedIntoTheRangeEdit)
{
    // With the user's choice on, the code goes into the edit even when several rows are given;
    // only the first counts.
    cf->sp04->SetStyle(sp_UserChoice);
    cf->sp04->SetUserChoice(true);
    cf->PutLookupCodes(cf->sp04->edBegin, Rows({{"MO", "123"}, {"MO02", "20250300017"}}), "-");
    // "MO" is filled with blanks to 4 characters and "123" to 11, with the separator between them:
    // 4 + 1 + 11 = 16. Codes of unequal length thus keep the separator in the same place.
    EXPECT_EQ(cf->sp04->edBegin->Text(), "MO  -123        ");
    EXPECT_EQ(cf->sp04->edBegin->Text().size(), 16u);
    EXPECT_THAT(cf->sp04->ListBox->Rows(), IsEmpty());
}

// With the user's choice off, every row becomes one caption made of its first two columns; the
// third, "20250301", is dropped. "7" is padded to 11 characters like a code in the edit.
TEST_F(PanelLookupTest, CodesOfEveryRowGoIntoTheList)
{
    cf->sp04->SetStyle(sp_UserChoice);
    cf->sp04->SetUserChoice(false);
    cf->PutLookupCodes(cf->sp04->ListBox, Rows({{"MO01", "20250300017", "20250301"}, {"MO51", "7"}}), "-");
    EXPECT_THAT(cf->sp04->ListBox->Rows(),
                ElementsAre(TSelectRow{"MO01-20250300017"}, TSelectRow{"MO51-7          "}));
}

// The panel keeps the style the form gave it. The list must stay empty, as a code put there would
// not be visible to the user.
TEST_F(PanelLookupTest, CodesOfAPlainRangePanelGoIntoItsEditNotItsHiddenList)
{
    cf->PutLookupCodes(cf->sp04->edFinal, Rows({{"MO01", "20250300017"}}), "-");
    EXPECT_EQ(cf->sp04->edFinal->Text(), "MO01-20250300017");
    EXPECT_THAT(cf->sp04->ListBox->Rows(), IsEmpty());
}

// ---- Validator ----

class ValidatorTest : public ConditionsTest {
protected:
    // Prepares answers for the key A01 only, so any other key, such as A99, counts as not found.
    ValidatorTest()
    {
        // A check answers with a row that lacks the key itself, so element 0 is the name "电机"; a
        // query answers with whole rows that begin with the key.
        servers.Validator->SetCheckValue("INVMB", "01", {"A01"}, Row({"电机", "220V", "个", "M", "W03"}));
        servers.Validator->SetQueryData("INVMB", "01", {"A01"}, Rows({{"A01", "电机"}, {"A011", "电机座"}}));
        OpenConditionsForm();
        cf->ReadUserRights(Rights());
        // Opening the form and reading the rights may already have reached the validator. Clearing
        // the record here lets the tests compare exact call lists and counts.
        servers.Validator->ClearCalls();
    }
};

// The third argument picks the method: false asks CheckValue, true asks QueryData. The restriction
// is set again before each request, even the one that finds nothing, so the validator does not
// answer under an older one.
TEST_F(ValidatorTest, QueryValidatorAsksCheckValueOrQueryDataAfterTheRestriction)
{
    Variant result;
    EXPECT_TRUE(cf->QueryValidator("INVMB", "01", false, result, VarArrayOf({Variant("A01")})));
    EXPECT_EQ(result, Row({"电机", "220V", "个", "M", "W03"}));
    EXPECT_TRUE(cf->QueryValidator("INVMB", "01", true, result, VarArrayOf({Variant("A01")})));
    EXPECT_EQ(result, Rows({{"A01", "电机"}, {"A011", "电机座"}}));
    EXPECT_FALSE(cf->QueryValidator("INVMB", "01", false, result, VarArrayOf({Variant("A99")})));

    // Setting the BaseLimited property is recorded like a method call, which makes its place
    // before each request visible.
    std::vector<std::string> names;
    for (const kvtest::FakeCall& call : servers.Validator->Calls())
        names.push_back(call.Name);
    EXPECT_THAT(names, ElementsAre("BaseLimited", "CheckValue", "BaseLimited", "QueryData", "BaseLimited", "CheckValue"));
    EXPECT_EQ(servers.Validator->BaseLimited, Variant(std::u16string(u"WC\u0003" u"1\u0003W04\u0003")));
    const auto check = servers.Validator->CallsOf("CheckValue")[0];
    // The keys travel as one array in the fourth place, after the database name, and the fifth
    // argument stays empty.
    EXPECT_THAT(check.Args, ElementsAre(Variant("INVMB"), Variant("01"), Variant("DEMODB"), VarArrayOf({Variant("A01")}),
                                        Variant()));
}

// Errors of the validator do not reach the caller: a failed check counts as not found and empties
// the result, while a failure to set the restriction is passed over and the check still runs.
TEST_F(ValidatorTest, AFailingValidatorFindsNothing)
{
    servers.Validator->Fail("CheckValue", "the validator is down");
    Variant result = Variant("left over");
    EXPECT_FALSE(cf->QueryValidator("INVMB", "01", false, result, VarArrayOf({Variant("A01")})));
    EXPECT_TRUE(result.IsEmpty());

    // An empty error text lifts the failure set above, so from here on only the restriction fails.
    servers.Validator->Fail("CheckValue", "");
    servers.Validator->Fail("BaseLimited", "read-only here");
    EXPECT_TRUE(cf->QueryValidator("INVMB", "01", false, result, VarArrayOf({Variant("A01")})))
        << "a restriction that cannot be set does not stop the check";

    servers.Manager->Validator = nullptr;
    OpenConditionsForm();
    EXPECT_FALSE(cf->QueryValidator("INVMB", "01", false, result, VarArrayOf({Variant("A01")})));
}

// The index says what a successful check hands back: an element of the row, the whole row for -1
// or a position beyond its end, and the result of a query for -2. The message kind matters only
// when the code is not found.
TEST_F(ValidatorTest, CheckCodeByMessageKindIndexAndKeys)
{
    struct Case {
        const char* what;
        const char* kind;
        int index;
        Variant keys;
        bool passes;
        Variant value;
        // The log expected after the call, given that it held "E;000005; " before.
        const char* logged;
        std::vector<std::string> dialogs;
    };
    const Case rows[] = {
        {"element 2 of the row found", "E", 2, VarArrayOf({Variant("A01")}), true, Variant("个"), "", {}},
        {"an index beyond the row gives it whole", "E", 9, VarArrayOf({Variant("A01")}), true,
         Row({"电机", "220V", "个", "M", "W03"}), "", {}},
        {"index -1 gives the whole row", "W", -1, VarArrayOf({Variant("A01")}), true,
         Row({"电机", "220V", "个", "M", "W03"}), "", {}},
        {"index -2 queries", "E", -2, VarArrayOf({Variant("A01")}), true, Rows({{"A01", "电机"}, {"A011", "电机座"}}),
         "", {}},
        {"no keys pass unchecked", "E", 0, Variant(), true, Variant(), "", {}},
        {"null keys pass unchecked", "E", 0, Null(), true, Variant(), "", {}},
        {"an error", "E", 0, VarArrayOf({Variant("A99")}), false, Variant(), "E;000005; E;000001;输入的资料; ",
         {"输入的资料不存在，请重新输入！"}},
        {"a warning", "W", 0, VarArrayOf({Variant("A99")}), false, Variant(), "E;000005; W;000004;输入的资料; ",
         {"输入的资料不存在，请确认！"}},
        {"any other kind stays silent", "X", 0, VarArrayOf({Variant("A99")}), false, Variant(), "", {}},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.what);
        // Starting with an entry in the log separates the outcomes: a reported failure adds its
        // code behind the entry, while a pass or a silent failure leaves the log empty.
        cf->MsgCodes = "E;000005; ";
        // Cleared for each row because the rows share one form and one list of box texts.
        DialogTexts.clear();
        Variant value = Variant("left over");
        EXPECT_EQ(cf->CheckCode("INVMB", "01", row.kind, row.index, value, row.keys), row.passes);
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(cf->MsgCodes, row.logged) << "a pass, or a silent failure, empties the log";
        EXPECT_EQ(DialogTexts, row.dialogs);
    }
    // Of the nine rows one queries and two have no keys, which leaves six calls of CheckValue:
    // three that find A01 and three that miss A99.
    EXPECT_EQ(servers.Validator->CallsOf("QueryData").size(), 1u);
    EXPECT_EQ(servers.Validator->CallsOf("CheckValue").size(), 6u) << "keys that are empty or null reach no validator";
}

// ---- Counter and phrases ----

TEST_F(ConditionsTest, TheCounterGetsTheNameUpperCasedAndTheCompany)
{
    // The answer is stored under the upper-case name while the form is asked for "SimpleSQL", so
    // the first result arrives only if the form converts the name. The argument array goes through
    // unchanged.
    servers.Counter->SetCounter("SIMPLESQL", Rows({{"N"}}));
    OpenConditionsForm();
    const Variant argument = VarArrayOf({Variant("SELECT MA003 FROM KVCINTMA WHERE MA001='StartupPortal' "),
                                         Variant("MA003")});
    EXPECT_EQ(cf->GetCounterValue("SimpleSQL", argument), Rows({{"N"}}));
    const auto calls = servers.Counter->CallsOf("GetCounter");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_THAT(calls[0].Args,
                ElementsAre(Variant("SIMPLESQL"), argument, VarArrayOf({Variant("DEMO"), Variant("DEMODB")})));

    // A failing counter and a missing one look the same to the caller: an empty value and no
    // exception.
    servers.Counter->Fail("GetCounter", "the counter is down");
    EXPECT_TRUE(cf->GetCounterValue("SimpleSQL", argument).IsEmpty());
    servers.Manager->Counter = nullptr;
    OpenConditionsForm();
    EXPECT_TRUE(cf->GetCounterValue("SimpleSQL", argument).IsEmpty());
}

// The control's text is replaced only by a phrase that is not empty. Picking nothing and an error
// of the window both leave the earlier text in place.
TEST_F(ConditionsTest, APickedPhraseBecomesTheControlsText)
{
    OpenConditionsForm();
    cf->edNote->SetText("原来的备注");
    servers.LookupWindow->Phrase = "";
    cf->FillPhrase(cf->edNote);
    EXPECT_EQ(cf->edNote->Text(), "原来的备注") << "nothing picked";
    servers.LookupWindow->Phrase = "请于月底前完成";
    cf->FillPhrase(cf->edNote);
    EXPECT_EQ(cf->edNote->Text(), "请于月底前完成");
    const auto calls = servers.LookupWindow->CallsOf("GetPhrase");
    // The call that brought an empty phrase counts too, since the window was asked both times.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_THAT(calls[0].Args,
                ElementsAre(Variant("COST01"), Variant("DEMODB"), Variant(static_cast<long long>(cf->Handle()))));

    servers.LookupWindow->Fail("GetPhrase", "closed");
    cf->FillPhrase(cf->edNote);
    EXPECT_EQ(cf->edNote->Text(), "请于月底前完成");
}

} // namespace
