// The report viewer opened by OpenReport on reports the server module wrote for stored jobs:
// the pages in the report's font, navigation, zoom, find, the PDF and CSV exports, the design
// page laid out again in place, the user's job list, and the openings it refuses.
#include "erp/queuemanager/QueueManagerFixture.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Printers.h"
#include "platform/ui/Spin.h"

#include <QtCore/QMetaObject>
#include <QtCore/QProcess>
#include <QtGui/QImage>
#include <QtWidgets/QScrollArea>

#include <algorithm>
#include <sstream>

using namespace kv;
using namespace kvtest;

namespace {

// A name the form doesn't have gives an invalid QVariant, which reads as 0 here, so a misspelt
// property shows up as a wrong number and not as an error.
int Property(TForm* form, const char* name)
{
    return form->property(name).toInt();
}

// Calls the form's PageText by name through Qt's meta-object system, which spares the test the
// viewer's class. Pages count from 1. When the call can't be made, the text stays empty.
std::string PageText(TForm* form, int page)
{
    std::string text;
    QMetaObject::invokeMethod(form, "PageText", Q_RETURN_ARG(std::string, text), Q_ARG(int, page));
    return text;
}

// Splits at the terminator, which ends a line and doesn't start a new one: "a\n\nb\n" gives "a",
// "" and "b", with no empty fourth line. Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text, const std::string& end = "\n")
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t next = text.find(end, at);
        lines.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next == std::string::npos ? text.size() : next + end.size();
    }
    return lines;
}

// The output of a program run on a file, "" when it cannot run.
std::string ProgramOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // False both when the program can't be started and when it runs longer than 60 seconds. The
    // exit code isn't looked at, so a program that fails gives whatever it had written to its
    // standard output.
    if (!process.waitForFinished(60000))
        return "";
    return process.readAllStandardOutput().toStdString();
}

// Normalisation form KC also turns full-width signs into plain ones, "（" into "(" and "：" into
// ":". Expected texts therefore have to pass through here as well before they are compared with a
// PDF's text.
std::string Compatible(const std::string& text)
{
    return QString::fromStdString(text).normalized(QString::NormalizationForm_KC).toStdString();
}

TEST_F(QueueManagerTest, OpensTheRunsReportInItsFontWithEveryPage)
{
    const std::string number = JobWithReport();
    ASSERT_EQ(OpenReport(number), 0);
    TForm* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(viewer->property("RunId").value<std::string>(), number + "0001");
    EXPECT_EQ(viewer->property("ReportFontName").value<std::string>(), "Noto Sans Mono CJK SC");
    EXPECT_EQ(Property(viewer, "ReportFontSize"), 10);
    EXPECT_EQ(Property(viewer, "PageLines"), 30);
    const std::string text = TempInstallation::ReadFile(ReportFile(number + "0001", ".txt"));
    // Form feeds stand between pages, not after each, so two of them mean three pages.
    const int pages = static_cast<int>(std::count(text.begin(), text.end(), '\f')) + 1;
    ASSERT_GT(pages, 2);
    EXPECT_EQ(Property(viewer, "PageCount"), pages);
    // Joining the shown pages with form feeds must give back the file exactly, which catches a
    // lost blank line or a changed line break as well as a missing page.
    std::string shown;
    for (int page = 1; page <= pages; ++page)
        shown += (page > 1 ? "\f" : "") + PageText(viewer, page);
    EXPECT_EQ(shown, text);
    EXPECT_NE(viewer->Caption().find(number + "0001"), std::string::npos);
}

TEST_F(QueueManagerTest, PagesAndZoomStayWithinTheReport)
{
    ASSERT_EQ(OpenReport(JobWithReport()), 0);
    TForm* viewer = Viewer();
    // The page count is read from the viewer and not fixed here, because it depends on how many
    // records the demo data gives.
    const int pages = Property(viewer, "PageCount");
    const auto page = [&] { return Property(viewer, "PageIndex"); };
    EXPECT_EQ(page(), 1);
    Click(viewer, "btnPrior");
    EXPECT_EQ(page(), 1);
    Click(viewer, "btnNext");
    EXPECT_EQ(page(), 2);
    Click(viewer, "btnLast");
    EXPECT_EQ(page(), pages);
    Click(viewer, "btnNext");
    EXPECT_EQ(page(), pages);
    EXPECT_EQ(Part<TLabel>(viewer, "lblPage")->Caption(),
              "第 " + std::to_string(pages) + " / " + std::to_string(pages) + " 页");
    Click(viewer, "btnFirst");
    EXPECT_EQ(page(), 1);

    // Twenty clicks are more than the range needs in either direction, so the zoom has to stop at
    // its limits: 400 going up, then 50 coming down from there.
    for (int i = 0; i < 20; ++i)
        Click(viewer, "btnZoomIn");
    EXPECT_EQ(Property(viewer, "Zoom"), 400);
    for (int i = 0; i < 20; ++i)
        Click(viewer, "btnZoomOut");
    EXPECT_EQ(Property(viewer, "Zoom"), 50);
}

// The sheet the page is drawn on: its size and how many of its pixels are ink.
struct TSheetPicture {
    QSize Size;
    int Ink = 0;
};

// Reaches the drawn sheet through the Qt scroll area behind pvPage and renders it into an image. A
// pixel counts as ink when its grey value is below 128, so the pale edges of smoothed letters are
// left out.
TSheetPicture SheetPicture(TForm* viewer)
{
    auto* frame = qobject_cast<QScrollArea*>(Part<TWinControl>(viewer, "pvPage")->Peer());
    EXPECT_NE(frame, nullptr);
    QWidget* sheet = frame->widget();
    const QImage image = sheet->grab().toImage();
    TSheetPicture picture{sheet->size(), 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++picture.Ink;
    return picture;
}

TEST_F(QueueManagerTest, ThePageIsDrawnOnASheetThatGrowsWithTheZoom)
{
    ASSERT_EQ(OpenReport(JobWithReport()), 0);
    TForm* viewer = Viewer();
    const TSheetPicture normal = SheetPicture(viewer);
    EXPECT_GT(normal.Ink, 1000);
    // Four steps have to double the sheet's width and height, within a tenth of the normal size
    // for rounding. The area is then about four times as large, so ink that only doubled would
    // mean the text had not grown with the sheet.
    Click(viewer, "btnZoomIn");
    Click(viewer, "btnZoomIn");
    Click(viewer, "btnZoomIn");
    Click(viewer, "btnZoomIn");
    const TSheetPicture doubled = SheetPicture(viewer);
    EXPECT_NEAR(doubled.Size.width(), 2 * normal.Size.width(), normal.Size.width() / 10);
    EXPECT_NEAR(doubled.Size.height(), 2 * normal.Size.height(), normal.Size.height() / 10);
    EXPECT_GT(doubled.Ink, 2 * normal.Ink);
}

TEST_F(QueueManagerTest, FindGoesToTheNextLineHoldingTheTextAndRoundToTheFirst)
{
    ASSERT_EQ(OpenReport(JobWithReport()), 0);
    TForm* viewer = Viewer();
    const int pages = Property(viewer, "PageCount");
    Part<TEdit>(viewer, "edFind")->SetText("页次：2/");
    Click(viewer, "btnFind");
    EXPECT_EQ(Property(viewer, "PageIndex"), 2);
    EXPECT_EQ(Property(viewer, "FoundLine"), 5);

    // The heading's company line is found on each page in turn, then on the first again.
    Part<TEdit>(viewer, "edFind")->SetText("示范精密电器");
    for (int expected = 3; expected <= pages; ++expected) {
        Click(viewer, "btnFind");
        EXPECT_EQ(Property(viewer, "PageIndex"), expected);
        EXPECT_EQ(Property(viewer, "FoundLine"), 1);
    }
    Click(viewer, "btnFind");
    EXPECT_EQ(Property(viewer, "PageIndex"), 1);

    Part<TEdit>(viewer, "edFind")->SetText("no such text");
    Click(viewer, "btnFind");
    EXPECT_EQ(Property(viewer, "FoundLine"), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "找不到“no such text”。");
}

TEST_F(QueueManagerTest, PdfExportHoldsTheReportsTextWithTheCjkFontEmbedded)
{
    const std::string number = JobWithReport();
    ASSERT_EQ(OpenReport(number), 0);
    TForm* viewer = Viewer();
    // Has to be set before the click: the fixture's modal hook types it into the export window,
    // and cancels that window while it is empty.
    exportFile = install.Root() + "/report.pdf";
    Click(viewer, "btnPdf");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "已导出到 " + exportFile);

    const std::string fonts = ProgramOutput("pdffonts", {QString::fromStdString(exportFile)});
    ASSERT_FALSE(fonts.empty()) << "pdffonts (poppler-utils) is needed";
    bool cjkEmbedded = false;
    for (const std::string& line : Lines(fonts))
        if (line.find("CJK") != std::string::npos && line.find(" yes ") != std::string::npos)
            cjkEmbedded = true;
    EXPECT_TRUE(cjkEmbedded) << fonts;

    // The font maps some ideographs to the radicals of the same shape ("⼯" for "工"), which the
    // compatibility normalisation takes back.
    const std::string text = Compatible(ProgramOutput("pdftotext", {"-layout", QString::fromStdString(exportFile), "-"}));
    // pdftotext ends every page with a form feed, the last one too, so the count is the number of
    // pages without the 1 that is added for the run's own text file.
    EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\f')), Property(viewer, "PageCount"));
    for (const char* expected : {"示范精密电器有限公司", "工单成本分析表（明细）", "本报表仅供内部成本分析使用", "制表日期：2025/02/01"})
        EXPECT_NE(text.find(Compatible(expected)), std::string::npos) << expected;
}

TEST_F(QueueManagerTest, AnUnpagedReportIsPrintedOverAsManySheetsAsItNeeds)
{
    // The report type CR gives a report without page breaks, which the viewer holds as one page.
    // The check on PageCount secures this, as otherwise the sheets counted below would prove
    // nothing.
    ASSERT_EQ(OpenReport(JobWithReport(u"COST01", u"CR")), 0);
    TForm* viewer = Viewer();
    ASSERT_EQ(Property(viewer, "PageCount"), 1);
    const std::size_t lines = Lines(PageText(viewer, 1)).size();
    exportFile = install.Root() + "/unpaged.pdf";
    Click(viewer, "btnPdf");
    const std::string text = Compatible(ProgramOutput("pdftotext", {"-layout", QString::fromStdString(exportFile), "-"}));
    const auto sheets = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\f'));
    EXPECT_GT(sheets, 1u);
    // Requires more than 20 lines a sheet on average: a report of 200 lines has to fit on fewer
    // than 10 sheets.
    EXPECT_LT(sheets, lines / 20) << "the sheets hold too few lines";
    EXPECT_NE(text.find(Compatible("总计")), std::string::npos);
}

TEST_F(QueueManagerTest, AnExportIntoAnExistingFileAsksFirstAndKeepsItWhenRefused)
{
    ASSERT_EQ(OpenReport(JobWithReport()), 0);
    exportFile = install.Root() + "/kept.csv";
    TempInstallation::WriteFile(exportFile, "mine");
    // Takes the place of the fixture's hook, which says yes to any question that has a Yes button.
    // This one still fills in the export window but answers the question about replacing the file
    // with no. The fixture's destructor removes whichever hook is set.
    Application->SetModalHook([this](TForm& form) {
        if (form.Name() == "frmReportExport") {
            qobject_cast<TEdit*>(form.FindComponent("edFile"))->SetText(exportFile);
            return mrOk;
        }
        messages.push_back(qobject_cast<TLabel*>(form.FindComponent("Message"))->Caption());
        return mrNo;
    });
    Click(Viewer(), "btnCsv");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "文件 " + exportFile + " 已存在，要替换吗？");
    EXPECT_EQ(TempInstallation::ReadFile(exportFile), "mine");
}

// The CSV holds a row per work order and per item subtotal, as the report's blocks do, and
// the grand total the report prints.
TEST_F(QueueManagerTest, CsvRowsAreTheReportsRecords)
{
    const std::string number = JobWithReport();
    ASSERT_EQ(OpenReport(number), 0);
    exportFile = install.Root() + "/report.csv";
    Click(Viewer(), "btnCsv");
    ASSERT_EQ(messages.size(), 1u);
    std::string csv = TempInstallation::ReadFile(exportFile);
    // The file starts with the UTF-8 byte order mark. Its three bytes are cut off before the
    // split, or they would stick to the first heading.
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    const std::vector<std::string> rows = Lines(csv.substr(3), "\r\n");
    ASSERT_GT(rows.size(), 2u);
    // Only the headings before the first actual cost column are compared, since the search cuts
    // the row there.
    EXPECT_EQ(rows[0].substr(0, rows[0].find(",实际成本")), "工单,品号,品名,单位,预计产量,完工数量,报废数量,破坏数量")
        << rows[0];

    const std::string text = TempInstallation::ReadFile(ReportFile(number + "0001", ".txt"));
    int workOrders = 0;
    int subtotals = 0;
    // Row 0 is the heading and the last three rows are the totals. With 10 rows the loop covers
    // rows 1 to 6.
    for (std::size_t r = 1; r + 3 < rows.size(); ++r) {
        const std::string first = rows[r].substr(0, rows[r].find(','));
        if (first == "品号小计") {
            ++subtotals;
            continue;
        }
        ++workOrders;
        EXPECT_NE(text.find(first), std::string::npos) << first;
    }
    std::size_t printedOrders = 0;
    // A work order is counted where a printed line starts with MO, so an MO within a line doesn't
    // count. Each search starts one character after the last hit, or it would find the same one
    // for ever.
    for (std::size_t at = text.find("\nMO"); at != std::string::npos; at = text.find("\nMO", at + 1))
        ++printedOrders;
    EXPECT_EQ(static_cast<std::size_t>(workOrders), printedOrders);
    std::size_t printedSubtotals = 0;
    for (std::size_t at = text.find("品号小计"); at != std::string::npos; at = text.find("品号小计", at + 1))
        ++printedSubtotals;
    EXPECT_EQ(static_cast<std::size_t>(subtotals), printedSubtotals);

    // The grand total's actual cost, standard cost and variance, the last of their five
    // amounts, as printed.
    const std::vector<std::string> lines = Lines(text);
    // Searches from the end for a line that is exactly the caption, which gives its last
    // occurrence. The iterator runs backwards, so subtracting from it below moves down the report:
    // caption - 1 is the line after the caption, caption - 2 the one after that.
    const auto caption = std::find(lines.rbegin(), lines.rend(), "总计");
    ASSERT_NE(caption, lines.rend());
    const std::vector<std::string> totalRows(rows.end() - 3, rows.end());
    for (std::size_t t = 0; t < totalRows.size(); ++t) {
        std::vector<std::string> cells;
        // std::getline gives no cell for an empty field after the last comma, so a row may count
        // fewer cells than it has columns. The full 33 are required of the first total row only.
        std::stringstream row(totalRows[t]);
        for (std::string cell; std::getline(row, cell, ',');)
            cells.push_back(cell);
        ASSERT_GE(cells.size(), 13u) << totalRows[t];
        EXPECT_EQ(cells[0], (std::vector<std::string>{"总计", "标准成本", "成本差异"})[t]);
        if (t == 0)
            EXPECT_EQ(cells.size(), 33u);
        std::string printed = *(caption - 1 - static_cast<std::ptrdiff_t>(t));
        // The report groups its thousands and the CSV doesn't. A line ending in " 1,234.50"
        // becomes one ending in " 1234.50", and what follows the last space, 1234.50, is compared
        // with cell 12.
        printed.erase(std::remove(printed.begin(), printed.end(), ','), printed.end());
        EXPECT_EQ(printed.substr(printed.find_last_of(' ') + 1), cells[12]) << printed;
    }
    // Accounts for every row: the work orders, the subtotals, one heading and three totals, so no
    // blank or stray row can go unnoticed.
    EXPECT_EQ(workOrders + subtotals + 1 + 3, static_cast<int>(rows.size()));
}

TEST_F(QueueManagerTest, TheDesignPageLaysTheReportOutAgainInPlace)
{
    const std::string number = JobWithReport();
    ASSERT_EQ(OpenReport(number), 0);
    TForm* viewer = Viewer();
    ASSERT_TRUE(Part<TTabSheet>(viewer, "tsDesign")->TabVisible());
    const int pagesBefore = Property(viewer, "PageCount");
    // The design page has to start from the layout the report was written with, 30 lines and a
    // width of 93, as the fixture's condition values ask for.
    EXPECT_EQ(Part<TSpinEdit>(viewer, "seLines")->Value(), 30);
    EXPECT_EQ(Part<TSpinEdit>(viewer, "seWidth")->Value(), 93);
    Part<TSpinEdit>(viewer, "seLines")->SetValue(60);
    Part<TSpinEdit>(viewer, "seWidth")->SetValue(120);
    Part<TSpinEdit>(viewer, "seSize")->SetValue(9);
    Click(viewer, "btnApply");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Property(viewer, "PageLines"), 60);
    EXPECT_EQ(Property(viewer, "ReportWidth"), 120);
    EXPECT_EQ(Property(viewer, "ReportFontSize"), 9);
    // Twice the lines on a page must make fewer pages, which shows that the records were paged
    // anew and not just cut differently in width.
    EXPECT_LT(Property(viewer, "PageCount"), pagesBefore);
    const std::vector<std::string> first = Lines(PageText(viewer, 1));
    EXPECT_EQ(first.size(), 60u);
    // The sixth line is the rule under the heading. It has to be drawn at the new width of 120,
    // and the page number line above it has to name the new page total.
    EXPECT_EQ(first[5], std::string(120, '='));
    EXPECT_NE(first[4].find("页次：1/" + std::to_string(Property(viewer, "PageCount"))), std::string::npos);
    // The run's own files are left as they were.
    EXPECT_NE(TempInstallation::ReadFile(ReportFile(number + "0001", ".json")).find("\"lines\": 30"),
              std::string::npos);
}

TEST_F(QueueManagerTest, WithoutTheDesignFlagTheDesignPageIsHidden)
{
    ASSERT_EQ(OpenReport(JobWithReport(), "COST01", false), 0);
    EXPECT_FALSE(Part<TTabSheet>(Viewer(), "tsDesign")->TabVisible());
}

TEST_F(QueueManagerTest, TheJobListShowsTheUsersRunsOnlyAndOpensThem)
{
    const std::string first = JobWithReport();
    JobWithReport(u"PROD01");
    // Stored but not run, so the job has no report yet. It is the newest of the user's two jobs
    // and therefore comes first in the list; the job of PROD01 must not appear at all.
    const std::string waiting = StoreJob(u"COST01");
    ASSERT_EQ(OpenReport(first), 0);
    TForm* viewer = Viewer();
    TListView* jobs = Part<TListView>(viewer, "lvJobs");
    ASSERT_EQ(jobs->Items()->Count(), 2);
    EXPECT_EQ(jobs->Items()->Item(0)->Caption(), waiting + "0001");
    EXPECT_EQ(jobs->Items()->Item(1)->Caption(), first + "0001");
    EXPECT_EQ(jobs->Items()->Item(0)->SubItems()->Get(0), "WKOR52");
    EXPECT_EQ(jobs->Items()->Item(0)->SubItems()->Get(2), "执行中");

    // A run without a report says so and leaves the report shown.
    jobs->Items()->Item(0)->SetSelected(true);
    Click(viewer, "btnOpenRun");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "作业 " + waiting + "0001 的报表文件不存在（作业状态：执行中）。");
    EXPECT_EQ(viewer->property("RunId").value<std::string>(), first + "0001");

    // Once generated, it opens in the same window.
    RunServerModule(waiting, "COST01");
    Click(viewer, "btnRefresh");
    jobs->Items()->Item(0)->SetSelected(true);
    Click(viewer, "btnOpenRun");
    // Still the one message from the refused attempt above, so this opening showed none.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(viewer->property("RunId").value<std::string>(), waiting + "0001");
    EXPECT_EQ(Property(viewer, "PageIndex"), 1);
}

TEST_F(QueueManagerTest, PrintingWithoutAPrinterSaysSo)
{
    // The message appears only where no printer is installed, so the test can't run on a machine
    // that has one.
    if (Printer().HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_EQ(OpenReport(JobWithReport()), 0);
    Click(Viewer(), "btnPrint");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "本机没有可用的打印机，无法打印。可以先导出PDF文件。");
}

// One opening that must be refused. Name picks the branch in Refusals::Attempt and also names the
// test; Result is what OpenReport has to return.
struct TRefusalCase {
    const char* Name;
    int Result;
    const char* Message; // the start of the message
};

// The fixture is a gtest Test already, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class Refusals : public QueueManagerTest, public ::testing::WithParamInterface<TRefusalCase> {
protected:
    // Sets up the case named by the parameter and returns OpenReport's result. The last return
    // takes every name without a branch, so a new case needs its own branch here or it will try
    // the argument of the wrong shape.
    int Attempt()
    {
        const std::string name = GetParam().Name;
        if (name == "StaleJobNumber")
            return OpenReport("99999999");
        if (name == "FailedSubmission")
            return OpenReportWith(Variant(VarArrayOf({VarArrayOf({"ERROR", "ERROR0001", "COST01", 0}), "COST01", true})));
        if (name == "ForeignJob")
            return OpenReport(JobWithReport(u"PROD01"));
        if (name == "NoReportYet")
            return OpenReport(StoreJob(u"COST01"));
        if (name == "MalformedMetadata") {
            // The report is written properly first and then its metadata is replaced by an
            // unclosed JSON object, so the job, its owner and the files all pass and only the
            // reading can fail.
            const std::string number = JobWithReport();
            TempInstallation::WriteFile(ReportFile(number + "0001", ".json"), "{\"font\": \"x\"");
            return OpenReport(number);
        }
        // The job exists and belongs to the user, so the refusal can only come from the run id. It
        // is answered with 1, as a faulty argument, and not with 4, as a missing report.
        if (name == "RunIdThatIsAPath")
            return OpenReportWith(VarArrayOf({VarArrayOf({JobWithReport(), "../../etc0001", "COST01", 0}), "COST01", true}));
        return OpenReportWith(Variant(VarArrayOf({"000000010001", "COST01"})));
    }
};

TEST_P(Refusals, ShowOneClearMessageAndOpenNoViewer)
{
    EXPECT_EQ(Attempt(), GetParam().Result);
    EXPECT_EQ(Viewer(false), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this checks a prefix.
    // Messages with a newly given job number can't be written out in the table.
    EXPECT_EQ(messages[0].rfind(GetParam().Message, 0), 0u) << messages[0];
}

// The results tell the faults apart: 1 for a malformed argument, 2 for an unknown job, 3 for
// another user's job, 4 for a run without a report and 5 for a report that can't be read.
const TRefusalCase RefusalCases[] = {
    {"StaleJobNumber", 2, "作业 99999999 不存在，无法开启报表。"},
    {"FailedSubmission", 2, "作业 ERROR 不存在，无法开启报表。"},
    {"ForeignJob", 3, "作业 "},
    {"NoReportYet", 4, "作业 "},
    {"MalformedMetadata", 5, "作业 "},
    {"RunIdThatIsAPath", 1, "开启报表的参数不正确：The run id \"../../etc0001\""},
    {"ArgumentOfTheWrongShape", 1, "开启报表的参数不正确：The argument is not an array of 3"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Refusals, ::testing::ValuesIn(RefusalCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(QueueManagerTest, AJobOfAnotherUserIsRefusedWithoutOpeningItsReport)
{
    // The report is written, so the answer 3 rests on the owner alone and can't be confused with
    // the 4 for a missing report.
    const std::string number = JobWithReport(u"PROD01");
    EXPECT_EQ(OpenReport(number, "COST01"), 3);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "作业 " + number + " 不属于用户 COST01，无法开启报表。");
    // Claiming the job's own user in the descriptor changes nothing.
    EXPECT_EQ(OpenReportWith(VarArrayOf({VarArrayOf({number, number + "0001", "PROD01", 0}), "COST01", true})), 3);
    EXPECT_EQ(Viewer(false), nullptr);
}

} // namespace
