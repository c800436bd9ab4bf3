// The base dialog's keys and lookup messages on a small descendant, and the portal user picker:
// its rows, its choice on OK and nothing on cancel.
#include "NotifyFixture.h"

#include "controls/F2Button.h"
#include "forms/KVDialogCF.h"
#include "forms/PortalUser.h"
#include "platform/ui/Grids.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace kv;
using formstest::FormsTest;
using notifytest::NotifyTest;

namespace {

// A dialog with two edits, a memo and a grid, no default button, noting its lookups.
class TfrmDialogProbe : public TfrmKVDialog {
public:
    explicit TfrmDialogProbe(TComponent* AOwner) : TfrmKVDialog(AOwner) {}

    // The three overrides only note the key and control they receive, so one list shows the calls
    // in their order.
    void LookupF2(std::uint16_t key, TWinControl* control) override { Looked.push_back({key, control}); }
    void LookupF3(std::uint16_t key, TWinControl* control) override { Looked.push_back({key, control}); }
    void LookupF4(std::uint16_t key, TWinControl* control) override { Looked.push_back({key, control}); }

    struct Lookup {
        std::uint16_t Key;
        TWinControl* Control;
        // Lets whole lists of lookups be compared; controls are equal only when they are the same
        // object.
        friend bool operator==(const Lookup&, const Lookup&) = default;
    };
    std::vector<Lookup> Looked;
};

class KVDialogTest : public FormsTest {
protected:
    KVDialogTest()
    {
        Configure("936", "936");
        owner = Create<TForm>(nullptr);
        // The caption is set before the dialog is created, because the dialog takes it over during
        // its creation.
        owner->SetCaption("被通知人");
        dialog = Create<TfrmDialogProbe>(owner);
        // Tab order follows the position from top to bottom, which makes ed2 the control after
        // ed1. Steps of 48 with a height of 40 leave gaps of 8, and the grid ends at 192, inside
        // the client height of 322.
        const auto place = [this](TWinControl* control, int top, int order) {
            control->SetParent(dialog);
            control->SetBounds(8, top, 200, 40);
            control->SetTabOrder(order);
        };
        place(ed1 = new TEdit(dialog), 8, 0);
        place(ed2 = new TEdit(dialog), 56, 1);
        place(memo = new TMemo(dialog), 104, 2);
        place(grid = new TStringGrid(dialog), 152, 3);
    }
    // The dialog is owned by this form and the controls by the dialog, so freeing the owner frees
    // them all.
    ~KVDialogTest() override { owner->Free(); }

    void ShowActive()
    {
        dialog->Show();
        // Keys are sent to the application's focus widget, which exists only once the window is
        // active, so the tests must wait here before sending any.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog->Peer()));
    }

    TForm* owner = nullptr;
    TfrmDialogProbe* dialog = nullptr;
    TEdit* ed1 = nullptr;
    TEdit* ed2 = nullptr;
    TMemo* memo = nullptr;
    TStringGrid* grid = nullptr;
};

TEST_F(KVDialogTest, TakesItsOwnersCaption)
{
    EXPECT_EQ(dialog->Caption(), "被通知人");
    // Already set although nothing called ConvertCaptions, so a later call leaves the caption
    // taken from the owner alone.
    EXPECT_TRUE(dialog->CaptionsConverted());
    EXPECT_EQ(dialog->BorderStyle(), bsDialog);
    EXPECT_EQ(dialog->ClientWidth(), 394);
    EXPECT_EQ(dialog->ClientHeight(), 322);
}

TEST_F(KVDialogTest, EnterMovesOnExceptFromAMemoOrAGrid)
{
    ShowActive();
    ed1->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog->ActiveControl(), ed2);
    memo->SetFocus();
    // Text on both sides of Enter gives the memo two lines, "a" and "b", if the key reaches it;
    // had the dialog used the key to move on, the "b" would have gone elsewhere.
    QTest::keyClicks(QApplication::focusWidget(), "a");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "b");
    EXPECT_EQ(dialog->ActiveControl(), memo);
    EXPECT_EQ(memo->Lines()->Count(), 2) << "the memo got its new line";
    grid->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog->ActiveControl(), grid);
}

TEST_F(KVDialogTest, FunctionKeysAndLookupMessagesCallTheLookups)
{
    ShowActive();
    ed2->SetFocus();
    for (Qt::Key key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4})
        QTest::keyClick(QApplication::focusWidget(), key);
    // A message names its control in LPARAM, and the focus does not matter: ed2 still has it, yet
    // memo, grid and ed1 are the controls noted.
    dialog->Perform(WM_KVLOOKUP, 0, reinterpret_cast<LPARAM>(memo));
    dialog->Perform(WM_KVLOOKUP_F3, 0, reinterpret_cast<LPARAM>(grid));
    dialog->Perform(WM_KVLOOKUP_F4, 0, reinterpret_cast<LPARAM>(ed1));
    using Lookup = TfrmDialogProbe::Lookup;
    // The keys are the virtual key codes of F2 to F4, 113 to 115, and a message passes the same
    // code as its key.
    EXPECT_EQ(dialog->Looked, (std::vector<Lookup>{{113, ed2}, {114, ed2}, {115, ed2}, {113, memo}, {114, grid},
                                                   {115, ed1}}));
    // The messages are WM_USER, 0x0400, plus 10, 11 and 12.
    EXPECT_EQ(WM_KVLOOKUP, 0x040Au);
    EXPECT_EQ(WM_KVLOOKUP_F3, 0x040Bu);
    EXPECT_EQ(WM_KVLOOKUP_F4, 0x040Cu);
}

// ---- The portal user picker ----

TEST_F(NotifyTest, ThePickerListsTheUsersAndGivesTheCurrentRowOnOk)
{
    TfrmNotify* notify = NewDialog("N", "Y", "http://127.0.0.1:1/Portal");
    auto* picker = Create<TfrmPortalUser>(notify);
    picker->SetUsers({{"P01", "门户甲"}, {"P02", "门户乙"}, {"P03", "门户丙"}});
    EXPECT_EQ(picker->Caption(), "被通知人");
    // One heading row and three users, so user n stands in row n.
    EXPECT_EQ(picker->grUser->RowCount(), 4);
    EXPECT_EQ(picker->grUser->Cells(0, 0), "用户编号");
    EXPECT_EQ(picker->grUser->Cells(1, 0), "用户名称");
    EXPECT_TRUE(picker->grUser->Options().testFlag(goRowSelect));

    // Acts as the user while the picker is shown modally: it selects row 3, the third user, and
    // its return value becomes the result of ShowModal.
    OnPortalUser = [](TfrmPortalUser& shown) {
        shown.grUser->SetRow(3);
        return int(mrOk);
    };
    EXPECT_EQ(picker->ShowModal(), mrOk);
    EXPECT_EQ(picker->Chosen(), (TPortalUser{"P03", "门户丙"}));

    // A valid row is current again, but the cancel must also clear the P03 chosen by the earlier
    // OK.
    OnPortalUser = [](TfrmPortalUser& shown) {
        shown.grUser->SetRow(1);
        return int(mrCancel);
    };
    picker->ShowModal();
    EXPECT_FALSE(picker->Chosen().has_value());
    picker->Free();

    // PickPortalUser runs a picker of its own, which this handler answers with OK without touching
    // the row.
    OnPortalUser = [](TfrmPortalUser&) { return int(mrOk); };
    EXPECT_FALSE(notify->PickPortalUser({}).has_value()) << "no users: one empty row, nothing to choose";
    // With one user the first row below the heading is already current, so OK alone chooses it.
    EXPECT_EQ(notify->PickPortalUser({{"P09", "门户壬"}}), (TPortalUser{"P09", "门户壬"}));
}

} // namespace
