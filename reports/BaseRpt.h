#pragma once
// TfrmBaseRpt: the base of every report-condition form. Besides the background job of the
// options form ("后台处理", the relabelled OK button) it produces the report at once on this
// machine through the program's server module:
//   btnQuery      "直接查询"  registers the job when the program is logged, then generates it;
//   btnDesign     "设计报表"  registers and generates it, then opens it in the queue manager's
//                             report viewer ("QueueManagerC.Class1", OpenReport);
//   btnWebDesign  "web报表"   registers and generates it as report type "CR", then opens it on
//                             the web report site ("/Server/ReportView.aspx").
// The system-options page adds the date type of the printout, the generation options (report,
// HTML, direct print), and the footer and sign-off blocks with their lookups (CMSMS "01") and
// the program's defaults (CMSMT "01"). A printed report of type "F" also carries its font, font
// size and printable width (TfrmFontSelect).
//
// The condition slots the report form reserves at the end of every job (n = CondCount):
//   n-6..n-4  font, font size, printable width (type "F" only)
//   n-3       sign-off  [caption, printed on every page, number, line 1, line 2, line 3]
//   n-2       footer    the same
//   n-1       date type [item index + 1, text]
//   n         print date
// and the environment entries 13 (GenerateFlags and 7) and 14 (ExtName, always empty).
//
// Where this form differs on purpose:
// * When registering the job fails (Request1 answers "ERROR" or raises), the design and web
//   flows report "E;000013" with the server's reason, record that status with UpdateStatus1 and
//   stop: no viewer or browser is opened on a job that does not exist.
// * The web report address carries every value percent-encoded, so that no user, company,
//   database or job text can change the query, and one more key, "Signature", the signature the
//   report server gives for the job, user, company and culture (SignReportView); the web site
//   shows a job's report only with it. Without a signature the report is not opened.
// * The reachability check of the web site waits at most WebSiteTimeoutSeconds, and its text
//   has a key of its own, "sFailedWebSite", so that a language file's generation-failure text
//   ("sFailedReason") is not shown for an unreachable site.
// * A failure in the report form's own opening steps (footer defaults, font slots, date types)
//   makes OpenWithParams answer false, as the options form's failures do.
#include "controls/DBLabel.h"
#include "controls/F2Button.h"
#include "forms/BaseOpt.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QPointer>

#include <cstdint>
#include <string>

namespace kv {

class TfrmRunningWinC;

/// How long the web report site may take to answer the reachability check.
inline constexpr int WebSiteTimeoutSeconds = 10;

/// The second identifier of a job: its first 8 characters followed by "0001".
std::string JobSubNumber(const std::string& jobNumber);

/// The culture of the web report for the interface code page: "en" for "437", "zh-CHS" for
/// "936", "zh-CHT" for any other.
std::string WebCulture(const std::string& uiCodePage);

/// The values of the web report address besides the site.
struct TWebReportKeys {
    std::string UserID;
    std::string CompanyID;
    std::string DbName;
    std::string Culture;
    std::string ProgramCode;
    std::string ExtName;
    std::string JobNumber;
    /// "YYYYMMDDHHMMSS".
    std::string SendKey;
    std::string Signature;
};

/// site + "/Server/ReportView.aspx?UserID=...&CompanyID=...&DbName=...&Culture=...&ReportID=...
/// &ExtName=...&MainTable=...&IsPageBreak='N'&SendKey=...&Signature=...", every value
/// percent-encoded; MainTable is program code, job number, JobSubNumber and extension joined.
std::string WebReportAddress(const std::string& site, const TWebReportKeys& keys);

class TfrmBaseRpt : public TfrmBaseOpt {
    Q_OBJECT
    Q_PROPERTY(kv::TDBLabel* lblDateType MEMBER lblDateType DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cboDateType MEMBER cboDateType DESIGNABLE false)
    Q_PROPERTY(kv::TGroupBox* grpGenType MEMBER grpGenType DESIGNABLE false)
    Q_PROPERTY(kv::TCheckBox* chkView MEMBER chkView DESIGNABLE false)
    Q_PROPERTY(kv::TCheckBox* chkHTML MEMBER chkHTML DESIGNABLE false)
    Q_PROPERTY(kv::TCheckBox* chkDirectPrint MEMBER chkDirectPrint DESIGNABLE false)
    Q_PROPERTY(kv::TGroupBox* grpNote MEMBER grpNote DESIGNABLE false)
    Q_PROPERTY(kv::TDBLabel* lblNoteID MEMBER lblNoteID DESIGNABLE false)
    Q_PROPERTY(kv::TEdit* edNoteID MEMBER edNoteID DESIGNABLE false)
    Q_PROPERTY(kv::TF2Button* btnNote MEMBER btnNote DESIGNABLE false)
    Q_PROPERTY(kv::TDBLabel* lblNote1 MEMBER lblNote1 DESIGNABLE false)
    Q_PROPERTY(kv::TEdit* edNote1 MEMBER edNote1 DESIGNABLE false)
    Q_PROPERTY(kv::TDBLabel* lblNote2 MEMBER lblNote2 DESIGNABLE false)
    Q_PROPERTY(kv::TEdit* edNote2 MEMBER edNote2 DESIGNABLE false)
    Q_PROPERTY(kv::TDBLabel* lblNote3 MEMBER lblNote3 DESIGNABLE false)
    Q_PROPERTY(kv::TEdit* edNote3 MEMBER edNote3 DESIGNABLE false)
    Q_PROPERTY(kv::TCheckBox* chkNoteEPPrint MEMBER chkNoteEPPrint DESIGNABLE false)
    Q_PROPERTY(kv::TGroupBox* grpSignIn MEMBER grpSignIn DESIGNABLE false)
    Q_PROPERTY(kv::TDBLabel* lblSignInID MEMBER lblSignInID DESIGNABLE false)
    Q_PROPERTY(kv::TEdit* edSignInID MEMBER edSignInID DESIGNABLE false)
    Q_PROPERTY(kv::TF2Button* btnSignIn MEMBER btnSignIn DESIGNABLE false)
    Q_PROPERTY(kv::TDBLabel* lblSignIn1 MEMBER lblSignIn1 DESIGNABLE false)
    Q_PROPERTY(kv::TEdit* edSignIn1 MEMBER edSignIn1 DESIGNABLE false)
    Q_PROPERTY(kv::TDBLabel* lblSignIn2 MEMBER lblSignIn2 DESIGNABLE false)
    Q_PROPERTY(kv::TEdit* edSignIn2 MEMBER edSignIn2 DESIGNABLE false)
    Q_PROPERTY(kv::TDBLabel* lblSignIn3 MEMBER lblSignIn3 DESIGNABLE false)
    Q_PROPERTY(kv::TEdit* edSignIn3 MEMBER edSignIn3 DESIGNABLE false)
    Q_PROPERTY(kv::TCheckBox* chkSignInEPPrint MEMBER chkSignInEPPrint DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* btnQuery MEMBER btnQuery DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* btnDesign MEMBER btnDesign DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* btnWebDesign MEMBER btnWebDesign DESIGNABLE false)
public:
    explicit TfrmBaseRpt(TComponent* AOwner);
    ~TfrmBaseRpt() override;

    // ---- Overrides, in their fixed order ----

    /// The options form's layout, then the print date and date type in one row, the generation
    /// options beside the generation time, the footer and sign-off blocks below; at least 585
    /// by 460.
    void InitSystemPage() override;
    /// EnvCount 14, CondOffset 4 and its slots, report type "R", GenerateFlags 1, the date type
    /// of the company's date format, 255 characters for the footer and sign-off lines, the
    /// form 80 pixels wider.
    void InitDefaults() override;
    /// The options form's opening; then the footer defaults, the font slots of type "F" (and
    /// btnQuery hidden), the date types of the company's calendar and the default report font.
    /// btnQuery and btnDesign are usable only with the report server on this machine, and the
    /// program's direct-query permission applies.
    bool OpenWithParams(const Variant& params) override;
    bool PutConditionInfo(Variant& values, int index) override;
    bool PutEnvironment(Variant& environment, int count) override;
    bool PutConditionText(Variant& texts, int index) override;
    /// Mode 3 designs, mode 4 queries; every mode then closes the form.
    bool RunMode(int mode) override;
    /// The options form's list, then the edits (".text") and check boxes (".checked") of the
    /// footer and sign-off blocks.
    void BuildOptionList() override;
    /// The footer and sign-off number lookups; other controls as the options form.
    void LookupKey(std::uint16_t key, TWinControl* control) override;

    // ---- Footer, sign-off and report font ----

    /// Looks the footer number up (CMSMS "01", kind "1") and shows its lines; an unknown
    /// number warns (when report is true) and gives false. The edits are emptied first; an
    /// empty number is true.
    bool CheckFooterID(const std::string& id, bool report);
    /// The same for the sign-off number (kind "2").
    bool CheckSignOffID(const std::string& id, bool report);
    /// The program's footer and sign-off (CMSMT "01"); each block is editable only when the
    /// program allows it.
    void LoadFooterDefaults();
    /// The report font of the interface's conversion mode: "宋体", "MingLiU" or "SimSun".
    void SetDefaultReportFont();
    /// The font; a blank text restores the default font.
    void SetReportFont(const std::string& font);
    /// The size; anything below 8 becomes 8.
    void SetReportFontSize(int size);
    void SetReportWidth(int width);
    /// Disables btnQuery when the program forbids the direct query (ADMMB "11", column 3 "Y").
    void ApplyDirectQueryPermission();
    /// Shows the running window (once made) or frees it.
    void ShowRunningWindow(bool show);
    /// Opens the address in the browser object "InternetExplorer.Application": a window at
    /// 0,0 of 1024 by 720 without menu, address and tool bars. Raises when the object fails.
    void OpenInBrowser(const std::string& address);

    // ---- Published handlers ----

    Q_INVOKABLE void FormCreate(kv::TObject* Sender) override;
    Q_INVOKABLE void FormShow(kv::TObject* Sender) override;
    Q_INVOKABLE void btnPeriodClick(kv::TObject* Sender) override;
    Q_INVOKABLE virtual void chkViewClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void edNoteIDEnter(kv::TObject* Sender);
    Q_INVOKABLE virtual void edNoteIDExit(kv::TObject* Sender);
    Q_INVOKABLE virtual void edSignInIDExit(kv::TObject* Sender);
    Q_INVOKABLE virtual void btnQueryClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void btnDesignClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void btnWebDesignClick(kv::TObject* Sender);

    // ---- Components ----

    TDBLabel* lblDateType = nullptr;
    TComboBox* cboDateType = nullptr;
    TGroupBox* grpGenType = nullptr;
    TCheckBox* chkView = nullptr;
    TCheckBox* chkHTML = nullptr;
    TCheckBox* chkDirectPrint = nullptr;
    TGroupBox* grpNote = nullptr;
    TDBLabel* lblNoteID = nullptr;
    TEdit* edNoteID = nullptr;
    TF2Button* btnNote = nullptr;
    TDBLabel* lblNote1 = nullptr;
    TEdit* edNote1 = nullptr;
    TDBLabel* lblNote2 = nullptr;
    TEdit* edNote2 = nullptr;
    TDBLabel* lblNote3 = nullptr;
    TEdit* edNote3 = nullptr;
    TCheckBox* chkNoteEPPrint = nullptr;
    TGroupBox* grpSignIn = nullptr;
    TDBLabel* lblSignInID = nullptr;
    TEdit* edSignInID = nullptr;
    TF2Button* btnSignIn = nullptr;
    TDBLabel* lblSignIn1 = nullptr;
    TEdit* edSignIn1 = nullptr;
    TDBLabel* lblSignIn2 = nullptr;
    TEdit* edSignIn2 = nullptr;
    TDBLabel* lblSignIn3 = nullptr;
    TEdit* edSignIn3 = nullptr;
    TCheckBox* chkSignInEPPrint = nullptr;
    TBitBtn* btnQuery = nullptr;
    TBitBtn* btnDesign = nullptr;
    TBitBtn* btnWebDesign = nullptr;

    // ---- Fields ----

    /// 1 report, 2 HTML, 4 direct print, added for the checked boxes.
    std::uint8_t GenerateFlags = 1;
    /// The font, size and printable characters per line of a report of type "F".
    std::string ReportFont;
    int ReportFontSize = 8;
    int ReportWidth = 0;
    /// The footer or sign-off number as it stood when its edit received the focus.
    std::string IdAtEntry;
    /// The report's extension name; this module has none.
    std::string ExtName;

private:
    /// One footer or sign-off block: its lookup kind, edits, check box and button.
    struct TNoteBlock {
        const char* Kind;
        TEdit* Id;
        TEdit* Lines[3];
        TCheckBox* EveryPage;
        TF2Button* Button;
        TGroupBox* Group;
    };
    TNoteBlock FooterBlock() const;
    TNoteBlock SignOffBlock() const;
    bool CheckNoteID(const TNoteBlock& block, const std::string& id, bool report, const char* messageNumber);
    void LookupNote(const TNoteBlock& block);
    static Variant NoteValue(const TNoteBlock& block);
    void ListBlockOptions(const TGroupBox& group);
    bool HasFontSlots() const;
    /// Registers the job with Request1 (the strings made wide and back): the job number, or
    /// "ERROR" when the server refused or failed.
    std::string RegisterJob();
    /// Reports "E;000013" with the server's reason for a refused registration.
    void ReportRegistrationFailure();
    /// Builds the conditions and registers them as a job generated now, the form's result that
    /// job: its number; "" when the conditions do not build or the server refuses the job
    /// (reported, its status recorded).
    std::string RegisterDirectJob();
    /// Records the generated job's status and opens its report by open, the running window
    /// shown meanwhile.
    void ShowGeneratedReport(const std::string& jobNumber, void (TfrmBaseRpt::*open)(const std::string&));
    /// Runs the server module for the job with the report type; false, with the failure box
    /// shown, when it failed.
    bool GenerateReport(const std::string& jobNumber, const std::string& reportType);
    /// UpdateStatus1 with the job, the message log and the time now; failures are ignored.
    void RecordJobStatus(const std::string& jobNumber);
    void OpenInQueueManager(const std::string& jobNumber);
    void OpenOnWebSite(const std::string& jobNumber);
    /// The web report site's address (CMSMA "02"); false when there is no site row.
    bool WebReportSite(std::string& site);
    std::string ViewSignature(const std::string& jobNumber, const std::string& culture);
    void ShowErrorText(const std::string& text);
    void ApplyRunButtons();

    QPointer<TfrmRunningWinC> runningWindow_;
};

} // namespace kv
