// The condition form's system parameters and date fields: the five date formats with their masks,
// blank templates and normalisation, the parameters read from the counter, the date-field lists
// and their hooks, the checks on entering and leaving a date field, and the date picker.
#include "ConditionsFixture.h"

#include "forms/BaseGeneU.h"
#include "platform/os/DateTime.h"
#include "platform/os/StrUtils.h"
#include "platform/ui/Mask.h"
#include "support/LibStrs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kv;
using genetest::ConditionsTest;
using genetest::TfrmConditionsTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// ---- The five formats ----

TEST(DateFormats, MasksAndBlankTemplatesByFormat)
{
    // Each blank template is the first part of its mask with every 9 turned into a space, so
    // 9999/99/99 becomes four, two and two spaces around the slashes. Formats 2 and 3 share their
    // masks because they differ only in the order of day and month. 0 and 6 lie just outside the
    // range 1 to 5 and must give empty strings instead of some default mask.
    struct Row {
        int format;
        const char* separator;
        const char* mask;
        const char* blank;
        const char* yearMonthMask;
        const char* yearMonthBlank;
    } const rows[] = {
        {1, "/", "9999/99/99;1; ", "    /  /  ", "9999/99;1; ", "    /  "},
        {2, "/", "99/99/9999;1; ", "  /  /    ", "99/9999;1; ", "  /    "},
        {3, "/", "99/99/9999;1; ", "  /  /    ", "99/9999;1; ", "  /    "},
        {4, "/", "99/99/99;1; ", "  /  /  ", "99/99;1; ", "  /  "},
        {5, "/", "999/99/99;1; ", "   /  /  ", "999/99;1; ", "   /  "},
        {1, "-", "9999-99-99;1; ", "    -  -  ", "9999-99;1; ", "    -  "},
        {5, ".", "999.99.99;1; ", "   .  .  ", "999.99;1; ", "   .  "},
        {0, "/", "", "", "", ""},
        {6, "/", "", "", "", ""},
    };
    // The year-month functions take the same format and separator, so one row covers both pairs of
    // results.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.format) + " with " + row.separator);
        EXPECT_EQ(DateEditMask(row.format, row.separator), row.mask);
        EXPECT_EQ(DateBlankTemplate(row.format, row.separator), row.blank);
        EXPECT_EQ(YearMonthEditMask(row.format, row.separator), row.yearMonthMask);
        EXPECT_EQ(YearMonthBlankTemplate(row.format, row.separator), row.yearMonthBlank);
    }
}

TEST(DateFormats, NormalizingDates)
{
    // A text that fits its format becomes year, month and day without separators, with one-digit
    // months and days padded: 2024/1/5 gives 20240105. Formats 4 and 5 count years from 1911, so
    // 13 becomes 1924 and 113 becomes 2024. A short year is not completed in format 1, where
    // 24/1/5 gives 240105. A text with missing parts, a foreign separator or a letter comes back
    // trimmed but otherwise as typed, and a blank template gives an empty string.
    struct Row {
        const char* text;
        int format;
        const char* separator;
        const char* normalized;
    } const rows[] = {
        {"2024/01/15", 1, "/", "20240115"},
        {" 2024/1/5 ", 1, "/", "20240105"},
        {"2024 / 01 / 15", 1, "/", "20240115"},
        {"12/31/2024", 2, "/", "20241231"},
        {"31/12/2024", 3, "/", "20241231"},
        {"13/01/15", 4, "/", "19240115"},
        {"113/01/15", 4, "/", "20240115"},
        {"113/01/15", 5, "/", "20240115"},
        {"2024-01-15", 1, "-", "20240115"},
        {"24/1/5", 1, "/", "240105"},
        {"", 1, "/", ""},
        {"    /  /  ", 1, "/", ""},
        {"  /  /    ", 2, "/", ""},
        {"   /  /  ", 5, "/", ""},
        {"12/31", 2, "/", "12/31"},
        {"2024/  /  ", 1, "/", "2024/  /"},
        {"2024/01/15/01", 1, "/", "2024/01/15/01"},
        {"2024/01/15", 1, "-", "2024/01/15"},
        {"2024/0a/15", 1, "/", "2024/0a/15"},
        {"2024/01/15", 6, "/", ""},
        {"abc", 6, "/", "abc"},
    };
    for (const Row& row : rows) {
        // The trace names the text and the format, since a failure inside the loop would otherwise
        // show the same source line for every row.
        SCOPED_TRACE(std::string("\"") + row.text + "\" in format " + std::to_string(row.format));
        EXPECT_EQ(NormalizeDateText(row.text, row.format, row.separator), row.normalized);
    }
}

TEST(DateFormats, NormalizingYearMonths)
{
    // Normalising a year-month is no full check of the month: 2024/13 still becomes 202413 and is
    // refused only when the field is left, while 2024/00 comes back unchanged. A lone separator
    // counts as blank, because that is what an empty masked edit holds.
    struct Row {
        const char* text;
        int format;
        const char* normalized;
    } const rows[] = {
        {"2024/12", 1, "202412"},
        {"2024/1", 1, "202401"},
        {"12/2024", 2, "202412"},
        {"12/2024", 3, "202412"},
        {"13/12", 4, "192412"},
        {"113/12", 5, "202412"},
        {"2024/13", 1, "202413"},
        {"", 1, ""},
        {"    /  ", 1, ""},
        {"/", 1, ""},
        {"  /    ", 2, ""},
        {"2024/", 1, "2024/"},
        {"2024/00", 1, "2024/00"},
        {"2024/x", 1, "2024/x"},
        {"2024/12", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("\"") + row.text + "\" in format " + std::to_string(row.format));
        EXPECT_EQ(NormalizeYearMonthText(row.text, row.format, "/"), row.normalized);
    }
}

// ---- System parameters ----

TEST_F(ConditionsTest, SystemParametersAndTheDefaultCategoryCaptions)
{
    // These values have to be in the counter before the form opens, because the form loads its
    // parameters then and answers later questions from that copy.
    servers.Counter->SetSysInfo("SYS007", "产品大类");
    servers.Counter->SetSysInfo("SYS009", "");
    OpenConditionsForm();
    EXPECT_EQ(cf->GetSysParam("KVC002"), "示范精密电器有限公司");
    EXPECT_EQ(cf->GetSysParam("kvc002"), "示范精密电器有限公司") << "names ignore case";
    EXPECT_EQ(cf->GetSysParam("SYS999"), "");
    EXPECT_EQ(cf->GetSysParam("SYS007"), "产品大类");
    // SYS008 was not set and SYS009 was set to an empty text; both fall back to the built-in
    // caption, whereas SYS999, which has no built-in caption, gives an empty string.
    EXPECT_EQ(cf->GetSysParam("SYS008"), "商品分类方式二") << "absent";
    EXPECT_EQ(cf->GetSysParam("sys009"), "商品分类方式三") << "empty";
    EXPECT_EQ(cf->GetSysParam("SYS010"), "商品分类方式四");
}

TEST_F(ConditionsTest, OnAnEnglishInterfaceTheCategoryCaptionsAreEnglish)
{
    // The code pages must be set before opening. No category caption is put into the counter here,
    // so the texts below are the built-in ones for the 437 interface.
    Configure("936", "437");
    OpenConditionsForm();
    EXPECT_EQ(cf->GetSysParam("SYS007"), "Inv.Cate.1");
    EXPECT_EQ(cf->GetSysParam("SYS009"), "Inv.Cate.3");
    EXPECT_EQ(cf->GetSysParam("SYS010"), "Inv.Cate.4");
}

TEST_F(ConditionsTest, AnEmptyNameReloadsTheParametersFromTheCounter)
{
    OpenConditionsForm();
    // The form is already open, so these two changes reach only the counter until the parameters
    // are read again.
    servers.Counter->SetSysInfo("Sys001", "2");
    servers.Counter->SetSysInfo("Sys002", "-");
    EXPECT_EQ(cf->GetDateFormat(), 1) << "read from the parameters loaded when opening";
    // This call does the reload, so the order matters: the expectation above must run before it
    // and those below after it. The reload also refreshes the DateFormat and DateSeparator fields,
    // not just what the two getters return.
    EXPECT_EQ(cf->GetSysParam(""), "");
    EXPECT_EQ(cf->GetDateFormat(), 2);
    EXPECT_EQ(cf->GetDateSeparator(), "-");
    EXPECT_EQ(cf->DateFormat, 2);
    EXPECT_EQ(cf->DateSeparator, "-");
}

TEST_F(ConditionsTest, DateFormatAndSeparatorDefaults)
{
    // A format that is empty or not a number becomes 1, and blanks around a number are ignored, so
    // " 5 " gives 5. An empty separator becomes a slash, but a given one is kept even when the
    // format beside it is unusable.
    struct Row {
        const char* format;
        const char* separator;
        int expectedFormat;
        const char* expectedSeparator;
    } const rows[] = {{"", "", 1, "/"}, {"x", ".", 1, "."}, {" 5 ", "/", 5, "/"}};
    OpenConditionsForm();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("Sys001 \"") + row.format + "\", Sys002 \"" + row.separator + "\"");
        servers.Counter->SetSysInfo("Sys001", row.format);
        servers.Counter->SetSysInfo("Sys002", row.separator);
        // One form serves all rows, so each row needs this reload; without it the getters would
        // still answer for the row before.
        cf->GetSysParam("");
        EXPECT_EQ(cf->GetDateFormat(), row.expectedFormat);
        EXPECT_EQ(cf->GetDateSeparator(), row.expectedSeparator);
    }
}

TEST_F(ConditionsTest, WithoutACounterTheFormatIsOneWithASlash)
{
    // The counter is taken away before opening, so both the loading on opening and the later
    // reload have to cope with a null one.
    servers.Manager->Counter = nullptr;
    OpenConditionsForm();
    EXPECT_EQ(cf->GetSysParam(""), "");
    EXPECT_EQ(cf->GetDateFormat(), 1);
    EXPECT_EQ(cf->GetDateSeparator(), "/");
    EXPECT_EQ(cf->NormalizeDate("2024/03/05"), "20240305");
}

TEST_F(ConditionsTest, TheFormNormalizesInTheCompanysFormat)
{
    // Format 2 puts the month first, so the form must move the year to the front: 12/31/2024 gives
    // 20241231. A text with only two of the three parts stays as typed.
    servers.Counter->SetSysInfo("Sys001", "2");
    OpenConditionsForm();
    EXPECT_EQ(cf->NormalizeDate("12/31/2024"), "20241231");
    EXPECT_EQ(cf->NormalizeDate("12/31"), "12/31");
    EXPECT_EQ(cf->NormalizeYearMonth("12/2024"), "202412");
}

// ---- Date-field lists and their hooks ----

TEST_F(ConditionsTest, ANewDateListWithoutThePrintDateGoesInFrontOfTheOldOne)
{
    OpenConditionsForm();
    // This is the state after opening: the list set for the form, sp02, stands before the form's
    // own edPrintDate.
    EXPECT_EQ(cf->DateFields, "sp02,edPrintDate");
    EXPECT_EQ(cf->YearMonthFields, "sp01");
    // The blanks around the list are dropped before it is compared with the current one; otherwise
    // the list would be taken for a new one.
    cf->SetDateFields(" sp02,edPrintDate ");
    EXPECT_EQ(cf->DateFields, "sp02,edPrintDate") << "the same list changes nothing";
    cf->SetDateFields("edNote,edPrintDate");
    EXPECT_EQ(cf->DateFields, "edNote,edPrintDate") << "a list naming the print date replaces the old one";
    // The year-month list has no print date to preserve, so a new list simply takes the place of
    // sp01.
    cf->SetYearMonthFields("sp03");
    EXPECT_EQ(cf->YearMonthFields, "sp03");
}

TEST_F(ConditionsTest, HookingTheFieldsMakesPanelsDatePanelsOfTheFormat)
{
    // Format and separator must be known before opening, because hooking the fields passes them on
    // to the panels.
    servers.Counter->SetSysInfo("Sys001", "2");
    servers.Counter->SetSysInfo("Sys002", "-");
    OpenConditionsForm();
    // sp01 comes from the year-month list and sp02 from the date list; both become date panels
    // with the same sign and type.
    for (TSelectPanel* panel : {cf->sp01, cf->sp02}) {
        SCOPED_TRACE(panel->Name());
        EXPECT_EQ(panel->ValueType(), vt_Date);
        EXPECT_EQ(panel->DateSign(), "-");
        EXPECT_EQ(panel->DateType(), dt_MMDDYYYY);
    }
    EXPECT_EQ(cf->sp03->ValueType(), vt_String) << "not a date field";
    // There is no format 9, so a panel hooked after this reload gets dt_NoneCare. The panel takes
    // its type when it is hooked, which is why the list is set again after the reload.
    servers.Counter->SetSysInfo("Sys001", "9");
    cf->GetSysParam("");
    cf->SetDateFields("sp03");
    EXPECT_EQ(cf->sp03->DateType(), dt_NoneCare);
}

TEST_F(ConditionsTest, TheHooksKeepTheControlsOwnHandlersAndGiveThemBack)
{
    int ownEnters = 0;
    int ownExits = 0;
    // The handler is kept in a variable so that the test can later compare sp02's OnExit with
    // exactly this one.
    const TNotifyEvent ownExit([&](TObject*) { ++ownExits; });
    // The callback sets the handlers while the form is being prepared, before its fields are
    // hooked, so the hooks find them in place and have something to save.
    OpenConditionsForm([&](TfrmConditionsTest& f) {
        f.sp02->OnEnter = TNotifyEvent([&](TObject*) { ++ownEnters; });
        f.sp02->OnExit = ownExit;
    });
    EXPECT_EQ(cf->sp02->OnEnter, cf->OnDateFieldEnter);
    EXPECT_EQ(cf->sp02->OnExit, cf->OnDateFieldExit);
    EXPECT_EQ(cf->sp01->OnExit, cf->OnDateFieldExit);
    EXPECT_EQ(cf->edPrintDate->OnExit, cf->OnDateFieldExit);
    // A replaced handler is remembered under the control's name and the event's name, in two
    // entries for its code and its data. Renaming a hooked control would therefore lose the way
    // back to its handler.
    EXPECT_GE(cf->DateHookList.IndexOfName("sp02.OnExit.Code"), 0);
    EXPECT_GE(cf->DateHookList.IndexOfName("sp02.OnExit.Data"), 0);

    // The events are fired directly, without moving the focus, so each count shows that the form's
    // hook passed on one call. sp02 is still blank, so the exit check passes and does not stop the
    // control's own handler.
    cf->sp02->OnEnter(cf->sp02);
    cf->sp02->OnExit(cf->sp02);
    EXPECT_EQ(ownEnters, 1);
    EXPECT_EQ(ownExits, 1);

    // The list names the print date and so replaces the old one, which leaves sp02 out and has it
    // unhooked.
    cf->SetDateFields("edNote,edPrintDate");
    EXPECT_EQ(cf->sp02->OnExit, ownExit) << "unhooking writes the control's own handler back";
    EXPECT_EQ(cf->DateHookList.IndexOfName("sp02.OnExit.Code"), -1);
    EXPECT_EQ(cf->edNote->OnExit, cf->OnDateFieldExit);
}

TEST_F(ConditionsTest, ListingAFieldTwiceDoesNotHookItTwice)
{
    int ownExits = 0;
    OpenConditionsForm([&](TfrmConditionsTest& f) { f.sp03->OnExit = TNotifyEvent([&](TObject*) { ++ownExits; }); });
    // The field is listed twice in one list and then again in a later one. A second hooking would
    // find the form's own hook in OnExit and could save it as the control's handler, so the count
    // must be exactly one after a single exit.
    cf->SetDateFields("sp03,sp03");
    cf->SetDateFields("sp03");
    cf->sp03->OnExit(cf->sp03);
    EXPECT_EQ(ownExits, 1);
}

// ---- The checks ----

TEST_F(ConditionsTest, EnteringGivesTheDateMaskOrTheBlankTemplate)
{
    OpenConditionsForm();
    // A TEdit has no edit mask, so the check writes the blank template into its text instead. It
    // may do so only while the edit is blank, or entering the field would wipe out a date already
    // typed.
    auto* plain = new TEdit(cf);
    plain->SetName("edPlain");
    auto* typed = new TEdit(cf);
    typed->SetName("edTyped");
    typed->SetText("2024/03/05");
    // The second argument is true on entering and false on leaving. Entering prepares the field
    // and reports success.
    EXPECT_TRUE(cf->CheckDateField(cf->sp02, true));
    EXPECT_TRUE(cf->CheckDateField(cf->edPrintDate, true));
    EXPECT_TRUE(cf->CheckYearMonthField(cf->sp01, true));
    EXPECT_TRUE(cf->CheckDateField(plain, true));
    EXPECT_TRUE(cf->CheckDateField(typed, true));
    EXPECT_EQ(cf->sp02->EditMask(), "9999/99/99;1; ");
    EXPECT_EQ(cf->edPrintDate->EditMask(), "9999/99/99;1; ");
    EXPECT_EQ(cf->sp01->EditMask(), "9999/99;1; ");
    EXPECT_EQ(plain->Text(), "    /  /  ");
    EXPECT_EQ(typed->Text(), "2024/03/05") << "an edit holding a date keeps it";
}

TEST_F(ConditionsTest, AControlThatHoldsNoDateIsRefusedWithAPlainBox)
{
    OpenConditionsForm();
    // A button and a label are neither panels nor edits. Both checks answer false, whether
    // entering or leaving, and each names its own kind of field in its text.
    EXPECT_FALSE(cf->CheckDateField(cf->btnOk, false));
    EXPECT_FALSE(cf->CheckYearMonthField(cf->lblToday, true));
    EXPECT_THAT(DialogTexts, ElementsAre("判断日期的函数第一个参数错误, 只能传下列三种物件:\rTSelectPanel, TMaskedit, TEdit",
                                         "判断年月的函数第一个参数错误, 只能传下列三种物件:\rTSelectPanel, TMaskedit, TEdit"));
}

// One case of leaving a panel: the format to load, the texts of its two edits and whether the
// check should pass. The first member only labels the case in a failure trace.
struct ExitRow {
    const char* what;
    const char* format;
    const char* begin;
    const char* end;
    bool passes;
};

class DateExitTest : public ConditionsTest {
protected:
    /// Leaves the panel (its hooked OnExit) with the two texts, the mask of its field given
    /// first; whether the check passed.
    bool Leave(TSelectPanel* panel, const ExitRow& row)
    {
        // The format is reloaded before entering because OnEnter builds the mask from it. A text
        // such as 12/31/2024 would not fit a mask left over from format 1.
        servers.Counter->SetSysInfo("Sys001", row.format);
        cf->GetSysParam("");
        // Entering comes before the texts are set, so that they go through the new mask, as typed
        // input would; an empty text then shows just the separators.
        panel->OnEnter(panel);
        panel->edBegin->SetText(row.begin);
        panel->edFinal->SetText(row.end);
        // Messages are collected over the life of the form, so both records are emptied right
        // before the exit and hold only what this exit reported.
        cf->MsgCodes.clear();
        DialogTexts.clear();
        panel->OnExit(panel);
        // The event returns nothing; the form leaves its verdict in CheckFailed.
        return !cf->CheckFailed;
    }
};

TEST_F(DateExitTest, LeavingADateField)
{
    // Normalising alone would let several of these through: 2024/02/30 has three numeric parts but
    // names no day. The lower limit is tried on both sides, with 1752/12/31 refused and 1753/01/01
    // accepted. In format 4 the year 13 stands for 1924, well above that limit.
    const ExitRow rows[] = {
        {"a date", "1", "2024/03/05", "2024/03/31", true},
        {"blank edits show only the separators", "1", "", "", true},
        {"no such day", "1", "2024/02/30", "", false},
        {"the end is checked too", "1", "2024/03/05", "2024/13/01", false},
        {"a day missing", "1", "2024/03/", "", false},
        {"below the first valid date", "1", "1752/12/31", "", false},
        {"the first valid date", "1", "1753/01/01", "", true},
        {"month, day, year", "2", "12/31/2024", "", true},
        {"two parts of three", "2", "12/31", "", false},
        {"day, month, year", "3", "31/12/2024", "", true},
        {"two-digit ROC year", "4", "13/01/15", "", true},
        {"three-digit ROC year", "5", "113/01/15", "", true},
    };
    OpenConditionsForm();
    for (const ExitRow& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Leave(cf->sp02, row), row.passes);
        if (row.passes) {
            EXPECT_EQ(cf->MsgCodes, "");
            EXPECT_THAT(DialogTexts, IsEmpty());
        } else {
            // MsgCodes holds the kind, the number and a closing semicolon and blank for each
            // report, so this exact text also proves that the error was reported once.
            EXPECT_EQ(cf->MsgCodes, "E;000005; ");
            EXPECT_THAT(DialogTexts, ElementsAre("日期或年月不正确，请重新输入！"));
        }
    }
}

TEST_F(DateExitTest, LeavingAYearMonthField)
{
    // 2024/13 normalises to 202413, so it is the check on leaving that has to refuse the
    // thirteenth month. The end edit is filled only in the first row; elsewhere it stays blank,
    // which is allowed.
    const ExitRow rows[] = {
        {"a month", "1", "2024/12", "2025/01", true},
        {"no thirteenth month", "1", "2024/13", "", false},
        {"no month", "1", "2024/", "", false},
        {"month first", "2", "12/2024", "", true},
        {"ROC year", "5", "113/12", "", true},
    };
    OpenConditionsForm();
    for (const ExitRow& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Leave(cf->sp01, row), row.passes);
        EXPECT_EQ(cf->MsgCodes, row.passes ? "" : "E;000005; ");
    }
}

TEST_F(DateExitTest, LeavingABlankYearMonthFieldPasses)
{
    OpenConditionsForm();
    // The separator stands at a different place in these formats, so a blank field has to be
    // recognised by its content and not by comparing it with one fixed text.
    for (const char* format : {"1", "2", "4", "5"}) {
        SCOPED_TRACE(format);
        EXPECT_TRUE(Leave(cf->sp01, {"blank", format, "", "", true}));
        EXPECT_EQ(Trim(cf->sp01->edBegin->Text()), "/") << "the edit shows only its separator";
        EXPECT_EQ(cf->MsgCodes, "");
    }
    // A plain edit has no mask and holds only blanks here, without a separator, so this is a
    // second form of blank that the check must accept.
    auto* plain = new TEdit(cf);
    plain->SetName("edMonth");
    cf->SetYearMonthFields("edMonth");
    plain->SetText("  ");
    EXPECT_TRUE(cf->CheckYearMonthField(plain, false)) << "a blank plain edit";
}

TEST_F(ConditionsTest, TheControlsOwnHandlerRunsOnlyAfterAPassingCheck)
{
    int ownExits = 0;
    OpenConditionsForm([&](TfrmConditionsTest& f) { f.sp02->OnExit = TNotifyEvent([&](TObject*) { ++ownExits; }); });
    // 2024 is a leap year, so the 30th of February is refused and the 29th below is accepted. The
    // two texts differ in one digit, which leaves the date as the only reason for the own handler
    // to run or not.
    cf->sp02->edBegin->SetText("2024/02/30");
    cf->sp02->OnExit(cf->sp02);
    EXPECT_TRUE(cf->CheckFailed);
    EXPECT_EQ(ownExits, 0);
    cf->sp02->edBegin->SetText("2024/02/29");
    cf->sp02->OnExit(cf->sp02);
    EXPECT_FALSE(cf->CheckFailed);
    EXPECT_EQ(ownExits, 1);
}

TEST_F(ConditionsTest, AControlCountsAsListedWhenItsNameOccursInTheList)
{
    OpenConditionsForm();
    // This takes sp02 out of the date list. Otherwise "sp0" would occur in that list as well, and
    // the edit would be checked as a full date.
    cf->SetDateFields("edPrintDate");
    auto* edit = new TMaskEdit(cf);
    edit->SetName("sp0");
    // A year and month alone would fail as a date, so passing here shows which of the two checks
    // was used.
    edit->SetText("2024/12");
    cf->DateFieldExit(edit);
    EXPECT_FALSE(cf->CheckFailed) << "checked as a year-month, not as a date";
    edit->SetText("2024/13");
    cf->DateFieldExit(edit);
    EXPECT_TRUE(cf->CheckFailed) << "\"sp0\" occurs in the year-month list \"sp01\"";
    EXPECT_EQ(cf->MsgCodes, "E;000005; ");
}

TEST_F(ConditionsTest, AnInvalidDateTakesTheFocusBackAndCancellingChecksNothing)
{
    OpenConditionsForm();
    // Focus changes need an active window; without it neither the exit events nor the active
    // control below would mean anything.
    ShowActive();
    // Only the end edit is wrong while the focus starts in the begin edit, so the focus has to go
    // to the edit that failed and not just back to where it was.
    cf->sp02->edFinal->SetText("2024/02/30");
    cf->sp02->edBegin->SetFocus();
    cf->edNote->SetFocus();
    EXPECT_EQ(cf->ActiveControl(), cf->sp02->edFinal) << "the invalid edit has the focus";
    EXPECT_TRUE(cf->CheckFailed);
    EXPECT_THAT(DialogTexts, ElementsAre("日期或年月不正确，请重新输入！"));

    DialogTexts.clear();
    // sp02 still holds the invalid date at this point. If this exit were checked, the focus would
    // be pulled back and the user could not cancel without first correcting the date.
    cf->btnCancel->SetFocus();
    EXPECT_EQ(cf->ActiveControl(), cf->btnCancel);
    EXPECT_THAT(DialogTexts, IsEmpty()) << "leaving for the cancel button checks nothing";
}

// ---- The date picker ----

TEST_F(ConditionsTest, ThePickedDateInTheCompanysFormat)
{
    // The picker answers 20240305 and the form rewrites it in each format. Formats 4 and 5 both
    // show 2024 as 113, which is 2024 less 1911, with three digits even in format 4.
    struct Row {
        const char* format;
        const char* date;
        const char* yearMonth;
    } const rows[] = {
        {"1", "2024/03/05", "2024/03"}, {"2", "03/05/2024", "03/2024"}, {"3", "05/03/2024", "03/2024"},
        {"4", "113/03/05", "113/03"},   {"5", "113/03/05", "113/03"},
    };
    OpenConditionsForm();
    // The blanks around the picked day check that the answer is trimmed before it is split into
    // year, month and day.
    servers.LookupWindow->InputDay = " 20240305 ";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        servers.Counter->SetSysInfo("Sys001", row.format);
        cf->GetSysParam("");
        EXPECT_EQ(cf->PickDate(""), row.date);
        EXPECT_EQ(cf->PickYearMonth(""), row.yearMonth);
    }
}

TEST_F(ConditionsTest, ThePickerStartsAtACompactDateOrToday)
{
    OpenConditionsForm();
    servers.LookupWindow->InputDay = "";
    EXPECT_EQ(cf->PickDate("20240101"), "20240101") << "nothing picked: the text stays";
    servers.Counter->SetSysInfo("Sys001", "4");
    cf->GetSysParam("");
    // This text has separators and is no compact date, so it cannot serve as the start day and the
    // picker opens at today. The field still keeps its text, because nothing is picked.
    EXPECT_EQ(cf->PickDate("2024/01/01"), "2024/01/01");
    const auto calls = servers.LookupWindow->CallsOf("ShowInputDay");
    ASSERT_EQ(calls.size(), 2u);
    // The picker receives three values: a flag that is false for format 1 and true for format 4,
    // the day to start at, and the database.
    EXPECT_EQ(calls[0].Args[0], VarArrayOf({Variant(false), Variant("20240101"), Variant("DEMODB")}));
    EXPECT_EQ(calls[1].Args[0],
              VarArrayOf({Variant(true), Variant(FormatDateByType(1, "", Date())), Variant("DEMODB")}));
}

TEST_F(ConditionsTest, WithoutALookupWindowTheFieldKeepsItsDate)
{
    // Without the lookup window there is nothing to ask, so both pickers must hand back the text
    // they were given; an empty answer would erase the field.
    servers.Manager->LookupWindow = nullptr;
    OpenConditionsForm();
    EXPECT_EQ(cf->PickDate("2024/03/05"), "2024/03/05");
    EXPECT_EQ(cf->PickYearMonth("2024/03"), "2024/03");
    cf->edPrintDate->SetText("2024/03/05");
    // The F2 path writes the picker's answer into the edit, so it is tested apart from the direct
    // calls above.
    cf->LookupKey(VK_F2, cf->edPrintDate);
    EXPECT_EQ(cf->edPrintDate->Text(), "2024/03/05");
}

TEST_F(ConditionsTest, F2OnThePrintDatePutsThePickedDateBack)
{
    OpenConditionsForm();
    servers.LookupWindow->InputDay = "20240506";
    cf->LookupKey(VK_F2, cf->edPrintDate);
    EXPECT_EQ(cf->edPrintDate->Text(), "2024/05/06");
    // From here on the call fails. The edit keeps the date from the successful pick, so the
    // failure must be caught before anything is written and must not escape from LookupKey.
    servers.LookupWindow->Fail("ShowInputDay", "the calendar is closed");
    cf->LookupKey(VK_F2, cf->edPrintDate);
    EXPECT_EQ(cf->edPrintDate->Text(), "2024/05/06") << "a failing lookup window changes nothing";
}

} // namespace
