/*
 * Gives report forms their common behaviour: opening with a host's parameters, connecting to the
 * report server, keyboard rules, run requests and messages. OpenWithParams resets the form's
 * state, obtains helper objects from Manager, reads the program's name and connects. Later steps
 * depend on what earlier ones stored, above all ModuleFileName, CompanyID, DbName and ProgramCode.
 * Problems are gathered in MsgCodes and MsgTexts, and a recorded code also keeps the form from
 * connecting. A run request fills or checks the conditions and may then press btnOk by itself.
 * Several operations do nothing here and only mark points in these sequences.
 */
#include "forms/BaseGene.h"

#include "controls/DBLabel.h"
#include "controls/ExtPage.h"
#include "controls/F2Button.h"
#include "controls/KvProps.h"
#include "controls/KvRadioGroup.h"
#include "controls/SelectPnl.h"
#include "forms/BaseGeneU.h"
#include "platform/net/SocketConnection.h"
#include "platform/ole/ComObj.h"
#include "platform/ole/Dispatch.h"
#include "platform/os/FormatSettings.h"
#include "platform/os/Shell.h"
#include "platform/os/StrUtils.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DB.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"
#include "support/LibStrs.h"
#include "support/TessaroINI.h"

#include <exception>

namespace kv {

namespace {

// The comma expression registers the class while the module's static data is initialised and then
// yields true as the value of the constant.
const bool registered = (RegisterClass<TfrmBaseGene>(), true);

constexpr const char* VersionTextOfForm = "870401-0.00.00";
constexpr const char* ManagerProgId = "VarlenWorkCenter.Manager";
constexpr const char* LanguageClass = "TfrmBaseGene";
constexpr std::uint8_t LookupWindowFlag = 4;
constexpr int HintHidePauseOfForm = 500000;

/// What a form opened standalone takes as its host's parameters.
Variant StandaloneParameters()
{
    // The order is the one OpenSteps reads: user, company, database, host window, host data. The
    // window 0 means there is no host to repaint.
    return VarArrayOf({Variant("ADMIN"), Variant("DEMO"), Variant("DEMO"), Variant(0), Variant("STANDALONE")});
}

/// The high bound of a one-dimensional array, -1 for anything else.
int HighBoundOfList(const Variant& value)
{
    // The -1 makes the tests for optional elements in OpenSteps fail, so something that is no list
    // counts as having none of them.
    return VarArrayDimCount(value) == 1 ? VarArrayHighBound(value, 1) : -1;
}

/// Element index of a run request part, or ERunRequestError naming what is missing.
const Variant& RequestElement(const Variant& list, int index, const char* what)
{
    // The dimension count is tested first, because the bounds of dimension 1 mean something only
    // for a one-dimensional array. A plain value in place of a list therefore ends in the same
    // named error as a list that is too short.
    if (VarArrayDimCount(list) != 1 || index < VarArrayLowBound(list, 1) || index > VarArrayHighBound(list, 1))
        throw ERunRequestError(std::string("The run request has no ") + what);
    return list[index];
}

std::vector<Variant> ArgumentVariants(const std::vector<std::string>& args)
{
    return std::vector<Variant>(args.begin(), args.end());
}

/// The arguments as texts for a message that could not be formatted; a value without a text
/// counts as empty.
std::vector<std::string> ArgumentTexts(const std::vector<Variant>& args)
{
    std::vector<std::string> texts;
    for (const Variant& arg : args) {
        try {
            texts.push_back(VarToStr(arg));
        } catch (const std::exception&) {
            // The empty entry keeps the following arguments at their positions in the message.
            texts.emplace_back();
        }
    }
    return texts;
}

// Selects the fields that PrepareDataSets gives converting handlers; fields of other types get
// only a converted label.
bool IsTextField(const TField& field)
{
    const TFieldType type = field.DataType();
    return type == ftString || type == ftMemo || type == ftFixedChar || type == ftWideString;
}

/// The windowed child of parent with that tab order, or nullptr.
TWinControl* ChildAtTabOrder(const TWinControl& parent, int tabOrder)
{
    for (int i = 0; i < parent.ControlCount(); ++i)
        if (auto* child = qobject_cast<TWinControl*>(parent.Controls(i)); child && child->TabOrder() == tabOrder)
            return child;
    return nullptr;
}

/// The object the manager hands out by that operation; unassigned when the call fails or the
/// answer is no object.
Variant ObjectFromManager(const Variant& manager, const char* operation)
{
    try {
        // A dispatch value can still hold a null pointer, so both tests are needed before the
        // answer counts as an object.
        const Variant answer = OleInvoke(manager, operation);
        return answer.IsDispatch() && answer.AsDispatch() ? answer : Variant();
    } catch (const std::exception&) {
        return Variant();
    }
}

// Accepts nullptr and controls that cannot take the focus, and then does nothing, so callers need
// not test first.
void FocusWhenPossible(TWinControl* control)
{
    if (control && control->CanFocus())
        control->SetFocus();
}

} // namespace

TfrmBaseGene::TfrmBaseGene(TComponent* AOwner) : TKVForm(AOwner) {}

TfrmBaseGene::~TfrmBaseGene() = default;

void TfrmBaseGene::AfterConstruction()
{
    TKVForm::AfterConstruction();
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* button = qobject_cast<TF2Button*>(Components(i)))
            button->SetFlat(true);
}

// ---- Creation, module file and opening ------------------------------------------------------

void TfrmBaseGene::FormCreate(TObject* Sender)
{
    TKVForm::FormCreate(Sender);
    if (GetSysCodePage() == "950") {
        // The settings are copied, changed and written back whole, so the date separator returns
        // to the locale's while the other formats stay as they were.
        TFormatSettings settings = FormatSettings();
        settings.DateSeparator = LocaleFormatSettings().DateSeparator;
        SetFormatSettings(settings);
    }
    Application->SetHintHidePause(HintHidePauseOfForm);
    VersionText = VersionTextOfForm;
    CompanyID.clear();
    ProgramCode.clear();
    ProgramName.clear();
    RequiredFields.clear();
    DateFields.clear();
    YearMonthFields.clear();
    // The methods are named as text, so the compiler does not notice when one of them is renamed.
    OnDateFieldEnter = TNotifyEvent(this, "DateFieldEnter");
    OnDateFieldExit = TNotifyEvent(this, "DateFieldExit");
    OnRequiredExit = TNotifyEvent(this, "RequiredExit");
    CheckFailed = false;
    SystemPageReady = false;
    QuietChecks = false;
    LastFocused = this;
    ShowResultMsgs = true;
    PrepareDataSets();
    DateEnvList.Clear();
}

// The path has to be known before the form opens, since the program code is derived from it. A
// library module is only recorded here and needs a separate call of OpenWithParams; any other
// module opens at once with the standalone parameters.
void TfrmBaseGene::SetModuleFileName(const std::string& path)
{
    ModuleFileName = path;
    if (!IsLibraryModule())
        OpenWithParams(StandaloneParameters());
}

bool TfrmBaseGene::IsLibraryModule() const { return IsLibraryModuleFile(ModuleFileName); }

bool TfrmBaseGene::IsBeingDestroyed() const { return ComponentState().testFlag(csDestroying); }

bool TfrmBaseGene::OpenWithParams(const Variant& params)
{
    // A filled CompanyID marks the form as opened. FormCreate clears it and OpenSteps sets it, so
    // a second call returns false and leaves the running form untouched. An attempt that fails
    // after CompanyID was set cannot be repeated either.
    if (!CompanyID.empty())
        return false;
    try {
        return OpenSteps(params);
    } catch (const std::exception& error) {
        RecordError(error.what());
        return false;
    }
}

bool TfrmBaseGene::OpenSteps(const Variant& params)
{
    SysInfo.Clear();
    PageAdvanceControls.clear();
    SavedColors.Clear();
    RequiredHookList.Clear();
    DateHookList.Clear();
    LookupWindow = Variant();
    Validator = Variant();
    Counter = Variant();
    CondOffset = 1;
    // Codes left from earlier would make ConnectToReportServer give up, as it does not connect
    // while MsgCodes holds anything. A message reported during this opening has the same effect.
    MsgCodes.clear();
    MsgTexts.clear();
    edPrintDate->SetText("");
    RunRequestData = Null();
    RequestHasValues = true;
    AutoRun = false;

    const int high = HighBoundOfList(params);
    HostWindow = high >= 3 ? static_cast<HWND>(params[3].AsInt64()) : 0;
    if (high >= 4) {
        HostData = params[4];
    } else {
        ReportMessage("E;000038");
        RequestClose();
    }
    Hide();
    UserID = params[0].AsString();
    CompanyID = params[1].AsString();
    DbName = params[2].AsString();
    // CompanyID and DbName must be set by now: the system parameters are asked for by company and
    // the program's record by database.
    InitEnvironment();
    // ProgramCode is derived inside InitEnvironment, so this test cannot come earlier.
    if (!FormBelongsToProgram(Name(), ProgramCode)) {
        ReportMessage("E;000036");
        RequestClose();
        return true;
    }
    if (!ConnectToReportServer()) {
        ReportMessage("E;000006");
        RequestClose();
        return false;
    }
    return true;
}

// The close message is queued, so the step that asked for it can finish first. Closing frees the
// form (see FormClose), and doing that at once would destroy it under the running method.
void TfrmBaseGene::RequestClose() { QueueMessage(WM_CLOSE, 0, 0); }

// The order matters. CreateHelpers supplies the Validator that InitDefaults uses to read the
// program's record, and InitDefaults sets the LookupFlags that CreateLookupWindow tests. With the
// value 0 set there, no lookup window is requested.
void TfrmBaseGene::InitEnvironment()
{
    SavedColors.Clear();
    RecordControlColors(*this);
    CreateHelpers();
    InitDefaults();
    CreateLookupWindow();
}

// Walks the control tree and stores each colour as a "name=colour" line. A selection panel is
// stored as three lines with dotted names, such as "pnl.edBegin=255".
void TfrmBaseGene::RecordControlColors(TWinControl& parent)
{
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* control = parent.Controls(i);
        if (auto* panel = qobject_cast<TSelectPanel*>(control)) {
            SavedColors.Add(panel->Name() + ".edBegin=" + IntToStr(panel->edBegin->Color()));
            SavedColors.Add(panel->Name() + ".edFinal=" + IntToStr(panel->edFinal->Color()));
            SavedColors.Add(panel->Name() + ".ListBox=" + IntToStr(panel->ListBox->Color()));
            // The panel's inner controls are already stored under its name, so the walk does not
            // go into it.
            continue;
        }
        if (HasProp(control, "Color"))
            SavedColors.Add(control->Name() + "=" + IntToStr(GetPropOrd(control, "Color")));
        auto* container = qobject_cast<TWinControl*>(control);
        // A spin edit's own colour is recorded above, but its inner parts are not visited.
        if (container && !qobject_cast<TSpinEdit*>(control))
            RecordControlColors(*container);
    }
}

void TfrmBaseGene::CreateHelpers()
{
    // A library module keeps the Manager it already has; any other module creates its own. If that
    // fails the form goes on without one, and GetMessageText then builds a substitute text.
    if (!IsLibraryModule()) {
        try {
            Manager = CreateOleObject(ManagerProgId);
        } catch (const std::exception&) {
            Manager = Variant();
        }
    }
    // The Counter must exist before LoadSysInfo, which calls it. If loading fails, the Counter is
    // dropped and the opening continues without it.
    Counter = ObjectFromManager(Manager, "Com_Counter");
    try {
        LoadSysInfo();
        CompanyName = SysInfo.Values("KVC002");
    } catch (const std::exception&) {
        Counter = Variant();
    }
    Validator = ObjectFromManager(Manager, "Com_Validator");
}

void TfrmBaseGene::LoadSysInfo()
{
    std::vector<Variant> args{Variant(CompanyID)};
    const Variant info = OleInvoke(Counter, "GetSysInfo", args);
    SysInfo.Clear();
    // No answer is not an error; SysInfo just stays empty.
    if (info.IsEmpty() || info.IsNull())
        return;
    if (VarArrayDimCount(info) != 2)
        throw EVariantError("The system parameters are not a table of names and values");
    // The rows follow the array's own bounds, while the columns are fixed: 0 is the name and 1 the
    // value. A row KVC002, DEMO is stored as "KVC002=DEMO", the form in which Values finds it by
    // name.
    for (int row = VarArrayLowBound(info, 1); row <= VarArrayHighBound(info, 1); ++row)
        SysInfo.Add(VarToStr(info(row, 0)) + "=" + VarToStr(info(row, 1)));
}

void TfrmBaseGene::CreateLookupWindow()
{
    if (LookupFlags & LookupWindowFlag)
        LookupWindow = ObjectFromManager(Manager, "Com_F2Window");
}

void TfrmBaseGene::InitDefaults()
{
    DateFields = "edPrintDate";
    ReportType = "R";
    EnvCount = 9;
    LookupFlags = 0;
    // The code comes first because the next two lines use it. For a program code ABCR01 the
    // server's name becomes "ABCR01S.Class1".
    ProgramCode = ProgramCodeOf(ModuleFileName, !IsLibraryModule());
    ServerProgID = ProgramCode + "S.Class1";
    ReadProgramMaster();
    SetCondCount(0);
}

void TfrmBaseGene::ReadProgramMaster()
{
    try {
        try {
            OleSet(Validator, "BaseLimited", Variant(BaseLimited));
        } catch (const std::exception&) {
            // The restriction is the validator's concern; the lookup goes on without it.
        }
        // CheckValue hands the found row back in the last element, which is read as args[4] below.
        // The arguments therefore have to be a named vector that outlives the call.
        std::vector<Variant> args{Variant("ADMMB"), Variant("01"), Variant(DbName),
                                  KvConverter->RevertDBValue(VarArrayOf({Variant(ProgramCode)})), Variant()};
        ProgramName.clear();
        // A program that is not found leaves the name empty and WantLog as it was. A failed call
        // is treated differently: the program code then serves as the name and logging is off.
        if (!OleInvoke(Validator, "CheckValue", args).AsBoolean())
            return;
        const Variant row = CaptionsConverted() ? ConvertDBText(args[4]) : args[4];
        ProgramName = VarToStr(row[0]);
        WantLog = VarToStr(row[4]) == "Y";
        // On UI code page 437 the name in element 7 replaces the one in element 0. The bound is
        // tested first, so a shorter row keeps element 0.
        if (VarArrayHighBound(row, 1) >= 7 && GetUICodePage() == "437")
            ProgramName = VarToStr(row[7]);
    } catch (const std::exception&) {
        ProgramName = ProgramCode;
        WantLog = false;
    }
}

void TfrmBaseGene::SetCondCount(int n) { CondCount = n + (CondOffset >= CondCount ? CondOffset : 0); }

bool TfrmBaseGene::ConnectToReportServer()
{
    try {
        MainMidas->Close();
        if (!MsgCodes.empty())
            return false;
        const TTessaroIniC configuration;
        // The first index chooses the kind of value, 0 for the host and 1 for the port, and the
        // second the server, of which only the first is used. If the table lacks these elements,
        // the connection keeps the host and port it has.
        const Variant& servers = configuration.Servers();
        if (VarArrayDimCount(servers) == 2 && VarArrayLowBound(servers, 1) <= 0 && VarArrayHighBound(servers, 1) >= 1
            && VarArrayLowBound(servers, 2) <= 0 && VarArrayHighBound(servers, 2) >= 0) {
            MainMidas->SetHost(VarToStr(servers(0, 0)));
            MainMidas->SetObjectBroker(nullptr);
            MainMidas->SetPort(servers(1, 0).AsInteger());
        }
        // The base version of this step sets nothing, so the server name must come from elsewhere;
        // without one there is nothing to connect to.
        ConfigureConnection(MainMidas);
        if (MainMidas->ServerName().empty())
            return false;
        ConnectToServerObject();
        // A connection that opened but delivered no object counts as a failure.
        return AppServer.IsDispatch();
    } catch (const std::exception& error) {
        RecordError(error.what());
        return false;
    }
}

void TfrmBaseGene::ConnectToServerObject()
{
    AppServer = Variant();
    MainMidas->Close();
    // For a local host the server object is created directly and the socket stays closed.
    // LocalServer remembers this for FormDestroy, which then leaves the connection alone.
    LocalServer = IsLocalHost(MainMidas->Host());
    if (LocalServer) {
        AppServer = CreateOleObject(MainMidas->ServerName());
        MainMidas->SetAppServer(AppServer);
        return;
    }
    MainMidas->Open();
    if (MainMidas->Connected())
        AppServer = MainMidas->AppServer();
}

void TfrmBaseGene::PrepareDataSets()
{
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* dataSet = qobject_cast<TClientDataSet*>(Components(i));
        if (!dataSet)
            continue;
        dataSet->DisableControls();
        for (int f = 0; f < dataSet->FieldCount(); ++f) {
            TField* field = dataSet->Fields(f);
            field->SetDisplayLabel(KvConverter->ConvertUIValue(Variant(field->DisplayLabel())).AsString());
            if (!IsTextField(*field))
                continue;
            // A handler the form has already assigned is kept. The two default handlers belong
            // together: text is converted for display and converted back when it is entered, so
            // the field keeps its own encoding.
            if (!field->OnGetText.Assigned())
                field->OnGetText = TFieldGetTextEvent([this](TField* sender, std::string& text, bool) {
                    text = KvConverter->ConvertUIValue(Variant(sender->AsString())).AsString();
                });
            if (!field->OnSetText.Assigned())
                field->OnSetText = TFieldSetTextEvent([this](TField* sender, const std::string& text) {
                    sender->SetAsString(KvConverter->RevertUIValue(Variant(text)).AsString());
                });
        }
        dataSet->EnableControls();
    }
}

// ---- Showing, pages and the system page -----------------------------------------------------

void TfrmBaseGene::FormShow(TObject* Sender)
{
    TKVForm::FormShow(Sender);
    SetCaptionFromProgram(false);
    if (pgOption->PageCount() > 0) {
        pgOption->SetActivePage(pgOption->Pages(0));
        pgOptionChange(pgOption);
    }
    ConvertCaptions();
    TListColumns* columns = lstCondition->Columns();
    // Without this, showing the form again would add the two columns a second time.
    columns->Clear();
    TListColumn* name = columns->Add();
    name->SetCaption(GetLangText(LanguageClass, "sProjectName", true, "方案名称"));
    name->SetAlignment(taRightJustify);
    name->SetWidth(-2);
    TListColumn* created = columns->Add();
    created->SetCaption(GetLangText(LanguageClass, "sCreateTime", true, "创建时间"));
    created->SetAlignment(taLeftJustify);
    created->SetWidth(-2);
    LoadPlanList();
}

void TfrmBaseGene::SetCaptionFromProgram(bool withExeNote)
{
    std::string name = ProgramName;
    if (withExeNote)
        name += GetLangText(LanguageClass, "sExeVer", true, "[您现在运行的是Exe版本!]");
    SetCaption(name + "[" + CompanyName + "]");
}

void TfrmBaseGene::pgOptionChange(TObject*)
{
    TTabSheet* page = pgOption->ActivePage();
    if (!page)
        return;
    // Tab orders are tried upward from 0 and the search ends at the first number no child has, so
    // a gap hides the controls behind it. Disabled controls are passed over, and the first enabled
    // one ends the search.
    for (int tabOrder = 0;; ++tabOrder) {
        TWinControl* control = ChildAtTabOrder(*page, tabOrder);
        if (!control)
            return;
        if (!control->Enabled())
            continue;
        // The panel itself is not the input; the focus goes to its first edit field or, without a
        // range, to its list box.
        if (auto* panel = qobject_cast<TSelectPanel*>(control))
            control = panel->IsRangeInput() ? static_cast<TWinControl*>(panel->edBegin) : panel->ListBox;
        FocusWhenPossible(control);
        return;
    }
}

// Runs the exit check of the active control before the page changes and refuses the change if the
// check sets CheckFailed or throws. During the check QuietChecks holds back every dialog that is
// not an error.
void TfrmBaseGene::pgOptionChanging(TObject*, bool& AllowChange)
{
    QuietChecks = true;
    CheckFailed = false;
    try {
        if (TWinControl* active = ActiveControl()) {
            TWinControl* checked = active;
            // An edit field inside a selection panel is checked through the panel, whose exit
            // handler covers the whole condition.
            if (auto* panel = qobject_cast<TSelectPanel*>(active->Owner()); panel && qobject_cast<TCustomEdit*>(active))
                checked = panel;
            checked->OnExit(checked);
        }
    } catch (const std::exception& error) {
        // The flag is reset on this path too; left set, it would silence later messages that are
        // not errors.
        QuietChecks = false;
        AllowChange = false;
        ShowErrorOf(error);
        return;
    }
    QuietChecks = false;
    AllowChange = !CheckFailed;
}

void TfrmBaseGene::tsOption2Show(TObject*)
{
    // The layout is done once, when the page is first shown; FormCreate resets the flag.
    if (SystemPageReady)
        return;
    InitSystemPage();
    SystemPageReady = true;
}

void TfrmBaseGene::InitSystemPage()
{
    tsOption2->SetFont(Font());
    // The size is set after the font, because assigning the form's font would replace it.
    tsOption2->Font()->SetSize(9);
    if (Height() < 110)
        SetHeight(110);
    if (Width() < 315)
        SetWidth(315);
    lblToday->SetAutoSize(true);
    lblToday->SetLeft(8);
    lblToday->SetTop(12);
    edPrintDate->SetBounds(60, 8, 85, edPrintDate->Height());
    btnPrintDate->SetAutoAlign(true);
}

// ---- Keyboard -------------------------------------------------------------------------------

void TfrmBaseGene::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift)
{
    // Forgets a character still waiting from an earlier key, so that FormKeyPress cannot swallow a
    // later one by mistake.
    consumedChar_ = 0;
    try {
        const bool ctrl = Shift.testFlag(ssCtrl);
        switch (Key) {
        case VK_ESCAPE:
            ConsumeKey(Key, '\x1b');
            Close();
            break;
        case VK_F1:
            ShowHelp();
            break;
        case VK_F2:
            LookupKey(VK_F2, ActiveControl());
            break;
        case 'V':
            // The comparison is exact: with Shift held as well, the combination does nothing.
            if (Shift == (TShiftState(ssCtrl) | ssAlt))
                ShellExecute("properties", ModuleFileName);
            break;
        case VK_TAB:
            if (ctrl) {
                ConsumeKey(Key, '\t');
                pgOption->SelectNextPage(!Shift.testFlag(ssShift));
            }
            break;
        case VK_PRIOR:
        case VK_NEXT:
            if (ctrl) {
                // The direction must be read first, because ConsumeKey sets Key to 0. These keys
                // type no character, hence the 0 passed to it.
                const bool forward = Key == VK_NEXT;
                ConsumeKey(Key, 0);
                pgOption->SelectNextPage(forward);
            }
            break;
        case VK_RETURN:
            HandleEnter(Key);
            break;
        default:
            break;
        }
    } catch (const std::exception& error) {
        ShowErrorOf(error);
    }
}

void TfrmBaseGene::FormKeyPress(TObject*, char& Key)
{
    // A key the keyboard rules consumed still types its character (the platform's rule); it
    // is swallowed here.
    if (consumedChar_ != 0 && Key == consumedChar_)
        Key = 0;
    consumedChar_ = 0;
}

// Setting the key to 0 ends its handling here. The typed character is remembered because it
// arrives separately in FormKeyPress.
void TfrmBaseGene::ConsumeKey(uint16_t& key, char typed)
{
    key = 0;
    consumedChar_ = typed;
}

// Enter moves on instead of being typed: to the next cell in a grid, to the next page from a
// control listed in PageAdvanceControls, otherwise to the next control.
void TfrmBaseGene::HandleEnter(uint16_t& key)
{
    TWinControl* active = ActiveControl();
    if (!active)
        return;
    if (auto* grid = qobject_cast<TCustomGrid*>(active)) {
        ConsumeKey(key, '\r');
        MoveInGrid(*grid);
        return;
    }
    auto* memo = qobject_cast<TMemo*>(active);
    if (IsPageAdvanceControl(PageAdvanceControlOf(active))) {
        // Y counts from 0, so Enter still breaks the line on the first two lines of a memo and
        // moves on from the third. The test further down, Y < 2, draws the same limit.
        if (memo && memo->CaretPos().Y + 1 < 3)
            return;
        ConsumeKey(key, '\r');
        // On the last page the key is consumed all the same, and the focus stays where it is.
        if (!OnLastPage())
            pgOption->SelectNextPage(true);
        return;
    }
    if (memo && memo->CaretPos().Y < 2)
        return;
    ConsumeKey(key, '\r');
    SelectNext(active, true, true);
}

// Moves right, and from the last column to the first unfixed cell of the next row. In a grid of 3
// columns with 1 fixed, Enter in column 2 leads to column 1 one row down.
void TfrmBaseGene::MoveInGrid(TCustomGrid& grid)
{
    if (grid.Col() < grid.ColCount() - 1) {
        grid.SetCol(grid.Col() + 1);
        return;
    }
    // The row has to be added before the move, or the new position would lie outside the grid.
    if (grid.Row() == grid.RowCount() - 1)
        grid.SetRowCount(grid.RowCount() + 1);
    grid.SetCol(grid.FixedCols());
    grid.SetRow(grid.Row() + 1);
}

// Finds the control under which the active one would be listed. The panel's final field and list
// box stand for the panel, and a member of a radio group for its group. The begin field gives
// nullptr, because the final field still follows it.
TWinControl* TfrmBaseGene::PageAdvanceControlOf(TWinControl* control) const
{
    if (auto* panel = qobject_cast<TSelectPanel*>(control->Owner())) {
        if (control == panel->edFinal || control == panel->ListBox)
            return panel;
        if (control == panel->edBegin)
            return nullptr;
    }
    if (auto* group = qobject_cast<TKvRadioGroup*>(control->Parent()))
        return group;
    return control;
}

bool TfrmBaseGene::IsPageAdvanceControl(TWinControl* control) const
{
    if (!control)
        return false;
    // A listed control that was destroyed has become null in its QPointer and cannot match, since
    // control is not null here.
    for (const QPointer<TWinControl>& listed : PageAdvanceControls)
        if (listed == control)
            return true;
    return false;
}

// With three pages this is true from index 2 on.
bool TfrmBaseGene::OnLastPage() const { return pgOption->TabIndex() >= pgOption->TabCount() - 1; }

void TfrmBaseGene::ShowHelp()
{
    const std::string number = HelpNumberOf(ProgramCode);
    if (number.empty())
        return;
    OleInvoke(Manager, "CallHelp", {VarArrayOf({Variant(ProgramCode.substr(0, 3)), Variant(number)})});
}

void TfrmBaseGene::LookupKey(uint16_t, TWinControl* control)
{
    FocusWhenPossible(control);
    // The base knows a lookup only for the print date; for other controls it just moves the focus.
    if (control == edPrintDate)
        edPrintDate->SetText(PickDate(edPrintDate->Text()));
}

// Remembers the control that last received the focus, which ShowText returns to after an error.
// The lookup message carries a control pointer, so that control must still exist when the message
// arrives; it is answered here completely and not passed on.
void TfrmBaseGene::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case CM_FOCUSCHANGED:
        LastFocused = reinterpret_cast<TWinControl*>(message.LParam);
        break;
    case WM_KVLOOKUP:
        try {
            LookupKey(VK_F2, reinterpret_cast<TWinControl*>(message.LParam));
        } catch (const std::exception& error) {
            ShowErrorOf(error);
        }
        return;
    case WM_MOVE:
        RepaintHostWindow();
        break;
    default:
        break;
    }
    TKVForm::WndProc(message);
}

void TfrmBaseGene::RepaintHostWindow() const
{
    if (HostWindow != 0)
        RedrawWindow(HostWindow);
}

void TfrmBaseGene::FormResize(TObject*) { RepaintHostWindow(); }

// ---- Run requests and rights ----------------------------------------------------------------

void TfrmBaseGene::RunRequestHandler(const Variant& request)
{
    // The request is stored before it is examined, so RunRequestData also holds one that is
    // ignored or refused.
    RunRequestData = request;
    if (request.IsNull() || !request.IsArray())
        return;
    int mode = 0;
    try {
        mode = RequestElement(request, 0, "mode").AsInteger();
    } catch (const EVariantError&) {
        throw ERunRequestError("The mode of the run request is not a number");
    }
    ShowResultMsgs = mode == 0 || mode == 1;
    AutoRun = false;
    bool applied = false;
    const Variant& part = RequestElement(request, 1, "conditions");
    if (part.IsArray()) {
        RequestHasValues = RequestElement(part, 0, "flag telling whether its conditions are values").AsBoolean();
        const Variant& conditions = RequestElement(part, 1, "conditions");
        // Conditions flagged as values are only checked for naming usable controls. The others go
        // to ApplyRequestValues, whose base version applies nothing and returns false.
        if (conditions.IsArray())
            applied = RequestHasValues ? RequestNamesValidControls(conditions) : ApplyRequestValues(conditions);
    }
    // Nothing starts by itself with mode 0 or with conditions that were not accepted. Otherwise
    // modes 1 and 2 press btnOk below, and a mode above 2 goes to RunMode.
    AutoRun = applied && mode != 0;
    if (!CaptionsConverted()) {
        ConvertCaptions();
        if (GetSysCodePage() == "950") {
            ProgramName = KvConverter->GBToBIG5Text(ProgramName);
            SetCaptionFromProgram(!IsLibraryModule());
        }
    }
    if (mode > 2 && applied)
        RunMode(mode);
    else if (AutoRun)
        btnOk->Click();
}

bool TfrmBaseGene::RequestNamesValidControls(const Variant& conditions)
{
    bool valid = true;
    try {
        // The first element of the conditions is the list of entries, and element 1 of each entry
        // is the control's name. The loop stops at the first unusable name, and an entry of the
        // wrong shape ends in the catch with the same result.
        const Variant& names = conditions[VarArrayLowBound(conditions, 1)];
        for (int i = VarArrayLowBound(names, 1); valid && i <= VarArrayHighBound(names, 1); ++i) {
            const TComponent* component = FindComponent(VarToStr(names[i][1]));
            valid = component && HoldsRequestValue(component);
        }
    } catch (const std::exception&) {
        valid = false;
    }
    if (!valid)
        ReportMessage("W;000014");
    return valid;
}

// Selection panels and combo boxes qualify by class, any other component by having one of these
// four properties.
bool TfrmBaseGene::HoldsRequestValue(const TComponent* component) const
{
    if (qobject_cast<const TSelectPanel*>(component) || qobject_cast<const TCustomComboBox*>(component))
        return true;
    for (const char* property : {"ItemIndex", "Checked", "Text", "Lines"})
        if (HasProp(component, property))
            return true;
    return false;
}

void TfrmBaseGene::ReadUserRights(const Variant& rights)
{
    // The array may start at 0 or 1, but elements 1 to 5 must all exist, as they are read below
    // without further tests.
    if (VarArrayDimCount(rights) != 1 || VarArrayLowBound(rights, 1) > 1 || VarArrayHighBound(rights, 1) < 5)
        throw EVariantBadIndexError("The user's rights answer has no elements 1 to 5");
    std::string fields = VarToStr(rights[1]);
    // Each call takes the text up to the next comma and leaves the rest in fields, so the order of
    // these lines is the order of the fields in the answer.
    RightsGroup = SplitFirst(fields, ",");
    RightsAdministrator = SplitFirst(fields, ",") == "Y";
    RightsFromAllPrograms = SplitFirst(fields, ",") == "Y";
    RightsText = SplitFirst(fields, ",");
    RightsWorkCenter = SplitFirst(fields, ",");
    RightsValidUntil = SplitFirst(fields, ",");
    RightsUserName = VarToStr(rights[2]);
    RightsProgramName = VarToStr(rights[3]);
    // Only an 'N' at the position turns the right off; a text too short to reach it counts as
    // granted. "YYYYYYN" gives false for the seventh character and true for the eighth.
    RightChar7 = RightsText.size() < 7 || RightsText[6] != 'N';
    RightChar8 = RightsText.size() < 8 || RightsText[7] != 'N';
    BaseLimited = PackFields(VarToStr(rights[4]), rights[5]);
    // Comes last so that it finds all the values above already set.
    AfterRights();
}

// ---- Messages -------------------------------------------------------------------------------

std::string TfrmBaseGene::GetMessageText(const std::string& kind, const std::string& number)
{
    std::string text;
    // Without a Manager the text is put together from the kind and number, so there is still
    // something to show.
    if (Manager.IsDispatch() && Manager.AsDispatch())
        text = VarToStr(OleInvoke(Manager, "GetMessage", {Variant(kind), Variant(number)}));
    else
        text = "Can not Get Message\rType= " + kind + ", ID= " + number + " ";
    return VarToStr(ConvertDBText(Variant(text)));
}

void TfrmBaseGene::ReportMessage(const std::string& code)
{
    // Nothing is recorded or shown while the Cancel button has the focus, so leaving a form with
    // bad input does not bring up its checks' messages.
    if (ActiveControl() == btnCancel)
        return;
    if (code.empty()) {
        MsgCodes.clear();
        MsgTexts.clear();
        return;
    }
    // The code is recorded before the text is fetched, so it is kept even when the text cannot be
    // obtained. An empty code, handled above, clears both lists.
    MsgCodes += code + "; ";
    const TMessageCode parsed = ParseMessageCode(code);
    std::string text;
    std::string message;
    try {
        text = GetMessageText(parsed.Kind, parsed.Number);
        message = FormatMessage(text, ArgumentVariants(parsed.Args));
    } catch (const std::exception&) {
        message = UnformattedMessage(text, parsed.Args);
    }
    // The codes may repeat, but a text already contained in MsgTexts is not added again.
    if (MsgTexts.find(message) == std::string::npos)
        MsgTexts += message + "; ";
    if (parsed.Shown)
        ShowText(message, MessageDialogType(parsed.Kind), mbOK);
}

void TfrmBaseGene::RecordError(const std::string& text)
{
    if (ActiveControl() == btnCancel)
        return;
    const std::string trimmed = Trim(text);
    if (trimmed.empty()) {
        MsgCodes.clear();
        MsgTexts.clear();
        return;
    }
    // The number -1 stands for an error that has only a text. Unlike ReportMessage, this method
    // shows no dialog.
    MsgCodes += "E;-1; ";
    if (MsgTexts.find(trimmed) == std::string::npos)
        MsgTexts += trimmed + "; ";
}

int TfrmBaseGene::ShowCodedMessage(const std::string& kind, const std::string& number, TMsgDlgButtons buttons,
                                   const std::vector<Variant>& args)
{
    std::string text;
    std::string message;
    try {
        text = GetMessageText(kind, number);
        message = FormatMessage(text, args);
    } catch (const std::exception&) {
        message = UnformattedMessage(text, ArgumentTexts(args));
    }
    // Without a choice of buttons the kind of message decides them. The result is 0 when ShowText
    // holds the message back.
    return ShowText(message, MessageDialogType(kind), buttons ? buttons : MessageDialogButtons(kind));
}

int TfrmBaseGene::ShowText(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    if (QuietChecks && type != mtError)
        return 0;
    TForm* dialog = CreateMessageDialog(text, type, buttons);
    dialog->SetCaption(Caption());
    if (GetUICodePage() != "437")
        for (int i = 0; i < dialog->ComponentCount(); ++i)
            if (auto* button = qobject_cast<TButton*>(dialog->Components(i)))
                button->SetText(VarToStr(ConvertUIText(Variant(DialogButtonCaption(button->Name())))));
    TCodeConverter::ApplyModeFont(GetUIConvertMode(), *dialog->Font());
    const int result = ShowModalAndFree(dialog);
    if (TWinControl* active = ActiveControl())
        active->QueueMessage(WM_LBUTTONUP, 0, 0);
    // After an error the focus goes back to the control that had it last, so the input can be
    // corrected there.
    if (type == mtError)
        FocusWhenPossible(LastFocused);
    return result;
}

Variant TfrmBaseGene::ConvertUIText(const Variant& value) const { return KvConverter->ConvertUIValue(value); }

Variant TfrmBaseGene::ConvertDBText(const Variant& value) const { return KvConverter->ConvertDBValue(value); }

void TfrmBaseGene::ShowErrorOf(const std::exception& error) { ShowText(error.what(), mtError, mbOK); }

// ---- Buttons, closing -----------------------------------------------------------------------

void TfrmBaseGene::btnOkClick(TObject*) {}

void TfrmBaseGene::btnCancelClick(TObject*) { Close(); }

// Closing also frees the form, so nothing may use it afterwards.
void TfrmBaseGene::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

void TfrmBaseGene::FormDestroy(TObject*)
{
    SysInfo.Clear();
    PageAdvanceControls.clear();
    SavedColors.Clear();
    RequiredHookList.Clear();
    DateHookList.Clear();
    // The objects obtained from Manager are released before Manager itself, further down.
    LookupWindow = Variant();
    Validator = Variant();
    Counter = Variant();
    // With a local server the socket connection was not opened, so there is nothing to close.
    if (!LocalServer)
        MainMidas->Close();
    AppServer = Variant();
    Manager = Variant();
    DateEnvList.Clear();
}

// ---- Operations the base leaves neutral ---------------------------------------------------------

void TfrmBaseGene::ReservedA() {}
// The false keeps AutoRun off, so a request of this kind does not start a run in the base form.
bool TfrmBaseGene::ApplyRequestValues(const Variant&) { return false; }
void TfrmBaseGene::ReservedB() {}
void TfrmBaseGene::AfterRights() {}

void TfrmBaseGene::ConfigureConnection(TSocketConnection*) {}
bool TfrmBaseGene::RunMode(int) { return true; }

} // namespace kv
