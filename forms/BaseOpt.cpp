/*
 * Extends the condition form with run-time options, a drop-down OK button and saved plans; many
 * overrides run the base method first and then add to or replace its settings. Opening clears the
 * previous notification and run date, then asks the application server for the user's rights.
 * OptionProps collects the control properties a plan keeps. The run-time radio buttons set
 * TimeFields and rebuild the required fields of the option pages, with SettingOptionPageFields
 * telling SetRequiredFields which part of the shared list is being replaced.
 */
#include "forms/BaseOpt.h"

#include "controls/KvRadioGroup.h"
#include "controls/SelectPnl.h"
#include "platform/ole/Dispatch.h"
#include "platform/os/StrUtils.h"
#include "platform/os/SysInfo.h"
#include "platform/ui/ComCtrls.h"
#include "support/LibStrs.h"

#include <vector>

namespace kv {

namespace {

// The initializer runs when the program or library is loaded and registers the class before a form
// is created by name. The comma expression only supplies a value to initialize with.
const bool registered = (RegisterClass<TfrmBaseOpt>(), true);

constexpr const char* ReportServerName = "ReportCounterS.dmReportCounter";
constexpr const char* OptionDateFields = "edDate,meStartDate,meEndDate";
constexpr const char* RunDateField = "edDate";
constexpr int OptionEnvCount = 12;
constexpr std::uint8_t LookupWindowFlag = 4;
/// The date fields the base forms add after the module's own (edDate, meStartDate, meEndDate
/// and edPrintDate); plans offer only the ones before them.
constexpr int BaseDateFieldCount = 4;
constexpr std::size_t MachineNameLength = 15;

/// The property of a control that a saved plan keeps; empty for a control it does not keep.
std::string OptionSuffixOf(const TWinControl* control)
{
    if (qobject_cast<const TCustomEdit*>(control))
        return ".text";
    if (qobject_cast<const TCustomComboBox*>(control))
        return ".itemindex";
    if (qobject_cast<const TCheckBox*>(control) || qobject_cast<const TBitCheckBox*>(control)
        || qobject_cast<const TRadioButton*>(control))
        return ".checked";
    if (qobject_cast<const TSelectPanel*>(control))
        return ".style";
    if (qobject_cast<const TKvRadioGroup*>(control))
        return ".itemindex";
    return {};
}

// The walk starts at the parent, so a control does not lie within itself, and a null control gives
// false.
bool LiesWithin(const TControl* control, const TControl* container)
{
    for (const TControl* walk = control ? control->Parent() : nullptr; walk; walk = walk->Parent())
        if (walk == container)
            return true;
    return false;
}

} // namespace

TfrmBaseOpt::TfrmBaseOpt(TComponent* AOwner) : TfrmBaseGene(AOwner) {}

TfrmBaseOpt::~TfrmBaseOpt() = default;

// ---- Creation, opening, rights --------------------------------------------------------------

void TfrmBaseOpt::FormCreate(TObject* Sender)
{
    TfrmBaseGene::FormCreate(Sender);
    btnOk->SetGlyph(btnOK02->Glyph());
    edDate->SetText("");
    CloseAfterOk = true;
}

void TfrmBaseOpt::FormShow(TObject* Sender)
{
    TfrmBaseGene::FormShow(Sender);
    btnSpd->SetBounds(btnOk->Left() + btnOk->Width(), btnOk->Top(), btnSpd->Width(), btnOk->Height());
    btnSpd->SetVisible(true);
}

void TfrmBaseOpt::FormDestroy(TObject* Sender)
{
    TfrmBaseGene::FormDestroy(Sender);
    DynamicFields.Clear();
}

// Returns false without asking for rights when the base form cannot open. A standalone program
// shows the form here; a library module leaves that to others.
bool TfrmBaseOpt::OpenWithParams(const Variant& params)
{
    NotifyXml.clear();
    if (!TfrmBaseGene::OpenWithParams(params))
        return false;
    edDate->SetText("");
    LoadUserRights();
    if (!IsLibraryModule())
        Show();
    // The last page is visible only while the period button is down. The count check prevents an
    // index of -1 when there are no pages.
    if (pgOption->PageCount() > 0)
        pgOption->Pages(pgOption->PageCount() - 1)->SetTabVisible(btnPeriod->Down());
    PeriodPageFresh = true;
    return true;
}

// The server reads the request by position, so the order of the entries must stay. An exception
// from the call is not caught here and ends the opening.
void TfrmBaseOpt::LoadUserRights()
{
    const Variant request = VarArrayOf({Variant(DbName), Variant(UserID), Variant(ProgramCode), Variant("")});
    ReadUserRights(OleInvoke(AppServer, "GetPower", {request}));
}

void TfrmBaseOpt::AfterRights()
{
    TfrmBaseGene::AfterRights();
    BuildOptionList();
    // With no property to keep there are no conditions to show, so their panel is hidden.
    if (Trim(OptionProps).empty())
        pnlCondition->SetVisible(false);
}

void TfrmBaseOpt::InitDefaults()
{
    TfrmBaseGene::InitDefaults();
    SetDateFields(OptionDateFields);
    EnvCount = OptionEnvCount;
    LookupFlags = LookupWindowFlag;
}

void TfrmBaseOpt::ConfigureConnection(TSocketConnection* connection)
{
    TfrmBaseGene::ConfigureConnection(connection);
    // Set after the base method so that this report server name is the one that remains.
    connection->SetServerName(ReportServerName);
}

std::string TfrmBaseOpt::GetMachineName() const
{
    const std::string name = GetComputerName();
    return name.empty() ? std::string("Unknown") : name.substr(0, MachineNameLength);
}

// ---- The system-options page ----------------------------------------------------------------

void TfrmBaseOpt::InitSystemPage()
{
    TfrmBaseGene::InitSystemPage();
    // These are minimum sizes: a larger form keeps its own width and height.
    if (Width() < 340)
        SetWidth(340);
    if (Height() < 275)
        SetHeight(275);
    edPrintDate->SetTabOrder(0);
    // Fixed positions for the run-time controls. The radio buttons, edits and labels pass their
    // own width and height back, so only their place changes; the group and the time panel get new
    // sizes too.
    grpGenTime->SetBounds(8, 41, 220, 115);
    rdoRealTime->SetBounds(5, 12, rdoRealTime->Width(), rdoRealTime->Height());
    rdoQueue->SetBounds(5, 28, rdoQueue->Width(), rdoQueue->Height());
    rdoExceptTime->SetBounds(5, 43, rdoExceptTime->Width(), rdoExceptTime->Height());
    pnlTime->SetBounds(15, 60, 200, 50);
    edDate->SetBounds(1, 1, edDate->Width(), edDate->Height());
    edHour->SetBounds(1, 27, edHour->Width(), edHour->Height());
    edMin->SetBounds(64, 27, edMin->Width(), edMin->Height());
    edSec->SetBounds(130, 27, edSec->Width(), edSec->Height());
    lblHour->SetBounds(36, 32, lblHour->Width(), lblHour->Height());
    lblMin->SetBounds(100, 32, lblMin->Width(), lblMin->Height());
    lblSec->SetBounds(165, 32, lblSec->Width(), lblSec->Height());
    chkNotify->SetBounds(10, 162, chkNotify->Width(), chkNotify->Height());
    // With code page 437 the button stands 52 pixels further right, at 160 instead of 108.
    btnNotify->SetBounds(GetUICodePage() == "437" ? 160 : 108, 156, btnNotify->Width(), btnNotify->Height());
}

void TfrmBaseOpt::rdoQueueClick(TObject*)
{
    pnlTime->SetEnabled(false);
    // TimeFields must be emptied before SetOptionPageFields reads it; otherwise the run date would
    // remain required although its panel is disabled.
    TimeFields.clear();
    SetOptionPageFields(false, true);
}

void TfrmBaseOpt::rdoExceptTimeClick(TObject*)
{
    pnlTime->SetEnabled(true);
    // The run date becomes required along with its panel being enabled. The schedule fields join
    // in only while the period button is down, whereas the queue choice includes them regardless.
    TimeFields = RunDateField;
    SetOptionPageFields(false, btnPeriod->Down());
}

// The run date's own handlers: the date checks hooked in front of them do the work.
void TfrmBaseOpt::edDateEnter(TObject*) {}
void TfrmBaseOpt::edDateExit(TObject*) {}

void TfrmBaseOpt::LookupKey(std::uint16_t key, TWinControl* control)
{
    TfrmBaseGene::LookupKey(key, control);
    // After the base lookup, the three date edits take the result of PickDate, which starts from
    // their present text.
    for (TMaskEdit* dateEdit : {edDate, meStartDate, meEndDate})
        if (control == dateEdit)
            dateEdit->SetText(PickDate(dateEdit->Text()));
}

// ---- The OK menu, cancelling, saving a plan --------------------------------------------------

void TfrmBaseOpt::btnSpdClick(TObject*)
{
    // The menu needs screen coordinates; the point (0, height) is the button's lower left corner,
    // so the menu drops down right below it.
    const TPoint corner = btnOk->ClientToScreen(TPoint{0, btnOk->Height()});
    pmOKExit->Popup(corner.X, corner.Y);
}

void TfrmBaseOpt::miOKExitClick(TObject*)
{
    // Must be set before Click, which runs the OK handling at once. The choice then stays in force
    // for later clicks on the button.
    CloseAfterOk = true;
    btnOk->SetGlyph(btnOK02->Glyph());
    btnOk->Click();
}

void TfrmBaseOpt::miOKNoExitClick(TObject*)
{
    CloseAfterOk = false;
    btnOk->SetGlyph(btnOK02->Glyph());
    btnOk->Click();
}

void TfrmBaseOpt::btnCancelClick(TObject* Sender)
{
    TfrmBaseGene::btnCancelClick(Sender);
    // Assigned after the base handler so that 2 is the result that stands.
    ResultCode = 2;
}

void TfrmBaseOpt::btnInsertClick(TObject* Sender)
{
    TfrmBaseGene::btnInsertClick(Sender);
    // The base handler runs the checks first; a plan is not saved when they failed.
    if (CheckFailed)
        return;
    SavePlanWithDialog(BaseDateFieldCount);
}

// ---- The option property list ---------------------------------------------------------------

void TfrmBaseOpt::BuildOptionList()
{
    for (int i = 0; i < pgOption->PageCount(); ++i) {
        TTabSheet* page = pgOption->Pages(i);
        if (page != tsOption2 && page != tsPeriodOption)
            ListOptionControls(*page);
    }
}

void TfrmBaseOpt::ListOptionControls(TWinControl& parent)
{
    // Tab order lists a container before the controls inside it, which is why remembering the
    // latest selection panel is enough to skip its parts below.
    std::vector<TWinControl*> controls;
    parent.GetTabOrderList(controls);
    const TWinControl* panel = nullptr;
    for (TWinControl* control : controls) {
        // A selection panel is kept as one value; the controls inside it are its parts.
        if (panel && LiesWithin(control, panel))
            continue;
        if (qobject_cast<TSelectPanel*>(control))
            panel = control;
        // A memo is also a TCustomEdit and would get ".text", so it is left out before the suffix
        // is looked up. A nameless control could not be found again.
        if (control->Name().empty() || qobject_cast<TMemo*>(control))
            continue;
        const std::string suffix = OptionSuffixOf(control);
        if (!suffix.empty())
            OptionProps += control->Name() + suffix + ";";
    }
}

// ---- Required fields of the option pages ---------------------------------------------------

void TfrmBaseOpt::SetRequiredFields(const std::string& list)
{
    std::string kept;
    for (int i = 1; i <= CountFields(RequiredFields, ","); ++i) {
        std::string entry = GetField(RequiredFields, ",", i);
        const std::string name = Trim(SplitFirst(entry, ";"));
        const std::string flag = Trim(SplitFirst(entry, ";"));
        if (name.empty())
            continue;
        const std::size_t seen = kept.find(name);
        if (seen != std::string::npos && seen > 0 && kept[seen - 1] == ',')
            continue;
        auto* control = qobject_cast<TWinControl*>(FindComponent(name));
        if (!control)
            continue;
        const bool onOptionPages = IsOnOptionPages(control);
        if (SettingOptionPageFields && !onOptionPages)
            kept += "," + name + (flag.empty() ? std::string() : ";" + flag);
        else if (!SettingOptionPageFields && onOptionPages)
            kept += "," + name;
    }
    // Each kept entry brings its own leading comma, so "edDate" and ",edNo;N" join to
    // "edDate,edNo;N".
    TfrmBaseGene::SetRequiredFields(list + kept);
}

// Climbs to the nearest tab sheet, or to the outermost parent below the form when there is none,
// and compares that with the two option pages. A null control gives false.
bool TfrmBaseOpt::IsOnOptionPages(TWinControl* control) const
{
    const TControl* page = control;
    for (const TControl* walk = control; walk && walk != this; walk = walk->Parent()) {
        page = walk;
        if (qobject_cast<const TTabSheet*>(walk))
            break;
    }
    return page == tsOption2 || page == tsPeriodOption;
}

void TfrmBaseOpt::SetOptionPageFields(bool withSnapshot, bool withSchedule)
{
    std::string list;
    // Adds a comma after each part that is not empty. When TimeFields is empty the list ends in a
    // comma, and the resulting nameless item is skipped when the list is read.
    const auto add = [&list](const std::string& part) {
        if (!part.empty())
            list += part + ",";
    };
    if (withSnapshot)
        add(RequiredSnapshot);
    if (withSchedule) {
        add(CycleFields);
        add(RangeFields);
    }
    list += TimeFields;
    SettingOptionPageFields = true;
    try {
        SetRequiredFields(list);
    } catch (...) {
        // The flag must be reset on an exception too; otherwise the next ordinary
        // SetRequiredFields call would replace the wrong side of the list.
        SettingOptionPageFields = false;
        throw;
    }
    SettingOptionPageFields = false;
}

} // namespace kv
