/*
 * Shows one run of a report in a window with a page view, the user's job list and a design tab,
 * and prints or exports it. Open stores connection, user and language, which the other methods
 * depend on, and then passes the run to ShowRun. The shown state is run_, page_ and foundLine_;
 * handlers change it and call ShowCurrentPage to bring labels and view up to date. Design builds
 * the layout object on first need for CSV and for laying out again, and ShowRun drops it with the
 * old run. Most handlers turn exceptions into message boxes.
 */
#include "erp/queuemanager/ReportViewer.h"

#include "erp/db/Database.h"
#include "erp/queuemanager/ReportPainting.h"
#include "platform/os/StrUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Printers.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QStandardPaths>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QScrollArea>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace kv::queuemanager {

namespace {

const TViewerText CaptionText{"报表查看 - %1", "Report viewer - %1"};
const TViewerText FirstText{"首页", "First"};
const TViewerText PriorText{"上一页", "Previous"};
const TViewerText NextText{"下一页", "Next"};
const TViewerText LastText{"末页", "Last"};
const TViewerText PageOfText{"第 %1 / %2 页", "Page %1 of %2"};
const TViewerText ZoomOutText{"缩小", "Zoom out"};
const TViewerText ZoomInText{"放大", "Zoom in"};
const TViewerText FindText{"查找", "Find"};
const TViewerText PrintText{"打印", "Print"};
const TViewerText PdfText{"导出PDF", "Export PDF"};
const TViewerText CsvText{"导出CSV", "Export CSV"};
const TViewerText ReportSheetText{"报表", "Report"};
const TViewerText JobsSheetText{"作业", "Jobs"};
const TViewerText DesignSheetText{"设计", "Design"};
const TViewerText RunColumnText{"运行编号", "Run"};
const TViewerText ProgramColumnText{"程序", "Program"};
const TViewerText TypeColumnText{"类型", "Type"};
const TViewerText StatusColumnText{"状态", "Status"};
const TViewerText SubmittedColumnText{"提交时间", "Submitted"};
const TViewerText MessageColumnText{"信息", "Message"};
const TViewerText RefreshText{"刷新", "Refresh"};
const TViewerText OpenRunText{"开启", "Open"};
const TViewerText FontText{"字型", "Font"};
const TViewerText SizeText{"字型大小", "Size"};
const TViewerText LinesText{"每页行数", "Lines per page"};
const TViewerText WidthText{"报表可印宽度", "Width"};
const TViewerText ApplyText{"重新排版", "Lay out again"};
const TViewerText NoDesignText{"此报表不提供版面设计。", "This report has no layout to design."};
const TViewerText NotFoundText{"找不到“%1”。", "\"%1\" was not found."};
const TViewerText NoPrinterText{"本机没有可用的打印机，无法打印。可以先导出PDF文件。",
                                "No printer is available on this computer. Export the report as PDF instead."};
const TViewerText ExportedText{"已导出到 %1", "Exported to %1"};
const TViewerText ExportFailedText{"导出失败：%1", "The export failed: %1"};
const TViewerText ReplaceText{"文件 %1 已存在，要替换吗？", "The file %1 exists. Replace it?"};
const TViewerText DesignFailedText{"无法重新排版：%1", "The report cannot be laid out again: %1"};
const TViewerText NoCsvText{"此报表不能导出CSV。", "This report cannot be exported as CSV."};
const TViewerText ChooseRunText{"请先选择一个运行。", "Choose a run first."};
const TViewerText ExportCaptionText{"导出", "Export"};
const TViewerText FileText{"文件：", "File:"};
const TViewerText OkText{"确定", "OK"};
const TViewerText CancelText{"取消", "Cancel"};

constexpr int ZoomStep = 25;
// With steps of 25, these limits are reached as 50, 75, 100 and so on up to 400 percent.
constexpr int MinZoom = 50;
constexpr int MaxZoom = 400;
constexpr int Margin = 8;
constexpr int ToolHeight = 30;
constexpr int SheetPadding = 16;

// "YYYYMMDDHHMMSS" as "YYYY-MM-DD HH:MM:SS".
std::string StampText(const std::string& stamp)
{
    // The fixed offsets below need all 14 characters; a stamp of another length, an empty one
    // included, is shown as it stands.
    if (stamp.size() != 14)
        return stamp;
    return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " + stamp.substr(8, 2) + ":"
           + stamp.substr(10, 2) + ":" + stamp.substr(12, 2);
}

} // namespace

// The white sheet the page is drawn on.
class PageSheet : public QWidget {
public:
    explicit PageSheet(QWidget* parent) : QWidget(parent) {}

    // Keeps the pointer and does not copy the document, because painting happens later, from paint
    // events. The document must therefore stay alive until another call replaces it.
    void Show(const TReportDocument* document, int page, int zoom, int highlightedLine)
    {
        document_ = document;
        page_ = page;
        highlightedLine_ = highlightedLine;
        font_ = document ? ReportFont(*document, zoom) : QFont();
        const QSizeF extent = document ? PageExtent(*document, CellSize(font_, this)) : QSizeF();
        // The scroll area takes its scroll range from the size of this widget, so it is set anew
        // whenever the page, the zoom or the document may have changed.
        resize(static_cast<int>(extent.width()) + 2 * SheetPadding, static_cast<int>(extent.height()) + 2 * SheetPadding);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // Without a document, or with a page it does not have, the sheet stays blank.
        if (!document_ || page_ < 0 || page_ >= static_cast<int>(document_->Pages.size()))
            return;
        // PaintLines draws from the painter's origin, so moving the origin is what leaves the
        // white border.
        painter.translate(SheetPadding, SheetPadding);
        painter.setPen(Qt::black);
        PaintLines(painter, document_->Pages[static_cast<std::size_t>(page_)], font_, CellSize(font_, this),
                   highlightedLine_);
    }

private:
    const TReportDocument* document_ = nullptr;
    int page_ = 0;
    int highlightedLine_ = -1;
    QFont font_;
};

TReportPageView::TReportPageView(TComponent* AOwner) : TWinControl(AOwner) {}

// May be called before the Qt widget exists: the values are remembered, and PeerCreated passes
// them on.
void TReportPageView::ShowPage(const TReportDocument* document, int page, int zoom, int highlightedLine)
{
    document_ = document;
    page_ = page;
    zoom_ = zoom;
    highlightedLine_ = highlightedLine;
    PushToPeer();
}

QWidget* TReportPageView::CreatePeer(QWidget* parentWidget)
{
    auto* frame = new QScrollArea(parentWidget);
    frame->setBackgroundRole(QPalette::Dark);
    sheet_ = new PageSheet(frame);
    // The scroll area takes ownership of the sheet; sheet_ just refers to it and must not delete
    // it.
    frame->setWidget(sheet_);
    return frame;
}

void TReportPageView::PeerCreated()
{
    TWinControl::PeerCreated();
    // Brings a newly created widget up to the state that ShowPage stored earlier.
    PushToPeer();
}

void TReportPageView::PushToPeer()
{
    if (HasPeer() && sheet_)
        sheet_->Show(document_, page_, zoom_, highlightedLine_);
}

// The viewer becomes the owner of the control and the parent the place it appears in. Ownership
// together with the name is what lets FindComponent reach the control later.
template <typename T>
T* TReportViewer::Make(TWinControl* parent, const char* name, int left, int top, int width, int height)
{
    auto* control = new T(this);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// A sheet takes the page control's display area when it joins it.
TTabSheet* TReportViewer::MakeSheet(const char* name)
{
    auto* sheet = new TTabSheet(this);
    sheet->SetName(name);
    // Needs pages_, so the page control must be created before the first sheet.
    sheet->SetPageControl(pages_);
    return sheet;
}

// The button gets no caption here: ApplyTexts sets it by name once the language is known. A new
// button therefore needs an entry in that table too.
TButton* TReportViewer::MakeButton(TWinControl* parent, const char* name, int left, int width,
                                   void (TReportViewer::*handler)(TObject*))
{
    auto* button = Make<TButton>(parent, name, left, 3, width, 24);
    button->OnClick = TNotifyEvent(this, handler);
    return button;
}

// The window is built here rather than read from a description: it belongs to the queue
// manager, not to a module's forms.
TReportViewer::TReportViewer(TComponent* AOwner) : TForm(AOwner)
{
    SetName("frmReportViewer");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    SetClientWidth(1000);
    SetClientHeight(720);
    OnClose = TCloseEvent(this, &TReportViewer::ViewerClose);
    BuildTools();
    pages_ = Make<TPageControl>(this, "pgViewer", 0, 0, 0, 0);
    pages_->SetAlign(alClient);
    reportSheet_ = MakeSheet("tsReport");
    view_ = Make<TReportPageView>(reportSheet_, "pvPage", 0, 0, 0, 0);
    view_->SetAlign(alClient);
    BuildJobsPage();
    BuildDesignPage();
    // The sheets built after the report sheet must not decide which tab is in front at the start.
    pages_->SetActivePage(reportSheet_);
}

TReportViewer::~TReportViewer() = default;

void TReportViewer::BuildTools()
{
    // The positions on this bar are laid out by hand for a window 1000 pixels wide: the last
    // button starts at 924 and ends at 994.
    auto* tools = Make<TPanel>(this, "pnlTools", 0, 0, 1000, ToolHeight + 4);
    tools->SetAlign(alTop);
    tools->SetCaption("");
    MakeButton(tools, "btnFirst", Margin, 60, &TReportViewer::FirstClick);
    MakeButton(tools, "btnPrior", 72, 60, &TReportViewer::PriorClick);
    pageLabel_ = Make<TLabel>(tools, "lblPage", 138, 8, 110, 16);
    MakeButton(tools, "btnNext", 250, 60, &TReportViewer::NextClick);
    MakeButton(tools, "btnLast", 314, 60, &TReportViewer::LastClick);
    MakeButton(tools, "btnZoomOut", 390, 60, &TReportViewer::ZoomOutClick);
    zoomLabel_ = Make<TLabel>(tools, "lblZoom", 456, 8, 44, 16);
    MakeButton(tools, "btnZoomIn", 500, 60, &TReportViewer::ZoomInClick);
    find_ = Make<TEdit>(tools, "edFind", 576, 4, 140, 22);
    MakeButton(tools, "btnFind", 720, 56, &TReportViewer::FindClick);
    MakeButton(tools, "btnPrint", 790, 56, &TReportViewer::PrintClick);
    MakeButton(tools, "btnPdf", 850, 70, &TReportViewer::PdfClick);
    MakeButton(tools, "btnCsv", 924, 70, &TReportViewer::CsvClick);
}

void TReportViewer::BuildJobsPage()
{
    jobsSheet_ = MakeSheet("tsJobs");
    auto* buttons = Make<TPanel>(jobsSheet_, "pnlJobButtons", 0, 0, 0, ToolHeight + 4);
    buttons->SetAlign(alTop);
    buttons->SetCaption("");
    MakeButton(buttons, "btnRefresh", Margin, 70, &TReportViewer::RefreshClick);
    MakeButton(buttons, "btnOpenRun", 84, 70, &TReportViewer::OpenRunClick);
    jobs_ = Make<TListView>(jobsSheet_, "lvJobs", 0, 0, 0, 0);
    jobs_->SetAlign(alClient);
    jobs_->SetViewStyle(vsReport);
    jobs_->SetRowSelect(true);
    jobs_->SetReadOnly(true);
    // Double-clicking a row runs the same handler as the button, including its check that a row is
    // selected.
    jobs_->OnDblClick = TNotifyEvent(this, &TReportViewer::OpenRunClick);
    // The six columns have to match the six headings in ApplyTexts and the caption plus five cells
    // that FillJobs writes for a row.
    for (int width : {110, 80, 50, 90, 140, 480})
        jobs_->Columns()->Add()->SetWidth(width);
}

void TReportViewer::BuildDesignPage()
{
    designSheet_ = MakeSheet("tsDesign");
    const char* labels[] = {"lblFont", "lblSize", "lblLines", "lblWidth"};
    // The labels stand at 20, 54, 88 and 122, each four pixels below the top of its field, so that
    // label and field text line up.
    for (int row = 0; row < 4; ++row)
        Make<TLabel>(designSheet_, labels[row], 16, 20 + row * 34, 110, 16);
    font_ = Make<TComboBox>(designSheet_, "cboFont", 130, 16, 260, 22);
    font_->SetStyle(csDropDownList);
    // Lists the fonts of this computer, which need not include the one the report was laid out
    // with.
    font_->Items()->Assign(Screen->Fonts());
    size_ = Make<TSpinEdit>(designSheet_, "seSize", 130, 50, 80, 22);
    // The limits of these fields bound what can be chosen for a new layout and are narrower than
    // what ParseReportDocument accepts, which is 1 to 200 for the size.
    size_->SetMinValue(8);
    size_->SetMaxValue(72);
    lines_ = Make<TSpinEdit>(designSheet_, "seLines", 130, 84, 80, 22);
    lines_->SetMinValue(10);
    lines_->SetMaxValue(999);
    width_ = Make<TSpinEdit>(designSheet_, "seWidth", 130, 118, 80, 22);
    width_->SetMinValue(93);
    width_->SetMaxValue(400);
    // MakeButton places buttons for a tool bar, 3 pixels from the top, so this one is moved below
    // the four rows.
    MakeButton(designSheet_, "btnApply", 130, 100, &TReportViewer::ApplyClick)->SetTop(156);
    designNote_ = Make<TLabel>(designSheet_, "lblDesignNote", 16, 196, 500, 16);
}

std::string TReportViewer::Text(const TViewerText& text, const std::string& arg1, const std::string& arg2) const
{
    return ViewerString(text, language_, arg1, arg2);
}

void TReportViewer::ApplyTexts()
{
    // The names must be spelled as in the Build methods. A name that finds no control is skipped
    // without a message, so a misspelling shows up just as a missing caption.
    const std::pair<const char*, const TViewerText*> captions[] = {
        {"btnFirst", &FirstText},     {"btnPrior", &PriorText},       {"btnNext", &NextText},
        {"btnLast", &LastText},       {"btnZoomOut", &ZoomOutText},   {"btnZoomIn", &ZoomInText},
        {"btnFind", &FindText},       {"btnPrint", &PrintText},       {"btnPdf", &PdfText},
        {"btnCsv", &CsvText},         {"btnRefresh", &RefreshText},   {"btnOpenRun", &OpenRunText},
        {"btnApply", &ApplyText},     {"tsReport", &ReportSheetText}, {"tsJobs", &JobsSheetText},
        {"tsDesign", &DesignSheetText}, {"lblFont", &FontText},       {"lblSize", &SizeText},
        {"lblLines", &LinesText},     {"lblWidth", &WidthText},
    };
    for (const auto& [name, text] : captions)
        if (auto* control = qobject_cast<TControl*>(FindComponent(name)))
            control->SetText(Text(*text));
    const TViewerText* columns[] = {&RunColumnText,    &ProgramColumnText,   &TypeColumnText,
                                    &StatusColumnText, &SubmittedColumnText, &MessageColumnText};
    for (int col = 0; col < 6; ++col)
        jobs_->Columns()->Items(col)->SetCaption(Text(*columns[col]));
}

// The order matters: Text reads language_, so it is set before captions and page labels are made,
// and FillJobs needs connection_ and user_. Exceptions from filling the list go to the caller,
// unlike those of a later refresh.
void TReportViewer::Open(std::unique_ptr<erpdb::TConnection> connection, const std::string& user, TOpenedRun run,
                         bool design, TViewerLanguage language)
{
    connection_ = std::move(connection);
    user_ = user;
    language_ = language;
    designSheet_->SetTabVisible(design);
    ApplyTexts();
    ShowRun(std::move(run));
    FillJobs();
}

void TReportViewer::ShowRun(TOpenedRun run)
{
    run_ = std::move(run);
    // The design object holds the job and condition values of the run shown before; kept, it would
    // lay out or export the wrong report. Design builds a new one when it is asked for.
    design_.reset();
    page_ = 0;
    foundLine_ = -1;
    SetCaption(Text(CaptionText, run_.RunId()));
    FillDesignFields();
    ShowCurrentPage();
    pages_->SetActivePage(reportSheet_);
}

void TReportViewer::ShowCurrentPage()
{
    pageLabel_->SetCaption(Text(PageOfText, std::to_string(PageIndex()), std::to_string(PageCount())));
    zoomLabel_->SetCaption(std::to_string(zoom_) + "%");
    // The view receives a pointer into run_, whose address stays the same while its content is
    // replaced. This method must therefore run after each such change, or the sheet keeps its old
    // size and page.
    view_->ShowPage(&run_.Document, page_, zoom_, foundLine_);
}

// Takes a page counted from 0 and brings it into range, so the buttons can pass page_ - 1 on the
// first page or page_ + 1 on the last and simply stay there. The inner maximum keeps the upper
// limit from falling below the lower one when there are no pages.
void TReportViewer::GoToPage(int page)
{
    page_ = std::clamp(page, 0, std::max(PageCount() - 1, 0));
    // The found line is an index into the page being left and would highlight an unrelated line on
    // the new one.
    foundLine_ = -1;
    ShowCurrentPage();
}

// Counts pages from 1, unlike page_, and gives an empty text for a page that does not exist. Each
// line ends with a line feed, the last one too.
std::string TReportViewer::PageText(int page) const
{
    if (page < 1 || page > PageCount())
        return "";
    std::string text;
    for (const std::string& line : run_.Document.Pages[static_cast<std::size_t>(page - 1)])
        text += line + "\n";
    return text;
}

void TReportViewer::FillDesignFields()
{
    const bool designable = CanDesign(run_.Job);
    const TReportDocument& document = run_.Document;
    // A font that is not in the list gives index -1 and leaves the box without a choice;
    // ApplyClick then falls back on the document's own font.
    font_->SetItemIndex(font_->Items()->IndexOf(document.FontName));
    size_->SetValue(document.FontSize);
    lines_->SetValue(document.PageLines);
    width_->SetValue(document.Width);
    // For a job that cannot be designed the fields still show the report's values but cannot be
    // changed.
    for (TControl* control : std::initializer_list<TControl*>{font_, size_, lines_, width_})
        control->SetEnabled(designable);
    qobject_cast<TControl*>(FindComponent("btnApply"))->SetEnabled(designable);
    designNote_->SetCaption(designable ? "" : Text(NoDesignText));
}

void TReportViewer::FillJobs()
{
    jobs_->Items()->BeginUpdate();
    jobs_->Items()->Clear();
    const bool english = language_ == TViewerLanguage::Eng;
    for (const TJobInfo& job : UserJobs(*connection_, user_)) {
        std::vector<TJobRun> runs = job.Runs;
        // A job without stored runs still gets one row, as its first run, with the job's own
        // status and message.
        if (runs.empty())
            runs.push_back({FirstRunSequence, job.Submitted, job.Changed, job.Status, job.Message});
        for (const TJobRun& run : runs) {
            TListItem* item = jobs_->Items()->Add();
            // The caption is the complete run id; OpenRunClick takes it apart again, so nothing
            // may be added to it.
            item->SetCaption(job.Number + run.Sequence);
            // The status and message belong to the run, while the program, type and submission
            // time are the job's and repeat on each of its rows.
            for (const std::string& cell : {job.Program, job.ReportType, JobStatusName(run.Status, english),
                                            StampText(job.Submitted), run.Message})
                item->SubItems()->Add(cell);
        }
    }
    jobs_->Items()->EndUpdate();
}

// Returns the design object of the shown run, building it on the first call and keeping it until
// ShowRun. A null result means the user has already been told why, so callers just return. The
// object stays owned by design_.
TCostReportDesign* TReportViewer::Design()
{
    if (!CanDesign(run_.Job)) {
        // The message speaks of CSV because FillDesignFields disables the button for laying out
        // again on such jobs, which leaves the CSV button as the way to get here.
        Fail(Text(NoCsvText));
        return nullptr;
    }
    if (!design_) {
        try {
            // Uses the conditions of this very run, by job number and sequence, since the runs of
            // a job are kept apart by their sequence.
            const Variant values = RunConditionValues(*connection_, run_.Job.Number, run_.Sequence);
            // The code page follows the interface language: 437 for English, 950 for traditional
            // Chinese and 936 otherwise.
            const std::string codePage = language_ == TViewerLanguage::Eng   ? "437"
                                         : language_ == TViewerLanguage::Cht ? "950"
                                                                             : "936";
            // When this throws, design_ stays empty and the next click tries again.
            design_ = std::make_unique<TCostReportDesign>(*connection_, run_.Job, values, codePage);
        } catch (const std::exception& error) {
            Fail(Text(DesignFailedText, error.what()));
            return nullptr;
        }
    }
    return design_.get();
}

void TReportViewer::Fail(const std::string& message)
{
    MessageDlg(message, mtError, TMsgDlgButtons(mbOK));
}

// Asks for an export path in a small modal dialog built on the spot. An empty result covers a
// cancelled dialog, a blank path and a declined replacement; the callers then stop without a
// message.
std::string TReportViewer::AskFile(const std::string& suggested)
{
    TFormPtr form(Create<TForm>(nullptr));
    form->SetName("frmReportExport");
    form->SetCaption(Text(ExportCaptionText));
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poScreenCenter);
    form->SetClientWidth(520);
    form->SetClientHeight(80);
    // Does for this dialog what Make does for the viewer; the controls are owned by the dialog and
    // go away with it.
    const auto make = [&](auto* control, const char* name, int left, int top, int width, int height) {
        control->SetName(name);
        control->SetParent(form.get());
        control->SetBounds(left, top, width, height);
        return control;
    };
    make(new TLabel(form.get()), "lblFile", Margin, 14, 50, 16)->SetCaption(Text(FileText));
    TEdit* file = make(new TEdit(form.get()), "edFile", 60, 10, 450, 22);
    file->SetText(suggested);
    TButton* ok = make(new TButton(form.get()), "btnOK", 340, 46, 80, 26);
    ok->SetText(Text(OkText));
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    TButton* cancel = make(new TButton(form.get()), "btnCancel", 430, 46, 80, 26);
    cancel->SetText(Text(CancelText));
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    if (form->ShowModal() != mrOk)
        return "";
    const std::string path = Trim(file->Text());
    if (path.empty())
        return "";
    std::error_code error;
    // A path that cannot be examined counts as not existing, so no question is asked and the
    // export itself reports the trouble. Answering no ends the export and does not return to the
    // dialog.
    if (std::filesystem::exists(path, error)
        && MessageDlg(Text(ReplaceText, path), mtConfirmation, TMsgDlgButtons(mbYes) | mbNo) != mrYes)
        return "";
    return path;
}

// A suggested export file: the run id in the user's documents folder.
static std::string SuggestedFile(const std::string& runId, const char* extension)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty location when it cannot determine one, which would otherwise put the
    // suggestion in the root folder.
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return folder.toStdString() + "/" + runId + extension;
}

void TReportViewer::FirstClick(TObject*) { GoToPage(0); }
void TReportViewer::PriorClick(TObject*) { GoToPage(page_ - 1); }
void TReportViewer::NextClick(TObject*) { GoToPage(page_ + 1); }
void TReportViewer::LastClick(TObject*) { GoToPage(PageCount() - 1); }

void TReportViewer::ZoomInClick(TObject*)
{
    zoom_ = std::min(zoom_ + ZoomStep, MaxZoom);
    // Redraws directly and not through GoToPage, so a found line stays highlighted while zooming.
    ShowCurrentPage();
}

void TReportViewer::ZoomOutClick(TObject*)
{
    zoom_ = std::max(zoom_ - ZoomStep, MinZoom);
    ShowCurrentPage();
}

// Finds the text after the last line found (or from the top of the page shown), going on to
// the following pages and round to the first; letters compare without regard to case.
void TReportViewer::FindClick(TObject*)
{
    // Surrounding blanks are dropped from the search text. The comparison works line by line, so
    // words broken over two lines are not found.
    const QString wanted = QString::fromStdString(find_->Text()).trimmed();
    if (wanted.isEmpty() || PageCount() == 0)
        return;
    const auto& pages = run_.Document.Pages;
    const int pageCount = PageCount();
    int page = page_;
    int line = foundLine_ + 1;
    for (int visited = 0; visited <= pageCount; ++visited, page = (page + 1) % pageCount, line = 0) {
        const auto& lines = pages[static_cast<std::size_t>(page)];
        for (; line < static_cast<int>(lines.size()); ++line) {
            if (QString::fromStdString(lines[static_cast<std::size_t>(line)]).contains(wanted, Qt::CaseInsensitive)) {
                // Set directly, because GoToPage would clear the found line. The next click
                // continues after it.
                page_ = page;
                foundLine_ = line;
                ShowCurrentPage();
                return;
            }
        }
    }
    // Removes the old highlight; the next search then starts at the top of the page shown.
    foundLine_ = -1;
    ShowCurrentPage();
    MessageDlg(Text(NotFoundText, wanted.toStdString()), mtInformation, TMsgDlgButtons(mbOK));
}

void TReportViewer::PrintClick(TObject*)
{
    if (!Printer().HasPrinter()) {
        MessageDlg(Text(NoPrinterText), mtWarning, TMsgDlgButtons(mbOK));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Chosen before the dialog opens, so the dialog starts from the orientation the report needs.
    ChooseOrientation(printer, run_.Document);
    QPrintDialog dialog(&printer, Peer());
    dialog.setMinMax(1, PageCount());
    dialog.setFromTo(1, PageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The from and to pages count only when the user chose a page range; any other choice prints
    // the whole report.
    const bool range = printer.printRange() == QPrinter::PageRange;
    // A failure to start drawing arrives as an exception and is shown as it is, with the viewer
    // staying open.
    try {
        PaintPages(printer, run_.Document, range ? printer.fromPage() : 1, range ? printer.toPage() : PageCount());
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

void TReportViewer::PdfClick(TObject*)
{
    const std::string path = AskFile(SuggestedFile(RunId(), ".pdf"));
    if (path.empty())
        return;
    try {
        // Writes the document as shown, which after ApplyClick is the new layout and not the one
        // from the output folder.
        ExportPdf(run_.Document, path);
    } catch (const std::exception& error) {
        Fail(Text(ExportFailedText, error.what()));
        return;
    }
    MessageDlg(Text(ExportedText, path), mtInformation, TMsgDlgButtons(mbOK));
}

void TReportViewer::CsvClick(TObject*)
{
    // Obtained before the file is asked for, so the user does not choose a path for a report that
    // has no CSV.
    TCostReportDesign* design = Design();
    if (!design)
        return;
    const std::string path = AskFile(SuggestedFile(RunId(), ".csv"));
    if (path.empty())
        return;
    // The content is made before the file is opened, because opening with trunc empties an
    // existing file.
    const std::string csv = design->Csv();
    // Binary mode writes the line ends just as the design object produced them.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << csv;
    // Writing is buffered, so a full disk may show only when the buffer is flushed. A file that
    // could not be opened is caught here as well, as the stream keeps its failed state.
    if (!file.flush()) {
        Fail(Text(ExportFailedText, path));
        return;
    }
    MessageDlg(Text(ExportedText, path), mtInformation, TMsgDlgButtons(mbOK));
}

void TReportViewer::ApplyClick(TObject*)
{
    TCostReportDesign* design = Design();
    if (!design)
        return;
    TLayoutChoice choice;
    // Without a selection, as when the report's font is not installed here, the font stays as it
    // is.
    choice.FontName = font_->ItemIndex() >= 0 ? font_->Items()->Get(font_->ItemIndex()) : run_.Document.FontName;
    choice.FontSize = size_->Value();
    choice.PageLines = lines_->Value();
    choice.Width = width_->Value();
    try {
        // The document is replaced only when the layout succeeds; after an exception the previous
        // one is still shown. Printing and PDF export use the new layout until another run is
        // shown.
        run_.Document = design->Layout(choice);
    } catch (const std::exception& error) {
        Fail(Text(DesignFailedText, error.what()));
        return;
    }
    // The fields are refilled from the resulting document, so they show the values it really has.
    FillDesignFields();
    // The new layout may have fewer pages, so the current page is brought into range again, and
    // the line found in the old layout is forgotten.
    GoToPage(page_);
}

void TReportViewer::RefreshClick(TObject*)
{
    try {
        FillJobs();
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

void TReportViewer::OpenRunClick(TObject*)
{
    TListItem* selected = jobs_->Selected();
    if (!selected) {
        MessageDlg(Text(ChooseRunText), mtInformation, TMsgDlgButtons(mbOK));
        return;
    }
    // The caption "000000120001" splits into the job number "00000012" and the sequence "0001".
    const std::string runId = selected->Caption();
    try {
        // OpenRun finishes before ShowRun changes anything, so a refused or unreadable run leaves
        // the current one on display. The viewer's user is passed for both names, and the job's
        // owner is still compared with it.
        ShowRun(OpenRun(*connection_, runId.substr(0, 8), runId.substr(8), user_, user_, language_));
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

void TReportViewer::ViewerClose(TObject*, TCloseAction& action)
{
    // The viewer outlives the call that opened it, so closing has to free the window and not just
    // hide it.
    action = caFree;
}

} // namespace kv::queuemanager
