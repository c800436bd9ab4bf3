/*
 * Builds the options form that the tests drive and opens it against the server doubles. The test
 * form's AfterConstruction creates the named controls that InitDefaults and both Put methods later
 * refer to, so all four consult the shared flag WithoutModuleControls. OptTest's constructor first
 * loads the rights and message texts into the doubles; OpenOptForm then creates, sets up, prepares
 * and opens the form in that order. SentJob reads back what the report server's double received.
 */
#include "OptFixture.h"

#include "platform/os/DateTime.h"
#include "support/LibStrs.h"

namespace opttest {

using namespace kv;

// Read while a form is being constructed, so a test must set it before OpenOptForm. Being static
// it outlives the form, and OptTest's destructor resets it for the next test.
bool TfrmOptTest::WithoutModuleControls = false;

namespace {

template <typename T>
T* AddControl(TfrmOptTest& form, const char* name, int top)
{
    auto* control = new T(&form);
    control->SetName(name);
    control->SetParent(form.tsOption1);
    control->SetTop(top);
    return control;
}

} // namespace

void TfrmOptTest::AfterConstruction()
{
    TfrmBaseOpt::AfterConstruction();
    if (WithoutModuleControls)
        return;
    sp01 = AddControl<TSelectPanel>(*this, "sp01", 8);
    sp01->SetText("选择成本年月");
    sp02 = AddControl<TSelectPanel>(*this, "sp02", 58);
    sp02->SetText("选择工单业务日期");
    edDue = AddControl<TMaskEdit>(*this, "edDue", 108);
    cbo05 = AddControl<TComboBox>(*this, "cbo05", 134);
    cbo05->Items()->Add("汇总");
    cbo05->Items()->Add("明细");
    chk06 = AddControl<TCheckBox>(*this, "chk06", 160);
    meNote = AddControl<TMemo>(*this, "meNote", 180);
    unnamed = AddControl<TEdit>(*this, "", 220);
}

void TfrmOptTest::InitDefaults()
{
    TfrmBaseOpt::InitDefaults();
    if (WithoutModuleControls)
        return;
    SetYearMonthFields("sp01");
    SetDateFields("sp02,edDue");
    // Must agree with entries 1 to 3, which PutConditionText and PutConditionInfo fill.
    SetCondCount(3);
}

bool TfrmOptTest::PutConditionText(Variant& texts, int index)
{
    if (!TfrmBaseOpt::PutConditionText(texts, index))
        return false;
    if (WithoutModuleControls)
        return true;
    texts[1] = VarArrayOf({Variant(sp01->GetText()), Variant("sp01")});
    texts[2] = VarArrayOf({Variant(sp02->GetText()), Variant("sp02")});
    texts[3] = VarArrayOf({Variant("交货日期"), Variant("edDue")});
    return true;
}

bool TfrmOptTest::PutConditionInfo(Variant& values, int index)
{
    if (!TfrmBaseOpt::PutConditionInfo(values, index))
        return false;
    if (WithoutModuleControls)
        return true;
    // Each index must name the same condition as in PutConditionText. The single date goes in as
    // digits: "2005/01/31" is sent as "20050131".
    PutYearMonthRange(sp01->edBegin->Text(), sp01->edFinal->Text(), 1, values);
    PutDateRange(sp02->edBegin->Text(), sp02->edFinal->Text(), 2, values);
    values[3] = Variant(NormalizeDate(edDue->Text()));
    return true;
}

// The second entry carries the rights letters as its fourth comma field. In "YYYYYYNY" the seventh
// letter is N and the eighth Y, which the opening test finds again as RightChar7 false and
// RightChar8 true.
Variant Rights()
{
    return VarArrayOf({Variant("Y"), Variant("G01,N,Y,YYYYYYNY,W04,"), Variant("成本会计"), Variant("工单成本分析表"),
                       Variant(""), Variant()});
}

OptTest::OptTest()
{
    TFormatSettings settings = FormatSettings();
    settings.DateSeparator = '/';
    SetFormatSettings(settings);
    servers.ReportServer->Power = Rights();
    kvtest::FakeManager& manager = *servers.Manager;
    manager.SetMessage("E", "000005", "日期或年月不正确，请重新输入！%s");
    manager.SetMessage("E", "000013", "作业提交失败！原因：%s");
    manager.SetMessage("E", "000030", "组合条件信息时发生错误！%s");
    manager.SetMessage("E", "000037", "必要字段不可空白！");
    manager.SetMessage("E", "100082", "%s不可早于%s！");
    manager.SetMessage("I", "000009", "请检查指定生成时间的日期");
    manager.SetMessage("I", "000010", "与时、分、秒。");
    manager.SetMessage("I", "000011", "请检查各条件的设置。");
}

OptTest::~OptTest()
{
    // A form that closed itself after OK has already cleared this QPointer, so it isn't freed
    // twice.
    if (of)
        of->Free();
    TfrmOptTest::WithoutModuleControls = false;
}

TfrmOptTest* OptTest::OpenOptForm(const std::function<void(TfrmOptTest&)>& prepare)
{
    if (form)
        form->Free();
    if (of)
        of->Free();
    // The name and module file are set before opening, because the rights request sends the
    // program as "WKOR52". The callback runs last before OpenWithParams.
    of = Create<TfrmOptTest>(nullptr);
    form = nullptr;
    of->SetName("frmWKOR52");
    of->Manager = servers.ManagerObject();
    of->SetModuleFileName("/opt/kv/WKOR52C.so");
    if (prepare)
        prepare(*of);
    EXPECT_TRUE(of->OpenWithParams(HostParameters()));
    return of;
}

void OptTest::SwitchPeriodOn()
{
    // Down is set first so that the click's handler runs with the new state.
    of->btnPeriod->SetDown(true);
    of->btnPeriod->Click();
}

void OptTest::SwitchPeriodOff()
{
    of->btnPeriod->SetDown(false);
    of->btnPeriod->Click();
}

Variant OptTest::SentJob() const
{
    const auto calls = servers.ReportServer->CallsOf("Request");
    EXPECT_EQ(calls.size(), 1u);
    // EXPECT_EQ doesn't stop the test, so an empty call list must yield an empty Variant instead
    // of reaching back().
    return calls.empty() ? Variant() : VariantWideToAnsi(calls.back().Args[0], 936);
}

std::string OptTest::TodayYmd() { return FormatDateByType(1, "", Date()); }

std::string OptTest::Shown(const std::string& ymd) { return FormatDateByType(1, "/", YMDToDate(ymd)); }

} // namespace opttest
