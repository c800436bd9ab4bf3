#pragma once
// The condition form the module tests register in the module library instead of the module's
// own form: a TfrmBaseGene named like the module's form ("frmWKOR52", from TfrmModuleTest.dfm),
// connecting to the report server by its ProgID, with handlers of its own for OnShow, OnHide
// and OnDestroy. It writes what happens to it into the shared journal.
#include "forms/BaseGene.h"

#include <QtCore/QPointer>

#include <string>
#include <vector>

namespace moduletest {

/// What the host and the forms saw, in order ("event 256", "OpenWithParams", "form OnShow").
std::vector<std::string>& Journal();

class TfrmModuleTest : public kv::TfrmBaseGene {
    Q_OBJECT
public:
    explicit TfrmModuleTest(kv::TComponent* AOwner);
    ~TfrmModuleTest() override;

    /// The form made last, while it lives.
    static QPointer<TfrmModuleTest> Latest;

    bool OpenWithParams(const kv::Variant& params) override;
    void ConfigureConnection(kv::TSocketConnection* connection) override;

    Q_INVOKABLE void FormShow(kv::TObject* Sender) override;
    Q_INVOKABLE void FormHide(kv::TObject* Sender);
    Q_INVOKABLE void FormDestroy(kv::TObject* Sender) override;

    /// The owner the form was made with.
    kv::TComponent* CreatedWithOwner = nullptr;
};

} // namespace moduletest
