/*
 * Runs a report from a condition form: it fills the footer, sign-off, font and date-type settings,
 * packs them into the condition and environment arrays, and starts the report from three buttons.
 * Each handler builds the conditions, obtains a job number (btnQuery only when WantLog is set) and
 * calls GenerateReport; the design and web handlers then open the result through
 * ShowGeneratedReport. Footer and sign-off share the same routines, which receive a TNoteBlock of
 * pointers to the section's controls. Conditions, ReportType, CondOffset and MsgTexts carry state
 * between the steps, so ReportType must be settled before OpenWithParams reserves the font slots.
 */
#include "reports/BaseRpt.h"

#include "controls/KvProps.h"
#include "platform/net/HttpRequest.h"
#include "platform/ole/ComObj.h"
#include "platform/ole/Dispatch.h"
#include "platform/os/DateTime.h"
#include "platform/os/FormatSettings.h"
#include "platform/os/Shell.h"
#include "platform/os/StrUtils.h"
#include "reports/RunningWinCF.h"
#include "support/LibStrs.h"

#include <exception>

namespace kv {

namespace {

// The comma expression performs the registration as a side effect of initialising this constant,
// so it happens during static initialisation, with no explicit call.
const bool registered = (RegisterClass<TfrmBaseRpt>(), true);

constexpr const char* LanguageClass = "TfrmBaseRpt";
constexpr int JobCodePage = 936;
// Stands both for a refusal by the server and for a call that raised, so callers test one value.
constexpr const char* RefusedJob = "ERROR";
constexpr const char* QueueManagerProgId = "QueueManagerC.Class1";
constexpr const char* BrowserProgId = "InternetExplorer.Application";
constexpr const char* NoWebSiteText = "WebReportSiteUrl not Exists, Please Check the table WebReportConfig";
// Must cover the highest environment index that PutEnvironment writes, which is 14.
constexpr int ReportEnvCount = 14;
// Sign-off, footer, date type and print date: the four slots reserved for each report type. Type
// "F" adds FontSlotCount, giving 7.
constexpr int ReportCondOffset = 4;
constexpr int FontSlotCount = 3;
// The three flags are separate bits, so they can be combined with OR and cut out with the mask 7
// in PutEnvironment.
constexpr std::uint8_t ViewFlag = 1;
constexpr std::uint8_t HtmlFlag = 2;
constexpr std::uint8_t DirectPrintFlag = 4;
constexpr int NoteLineLength = 255;

/// The first row of a lookup answer: the answer itself when it is one row.
Variant FirstRow(const Variant& answer)
{
    if (!answer.IsArray() || VarArrayDimCount(answer) != 1)
        return answer;
    const int low = VarArrayLowBound(answer, 1);
    // An array without elements has a high bound below its low bound; reading its first element
    // would be out of range, so the answer is an empty Variant.
    if (VarArrayHighBound(answer, 1) < low)
        return Variant();
    // An array whose first element is itself an array is a list of rows; otherwise the flat array
    // already is the row.
    return answer[low].IsArray() ? answer[low] : answer;
}

// Reads one column as text. The index is compared with the array's own bounds, and a missing
// column or a row that is not an array gives "", so callers can read short rows without checking
// them first.
std::string Column(const Variant& row, int index)
{
    if (!row.IsArray() || index < VarArrayLowBound(row, 1) || index > VarArrayHighBound(row, 1))
        return "";
    return VarToStr(row[index]);
}

/// Releases a late-bound object when the scope ends, whatever happens.
struct TObjectHolder {
    Variant Object;
    ~TObjectHolder() { Object = Variant(); }
};

} // namespace

// For "202401150007" the result is "202401150001". A text shorter than 8 characters is kept whole,
// so the empty number of an unlogged query gives "0001".
std::string JobSubNumber(const std::string& jobNumber) { return jobNumber.substr(0, 8) + "0001"; }

std::string WebCulture(const std::string& uiCodePage)
{
    if (uiCodePage == "437")
        return "en";
    if (uiCodePage == "936")
        return "zh-CHS";
    return "zh-CHT";
}

std::string WebReportAddress(const std::string& site, const TWebReportKeys& keys)
{
    // With program "ABC01", job "202401150007" and no extension name this gives
    // "ABC01202401150007202401150001".
    const std::string mainTable = keys.ProgramCode + keys.JobNumber + JobSubNumber(keys.JobNumber) + keys.ExtName;
    // The site goes in front as it stands; encoding it would break its scheme and slashes.
    // IsPageBreak is a fixed literal, quotes included.
    return site + "/Server/ReportView.aspx" + "?UserID=" + PercentEncode(keys.UserID)
           + "&CompanyID=" + PercentEncode(keys.CompanyID) + "&DbName=" + PercentEncode(keys.DbName)
           + "&Culture=" + PercentEncode(keys.Culture) + "&ReportID=" + PercentEncode(keys.ProgramCode)
           + "&ExtName=" + PercentEncode(keys.ExtName) + "&MainTable=" + PercentEncode(mainTable)
           + "&IsPageBreak='N'" + "&SendKey=" + PercentEncode(keys.SendKey)
           + "&Signature=" + PercentEncode(keys.Signature);
}

TfrmBaseRpt::TfrmBaseRpt(TComponent* AOwner) : TfrmBaseOpt(AOwner) {}

TfrmBaseRpt::~TfrmBaseRpt() = default;

// ---- Creation, layout and defaults ---------------------------------------------------------

void TfrmBaseRpt::FormCreate(TObject* Sender)
{
    TfrmBaseOpt::FormCreate(Sender);
    ExtName.clear();
    IdAtEntry.clear();
    // Placed 15 pixels to the right of btnPeriod, computed from that button's current position and
    // width.
    btnWebDesign->SetLeft(btnPeriod->Left() + btnPeriod->Width() + 15);
}

void TfrmBaseRpt::FormShow(TObject* Sender)
{
    TfrmBaseOpt::FormShow(Sender);
    btnNote->SetF2Control(edNoteID);
    btnSignIn->SetF2Control(edSignInID);
    // Just the value "N" hides the button; an empty or unknown setting leaves it visible.
    btnWebDesign->SetVisible(GetSysParam("SYS181") != "N");
}

void TfrmBaseRpt::InitSystemPage()
{
    TfrmBaseOpt::InitSystemPage();
    // The size is raised to the minimum but never reduced, so a larger form keeps its size.
    if (Width() < 585)
        SetWidth(585);
    if (Height() < 460)
        SetHeight(460);
    lblToday->SetBounds(8, 9, lblToday->Width(), lblToday->Height());
    edPrintDate->SetBounds(70, 5, 75, edPrintDate->Height());
    lblDateType->SetBounds(224, 9, lblDateType->Width(), lblDateType->Height());
    cboDateType->SetBounds(280, 5, cboDateType->Width(), cboDateType->Height());
    grpGenTime->SetBounds(grpGenTime->Left(), 31, 225, grpGenTime->Height());
    grpGenType->SetBounds(242, 31, 146, 62);
    chkNotify->SetBounds(241, 120, chkNotify->Width(), chkNotify->Height());
    btnNotify->SetBounds(350, 116, btnNotify->Width(), btnNotify->Height());
    grpNote->SetBounds(8, 152, 420, 99);
    grpSignIn->SetBounds(8, 256, 420, 99);
    // The blocks are temporary values, but they hold pointers to the form's edits, so the widths
    // set here reach the real controls.
    for (const TNoteBlock& block : {FooterBlock(), SignOffBlock()}) {
        block.Id->SetWidth(65);
        for (TEdit* line : block.Lines)
            line->SetWidth(365);
    }
}

void TfrmBaseRpt::InitDefaults()
{
    TfrmBaseOpt::InitDefaults();
    EnvCount = ReportEnvCount;
    CondOffset = ReportCondOffset;
    SetCondCount(0);
    ReportType = "R";
    GenerateFlags = ViewFlag;
    // Date formats count from 1 and combo items from 0: format 1 selects item 0. PutConditionInfo
    // adds the 1 back.
    cboDateType->SetItemIndex(GetDateFormat() - 1);
    for (const TNoteBlock& block : {FooterBlock(), SignOffBlock()})
        for (TEdit* line : block.Lines)
            line->SetMaxLength(NoteLineLength);
    // Relative to the width the form has at this moment, not a fixed size.
    SetWidth(Width() + 80);
}

bool TfrmBaseRpt::OpenWithParams(const Variant& params)
{
    bool opened = TfrmBaseOpt::OpenWithParams(params);
    if (opened) {
        try {
            LoadFooterDefaults();
            // ReportType is read here, so a form that wants the font slots must have set "F" by
            // now. The count and the offset grow together, from 4 to 7 for the offset, which keeps
            // the slot arithmetic of PutConditionInfo and PutConditionText in step.
            if (HasFontSlots()) {
                SetCondCount(CondCount + FontSlotCount);
                CondOffset += FontSlotCount;
                btnQuery->SetVisible(false);
            }
            // A company without the Republic of China calendar offers only the three western types.
            if (GetSysParam("SYS026") == "2")
                for (int i = 0; i < 2 && cboDateType->Items()->Count() > 0; ++i)
                    cboDateType->Items()->Delete(cboDateType->Items()->Count() - 1);
            SetDefaultReportFont();
        } catch (const std::exception& error) {
            // An exception in these steps is recorded and turned into a false result; the button
            // states below are still set.
            RecordError(error.what());
            opened = false;
        }
    }
    btnQuery->SetEnabled(LocalServer);
    btnDesign->SetEnabled(LocalServer);
    // Must follow the SetEnabled calls above: it can only disable btnQuery, and a later
    // SetEnabled(LocalServer) would undo the restriction.
    ApplyDirectQueryPermission();
    return opened;
}

// The comparison ignores case, so "f" counts as well. The answer follows the current ReportType,
// which btnWebDesignClick changes for a while.
bool TfrmBaseRpt::HasFontSlots() const { return SameText(ReportType, "F"); }

// ---- The job's sections --------------------------------------------------------------------

TfrmBaseRpt::TNoteBlock TfrmBaseRpt::FooterBlock() const
{
    return {"1", edNoteID, {edNote1, edNote2, edNote3}, chkNoteEPPrint, btnNote, grpNote};
}

TfrmBaseRpt::TNoteBlock TfrmBaseRpt::SignOffBlock() const
{
    return {"2", edSignInID, {edSignIn1, edSignIn2, edSignIn3}, chkSignInEPPrint, btnSignIn, grpSignIn};
}

Variant TfrmBaseRpt::NoteValue(const TNoteBlock& block)
{
    return VarArrayOf({Variant(block.EveryPage->GetText()), Variant(block.EveryPage->Checked()),
                       Variant(block.Id->Text()), Variant(block.Lines[0]->Text()), Variant(block.Lines[1]->Text()),
                       Variant(block.Lines[2]->Text())});
}

bool TfrmBaseRpt::PutConditionInfo(Variant& values, int index)
{
    if (!TfrmBaseOpt::PutConditionInfo(values, index))
        return false;
    try {
        // Slots are counted back from the last reserved one. With index 5 and offset 4, last is 9:
        // sign-off goes to 6, footer to 7 and date type to 8, while 9 is not written here. With
        // the font slots the offset is 7 and last is 12, so the font values take 6 to 8 and
        // sign-off moves to 9.
        const int last = index + CondOffset;
        if (HasFontSlots()) {
            values[last - 6] = Variant(ReportFont);
            values[last - 5] = Variant(ReportFontSize);
            values[last - 4] = Variant(ReportWidth);
        }
        values[last - 3] = NoteValue(SignOffBlock());
        values[last - 2] = NoteValue(FooterBlock());
        // The stored type counts from 1, so the first combo item is saved as 1; with nothing
        // selected, item index -1 is saved as 0.
        values[last - 1] = VarArrayOf({Variant(cboDateType->ItemIndex() + 1), Variant(cboDateType->Text())});
        return true;
    } catch (const std::exception&) {
        ReportMessage("E;000030");
        return false;
    }
}

bool TfrmBaseRpt::PutConditionText(Variant& texts, int index)
{
    if (!TfrmBaseOpt::PutConditionText(texts, index))
        return false;
    // Every build is a direct run until a flow that registers the job says otherwise.
    DirectRun = 1;
    try {
        // The same arithmetic as in PutConditionInfo; a slot moved in one method must be moved in
        // the other, or captions and values no longer match.
        const int last = index + CondOffset;
        if (HasFontSlots()) {
            // Builds the pair of caption and component name. The name stays empty for the font
            // slots, whereas the entries further down name the control they come from.
            const auto slotText = [this](const char* key, const char* defaultText) {
                return VarArrayOf({ConvertDBText(Variant(GetLangText(LanguageClass, key, false, defaultText))),
                                   Variant("")});
            };
            texts[last - 6] = slotText("sFont", "字型");
            texts[last - 5] = slotText("sFontSize", "字型大小");
            texts[last - 4] = slotText("sRepWidth", "报表可印宽度");
        }
        texts[last - 3] = VarArrayOf({Variant(grpSignIn->GetText()), Variant("grpSignIn")});
        texts[last - 2] = VarArrayOf({Variant(grpNote->GetText()), Variant("grpNote")});
        texts[last - 1] = VarArrayOf({Variant(lblDateType->Caption()), Variant("cboDateType")});
        return true;
    } catch (const std::exception&) {
        ReportMessage("E;000030;" + GetMessageText("I", "000011"));
        return false;
    }
}

bool TfrmBaseRpt::PutEnvironment(Variant& environment, int count)
{
    if (!TfrmBaseOpt::PutEnvironment(environment, count))
        return false;
    // The mask keeps the three generation bits: report and direct print together are 1 + 4 = 5.
    environment[13] = Variant(static_cast<int>(GenerateFlags & 7));
    environment[14] = Variant(ExtName);
    return true;
}

void TfrmBaseRpt::BuildOptionList()
{
    TfrmBaseOpt::BuildOptionList();
    ListBlockOptions(*grpNote);
    ListBlockOptions(*grpSignIn);
}

void TfrmBaseRpt::ListBlockOptions(const TGroupBox& group)
{
    // Walks the group's direct children, so an edit or check box added to the group joins the
    // options without a change here. An edit adds an entry such as "edNote1.text;", a check box
    // one such as "chkNoteEPPrint.checked;", and other controls add nothing.
    for (int i = 0; i < group.ControlCount(); ++i) {
        TControl* control = group.Controls(i);
        if (qobject_cast<TCustomEdit*>(control))
            OptionProps += control->Name() + ".text;";
        else if (qobject_cast<TCheckBox*>(control))
            OptionProps += control->Name() + ".checked;";
    }
}

bool TfrmBaseRpt::RunMode(int mode)
{
    TfrmBaseOpt::RunMode(mode);
    if (mode == 3)
        btnDesign->Click();
    else if (mode == 4)
        btnQuery->Click();
    // Reached after the click handler has returned, so the run is over before the form closes.
    // Modes other than 3 and 4 come straight here.
    Close();
    return true;
}

// ---- Generation options --------------------------------------------------------------------

void TfrmBaseRpt::chkViewClick(TObject*)
{
    // With all three boxes clear the user gets a message and GenerateFlags keeps its previous
    // value, so this handler never stores 0.
    if (!chkView->Checked() && !chkHTML->Checked() && !chkDirectPrint->Checked()) {
        ShowCodedMessage("I", "000005", TMsgDlgButtons(), {});
        return;
    }
    GenerateFlags = static_cast<std::uint8_t>((chkView->Checked() ? ViewFlag : 0) | (chkHTML->Checked() ? HtmlFlag : 0)
                                              | (chkDirectPrint->Checked() ? DirectPrintFlag : 0));
}

// ---- Footer and sign-off -------------------------------------------------------------------

void TfrmBaseRpt::LookupKey(std::uint16_t key, TWinControl* control)
{
    if (control == edNoteID)
        LookupNote(FooterBlock());
    else if (control == edSignInID)
        LookupNote(SignOffBlock());
    else
        TfrmBaseOpt::LookupKey(key, control);
}

void TfrmBaseRpt::LookupNote(const TNoteBlock& block)
{
    Variant answer;
    GetLookupData("CMSMS", "01", VarArrayOf({Variant(block.Kind)}), "", false, answer);
    // An empty answer leaves the number and lines as they were, unlike CheckNoteID, which clears
    // them first.
    if (IsEmptyOrNull(answer))
        return;
    const Variant row = FirstRow(answer);
    block.Id->SetText(Column(row, 0));
    // The looked-up number becomes the entry value, so leaving the edit afterwards does not count
    // as a change and the lines just filled are not checked and fetched again.
    IdAtEntry = block.Id->Text();
    // The lookup row holds the lines in columns 2 to 4; the validator row used by CheckNoteID
    // holds them in 1 to 3.
    for (int i = 0; i < 3; ++i)
        block.Lines[i]->SetText(Column(row, 2 + i));
}

void TfrmBaseRpt::edNoteIDEnter(TObject* Sender)
{
    // Takes the text from whichever edit raised the event, so one handler can serve both number
    // edits. They can share IdAtEntry because one control has the focus at a time.
    if (auto* edit = qobject_cast<TEdit*>(Sender))
        IdAtEntry = edit->Text();
}

void TfrmBaseRpt::edNoteIDExit(TObject*)
{
    // The text is copied before the check because CheckNoteID empties the edit.
    const std::string id = edNoteID->Text();
    // The order of the tests matters: an unchanged number skips the query and keeps lines edited
    // by hand, and focus goes back only after a failed check, when the edit can take it.
    if (id != IdAtEntry && !CheckFooterID(id, true) && edNoteID->CanFocus())
        edNoteID->SetFocus();
}

void TfrmBaseRpt::edSignInIDExit(TObject*)
{
    const std::string id = edSignInID->Text();
    // Follows the footer's exit handler: a changed number is checked, and a rejected one brings
    // the focus back to an emptied edit.
    if (id != IdAtEntry && !CheckSignOffID(id, true) && edSignInID->CanFocus())
        edSignInID->SetFocus();
}

bool TfrmBaseRpt::CheckFooterID(const std::string& id, bool report) { return CheckNoteID(FooterBlock(), id, report, "100235"); }

bool TfrmBaseRpt::CheckSignOffID(const std::string& id, bool report)
{
    return CheckNoteID(SignOffBlock(), id, report, "100236");
}

bool TfrmBaseRpt::CheckNoteID(const TNoteBlock& block, const std::string& id, bool report, const char* messageNumber)
{
    // Clearing first means that an empty or unknown number never leaves the lines of the previous
    // one on screen.
    block.Id->SetText("");
    for (TEdit* line : block.Lines)
        line->SetText("");
    // No number is a valid choice, so the block stays blank and no query is made.
    if (id.empty())
        return true;
    Variant row;
    if (QueryValidator("CMSMS", "01", false, row, VarArrayOf({Variant(block.Kind), Variant(id)}))) {
        block.Id->SetText(id);
        for (int i = 0; i < 3; ++i)
            block.Lines[i]->SetText(Column(row, 1 + i));
        return true;
    }
    // With report false an unknown number is dropped silently: the block is already blank and the
    // result is true.
    if (!report)
        return true;
    // The message number selects the text that is inserted into the warning, "100235" for the
    // footer and "100236" for sign-off.
    ShowCodedMessage("W", "000004", TMsgDlgButtons(), {Variant(GetMessageText("R", messageNumber))});
    return false;
}

void TfrmBaseRpt::LoadFooterDefaults()
{
    // Both buttons start enabled, so a program without a defaults row keeps both blocks editable.
    btnNote->SetEnabled(true);
    btnSignIn->SetEnabled(true);
    Variant found;
    if (QueryValidator("CMSMT", "01", false, found, VarArrayOf({Variant(ProgramCode)})) && !IsEmptyOrNull(found)) {
        const Variant row = ConvertDBText(found);
        // The row holds two groups of six columns: the footer has its number in 0, permission in 1
        // and lines in 3 to 5; sign-off has the same layout shifted by 6, that is 6, 7 and 9 to
        // 11.
        edNoteID->SetText(Column(row, 0));
        edNote1->SetText(Column(row, 3));
        edNote2->SetText(Column(row, 4));
        edNote3->SetText(Column(row, 5));
        // Anything but an exact "Y" disables the button, a blank or missing column included.
        btnNote->SetEnabled(Column(row, 1) == "Y");
        edSignInID->SetText(Column(row, 6));
        edSignIn1->SetText(Column(row, 9));
        edSignIn2->SetText(Column(row, 10));
        edSignIn3->SetText(Column(row, 11));
        btnSignIn->SetEnabled(Column(row, 7) == "Y");
    }
    for (const TNoteBlock& block : {FooterBlock(), SignOffBlock()}) {
        // The button's state doubles as the block's permission: where the lookup is disabled, the
        // number and lines become read-only too, so this loop must run after the buttons are set.
        const bool readOnly = !block.Button->Enabled();
        block.Id->SetReadOnly(readOnly);
        for (TEdit* line : block.Lines)
            line->SetReadOnly(readOnly);
    }
}

// ---- Report font ---------------------------------------------------------------------------

void TfrmBaseRpt::SetDefaultReportFont()
{
    switch (GetUIConvertMode()) {
    case 0: ReportFont = "宋体"; break;
    case 2: ReportFont = "MingLiU"; break;
    case 4: ReportFont = "SimSun"; break;
    // Other modes leave ReportFont as it was.
    default: break;
    }
}

void TfrmBaseRpt::SetReportFont(const std::string& font)
{
    if (Trim(font).empty())
        SetDefaultReportFont();
    else
        ReportFont = font;
}

void TfrmBaseRpt::SetReportFontSize(int size) { ReportFontSize = size > 7 ? size : 8; }

void TfrmBaseRpt::SetReportWidth(int width) { ReportWidth = width; }

// ---- Run buttons and permission ------------------------------------------------------------

void TfrmBaseRpt::ApplyDirectQueryPermission()
{
    Variant row;
    // The program code is the key and is upper-cased for the query. Without a matching row
    // btnQuery keeps its state; this method never enables it.
    if (QueryValidator("ADMMB", "11", false, row, VarArrayOf({Variant(UpperCase(ProgramCode))})) && !IsEmptyOrNull(row)
        && Column(row, 3) == "Y")
        btnQuery->SetEnabled(false);
}

void TfrmBaseRpt::btnPeriodClick(TObject* Sender)
{
    TfrmBaseOpt::btnPeriodClick(Sender);
    // ApplyRunButtons may enable btnQuery again, so the permission has to be applied after it.
    ApplyRunButtons();
    ApplyDirectQueryPermission();
}

void TfrmBaseRpt::ApplyRunButtons()
{
    const bool periodic = btnPeriod->Down();
    btnQuery->SetEnabled(!periodic && LocalServer);
    btnDesign->SetEnabled(!periodic && LocalServer);
    // Unlike the other two, the web report does not depend on LocalServer, because it is viewed on
    // a web site.
    btnWebDesign->SetEnabled(!periodic);
}

void TfrmBaseRpt::ShowRunningWindow(bool show)
{
    if (!show) {
        // The pointer is a QPointer, which becomes null when the window is destroyed, so a later
        // show creates a new window instead of using a dead one. Hiding without a window does
        // nothing.
        if (runningWindow_)
            runningWindow_->Free();
        return;
    }
    if (!runningWindow_)
        runningWindow_ = Create<TfrmRunningWinC>(this);
    runningWindow_->Show();
}

void TfrmBaseRpt::ShowErrorText(const std::string& text)
{
    ShowText(VarToStr(ConvertUIText(Variant(text))), mtError, mbOK);
}

// ---- Generating the report -----------------------------------------------------------------

std::string TfrmBaseRpt::RegisterJob()
{
    std::string jobNumber;
    try {
        // The texts are made wide for the server call. The conversion back stands after the try
        // block, so it also runs when the call raised and the other methods find Conditions in its
        // usual form.
        Conditions = VariantAnsiToWide(Conditions, JobCodePage);
        jobNumber = VarToStr(OleInvoke(AppServer, "Request1", {Conditions, Variant(GetMachineName())}));
    } catch (const std::exception&) {
        jobNumber = RefusedJob;
    }
    Conditions = VariantWideToAnsi(Conditions, JobCodePage);
    return jobNumber;
}

void TfrmBaseRpt::ReportRegistrationFailure()
{
    std::string reason;
    try {
        // Fetching the reason is a second server call that can fail as well; reason then stays
        // empty and the message is "E;000013;".
        reason = VarToStr(OleInvoke(AppServer, "ErrorDescript"));
    } catch (const std::exception&) {
        // The failure is reported without the server's reason.
    }
    ReportMessage(VarToStr(ConvertUIText(Variant("E;000013;" + reason))));
}

bool TfrmBaseRpt::GenerateReport(const std::string& jobNumber, const std::string& reportType)
{
    bool generated = false;
    try {
        // If the call raises, generated stays false, so an exception and a plain refusal end in
        // the same failure box and the same result.
        generated = RunServerModule(jobNumber, ProgramCode, ExtName, CompanyID, UserID, ServerProgID, reportType, DbName,
                                    Conditions[2], 1, JobSubNumber(jobNumber));
    } catch (const std::exception& error) {
        RecordError(error.what());
    }
    if (!generated)
        ShowErrorText(GetLangText(LanguageClass, "sFailedReason", false, "产生报表失败! 原因: ") + "\r" + MsgTexts);
    return generated;
}

void TfrmBaseRpt::RecordJobStatus(const std::string& jobNumber)
{
    try {
        std::vector<Variant> args{Variant(jobNumber), Variant(MsgTexts), Variant::FromDate(Now())};
        OleInvoke(AppServer, "UpdateStatus1", args);
    } catch (const std::exception&) {
        // The status is a record only; the report goes on without it.
    }
}

namespace {

// Keeps a button disabled while its click runs.
class TDisabledWhileRunning {
public:
    // Disabling the button keeps a second click from starting another run while the first is still
    // going. The destructor covers the handlers' early returns and exceptions.
    explicit TDisabledWhileRunning(TBitBtn* button) : button_(button) { button_->SetEnabled(false); }
    ~TDisabledWhileRunning() { button_->SetEnabled(true); }
    // A copy would enable the button as soon as it was destroyed, while the click was still
    // running.
    TDisabledWhileRunning(const TDisabledWhileRunning&) = delete;
    TDisabledWhileRunning& operator=(const TDisabledWhileRunning&) = delete;

private:
    TBitBtn* button_;
};

} // namespace

void TfrmBaseRpt::btnQueryClick(TObject*)
{
    const TDisabledWhileRunning running(btnQuery);
    if (!BuildConditions())
        return;
    // A program that is not logged runs with an empty job number.
    const std::string jobNumber = WantLog ? RegisterJob() : std::string();
    if (!GenerateReport(jobNumber, ReportType))
        return;
    // Separators and blanks alone do not count as messages: ";;" shows nothing, while any other
    // text left in MsgTexts is shown, although the report succeeded.
    if (!Trim(StringReplace(MsgTexts, ";", "", rfReplaceAll)).empty())
        ShowText(VarToStr(ConvertUIText(Variant(MsgTexts))), mtInformation, mbOK);
}

std::string TfrmBaseRpt::RegisterDirectJob()
{
    if (!BuildConditions())
        return "";
    const std::string jobNumber = RegisterJob();
    // A refused job ends here with "", so neither caller goes on to generate or open a report for
    // it.
    if (SameText(jobNumber, RefusedJob)) {
        ReportRegistrationFailure();
        RecordJobStatus(jobNumber);
        return "";
    }
    ResultCode = 1;
    ResultData = Variant(jobNumber);
    // Set after BuildConditions, because building the condition texts sets DirectRun back to 1.
    DirectRun = 0;
    return jobNumber;
}

void TfrmBaseRpt::ShowGeneratedReport(const std::string& jobNumber, void (TfrmBaseRpt::*open)(const std::string&))
{
    // Recorded before the viewer opens, so the status is sent whether or not the report can then
    // be shown.
    RecordJobStatus(jobNumber);
    ShowRunningWindow(true);
    (this->*open)(jobNumber);
    // Both openers show a message for the failures they catch and return normally, so the running
    // window is then removed.
    ShowRunningWindow(false);
}

void TfrmBaseRpt::btnDesignClick(TObject*)
{
    const TDisabledWhileRunning running(btnDesign);
    const std::string jobNumber = RegisterDirectJob();
    // Both steps have already told the user about a failure, so the handler just returns.
    if (jobNumber.empty() || !GenerateReport(jobNumber, ReportType))
        return;
    ShowGeneratedReport(jobNumber, &TfrmBaseRpt::OpenInQueueManager);
}

void TfrmBaseRpt::OpenInQueueManager(const std::string& jobNumber)
{
    // Declared outside the try blocks so that the object lives through the call and is released on
    // either way out.
    TObjectHolder queue;
    try {
        queue.Object = CreateOleObject(QueueManagerProgId);
    } catch (const std::exception&) {
        ShowErrorText(GetLangText(LanguageClass, "sFailedRunJobQ", false, "启动队列管理员失败! "));
        return;
    }
    // Only 0 means success. Starting at -1 makes a call that raised count as a failure.
    int result = -1;
    try {
        // The job's four values form an inner array, which is then sent with the user and a flag
        // inside an outer array as one argument.
        const Variant job = VarArrayOf({Variant(jobNumber), Variant(JobSubNumber(jobNumber)), Variant(UserID),
                                        Variant(HostEnvironment)});
        result = OleInvoke(queue.Object, "OpenReport", {VarArrayOf({job, Variant(UserID), Variant(true)})}).AsInteger();
    } catch (const std::exception& error) {
        RecordError(error.what());
    }
    if (result != 0)
        ShowErrorText(GetLangText(LanguageClass, "sFailedOpenRep", false, "开启报表失败! "));
}

// ---- The web report ------------------------------------------------------------------------

void TfrmBaseRpt::btnWebDesignClick(TObject*)
{
    const TDisabledWhileRunning running(btnWebDesign);
    // Keeps a copy of the report type and writes it back on each way out, so the web run does not
    // change what the other buttons generate.
    struct TRestoreType {
        std::string& Type;
        const std::string Kept;
        ~TRestoreType() { Type = Kept; }
    } restoreType{ReportType, ReportType};
    const std::string jobNumber = RegisterDirectJob();
    if (jobNumber.empty())
        return;
    // Changed only after registration: the conditions must be built with the form's own type,
    // because for type "F" HasFontSlots would otherwise turn false and the font slots would stay
    // unfilled.
    ReportType = "CR";
    if (!GenerateReport(jobNumber, ReportType))
        return;
    ShowGeneratedReport(jobNumber, &TfrmBaseRpt::OpenOnWebSite);
}

bool TfrmBaseRpt::WebReportSite(std::string& site)
{
    site.clear();
    Variant row;
    if (!CheckCode("CMSMA", "02", "N", -1, row, VarArrayOf({Variant("")})))
        return false;
    // The site is the first column, read at the array's own low bound. A successful check with an
    // empty answer gives true and leaves site empty.
    if (row.IsArray() && VarArrayHighBound(row, 1) >= VarArrayLowBound(row, 1))
        site = VarToStr(row[VarArrayLowBound(row, 1)]);
    return true;
}

std::string TfrmBaseRpt::ViewSignature(const std::string& jobNumber, const std::string& culture)
{
    return VarToStr(OleInvoke(AppServer, "SignReportView",
                              {Variant(jobNumber), Variant(UserID), Variant(CompanyID), Variant(culture)}));
}

void TfrmBaseRpt::OpenOnWebSite(const std::string& jobNumber)
{
    const std::string failedOpen = GetLangText(LanguageClass, "sFailedOpenRep", false, "开启报表失败! ");
    try {
        std::string site;
        if (!WebReportSite(site)) {
            ShowErrorText(NoWebSiteText);
            ShowErrorText(failedOpen);
            return;
        }
        TWebReportKeys keys;
        keys.UserID = UserID;
        keys.CompanyID = CompanyID;
        keys.DbName = DbName;
        keys.Culture = WebCulture(GetUICodePage());
        // Upper-cased here, so ReportID and the program part of MainTable carry the same spelling.
        keys.ProgramCode = UpperCase(ProgramCode);
        keys.ExtName = ExtName;
        keys.JobNumber = jobNumber;
        // In this format "nn" stands for minutes, since "mm" is the month: 15 January 2024,
        // 09:30:05 gives "20240115093005".
        keys.SendKey = FormatDateTime("yyyymmddhhnnss", Now());
        // Signed with the same culture that goes into the address; the two must agree, so both
        // come from keys.Culture.
        keys.Signature = ViewSignature(jobNumber, keys.Culture);
        // Checked before the address is built, so without a signature no request is sent and no
        // browser opens.
        if (keys.Signature.empty()) {
            ShowErrorText(failedOpen);
            return;
        }
        const std::string address = WebReportAddress(site, keys);
        try {
            // The full address is requested once just to see whether the site answers. The reply
            // is not used, and the browser loads the page itself afterwards.
            HttpGet(address, WebSiteTimeoutSeconds);
        } catch (const EHttpError&) {
            ShowErrorText(GetLangText(LanguageClass, "sFailedWebSite", false, "web报表网址配置不正确或无法访问！")
                          + "\r" + MsgTexts);
            return;
        }
        try {
            // When the browser object cannot be created or one of its calls raises, the address
            // goes to the system's default handler instead.
            OpenInBrowser(address);
        } catch (const std::exception&) {
            ShellExecute("open", address);
        }
    } catch (const std::exception&) {
        // Catches what the inner handlers do not, such as a failing signature call.
        ShowErrorText(failedOpen);
    }
}

void TfrmBaseRpt::OpenInBrowser(const std::string& address)
{
    TObjectHolder browser{CreateOleObject(BrowserProgId)};
    OleSet(browser.Object, "Visible", Variant(true));
    OleSet(browser.Object, "left", Variant(0));
    OleSet(browser.Object, "top", Variant(0));
    OleSet(browser.Object, "height", Variant(720));
    OleSet(browser.Object, "width", Variant(1024));
    OleSet(browser.Object, "menubar", Variant(0));
    OleSet(browser.Object, "addressbar", Variant(0));
    OleSet(browser.Object, "toolbar", Variant(0));
    // Comes last, so the window has its size and bars set before the page loads. An exception in
    // these calls reaches OpenOnWebSite, which then falls back to the shell.
    OleInvoke(browser.Object, "Navigate", {Variant(address)});
}

} // namespace kv
