#pragma once
// TfrmBaseGene: the report-condition window every module form descends from. It takes the
// host's parameter array [user, company, database, host window, host value], checks that the
// module file belongs to the form, obtains the manager's counter, validator and lookup window,
// reads the program master, connects MainMidas to the report server (or creates the server on
// this machine for the address "127.0.0.1"), shows the condition pages beside the saved-plan
// pane, handles the keyboard, relays the host's run requests and keeps the result the
// controller hands back to the host when the form goes. Business messages are coded
// ("E;000038") and resolved through the manager; everything reported while the form is open is
// kept in MsgCodes and MsgTexts.
//
// The form's life: created hidden, given its module file (SetModuleFileName), opened once
// (OpenWithParams), shown, closed; closing always frees it. Close requests made while opening
// are posted, so the opener returns first.
//
// Descendants plug in through the virtual operations below, kept in their fixed order; each
// override calls the inherited one first and stops when it reports failure.
//
// Where this form differs from the original on purpose:
// * Standalone (not opened from a library module), the form opens itself with five parameters
//   (test user, company and database, no host window and a host value), not three: three
//   would always fail the host-value check, so standalone mode could never open.
// * A connection refused because messages were already logged while opening does not show
//   those messages a second time; the user has just seen them, and "E;000006" follows.
// * A message code with more than ten arguments keeps the tail, separators included, in the
//   tenth argument instead of losing it; a coded dialog whose text and arguments do not format
//   shows the text with its arguments appended, as reported messages do.
// * The lists the form keeps (SysInfo, SavedColors, the hook lists, PageAdvanceControls) live as
//   long as the form and are emptied when it opens, so nothing reads a list that does not exist.
// * The plan list gets its view style back also when loading it fails, so that a failing
//   server does not leave the pane in the simple list style.
// * RunServerModule always frees the server module after the run (the original kept it loaded on
//   one old system), and a failure the module raised stays in the message log when the module's
//   own message is empty, instead of being emptied away with it.
// * A stored plan that gives a number for a property of an enumerated type does not fit the
//   screen ("R;200235"): plans store such values by name, and a number may name no value.
#include "controls/DBLabel.h"
#include "controls/ExtPage.h"
#include "controls/F2Button.h"
#include "forms/KVForm.h"
#include "platform/net/SocketConnection.h"
#include "platform/ole/Variant.h"
#include "platform/os/Exception.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DB.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Strings.h"

#include <QtCore/QPointer>

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TCustomGrid;
class TSelectPanel;

/// A run request that does not have the shape [mode, [has values, conditions]].
class ERunRequestError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "ERunRequestError"; }
};

class TfrmBaseGene : public TKVForm {
    Q_OBJECT
    Q_PROPERTY(kv::TExtPageControl* pgOption MEMBER pgOption DESIGNABLE false)
    Q_PROPERTY(kv::TTabSheet* tsOption1 MEMBER tsOption1 DESIGNABLE false)
    Q_PROPERTY(kv::TTabSheet* tsOption2 MEMBER tsOption2 DESIGNABLE false)
    Q_PROPERTY(kv::TDBLabel* lblToday MEMBER lblToday DESIGNABLE false)
    Q_PROPERTY(kv::TMaskEdit* edPrintDate MEMBER edPrintDate DESIGNABLE false)
    Q_PROPERTY(kv::TF2Button* btnPrintDate MEMBER btnPrintDate DESIGNABLE false)
    Q_PROPERTY(kv::TSplitter* Splitter1 MEMBER Splitter1 DESIGNABLE false)
    Q_PROPERTY(kv::TPanel* Panel1 MEMBER Panel1 DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* btnOk MEMBER btnOk DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* btnCancel MEMBER btnCancel DESIGNABLE false)
    Q_PROPERTY(kv::TPanel* pnlCondition MEMBER pnlCondition DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblCondition MEMBER lblCondition DESIGNABLE false)
    Q_PROPERTY(kv::TToolBar* ToolBar1 MEMBER ToolBar1 DESIGNABLE false)
    Q_PROPERTY(kv::TToolButton* btnInsert MEMBER btnInsert DESIGNABLE false)
    Q_PROPERTY(kv::TToolButton* btnOpen MEMBER btnOpen DESIGNABLE false)
    Q_PROPERTY(kv::TToolButton* btnDelete MEMBER btnDelete DESIGNABLE false)
    Q_PROPERTY(kv::TToolButton* ToolButton1 MEMBER ToolButton1 DESIGNABLE false)
    Q_PROPERTY(kv::TListView* lstCondition MEMBER lstCondition DESIGNABLE false)
    Q_PROPERTY(kv::TPopupMenu* muOperation MEMBER muOperation DESIGNABLE false)
    Q_PROPERTY(kv::TMenuItem* miOpen MEMBER miOpen DESIGNABLE false)
    Q_PROPERTY(kv::TMenuItem* miDelete MEMBER miDelete DESIGNABLE false)
    Q_PROPERTY(kv::TPopupMenu* mnList MEMBER mnList DESIGNABLE false)
    Q_PROPERTY(kv::TMenuItem* miViewIcon MEMBER miViewIcon DESIGNABLE false)
    Q_PROPERTY(kv::TMenuItem* miViewSmallIcon MEMBER miViewSmallIcon DESIGNABLE false)
    Q_PROPERTY(kv::TMenuItem* miViewList MEMBER miViewList DESIGNABLE false)
    Q_PROPERTY(kv::TMenuItem* miViewReport MEMBER miViewReport DESIGNABLE false)
    Q_PROPERTY(kv::TSocketConnection* MainMidas MEMBER MainMidas DESIGNABLE false)
    Q_PROPERTY(kv::TSimpleObjectBroker* ObjBroker MEMBER ObjBroker DESIGNABLE false)
    Q_PROPERTY(kv::TClientDataSet* ClientDataSet1 MEMBER ClientDataSet1 DESIGNABLE false)
    Q_PROPERTY(kv::TImageList* ImageList1 MEMBER ImageList1 DESIGNABLE false)
    Q_PROPERTY(kv::TImageList* ImageList2 MEMBER ImageList2 DESIGNABLE false)
    Q_PROPERTY(kv::TNotifyEvent OnDateFieldEnter MEMBER OnDateFieldEnter)
    Q_PROPERTY(kv::TNotifyEvent OnDateFieldExit MEMBER OnDateFieldExit)
    Q_PROPERTY(kv::TNotifyEvent OnRequiredExit MEMBER OnRequiredExit)
    Q_PROPERTY(bool WantLog MEMBER WantLog)
public:
    /// A hidden form; the controller creates it with no owner.
    explicit TfrmBaseGene(TComponent* AOwner);
    ~TfrmBaseGene() override;

    /// Reads the description and runs FormCreate, then makes the form's lookup buttons flat.
    void AfterConstruction() override;

    // ---- Virtual operations, in their fixed order ----

    /// Lays out the system page the first time it is shown: its font the form's at size 9, the
    /// form at least 315 by 110, the print date's label, edit and lookup button in one row.
    virtual void InitSystemPage();
    /// Builds Conditions = [environment, condition texts, condition values] from the class
    /// levels' PutEnvironment, PutConditionText and PutConditionInfo, checking each section's
    /// size and entries; false, with the reason shown, when nothing was built.
    virtual bool BuildConditions();
    /// The form's defaults: DateFields "edPrintDate", ReportType "R", EnvCount 9, LookupFlags 0,
    /// ProgramCode and ServerProgID from the module file, ProgramName and WantLog from the
    /// program master, and CondCount by SetCondCount(0).
    virtual void InitDefaults();
    /// Puts a phrase the user picks in the lookup window into control; nothing without a lookup
    /// window or when nothing was picked.
    virtual void FillPhrase(TWinControl* control);
    /// Replaces the list of required fields ("name[;flag[;part]]" items separated by ","): the
    /// colours of the old list's fields come back, the new ones turn light yellow, and the run
    /// buttons get the required-field guard in front of their own handlers.
    virtual void SetRequiredFields(const std::string& list);
    /// Runs the program's server module (program code + "S.DLL") on this machine: finds it in
    /// the server configuration's work folders, brings it up to date, loads it and hands its
    /// controller the call array; the module's message ends in the message log. False when no
    /// module could be found, updated or loaded, it has no controller, or its work raised.
    virtual bool RunServerModule(const std::string& requestText, const std::string& programCode,
                                 const std::string& extension, const std::string& company,
                                 const std::string& user, const std::string& serverProgId,
                                 const std::string& reportType, const std::string& database,
                                 const Variant& conditionValues, int runKind, const std::string& jobNumber);
    /// For every client data set of the form, with its controls held meanwhile: display labels
    /// converted for the interface, and text and memo fields without their own text handlers
    /// shown converted for the interface and stored converted back.
    virtual void PrepareDataSets();
    /// Records the controls' colours, obtains counter, system parameters and validator
    /// (CreateHelpers), sets the defaults (InitDefaults) and, when LookupFlags asks for it, the
    /// lookup window (CreateLookupWindow).
    virtual void InitEnvironment();
    /// Opens the form with the host parameter array; false when the form was open already, the
    /// server could not be reached or a step raised (its message is then in the message log).
    /// Failures are reported as coded messages and ask the form to close.
    virtual bool OpenWithParams(const Variant& params);
    virtual void ReservedA();
    /// Puts the condition values of this class level at index base index; the base puts the
    /// print date ("YYYYMMDD", or empty) last. False, with "E;000030" reported, when it raised.
    virtual bool PutConditionInfo(Variant& values, int index);
    /// Copies a run request's condition values into the controls; the base applies none: false.
    virtual bool ApplyRequestValues(const Variant& conditions);
    virtual void ReservedB();
    /// Fills the environment entries of this class level; the base fills 1 to 9: program code,
    /// EnvCount, CondCount, company, user, database, the time now, ServerProgID, report type.
    virtual bool PutEnvironment(Variant& environment, int count);
    /// Puts the condition texts [caption, component name] of this class level at index base
    /// index; the base puts the print date's last. False, with "E;000030" reported, when it raised.
    virtual bool PutConditionText(Variant& texts, int index);
    /// Runs after the user's rights have been read (ReadUserRights); the base does nothing.
    virtual void AfterRights();
    /// Asks the lookup window (F2GetData) for values of table by key kind: answer is what was
    /// chosen (a value, a row or rows), unassigned without a lookup window, on a failure or when
    /// nothing was chosen.
    virtual void GetLookupData(const std::string& table, const std::string& keyKind, const Variant& arguments,
                               const std::string& currentText, bool severalRows, Variant& answer);
    /// Runs just before MainMidas connects; descendants set the server name here.
    virtual void ConfigureConnection(TSocketConnection* connection);
    /// Saves, under the name, one value line per token ("control.property;") of the structure
    /// with the report server's InsertConTable, replacing a plan of that name when replace is
    /// true. False, showing nothing, when the server refuses or anything fails.
    virtual bool SavePlan(const std::string& structure, const std::string& planName, bool replace);
    /// Gives the controls named by the structure's tokens the values of the lines, in order;
    /// tokens naming no control of the form are passed over with their lines. False when a
    /// value cannot be applied; the controls set before it keep their new values.
    virtual bool LoadPlan(const std::string& structure, const std::string& values);
    /// Fills lstCondition with the user's plans of the program from ClientDataSet1, after the
    /// report server's LoadTable chose them. False, doing nothing, without a report server;
    /// a failing server or data set raises with its message.
    virtual bool LoadPlanList();
    /// Runs after a plan was opened; true.
    virtual bool AfterPlanOpened();
    /// Runs a run request's mode above 2; the base has nothing to run: true.
    virtual bool RunMode(int mode);
    /// Run before and after a saved plan sets control to value; the base does nothing.
    virtual void BeforePlanValue(TComponent* control, const std::string& value);
    virtual void AfterPlanValue(TComponent* control, const std::string& value);

    // ---- Operations descendants override without a fixed place ----

    /// The F2 action for control: focuses it when it can take the focus.
    virtual void LookupKey(std::uint16_t key, TWinControl* control);
    /// Standalone, the manager from "VarlenWorkCenter.Manager"; then the counter with the system
    /// parameters (CompanyName from "KVC002") and the validator. A failing step leaves its
    /// object unassigned.
    virtual void CreateHelpers();
    /// The lookup window from the manager when LookupFlags has bit value 4.
    virtual void CreateLookupWindow();

    // ---- Module file, program code, the host's run requests ----

    /// Stores the module file's full path; a file that is not a library module runs the form
    /// standalone, opening it at once with built-in parameters.
    void SetModuleFileName(const std::string& path);
    /// Whether ModuleFileName ends in ".so", ignoring case.
    bool IsLibraryModule() const;
    /// A run request R = [mode, [has values, conditions]]: mode 0 only fills, 1 runs with the
    /// completion dialog, 2 without it, above 2 goes to RunMode. Conditions with values are
    /// checked: every control named in element 1 of each entry of conditions[0] must exist and
    /// hold a value, else "W;000014" and nothing runs. Raises ERunRequestError for a request of
    /// another shape.
    void RunRequestHandler(const Variant& request);
    /// Reads the answer of the report server's GetPower: the rights text of element 1, the
    /// restriction of elements 4 and 5 as BaseLimited, then AfterRights. Raises
    /// EVariantBadIndexError, keeping nothing, for an answer without elements 1 to 5.
    void ReadUserRights(const Variant& rights);
    /// The rule that makes CondCount n plus the inherited entries: CondOffset is added while it
    /// is not smaller than the current CondCount.
    void SetCondCount(int n);
    /// Fills SysInfo with the counter's system parameters as name=value lines. Raises when the
    /// counter fails or answers anything but a two-dimensional array of names and values.
    void LoadSysInfo();
    /// Whether the form is being freed (the controller then leaves it alone).
    bool IsBeingDestroyed() const;

    // ---- Messages ----

    /// The manager's text for the message kind and number, converted as a database text;
    /// without a manager "Can not Get Message", a carriage return and "Type= <kind>, ID= <number> ".
    std::string GetMessageText(const std::string& kind, const std::string& number);
    /// Logs, resolves, formats and, for a positive number, shows the coded message in a box
    /// with OK. An empty code empties the log. Does nothing while btnCancel is active.
    void ReportMessage(const std::string& code);
    /// Logs a failure text without a dialog ("E;-1" in MsgCodes, the text once in MsgTexts). A
    /// blank text empties the log. Does nothing while btnCancel is active.
    void RecordError(const std::string& text);
    /// Resolves and formats a message and shows it with the kind's dialog type and, when
    /// buttons is empty, the kind's buttons; the pressed button. The log stays as it is.
    int ShowCodedMessage(const std::string& kind, const std::string& number, TMsgDlgButtons buttons,
                         const std::vector<Variant>& args);
    /// A modal message box captioned with the form's caption, its buttons named for the
    /// interface; the pressed button, or 0 when QuietChecks suppresses a box that is no error.
    /// Afterwards an error gives the focus back to LastFocused.
    int ShowText(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
    /// A text for the screen and a text from the server, converted as the configuration says.
    Variant ConvertUIText(const Variant& value) const;
    Variant ConvertDBText(const Variant& value) const;

    // ---- System parameters and date fields ----

    /// With an empty name, reloads SysInfo from the counter (nothing without one) and answers
    /// empty. Otherwise the parameter's value, empty when absent; the item category captions
    /// "SYS007" to "SYS010" answer a default caption when empty, other values come converted as
    /// server texts once the captions are converted.
    std::string GetSysParam(const std::string& name);
    /// The date format "Sys001" (1 when it is no number), kept in DateFormat.
    int GetDateFormat();
    /// The date separator "Sys002" ("/" when empty), kept in DateSeparator.
    std::string GetDateSeparator();
    /// A date typed in the company's format as "YYYYMMDD"; empty when blank; a text that cannot
    /// be read comes back trimmed (NormalizeDateText).
    std::string NormalizeDate(const std::string& text);
    /// A year and month typed in the company's format as "YYYYMM" (NormalizeYearMonthText).
    std::string NormalizeYearMonth(const std::string& text);
    /// Replaces the comma-separated list of date fields and hooks the date checks into their
    /// OnEnter and OnExit. Once a list is set, a new one without "edPrintDate" goes in front of
    /// the old one, so that the print date stays a date field.
    void SetDateFields(const std::string& list);
    /// The same for year-month fields, without the print-date rule.
    void SetYearMonthFields(const std::string& list);
    /// The date field's check: entering gives a selection panel or masked edit the date mask
    /// (a blank plain edit the blank template); leaving, every edit of it must be blank or a
    /// valid date, else "E;000005" is reported and the first invalid edit focused. False for an
    /// invalid value or a control that is not a selection panel, masked edit or edit.
    bool CheckDateField(TComponent* control, bool entering);
    /// The same for year-months: a blank field passes, a filled one must name a real month.
    bool CheckYearMonthField(TComponent* control, bool entering);
    /// The date picked in the lookup window for a field showing text, formatted in the company's
    /// format; text unchanged when nothing was picked or there is no lookup window.
    std::string PickDate(const std::string& text);
    /// The same showing year and month only.
    std::string PickYearMonth(const std::string& text);

    // ---- Lookups, validators and counters ----

    /// Looks up values for control, the begin edit, end edit or list of a selection panel, and
    /// writes them back: rows into the list (four columns unless allColumns), one value into an
    /// edit. A control outside a selection panel gets an error box.
    void LookupIntoPanel(TWinControl* control, const std::string& table, bool allColumns,
                         const std::string& currentText, const Variant& arguments, const std::string& keyKind);
    /// Writes the rows of a lookup answer as codes "<column 0 padded to 4><separator><column 1
    /// padded to 11>": into control when its panel shows the range, else as list items.
    void PutLookupCodes(TWinControl* control, const Variant& answer, const std::string& separator);
    /// Asks the validator's QueryData (query) or CheckValue for the keys; result is what it
    /// found. False without a validator, when nothing was found or on any failure.
    bool QueryValidator(const std::string& table, const std::string& keyKind, bool query, Variant& result,
                        const Variant& keys);
    /// Validates a typed code (index -2 queries). Empty or null keys pass. When nothing is found
    /// "E;000001;" (kind "E") or "W;000004;" (kind "W") is reported with the text of "I" "000008",
    /// any other kind stays silent, and the result is false; a pass empties the message log.
    /// value is element index of the row found, or the whole answer when index is outside it.
    bool CheckCode(const std::string& table, const std::string& keyKind, const std::string& messageKind, int index,
                   Variant& value, const Variant& keys);
    /// The counter's value for the name (upper-cased); unassigned without a counter or on a failure.
    Variant GetCounterValue(const std::string& name, const Variant& argument);

    // ---- Condition entries and required fields ----

    /// Puts a selection panel's entry at index: [#4, begin, end] for a range, [#5, row, ...] for
    /// a list, each row [text, sub-value, ...], the texts as they stand.
    void PutPanelValue(TSelectPanel* panel, Variant& entries, int index);
    /// Puts the range entry [#4, begin, end] of two dates at index, both as "YYYYMMDD" (blank
    /// stays empty) and in order when both are given.
    void PutDateRange(const std::string& beginText, const std::string& endText, int index, Variant& entries);
    /// The same for year-months, as "YYYYMM".
    void PutYearMonthRange(const std::string& beginText, const std::string& endText, int index, Variant& entries);
    /// As PutPanelValue with codes cleaned: under an edit mask a text loses the mask's literals,
    /// without one every separator, and is trimmed. Only a list row's text is cleaned; its
    /// sub-values (names and the like) go as they stand.
    void PutPanelCodes(TSelectPanel* panel, Variant& entries, const std::string& separator, int index);
    /// Reports "E;000037" for the first enforced required field that is empty, shows its page
    /// and focuses it: true. False when every required field is filled. A masked edit showing
    /// only its literals counts as empty, also as a selection panel's range edit.
    bool CheckRequiredFields();

    /// The date checks hooked into a date field's OnEnter and OnExit (OnDateFieldEnter,
    /// OnDateFieldExit): the field's check, then its own handler when the check passed.
    Q_INVOKABLE void DateFieldEnter(kv::TObject* Sender);
    Q_INVOKABLE void DateFieldExit(kv::TObject* Sender);
    /// The required-field guard hooked into the run buttons' OnClick (OnRequiredExit): the
    /// button's own handler runs only when no required field is empty.
    Q_INVOKABLE void RequiredExit(kv::TObject* Sender);

    // ---- Saved plans ----

    /// Shows the save-plan dialog offering the entries of dateFields but the last baseCount
    /// as variable dates: [plan name as typed, dateFields, replace flag], or three empty texts
    /// when the user cancelled.
    Variant ShowPlanDialog(const std::string& dateFields, int baseCount);
    /// Asks for a plan with ShowPlanDialog(DateFields, baseCount) and, given a name, saves
    /// OptionProps under it (SavePlan) and reloads the plan list, whether the save worked or
    /// not. The options form's btnInsertClick runs this once the base handler's exit checks
    /// passed.
    void SavePlanWithDialog(int baseCount);
    /// The value a date field of the open save-plan dialog saves: "YYYYMMDD" (a panel: begin,
    /// ETX, final), moved as its date-environment line says (ShiftDate); empty for a control
    /// without a line.
    std::string DateEnvValue(TComponent* control);

    // ---- Published handlers ----

    Q_INVOKABLE void FormCreate(kv::TObject* Sender) override;
    Q_INVOKABLE void FormShow(kv::TObject* Sender) override;
    Q_INVOKABLE virtual void FormClose(kv::TObject* Sender, kv::TCloseAction& Action);
    Q_INVOKABLE virtual void FormDestroy(kv::TObject* Sender);
    Q_INVOKABLE virtual void FormKeyDown(kv::TObject* Sender, uint16_t& Key, kv::TShiftState Shift);
    Q_INVOKABLE virtual void FormKeyPress(kv::TObject* Sender, char& Key);
    Q_INVOKABLE virtual void FormResize(kv::TObject* Sender);
    Q_INVOKABLE virtual void pgOptionChange(kv::TObject* Sender);
    Q_INVOKABLE virtual void pgOptionChanging(kv::TObject* Sender, bool& AllowChange);
    Q_INVOKABLE virtual void tsOption2Show(kv::TObject* Sender);
    Q_INVOKABLE virtual void btnOkClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void btnCancelClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void btnInsertClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void btnOpenClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void btnDeleteClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void ToolButton1Click(kv::TObject* Sender);
    Q_INVOKABLE virtual void ViewIconExecute(kv::TObject* Sender);
    Q_INVOKABLE virtual void ViewSmallIconExecute(kv::TObject* Sender);
    Q_INVOKABLE virtual void ViewListExecute(kv::TObject* Sender);
    Q_INVOKABLE virtual void ViewReportExecute(kv::TObject* Sender);
    Q_INVOKABLE virtual void lstConditionEdited(kv::TObject* Sender, kv::TListItem* Item, std::string& S);
    Q_INVOKABLE virtual void lstConditionKeyDown(kv::TObject* Sender, uint16_t& Key, kv::TShiftState Shift);

    // ---- Components ----

    TExtPageControl* pgOption = nullptr;
    TTabSheet* tsOption1 = nullptr;
    TTabSheet* tsOption2 = nullptr;
    TDBLabel* lblToday = nullptr;
    TMaskEdit* edPrintDate = nullptr;
    TF2Button* btnPrintDate = nullptr;
    TSplitter* Splitter1 = nullptr;
    TPanel* Panel1 = nullptr;
    TBitBtn* btnOk = nullptr;
    TBitBtn* btnCancel = nullptr;
    TPanel* pnlCondition = nullptr;
    TLabel* lblCondition = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TToolButton* btnInsert = nullptr;
    TToolButton* btnOpen = nullptr;
    TToolButton* btnDelete = nullptr;
    TToolButton* ToolButton1 = nullptr;
    TListView* lstCondition = nullptr;
    TPopupMenu* muOperation = nullptr;
    TMenuItem* miOpen = nullptr;
    TMenuItem* miDelete = nullptr;
    TPopupMenu* mnList = nullptr;
    TMenuItem* miViewIcon = nullptr;
    TMenuItem* miViewSmallIcon = nullptr;
    TMenuItem* miViewList = nullptr;
    TMenuItem* miViewReport = nullptr;
    TSocketConnection* MainMidas = nullptr;
    TSimpleObjectBroker* ObjBroker = nullptr;
    TClientDataSet* ClientDataSet1 = nullptr;
    TImageList* ImageList1 = nullptr;
    TImageList* ImageList2 = nullptr;

    // ---- Fields ----

    // The user's login context, from host parameters 0, 1 and 2; a non-empty CompanyID marks
    // an opened form.
    std::string UserID;
    std::string CompanyID;
    std::string DbName;
    /// Host parameter 3, or 0; asked to repaint whenever the form is resized or moved.
    HWND HostWindow = 0;
    /// Host parameter 4, stored only.
    Variant HostData;
    std::string ModuleFileName;
    /// Upper-case program code derived from ModuleFileName; ServerProgID is it + "S.Class1".
    std::string ProgramCode;
    std::string ServerProgID;
    /// The program master's name of the program; with CompanyName the window caption.
    std::string ProgramName;
    /// System parameter "KVC002".
    std::string CompanyName;
    /// One letter, "R" in the base.
    std::string ReportType;
    /// "870401-0.00.00".
    std::string VersionText;
    // The manager (from the controller, or made standalone), what it hands out, and the
    // report server object.
    Variant Manager;
    Variant Counter;
    Variant Validator;
    Variant LookupWindow;
    Variant AppServer;
    /// Bit value 4 asks for the lookup window.
    std::uint8_t LookupFlags = 0;
    /// Whether the report server runs on this machine.
    bool LocalServer = false;
    /// Whether the program master marks the program for logging.
    bool WantLog = false;
    /// Raised by PutConditionText, cleared by the report form before a run; handed to the
    /// server module.
    int DirectRun = 0;
    /// The integer the host environment supplies to the form, handed to the server module. The
    /// one host here is the work-centre shell, which always supplies 1.
    static constexpr int HostEnvironment = 1;
    /// Handed to the host when the form goes: 1 and the server's reply after an accepted
    /// request, 2 after a cancelled options form, 0 otherwise.
    std::int32_t ResultCode = 0;
    Variant ResultData;
    /// Whether an accepted request is reported in a dialog; a run request can turn it off.
    bool ShowResultMsgs = true;
    // The last run request, whether its conditions are control values, and whether it asks
    // for btnOk to be pressed.
    Variant RunRequestData;
    bool RequestHasValues = false;
    bool AutoRun = false;
    /// Controls at which Enter moves on to the next page.
    std::vector<QPointer<TWinControl>> PageAdvanceControls;
    /// The control that last received the focus; error boxes give it back.
    QPointer<TWinControl> LastFocused;
    /// While true only error boxes show.
    bool QuietChecks = false;
    /// Set by field checks; blocks page changes and plan saving.
    bool CheckFailed = false;
    bool SystemPageReady = false;
    /// System parameters, name=value lines.
    TStringList SysInfo;
    int DateFormat = 0;
    std::string DateSeparator;
    // Comma-separated component names.
    std::string DateFields;
    std::string YearMonthFields;
    std::string RequiredFields;
    /// Controls' colours, name=colour lines.
    TStringList SavedColors;
    // The controls' own handlers of the hooked events, by control and event name.
    TStringList RequiredHookList;
    TStringList DateHookList;
    int EnvCount = 0;
    int CondCount = 0;
    int CondOffset = 0;
    Variant Conditions;
    // The message log: every code reported, each followed by "; ", and every distinct text.
    std::string MsgCodes;
    std::string MsgTexts;
    /// Date fields offered while a plan is saved.
    TStringList DateEnvList;
    /// The option property list of saved plans.
    std::string OptionProps;
    // The user's rights, as ReadUserRights keeps them.
    std::string RightsGroup;
    bool RightsAdministrator = false;
    bool RightsFromAllPrograms = false;
    std::string RightsText;
    std::string RightsWorkCenter;
    std::string RightsValidUntil;
    std::string RightsUserName;
    std::string RightsProgramName;
    /// Character 7 and 8 of RightsText are not "N".
    bool RightChar7 = false;
    bool RightChar8 = false;
    /// The user's data restriction, handed to the validator.
    std::u16string BaseLimited;

    TNotifyEvent OnDateFieldEnter;
    TNotifyEvent OnDateFieldExit;
    TNotifyEvent OnRequiredExit;

protected:
    /// Records the focused control, runs lookup requests of the form's lookup buttons and asks
    /// the host window to repaint when the form moves.
    void WndProc(TMessage& message) override;

private:
    bool OpenSteps(const Variant& params);
    bool ConnectToReportServer();
    void ConnectToServerObject();
    void ReadProgramMaster();
    void RecordControlColors(TWinControl& parent);
    void RequestClose();
    void RepaintHostWindow() const;
    void SetCaptionFromProgram(bool withExeNote);
    bool RequestNamesValidControls(const Variant& conditions);
    bool HoldsRequestValue(const TComponent* component) const;
    void ShowHelp();
    void HandleEnter(uint16_t& key);
    void MoveInGrid(TCustomGrid& grid);
    TWinControl* PageAdvanceControlOf(TWinControl* control) const;
    bool IsPageAdvanceControl(TWinControl* control) const;
    bool OnLastPage() const;
    void ConsumeKey(uint16_t& key, char typed);
    void SetPlanListView(int viewStyle, TMenuItem* item);
    // Saved plans.
    Variant PlanKey(const std::string& name) const;
    std::string PlanValueLine(const std::string& token);
    std::string DateEnvText(const std::string& text);
    void ListPlanRecords();
    bool ApplyPlanValue(TComponent* control, const std::string& property, const std::string& line, bool& stop);
    void ApplyPanelValue(TSelectPanel* panel, const std::string& line);
    std::string PlanDateText(const std::string& ymd);
    void RenamePlan(TListItem* item, std::string& text);
    void ShowErrorOf(const std::exception& error);

    // Date fields.
    void HookDateFields(const std::string& list);
    void UnhookDateFields(const std::string& list);
    void RunDateFieldCheck(TObject* sender, bool entering);
    bool CheckDateKindField(TComponent* control, bool entering, bool yearMonth);
    bool IsValidYearMonthText(const std::string& text);
    std::string PickDay(const std::string& text, bool yearMonth);
    // Condition sections and required fields.
    bool SectionIsComplete(const Variant& section, int count, const char* captionKey, const char* captionDefault);
    void RestoreControlColors();
    void ColorRequiredField(TComponent* component, int part);
    void InstallRequiredGuard();
    bool IsEmptyRequiredField(TComponent* component) const;
    void ShowRequiredField(TComponent* component);
    // The event hooks: a control's own handler kept in a hook list under "<name>.<event>.Code"
    // and ".Data" while the form's handler stands in for it.
    void HookEvent(TStringList& hooks, TComponent* control, const std::string& event, const TMethod& handler);
    void UnhookEvent(TStringList& hooks, TComponent* control, const std::string& event);
    void CallHookedHandler(const TStringList& hooks, TObject* sender, const std::string& event);

    /// The character of a key the keyboard rules consumed in FormKeyDown, cleared when it
    /// arrives in FormKeyPress; 0 for none.
    char consumedChar_ = 0;
};

} // namespace kv
