/*
 * Checks a printer's measurements, its canvas and its errors without needing a real device. The
 * PdfPrinter tests send output to a PDF file in a temporary folder, which is enough for the
 * printer to count as present. The NoPrinter tests use a plain TPrinter, or the shared one from
 * Printer(), and allow for machines that do have a default printer.
 */
#include "platform/ui/Printers.h"

#include <gtest/gtest.h>

#include <QPrinterInfo>
#include <QTemporaryDir>

#include <cmath>

using namespace kv;

namespace {

// A printer writing into a PDF file of a temporary folder.
class PdfPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        printer_.SetOutputFileName(dir_.filePath("out.pdf").toStdString());
    }

    // Declared before the printer, so it is destroyed after it and the folder outlasts the printer
    // that may write there.
    QTemporaryDir dir_;
    TPrinter printer_;
};

} // namespace

TEST_F(PdfPrinter, ReportsTheSheetAndItsPrintableArea)
{
    ASSERT_TRUE(printer_.HasPrinter());
    const int dpi = printer_.GetDeviceCaps(LOGPIXELSX);
    EXPECT_EQ(dpi, 1200);
    EXPECT_EQ(printer_.GetDeviceCaps(LOGPIXELSY), dpi);

    const int width = printer_.GetDeviceCaps(PHYSICALWIDTH);
    const int height = printer_.GetDeviceCaps(PHYSICALHEIGHT);
    const int offsetX = printer_.GetDeviceCaps(PHYSICALOFFSETX);
    const int offsetY = printer_.GetDeviceCaps(PHYSICALOFFSETY);
    EXPECT_GT(offsetX, 0);
    EXPECT_GT(offsetY, 0);
    EXPECT_GT(height, width);
    // The offset is the unprintable margin on the left, so it and the printable width together
    // can't exceed the sheet. The right margin may leave some width over.
    EXPECT_LE(printer_.PageWidth() + offsetX, width);
    EXPECT_LE(printer_.PageHeight() + offsetY, height);
    // Both are in printer pixels. The millimetre check below allows a difference of one
    // millimetre, about 47 pixels at 1200 per inch.
    EXPECT_EQ(printer_.PageWidth(), printer_.GetDeviceCaps(HORZRES));
    // Millimetres and pixels describe the same printable width.
    EXPECT_NEAR(printer_.GetDeviceCaps(HORZSIZE) * dpi / 25.4, printer_.PageWidth(), dpi / 25.4);

    // Turning the sheet swaps its sides; the earlier check that height exceeds width makes the
    // swap visible.
    printer_.SetOrientation(poLandscape);
    EXPECT_EQ(printer_.GetDeviceCaps(PHYSICALWIDTH), height);
    EXPECT_EQ(printer_.GetDeviceCaps(PHYSICALHEIGHT), width);
}

TEST_F(PdfPrinter, CanvasMeasuresTextInPrinterPixels)
{
    TCanvas& canvas = printer_.Canvas();
    canvas.Font().SetName("Noto Sans CJK SC");
    canvas.Font().SetSize(12);
    // 12 points at 1200 pixels per inch are 12 * 1200 / 72 = 200 pixels. The negative sign is the
    // usual mark of a character height without internal leading.
    EXPECT_EQ(canvas.Font().Height(), -200);

    TCanvas screen;
    screen.Font().SetName("Noto Sans CJK SC");
    screen.Font().SetSize(12);
    // 1200 printer dots per inch against 96 on the screen: 12.5 times the size.
    const double ratio = double(canvas.TextWidth("WWWWWWWWWW")) / screen.TextWidth("WWWWWWWWWW");
    EXPECT_NEAR(ratio, 12.5, 1.0);
    EXPECT_NEAR(double(canvas.TextHeight("H")) / screen.TextHeight("H"), 12.5, 1.0);
    // Measuring works although the canvas can't be drawn on yet; drawing raises an error.
    EXPECT_FALSE(canvas.CanDraw());
    EXPECT_THROW(canvas.FillRect(Rect(0, 0, 10, 10)), EInvalidGraphicOperation);
}

TEST_F(PdfPrinter, UnknownCapabilityIsAnError)
{
    try {
        printer_.GetDeviceCaps(42);
        ADD_FAILURE() << "no error";
    } catch (const EPrinter& error) {
        EXPECT_EQ(error.Message(), "Unknown device capability 42");
    }
}

TEST(NoPrinter, EveryQueryRaisesAtOnce)
{
    // A default printer would answer these queries, so no error could be expected.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    TPrinter printer;
    EXPECT_FALSE(printer.HasPrinter());
    EXPECT_EQ(printer.PrinterIndex(), -1);
    struct Row {
        const char* name;
        std::function<void()> query;
    };
    const Row rows[] = {
        {"device capability", [&] { printer.GetDeviceCaps(PHYSICALOFFSETX); }},
        {"page width", [&] { printer.PageWidth(); }},
        {"canvas", [&] { printer.Canvas(); }},
    };
    for (const Row& row : rows) {
        try {
            row.query();
            ADD_FAILURE() << row.name << ": no error";
        } catch (const EPrinter& error) {
            EXPECT_EQ(error.Message(), "There is no default printer currently selected") << row.name;
        }
    }
}

TEST(NoPrinter, InvalidChoiceIsRefusedAndPdfOutputCanBeLeft)
{
    QTemporaryDir dir;
    TPrinter printer;
    // Valid indexes run from 0 to count - 1, so count is the first invalid one, even when no
    // printer is installed and count is 0.
    const int count = static_cast<int>(printer.Printers().size());
    try {
        printer.SetPrinterIndex(count);
        ADD_FAILURE() << "no error";
    } catch (const EPrinter& error) {
        EXPECT_EQ(error.Message(), "Printer selected is not valid");
    }
    EXPECT_EQ(printer.PrinterIndex(), -1);

    printer.SetOutputFileName(dir.filePath("x.pdf").toStdString());
    EXPECT_TRUE(printer.HasPrinter());
    printer.SetOutputFileName("");
    // Once PDF output is left, the answer again depends on the machine's default printer.
    EXPECT_EQ(printer.HasPrinter(), !QPrinterInfo::defaultPrinter().isNull());
}

TEST(NoPrinter, TheApplicationPrinterIsOneObject)
{
    // Comparing addresses shows that both calls return the same object, so settings made through
    // one call are seen through the next.
    EXPECT_EQ(&Printer(), &Printer());
}
