#pragma once
// TfrmBaseOpt: the condition form that submits its conditions to the report server as a job.
// It adds to the system-options page the generation time (queued, at once, or at a chosen date
// and time) and the completion notice, the periodic-job page with the run time, the cycle mode,
// the cycle range and the date fields that move with every run, the OK button that sends the
// job with the report server's Request, the user's rights read from the server's GetPower, the
// required fields of its own pages kept apart from the module's, and the option property list
// that saved plans store (OptionProps).
//
// The job array sent: [environment 1..12, condition texts, condition values] and, for a
// periodic job, [..., period array, dynamic-field array]:
//   environment 9   the report type, in lower case for a periodic job
//               10  generation time: 0 queued, 1 at once, 2 at the run time of entry 11
//               11  the run date and time (now, unless chosen)
//               12  the notification document, or "" when no notice is asked for
//   period array    ["Y", "hh:mm", cycle, cycle range]
//     cycle         [0, days] | [1, [weeks, weekday 0 = Sunday]] | [2, [0, months, day]]
//                   | [2, [1, months, week 0-3 or 4 = last, weekday]] | [3, hours as a double]
//     range         [start, 0] | [start, 1, runs] | [start, 2, end], dates "YYYYMMDD"
//   dynamic fields  [count, entry 1, ...]; an entry's fields are separated by ETX (see
//                   DynamicFields) and end with the condition slot the entry moves.
//
// Where this form differs from the original on purpose:
// * A negative step of a cycle (days, weeks, months, runs), which the rule "not a non-zero
//   integer becomes 1" lets pass, is refused when the edit is left ("E;000005" with the
//   run-time texts) and becomes 1; a first run date with a month step below 1 is no date, so
//   its search always ends.
// * A periodic job whose next run can never come is refused when it is submitted, with a
//   clear message, instead of being sent: a count of runs below 1, an end date before the
//   start, or no first run before the end date.
// * The period page shows below its cycle settings the next five run dates with the condition
//   dates each of those runs will use once the dynamic fields are applied, kept up to date as
//   the schedule or a dynamic field is edited. To hold them the page makes the form at least
//   620 by 560 (instead of 538 by 424).
// * A periodic job whose dynamic fields cannot be applied to its condition values is not sent
//   (instead of being sent with an empty text for its values).
// * The initial notification document writes the user code as an XML attribute value, so that
//   a code with quotation marks or "&" keeps the document well formed.
// * A moving date's day count is enabled only while its row moves and its mode is "加/减".
// * The form does not override RunServerModule (the original's override only called the
//   inherited one).
// * The hidden notification-channel group of the system-options page, which nothing shows or
//   reads, is left out.
#include "controls/BtChkBox.h"
#include "controls/F2Button.h"
#include "forms/BaseGene.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Strings.h"

#include <cstdint>
#include <string>

namespace kv {

/// The separator of the fields of a dynamic-field entry.
inline constexpr char DynamicFieldSeparator = '\x03';

class TfrmBaseOpt : public TfrmBaseGene {
    Q_OBJECT
    // The system-options page.
    Q_PROPERTY(kv::TGroupBox* grpGenTime MEMBER grpGenTime DESIGNABLE false)
    Q_PROPERTY(kv::TRadioButton* rdoRealTime MEMBER rdoRealTime DESIGNABLE false)
    Q_PROPERTY(kv::TRadioButton* rdoQueue MEMBER rdoQueue DESIGNABLE false)
    Q_PROPERTY(kv::TRadioButton* rdoExceptTime MEMBER rdoExceptTime DESIGNABLE false)
    Q_PROPERTY(kv::TPanel* pnlTime MEMBER pnlTime DESIGNABLE false)
    Q_PROPERTY(kv::TMaskEdit* edDate MEMBER edDate DESIGNABLE false)
    Q_PROPERTY(kv::TF2Button* btnDate MEMBER btnDate DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* edHour MEMBER edHour DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblHour MEMBER lblHour DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* edMin MEMBER edMin DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblMin MEMBER lblMin DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* edSec MEMBER edSec DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblSec MEMBER lblSec DESIGNABLE false)
    Q_PROPERTY(kv::TCheckBox* chkNotify MEMBER chkNotify DESIGNABLE false)
    Q_PROPERTY(kv::TF2Button* btnNotify MEMBER btnNotify DESIGNABLE false)
    // The bottom panel.
    Q_PROPERTY(kv::TSpeedButton* btnSpd MEMBER btnSpd DESIGNABLE false)
    Q_PROPERTY(kv::TPopupMenu* pmOKExit MEMBER pmOKExit DESIGNABLE false)
    Q_PROPERTY(kv::TMenuItem* miOKExit MEMBER miOKExit DESIGNABLE false)
    Q_PROPERTY(kv::TMenuItem* miOKNoExit MEMBER miOKNoExit DESIGNABLE false)
    Q_PROPERTY(kv::TSpeedButton* btnPeriod MEMBER btnPeriod DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* btnOK01 MEMBER btnOK01 DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* btnOK02 MEMBER btnOK02 DESIGNABLE false)
    // The period page: run time and cycle mode.
    Q_PROPERTY(kv::TTabSheet* tsPeriodOption MEMBER tsPeriodOption DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod1 MEMBER lblPeriod1 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* sePeriodHour MEMBER sePeriodHour DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod2 MEMBER lblPeriod2 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* sePeriodMin MEMBER sePeriodMin DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod3 MEMBER lblPeriod3 DESIGNABLE false)
    Q_PROPERTY(kv::TGroupBox* gbCycleStyle MEMBER gbCycleStyle DESIGNABLE false)
    Q_PROPERTY(kv::TRadioButton* rdoEveryday MEMBER rdoEveryday DESIGNABLE false)
    Q_PROPERTY(kv::TRadioButton* rdoEveryWeek MEMBER rdoEveryWeek DESIGNABLE false)
    Q_PROPERTY(kv::TRadioButton* rdoEveryMonth MEMBER rdoEveryMonth DESIGNABLE false)
    Q_PROPERTY(kv::TRadioButton* rbEveryHour MEMBER rbEveryHour DESIGNABLE false)
    Q_PROPERTY(kv::TPanel* pnDay MEMBER pnDay DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod4 MEMBER lblPeriod4 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* meDay MEMBER meDay DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod5 MEMBER lblPeriod5 DESIGNABLE false)
    Q_PROPERTY(kv::TPanel* pnWeek MEMBER pnWeek DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod6 MEMBER lblPeriod6 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* meWeek MEMBER meWeek DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod7 MEMBER lblPeriod7 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cboDayofWeek MEMBER cboDayofWeek DESIGNABLE false)
    Q_PROPERTY(kv::TPanel* pnMonth MEMBER pnMonth DESIGNABLE false)
    Q_PROPERTY(kv::TRadioButton* rdomonth_1 MEMBER rdomonth_1 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* meMonth_M1 MEMBER meMonth_M1 DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod8 MEMBER lblPeriod8 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* meMonth_D MEMBER meMonth_D DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod9 MEMBER lblPeriod9 DESIGNABLE false)
    Q_PROPERTY(kv::TRadioButton* rdomonth_2 MEMBER rdomonth_2 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* meMonth_M2 MEMBER meMonth_M2 DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod10 MEMBER lblPeriod10 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cbo1Month_M2 MEMBER cbo1Month_M2 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cbo2Month_M2 MEMBER cbo2Month_M2 DESIGNABLE false)
    Q_PROPERTY(kv::TPanel* pnEveryHour MEMBER pnEveryHour DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblEveryHour MEMBER lblEveryHour DESIGNABLE false)
    Q_PROPERTY(kv::TEdit* edEveryHour MEMBER edEveryHour DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblEveryHourEx MEMBER lblEveryHourEx DESIGNABLE false)
    // The period page: cycle range.
    Q_PROPERTY(kv::TGroupBox* gbCycleRang MEMBER gbCycleRang DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod11 MEMBER lblPeriod11 DESIGNABLE false)
    Q_PROPERTY(kv::TMaskEdit* meStartDate MEMBER meStartDate DESIGNABLE false)
    Q_PROPERTY(kv::TF2Button* btnStartDate MEMBER btnStartDate DESIGNABLE false)
    Q_PROPERTY(kv::TRadioButton* rbCycleRang_1 MEMBER rbCycleRang_1 DESIGNABLE false)
    Q_PROPERTY(kv::TRadioButton* rbCycleRang_2 MEMBER rbCycleRang_2 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* meCycleRang_2 MEMBER meCycleRang_2 DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod12 MEMBER lblPeriod12 DESIGNABLE false)
    Q_PROPERTY(kv::TRadioButton* rbCycleRang_3 MEMBER rbCycleRang_3 DESIGNABLE false)
    Q_PROPERTY(kv::TMaskEdit* meEndDate MEMBER meEndDate DESIGNABLE false)
    Q_PROPERTY(kv::TF2Button* btnEndDate MEMBER btnEndDate DESIGNABLE false)
    // The period page: dynamic fields.
    Q_PROPERTY(kv::TGroupBox* gbDynamicFields MEMBER gbDynamicFields DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod13 MEMBER lblPeriod13 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cbocondition MEMBER cbocondition DESIGNABLE false)
    Q_PROPERTY(kv::TPanel* pnSp MEMBER pnSp DESIGNABLE false)
    Q_PROPERTY(kv::TBitCheckBox* spChangeDate_B MEMBER spChangeDate_B DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod17 MEMBER lblPeriod17 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* seDay_B1 MEMBER seDay_B1 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cboDay_B1 MEMBER cboDay_B1 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cboDay_B2 MEMBER cboDay_B2 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* seDay_B2 MEMBER seDay_B2 DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod18 MEMBER lblPeriod18 DESIGNABLE false)
    Q_PROPERTY(kv::TBitCheckBox* spChangeDate_E MEMBER spChangeDate_E DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod19 MEMBER lblPeriod19 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* seDay_E1 MEMBER seDay_E1 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cboDay_E1 MEMBER cboDay_E1 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cboDay_E2 MEMBER cboDay_E2 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* seDay_E2 MEMBER seDay_E2 DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod20 MEMBER lblPeriod20 DESIGNABLE false)
    Q_PROPERTY(kv::TPanel* pnEdit MEMBER pnEdit DESIGNABLE false)
    Q_PROPERTY(kv::TBitCheckBox* edChangeDate MEMBER edChangeDate DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod15 MEMBER lblPeriod15 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* seDay1 MEMBER seDay1 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cboDay1 MEMBER cboDay1 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cboDay2 MEMBER cboDay2 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* seDay2 MEMBER seDay2 DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblPeriod16 MEMBER lblPeriod16 DESIGNABLE false)
    // The period page: the coming runs.
    Q_PROPERTY(kv::TGroupBox* gbRunPreview MEMBER gbRunPreview DESIGNABLE false)
    Q_PROPERTY(kv::TListBox* lstRunPreview MEMBER lstRunPreview DESIGNABLE false)
public:
    explicit TfrmBaseOpt(TComponent* AOwner);
    ~TfrmBaseOpt() override;

    // ---- Overrides of the condition form's virtual operations, in their fixed order ----

    /// The base layout, then the generation-time group, the notice check box and its button;
    /// the form at least 340 by 275.
    void InitSystemPage() override;
    /// The base job, then, while the periodic mode is on, the period array and the dynamic
    /// fields, the condition values moved to the first run date. False, sending nothing, when
    /// the job can never run.
    bool BuildConditions() override;
    /// The base defaults; "edDate,meStartDate,meEndDate" in front of DateFields, EnvCount 12,
    /// the lookup window asked for.
    void InitDefaults() override;
    /// Merges the list with the kept part of the current one: the option pages' entries while
    /// a module sets its fields, the module's entries while the option pages set theirs
    /// (SettingOptionPageFields).
    void SetRequiredFields(const std::string& list) override;
    /// The base opening; then the user's rights, the period page hidden and PeriodPageFresh.
    bool OpenWithParams(const Variant& params) override;
    /// Entries 1 to 9 of the base, then 9 to 12: the report type, the generation time and run
    /// time, the notification document. False, with "E;000005" shown, for an unreadable run time.
    bool PutEnvironment(Variant& environment, int count) override;
    /// BuildOptionList; a form without options hides its plan pane.
    void AfterRights() override;
    /// The report server "ReportCounterS.dmReportCounter".
    void ConfigureConnection(TSocketConnection* connection) override;
    /// The base lookup; the run date, start and end dates take the date picked.
    void LookupKey(std::uint16_t key, TWinControl* control) override;

    // ---- New virtual operations, in their fixed order ----

    /// Asks the report server's GetPower for the user's rights on the program and reads them
    /// (ReadUserRights). A failing server raises.
    virtual void LoadUserRights();
    /// Readies the period page when the periodic mode goes on: the first time its defaults and
    /// the dynamic-field list, every time the start date today and the cycle mode's panel.
    virtual void PreparePeriodPage();
    /// CycleSpec from the chosen cycle mode.
    virtual void BuildCycleSpec();
    /// Writes the dynamic-field editor back into the selected entry of DynamicFields.
    virtual void StoreDynamicField();
    /// Appends to OptionProps an entry "name.property;" for every named control of the pages
    /// but the system-options and period pages, in page and tab order.
    virtual void BuildOptionList();

    // ---- Schedule and dynamic dates ----

    /// The first run ("YYYYMMDD") of a schedule starting on start ("YYYYMMDD") with the given
    /// cycle; empty for the hourly mode, a bad start or a bad cycle.
    std::string ComputeFirstRunDate(const std::string& start, const Variant& cycleSpec) const;
    /// The period array of the job from the page as it stands.
    Variant BuildPeriodArray();
    /// The dynamic-field array [count, entries...], each entry given the slots of the
    /// conditions naming its control (in DynamicFields too).
    Variant BuildDynamicFieldArray(const Variant& conditionTexts);
    /// The condition values with the dynamic fields applied for the run date firstRun; an
    /// empty text when an entry cannot be applied.
    Variant ApplyDynamicFields(const Variant& values, const Variant& periodArray, const Variant& dynamicFields,
                               const std::string& firstRun) const;
    /// The base date moved by count weeks (unit "0") or months, then by days (mode "0") or to
    /// the first (mode "1") or last day (mode "2") of that week or month; a year-month by count
    /// months. Empty for an empty base.
    std::string ShiftDate(const std::string& base, const std::string& count, const std::string& unit,
                          const std::string& mode, const std::string& days) const;
    /// The Sunday (mode "1") or Saturday (any other mode) of the week count weeks after base.
    std::string WeekEdge(const std::string& base, const std::string& count, const std::string& mode) const;
    /// This computer's name, at most 15 characters; "Unknown" when none can be read.
    std::string GetMachineName() const;

    // ---- Published handlers ----

    Q_INVOKABLE void FormCreate(kv::TObject* Sender) override;
    Q_INVOKABLE void FormShow(kv::TObject* Sender) override;
    Q_INVOKABLE void FormDestroy(kv::TObject* Sender) override;
    Q_INVOKABLE void btnOkClick(kv::TObject* Sender) override;
    Q_INVOKABLE void btnCancelClick(kv::TObject* Sender) override;
    Q_INVOKABLE void btnInsertClick(kv::TObject* Sender) override;
    Q_INVOKABLE void pgOptionChange(kv::TObject* Sender) override;
    Q_INVOKABLE virtual void btnSpdClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void miOKExitClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void miOKNoExitClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void rdoQueueClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void rdoExceptTimeClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void edDateEnter(kv::TObject* Sender);
    Q_INVOKABLE virtual void edDateExit(kv::TObject* Sender);
    Q_INVOKABLE virtual void chkNotifyClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void btnNotifyClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void btnPeriodClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void tsPeriodOptionShow(kv::TObject* Sender);
    Q_INVOKABLE virtual void sePeriodHourExit(kv::TObject* Sender);
    Q_INVOKABLE virtual void rdoEverydayClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void rdoEveryWeekClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void rdoEveryMonthClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void rbEveryHourClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void rdomonth_1Click(kv::TObject* Sender);
    Q_INVOKABLE virtual void rdomonth_2Click(kv::TObject* Sender);
    Q_INVOKABLE virtual void meDayExit(kv::TObject* Sender);
    Q_INVOKABLE virtual void meMonth_DExit(kv::TObject* Sender);
    Q_INVOKABLE virtual void edEveryHourExit(kv::TObject* Sender);
    Q_INVOKABLE virtual void edEveryHourKeyPress(kv::TObject* Sender, char& Key);
    Q_INVOKABLE virtual void rbCycleRang_1Click(kv::TObject* Sender);
    Q_INVOKABLE virtual void rbCycleRang_2Click(kv::TObject* Sender);
    Q_INVOKABLE virtual void rbCycleRang_3Click(kv::TObject* Sender);
    Q_INVOKABLE virtual void meCycleRang_2Change(kv::TObject* Sender);
    Q_INVOKABLE virtual void meEndDateChange(kv::TObject* Sender);
    Q_INVOKABLE virtual void meEndDateExit(kv::TObject* Sender);
    Q_INVOKABLE virtual void cboconditionChange(kv::TObject* Sender);
    Q_INVOKABLE virtual void spChangeDate_BClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void spChangeDate_EClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void edChangeDateClick(kv::TObject* Sender);
    Q_INVOKABLE virtual void cboDay_B2Change(kv::TObject* Sender);
    Q_INVOKABLE virtual void cboDay_E2Change(kv::TObject* Sender);
    Q_INVOKABLE virtual void cboDay2Change(kv::TObject* Sender);
    Q_INVOKABLE virtual void seDay_B1Enter(kv::TObject* Sender);
    Q_INVOKABLE virtual void seDay_B1Change(kv::TObject* Sender);
    Q_INVOKABLE virtual void seDay_B1Exit(kv::TObject* Sender);
    Q_INVOKABLE virtual void seDay1Enter(kv::TObject* Sender);
    Q_INVOKABLE virtual void seDay1Change(kv::TObject* Sender);
    /// Any edit of the schedule: the coming runs are shown again.
    Q_INVOKABLE virtual void ScheduleChange(kv::TObject* Sender);

    // ---- Components ----

    TGroupBox* grpGenTime = nullptr;
    TRadioButton* rdoRealTime = nullptr;
    TRadioButton* rdoQueue = nullptr;
    TRadioButton* rdoExceptTime = nullptr;
    TPanel* pnlTime = nullptr;
    TMaskEdit* edDate = nullptr;
    TF2Button* btnDate = nullptr;
    TSpinEdit* edHour = nullptr;
    TLabel* lblHour = nullptr;
    TSpinEdit* edMin = nullptr;
    TLabel* lblMin = nullptr;
    TSpinEdit* edSec = nullptr;
    TLabel* lblSec = nullptr;
    TCheckBox* chkNotify = nullptr;
    TF2Button* btnNotify = nullptr;
    TSpeedButton* btnSpd = nullptr;
    TPopupMenu* pmOKExit = nullptr;
    TMenuItem* miOKExit = nullptr;
    TMenuItem* miOKNoExit = nullptr;
    TSpeedButton* btnPeriod = nullptr;
    TBitBtn* btnOK01 = nullptr;
    TBitBtn* btnOK02 = nullptr;
    TTabSheet* tsPeriodOption = nullptr;
    TLabel* lblPeriod1 = nullptr;
    TSpinEdit* sePeriodHour = nullptr;
    TLabel* lblPeriod2 = nullptr;
    TSpinEdit* sePeriodMin = nullptr;
    TLabel* lblPeriod3 = nullptr;
    TGroupBox* gbCycleStyle = nullptr;
    TRadioButton* rdoEveryday = nullptr;
    TRadioButton* rdoEveryWeek = nullptr;
    TRadioButton* rdoEveryMonth = nullptr;
    TRadioButton* rbEveryHour = nullptr;
    TPanel* pnDay = nullptr;
    TLabel* lblPeriod4 = nullptr;
    TSpinEdit* meDay = nullptr;
    TLabel* lblPeriod5 = nullptr;
    TPanel* pnWeek = nullptr;
    TLabel* lblPeriod6 = nullptr;
    TSpinEdit* meWeek = nullptr;
    TLabel* lblPeriod7 = nullptr;
    TComboBox* cboDayofWeek = nullptr;
    TPanel* pnMonth = nullptr;
    TRadioButton* rdomonth_1 = nullptr;
    TSpinEdit* meMonth_M1 = nullptr;
    TLabel* lblPeriod8 = nullptr;
    TSpinEdit* meMonth_D = nullptr;
    TLabel* lblPeriod9 = nullptr;
    TRadioButton* rdomonth_2 = nullptr;
    TSpinEdit* meMonth_M2 = nullptr;
    TLabel* lblPeriod10 = nullptr;
    TComboBox* cbo1Month_M2 = nullptr;
    TComboBox* cbo2Month_M2 = nullptr;
    TPanel* pnEveryHour = nullptr;
    TLabel* lblEveryHour = nullptr;
    TEdit* edEveryHour = nullptr;
    TLabel* lblEveryHourEx = nullptr;
    TGroupBox* gbCycleRang = nullptr;
    TLabel* lblPeriod11 = nullptr;
    TMaskEdit* meStartDate = nullptr;
    TF2Button* btnStartDate = nullptr;
    TRadioButton* rbCycleRang_1 = nullptr;
    TRadioButton* rbCycleRang_2 = nullptr;
    TSpinEdit* meCycleRang_2 = nullptr;
    TLabel* lblPeriod12 = nullptr;
    TRadioButton* rbCycleRang_3 = nullptr;
    TMaskEdit* meEndDate = nullptr;
    TF2Button* btnEndDate = nullptr;
    TGroupBox* gbDynamicFields = nullptr;
    TLabel* lblPeriod13 = nullptr;
    TComboBox* cbocondition = nullptr;
    TPanel* pnSp = nullptr;
    TBitCheckBox* spChangeDate_B = nullptr;
    TLabel* lblPeriod17 = nullptr;
    TSpinEdit* seDay_B1 = nullptr;
    TComboBox* cboDay_B1 = nullptr;
    TComboBox* cboDay_B2 = nullptr;
    TSpinEdit* seDay_B2 = nullptr;
    TLabel* lblPeriod18 = nullptr;
    TBitCheckBox* spChangeDate_E = nullptr;
    TLabel* lblPeriod19 = nullptr;
    TSpinEdit* seDay_E1 = nullptr;
    TComboBox* cboDay_E1 = nullptr;
    TComboBox* cboDay_E2 = nullptr;
    TSpinEdit* seDay_E2 = nullptr;
    TLabel* lblPeriod20 = nullptr;
    TPanel* pnEdit = nullptr;
    TBitCheckBox* edChangeDate = nullptr;
    TLabel* lblPeriod15 = nullptr;
    TSpinEdit* seDay1 = nullptr;
    TComboBox* cboDay1 = nullptr;
    TComboBox* cboDay2 = nullptr;
    TSpinEdit* seDay2 = nullptr;
    TLabel* lblPeriod16 = nullptr;
    TGroupBox* gbRunPreview = nullptr;
    TListBox* lstRunPreview = nullptr;

    // ---- Fields ----

    /// One entry per date condition that may move with the runs, in the items' order of
    /// cbocondition; fields separated by DynamicFieldSeparator:
    ///   a selection panel  "0", name, begin moves "Y"/"N", count, unit, mode, days,
    ///                      end moves "Y"/"N", count, unit, mode, days, kind "D"/"M"
    ///   a single edit      "1", name, moves "Y"/"N", count, unit, mode, days, kind "D"/"M"
    /// units "0" week, "1" month; modes "0" plus/minus days, "1" first day, "2" last day. A job
    /// appends the condition slot the entry moves.
    TStringList DynamicFields;
    // The option pages' required fields in four parts: the list as it stood when the periodic
    // mode first went on, the run date, the cycle mode's fields and the range's.
    std::string RequiredSnapshot;
    std::string TimeFields;
    std::string CycleFields;
    std::string RangeFields;
    /// The cycle of the period array (see above).
    Variant CycleSpec;
    /// Set while the user edits the dynamic-field editor, so that its changes are stored.
    bool EditingDynamicField = false;
    /// True while a handler of the option pages sets their required fields.
    bool SettingOptionPageFields = false;
    /// True from opening until the period page is first prepared.
    bool PeriodPageFresh = false;
    /// The periodic job's first run ("YYYYMMDD"), computed while the environment is filled.
    std::string FirstRunDate;
    /// Whether the form closes after an accepted job.
    bool CloseAfterOk = true;
    /// The notification document sent with the job while chkNotify is checked.
    std::string NotifyXml;
    // The portal settings the recipients dialog is given.
    std::string PortalServiceUrl;
    std::string PortalStartup;

private:
    // Required fields of the option pages.
    void SetOptionPageFields(bool withSnapshot, bool withSchedule);
    bool IsOnOptionPages(TWinControl* control) const;
    // The period page.
    void ShowCyclePanel(TPanel* panel, int left, int top);
    void ApplyCycleModeClick();
    bool RefuseNegativeStep(TCustomEdit& step);
    bool CheckNextRunCanCome();
    std::string ScheduleFault(const Variant& periodArray) const;
    // The dynamic fields.
    void BuildDynamicFieldList();
    void AddDynamicField(const std::string& name, const std::string& kind);
    std::string DynamicFieldKind(int index) const;
    void ApplyRowCheck(TBitCheckBox* check, TSpinEdit* count, TComboBox* unit, TComboBox* mode, TSpinEdit* days,
                       bool endRow);
    // The coming runs.
    void UpdateRunPreview();
    void PreviewConditions(Variant& values, Variant& fields);
    void AddPreviewConditions(TStrings& lines, const Variant& values);
    // The option property list.
    void ListOptionControls(TWinControl& parent);
    // Submission.
    bool ReadRunTime(Variant& environment);
};

} // namespace kv
