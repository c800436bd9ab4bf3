// The report font window and the page measure of the default printer: the fallback page without
// a printer, the measure on a PDF printer, the window's choice of font and size, the size rule
// and re-measuring when a list is left, and the answer of OK and Cancel.
#include "FormsFixture.h"

#include "reports/FontSelect.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace kv;

// Tests create the window through NewWindow and may free it themselves. As the pointer is a plain
// one, such a test must set it to null, or the destructor would free the window twice.
class FontSelectTest : public formstest::FormsTest {
protected:
    FontSelectTest() { Configure("936", "936"); }
    ~FontSelectTest() override
    {
        // The printer is shared by the whole process, so the PDF file is taken away again.
        // Otherwise later tests would measure a PDF page where they expect the default printer.
        Printer().SetOutputFileName("");
        if (window)
            window->Free();
    }

    /// Chooses a PDF file as the printer, A4 as Qt's PDF printer takes it.
    void UsePdfPrinter() { Printer().SetOutputFileName(install.Root() + "/page.pdf"); }
    static bool NoSystemPrinter()
    {
        // Any PDF file is dropped before asking, so the answer concerns the machine's own
        // printers. The call therefore also undoes UsePdfPrinter.
        Printer().SetOutputFileName("");
        return !Printer().HasPrinter();
    }
    /// A font face the screen offers.
    static std::string ListedFont() { return Screen->Fonts()->Strings(0); }

    TfrmFontSelect* NewWindow()
    {
        window = Create<TfrmFontSelect>(nullptr);
        return window;
    }
    /// Answers the font window with answer after adjust has set its controls.
    void AnswerWith(int answer, std::function<void(TfrmFontSelect&)> adjust = {})
    {
        // The hook runs after AnswerWith has returned, so it holds copies of answer and adjust. It
        // presses the window's real button and returns mrNone, which leaves the modal result to
        // the button's handler. Dialogs of other types are answered with mrOk.
        Application->SetModalHook([answer, adjust](TForm& shown) {
            auto* dialog = qobject_cast<TfrmFontSelect*>(&shown);
            if (!dialog)
                return mrOk;
            if (adjust)
                adjust(*dialog);
            if (answer == mrOk)
                dialog->btnOk->Click();
            else
                dialog->btnCancel->Click();
            return static_cast<int>(mrNone);
        });
    }

    TfrmFontSelect* window = nullptr;
};

TEST_F(FontSelectTest, WithoutPrinterThePageHas66LinesOf93Characters)
{
    // With a system printer the measure would come from its page and not from the fallback, so the
    // test is skipped there.
    if (!NoSystemPrinter())
        GTEST_SKIP() << "this machine has a printer";
    const Variant page = ComputeLinesPerPage("宋体", 12);
    EXPECT_EQ(page[0].AsInteger(), 66);
    EXPECT_EQ(page[1].AsInteger(), 93);
}

TEST_F(FontSelectTest, APrinterPageHoldsFewerLinesAndCharactersWithALargerFont)
{
    UsePdfPrinter();
    // The face depends on the machine, so the two sizes are compared with each other and no exact
    // counts are expected.
    const Variant small = ComputeLinesPerPage(ListedFont(), 9);
    const Variant large = ComputeLinesPerPage(ListedFont(), 18);
    EXPECT_GT(small[0].AsInteger(), large[0].AsInteger());
    EXPECT_GT(small[1].AsInteger(), large[1].AsInteger());
    // A4 portrait at 18 points: about 40 lines of about 50 characters, far from the fallback.
    EXPECT_GT(large[0].AsInteger(), 20);
    // The fallback of 66 lines and 93 characters lies above both upper limits, 60 and 80, so it
    // can't pass for a measured page.
    EXPECT_LT(large[0].AsInteger(), 60);
    EXPECT_GT(large[1].AsInteger(), 20);
    EXPECT_LT(large[1].AsInteger(), 80);
}

TEST_F(FontSelectTest, TheWindowListsTheScreensFonts)
{
    NewWindow();
    EXPECT_EQ(window->cbo01->Items()->Text(), Screen->Fonts()->Text());
}

TEST_F(FontSelectTest, TheFontIsSelectedWhenListedAndOtherwiseNone)
{
    struct Case {
        const char* name;
        std::function<std::string()> font;
        std::function<std::string(TfrmFontSelect&)> expected;
    };
    // Font and expectation are functions because both depend on the running screen. Without a
    // given font the result also depends on the window: its own font if listed, else the first
    // face of the list.
    const Case cases[] = {
        {"listed", [] { return ListedFont(); }, [](TfrmFontSelect&) { return ListedFont(); }},
        {"not listed", [] { return std::string("No Such Face"); }, [](TfrmFontSelect&) { return std::string(); }},
        {"none given", [] { return std::string(); },
         [](TfrmFontSelect& w) {
             const int own = w.cbo01->Items()->IndexOf(w.Font()->Name());
             return own >= 0 ? w.Font()->Name() : ListedFont();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindow()->Prepare(c.font(), 12);
        EXPECT_EQ(window->cbo01->Text(), c.expected(*window));
        // The window is freed for each case and the pointer cleared, so every case starts with a
        // fresh window and the destructor has nothing left to free.
        window->Free();
        window = nullptr;
    }
}

TEST_F(FontSelectTest, TheSizeIsSelectedWhenListedShownAsGivenOtherwiseAndTheWindowsOwnBelowOne)
{
    struct Case {
        int size;
        // The index is -1 for a size that is not in the list, such as 13, although the text still
        // shows it.
        int itemIndex;
        const char* text;
    };
    // The window's font, "宋体" of height -13, is 10 points: item 2.
    const Case cases[] = {{12, 4, "12"}, {24, 10, "24"}, {13, -1, "13"}, {0, 2, "10"}, {-5, 2, "10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        NewWindow()->Prepare(ListedFont(), c.size);
        EXPECT_EQ(window->cbo02->ItemIndex(), c.itemIndex);
        EXPECT_EQ(window->cbo02->Text(), c.text);
        window->Free();
        window = nullptr;
    }
}

TEST_F(FontSelectTest, LeavingAListMakesASizeBelow8OrNoNumber8)
{
    // The values cover both ways to the minimum: 6 and 7 are numbers below 8, while "ab", the
    // blank and the empty text are no numbers.
    for (const char* typed : {"6", "ab", "", "7", " "}) {
        SCOPED_TRACE(typed);
        NewWindow()->Prepare(ListedFont(), 12);
        window->cbo02->SetText(typed);
        // One exit handler serves both lists, here with the size list as sender. It is called
        // directly because setting the text doesn't move the focus.
        window->cbo01Exit(window->cbo02);
        EXPECT_EQ(window->cbo02->Text(), "8");
        window->Free();
        window = nullptr;
    }
    NewWindow()->Prepare(ListedFont(), 12);
    window->cbo02->SetText("30");
    window->cbo01Exit(window->cbo02);
    EXPECT_EQ(window->cbo02->Text(), "30");
}

TEST_F(FontSelectTest, LeavingAListWithANewTextMeasuresAgain)
{
    UsePdfPrinter();
    NewWindow()->Prepare(ListedFont(), 8);
    const int linesAt8 = window->kv03->Value();
    const int charsAt8 = window->CharsPerLine();
    window->cbo02->SetText("20");
    window->cbo01Exit(window->cbo02);
    EXPECT_LT(window->kv03->Value(), linesAt8);
    EXPECT_LT(window->CharsPerLine(), charsAt8);
    const Variant at20 = ComputeLinesPerPage(ListedFont(), 20);
    // The window must agree with the free function for the new size, so the measure has one
    // source.
    EXPECT_EQ(window->kv03->Value(), at20[0].AsInteger());
    EXPECT_EQ(window->CharsPerLine(), at20[1].AsInteger());

    // The same text left again is not measured again: the user's own line count stays.
    window->kv03->SetValue(55);
    window->cbo01Exit(window->cbo02);
    EXPECT_EQ(window->kv03->Value(), 55);
}

TEST_F(FontSelectTest, TheSuggestedLinesStayWithin10And99)
{
    UsePdfPrinter();
    NewWindow()->Prepare(ListedFont(), 8);
    window->cbo02->SetText("200");
    window->cbo01Exit(window->cbo02);
    // At 200 points the page really holds fewer than 10 lines, so the 10 in the edit comes from
    // its lower bound and not from the measure.
    EXPECT_LT(ComputeLinesPerPage(ListedFont(), 200)[0].AsInteger(), 10);
    EXPECT_EQ(window->kv03->Value(), 10);

    window->cbo02->SetText("8");
    window->cbo01Exit(window->cbo02);
    // No list is left after this line, so the step from 400 to 99 is made by the edit itself.
    window->kv03->SetValue(400);
    EXPECT_EQ(window->kv03->Value(), 99);
}

TEST_F(FontSelectTest, OkAnswersLinesFontSizeAndCharacters)
{
    const std::string font = ListedFont();
    AnswerWith(mrOk, [](TfrmFontSelect& dialog) {
        // The size changes through the item index and no list is left before OK. The answer thus
        // has size 14 but still the character count measured at 12, as the last check shows.
        dialog.cbo02->SetItemIndex(dialog.cbo02->Items()->IndexOf("14"));
        dialog.kv03->SetValue(42);
    });
    Variant result;
    ASSERT_TRUE(SelectReportFont(font, 12, nullptr, result));
    EXPECT_EQ(result[0].AsInteger(), 42);
    EXPECT_EQ(VarToStr(result[1]), font);
    EXPECT_EQ(VarToStr(result[2]), "14");
    EXPECT_EQ(result[3].AsInteger(), ComputeLinesPerPage(font, 12)[1].AsInteger());
}

TEST_F(FontSelectTest, CancelAnswersNothing)
{
    AnswerWith(mrCancel);
    // A recognisable value goes in, so the test can tell an untouched result from one that was
    // emptied.
    Variant result = Variant("kept");
    EXPECT_FALSE(SelectReportFont(ListedFont(), 12, nullptr, result));
    EXPECT_EQ(VarToStr(result), "kept");
}

} // namespace
