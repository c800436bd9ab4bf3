#pragma once
// The options form as a module form uses it: a descendant with a year-month panel sp01, a date
// panel sp02, a single date edit edDue, a list cbo05, a check box chk06, a memo and an unnamed
// edit on the first page, whose class level puts the condition texts and values of sp01, sp02
// and edDue in front of the print date; and a fixture that opens it with the report server's
// double answering the user's rights, and the message texts the options form reports.
#include "GeneFixture.h"

#include "common/ScopedFormatSettings.h"
#include "controls/SelectPnl.h"
#include "forms/BaseOpt.h"
#include "platform/ui/StdCtrls.h"

#include <functional>
#include <string>

namespace opttest {

class TfrmOptTest : public kv::TfrmBaseOpt {
    Q_OBJECT
public:
    explicit TfrmOptTest(kv::TComponent* AOwner) : TfrmBaseOpt(AOwner) {}

    /// The description, then the module's controls unless WithoutModuleControls.
    void AfterConstruction() override;
    /// The base's, then "sp01" as year-month field, "sp02,edDue" as date fields and three
    /// condition entries of its own.
    void InitDefaults() override;
    bool PutConditionText(kv::Variant& texts, int index) override;
    bool PutConditionInfo(kv::Variant& values, int index) override;

    kv::TSelectPanel* sp01 = nullptr;
    kv::TSelectPanel* sp02 = nullptr;
    kv::TMaskEdit* edDue = nullptr;
    kv::TComboBox* cbo05 = nullptr;
    kv::TCheckBox* chk06 = nullptr;
    kv::TMemo* meNote = nullptr;
    kv::TEdit* unnamed = nullptr;

    /// A form without module controls and conditions, made before the description is read.
    static bool WithoutModuleControls;
};

class OptTest : public genetest::GeneTest {
protected:
    OptTest();
    ~OptTest() override;

    /// A new options form, prepared by prepare before it opens, opened with the host parameters.
    TfrmOptTest* OpenOptForm(const std::function<void(TfrmOptTest&)>& prepare = {});
    /// The form's period mode switched on as a click on btnPeriod does.
    void SwitchPeriodOn();
    /// The form's period mode switched off as a click on btnPeriod does.
    void SwitchPeriodOff();
    /// The only job the report server received, its texts made narrow again.
    kv::Variant SentJob() const;
    /// Today as "YYYYMMDD" and in the company's format ("YYYY/MM/DD").
    static std::string TodayYmd();
    static std::string Shown(const std::string& ymd);

    ScopedFormatSettings formatSettings;
    QPointer<TfrmOptTest> of;
};

/// The rights array GetPower answers: rights "YYYYYYNY", no restriction.
kv::Variant Rights();

} // namespace opttest
