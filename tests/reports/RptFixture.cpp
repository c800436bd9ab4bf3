/*
 * Opens a report form of program WKOR52 against fake servers and records its local generations
 * instead of running them. The constructor fills the fakes with the settings, rows and messages
 * the form asks for, and writes a client configuration that names this machine as the server.
 * Tests that change any of this must do so before OpenForm, which frees an earlier form, creates a
 * new one and passes it the host parameters.
 */
#include "RptFixture.h"

#include "common/TempInstallation.h"
#include "platform/ui/Forms.h"

namespace rpttest {

using namespace kv;

bool TfrmRptTest::RunServerModule(const std::string& requestText, const std::string& programCode,
                                  const std::string& extension, const std::string& company, const std::string& user,
                                  const std::string&, const std::string& reportType, const std::string&,
                                  const Variant& conditionValues, int runKind, const std::string& jobNumber)
{
    // DirectRun is read from the form at the moment of the call, which lets tests tell a query
    // from a design. The two unnamed parameters are not recorded.
    Runs.push_back(ModuleRun{requestText, programCode, extension, company, user, reportType, conditionValues, runKind,
                             jobNumber, DirectRun});
    // The message is logged before the result is returned, so it is there after success and
    // failure alike.
    RecordError(ModuleMessage);
    return ModuleWorks;
}

Variant ProgramRow(const std::string& directQueryForbidden)
{
    // Position 3 forbids the direct query with "Y", and position 4 holds "Y" for queries that are
    // registered as jobs.
    return VarArrayOf({Variant("工单成本分析表"), Variant("WKO"), Variant("R"), Variant(directQueryForbidden),
                       Variant("Y"), Variant("WKOR52S"), Variant("Y"), Variant("Work Order Cost Analysis")});
}

RptTest::RptTest()
{
    ConfigureServer("127.0.0.1");
    servers.Counter->SetSysInfo("Sys001", "1");
    servers.Counter->SetSysInfo("Sys002", "/");
    servers.Counter->SetSysInfo("KVC002", "示范精密电器有限公司");
    servers.Validator->SetCheckValue("ADMMB", "01", {"WKOR52"}, ProgramRow());
    servers.ReportServer->Power = VarArrayOf({Variant(""), Variant("G01,Y,Y,YYYYYYYYYY,,"), Variant("成本会计"),
                                              Variant("工单成本分析表"), Variant(""), Variant("")});
    kvtest::FakeManager& manager = *servers.Manager;
    manager.SetMessage("E", "000013", "作业提交失败！原因：%s");
    manager.SetMessage("W", "000004", "%s不存在，请确认！");
    manager.SetMessage("I", "000005", "报表生成选项至少要选择一项！");
    manager.SetMessage("R", "100235", "页脚编号");
    manager.SetMessage("R", "100236", "签核编号");
}

RptTest::~RptTest()
{
    // The QPointer is null if the form has already closed and freed itself, as after a run mode.
    if (form)
        form->Free();
}

void RptTest::ConfigureServer(const std::string& address, const std::string& uiCodePage)
{
    install.SetEnv("KV_ANSI_CODEPAGE", "936");
    install.WriteTessaroKey(ClientPath());
    kvtest::TempInstallation::WriteFile(ClientPath() + "TessaroC.ini",
                                        "[CodePage]\nUICodePage=" + uiCodePage + "\n[Server Information]\nComputerName="
                                            + address + "\nServerPort=2110\n");
}

bool RptTest::OpenForm()
{
    if (form)
        form->Free();
    form = Create<TfrmRptTest>(nullptr);
    form->SetName("frmWKOR52");
    form->Manager = servers.ManagerObject();
    form->SetModuleFileName("/opt/kv/WKOR52C.so");
    return form->OpenWithParams(VarArrayOf({Variant("COST01"), Variant("DEMO"), Variant("DEMODB"), Variant(0LL),
                                            Variant("host value")}));
}

} // namespace rpttest
