#pragma once
// Shared pieces of the condition form's tests: the outside world of the shared doubles
// (tests/fakes) filled with a company's system parameters, the program master and the message
// texts the form reports; a small descendant of the condition form that names its report
// server, as option forms do, and counts what the form's rules press and run; and a fixture that
// opens it the way the controller does.
#include "FormsFixture.h"

#include "forms/BaseGene.h"
#include "tests/fakes/FakeServers.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace genetest {

/// The program master row of "WKOR52": name, subsystem, kind, direct query forbidden, logged,
/// server module, active, English name.
kv::Variant ProgramRow();

/// A condition form of program "WKOR52" that connects to the report server and counts what its
/// keyboard, run requests and rights trigger.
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
    /// How many report server objects were made.
    int ReportServersMade() const { return servers.Creations(kvtest::kReportServerProgId); }
    /// The client configuration with this interface code page and the application server address.
    void ConfigureServer(const std::string& computerName, const std::string& uiCodePage = "936");

    kvtest::FakeServers servers;
    QPointer<TfrmGeneTest> form;
};

} // namespace genetest
