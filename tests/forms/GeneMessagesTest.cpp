// Coded messages of the condition form: taking codes apart, the platform's formatting rules,
// the message log, the boxes' look by kind and interface, quiet checks and the focus after an
// error box.
#include "GeneFixture.h"

#include "forms/BaseGeneU.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Font.h"

#include <QtTest/QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kv;
using genetest::GeneTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// ---- Codes and formatting ----

TEST(MessageCode, KindNumberAndTenArgumentSlots)
{
    // A number that is not positive loses its first character and is not shown: "-000004" becomes
    // "000004", "000000" becomes "00000" and "abc" becomes "bc". Codes without a number part give
    // an empty number.
    struct Row {
        const char* code;
        const char* kind;
        const char* number;
        bool shown;
        // Lists just the leading slots. The empty string at the end of a row checks that the slot
        // after the last argument is empty.
        std::vector<std::string> firstArgs;
    } const rows[] = {
        {"E;000038", "E", "000038", true, {""}},
        {"E;000013;服务器忙", "E", "000013", true, {"服务器忙", ""}},
        {"E;000013;", "E", "000013", true, {""}},
        {"I;-000004;x", "I", "000004", false, {"x"}},
        {"W;000000", "W", "00000", false, {""}},
        {"R;abc;1;2", "R", "bc", false, {"1", "2", ""}},
        {"E", "E", "", false, {""}},
        {"", "", "", false, {""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const TMessageCode parsed = ParseMessageCode(row.code);
        EXPECT_EQ(parsed.Kind, row.kind);
        EXPECT_EQ(parsed.Number, row.number);
        EXPECT_EQ(parsed.Shown, row.shown);
        // There are ten slots even for an empty code, so callers can index them without looking at
        // the size. The assertion also protects the loop below.
        ASSERT_EQ(parsed.Args.size(), 10u);
        for (std::size_t i = 0; i < row.firstArgs.size(); ++i)
            EXPECT_EQ(parsed.Args[i], row.firstArgs[i]) << "argument " << i;
    }
}

// Splitting stops at the tenth slot: "0" to "8" fill the first nine, and the rest stays together
// with its semicolons as "9;10;11". Nothing of a long code is lost.
TEST(MessageCode, ArgumentsBeyondTheTenthStayInTheLastSlot)
{
    const TMessageCode parsed = ParseMessageCode("E;000013;0;1;2;3;4;5;6;7;8;9;10;11");
    EXPECT_EQ(parsed.Args[8], "8");
    EXPECT_EQ(parsed.Args[9], "9;10;11");
}

// Kinds are case-sensitive: "e" is not an error but falls, like the unlisted "R", to a custom box
// with OK alone.
TEST(MessageCode, DialogTypeAndButtonsByKind)
{
    struct Row {
        const char* kind;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
    } const rows[] = {
        {"C", mtWarning, mbOKCancel}, {"D", mtWarning, mbYesNoCancel}, {"E", mtError, mbOK},
        {"I", mtInformation, mbOK},   {"Q", mtConfirmation, mbOKCancel}, {"W", mtWarning, mbOKCancel},
        {"R", mtCustom, mbOK},        {"e", mtCustom, mbOK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(MessageDialogType(row.kind), row.type);
        EXPECT_EQ(MessageDialogButtons(row.kind), row.buttons);
    }
}

// Widths and precisions count characters, not bytes: "%5s" puts three blanks before the two
// characters of "工单", and "%.1s" keeps one. For numbers the precision is the least count of
// digits, so 7 becomes "07" with .2 and -3 becomes "-003" with .3.
TEST(FormatMessage, PlaceholdersFollowThePlatformsRules)
{
    // An index such as "%1:" picks an argument counted from 0, and the next placeholder without
    // one goes on behind it: "%1:.2d|%.3d" takes 7 and then -3.
    const std::vector<Variant> args{Variant("工单"), Variant(7), Variant(-3), Variant(""), Variant(2.5)};
    struct Row {
        const char* format;
        const char* result;
    } const rows[] = {
        {"%s不存在", "工单不存在"},
        {"%s=%d", "工单=7"},
        {"%1:.2d|%.3d", "07|-003"},
        {"%1:d %0:s", "7 工单"},
        {"[%5s][%-5s]", "[   工单][7    ]"},
        {"[%.1s]", "[工]"},
        {"%4:s%%", "2.5%"},
        {"%S and %D", "工单 and 7"},
        {"no placeholder", "no placeholder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(FormatMessage(row.format, args), row.result);
    }
}

// Arguments are not converted to fit: the text "12" is refused for %d, and null and an array are
// refused for %s. The error quotes only the offending placeholder, so "trailing %" reports '%'.
// With three arguments the index 3 is one too far and gets a message of its own.
TEST(FormatMessage, MalformedPlaceholdersAndMissingArgumentsRaise)
{
    const std::vector<Variant> args{Variant("12"), Null(), VarArrayOf({Variant(1)})};
    struct Row {
        const char* format;
        const char* message;
    } const rows[] = {
        {"%x", "Format '%x' invalid or incompatible with argument"},
        {"trailing %", "Format '%' invalid or incompatible with argument"},
        {"%5.", "Format '%5.' invalid or incompatible with argument"},
        {"%d", "Format '%d' invalid or incompatible with argument"},
        {"%1:s", "Format '%1:s' invalid or incompatible with argument"},
        {"%2:s", "Format '%2:s' invalid or incompatible with argument"},
        {"%s%3:s", "No argument for format '%3:s'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        try {
            FormatMessage(row.format, args);
            // Without this line a call that raises nothing would let the row pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), row.message);
        }
    }
}

// ---- The message log ----

class MessagesTest : public GeneTest {
protected:
    // Adds one message with two placeholders and one whose "%q" is no valid placeholder, which
    // forces the path taken when formatting fails.
    MessagesTest()
    {
        servers.Manager->SetMessage("W", "000005", "%s与%s");
        servers.Manager->SetMessage("W", "000006", "坏的%q占位");
        NewForm();
    }
};

TEST_F(MessagesTest, AReportedErrorShowsAnErrorBoxWithOkAndIsLogged)
{
    // Set by the hook to tell that a box came up; it is only compared with null, never used to
    // reach the box afterwards.
    TForm* shown = nullptr;
    std::vector<std::string> buttons;
    // The hook stands in for the user: it sees the box while it is open, notes its buttons and
    // text, and its return value becomes the answer.
    Application->SetModalHook([&](TForm& dialog) {
        shown = &dialog;
        for (int i = 0; i < dialog.ComponentCount(); ++i)
            if (auto* button = qobject_cast<TButton*>(dialog.Components(i)))
                buttons.push_back(button->Name() + "=" + button->GetText());
        DialogTexts.push_back(static_cast<TMessageForm&>(dialog).Message()->Caption());
        return mrOk;
    });
    form->SetCaption("工单成本分析表[示范]");
    form->ReportMessage("E;000038");
    ASSERT_NE(shown, nullptr);
    EXPECT_THAT(buttons, ElementsAre("OK=确定"));
    EXPECT_THAT(DialogTexts, ElementsAre(HasSubstr("调用参数不足，无法开启作业！")));
    EXPECT_EQ(form->MsgCodes, "E;000038; ");
    EXPECT_EQ(form->MsgTexts, "调用参数不足，无法开启作业！; ");
}

// The sign only keeps the message from being shown. The manager is asked for "000004" without it,
// while the log keeps the code exactly as reported, argument included.
TEST_F(MessagesTest, ANumberThatIsNotPositiveIsLoggedWithItsArgumentButNotShown)
{
    form->ReportMessage("I;-000004;00001234");
    EXPECT_TRUE(DialogTexts.empty());
    EXPECT_EQ(form->MsgCodes, "I;-000004;00001234; ");
    EXPECT_EQ(form->MsgTexts, "作业已提交，作业编号：00001234; ");
    const auto asked = servers.Manager->CallsOf("GetMessage");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Args[1], Variant("000004"));
}

// The code log takes every report, but the text log skips a text it already holds, so the two logs
// can differ in their number of entries.
TEST_F(MessagesTest, TheSameCodeTwiceShowsTwiceAndLogsItsTextOnce)
{
    form->ReportMessage("E;000006");
    form->ReportMessage("E;000006");
    EXPECT_EQ(DialogTexts.size(), 2u);
    EXPECT_EQ(form->MsgCodes, "E;000006; E;000006; ");
    EXPECT_EQ(form->MsgTexts, "无法连接报表应用服务器，请检查服务器设置！; ");
}

// A code always brings ten argument slots, so a missing argument is an empty text and not an
// error: "%s与%s" with "甲" gives "甲与". When the text cannot be formatted, the raw text is followed
// by a carriage return and all ten slots, each closed by a semicolon.
TEST_F(MessagesTest, PlaceholdersTakeTheArgumentSlotsOrTheTextFallsBack)
{
    struct Row {
        const char* code;
        const char* message;
    } const rows[] = {
        {"W;000005;甲", "甲与"},
        {"W;000006;甲;乙", "坏的%q占位\r甲;乙;;;;;;;;;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        // An empty code clears the log, so that the texts compared below come from this row alone.
        form->ReportMessage("");
        form->ReportMessage(row.code);
        EXPECT_EQ(form->MsgTexts, std::string(row.message) + "; ");
    }
}

// Errors recorded as plain text have no number and are all logged under the code "E;-1", each time
// they occur, while a repeated text is kept once. A text of blanks and tabs counts as empty and
// clears both logs, as an empty code does.
TEST_F(MessagesTest, AnEmptyCodeOrABlankErrorEmptiesTheLog)
{
    form->ReportMessage("E;000006");
    form->ReportMessage("");
    EXPECT_EQ(form->MsgCodes, "");
    EXPECT_EQ(form->MsgTexts, "");
    form->RecordError("磁盘已满");
    form->RecordError("磁盘已满");
    form->RecordError("网络中断");
    EXPECT_EQ(form->MsgCodes, "E;-1; E;-1; E;-1; ");
    EXPECT_EQ(form->MsgTexts, "磁盘已满; 网络中断; ");
    form->RecordError("  \t ");
    EXPECT_EQ(form->MsgCodes, "");
    EXPECT_EQ(form->MsgTexts, "");
}

// Quiet mode holds back the warning's box but still logs its code, so the caller can look at the
// log afterwards; an error is shown all the same.
TEST_F(MessagesTest, QuietChecksShowOnlyErrors)
{
    form->QuietChecks = true;
    form->ReportMessage("W;000014");
    EXPECT_TRUE(DialogTexts.empty());
    EXPECT_EQ(form->MsgCodes, "W;000014; ");
    form->ReportMessage("E;000006");
    EXPECT_EQ(DialogTexts.size(), 1u);
    // In quiet mode an information text gives 0 instead of the result of a button.
    EXPECT_EQ(form->ShowText("提示", mtInformation, mbOK), 0);
}

// With no manager to ask, the text is built from the kind and number, so the report still shows a
// box and tells which message was meant.
TEST_F(MessagesTest, WithoutAManagerTheMessageNamesItsKindAndNumber)
{
    form->Manager = Variant();
    EXPECT_EQ(form->GetMessageText("E", "000038"), "Can not Get Message\rType= E, ID= 000038 ");
    form->ReportMessage("E;000038");
    EXPECT_THAT(DialogTexts, ElementsAre(HasSubstr("Type= E, ID= 000038")));
}

TEST_F(MessagesTest, MessageTextsAreConvertedAsDatabaseTexts)
{
    Configure("936", "950", "936");
    // The fixture's constructor has already made a form under the earlier settings, so a new one
    // is needed for the changed code pages.
    NewForm();
    EXPECT_EQ(form->GetMessageText("E", "000038"), "調用參數不足，無法開啟作業！");
}

// An empty button set means those of the kind: D gives yes, no and cancel, and W gives OK and
// cancel. The set named in the second call replaces the single OK of kind I. The hook's mrNo has
// to come back from each call.
TEST_F(MessagesTest, CodedDialogsTakeTheKindsButtonsUnlessTheCallerNamesSome)
{
    std::vector<std::vector<std::string>> shownButtons;
    Application->SetModalHook([&](TForm& dialog) {
        std::vector<std::string> names;
        for (int i = 0; i < dialog.ComponentCount(); ++i)
            if (auto* button = qobject_cast<TButton*>(dialog.Components(i)))
                names.push_back(button->GetText());
        shownButtons.push_back(names);
        DialogTexts.push_back(static_cast<TMessageForm&>(dialog).Message()->Caption());
        return mrNo;
    });
    servers.Manager->SetMessage("D", "000001", "保存%s吗？");
    EXPECT_EQ(form->ShowCodedMessage("D", "000001", {}, {Variant("方案")}), mrNo);
    EXPECT_EQ(form->ShowCodedMessage("I", "000004", TMsgDlgButtons(mbYes) | mbNo, {Variant("00000007")}), mrNo);
    EXPECT_EQ(form->ShowCodedMessage("W", "000002", {}, {Variant("环境设置"), Variant(9), Variant(8)}), mrNo);
    EXPECT_THAT(shownButtons, ElementsAre(ElementsAre("是(&Y)", "否(&N)", "取消"), ElementsAre("是(&Y)", "否(&N)"),
                                          ElementsAre("确定", "取消")));
    EXPECT_THAT(DialogTexts, ElementsAre(HasSubstr("保存方案吗？"), HasSubstr("作业已提交，作业编号：00000007"),
                                         HasSubstr("环境设置的数组大小错误：应为 9，实际为 8！")));
    EXPECT_EQ(form->MsgCodes, "") << "coded dialogs stay out of the log";
}

// Here only the arguments passed are listed, not ten slots: "甲" and an array, which is shown as
// nothing, give "甲;;" after the raw text.
TEST_F(MessagesTest, ACodedDialogThatDoesNotFormatShowsItsTextAndArguments)
{
    form->ShowCodedMessage("W", "000006", {}, {Variant("甲"), VarArrayOf({Variant(1)})});
    EXPECT_THAT(DialogTexts, ElementsAre(HasSubstr("坏的%q占位\r甲;;")));
}

// Only the captions follow the interface: the buttons read "OK" and "Cancel", but the box still
// has the SimSun font.
TEST_F(MessagesTest, AnEnglishInterfaceKeepsThePlatformsButtonCaptions)
{
    Configure("1252", "437");
    NewForm();
    std::vector<std::string> captions;
    std::string face;
    Application->SetModalHook([&](TForm& dialog) {
        for (int i = 0; i < dialog.ComponentCount(); ++i)
            if (auto* button = qobject_cast<TButton*>(dialog.Components(i)))
                captions.push_back(button->GetText());
        face = dialog.Font()->Name();
        return mrOk;
    });
    form->ShowText("Done", mtInformation, mbOKCancel);
    EXPECT_THAT(captions, ElementsAre("OK", "Cancel"));
    EXPECT_EQ(face, "SimSun");
}

// The values are copied inside the hook, while the box is open, and compared after it has closed.
TEST_F(MessagesTest, TheBoxTakesTheFormsCaptionAndTheModeFont)
{
    Configure("936", "950");
    NewForm();
    form->SetCaption("工單成本分析表[示範]");
    int charset = 0;
    std::string caption;
    std::vector<std::string> captions;
    Application->SetModalHook([&](TForm& dialog) {
        caption = dialog.Caption();
        charset = dialog.Font()->Charset();
        for (int i = 0; i < dialog.ComponentCount(); ++i)
            if (auto* button = qobject_cast<TButton*>(dialog.Components(i)))
                captions.push_back(button->GetText());
        return mrOk;
    });
    form->ShowText("完成", mtInformation, mbOK);
    EXPECT_EQ(caption, "工單成本分析表[示範]");
    EXPECT_EQ(charset, 136);
    EXPECT_THAT(captions, ElementsAre("確定"));
}

// ---- Boxes on a shown form ----

class ShownMessagesTest : public MessagesTest {
protected:
    ShownMessagesTest()
    {
        form->Show();
        // Focus can be given only in an active window, so each test waits for it. This is an
        // expectation because the ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form->Peer()));
    }
};

// Someone who has moved to Cancel is leaving the form, so neither a box nor a log entry may come
// from the checks that run on the way out.
TEST_F(ShownMessagesTest, WhileCancelIsActiveNothingIsReportedOrRecorded)
{
    form->btnCancel->SetFocus();
    // Makes sure the focus really arrived; otherwise the missing boxes would prove nothing about
    // Cancel.
    ASSERT_EQ(form->ActiveControl(), form->btnCancel);
    form->ReportMessage("E;000006");
    form->RecordError("网络中断");
    EXPECT_TRUE(DialogTexts.empty());
    EXPECT_EQ(form->MsgCodes, "");
    EXPECT_EQ(form->MsgTexts, "");
}

TEST_F(ShownMessagesTest, AnErrorBoxGivesTheFocusBackToTheLastFocusedControl)
{
    // The page is brought to the front first, since a control on a hidden page cannot take the
    // focus.
    form->pgOption->SetActivePage(form->tsOption2);
    form->edPrintDate->SetFocus();
    EXPECT_EQ(form->LastFocused, form->edPrintDate) << "focus changes are recorded";
    struct Row {
        const char* code;
        TWinControl* focusedAfter;
    } const rows[] = {{"E;000006", form->edPrintDate}, {"W;000014", form->btnOk}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        // An exit check reports while the focus is already on its way to the button.
        form->btnOk->SetFocus();
        // Focusing the button has recorded the button as the last control, so the edit is put back
        // by hand. The error must then return the focus to the edit, while the warning leaves it
        // on the button.
        form->LastFocused = form->edPrintDate;
        form->ReportMessage(row.code);
        EXPECT_EQ(form->ActiveControl(), row.focusedAfter);
    }
}

} // namespace
