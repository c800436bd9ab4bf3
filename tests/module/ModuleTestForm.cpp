/*
 * The form's handlers write their journal entry before handing on to TfrmBaseGene, so entries
 * stand in the order the calls began, even if the base class then journals or throws.
 */
#include "ModuleTestForm.h"

#include "tests/fakes/FakeServers.h"

namespace moduletest {

std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

QPointer<TfrmModuleTest> TfrmModuleTest::Latest;

TfrmModuleTest::TfrmModuleTest(kv::TComponent* AOwner) : TfrmBaseGene(AOwner), CreatedWithOwner(AOwner)
{
    // A QPointer turns null when its form is destroyed, so Latest never dangles.
    Latest = this;
}

TfrmModuleTest::~TfrmModuleTest() = default;

bool TfrmModuleTest::OpenWithParams(const kv::Variant& params)
{
    Journal().push_back("OpenWithParams");
    return TfrmBaseGene::OpenWithParams(params);
}

void TfrmModuleTest::ConfigureConnection(kv::TSocketConnection* connection)
{
    // The base class goes first, so that the server name set here is the one that stays.
    TfrmBaseGene::ConfigureConnection(connection);
    connection->SetServerName(kvtest::kReportServerProgId);
}

void TfrmModuleTest::FormShow(kv::TObject* Sender)
{
    Journal().push_back("form OnShow");
    TfrmBaseGene::FormShow(Sender);
}

void TfrmModuleTest::FormHide(kv::TObject*)
{
    Journal().push_back("form OnHide");
}

void TfrmModuleTest::FormDestroy(kv::TObject* Sender)
{
    Journal().push_back("form OnDestroy");
    TfrmBaseGene::FormDestroy(Sender);
}

} // namespace moduletest
