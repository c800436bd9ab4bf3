#pragma once
// The report viewer window of the queue manager: a run's pages in the report's font and size,
// with page navigation, zoom, find, printing, and export to PDF and CSV; a page of the user's
// jobs and runs, from which any run with a report can be opened; and, when asked for, the design
// page of a fixed-width report: font, size, lines per page and width, laid out again in place by
// the server module's layout, with the captions of the interface language. A report laid out
// again is what the viewer then shows, prints and exports; the run's own files stay as they are.
//
// The parts are named for hooks and scripts: the buttons "btnFirst", "btnPrior", "btnNext",
// "btnLast", "btnZoomIn", "btnZoomOut", "btnFind", "btnPrint", "btnPdf", "btnCsv", "btnApply",
// "btnRefresh", "btnOpenRun"; the find text "edFind"; the page label "lblPage"; the pages
// "tsReport", "tsJobs", "tsDesign" of "pgViewer"; the job list "lvJobs" (a row per run, its
// caption the run id); the design fields "cboFont", "seSize", "seLines", "seWidth". Files are
// named in the export window "frmReportExport" ("edFile", "btnOK", "btnCancel"). A failure
// shows a message and leaves the report shown as it was.
//
// Printing needs a printer: without one the viewer says so and offers the PDF export instead.
// Printing goes through Qt's print dialog, which the application's modal hook does not answer.
#include "erp/queuemanager/CostReportDesign.h"
#include "erp/queuemanager/ReportAccess.h"
#include "platform/ui/Forms.h"

#include <QtCore/QPointer>

#include <memory>
#include <string>

namespace kv {
class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TListView;
class TPageControl;
class TSpinEdit;
class TTabSheet;
} // namespace kv

namespace kv::queuemanager {

class PageSheet;

/// The page on screen: the lines of one page drawn at a zoom, in a scrolling frame.
class TReportPageView : public TWinControl {
    Q_OBJECT
public:
    explicit TReportPageView(TComponent* AOwner);
    void ShowPage(const TReportDocument* document, int page, int zoom, int highlightedLine);

protected:
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;

private:
    void PushToPeer();

    const TReportDocument* document_ = nullptr;
    int page_ = 0;
    int zoom_ = 100;
    int highlightedLine_ = -1;
    QPointer<PageSheet> sheet_;
};

class TReportViewer : public TForm {
    Q_OBJECT
    Q_PROPERTY(int PageIndex READ PageIndex)
    Q_PROPERTY(int PageCount READ PageCount)
    Q_PROPERTY(int Zoom READ Zoom)
    Q_PROPERTY(int FoundLine READ FoundLine)
    Q_PROPERTY(std::string RunId READ RunId)
    Q_PROPERTY(std::string ReportFontName READ ReportFontName)
    Q_PROPERTY(int ReportFontSize READ ReportFontSize)
    Q_PROPERTY(int PageLines READ PageLines)
    Q_PROPERTY(int ReportWidth READ ReportWidth)
public:
    explicit TReportViewer(TComponent* AOwner);
    ~TReportViewer() override;

    /// Shows the run; the viewer keeps the connection for the job list and the design page.
    void Open(std::unique_ptr<erpdb::TConnection> connection, const std::string& user, TOpenedRun run, bool design,
              TViewerLanguage language);

    /// The page shown, from 1, and the number of pages.
    int PageIndex() const { return page_ + 1; }
    int PageCount() const { return static_cast<int>(run_.Document.Pages.size()); }
    /// In percent.
    int Zoom() const { return zoom_; }
    /// The line of the shown page the last search found, from 1; 0 when it found nothing.
    int FoundLine() const { return foundLine_ + 1; }
    std::string RunId() const { return run_.RunId(); }
    std::string ReportFontName() const { return run_.Document.FontName; }
    int ReportFontSize() const { return run_.Document.FontSize; }
    int PageLines() const { return run_.Document.PageLines; }
    int ReportWidth() const { return run_.Document.Width; }
    /// The lines of a page (from 1), each ended by "\n"; "" outside the report.
    Q_INVOKABLE std::string PageText(int page) const;

private:
    template <typename T>
    T* Make(TWinControl* parent, const char* name, int left, int top, int width, int height);
    TTabSheet* MakeSheet(const char* name);
    TButton* MakeButton(TWinControl* parent, const char* name, int left, int width, void (TReportViewer::*handler)(TObject*));
    void BuildTools();
    void BuildJobsPage();
    void BuildDesignPage();
    void ApplyTexts();
    std::string Text(const TViewerText& text, const std::string& arg1 = {}, const std::string& arg2 = {}) const;
    void ShowRun(TOpenedRun run);
    void ShowCurrentPage();
    void GoToPage(int page);
    void FillDesignFields();
    void FillJobs();
    /// The design side of the run, computed on first use; nullptr (after a message) when the
    /// report has none or its figures cannot be read.
    TCostReportDesign* Design();
    /// Asks for a file name; "" when cancelled or when an existing file is not to be replaced.
    std::string AskFile(const std::string& suggested);
    void Fail(const std::string& message);

    void FirstClick(TObject* sender);
    void PriorClick(TObject* sender);
    void NextClick(TObject* sender);
    void LastClick(TObject* sender);
    void ZoomInClick(TObject* sender);
    void ZoomOutClick(TObject* sender);
    void FindClick(TObject* sender);
    void PrintClick(TObject* sender);
    void PdfClick(TObject* sender);
    void CsvClick(TObject* sender);
    void ApplyClick(TObject* sender);
    void RefreshClick(TObject* sender);
    void OpenRunClick(TObject* sender);
    void ViewerClose(TObject* sender, TCloseAction& action);

    std::unique_ptr<erpdb::TConnection> connection_;
    std::string user_;
    TViewerLanguage language_ = TViewerLanguage::Chs;
    TOpenedRun run_;
    std::unique_ptr<TCostReportDesign> design_;
    int page_ = 0;
    int zoom_ = 100;
    int foundLine_ = -1;

    TPageControl* pages_ = nullptr;
    TTabSheet* reportSheet_ = nullptr;
    TTabSheet* jobsSheet_ = nullptr;
    TTabSheet* designSheet_ = nullptr;
    TReportPageView* view_ = nullptr;
    TLabel* pageLabel_ = nullptr;
    TLabel* zoomLabel_ = nullptr;
    TEdit* find_ = nullptr;
    TListView* jobs_ = nullptr;
    TComboBox* font_ = nullptr;
    TSpinEdit* size_ = nullptr;
    TSpinEdit* lines_ = nullptr;
    TSpinEdit* width_ = nullptr;
    TLabel* designNote_ = nullptr;
};

} // namespace kv::queuemanager
