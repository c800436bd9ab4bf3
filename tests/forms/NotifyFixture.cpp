/*
 * Opens the conditions form and installs a modal hook that answers dialogs in place of a user. The
 * hook records a shown form's caption, then lets the form's type choose the answer: the test's
 * callback for the recipients dialog and the portal user picker, mrOk for other forms, with
 * message texts kept. Dialogs made by NewDialog stay owned by the fixture, whose destructor frees
 * them, so tests must not free them.
 */
#include "NotifyFixture.h"

#include "platform/ui/Dialogs.h"

#include <QtTest/QTest>

namespace notifytest {

using namespace kv;

NotifyTest::NotifyTest()
{
    OpenConditionsForm();
    Application->SetModalHook([this](TForm& shown) {
        DialogCaptions.push_back(shown.Caption());
        if (auto* dialog = qobject_cast<TfrmNotify*>(&shown))
            return OnNotifyDialog ? OnNotifyDialog(*dialog) : int(mrCancel);
        if (auto* picker = qobject_cast<TfrmPortalUser*>(&shown)) {
            ++PortalPickers;
            return OnPortalUser ? OnPortalUser(*picker) : int(mrCancel);
        }
        if (auto* message = qobject_cast<TMessageForm*>(&shown))
            DialogTexts.push_back(message->Message()->Caption());
        return int(mrOk);
    });
}

NotifyTest::~NotifyTest()
{
    for (TfrmNotify* dialog : dialogs_)
        dialog->Free();
}

TfrmNotify* NotifyTest::NewDialog(const std::string& document, const std::string& portalStartup,
                                  const std::string& portalServiceUrl)
{
    auto* dialog = Create<TfrmNotify>(nullptr);
    dialogs_.push_back(dialog);
    // The portal settings given here decide how the document shows: the same Type="5" fills the
    // type cell with the portal on and leaves it empty with it off.
    dialog->Prepare(*cf, portalStartup, portalServiceUrl);
    dialog->LoadRecipientXml(document);
    return dialog;
}

void NotifyTest::ShowActive(TfrmNotify& dialog)
{
    dialog.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.Peer()));
}

std::vector<std::string> NotifyTest::RowCells(const TfrmNotify& dialog, int row)
{
    std::vector<std::string> cells;
    for (int col = 0; col < 8; ++col)
        cells.push_back(dialog.grReceive->Cells(col, row));
    return cells;
}

} // namespace notifytest
