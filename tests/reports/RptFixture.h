#pragma once
// Shared pieces of the report forms' tests: a report form of program "WKOR52" whose local
// generation is recorded instead of loading a server module, and a fixture that opens it against
// the shared doubles (tests/fakes) with the report server on this machine, answering every
// dialog and keeping its text.
#include "FormsFixture.h"

#include "reports/BaseRpt.h"
#include "tests/fakes/FakeServers.h"

#include <QtCore/QPointer>

#include <string>
#include <vector>

namespace rpttest {

/// One local generation as the report form asked for it.
struct ModuleRun {
    std::string Job;
    std::string Program;
    std::string Extension;
    std::string Company;
    std::string User;
    std::string ReportType;
    kv::Variant Values;
    int RunKind = 0;
    std::string SubNumber;
    int DirectRun = -1;
};

class TfrmRptTest : public kv::TfrmBaseRpt {
    Q_OBJECT
public:
    explicit TfrmRptTest(kv::TComponent* AOwner) : TfrmBaseRpt(AOwner) {}

    bool RunServerModule(const std::string& requestText, const std::string& programCode, const std::string& extension,
                         const std::string& company, const std::string& user, const std::string& serverProgId,
                         const std::string& reportType, const std::string& database, const kv::Variant& conditionValues,
                         int runKind, const std::string& jobNumber) override;

    std::vector<ModuleRun> Runs;
    /// Whether the generation works, and the message it leaves in the message log.
    bool ModuleWorks = true;
    std::string ModuleMessage;
};

class RptTest : public formstest::FormsTest {
protected:
    RptTest();
    ~RptTest() override;

    /// A report form of program WKOR52 opened with the host parameters of COST01; false when
    /// opening failed.
    bool OpenForm();
    /// The client configuration naming the report server's address.
    void ConfigureServer(const std::string& address, const std::string& uiCodePage = "936");

    kvtest::FakeServers servers;
    QPointer<TfrmRptTest> form;
};

/// The program master row of "WKOR52" with direct query allowed ("N") or forbidden ("Y").
kv::Variant ProgramRow(const std::string& directQueryForbidden = "N");

} // namespace rpttest
