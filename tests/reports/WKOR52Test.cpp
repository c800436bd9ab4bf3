// The work-order cost analysis screen: its pages, the fifteen condition slots of its jobs with
// their defaults, the required cost months, the item and work-order edit limits, the work-order
// lookup bounded by the business dates, the font window on the lines-per-page edit and its
// option list.
#include "RptFixture.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Printers.h"
#include "reports/FontSelect.h"
#include "reports/WKOR52CF.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kv;

std::string Text(const Variant& value) { return VarToStr(value); }

class WKOR52Test : public rpttest::RptTest {
protected:
    // Open replaces the pointer without freeing an earlier screen, so a test that opens twice must
    // free the first one itself. It uses its own pointer, and the form of the base fixture stays
    // null.
    void Open()
    {
        module = Create<TfrmWKOR52>(nullptr);
        module->SetName("frmWKOR52");
        module->Manager = servers.ManagerObject();
        module->SetModuleFileName("/opt/kv/WKOR52C.so");
        ASSERT_TRUE(module->OpenWithParams(VarArrayOf({Variant("COST01"), Variant("DEMO"), Variant("DEMODB"),
                                                       Variant(0LL), Variant("host value")})))
            << module->MsgTexts;
    }
    ~WKOR52Test() override
    {
        if (module)
            module->Free();
    }

    QPointer<TfrmWKOR52> module;
};

TEST_F(WKOR52Test, ThePagesAreBasicAdvancedSystemAndPeriodLast)
{
    Open();
    std::vector<std::string> pages;
    for (int i = 0; i < module->pgOption->PageCount(); ++i)
        pages.push_back(module->pgOption->Pages(i)->Name());
    // The period page comes last, after the pages of the screen itself, so the whole order is
    // compared and not just the presence of each page.
    EXPECT_EQ(pages, (std::vector<std::string>{"tsOption1", "AdvanceChoice", "tsOption2", "tsPeriodOption"}));
}

TEST_F(WKOR52Test, AJobHoldsFifteenSlotsWithTheDefaultsOfAnUntouchedScreen)
{
    // The PDF file is removed before opening because the default line and character counts are
    // measured then.
    Printer().SetOutputFileName("");
    Open();
    module->sp01->edBegin->SetText("2025/01");
    module->sp01->edFinal->SetText("2025/03");
    ASSERT_TRUE(module->BuildConditions()) << module->MsgTexts;
    // The fifteen slots are the eight named controls, then font, font size and characters per line
    // in 9 to 11, and the four of the base form in 12 to 15.
    ASSERT_EQ(module->CondCount, 15);
    const Variant texts = module->Conditions[1];
    const Variant values = module->Conditions[2];
    ASSERT_EQ(VarArrayHighBound(values, 1), 15);
    const std::vector<std::string> names = {"sp01", "sp02", "sp03", "sp04", "cbo05", "chk06", "chk07", "ed08"};
    // The names count from 0 and the slots from 1: names[0], "sp01", belongs to texts[1].
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Text(texts[i + 1][1]), names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Text(texts[1][0]), "选择成本年月");
    EXPECT_EQ(Text(texts[5][0]), "分析模式");
    // The month is sent without its separator: "2025/01" becomes "202501".
    EXPECT_EQ(Text(values[1][1]), "202501");
    EXPECT_EQ(Text(values[1][2]), "202503");
    EXPECT_EQ(values[5][0].AsInteger(), 1);
    EXPECT_EQ(Text(values[5][1]), "1.汇总");
    EXPECT_EQ(Text(values[6]), "Y");
    EXPECT_EQ(Text(values[7]), "N");
    // The expected page is computed the same way as the screen's, so the test holds with or
    // without a printer. Without one, slot 8 is "66" and slot 11 is 93.
    const Variant page = ComputeLinesPerPage("宋体", 12);
    EXPECT_EQ(Text(values[8]), std::to_string(page[0].AsInteger()));
    EXPECT_EQ(Text(values[9]), "宋体");
    EXPECT_EQ(values[10].AsInteger(), 12);
    EXPECT_EQ(values[11].AsInteger(), page[1].AsInteger());
    EXPECT_EQ(Text(texts[12][1]), "grpSignIn");
    EXPECT_EQ(Text(texts[15][1]), "edPrintDate");
    // This screen works with report type "F", while the plain report form of the base tests opens
    // with "R".
    EXPECT_EQ(Text(module->Conditions[0][9]), "F");
    EXPECT_FALSE(module->btnQuery->Visible());
}

TEST_F(WKOR52Test, TheCostMonthsAreRequired)
{
    Open();
    // The answer is true while a required field is still empty and false once all are filled, so
    // callers must treat true as a reason to stop.
    EXPECT_TRUE(module->CheckRequiredFields());
    module->sp01->edBegin->SetText("2025/01");
    module->sp01->edFinal->SetText("2025/12");
    EXPECT_FALSE(module->CheckRequiredFields());
}

TEST_F(WKOR52Test, ItemCodesTakeTenCharactersAndWorkOrdersKeepTheirCodesWithoutTheDash)
{
    Open();
    EXPECT_EQ(module->sp03->edBegin->MaxLength(), 10);
    EXPECT_EQ(module->sp03->edFinal->MaxLength(), 10);
    // The mask takes four characters, a fixed dash and eleven more. The 0 in its second part keeps
    // the dash out of Text, so the fifteen typed characters show as sixteen in EditText.
    EXPECT_EQ(module->sp04->edBegin->EditMask(), "!aaaa\\-aaaaaaaaaaa;0; ");
    module->sp04->edBegin->SetText("MO0120250300017");
    EXPECT_EQ(module->sp04->edBegin->EditText(), "MO01-20250300017");
    EXPECT_EQ(module->sp04->edBegin->Text(), "MO0120250300017");
}

TEST_F(WKOR52Test, TheWorkOrderLookupIsBoundedByTheBusinessDatesOrOpen)
{
    Open();
    const auto lookUp = [&] {
        // Earlier calls are cleared so that each lookup can be checked for exactly one request.
        servers.LookupWindow->ClearCalls();
        module->LookupKey(VK_F2, module->sp04->ListBox);
        const auto calls = servers.LookupWindow->CallsOf("F2GetData");
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? Variant() : calls[0].Args[0];
    };
    Variant request = lookUp();
    EXPECT_EQ(Text(request[0]), "MOCTA");
    EXPECT_EQ(Text(request[1]), "66");
    // Without business dates each of the four bounds is sent as "0", after an empty first key, and
    // the lookup stays open.
    EXPECT_EQ(kvtest::KeyTexts(request[2]), (std::vector<std::string>{"", "0", "0", "0", "0"}));
    EXPECT_TRUE(request[3].AsBoolean());

    module->sp02->edBegin->SetText("2025/03/01");
    module->sp02->edFinal->SetText("2025/03/31");
    request = lookUp();
    // Each date goes out twice, the beginning in the second and third key and the end in the
    // fourth and fifth, again without separators.
    EXPECT_EQ(kvtest::KeyTexts(request[2]),
              (std::vector<std::string>{"", "20250301", "20250301", "20250331", "20250331"}));
}

TEST_F(WKOR52Test, TheFontWindowOnTheLinesEditSetsLinesFontSizeAndWidth)
{
    Open();
    const std::string face = Screen->Fonts()->Strings(0);
    Application->SetModalHook([&](TForm& shown) {
        auto* dialog = qobject_cast<TfrmFontSelect*>(&shown);
        if (!dialog)
            return static_cast<int>(mrOk);
        // Item 0 is the same face as the first screen font, as the window lists the screen's fonts
        // in their order.
        dialog->cbo01->SetItemIndex(0);
        dialog->cbo02->SetText("16");
        // The user's 48 must reach the edit, not the line count that was measured for the font.
        dialog->kv03->SetValue(48);
        dialog->btnOk->Click();
        return static_cast<int>(mrNone);
    });
    module->LookupKey(VK_F2, module->ed08);
    EXPECT_EQ(module->ed08->Text(), "48");
    EXPECT_EQ(module->ReportFont, face);
    EXPECT_EQ(module->ReportFontSize, 16);
}

TEST_F(WKOR52Test, AfterTheWebReportTheScreensJobsAreOfTypeFWithFifteenSlotsAgain)
{
    Open();
    module->sp01->edBegin->SetText("2025/01");
    module->sp01->edFinal->SetText("2025/01");
    module->btnWebDesignClick(module->btnWebDesign);
    // The web report must leave the type at "F". If another type stayed behind, the next job would
    // carry it in its environment and could differ in its slots.
    EXPECT_EQ(module->ReportType, "F");
    ASSERT_TRUE(module->BuildConditions());
    EXPECT_EQ(VarArrayHighBound(module->Conditions[2], 1), 15);
    EXPECT_EQ(Text(module->Conditions[0][9]), "F");
}

TEST_F(WKOR52Test, TheScreenShowsTheEnglishAndTraditionalTextsOfItsLanguageFiles)
{
    // The language files are copied into the test's client folder before the screen opens,
    // replacing any that are already there.
    std::filesystem::copy(std::string(KV_CLIENT_DIR) + "/MultiLanguage", ClientPath() + "MultiLanguage",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    struct Case {
        const char* codePage;
        const char* costMonths;
        const char* pickHint;
        const char* summary;
        const char* design;
    };
    const Case cases[] = {
        {"437", "Cost year-month", "[F2]Pick a date", "1.Summary", "Design"},
        {"950", "選擇成本年月", "[F2]日期快手", "1.彙總", "設計報表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        // The code page is read from the configuration at opening, so it is written first. The
        // screen of the previous case is freed below because Open does not do it.
        ConfigureServer("127.0.0.1", c.codePage);
        if (module)
            module->Free();
        Open();
        module->Show();
        EXPECT_EQ(module->sp01->GetText(), c.costMonths);
        EXPECT_EQ(module->sp01->ChildHints()->Strings(1), c.pickHint);
        EXPECT_EQ(module->cbo05->Items()->Strings(0), c.summary);
        EXPECT_EQ(module->btnDesign->GetText(), c.design);
    }
}

TEST_F(WKOR52Test, TheOptionListHoldsThePanelsAdvancedControlsFooterAndSignOff)
{
    Open();
    // The whole list is compared, so its order counts: the screen's own controls first, then the
    // footer and sign-off entries of the base form. A new option control on the screen has to be
    // added here too.
    EXPECT_EQ(module->OptionProps,
              "sp01.style;sp02.style;sp03.style;sp04.style;cbo05.itemindex;chk06.checked;chk07.checked;ed08.text;"
              "edNoteID.text;edNote1.text;edNote2.text;edNote3.text;chkNoteEPPrint.checked;"
              "edSignInID.text;edSignIn1.text;edSignIn2.text;edSignIn3.text;chkSignInEPPrint.checked;");
}

} // namespace
