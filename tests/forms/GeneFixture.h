#pragma once
// Shared pieces of the condition form's tests: in-process doubles of the manager (with its
// counter and validator) and of the report server, each recording the calls it gets; a small
// descendant of the condition form that names its report server, as option forms do, and counts
// what the form's rules press and run; and a fixture that opens it the way the controller does.
#include "FormsFixture.h"

#include "forms/BaseGene.h"
#include "platform/ole/Dispatch.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace genetest {

inline constexpr const char* ReportServerProgId = "ReportCounterS.dmReportCounter";
inline constexpr const char* ManagerProgId = "VarlenWorkCenter.Manager";

/// One late-bound call as a double got it: the operation and its arguments.
struct Call {
    std::string Name;
    std::vector<kv::Variant> Args;
};

/// A double that records every call.
class RecordingObject : public kv::DispatchObject {
public:
    explicit RecordingObject(std::string source) : DispatchObject(std::move(source)) {}
    std::vector<Call> Calls;
    /// The calls of one operation.
    std::vector<Call> CallsOf(const std::string& name) const;

protected:
    void Record(const std::string& name, const std::vector<kv::Variant>& args) { Calls.push_back({name, args}); }
};

/// The counter: GetSysInfo answers Parameters as a table of names and values (unless Answer is
/// set, which is returned as it is).
class FakeCounter : public RecordingObject {
public:
    FakeCounter();
    std::vector<std::pair<std::string, std::string>> Parameters{{"Sys001", "1"}, {"Sys002", "/"},
                                                                {"KVC002", "示范精密电器有限公司"}};
    std::optional<kv::Variant> Answer;
    bool Fails = false;
};

/// The validator: CheckValue finds the program master row ProgramRow for table "ADMMB".
class FakeValidator : public RecordingObject {
public:
    FakeValidator();
    kv::Variant ProgramRow;
    bool Found = true;
    bool Fails = false;
    kv::Variant BaseLimited;
};

/// The manager: message texts by "<kind><number>", help, and the objects it hands out.
class FakeManager : public RecordingObject {
public:
    FakeManager();
    std::map<std::string, std::string> Messages;
    std::shared_ptr<FakeCounter> Counter = std::make_shared<FakeCounter>();
    std::shared_ptr<FakeValidator> Validator = std::make_shared<FakeValidator>();
    std::shared_ptr<RecordingObject> LookupWindow = std::make_shared<RecordingObject>("F2Window");
};

/// The report server; it only has to exist for the form to connect.
class FakeReportServer : public RecordingObject {
public:
    FakeReportServer() : RecordingObject(ReportServerProgId) {}
};

/// A condition form of program "WKOR52" that connects to the report server and counts what its
/// keyboard and run requests trigger.
class TfrmGeneTest : public kv::TfrmBaseGene {
    Q_OBJECT
public:
    explicit TfrmGeneTest(kv::TComponent* AOwner) : TfrmBaseGene(AOwner) {}

    void ConfigureConnection(kv::TSocketConnection* connection) override;
    void LookupKey(std::uint16_t key, kv::TWinControl* control) override;
    bool RunMode(int mode) override;
    void InitSystemPage() override;
    void AfterRights() override;
    Q_INVOKABLE void btnOkClick(kv::TObject* Sender) override;

    int OkClicks = 0;
    int SystemPageLayouts = 0;
    int RightsRead = 0;
    std::vector<int> RunModes;
    std::vector<kv::TWinControl*> LookedUp;
};

class GeneTest : public formstest::FormsTest {
protected:
    GeneTest();
    ~GeneTest() override;

    /// A new form named frmWKOR52 with the given module file and the manager, not yet opened.
    TfrmGeneTest* NewForm(const std::string& moduleFile = "/opt/kv/WKOR52C.so");
    /// NewForm, opened with the host parameters; false when opening failed.
    bool OpenForm(const kv::Variant& params);
    /// The five host parameters: user, company, database, host window and host value.
    static kv::Variant HostParameters(kv::HWND hostWindow = 0);
    /// Lets posted messages (close requests, releases) run.
    static void ProcessMessages();
    /// Whether the form still exists.
    bool FormAlive() const { return !form.isNull(); }
    /// The client configuration with these code pages and the application server address.
    void ConfigureServer(const std::string& computerName, const std::string& uiCodePage = "936");

    std::shared_ptr<FakeManager> manager = std::make_shared<FakeManager>();
    std::shared_ptr<FakeReportServer> reportServer;
    QPointer<TfrmGeneTest> form;
};

} // namespace genetest
