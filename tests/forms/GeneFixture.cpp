#include "GeneFixture.h"

#include "common/TempInstallation.h"
#include "platform/ole/ComObj.h"
#include "platform/ui/Forms.h"

#include <stdexcept>

namespace genetest {

using namespace kv;

std::vector<Call> RecordingObject::CallsOf(const std::string& name) const
{
    std::vector<Call> found;
    for (const Call& call : Calls)
        if (call.Name == name)
            found.push_back(call);
    return found;
}

FakeCounter::FakeCounter() : RecordingObject("Counter")
{
    AddMethod("GetSysInfo", [this](std::vector<Variant>& args) {
        Record("GetSysInfo", args);
        if (Fails)
            throw std::runtime_error("the counter is down");
        if (Answer)
            return *Answer;
        Variant table = VarArrayCreate({0, static_cast<int>(Parameters.size()) - 1}, {0, 1});
        for (int row = 0; row < static_cast<int>(Parameters.size()); ++row) {
            table(row, 0) = Parameters[row].first;
            table(row, 1) = Parameters[row].second;
        }
        return table;
    }, 1);
}

FakeValidator::FakeValidator() : RecordingObject("Validator")
{
    ProgramRow = VarArrayOf({Variant("工单成本分析表"), Variant("WKO"), Variant("R"), Variant("N"), Variant("Y"),
                             Variant("WKOR52S"), Variant("Y"), Variant("Work Order Cost Analysis")});
    AddMethod("CheckValue", [this](std::vector<Variant>& args) {
        Record("CheckValue", args);
        if (Fails)
            throw std::runtime_error("the validator is down");
        if (Found)
            args[4] = ProgramRow;
        return Variant(Found);
    }, 5);
    AddProperty("BaseLimited", BaseLimited);
}

FakeManager::FakeManager() : RecordingObject(ManagerProgId)
{
    Messages = {
        {"E000006", "无法连接报表应用服务器，请检查服务器设置！"},
        {"E000036", "程序代号与窗体不符，无法开启！"},
        {"E000038", "调用参数不足，无法开启作业！"},
        {"W000014", "运行请求指定的控件不存在或不能赋值！"},
        {"E000013", "作业提交失败！原因：%s"},
        {"I000004", "作业已提交，作业编号：%s"},
        {"W000002", "%s的数组大小错误：应为 %s，实际为 %s！"},
    };
    AddMethod("GetMessage", [this](std::vector<Variant>& args) {
        Record("GetMessage", args);
        const auto found = Messages.find(args[0].AsString() + args[1].AsString());
        return Variant(found == Messages.end() ? args[0].AsString() + "?" + args[1].AsString() : found->second);
    }, 2);
    AddMethod("CallHelp", [this](std::vector<Variant>& args) { Record("CallHelp", args); }, 1);
    AddMethod("Com_Counter", [this](std::vector<Variant>&) { return Variant(Counter); }, 0);
    AddMethod("Com_Validator", [this](std::vector<Variant>&) { return Variant(Validator); }, 0);
    AddMethod("Com_F2Window", [this](std::vector<Variant>&) { return Variant(LookupWindow); }, 0);
}

void TfrmGeneTest::ConfigureConnection(TSocketConnection* connection)
{
    TfrmBaseGene::ConfigureConnection(connection);
    connection->SetServerName(ReportServerProgId);
}

void TfrmGeneTest::LookupKey(std::uint16_t key, TWinControl* control)
{
    TfrmBaseGene::LookupKey(key, control);
    LookedUp.push_back(control);
}

bool TfrmGeneTest::RunMode(int mode)
{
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
    RegisterOleFactory(ReportServerProgId, [this] {
        reportServer = std::make_shared<FakeReportServer>();
        return reportServer;
    });
}

GeneTest::~GeneTest()
{
    if (form)
        form->Free();
    UnregisterOleFactory(ReportServerProgId);
    UnregisterOleFactory(ManagerProgId);
}

void GeneTest::ConfigureServer(const std::string& computerName, const std::string& uiCodePage)
{
    install.WriteTessaroKey(ClientPath());
    kvtest::TempInstallation::WriteFile(ClientPath() + "TessaroC.ini",
                                        "[CodePage]\nUICodePage=" + uiCodePage + "\n[Server Information]\nComputerName="
                                            + computerName + "\nServerPort=2110\n");
}

TfrmGeneTest* GeneTest::NewForm(const std::string& moduleFile)
{
    if (form)
        form->Free();
    form = Create<TfrmGeneTest>(nullptr);
    form->SetName("frmWKOR52");
    form->Manager = Variant(manager);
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
