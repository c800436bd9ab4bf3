/*
 * Provides a form with four condition panels and a note field, and the fixture that opens it
 * against the doubles. The form extends its base class step by step, calling the base first and
 * stopping where the base reports failure. The fixture prepares date settings and message texts,
 * then names the form, connects the manager and opens it with host parameters.
 */
#include "ConditionsFixture.h"

#include <QtTest/QTest>

namespace genetest {

using namespace kv;

void TfrmConditionsTest::AfterConstruction()
{
    // The base goes first; the controls below are placed on tsOption1, which is not created here.
    TfrmGeneTest::AfterConstruction();
    sp01 = AddPanel("sp01", "成本年月", 8);
    sp02 = AddPanel("sp02", "业务日期", 58);
    sp03 = AddPanel("sp03", "品号", 108);
    sp04 = AddPanel("sp04", "工单", 158);
    edNote = new TEdit(this);
    edNote->SetName("edNote");
    edNote->SetParent(tsOption1);
    edNote->SetBounds(8, 208, 150, 22);
}

TSelectPanel* TfrmConditionsTest::AddPanel(const char* name, const char* caption, int top)
{
    auto* panel = new TSelectPanel(this);
    panel->SetName(name);
    panel->SetParent(tsOption1);
    panel->SetText(caption);
    panel->SetTop(top);
    return panel;
}

void TfrmConditionsTest::InitDefaults()
{
    TfrmGeneTest::InitDefaults();
    LookupFlags = 4;
    SetYearMonthFields("sp01");
    SetDateFields("sp02");
    SetCondCount(4);
}

bool TfrmConditionsTest::PutConditionText(Variant& texts, int index)
{
    if (!TfrmGeneTest::PutConditionText(texts, index))
        return false;
    const TSelectPanel* panels[] = {sp01, sp02, sp03, sp04};
    // Condition entries count from 1 and the panels array from 0, so entry 3 takes sp03. The entry
    // equal to EmptyTextEntry is skipped and keeps what the base left there.
    for (int i = 1; i <= 4; ++i)
        if (i != EmptyTextEntry)
            texts[i] = VarArrayOf({Variant(panels[i - 1]->GetText()), Variant(panels[i - 1]->Name())});
    return true;
}

bool TfrmConditionsTest::PutConditionInfo(Variant& values, int index)
{
    if (!TfrmGeneTest::PutConditionInfo(values, index))
        return false;
    PutYearMonthRange(sp01->edBegin->Text(), sp01->edFinal->Text(), 1, values);
    PutDateRange(sp02->edBegin->Text(), sp02->edFinal->Text(), 2, values);
    PutPanelValue(sp03, values, 3);
    PutPanelCodes(sp04, values, "-", 4);
    // Lowering the upper bound by one cuts off the last entry, giving a values array shorter than
    // the base made it.
    if (ShrinkValues)
        VarArrayRedim(values, VarArrayHighBound(values, 1) - 1);
    return true;
}

ConditionsTest::ConditionsTest()
{
    // The settings are copied, changed and written back, so only the date separator differs from
    // before.
    TFormatSettings settings = FormatSettings();
    settings.DateSeparator = '/';
    SetFormatSettings(settings);
    kvtest::FakeManager& manager = *servers.Manager;
    manager.SetMessage("E", "000001", "%s不存在，请重新输入！");
    manager.SetMessage("E", "000005", "日期或年月不正确，请重新输入！%s");
    manager.SetMessage("E", "000030", "组合条件信息时发生错误！%s");
    manager.SetMessage("E", "000037", "必要字段不可空白！");
    manager.SetMessage("W", "000003", "%s共 %s 项，第 %s 项为空！");
    manager.SetMessage("W", "000004", "%s不存在，请确认！");
    manager.SetMessage("I", "000003", "没有可组合的条件信息！");
    manager.SetMessage("I", "000008", "输入的资料");
    manager.SetMessage("I", "000011", "请检查各条件的设置。");
}

TfrmConditionsTest* ConditionsTest::OpenConditionsForm(const std::function<void(TfrmConditionsTest&)>& prepare,
                                                       HWND hostWindow)
{
    // A form left from an earlier call is freed before the new one takes its place, so one test
    // can open several in turn.
    if (form)
        form->Free();
    cf = Create<TfrmConditionsTest>(nullptr);
    form = cf.data();
    cf->SetName("frmWKOR52");
    cf->Manager = servers.ManagerObject();
    cf->SetModuleFileName("/opt/kv/WKOR52C.so");
    // The callback runs after the basic setup and before opening, so it can override the name or
    // manager and still affect how the form opens.
    if (prepare)
        prepare(*cf);
    // A failed opening is recorded, but the form is still returned for the test to inspect.
    EXPECT_TRUE(cf->OpenWithParams(HostParameters(hostWindow)));
    return cf;
}

void ConditionsTest::ShowActive()
{
    cf->Show();
    // A failed ASSERT leaves only this function, so the calling test carries on unless it checks
    // for the failure itself.
    ASSERT_TRUE(QTest::qWaitForWindowActive(cf->Peer()));
}

} // namespace genetest
