#pragma once
// TfrmGeneCondition: the dialog that saves the condition form's values as a plan. It asks for
// the plan's name (refusing a blank one and asking before an existing plan of that name is
// replaced) and lets the user make some of the module's date fields variable: such a date is
// moved, at the moment the plan is saved, by whole weeks or months and then by days, or to the
// first or last day of that week or month.
//
// While the dialog is open, the condition form's DateEnvList holds one line per date field
// offered, its fields separated by ETX:
//   a selection panel  "0", name, begin variable "Y"/"N", begin count, unit, mode, day count,
//                      final variable "Y"/"N", final count, unit, mode, day count, "D"
//   a date edit        "1", name, variable "Y"/"N", count, unit, mode, day count, "D"
// Units are item indexes of "周" (week) and "月" (month); modes of "加/减" (add days),
// "第一天" (first day) and "最后一天" (last day). The condition form reads the lines when it
// composes the plan's values (TfrmBaseGene::DateEnvValue).
#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "forms/KVForm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"

#include <string>
#include <string_view>

namespace kv {

class TfrmBaseGene;

/// The separator of the fields of a date-environment line.
inline constexpr char DateEnvSeparator = '\x03';

/// The date V ("YYYYMMDD") moved as a variable date field moves: unit 0 (week) with mode 0 by
/// 7·N + D days, with mode 1 or 2 to the Sunday or the Saturday of the week (Sunday to
/// Saturday) holding V + 7·N days; unit 1 (month) to V moved by N months (the last day of a
/// shorter month standing in for a day it lacks), then with mode 0 by D days, with mode 1 or 2
/// to the first or the last day of that month. A year-month V ("YYYYMM", six characters or
/// fewer) moves by N months. The numbers are read as integers. A V that is no valid date or
/// year-month, an unknown unit or mode, or a result outside the years 1 to 9999 gives V
/// unchanged.
std::string ShiftDate(std::string_view value, std::string_view count, std::string_view unit, std::string_view mode,
                      std::string_view days);

class TfrmGeneCondition : public TKVForm {
    Q_OBJECT
    Q_PROPERTY(kv::TDBLabel* lblCondition MEMBER lblCondition DESIGNABLE false)
    Q_PROPERTY(kv::TEdit* edConName MEMBER edConName DESIGNABLE false)
    Q_PROPERTY(kv::TGroupBox* gbDateFields MEMBER gbDateFields DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblDateCondition MEMBER lblDateCondition DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cbodatecondition MEMBER cbodatecondition DESIGNABLE false)
    Q_PROPERTY(kv::TPanel* pnSp MEMBER pnSp DESIGNABLE false)
    Q_PROPERTY(kv::TBitCheckBox* spDate_B MEMBER spDate_B DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblRunDay_B MEMBER lblRunDay_B DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* seSetDay_B1 MEMBER seSetDay_B1 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cboSetDay_B1 MEMBER cboSetDay_B1 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cboSetDay_B2 MEMBER cboSetDay_B2 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* seSetDay_B2 MEMBER seSetDay_B2 DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblDay_B MEMBER lblDay_B DESIGNABLE false)
    Q_PROPERTY(kv::TBitCheckBox* spDate_E MEMBER spDate_E DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblRunDay_E MEMBER lblRunDay_E DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* seSetDay_E1 MEMBER seSetDay_E1 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cboSetDay_E1 MEMBER cboSetDay_E1 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cboSetDay_E2 MEMBER cboSetDay_E2 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* seSetDay_E2 MEMBER seSetDay_E2 DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblDay_E MEMBER lblDay_E DESIGNABLE false)
    Q_PROPERTY(kv::TPanel* pnEdit MEMBER pnEdit DESIGNABLE false)
    Q_PROPERTY(kv::TBitCheckBox* edSetDate MEMBER edSetDate DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblRunDay MEMBER lblRunDay DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* seSetDay1 MEMBER seSetDay1 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cboSetDay1 MEMBER cboSetDay1 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cboSetDay2 MEMBER cboSetDay2 DESIGNABLE false)
    Q_PROPERTY(kv::TSpinEdit* seSetDay2 MEMBER seSetDay2 DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblDay MEMBER lblDay DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* btnOk MEMBER btnOk DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* btnCancel MEMBER btnCancel DESIGNABLE false)
public:
    explicit TfrmGeneCondition(TComponent* AOwner);

    /// Readies the dialog for the condition form: its texts converted, the form's caption,
    /// the date fields offered (the entries of dateFieldList but the last baseDateCount) and no
    /// replacement asked for yet.
    void Prepare(TfrmBaseGene* conditionForm, const std::string& dateFieldList, int baseDateCount);

    /// The name as typed (not trimmed).
    std::string PlanName() const { return edConName->Text(); }
    const std::string& DateFieldList() const { return dateFieldList_; }
    /// Whether the user agreed to replace an existing plan of that name.
    bool ReplacePlan() const { return replacePlan_; }

    /// Rebuilds the condition form's DateEnvList and the field list from the form's date fields:
    /// a selection panel offers its caption, an edit the captions of the conditions naming it
    /// (else its own caption, its bound label's or its name). The date group is enabled only
    /// when something is offered.
    Q_INVOKABLE void SetDateEnv();

    Q_INVOKABLE void FormKeyPress(kv::TObject* Sender, char& Key);
    Q_INVOKABLE void btnOkClick(kv::TObject* Sender);
    Q_INVOKABLE void cbodateconditionChange(kv::TObject* Sender);
    Q_INVOKABLE void spDate_BClick(kv::TObject* Sender);
    Q_INVOKABLE void spDate_EClick(kv::TObject* Sender);
    Q_INVOKABLE void edSetDateClick(kv::TObject* Sender);
    Q_INVOKABLE void cboSetDay_B2Change(kv::TObject* Sender);
    Q_INVOKABLE void cboSetDay_E2Change(kv::TObject* Sender);
    Q_INVOKABLE void cboSetDay2Change(kv::TObject* Sender);
    /// Entering a count, unit or mode control: the user edits from now on.
    Q_INVOKABLE void SetDayEnter(kv::TObject* Sender);
    /// A count, unit or mode changed: written back while the user edits.
    Q_INVOKABLE void SetDayChange(kv::TObject* Sender);
    /// Leaving a count: anything but a non-zero integer becomes "0".
    Q_INVOKABLE void SetDayExit(kv::TObject* Sender);

    TDBLabel* lblCondition = nullptr;
    TEdit* edConName = nullptr;
    TGroupBox* gbDateFields = nullptr;
    TLabel* lblDateCondition = nullptr;
    TComboBox* cbodatecondition = nullptr;
    TPanel* pnSp = nullptr;
    TBitCheckBox* spDate_B = nullptr;
    TLabel* lblRunDay_B = nullptr;
    TSpinEdit* seSetDay_B1 = nullptr;
    TComboBox* cboSetDay_B1 = nullptr;
    TComboBox* cboSetDay_B2 = nullptr;
    TSpinEdit* seSetDay_B2 = nullptr;
    TLabel* lblDay_B = nullptr;
    TBitCheckBox* spDate_E = nullptr;
    TLabel* lblRunDay_E = nullptr;
    TSpinEdit* seSetDay_E1 = nullptr;
    TComboBox* cboSetDay_E1 = nullptr;
    TComboBox* cboSetDay_E2 = nullptr;
    TSpinEdit* seSetDay_E2 = nullptr;
    TLabel* lblDay_E = nullptr;
    TPanel* pnEdit = nullptr;
    TBitCheckBox* edSetDate = nullptr;
    TLabel* lblRunDay = nullptr;
    TSpinEdit* seSetDay1 = nullptr;
    TComboBox* cboSetDay1 = nullptr;
    TComboBox* cboSetDay2 = nullptr;
    TSpinEdit* seSetDay2 = nullptr;
    TLabel* lblDay = nullptr;
    TBitBtn* btnOk = nullptr;
    TBitBtn* btnCancel = nullptr;

private:
    /// One row of the dialog: its check box and count, unit, mode and day-count controls.
    struct TDateRow {
        TBitCheckBox* Variable;
        TSpinEdit* Count;
        TComboBox* Unit;
        TComboBox* Mode;
        TSpinEdit* Days;
    };
    TDateRow BeginRow() const { return {spDate_B, seSetDay_B1, cboSetDay_B1, cboSetDay_B2, seSetDay_B2}; }
    TDateRow FinalRow() const { return {spDate_E, seSetDay_E1, cboSetDay_E1, cboSetDay_E2, seSetDay_E2}; }
    TDateRow EditRow() const { return {edSetDate, seSetDay1, cboSetDay1, cboSetDay2, seSetDay2}; }

    void AddPanelLine(const std::string& caption, const std::string& name);
    void AddEditLines(const std::string& name, TComponent* control, const Variant& conditionTexts);
    std::string EditCaptionOf(TComponent* control) const;
    /// The rows' fields of a line: "Y"/"N", count, unit, mode, day count.
    static std::string RowFields(const TDateRow& row);
    /// Shows a line's fields from index first on in the row.
    void ShowRow(const TDateRow& row, const std::vector<std::string>& fields, std::size_t first);
    static void ApplyEnabling(const TDateRow& row);
    void ApplyMode(const TDateRow& row);
    /// Rebuilds the selected line from the controls.
    void WriteBack();

    TfrmBaseGene* conditionForm_ = nullptr;
    std::string dateFieldList_;
    int baseDateCount_ = 0;
    bool userEditing_ = false;
    bool replacePlan_ = false;
};

} // namespace kv
