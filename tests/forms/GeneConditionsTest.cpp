// The condition array and the required fields of the condition form: the three sections the class
// levels fill and their checks, the entries of panels and date ranges, the items of a required-
// field list, their colours, and the guard in front of the run buttons.
#include "ConditionsFixture.h"

#include "forms/BaseGeneU.h"
#include "platform/os/DateTime.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kv;
using genetest::ConditionsTest;
using genetest::TfrmConditionsTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Each string becomes an element of its own, which is the shape of a text entry such as {"品号",
// "sp03"} and of one row in a list entry.
Variant Texts(const std::vector<std::string>& texts)
{
    return VarArrayOf(std::vector<Variant>(texts.begin(), texts.end()));
}

// A range entry has three elements: the marker \x04, the begin and the end. An open end is an
// empty string and is not left out, so the end stays the third element. List entries start with
// \x05 instead.
Variant Range(const std::string& begin, const std::string& end) { return Texts({"\x04", begin, end}); }

/// A section indexed from 1.
Variant Section(const std::vector<Variant>& entries)
{
    // The bounds run from 1 to the number of entries, so element i of the C++ list goes to index i
    // + 1.
    Variant section = VarArrayCreate({1, static_cast<int>(entries.size())});
    for (std::size_t i = 0; i < entries.size(); ++i)
        section[static_cast<int>(i) + 1] = entries[i];
    return section;
}

// ---- The condition array ----

class BuildTest : public ConditionsTest {
protected:
    // Both date ranges are entered backwards, sp03 holds a list instead of a range, and the work
    // orders contain dashes, so one build shows the swapping, the list entry and the removal of
    // separators together.
    BuildTest()
    {
        OpenConditionsForm();
        cf->sp01->edBegin->SetText("2024/12");
        cf->sp01->edFinal->SetText("2024/01");
        cf->sp02->edBegin->SetText("2024/03/31");
        cf->sp02->edFinal->SetText("2024/03/01");
        cf->sp03->SetStyle(sp_Discrete);
        cf->sp03->ListBox->AddRow({"A01", "电机"});
        cf->sp03->ListBox->AddRow({"A02", "扇叶"});
        cf->sp04->edBegin->SetText("MO01-20250300017");
        cf->sp04->edFinal->SetText("MO01-20250399999");
        cf->edPrintDate->SetText("2024/05/06");
    }
};

// Texts and values run in parallel: entry n of section 1 names the condition whose value is entry
// n of section 2. The derived level puts the four panels in entries 1 to 4, and the base's print
// date follows as entry 5.
TEST_F(BuildTest, TheThreeSectionsAsTheClassLevelsFillThem)
{
    // The environment carries the time of the build, which cannot be known exactly, so the clock
    // is read on both sides of the call and the entry has to lie between the two readings.
    const TDateTime before = Now();
    ASSERT_TRUE(cf->BuildConditions());
    const TDateTime after = Now();
    EXPECT_THAT(DialogTexts, IsEmpty());

    const Variant& conditions = cf->Conditions;
    // The outer array counts from 0 (environment, texts, values), while the sections inside it
    // count from 1. Mixing up the two bases shifts every entry.
    ASSERT_EQ(VarArrayDimCount(conditions), 1);
    ASSERT_EQ(VarArrayLowBound(conditions, 1), 0);
    ASSERT_EQ(VarArrayHighBound(conditions, 1), 2);

    EXPECT_EQ(conditions[1], Section({Texts({"成本年月", "sp01"}), Texts({"业务日期", "sp02"}), Texts({"品号", "sp03"}),
                                      Texts({"工单", "sp04"}), Texts({cf->lblToday->Caption(), "edPrintDate"})}));
    // The sp01 range "2024/12" to "2024/01" comes out as "202401" to "202412": the separators are
    // dropped and the ends put in order. "MO01-20250300017" likewise loses its dash.
    EXPECT_EQ(conditions[2],
              Section({Range("202401", "202412"), Range("20240301", "20240331"),
                       VarArrayOf({Variant("\x05"), Texts({"A01", "电机"}), Texts({"A02", "扇叶"})}),
                       Range("MO0120250300017", "MO0120250399999"), Variant("20240506")}));

    const Variant& environment = conditions[0];
    ASSERT_EQ(VarArrayLowBound(environment, 1), 1);
    ASSERT_EQ(VarArrayHighBound(environment, 1), 9);
    EXPECT_EQ(environment[1], Variant("WKOR52"));
    EXPECT_EQ(environment[2], Variant(9));
    EXPECT_EQ(environment[3], Variant(5));
    EXPECT_EQ(environment[4], Variant("DEMO"));
    EXPECT_EQ(environment[5], Variant("COST01"));
    EXPECT_EQ(environment[6], Variant("DEMODB"));
    // The entry has to be a real date value and not formatted text, or the comparison with the
    // clock readings would mean nothing.
    ASSERT_TRUE(environment[7].IsDate());
    EXPECT_GE(environment[7].AsDouble(), before);
    EXPECT_LE(environment[7].AsDouble(), after);
    EXPECT_EQ(environment[8], Variant("WKOR52S.Class1"));
    EXPECT_EQ(environment[9], Variant("R"));
}

TEST_F(ConditionsTest, TheConditionSectionsGoToTheDatabaseCodePageTheEnvironmentAsItIs)
{
    // The interface uses code page 950 and the database 936, so traditional characters typed into
    // the form have to become simplified ones in sections 1 and 2.
    Configure("936", "950", "936");
    OpenConditionsForm();
    cf->sp02->SetText("業務日期");
    cf->sp03->SetStyle(sp_Discrete);
    cf->sp03->ListBox->AddRow({"A01", "電機"});
    cf->DbName = "數據";
    ASSERT_TRUE(cf->BuildConditions());
    EXPECT_EQ(cf->Conditions[1][2], Texts({"业务日期", "sp02"}));
    EXPECT_EQ(cf->Conditions[2][3], VarArrayOf({Variant("\x05"), Texts({"A01", "电机"})}));
    // The database name keeps its traditional characters, because converting it would name a
    // different database.
    EXPECT_EQ(cf->Conditions[0][6], Variant("數據"));
}

// A count of 0 for either section stops the build with the first message. A run request lifts this
// only for the condition count: with 9 environment entries and no conditions the build goes on,
// then fails while filling the sections, hence the other message.
TEST_F(ConditionsTest, NothingToBuildOutsideARunRequest)
{
    struct Row {
        const char* what;
        int envCount;
        int condCount;
        bool autoRun;
        const char* dialog;
    } const rows[] = {
        {"no environment", 0, 5, false, "没有可组合的条件信息！"},
        {"no environment in a run request", 0, 5, true, "没有可组合的条件信息！"},
        {"no conditions", 9, 0, false, "没有可组合的条件信息！"},
        {"no conditions in a run request goes on to fill them", 9, 0, true, "组合条件信息时发生错误！请检查各条件的设置。"},
    };
    // One form serves all rows, so each row sets both counts and the run flag anew.
    OpenConditionsForm();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DialogTexts.clear();
        cf->EnvCount = row.envCount;
        cf->CondCount = row.condCount;
        cf->AutoRun = row.autoRun;
        EXPECT_FALSE(cf->BuildConditions());
        EXPECT_THAT(DialogTexts, ElementsAre(row.dialog));
        // A failed build leaves no partly filled array behind for a caller to pass on.
        EXPECT_TRUE(cf->Conditions.IsEmpty());
    }
}

// The form's own level causes both faults through its two switches. The expected total of 5 is the
// four panels plus the print date, so a section shortened by one entry is reported as 4.
TEST_F(ConditionsTest, AnEmptyEntryOrAWrongSizeStopsTheBuild)
{
    struct Row {
        const char* what;
        int emptyTextEntry;
        bool shrinkValues;
        const char* dialog;
    } const rows[] = {
        {"entry 2 of the texts left empty", 2, false, "选择条件文字共 5 项，第 2 项为空！"},
        {"the values one entry short", 0, true, "选择条件信息的数组大小错误：应为 5，实际为 4！"},
    };
    OpenConditionsForm();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DialogTexts.clear();
        // Both switches are set for every row. Otherwise entry 2 would still be empty in the
        // second row, and that fault could be reported in place of the wrong size.
        cf->EmptyTextEntry = row.emptyTextEntry;
        cf->ShrinkValues = row.shrinkValues;
        EXPECT_FALSE(cf->BuildConditions());
        EXPECT_THAT(DialogTexts, ElementsAre(row.dialog));
        EXPECT_TRUE(cf->Conditions.IsEmpty());
    }
}

// The index passed in is the number of entries already in front, and the base writes to index + 1.
// With bounds 1 to 2, index 4 would need entry 5 and fails, while index 1 fills entry 2.
TEST_F(ConditionsTest, TheBasesEntriesReportWhenTheyCannotBePut)
{
    OpenConditionsForm();
    Variant section = VarArrayCreate({1, 2});
    // The qualified name bypasses the override, so only the base's own entry is tried.
    EXPECT_FALSE(cf->TfrmBaseGene::PutConditionText(section, 4));
    EXPECT_FALSE(cf->TfrmBaseGene::PutConditionInfo(section, 4));
    // Messages add up, separated by "; ". The failed text entry supplies the hint as its detail,
    // while the failed value entry leaves the detail empty, so its dialog shows the general
    // sentence alone.
    EXPECT_EQ(cf->MsgCodes, "E;000030;请检查各条件的设置。; E;000030; ");
    EXPECT_THAT(DialogTexts, ElementsAre("组合条件信息时发生错误！请检查各条件的设置。", "组合条件信息时发生错误！"));
    EXPECT_TRUE(cf->TfrmBaseGene::PutConditionText(section, 1));
    EXPECT_EQ(section[2], Texts({cf->lblToday->Caption(), "edPrintDate"}));
}

// Only a text with something before the first separator and after the last one counts as a date.
// Month and day are padded, so " 2024/5/6 " gives "20240506"; an incomplete text such as
// "2024/05/" gives an empty entry and no error.
TEST_F(ConditionsTest, ThePrintDateEntry)
{
    struct Row {
        const char* what;
        bool masked;
        const char* text;
        const char* entry;
    } const rows[] = {
        {"a date", false, "2024/05/06", "20240506"},
        {"blanks around", false, " 2024/5/6 ", "20240506"},
        {"blank", false, "", ""},
        {"a masked edit showing its separators", true, "", ""},
        {"beginning with the separator", false, "/05/06", ""},
        {"ending with it", false, "2024/05/", ""},
    };
    OpenConditionsForm();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The mask is set before the text, so that an empty text shows up as bare separators, and
        // it is cleared again for the unmasked rows because the edit is reused.
        cf->edPrintDate->SetEditMask(row.masked ? "9999/99/99;1; " : "");
        cf->edPrintDate->SetText(row.text);
        Variant values = VarArrayCreate({1, 1});
        // Index 0 means that no entry is in front, so the print date lands in entry 1.
        ASSERT_TRUE(cf->TfrmBaseGene::PutConditionInfo(values, 0));
        EXPECT_EQ(values[1], Variant(row.entry));
    }
}

// ---- Entries ----

TEST_F(ConditionsTest, DateAndYearMonthRangesInOrder)
{
    struct Row {
        const char* what;
        bool yearMonth;
        const char* begin;
        const char* end;
        Variant entry;
    } const rows[] = {
        {"in order", false, "2024/03/01", "2024/03/31", Range("20240301", "20240331")},
        {"swapped", false, "2024/03/31", "2024/03/01", Range("20240301", "20240331")},
        {"no begin", false, "", "2024/03/01", Range("", "20240301")},
        {"no end", false, "2024/03/31", "    /  /  ", Range("20240331", "")},
        {"year-months swapped", true, "2025/01", "2024/12", Range("202412", "202501")},
        {"no year-month begin", true, "    /  ", "2024/12", Range("", "202412")},
    };
    OpenConditionsForm();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Here 1 is the index of the entry itself, unlike PutConditionText and PutConditionInfo,
        // which take the number of entries in front of it.
        Variant values = VarArrayCreate({1, 1});
        if (row.yearMonth)
            cf->PutYearMonthRange(row.begin, row.end, 1, values);
        else
            cf->PutDateRange(row.begin, row.end, 1, values);
        EXPECT_EQ(values[1], row.entry);
    }
}

// PutPanelValue changes nothing in the texts, so the blanks in " A01 " survive; PutPanelCodes is
// the method that strips them.
TEST_F(ConditionsTest, APanelsEntryAsItsTextsStand)
{
    OpenConditionsForm();
    Variant values = VarArrayCreate({1, 2});
    cf->sp03->edBegin->SetText(" A01 ");
    cf->sp03->edFinal->SetText("A09");
    cf->PutPanelValue(cf->sp03, values, 1);
    cf->sp04->SetStyle(sp_UserChoice);
    // With the user's choice off, the panel delivers its list, so the entry starts with \x05
    // although the style is not sp_Discrete.
    cf->sp04->SetUserChoice(false);
    cf->sp04->ListBox->AddRow({"MO01-1", "A01", "电机"});
    cf->sp04->ListBox->AddRow({"MO01-2"});
    cf->PutPanelValue(cf->sp04, values, 2);
    EXPECT_EQ(values[1], Range(" A01 ", "A09"));
    // A row with fewer columns is filled up with empty strings, so all rows of the entry have
    // three elements after the marker.
    EXPECT_EQ(values[2],
              VarArrayOf({Variant("\x05"), Texts({"MO01-1", "A01", "电机"}), Texts({"MO01-2", "", ""})}));
}

TEST_F(ConditionsTest, APanelsCodesWithoutTheMasksLiteralsOrTheSeparator)
{
    OpenConditionsForm();
    Variant values = VarArrayCreate({1, 3});
    // Without a mask the separator passed in is removed wherever it occurs, and the outer blanks
    // go too: " MO01-2025-0001 " becomes "MO0120250001". A code without a separator passes
    // unchanged.
    cf->sp04->edBegin->SetText(" MO01-2025-0001 ");
    cf->sp04->edFinal->SetText("MO02");
    cf->PutPanelCodes(cf->sp04, values, "-", 1);
    EXPECT_EQ(values[1], Range("MO0120250001", "MO02"));

    // The 1 in the mask's second part keeps the literals in the edit's text, so the dash reaches
    // PutPanelCodes and has to be removed there.
    cf->sp04->SetEditMask("AAAA-AAAAAAAAAAA;1; ");
    cf->sp04->edBegin->SetText("MO01-20250300017");
    cf->sp04->edFinal->SetText("MO51-20250300001");
    cf->PutPanelCodes(cf->sp04, values, "-", 2);
    EXPECT_EQ(values[2], Range("MO0120250300017", "MO5120250300001"));

    // In a list only the first column is treated as a code, so "A-01" in the second column keeps
    // its dash.
    cf->sp04->SetStyle(sp_Discrete);
    cf->sp04->ListBox->AddRow({"MO01-20250300017", "A-01"});
    cf->PutPanelCodes(cf->sp04, values, "-", 3);
    EXPECT_EQ(values[3], VarArrayOf({Variant("\x05"), Texts({"MO0120250300017", "A-01"})}))
        << "the row's sub-values stay as they are";
}

// ---- Required fields ----

TEST(RequiredFieldList, ItemsFlagsAndParts)
{
    const std::vector<TRequiredField> fields = ParseRequiredFields(
        " sp01 ,edNote;N,ed2;n,ed3;0,ed4;5,ed5;-1,ed6;Y,ed7;,sp03;;2,sp04; N ;3,,;N");
    struct Expected {
        const char* name;
        bool enforced;
        int part;
    } const expected[] = {
        {"sp01", true, 0},  {"edNote", false, 0}, {"ed2", false, 0}, {"ed3", false, 0}, {"ed4", false, 0},
        {"ed5", true, 0},   {"ed6", true, 0},     {"ed7", true, 0},  {"sp03", true, 2}, {"sp04", false, 3},
    };
    // This has to stop the test, because the loop below indexes expected by the number of parsed
    // fields.
    ASSERT_EQ(fields.size(), std::size(expected));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(fields[i].Name, expected[i].name);
        EXPECT_EQ(fields[i].Enforced, expected[i].enforced);
        EXPECT_EQ(fields[i].Part, expected[i].part);
    }
}

// Part 0 colours the whole panel, 1 its begin edit, 2 its final edit and 3 its list. So "sp03;;2"
// turns only the final edit yellow, and "sp04;0;3" the list although its flag is off.
TEST_F(ConditionsTest, RequiredFieldsTurnYellowByPartAndGetTheirColoursBack)
{
    OpenConditionsForm();
    // The original colours are read before the first call, since afterwards the controls no longer
    // show them.
    const TColor window = cf->sp01->edBegin->Color();
    const TColor edit = cf->edNote->Color();
    // A name without a control, edMissing, stays in the stored list and does not keep the other
    // fields from being coloured. Only the outer blanks are trimmed.
    cf->SetRequiredFields(" sp01,edNote;N,sp03;;2,sp04;0;3,edMissing ");
    EXPECT_EQ(cf->RequiredFields, "sp01,edNote;N,sp03;;2,sp04;0;3,edMissing");
    // TColor holds blue in the high byte, so this is full red and green with less blue, a light
    // yellow.
    const TColor yellow = 0xAFFFFF;
    EXPECT_EQ(cf->sp01->edBegin->Color(), yellow);
    EXPECT_EQ(cf->sp01->edFinal->Color(), yellow);
    EXPECT_EQ(cf->sp01->ListBox->Color(), yellow);
    EXPECT_EQ(cf->edNote->Color(), yellow) << "coloured though not enforced";
    EXPECT_EQ(cf->sp03->edBegin->Color(), window);
    EXPECT_EQ(cf->sp03->edFinal->Color(), yellow);
    EXPECT_EQ(cf->sp04->edFinal->Color(), window);
    EXPECT_EQ(cf->sp04->ListBox->Color(), yellow);

    // A new list replaces the old one: controls it no longer names get back the colours they had
    // before.
    cf->SetRequiredFields("sp02;;1");
    EXPECT_EQ(cf->sp01->edBegin->Color(), window);
    EXPECT_EQ(cf->sp01->ListBox->Color(), window);
    EXPECT_EQ(cf->edNote->Color(), edit);
    EXPECT_EQ(cf->sp03->edFinal->Color(), window);
    EXPECT_EQ(cf->sp02->edBegin->Color(), yellow);
    EXPECT_EQ(cf->sp02->edFinal->Color(), window);
}

// The button's event now leads to the check, and its former handler is kept as text, the method
// name under Code and the object's name under Data, so a renamed method or form changes what is
// stored.
TEST_F(ConditionsTest, TheGuardStandsInForTheOkButtonsOwnHandler)
{
    OpenConditionsForm();
    cf->SetRequiredFields("sp01");
    EXPECT_EQ(cf->btnOk->OnClick, cf->OnRequiredExit);
    EXPECT_EQ(cf->RequiredHookList.Values("btnOk.OnClick.Code"), "btnOkClick");
    EXPECT_EQ(cf->RequiredHookList.Values("btnOk.OnClick.Data"), "frmWKOR52");
}

class GuardTest : public ConditionsTest {
protected:
    GuardTest()
    {
        // Both buttons are added before the form opens, with handlers that merely count, so a test
        // can tell whether the guard let a click through.
        OpenConditionsForm([this](TfrmConditionsTest& f) {
            btnQuery = new TBitBtn(&f);
            btnQuery->SetName("btnQuery");
            btnQuery->SetParent(f.Panel1);
            btnQuery->OnClick = TNotifyEvent([this](TObject*) { ++queryClicks; });
            btnDesign = new TBitBtn(&f);
            btnDesign->SetName("btnDesign");
            btnDesign->SetParent(f.Panel1);
            btnDesign->OnClick = TNotifyEvent([this](TObject*) { ++designClicks; });
        });
    }

    /// The required field sp01 empty or filled.
    void FillSp01(bool filled)
    {
        // Both ends are set together, because a required range counts as filled only when neither
        // is empty.
        cf->sp01->edBegin->SetText(filled ? "2024/01" : "");
        cf->sp01->edFinal->SetText(filled ? "2024/12" : "");
    }

    TBitBtn* btnQuery = nullptr;
    TBitBtn* btnDesign = nullptr;
    int queryClicks = 0;
    int designClicks = 0;
};

TEST_F(GuardTest, NoButtonRunsItsOwnHandlerWhileARequiredFieldIsEmpty)
{
    // Repeated calls must not stack up. If the guard were saved as a button's own handler, the
    // real handler would be lost or run more than once, and the counts of exactly 1 below would
    // fail.
    cf->SetRequiredFields("sp01");
    cf->SetRequiredFields("sp01,edNote;N");
    cf->SetRequiredFields("sp01,edNote;N");
    struct Row {
        const char* what;
        const char* begin;
        const char* end;
        bool runs;
    } const rows[] = {
        {"both ends empty", "", "", false},
        {"the end empty", "2024/01", "", false},
        {"the begin empty", "", "2024/12", false},
        {"both ends filled; the unenforced edNote stays empty", "2024/01", "2024/12", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        cf->sp01->edBegin->SetText(row.begin);
        cf->sp01->edFinal->SetText(row.end);
        // Counters and dialog texts start afresh for each row, since the form and its buttons are
        // shared.
        cf->OkClicks = 0;
        queryClicks = 0;
        designClicks = 0;
        DialogTexts.clear();
        cf->btnOk->Click();
        btnQuery->Click();
        btnDesign->Click();
        const int runs = row.runs ? 1 : 0;
        EXPECT_EQ(cf->OkClicks, runs);
        EXPECT_EQ(queryClicks, runs);
        EXPECT_EQ(designClicks, runs);
        EXPECT_EQ(cf->CheckFailed, !row.runs);
        // Each of the three refused clicks runs its own check and shows its own message.
        EXPECT_EQ(DialogTexts.size(), row.runs ? 0u : 3u);
        for (const std::string& text : DialogTexts)
            EXPECT_EQ(text, "必要字段不可空白！");
    }
}

TEST_F(GuardTest, AListPanelIsEmptyWithoutItems)
{
    // In list style the panel is judged by its rows and not by its edits, which stay empty here
    // even when the second click succeeds.
    cf->sp03->SetStyle(sp_Discrete);
    cf->SetRequiredFields("sp03");
    cf->btnOk->Click();
    EXPECT_EQ(cf->OkClicks, 0);
    cf->sp03->ListBox->AddRow({"A01"});
    cf->btnOk->Click();
    EXPECT_EQ(cf->OkClicks, 1);
}

TEST_F(GuardTest, AMaskedEditShowingOnlyItsLiteralsIsEmpty)
{
    cf->SetRequiredFields("edPrintDate");
    // The check gives the edit its date mask, after which an empty text reads back as blanks and
    // separators. Comparing with an empty string alone would take that for filled.
    cf->CheckDateField(cf->edPrintDate, true);
    cf->edPrintDate->SetText("");
    EXPECT_EQ(cf->edPrintDate->Text(), "    /  /  ");
    // The result is true when a required field is empty, so true means that the run must be
    // stopped.
    EXPECT_TRUE(cf->CheckRequiredFields());
    cf->edPrintDate->SetText("2024/05/06");
    EXPECT_FALSE(cf->CheckRequiredFields());
}

TEST_F(GuardTest, TheFirstEmptyFieldIsReportedOnItsPageAndFocused)
{
    // The order of the list decides what is reported. The unenforced edNote is passed over, and
    // although edPrintDate and sp01 are both empty, only the former is reported.
    cf->SetRequiredFields("edNote;N,edPrintDate,sp01");
    cf->CheckDateField(cf->edPrintDate, true);
    // Focus moves only in an active window, so the checks on ActiveControl depend on this call.
    ShowActive();
    ASSERT_EQ(cf->pgOption->ActivePage(), cf->tsOption1);
    cf->btnOk->Click();
    EXPECT_EQ(cf->OkClicks, 0);
    EXPECT_THAT(DialogTexts, ElementsAre("必要字段不可空白！"));
    EXPECT_EQ(cf->pgOption->ActivePage(), cf->tsOption2) << "the page of the print date";
    EXPECT_EQ(cf->ActiveControl(), cf->edPrintDate);

    // With the print date filled, the next click gets as far as sp01 and has to switch back to the
    // first page.
    cf->edPrintDate->SetText("2024/05/06");
    cf->btnOk->Click();
    EXPECT_EQ(cf->pgOption->ActivePage(), cf->tsOption1);
    EXPECT_EQ(cf->ActiveControl(), cf->sp01->edBegin) << "a range panel is focused on its begin edit";
}

// The options form's period button: pressing it down checks the required fields.
class PeriodGuardTest : public GuardTest {
protected:
    // The form is already open when this constructor runs, so the button and the page are added to
    // it afterwards. The required fields are set last, when the button has its name and handler
    // for the guard to take over.
    PeriodGuardTest()
    {
        btnPeriod = new TSpeedButton(cf);
        btnPeriod->SetName("btnPeriod");
        btnPeriod->SetParent(cf->Panel1);
        btnPeriod->SetGroupIndex(1);
        // A group in which all buttons may be up makes this single button a toggle that can be
        // released again.
        btnPeriod->SetAllowAllUp(true);
        btnPeriod->OnClick = TNotifyEvent([this](TObject*) { ++periodClicks; });
        periodPage = new TTabSheet(cf);
        periodPage->SetName("tsPeriod");
        periodPage->SetPageControl(cf->pgOption);
        cf->SetRequiredFields("sp01");
    }

    TSpeedButton* btnPeriod = nullptr;
    TTabSheet* periodPage = nullptr;
    int periodClicks = 0;
};

TEST_F(PeriodGuardTest, PressingThePeriodButtonDownWithAnEmptyFieldReleasesItAndHidesThePeriodPage)
{
    FillSp01(false);
    // Click only raises the event and does not toggle the button, so the test sets the state that
    // a mouse press would have left.
    btnPeriod->SetDown(true);
    btnPeriod->Click();
    EXPECT_EQ(periodClicks, 0);
    EXPECT_FALSE(btnPeriod->Down());
    EXPECT_FALSE(periodPage->TabVisible());
    EXPECT_TRUE(cf->CheckFailed);

    FillSp01(true);
    // The refused press hid the page, so it is shown again by hand before the second attempt.
    periodPage->SetTabVisible(true);
    btnPeriod->SetDown(true);
    btnPeriod->Click();
    EXPECT_EQ(periodClicks, 1);
    EXPECT_TRUE(btnPeriod->Down());
}

// Here the empty field lies on the period page itself. Releasing the button and hiding the page,
// as for other fields, would take away the very field the user has to fill in.
TEST_F(PeriodGuardTest, AnEmptyFieldOfThePeriodPageLeavesTheButtonDown)
{
    FillSp01(true);
    auto* edCycle = new TEdit(cf);
    edCycle->SetName("edCycle");
    edCycle->SetParent(periodPage);
    // Setting the list again makes the new edit required, and with sp01 filled it is the only
    // empty field left.
    cf->SetRequiredFields("sp01,edCycle");
    btnPeriod->SetDown(true);
    btnPeriod->Click();
    EXPECT_EQ(periodClicks, 0);
    EXPECT_EQ(cf->pgOption->ActivePage(), periodPage) << "the empty field's page is shown";
    EXPECT_TRUE(btnPeriod->Down());
    EXPECT_TRUE(periodPage->TabVisible());
}

TEST_F(PeriodGuardTest, WithThePeriodButtonUpOnlyTheRunButtonsAreChecked)
{
    FillSp01(false);
    // This click leaves CheckFailed set, so the next one shows that the period button's handler
    // does not depend on an old result.
    cf->btnOk->Click();
    EXPECT_EQ(cf->OkClicks, 0);
    EXPECT_TRUE(cf->CheckFailed);
    btnPeriod->Click();
    EXPECT_EQ(periodClicks, 1) << "releasing the button checks nothing, whatever the last check left";
}

} // namespace
