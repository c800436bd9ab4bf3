// The string grid of the grid pack: read from a description, its cells, rows and columns give
// the view their own alignment, font, hint and pick list, most specific first.
#include "platform/ui/AlignGrid.h"

#include "platform/ui/FormReader.h"
#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

namespace {

using namespace kv;

const char* const kDescription = R"(object frmNotify: TForm
  Width = 400
  Height = 200
  object grReceive: TStringAlignGrid
    Left = 8
    Top = 8
    Width = 360
    Height = 120
    ColCount = 4
    RowCount = 3
    DefaultRowHeight = 18
    Alignment = taCenter
    ShowHint = True
    Hint = '收件人'
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing]
  end
end
)";

// Every test starts from a form freshly read out of kDescription: four columns, three rows,
// centred, with a grid-wide hint. Settings are made on the TStringAlignGrid and checked twice
// where it matters, through the grid's own getters and through the roles that its QTableView
// peer's model hands to Qt.
class AlignGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = Create<TForm>(nullptr);
        TFormReader reader(form);
        reader.Read(kDescription, "frmNotify.dfm");
        reader.Finish();
        grid = qobject_cast<TStringAlignGrid*>(form->FindComponent("grReceive"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use grid
        // without a null check of their own. TearDown still runs and frees the form.
        ASSERT_NE(grid, nullptr);
        // Gives the grid's font a known name, which ANewFontStartsAsTheGridsFont later looks for
        // in a font made for a single cell.
        grid->Font()->SetName("SimSun");
    }
    void TearDown() override { form->Free(); }

    QTableView* View() { return grid->PeerAs<QTableView>(); }
    // The grid counts column first, then row, while QAbstractItemModel::index takes row first. The
    // swap happens here, so the tests can keep the grid's order throughout.
    QVariant Data(int col, int row, int role) { return View()->model()->index(row, col).data(role); }
    int Alignment(int col, int row) { return Data(col, row, Qt::TextAlignmentRole).toInt(); }
    // An invalid FontRole value means that the model leaves the cell to the view's font. That case
    // is returned as "(grid)", so the tables below can tell it from a named font.
    QString Family(int col, int row)
    {
        const QVariant font = Data(col, row, Qt::FontRole);
        return font.isValid() ? font.value<QFont>().families().value(0) : QString("(grid)");
    }

    TForm* form = nullptr;
    TStringAlignGrid* grid = nullptr;
};

TEST_F(AlignGridTest, ReadFromADescription)
{
    EXPECT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Alignment(), taCenter);
    EXPECT_EQ(grid->AlignCell(2, 2), taCenter);
    grid->SetCells(1, 0, "姓名");
    EXPECT_EQ(grid->Cells(1, 0), "姓名");
    EXPECT_EQ(Data(1, 0, Qt::DisplayRole).toString(), QString("姓名"));
}

// The settings overlap on purpose. Cell (2, 0) has a right-aligned column, a left-aligned row and
// a centred setting of its own, and the centred one wins. Cell (1, 0) has only the column and the
// row, so it ends up left-aligned.
TEST_F(AlignGridTest, AlignmentOfTheCellThenRowThenColumnThenGrid)
{
    grid->SetAlignCol(1, taRightJustify);
    grid->SetAlignCol(2, taRightJustify);
    grid->SetAlignRow(0, taLeftJustify);
    grid->SetAlignCell(2, 0, taCenter);
    grid->SetAlignCell(3, 2, taRightJustify);

    struct Case {
        const char* what;
        int col, row;
        TAlignment expected;
        int qt;
    } const cases[] = {
        {"nothing of its own: the grid's", 3, 1, taCenter, Qt::AlignCenter},
        {"the column's", 1, 1, taRightJustify, Qt::AlignRight | Qt::AlignVCenter},
        {"the row's over the column's", 1, 0, taLeftJustify, Qt::AlignLeft | Qt::AlignVCenter},
        {"the cell's over the row's", 2, 0, taCenter, Qt::AlignCenter},
        {"the cell's over the grid's", 3, 2, taRightJustify, Qt::AlignRight | Qt::AlignVCenter},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid->AlignCell(c.col, c.row), c.expected) << c.what;
        EXPECT_EQ(Alignment(c.col, c.row), c.qt) << c.what;
    }
    // Row 1 was given no alignment, so its getter answers with the grid's taCenter, while column 1
    // reports its own value.
    EXPECT_EQ(grid->AlignRow(1), taCenter);
    EXPECT_EQ(grid->AlignCol(1), taRightJustify);
}

// Row 0 and column 0 are the fixed ones here. A fixed cell looks only at the fixed fonts: (2, 0)
// takes FixedColFont although column 2 also has ColFont, and (0, 2) ignores RowFont and stays with
// the grid's font.
TEST_F(AlignGridTest, FontsOfTheCellThenRowThenColumnFixedCellsTakingTheFixedOnes)
{
    grid->FontCol(2)->SetName("ColFont");
    grid->FontFixedCol(2)->SetName("FixedColFont");
    grid->FontRow(2)->SetName("RowFont");
    grid->FontFixedRow(1)->SetName("FixedRowFont");
    grid->FontCell(3, 2)->SetName("CellFont");
    // Asking for the same cell again returns the font already made, so name and colour land on one
    // object. The colour reaches the view separately, through ForegroundRole.
    grid->FontCell(3, 2)->SetColor(clRed);

    struct Case {
        const char* what;
        int col, row;
        const char* family;
    } const cases[] = {
        {"nothing of its own: the grid's font", 1, 1, "(grid)"},
        {"the column's", 2, 1, "ColFont"},
        {"the row's over the column's", 2, 2, "RowFont"},
        {"the cell's over the row's", 3, 2, "CellFont"},
        {"a fixed cell of the column: its fixed font", 2, 0, "FixedColFont"},
        {"a fixed cell of the row: its fixed font", 0, 1, "FixedRowFont"},
        {"a fixed cell takes no plain row font", 0, 2, "(grid)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Family(c.col, c.row), QString(c.family)) << c.what;
    EXPECT_EQ(Data(3, 2, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // Five places were given a font: column 2, fixed column 2, row 2, fixed row 1 and cell (3, 2).
    // The second call for that cell and the lookups made by the view add none.
    EXPECT_EQ(grid->OwnFonts().size(), 5u);
}

TEST_F(AlignGridTest, ANewFontStartsAsTheGridsFont)
{
    // The height is changed before the first FontCell call, because a cell's font takes over the
    // grid's values at the moment it is made.
    grid->Font()->SetHeight(-15);
    TFont* font = grid->FontCell(1, 1);
    EXPECT_EQ(font->Name(), "SimSun");
    EXPECT_EQ(font->Height(), -15);
    EXPECT_EQ(grid->FontCell(1, 1), font) << "made once";
}

// With four columns and three rows, the valid places are columns 0 to 3 and rows 0 to 2, so 4, 3
// and -1 lie just outside. Making or setting something there throws, whereas reading is lenient:
// the hint of (9, 9) is empty and its alignment is the grid's.
TEST_F(AlignGridTest, PlacesOutsideTheGridAreRefused)
{
    EXPECT_THROW(grid->FontCell(4, 0), EInvalidGridOperation);
    EXPECT_THROW(grid->FontRow(3), EInvalidGridOperation);
    EXPECT_THROW(grid->EditCol(-1), EInvalidGridOperation);
    EXPECT_THROW(grid->SetAlignCell(0, 3, taCenter), EInvalidGridOperation);
    EXPECT_EQ(grid->HintCell(9, 9), "");
    EXPECT_EQ(grid->AlignCell(9, 9), taCenter);
}

TEST_F(AlignGridTest, CellsThatGoTakeTheirSettingsWithThem)
{
    grid->SetAlignCell(3, 2, taRightJustify);
    grid->SetHintCell(3, 2, "last");
    // Called only for its side effect: the request alone creates a font for row 2, which must be
    // gone after the shrink.
    grid->FontRow(2);
    // Dropping to two rows removes row 2 and dropping to three columns removes column 3. Growing
    // back to the old size must bring new places without settings, so (3, 2) is centred again like
    // the grid.
    grid->SetRowCount(2);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->SetColCount(4);
    EXPECT_EQ(grid->AlignCell(3, 2), taCenter);
    EXPECT_EQ(grid->HintCell(3, 2), "");
    EXPECT_TRUE(grid->OwnFonts().empty());
}

// Cell (1, 2) could draw on all three lists and takes its own A, B, C. Cell (2, 2) has no list for
// itself or its column, so it gets the row's.
TEST_F(AlignGridTest, ItemListOfTheCellThenRowThenColumn)
{
    grid->EditCol(1)->SetText("Y\nN");
    grid->EditRow(2)->SetText("1.系统用户");
    grid->EditCell(1, 2)->SetText("A\nB\nC");
    grid->EditCell(3, 1); // made but empty: no pick list of its own

    using Lines = std::vector<std::string>;
    EXPECT_EQ(grid->PickList(1, 1), (Lines{"Y", "N"}));
    EXPECT_EQ(grid->PickList(2, 2), (Lines{"1.系统用户"}));
    EXPECT_EQ(grid->PickList(1, 2), (Lines{"A", "B", "C"}));
    EXPECT_EQ(grid->PickList(3, 1), Lines{});
    // The count covers lists that were made, not lists with content, so the empty one of cell (3,
    // 1) is included.
    EXPECT_EQ(grid->EditLists().size(), 4u);
}

TEST_F(AlignGridTest, TheEditorOfACellWithAListIsAPickList)
{
    grid->EditCol(2)->SetText("Y\nN");
    grid->SetCells(2, 1, "Y");
    form->Show();
    // The editor is found through QApplication::focusWidget(), which is null unless one of the
    // application's windows is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Peer()));

    // Only the column is moved. The text "Y" expected in the editor relies on the current row
    // being 1, the row filled above.
    grid->SetCol(2);
    grid->SetEditorMode(true);
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QString("N"));
    EXPECT_EQ(combo->currentText(), QString("Y"));
    combo->setCurrentIndex(1);
    // Calls the delegate directly to commit the choice, so the test needs no key press or focus
    // change to make the view do it.
    View()->itemDelegate()->setModelData(combo, View()->model(), View()->currentIndex());
    EXPECT_EQ(grid->Cells(2, 1), "N");

    grid->SetEditorMode(false);
    grid->SetCol(1);
    grid->SetEditorMode(true);
    // Needed before the next check: with no editor open, the cast would also give null and the
    // test would pass for the wrong reason.
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(qobject_cast<QComboBox*>(QApplication::focusWidget()), nullptr)
        << "a cell without a list keeps the plain editor";
}

TEST_F(AlignGridTest, ACellsHintPopsUpOverItInsteadOfTheGrids)
{
    grid->SetHintCell(1, 1, "[F2]系统用户开窗");
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Peer()));

    const auto centre = [this](int col, int row) {
        const QRect rect = View()->visualRect(View()->model()->index(row, col));
        // visualRect answers in viewport coordinates, but HintAt is given a point relative to the
        // whole view, so the centre has to be mapped from one to the other.
        const QPoint point = View()->viewport()->mapTo(View(), rect.center());
        return TPoint{point.x(), point.y()};
    };
    EXPECT_EQ(grid->HintAt(centre(1, 1)), "[F2]系统用户开窗");
    EXPECT_EQ(grid->HintAt(centre(2, 1)), "收件人");

    const QRect rect = View()->visualRect(View()->model()->index(1, 1));
    // Unlike HintAt, the help event goes to the viewport itself, so its local position stays
    // unmapped and only the global one is converted.
    QHelpEvent help(QEvent::ToolTip, rect.center(), View()->viewport()->mapToGlobal(rect.center()));
    QCoreApplication::sendEvent(View()->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QString("[F2]系统用户开窗"));
    // QToolTip is shared by the whole application, so the tip is taken down before other tests
    // run.
    QToolTip::hideText();
}

TEST_F(AlignGridTest, AButtonColumnsEditorFiresOnEditButtonClickAndShowsWhatItSet)
{
    grid->SetEditButtonCol(1, true);
    grid->SetEditButtonCol(2, true);
    grid->EditCol(2)->SetText("Y\nN");
    int clicks = 0;
    grid->OnEditButtonClick = TNotifyEvent([this, &clicks](TObject* sender) {
        EXPECT_EQ(sender, grid);
        ++clicks;
        // Writes to the cell while its editor is open. The editor must pick up "U07" at once,
        // without being closed and reopened.
        grid->SetCells(grid->Col(), grid->Row(), "U07");
    });
    EXPECT_TRUE(grid->EditButtonCol(1));
    EXPECT_FALSE(grid->EditButtonCol(3));
    EXPECT_THROW(grid->SetEditButtonCol(4, true), EInvalidGridOperation);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Peer()));

    grid->SetCol(1);
    grid->SetEditorMode(true);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    auto* button = editor->findChild<QToolButton*>("EditButton");
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(editor->text(), QString("U07"));
    EXPECT_EQ(QApplication::focusWidget(), editor) << "the editor stays open";

    // From here the other two kinds of column are tried: column 2 has both a button and a list and
    // opens a combo box, column 3 has neither and opens a line edit without the button.
    grid->SetEditorMode(false);
    grid->SetCol(2);
    grid->SetEditorMode(true);
    EXPECT_NE(qobject_cast<QComboBox*>(QApplication::focusWidget()), nullptr) << "a list wins over the button";
    grid->SetEditorMode(false);
    grid->SetCol(3);
    grid->SetEditorMode(true);
    auto* plain = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->findChild<QToolButton*>("EditButton"), nullptr);
}

TEST_F(AlignGridTest, OnShowHintCellDecidesTheHintOverACell)
{
    grid->SetHintCell(1, 1, "own");
    std::vector<std::string> seen;
    // The handler receives the hint already resolved, the cell's own or else the grid's, and its
    // change to the reference is what gets shown. So "own" becomes "[own]" for (1, 1), and for (2,
    // 1) the emptied string suppresses the grid's hint.
    grid->OnShowHintCell = TShowHintCellEvent([&seen](TObject*, int col, int row, std::string& hint) {
        seen.push_back(std::to_string(col) + "," + std::to_string(row) + ":" + hint);
        hint = col == 1 ? "[" + hint + "]" : "";
    });
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Peer()));
    const auto centre = [this](int col, int row) {
        const QRect rect = View()->visualRect(View()->model()->index(row, col));
        const QPoint point = View()->viewport()->mapTo(View(), rect.center());
        return TPoint{point.x(), point.y()};
    };
    EXPECT_EQ(grid->HintAt(centre(1, 1)), "[own]");
    EXPECT_EQ(grid->HintAt(centre(1, 2)), "[收件人]");
    EXPECT_EQ(grid->HintAt(centre(2, 1)), "");
    // The exact list also shows that each HintAt call asks the handler once, with the column
    // before the row.
    EXPECT_EQ(seen, (std::vector<std::string>{"1,1:own", "1,2:收件人", "2,1:收件人"}));
}

} // namespace
