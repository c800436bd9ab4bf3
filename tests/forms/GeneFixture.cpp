/*
 * Builds the world in which the condition form's tests run and opens the form in it. The fixture's
 * constructor fills the fake counter, validator and manager first, because a form reads them while
 * opening; NewForm then creates and names the form, and OpenForm passes it the host parameters.
 * The descendant form lets the inherited code do the work and only records that it ran. The form
 * may free itself during a test, so the fixture holds it in a pointer that turns null by itself.
 */
#include "GeneFixture.h"

#include "common/TempInstallation.h"
#include "platform/ui/Forms.h"

namespace genetest {

using namespace kv;

Variant ProgramRow()
{
    return VarArrayOf({Variant("工单成本分析表"), Variant("WKO"), Variant("R"), Variant("N"), Variant("Y"),
                       Variant("WKOR52S"), Variant("Y"), Variant("Work Order Cost Analysis")});
}

void TfrmGeneTest::ConfigureConnection(TSocketConnection* connection)
{
    TfrmBaseGene::ConfigureConnection(connection);
    // The inherited setup runs first, so the name set here is the one that remains.
    connection->SetServerName(kvtest::kReportServerProgId);
}

void TfrmGeneTest::LookupKey(std::uint16_t key, TWinControl* control)
{
    TfrmBaseGene::LookupKey(key, control);
    LookedUp.push_back(control);
}

bool TfrmGeneTest::RunMode(int mode)
{
    // The mode is recorded before the inherited call, so a run that is refused or throws is still
    // listed. The other overrides record afterwards and so count only calls that returned.
    RunModes.push_back(mode);
    return TfrmBaseGene::RunMode(mode);
}

void TfrmGeneTest::InitSystemPage()
{
    TfrmBaseGene::InitSystemPage();
    ++SystemPageLayouts;
}

void TfrmGeneTest::AfterRights()
{
    TfrmBaseGene::AfterRights();
    ++RightsRead;
}

void TfrmGeneTest::btnOkClick(TObject* Sender)
{
    TfrmBaseGene::btnOkClick(Sender);
    ++OkClicks;
}

GeneTest::GeneTest()
{
    Configure("936", "936");
    servers.Counter->SetSysInfo("Sys001", "1");
    servers.Counter->SetSysInfo("Sys002", "/");
    servers.Counter->SetSysInfo("KVC002", "示范精密电器有限公司");
    // The program master row is stored under the program code WKOR52, which is also part of the
    // form's name set in NewForm; changing one without the other would break opening.
    servers.Validator->SetCheckValue("ADMMB", "01", {"WKOR52"}, ProgramRow());
    kvtest::FakeManager& manager = *servers.Manager;
    manager.SetMessage("E", "000006", "无法连接报表应用服务器，请检查服务器设置！");
    manager.SetMessage("E", "000036", "程序代号与窗体不符，无法开启！");
    manager.SetMessage("E", "000038", "调用参数不足，无法开启作业！");
    manager.SetMessage("W", "000014", "运行请求指定的控件不存在或不能赋值！");
    manager.SetMessage("W", "000002", "%s的数组大小错误：应为 %s，实际为 %s！");
    manager.SetMessage("I", "000004", "作业已提交，作业编号：%s");
}

GeneTest::~GeneTest()
{
    // The pointer is null when the form has already been freed, for example after Escape, so it is
    // not freed twice.
    if (form)
        form->Free();
}

void GeneTest::ConfigureServer(const std::string& computerName, const std::string& uiCodePage)
{
    install.WriteTessaroKey(ClientPath());
    // The file is written whole, so the code page and the server address must both be given each
    // time.
    kvtest::TempInstallation::WriteFile(ClientPath() + "TessaroC.ini",
                                        "[CodePage]\nUICodePage=" + uiCodePage + "\n[Server Information]\nComputerName="
                                            + computerName + "\nServerPort=2110\n");
}

TfrmGeneTest* GeneTest::NewForm(const std::string& moduleFile)
{
    // The fixture holds one form at a time; an earlier one is freed before its pointer is
    // overwritten.
    if (form)
        form->Free();
    form = Create<TfrmGeneTest>(nullptr);
    form->SetName("frmWKOR52");
    form->Manager = servers.ManagerObject();
    form->SetModuleFileName(moduleFile);
    return form;
}

bool GeneTest::OpenForm(const Variant& params)
{
    NewForm();
    return form->OpenWithParams(params);
}

Variant GeneTest::HostParameters(HWND hostWindow)
{
    // The order is fixed, as the form reads the values by position. The window handle travels as a
    // 64-bit integer.
    return VarArrayOf({Variant("COST01"), Variant("DEMO"), Variant("DEMODB"), Variant(static_cast<long long>(hostWindow)),
                       Variant("host value")});
}

void GeneTest::ProcessMessages()
{
    // A close request frees the form once the handlers running then have returned: two turns.
    Application->ProcessMessages();
    Application->ProcessMessages();
}

} // namespace genetest
