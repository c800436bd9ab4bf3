// The recipients dialog: the document loaded into the grid and built from it, the dialog's
// answer on OK and cancel, its texts and type, the grid's keys, hint and button editor, and
// the lookup of system users through the module form's lookup window.
#include "NotifyFixture.h"

#include "platform/ole/Dispatch.h"
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

using namespace kv;
using notifytest::InitialDocument;
using notifytest::NotifyTest;

namespace {

using Cells = std::vector<std::string>;

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";

// Builds one result row in the form the lookup window returns it, an array of string Variants.
Variant Row(const std::vector<std::string>& columns)
{
    return VarArrayOf(std::vector<Variant>(columns.begin(), columns.end()));
}

// Grows the grid when the row does not exist yet but never shrinks it, and leaves cells beyond the
// given ones as they are. Writing row 3 of a two-row grid makes four rows and leaves row 2 empty.
void SetRow(TfrmNotify& dialog, int row, const Cells& cells)
{
    if (dialog.grReceive->RowCount() <= row)
        dialog.grReceive->SetRowCount(row + 1);
    for (int col = 0; col < static_cast<int>(cells.size()); ++col)
        dialog.grReceive->SetCells(col, row, cells[static_cast<std::size_t>(col)]);
}

// ---- The document ----

TEST_F(NotifyTest, DocumentsLoadIntoTheGridAndAreBuiltBackFromIt)
{
    // The Msg letters fill columns 5 to 7, with N loaded as an empty cell. Building drops empty
    // cells at the end but writes N for one in front of a later flag: YNN loads as Y and two empty
    // cells and is rebuilt as Y, while YNY comes back whole. The single letter N is the document
    // for no recipients, and text that does not parse loads the same way.
    struct Case {
        const char* what;
        std::string portal;
        std::string document;
        Cells firstRow;
        std::string rebuilt;
    } const cases[] = {
        {"the initial document, portal off: no type shown, none written, message only", "N", InitialDocument,
         {"COST01", "", "", "", "", "Y", "", ""},
         Declaration + "<Root><R1 ID=\"COST01\" Name=\"\" Msg=\"Y\"/></Root>"},
        {"the initial document, portal on: its portal type", "Y", InitialDocument,
         {"COST01", "", "", "", "5.Portal用户", "Y", "", ""},
         Declaration + "<Root><R1 ID=\"COST01\" Name=\"\" Type=\"5\" Msg=\"Y\"/></Root>"},
        {"every attribute; a channel keeps its place", "N",
         Declaration + "<Root><R1 ID=\"U01\" Name=\"张三\" Mob=\"13900000001\" Mail=\"z@demo.cn\" Type=\"1\" "
                       "Msg=\"YNY\"/></Root>",
         {"U01", "张三", "13900000001", "z@demo.cn", "1.系统用户", "Y", "", "Y"},
         Declaration + "<Root><R1 ID=\"U01\" Name=\"张三\" Mob=\"13900000001\" Mail=\"z@demo.cn\" Type=\"1\" "
                       "Msg=\"YNY\"/></Root>"},
        {"no recipients", "N", "N", {"", "", "", "", "", "", "", ""}, "N"},
        {"no XML: one empty row", "N", "<Root><R1", {"", "", "", "", "", "", "", ""}, "N"},
    };
    for (const Case& c : cases) {
        // The portal counts as on only with both the startup flag Y and an address, so the portal
        // case needs some URL here although the test never presses the lookup button.
        TfrmNotify* dialog = NewDialog(c.document, c.portal, c.portal == "Y" ? "http://127.0.0.1:1/Portal" : "");
        // Two rows are the header and one recipient row; the recipient row is there even when the
        // document names nobody.
        EXPECT_EQ(dialog->grReceive->RowCount(), 2) << c.what;
        EXPECT_EQ(RowCells(*dialog, 1), c.firstRow) << c.what;
        EXPECT_EQ(dialog->BuildRecipientXml(), c.rebuilt) << c.what;
    }
}

TEST_F(NotifyTest, EveryFilledRowIsWrittenAndReadBackAcrossEmptyRows)
{
    TfrmNotify* dialog = NewDialog("N");
    // Row 2 stays empty between the two recipients. Elements are numbered by the recipients
    // written, not by grid row, so row 3 becomes R2. An N typed into a cell is kept, which is why
    // the first row gives YNN, while the empty last cell of the other gives NY.
    SetRow(*dialog, 1, {"U01", "张三", "", "", "1.系统用户", "Y", "N", "N"});
    SetRow(*dialog, 3, {"U03", "王五", "13900000003", "", "", "N", "Y", ""});
    const std::string document = dialog->BuildRecipientXml();
    EXPECT_EQ(document, Declaration + "<Root><R1 ID=\"U01\" Name=\"张三\" Type=\"1\" Msg=\"YNN\"/>"
                                      "<R2 ID=\"U03\" Name=\"王五\" Mob=\"13900000003\" Msg=\"NY\"/></Root>");

    // Reloading closes the gap: the header and two recipients make three rows, and the N of NY
    // comes back as an empty cell.
    TfrmNotify* reloaded = NewDialog(document);
    EXPECT_EQ(reloaded->grReceive->RowCount(), 3);
    EXPECT_EQ(RowCells(*reloaded, 2), (Cells{"U03", "王五", "13900000003", "", "", "", "Y", ""}));
}

// A listed type such as 1.系统用户 is written as its leading 1. Free text takes the same path, and the
// cut must fall after a whole character, not a byte, or 系 would be broken in the document.
TEST_F(NotifyTest, ATypeTypedByHandIsWrittenAsItsFirstCharacter)
{
    TfrmNotify* dialog = NewDialog("N");
    SetRow(*dialog, 1, {"U01", "张三", "", "", "系统", "Y"});
    EXPECT_EQ(dialog->BuildRecipientXml(), Declaration + "<Root><R1 ID=\"U01\" Name=\"张三\" Type=\"系\" Msg=\"Y\"/></Root>");
}

// ---- The dialog ----

TEST_F(NotifyTest, OkReturnsTheDocumentOfTheGridAndCancelTheOneGiven)
{
    // The callback presses the dialog's own button and returns mrNone, so the outcome of
    // EditRecipients comes from the button's click and not from the hook's answer.
    OnNotifyDialog = [](TfrmNotify& dialog) {
        dialog.grReceive->SetCells(1, 1, "管理员");
        dialog.BitBtn1->Click();
        return int(mrNone);
    };
    EXPECT_EQ(EditRecipients(*cf, InitialDocument, "N", ""),
              Declaration + "<Root><R1 ID=\"COST01\" Name=\"管理员\" Msg=\"Y\"/></Root>");

    OnNotifyDialog = [](TfrmNotify& dialog) {
        // Clearing the recipient leaves only the message flag Y in the row. That alone does not
        // make a row filled, so the result is the document for no recipients.
        dialog.grReceive->SetCells(0, 1, "");
        dialog.BitBtn1->Click();
        return int(mrNone);
    };
    EXPECT_EQ(EditRecipients(*cf, InitialDocument, "N", ""), "N") << "no filled row";

    OnNotifyDialog = [](TfrmNotify& dialog) {
        // The same edit as in the OK case, now followed by the cancel button, shows that changes
        // in the grid are dropped and the given document comes back unchanged.
        dialog.grReceive->SetCells(1, 1, "管理员");
        dialog.BitBtn2->Click();
        return int(mrNone);
    };
    EXPECT_EQ(EditRecipients(*cf, InitialDocument, "N", ""), InitialDocument);
    EXPECT_EQ(DialogCaptions, (std::vector<std::string>(3, "被通知人")));
}

TEST_F(NotifyTest, TheDialogOffersOneRecipientTypeAndItsLanguagesHeaders)
{
    // The file overrides only the texts it names. Cells30 is the header at column 3, row 0, so the
    // mail column changes and the other headers keep their built-in texts. Both type lines are
    // translated because the portal settings choose which one remains.
    WriteLanguageFile("CHS", "TfrmNotify", "<TfrmNotify><Cells30 Msg=\"电子邮箱\"/><me01 Lines_0=\"1.内部用户\" "
                                           "Lines_1=\"5.门户用户\"/></TfrmNotify>");
    struct Case {
        const char* what;
        std::string startup, url, typeLine;
    } const cases[] = {
        {"portal off", "N", "http://127.0.0.1:1/Portal", "1.内部用户"},
        {"portal on", "Y", "http://127.0.0.1:1/Portal", "5.门户用户"},
        {"portal on without an address", "Y", "", "1.内部用户"},
    };
    for (const Case& c : cases) {
        TfrmNotify* dialog = NewDialog("N", c.startup, c.url);
        // The type list starts with two lines, and preparing the dialog leaves one: the portal
        // type when startup flag and address are both given, otherwise the system user type.
        EXPECT_EQ(dialog->me01->Lines()->Count(), 1) << c.what;
        EXPECT_EQ(dialog->TypeLine(), c.typeLine) << c.what;
        // The type column's pick list offers the same single line, taken from the language file's
        // text.
        EXPECT_EQ(dialog->grReceive->PickList(4, 1), Cells{c.typeLine}) << c.what;
        EXPECT_EQ(RowCells(*dialog, 0), (Cells{"收件人", "姓名", "手机号码", "电子邮箱", "类型", "消息", "短信", "邮件"}))
            << c.what;
        ShowActive(*dialog);
        EXPECT_EQ(dialog->TypeLine(), c.typeLine) << c.what << ": showing leaves the type list alone";
        dialog->Hide();
    }
}

TEST_F(NotifyTest, TheColumnsHaveTheirEditors)
{
    TfrmNotify* dialog = NewDialog(InitialDocument);
    EXPECT_TRUE(dialog->grReceive->EditButtonCol(0));
    // The three channel columns offer Y and N; columns 1 to 3 are typed freely, so they have
    // neither list nor button.
    for (int col : {5, 6, 7})
        EXPECT_EQ(dialog->grReceive->PickList(col, 1), (Cells{"Y", "N"})) << col;
    for (int col : {1, 2, 3})
        EXPECT_TRUE(dialog->grReceive->PickList(col, 1).empty() && !dialog->grReceive->EditButtonCol(col)) << col;
    EXPECT_EQ(dialog->grReceive->ColWidths(3), 133);
}

// ---- Keys and hint ----

TEST_F(NotifyTest, DownOnTheLastRowAddsARowAndCtrlDeleteDeletesTheCurrentOne)
{
    // Two recipients and the header make three rows, so row 1 is not the last one and row 2 is.
    TfrmNotify* dialog = NewDialog(Declaration + "<Root><R1 ID=\"U01\" Name=\"甲\" Msg=\"Y\"/>"
                                                 "<R2 ID=\"U02\" Name=\"乙\" Msg=\"Y\"/></Root>");
    ShowActive(*dialog);
    TStringAlignGrid& grid = *dialog->grReceive;
    grid.SetFocus();
    auto* view = grid.PeerAs<QTableView>();
    grid.SetCol(1);
    grid.SetRow(1);

    // Keys are sent to the focused widget, so the dialog must be active and the grid focused
    // first. The first Down moves from row 1 to 2; the second finds row 2 to be the last, appends
    // a fourth row and moves to it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(grid.RowCount(), 3) << "not on the last row: a plain move";
    EXPECT_EQ(grid.Row(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Row(), 3);

    grid.SetRow(1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid.RowCount(), 3);
    // The rows below move up, so the second recipient now stands in row 1.
    EXPECT_EQ(RowCells(*dialog, 1), (Cells{"U02", "乙", "", "", "", "Y", "", ""}));
    (void)view;

    // Cuts the grid to the header and one recipient row. Deleting there clears the cells instead
    // of removing the row, so the grid keeps a row to type into.
    grid.SetRowCount(2);
    grid.SetRow(1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid.RowCount(), 2) << "the only row is emptied";
    EXPECT_EQ(RowCells(*dialog, 1), Cells(8));
}

TEST_F(NotifyTest, TheRecipientColumnHintsAtTheLookupWhileTheGridIsEditable)
{
    TfrmNotify* dialog = NewDialog(InitialDocument);
    ShowActive(*dialog);
    TStringAlignGrid& grid = *dialog->grReceive;
    auto* view = grid.PeerAs<QTableView>();
    // Gives the centre of a cell in the view's coordinates. visualRect() answers in those of the
    // viewport, which is offset inside the view, hence mapTo(). The model's index takes the row
    // first, the reverse of this lambda's arguments.
    const auto centre = [view](int col, int row) {
        const QPoint point = view->viewport()->mapTo(view, view->visualRect(view->model()->index(row, col)).center());
        return TPoint{point.x(), point.y()};
    };
    EXPECT_EQ(grid.HintAt(centre(0, 1)), "[F2]系统用户开窗");
    EXPECT_EQ(grid.HintAt(centre(3, 1)), "");
    // Without goEditing the lookup could not change the cell, so the hint offering it disappears
    // as well.
    grid.SetOptions(grid.Options() & ~TGridOptions(goEditing));
    EXPECT_EQ(grid.HintAt(centre(0, 1)), "");
}

// ---- System users ----

TEST_F(NotifyTest, TheEditorsButtonLooksUpASystemUserForTheCurrentRow)
{
    // Answers the lookup with a list of one row. Its first four columns fill code, name, mobile
    // number and mail; the fifth, W01, must not show up in the grid.
    servers.LookupWindow->SetF2GetData("KVCMA", "04",
                                       VarArrayOf({Row({"U07", "赵六", "13900000007", "zhao@demo.cn", "W01"})}));
    TfrmNotify* dialog = NewDialog(Declaration + "<Root><R1 ID=\"U01\" Name=\"甲\" Mob=\"1\" Msg=\"NNY\"/></Root>");
    ShowActive(*dialog);
    TStringAlignGrid& grid = *dialog->grReceive;
    grid.SetFocus();
    grid.SetCol(0);
    grid.SetRow(1);
    // Opening the editor gives its line edit the focus, which is how the test gets hold of it and
    // of the button inside.
    grid.SetEditorMode(true);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    auto* button = editor->findChild<QToolButton*>("EditButton");
    ASSERT_NE(button, nullptr);
    button->click();

    // The lookup overwrites the four address cells, sets the type and switches the message flag
    // on. The old flags NNY were loaded as two empty cells and Y, so the result Y, empty, Y shows
    // that the mail flag is left alone.
    EXPECT_EQ(RowCells(*dialog, 1), (Cells{"U07", "赵六", "13900000007", "zhao@demo.cn", "1.系统用户", "Y", "", "Y"}));
    EXPECT_EQ(editor->text(), QString("U07")) << "the open editor shows the code looked up";
    const auto calls = servers.LookupWindow->CallsOf("F2GetData");
    ASSERT_EQ(calls.size(), 1u);
    // The first two elements are the pair under which the test registered its data; the others are
    // expected as an array of one empty string, false and an empty string.
    const Variant& request = calls[0].Args[0];
    EXPECT_EQ(request[0], Variant("KVCMA"));
    EXPECT_EQ(request[1], Variant("04"));
    EXPECT_EQ(request[2], VarArrayOf({Variant("")}));
    EXPECT_EQ(request[3], Variant(false));
    EXPECT_EQ(request[4], Variant(""));
}

TEST_F(NotifyTest, F2LooksUpOnlyInTheRecipientColumnAndNothingChosenChangesNothing)
{
    TfrmNotify* dialog = NewDialog(InitialDocument);
    ShowActive(*dialog);
    TStringAlignGrid& grid = *dialog->grReceive;
    grid.SetFocus();
    grid.SetCol(2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_TRUE(servers.LookupWindow->CallsOf("F2GetData").empty()) << "not the recipient column";

    grid.SetCol(0);
    // No data has been registered for the lookup yet, so it runs once and brings nothing back; the
    // row, its empty type cell included, must stay as loaded.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(servers.LookupWindow->CallsOf("F2GetData").size(), 1u);
    EXPECT_EQ(RowCells(*dialog, 1), (Cells{"COST01", "", "", "", "", "Y", "", ""})) << "nothing chosen";

    // Here the answer is the bare row, not a list holding one row, and both shapes have to work.
    // It has only two columns, so mobile number and mail end up empty.
    servers.LookupWindow->SetF2GetData("KVCMA", "04", Row({"U08", "钱七"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(RowCells(*dialog, 1), (Cells{"U08", "钱七", "", "", "1.系统用户", "Y", "", ""})) << "a single row";
}

} // namespace
