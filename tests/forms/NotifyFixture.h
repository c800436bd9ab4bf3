#pragma once
// The recipients dialog on a module form with its lookup window: a fixture that prepares the
// dialog as EditRecipients does, shows it for tests of keys and editors, and answers the modal
// dialogs it opens (the dialog itself, the portal user picker, message boxes).
#include "ConditionsFixture.h"

#include "forms/KvNotify.h"

#include <functional>
#include <string>
#include <vector>

namespace notifytest {

/// The initial document of a notification for user COST01.
inline const std::string InitialDocument =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"COST01\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>";

class NotifyTest : public genetest::ConditionsTest {
protected:
    NotifyTest();
    ~NotifyTest() override;

    /// A dialog prepared for the module form with the portal settings and loaded with document.
    kv::TfrmNotify* NewDialog(const std::string& document, const std::string& portalStartup = "N",
                              const std::string& portalServiceUrl = "");
    /// Shows the dialog (not modally) and waits until it is active.
    void ShowActive(kv::TfrmNotify& dialog);
    /// The cells of a grid row, columns 0 to 7.
    static std::vector<std::string> RowCells(const kv::TfrmNotify& dialog, int row);

    /// Answers the recipients dialog when it shows modally.
    std::function<int(kv::TfrmNotify&)> OnNotifyDialog;
    /// Answers the portal user picker; cancels when empty.
    std::function<int(kv::TfrmPortalUser&)> OnPortalUser;
    int PortalPickers = 0;

private:
    std::vector<kv::TfrmNotify*> dialogs_;
};

} // namespace notifytest
