// The lookup window: the picker over a table of the catalogue, its filters and search box, the
// rows it answers; the date picker; the phrase picker. Every window is answered through the
// application's modal hook.
#include "ManagerInstallation.h"
#include "WindowHooks.h"

#include "platform/os/DateTime.h"
#include "platform/os/StrUtils.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Spin.h"

#include <QtCore/QString>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

namespace kvtest {
namespace {

using kv::OleInvoke;
using kv::TForm;
using kv::Variant;
using kv::VarArrayOf;
using kv::erpdb::TextOf;
using kv::erpdb::TRows;

// The form is a name, a count of values, then the values, with \x03 ending each piece: "WC", 1,
// "W04". The literal is split after the first \x03 because a hex escape takes in all hex digits
// that follow, so "\x031" would be read as one character. Its effect on work orders is TA008 =
// 'W04'.
const std::string RestrictedToW04 = "WC\x03" "1\x03W04\x03";

// The request F2GetData takes, as the condition form builds it.
Variant LookupRequest(const std::string& table, const std::string& kind, const Variant& arguments, bool severalRows,
                      const std::string& currentText = "", const std::string& restriction = "")
{
    // The bounds must be exactly 0 to 18; other bounds are refused. Element 17 is not assigned
    // here and stays empty.
    Variant request = kv::VarArrayCreate({0, 18});
    request[0] = table;
    request[1] = kind;
    // Either a one-dimensional array of filter values or an empty Variant for no filters; a plain
    // text is refused.
    request[2] = arguments;
    // True lets the user select several rows, false keeps the selection to one.
    request[3] = severalRows;
    request[4] = currentText;
    request[5] = "DEMO";
    request[6] = "DEMO";
    // A window handle, which must be a number; a text here is an error.
    request[7] = 0;
    request[8] = 1;
    request[9] = false;
    request[10] = 0;
    for (int i = 11; i <= 13; ++i)
        request[i] = "";
    request[14] = restriction;
    request[15] = true;
    request[16] = true;
    request[18] = "ADMIN";
    return request;
}

// Fixture for windows that run modally inside the call under test. A ModalAnswer must exist before
// the call, as its function operates the window and returns the modal result that closes it. When
// the function has clicked OK or Cancel itself, it returns mrNone and leaves the result to the
// button. What a test wants to check afterwards is copied out by reference, since the form belongs
// to the call.
class LookupWindow : public ManagerTest {
protected:
    LookupWindow() : window_(HandedOut("Com_F2Window")) {}

    Variant F2GetData(const Variant& request) { return OleInvoke(window_, "F2GetData", {request}); }

    // The rows of an answer as texts.
    static std::vector<std::vector<std::string>> Rows(const Variant& answer)
    {
        // Expects an array of row arrays, so callers first assert that the answer is an array; a
        // cancelled window answers an empty Variant instead.
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i <= kv::VarArrayHighBound(answer, 1); ++i)
            rows.push_back(TextsOf(answer[i]));
        return rows;
    }
    // Turns a database row into texts for comparison with grid cells. Amounts that the grid
    // formats need separate treatment.
    static std::vector<std::string> Texts(const kv::erpdb::TValues& row)
    {
        std::vector<std::string> texts;
        for (const QVariant& value : row)
            texts.push_back(TextOf(value));
        return texts;
    }

    // Fetched once per test and used for all its calls; the date and phrase fixtures below use the
    // same object for their own methods.
    Variant window_;
};

// The columns stand in the picker's order, so value c of a row is compared with cell c of the
// grid. Changing the order here breaks those comparisons.
const char* const ItemColumns = "SELECT MB001, MB002, MB003, MB004, MB005, MB006 FROM INVMB";
// The left join keeps orders whose item is missing, and COALESCE makes their name an empty text
// instead of null. TA009, the planned quantity, is at index 5, which later tests rely on. TA008 is
// not selected but can still be used in a condition.
const char* const WorkOrderColumns = "SELECT TA001, TA002, TA003, TA006, COALESCE(MB002, ''), TA009, TA011 "
                                     "FROM MOCTA LEFT JOIN INVMB ON MB001 = TA006";

TEST_F(LookupWindow, ShowsEveryItemAndAnswersTheChosenRow)
{
    const TRows items = DemoConnection().Select(std::string(ItemColumns) + " ORDER BY MB001");
    std::string caption;
    // Runs while F2GetData is still waiting for the window, so caption is filled by the time that
    // call returns.
    ModalAnswer answer([&](TForm& form) {
        Picker picker(form);
        caption = form.Caption();
        EXPECT_EQ(picker.RowCount(), static_cast<int>(items.size()));
        EXPECT_EQ(picker.ColCount(), 6);
        EXPECT_EQ(picker.ColumnCaption(0), "品号");
        EXPECT_EQ(picker.ColumnCaption(5), "分类一");
        // The picker takes column before row, the query result row before column: Cell(1, 2) is
        // items[2][1].
        EXPECT_EQ(picker.Cell(1, 2), TextOf(items[2][1]));
        EXPECT_EQ(picker.Row(), 0) << "the first row is current at first";
        EXPECT_EQ(picker.CountText(), "共 " + std::to_string(items.size()) + " 笔");
        picker.Select(2);
        return kv::mrOk;
    });
    const Variant chosen = F2GetData(LookupRequest("INVMB", "01", VarArrayOf({""}), false));
    EXPECT_EQ(caption, "品号查询");
    ASSERT_TRUE(chosen.IsArray());
    // Even a single chosen row comes back inside an outer array.
    EXPECT_EQ(Rows(chosen), (std::vector<std::vector<std::string>>{Texts(items[2])}));
    EXPECT_TRUE(chosen[0][0].IsWideString());
}

TEST_F(LookupWindow, EveryRowIsOneLineOfTheGridsFontHigh)
{
    int lineHeight = 0;
    std::vector<int> heights;
    ModalAnswer answer([&](TForm& form) {
        // A fatal gtest assertion cannot be used in a function that returns a value, so a missing
        // view is recorded and the window is cancelled by hand before the pointer is used.
        const auto* view = form.Peer()->findChild<QTableView*>();
        EXPECT_NE(view, nullptr) << "no table view";
        if (!view)
            return kv::mrCancel;
        lineHeight = QFontMetrics(view->font()).height();
        const int rows = view->model()->rowCount();
        // Samples three rows; with 100 rows these are 0, 50 and 99. The default section size added
        // after them is the fourth height and applies to rows added later.
        for (const int row : {0, rows / 2, rows - 1})
            heights.push_back(view->rowHeight(row));
        heights.push_back(view->verticalHeader()->defaultSectionSize());
        return kv::mrCancel;
    });
    F2GetData(LookupRequest("MOCTA", "66", VarArrayOf({"", "0", "0", "0", "0"}), false));
    // Still 0 if the function never ran or found no view, so this stops the test before the
    // heights are compared.
    ASSERT_GT(lineHeight, 0);
    // Four equal values, each the font's line height plus 6 pixels: a line of 15 gives rows of 21.
    EXPECT_EQ(heights, std::vector<int>(4, lineHeight + 6)) << "the first, a middle and the last row, and new rows";
}

TEST_F(LookupWindow, TheCallersArgumentsFilterTheRows)
{
    // The dates are texts of the form yyyymmdd, so MIN and MAX on the text give the earliest and
    // latest day of the month.
    const TRows dates = DemoConnection().Select("SELECT MIN(TA003), MAX(TA003) FROM MOCTA WHERE TA003 LIKE '202503%'");
    const std::string first = TextOf(dates[0][0]);
    const std::string last = TextOf(dates[0][1]);
    // Work orders take five arguments: an order type, the start date in two places and the end
    // date in two places. Both "0" and "" leave a date open: four times "0" gives no date
    // condition, while a start followed by two "" gives TA003 >= start alone. Void orders, TA011 =
    // '9', stay out in all of these cases. The restriction is a separate condition added to the
    // arguments.
    const struct {
        const char* name;
        const char* table;
        const char* kind;
        Variant arguments;
        std::string restriction;
        std::string expected; // the statement giving the rows expected, in order
    } rows[] = {
        {"items, every attribute", "INVMB", "01", VarArrayOf({""}), "", std::string(ItemColumns) + " ORDER BY MB001"},
        {"items, no arguments at all", "INVMB", "01", Variant(), "", std::string(ItemColumns) + " ORDER BY MB001"},
        {"subcontracted items", "INVMB", "01", VarArrayOf({"S"}), "",
         std::string(ItemColumns) + " WHERE MB005 = 'S' ORDER BY MB001"},
        {"work orders but void ones", "MOCTA", "66", VarArrayOf({"", "0", "0", "0", "0"}), "",
         std::string(WorkOrderColumns) + " WHERE TA011 <> '9' ORDER BY TA001, TA002"},
        {"rework orders of March 2025", "MOCTA", "66", VarArrayOf({"MO02", first, first, last, last}), "",
         std::string(WorkOrderColumns) + " WHERE TA011 <> '9' AND TA001 = 'MO02' AND TA003 >= '" + first
             + "' AND TA003 <= '" + last + "' ORDER BY TA001, TA002"},
        {"work orders of W04 from March 2025 on", "MOCTA", "66", VarArrayOf({"", first, first, "", ""}),
         RestrictedToW04,
         std::string(WorkOrderColumns) + " WHERE TA011 <> '9' AND TA003 >= '" + first
             + "' AND TA008 = 'W04' ORDER BY TA001, TA002"},
        {"active users of a centre", "KVCMA", "04", VarArrayOf({"W04"}), "",
         "SELECT MA001, MA002, MA003, MA004, MA005 FROM KVCMA WHERE MA005 = 'W04' AND MA009 = 'Y'"},
        {"footer texts", "CMSMS", "01", VarArrayOf({"1"}), "",
         "SELECT MS002, MS003, MS004, MS005, MS006 FROM CMSMS WHERE MS001 = '1' ORDER BY MS002"},
        {"program defaults", "CMSMT", "01", Variant(), "", "SELECT MT001, MT002, MT004 FROM CMSMT"},
        {"web sites", "CMSMA", "02", Variant(), "", "SELECT MA001, MA002, MA003 FROM CMSMA"},
        {"programs", "ADMMB", "11", Variant(), "", "SELECT MB001, MB002, MB009, MB003 FROM ADMMB"},
    };
    for (const auto& row : rows) {
        const TRows expected = DemoConnection().Select(row.expected);
        // A condition that matches nothing would make both sides empty and prove nothing, so the
        // statement has to find rows.
        ASSERT_FALSE(expected.empty()) << row.name;
        std::vector<std::vector<std::string>> shown;
        ModalAnswer answer([&](TForm& form) {
            Picker picker(form);
            // Reads the whole grid before cancelling, because the cells can no longer be read once
            // the window has closed.
            for (int r = 0; r < picker.RowCount(); ++r) {
                std::vector<std::string> cells;
                for (int c = 0; c < picker.ColCount(); ++c)
                    cells.push_back(picker.Cell(c, r));
                shown.push_back(cells);
            }
            return kv::mrCancel;
        });
        // The function cancels, so the answer must be empty although rows were shown.
        EXPECT_TRUE(F2GetData(LookupRequest(row.table, row.kind, row.arguments, false, "", row.restriction)).IsEmpty());
        // Stops here on a mismatch, as the loop below uses one index for both lists.
        ASSERT_EQ(shown.size(), expected.size()) << row.name;
        // The number of rows is compared in full, the cells by sample. With 1000 rows the step is
        // 20, so 50 rows are compared; with 30 rows 30 / 50 is 0, which max raises to 1, so all
        // are compared and the loop still advances.
        for (std::size_t r = 0; r < expected.size(); r += std::max<std::size_t>(1, expected.size() / 50)) {
            std::vector<std::string> texts = Texts(expected[r]);
            // AmountOf gives hundredths and the grid shows two decimals, so a planned quantity of
            // 500 is expected as "500.00" and not as the database's own text.
            if (std::string(row.table) == "MOCTA") // planned quantities show two decimals
                texts[5] = kv::erpdb::FormatFixed(kv::erpdb::AmountOf(expected[r][5]), 2);
            EXPECT_EQ(shown[r], texts) << row.name << " row " << r;
        }
    }
}

TEST_F(LookupWindow, TheSearchBoxFiltersOnEveryColumn)
{
    const TRows items = DemoConnection().Select(std::string(ItemColumns) + " ORDER BY MB001");
    // Counts the expected hits independently of the window: a row matches when at least one column
    // contains the text, whatever the case.
    const auto countHolding = [&](const QString& text) {
        int count = 0;
        for (const auto& row : items)
            for (const QVariant& value : row)
                if (value.toString().contains(text, Qt::CaseInsensitive)) {
                    ++count;
                    // Leaves the column loop, so a row that holds the text in two columns counts
                    // once.
                    break;
                }
        return count;
    };
    std::string firstMotor;
    ModalAnswer answer([&](TForm& form) {
        Picker picker(form);
        // The order matters. The search that finds nothing comes before the one for an empty text,
        // which must bring all rows back. The last search filters again, so the window is
        // confirmed while a filter is active.
        const struct {
            const char* text;
            int rows;
        } searches[] = {
            {"电机", countHolding("电机")},      // a name
            {"400MM", countHolding("400mm")},   // a model text, any case
            {"  KG ", countHolding("KG")},      // a unit, blanks around it ignored
            {"不存在的东西", 0},
            {"", static_cast<int>(items.size())},
            {"电机", countHolding("电机")},
        };
        for (const auto& search : searches) {
            picker.Search(search.text);
            EXPECT_EQ(picker.RowCount(), search.rows) << search.text;
            EXPECT_EQ(picker.CountText(), "共 " + std::to_string(search.rows) + " 笔") << search.text;
            // With no rows found there is no current row to check.
            if (search.rows > 0) {
                EXPECT_EQ(picker.Row(), 0) << search.text << ": the first row found is current";
            }
        }
        // More than one row must be left, and the first of them is remembered. The answer has to
        // be this row of the filtered view and not the first row of the whole table.
        EXPECT_GT(picker.RowCount(), 1);
        firstMotor = picker.Cell(0, 0);
        return kv::mrOk;
    });
    const Variant chosen = F2GetData(LookupRequest("INVMB", "01", VarArrayOf({""}), false));
    ASSERT_TRUE(chosen.IsArray());
    EXPECT_EQ(kv::VarToStr(chosen[0][0]), firstMotor);
    // Column 1 is the item's name, so the confirmed row really came from the last search.
    EXPECT_NE(kv::VarToStr(chosen[0][1]).find("电机"), std::string::npos);
}

TEST_F(LookupWindow, SeveralRowsComeBackInTheirOrder)
{
    // Has to give at least eight orders, since rows up to index 7 are selected and compared.
    const TRows orders = DemoConnection().Select(std::string(WorkOrderColumns)
                                                 + " WHERE TA011 <> '9' AND TA008 = 'W04' ORDER BY TA001, TA002");
    ModalAnswer answer([&](TForm& form) {
        Picker picker(form);
        EXPECT_EQ(picker.RowCount(), static_cast<int>(orders.size()));
        // Rows are picked in the order 5, 2, 7, and then row 0 is dropped, because it is selected
        // from the moment the window opens. Three stay selected, and the answer must list them in
        // grid order, not in the order of picking.
        picker.Select(5);
        picker.Select(2);
        picker.Select(7);
        picker.Select(0, false);
        EXPECT_EQ(picker.SelCount(), 3);
        // Goes through the real button; mrNone then leaves the window's result as the button set
        // it.
        picker.Click("btnOK");
        return kv::mrNone;
    });
    const Variant chosen = F2GetData(LookupRequest("MOCTA", "66", VarArrayOf({"", "0", "0", "0", "0"}), true, "",
                                                   RestrictedToW04));
    ASSERT_TRUE(chosen.IsArray());
    ASSERT_EQ(kv::VarArrayHighBound(chosen, 1), 2);
    // Pairs a position in the answer with the grid row expected there: 0 with 2, 1 with 5, 2 with
    // 7.
    for (const auto& [answered, expected] : {std::pair{0, 2}, std::pair{1, 5}, std::pair{2, 7}}) {
        const Variant& row = chosen[answered];
        EXPECT_EQ(kv::VarToStr(row[0]), TextOf(orders[expected][0]));
        EXPECT_EQ(kv::VarToStr(row[1]), TextOf(orders[expected][1]));
        // The quantity keeps its type in the answer and is not the formatted text of the grid.
        // Currency counts ten-thousandths and AmountOf hundredths, hence the factor 100: 500.00 is
        // 50000 on one side and 5000000 on the other.
        EXPECT_EQ(row[5].VarType(), kv::varCurrency);
        EXPECT_EQ(row[5].AsCurrency().Scaled, kv::erpdb::AmountOf(orders[expected][5]) * 100);
    }
}

TEST_F(LookupWindow, SingleRowWindowsKeepOneSelection)
{
    ModalAnswer answer([&](TForm& form) {
        Picker picker(form);
        // Selecting row 4 must replace row 3, not add to it.
        picker.Select(3);
        picker.Select(4);
        EXPECT_EQ(picker.SelCount(), 1);
        EXPECT_EQ(picker.Row(), 4);
        return kv::mrOk;
    });
    const Variant chosen = F2GetData(LookupRequest("INVMB", "01", VarArrayOf({""}), false));
    ASSERT_EQ(kv::VarArrayHighBound(chosen, 1), 0);
    // OFFSET 4 skips four rows, so this is the row with index 4 in the window's order.
    EXPECT_EQ(kv::VarToStr(chosen[0][0]),
              TextOf(DemoConnection().Select("SELECT MB001 FROM INVMB ORDER BY MB001 LIMIT 1 OFFSET 4").front()[0]));
}

TEST_F(LookupWindow, CancelOrNoRowChosenAnswerNothing)
{
    // All four ways must answer an empty Variant, including the two that end with OK but have no
    // row to give. The request allows several rows, and row 0 is deselected explicitly because it
    // starts out selected.
    const struct {
        const char* name;
        std::function<int(Picker&)> act;
    } rows[] = {
        {"Cancel pressed", [](Picker& picker) { picker.Click("btnCancel"); return kv::mrNone; }},
        {"window closed", [](Picker&) { return kv::mrCancel; }},
        {"OK with every row deselected", [](Picker& picker) { picker.Select(0, false); return kv::mrOk; }},
        {"OK on a search that found nothing", [](Picker& picker) { picker.Search("不存在的东西"); return kv::mrOk; }},
    };
    for (const auto& row : rows) {
        ModalAnswer answer([&](TForm& form) {
            Picker picker(form);
            return row.act(picker);
        });
        EXPECT_TRUE(F2GetData(LookupRequest("INVMB", "01", VarArrayOf({""}), true)).IsEmpty()) << row.name;
    }
}

TEST_F(LookupWindow, TheControlsTextMakesItsRowCurrent)
{
    // Uses the window's own order and leaves out void orders as the window does, so the row after
    // OFFSET 123 is grid row 123. A different order or condition would point to another row.
    const TRows orders = DemoConnection().Select(
        "SELECT TA001, TA002 FROM MOCTA WHERE TA011 <> '9' ORDER BY TA001, TA002 LIMIT 1 OFFSET 123");
    const std::string type = TextOf(orders[0][0]);
    const std::string number = TextOf(orders[0][1]);
    // The text joins order type and number with a hyphen. The second form pads the type to 4 and
    // the number to 11 characters with blanks on the right, and must find the same row. A text
    // that matches nothing leaves row 0 current.
    const struct {
        std::string text;
        int row;
    } rows[] = {
        {type + "-" + number, 123},
        {kv::Format("%-4s-%-11s", type.c_str(), number.c_str()), 123},
        {"no such order", 0},
    };
    for (const auto& row : rows) {
        // No grid row has this number, so a window that never opened cannot pass for row 0.
        int current = -1;
        ModalAnswer answer([&](TForm& form) {
            current = Picker(form).Row();
            return kv::mrOk;
        });
        const Variant chosen = F2GetData(LookupRequest("MOCTA", "66", VarArrayOf({"", "0", "0", "0", "0"}), false, row.text));
        EXPECT_EQ(current, row.row) << row.text;
        // When the text was found, confirming without touching the selection must answer that very
        // row: being current also means being selected.
        if (row.row == 123) {
            EXPECT_EQ(kv::VarToStr(chosen[0][0]), type);
            EXPECT_EQ(kv::VarToStr(chosen[0][1]), number);
        }
    }
}

TEST_F(LookupWindow, TextsFollowTheInterfaceLanguage)
{
    // The code page selects the language: 936 is simplified Chinese, 950 traditional Chinese, 437
    // English. Column 5 is the planned quantity.
    const struct {
        const char* codePage;
        const char* caption;
        const char* column;
        const char* ok;
        std::string count;
    } rows[] = {
        {"936", "工单查询", "预计产量", "确定", "共 "},
        {"950", "工單查詢", "預計產量", "確定", "共 "},
        {"437", "Find work orders", "Planned qty", "OK", ""},
    };
    for (const auto& row : rows) {
        // Has to be set before the window opens, since the function checks the texts as they are
        // when it runs.
        SetInterfaceCodePage(row.codePage);
        ModalAnswer answer([&](TForm& form) {
            Picker picker(form);
            EXPECT_EQ(form.Caption(), row.caption);
            EXPECT_EQ(picker.ColumnCaption(5), row.column);
            EXPECT_EQ(picker.ButtonText("btnOK"), row.ok);
            // Searching backwards from position 0 can match only at the start, so this checks that
            // the text begins with the prefix; the number after it is not compared.
            EXPECT_EQ(picker.CountText().rfind(row.count, 0), 0u) << picker.CountText();
            return kv::mrCancel;
        });
        F2GetData(LookupRequest("MOCTA", "66", Variant(), false));
    }
}

TEST_F(LookupWindow, MalformedRequestsAreErrorsAndOpenNoWindow)
{
    // A window that opens by mistake is counted and cancelled at once, so the test fails instead
    // of waiting for a user.
    int opened = 0;
    ModalAnswer answer([&](TForm&) {
        ++opened;
        return kv::mrCancel;
    });
    // One element short. The next array has the right 19 elements but starts at 1, so a check on
    // length alone would let it through.
    Variant shortRequest = kv::VarArrayCreate({0, 17});
    Variant fromOne = kv::VarArrayCreate({1, 19});
    Variant badArguments = LookupRequest("INVMB", "01", "S", false);
    Variant badHandle = LookupRequest("INVMB", "01", Variant(), false);
    // Everything else in this request is valid, so the error can come from element 7 alone.
    badHandle[7] = "window";
    // The malformed restriction announces three values but only W04 follows, which must be an
    // error and not a filter on fewer values.
    const struct {
        const char* name;
        Variant request;
        std::string error;
    } rows[] = {
        {"too short", shortRequest, "The lookup request is not an array with bounds 0 to 18"},
        {"other bounds", fromOne, "The lookup request is not an array with bounds 0 to 18"},
        {"no array", Variant("INVMB"), "The lookup request is not an array with bounds 0 to 18"},
        {"unknown table", LookupRequest("PURTA", "01", Variant(), false),
         "The lookup catalogue has no table \"PURTA\" with key kind \"01\""},
        {"unknown kind", LookupRequest("MOCTA", "01", Variant(), false),
         "The lookup catalogue has no table \"MOCTA\" with key kind \"01\""},
        {"arguments not an array", badArguments, "The lookup argument array (element 2) is not a one-dimensional array"},
        {"handle not a number", badHandle, "Element 7 of the lookup request is not a window handle"},
        {"malformed restriction", LookupRequest("MOCTA", "66", Variant(), false, "", "WC\x03" "3\x03W04\x03"),
         "The data restriction \"WC\" counts 3 values but holds 1"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ErrorOf([&] { F2GetData(row.request); }), row.error) << row.name;
    // Zero after all the rows: a request is checked completely before a window is created.
    EXPECT_EQ(opened, 0);
}

// ---- the date picker ------------------------------------------------------------------------

class DatePicker : public LookupWindow {
protected:
    // Sends one argument, an array of [ROC years, start date, database]. The answer is a yyyymmdd
    // text, or an empty text after Cancel, and is a wide string either way.
    std::string ShowInputDay(bool rocYears, const std::string& start)
    {
        const Variant day = OleInvoke(window_, "ShowInputDay", {VarArrayOf({rocYears, start, "DEMO"})});
        EXPECT_TRUE(day.IsWideString());
        return kv::VarToStr(day);
    }
    // The day expected when the start date cannot be used. Month and day are padded to two digits,
    // so 5 March 2025 gives 20250305.
    static std::string Today()
    {
        int year = 0, month = 0, day = 0;
        kv::DecodeDate(kv::Date(), year, month, day);
        return kv::Format("%04d%02d%02d", year, month, day);
    }
};

// Chooses a day of the shown month by clicking its cell.
void ClickDay(TForm& form, int day)
{
    // Row 0 holds the weekday names, so the search starts at row 1. Cells are compared as whole
    // texts, so looking for 3 does not stop at 13 or 30. Moving the focus to the cell is what
    // chooses the day.
    auto* days = Window(form).Part<kv::TStringGrid>("grdDays");
    for (int row = 1; row < days->RowCount(); ++row)
        for (int col = 0; col < days->ColCount(); ++col)
            if (days->Cells(col, row) == std::to_string(day)) {
                days->FocusCell(col, row);
                return;
            }
    // Reported as a failure without stopping, so the window's function still runs to its end and
    // closes the window.
    ADD_FAILURE() << "no day " << day;
}

TEST_F(DatePicker, AnswersTheDayChosen)
{
    // ROC years count from 1912, so 2025 is 114. A day the new month lacks moves to its last day:
    // 31 January goes to 28 February, and 29 February 2024 moved to 2025 also gives the 28th. The
    // answer keeps the western year even when the window shows ROC years. A start with seven
    // digits, or one before 1912 in ROC mode, falls back to today. An empty shownYear or label
    // means that it is not compared.
    const struct {
        const char* name;
        bool rocYears;
        std::string start;
        std::function<void(TForm&)> act;
        std::string answer;
        std::string shownYear;
        std::string label;
    } rows[] = {
        {"the start day", false, "20250315", [](TForm&) {}, "20250315", "2025", "2025/03/15"},
        {"another day of the month", false, "20250315", [](TForm& form) { ClickDay(form, 20); }, "20250320", "2025",
         "2025/03/20"},
        {"the next month", false, "20250131", [](TForm& form) { Window(form).Click("btnNext"); }, "20250228", "2025",
         "2025/02/28"},
        {"the month before the year's first", false, "20250110", [](TForm& form) { Window(form).Click("btnPrior"); },
         "20241210", "2024", "2024/12/10"},
        {"another year in ROC years", true, "20240229",
         [](TForm& form) { Window(form).Part<kv::TSpinEdit>("seYear")->SetValue(114); }, "20250228", "114",
         "民国114/02/28"},
        {"another month from the list", true, "20250315",
         [](TForm& form) {
             auto* month = Window(form).Part<kv::TComboBox>("cboMonth");
             // The list counts from 0, so index 10 is November.
             month->SetItemIndex(10);
             month->OnChange(month); // as the user's pick fires it
         },
         "20251115", "114", "民国114/11/15"},
        {"the day set by its property", false, "20250315", [](TForm& form) { form.setProperty("Date", QVariant::fromValue(std::string("19991231"))); },
         "19991231", "1999", "1999/12/31"},
        {"a start that is no day", false, "2025013", [](TForm&) {}, Today(), Today().substr(0, 4), ""},
        {"a start before ROC years", true, "19000101", [](TForm&) {}, Today(), "", ""},
    };
    for (const auto& row : rows) {
        std::string shownYear, label;
        ModalAnswer answer([&](TForm& form) {
            // The action comes first, so the year and label read below show its effect and not the
            // start date.
            row.act(form);
            Window picker(form);
            shownYear = picker.Part<kv::TSpinEdit>("seYear")->Text();
            label = picker.Part<kv::TLabel>("lblDate")->Caption();
            return kv::mrOk;
        });
        EXPECT_EQ(ShowInputDay(row.rocYears, row.start), row.answer) << row.name;
        if (!row.shownYear.empty()) {
            EXPECT_EQ(shownYear, row.shownYear) << row.name;
        }
        if (!row.label.empty()) {
            EXPECT_EQ(label, row.label) << row.name;
        }
    }
}

TEST_F(DatePicker, CancelAnswersAnEmptyText)
{
    ModalAnswer answer([](TForm& form) {
        // Choosing another day first shows that Cancel discards the choice and does not answer the
        // start date either.
        ClickDay(form, 3);
        Window(form).Click("btnCancel");
        return kv::mrNone;
    });
    EXPECT_EQ(ShowInputDay(false, "20250315"), "");
}

TEST_F(DatePicker, WeekdaysHeadTheColumnsSundayFirst)
{
    ModalAnswer answer([](TForm& form) {
        auto* days = Window(form).Part<kv::TStringGrid>("grdDays");
        EXPECT_EQ(days->Cells(0, 0), "日");
        EXPECT_EQ(days->Cells(6, 0), "六");
        // 1 March 2025 was a Saturday.
        EXPECT_EQ(days->Cells(6, 1), "1");
        // Days run on from column 6 of row 1 to column 0 of row 2. The Sundays 2, 9, 16, 23 and 30
        // fill rows 2 to 6, which puts Monday the 31st in column 1 of row 6. Such a month needs
        // six rows below the headings.
        EXPECT_EQ(days->Cells(0, 2), "2");
        EXPECT_EQ(days->Cells(1, 6), "31");
        return kv::mrCancel;
    });
    ShowInputDay(false, "20250315");
}

TEST_F(DatePicker, MalformedRequestsAreErrors)
{
    // The three calls fail in turn on the shape of the argument, on its length and on the type of
    // the flag. A text such as "maybe" is not converted to a boolean.
    EXPECT_EQ(ErrorOf([&] { OleInvoke(window_, "ShowInputDay", {"20250315"}); }),
              "The date request is not a one-dimensional array");
    EXPECT_EQ(ErrorOf([&] { OleInvoke(window_, "ShowInputDay", {VarArrayOf({false})}); }),
              "The date request is [ROC years, start date, database], not 1 values");
    EXPECT_EQ(ErrorOf([&] { OleInvoke(window_, "ShowInputDay", {VarArrayOf({"maybe", "20250315", "DEMO"})}); }),
              "The ROC years flag of the date request is not a boolean");
}

// ---- phrases --------------------------------------------------------------------------------

class PhrasePicker : public LookupWindow {
protected:
    // Passes the user whose phrases are wanted, the database and a 0, and answers the chosen
    // phrase as a wide string, which is empty after Cancel.
    std::string GetPhrase(const std::string& user)
    {
        std::vector<Variant> args{user, "DEMO", 0};
        const Variant phrase = OleInvoke(window_, "GetPhrase", args);
        EXPECT_TRUE(phrase.IsWideString());
        return kv::VarToStr(phrase);
    }
};

TEST_F(PhrasePicker, TheUsersPhrasesComeBeforeTheSharedOnes)
{
    // The phrases are added to a copy, so the demo data other tests read stays as it is.
    DemoCopy copy;
    {
        // The block ends the connection's life before the picker is pointed at the copy and reads
        // it.
        auto connection = copy.Open();
        // COST01's second phrase is inserted before the first, so the right order can come only
        // from the sequence number. PROD01's phrase must not be shown to any of the users below.
        for (const auto& [user, sequence, text] :
             {std::tuple{"COST01", 2, "请财务复核"}, std::tuple{"COST01", 1, "我的常用语"},
              std::tuple{"PROD01", 1, "别人的常用语"}})
            connection->Execute("INSERT INTO ADMPH (PH001, PH002, PH003) VALUES (?, ?, ?)",
                                {kv::erpdb::SqlText(user), kv::erpdb::SqlInt(sequence), kv::erpdb::SqlText(text)});
    }
    // Must come before the first GetPhrase call, which would otherwise not see the added phrases.
    UseDatabaseFolder(copy.Folder());
    // COST01 gets its own two phrases by sequence and then the three shared ones. A user without
    // phrases, or no user at all, gets the shared ones alone.
    const struct {
        const char* user;
        std::vector<std::string> phrases;
    } rows[] = {
        {"COST01", {"我的常用语", "请财务复核", "本月完工工单", "重工及试产工单另行分析", "成本差异超过5%请说明原因"}},
        {"ADMIN", {"本月完工工单", "重工及试产工单另行分析", "成本差异超过5%请说明原因"}},
        {"", {"本月完工工单", "重工及试产工单另行分析", "成本差异超过5%请说明原因"}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> shown;
        ModalAnswer answer([&](TForm& form) {
            Picker picker(form);
            EXPECT_EQ(form.Caption(), "常用语查询");
            for (int r = 0; r < picker.RowCount(); ++r)
                shown.push_back(picker.Cell(0, r));
            // Row 1 rather than the row current at first, so the answer shows that the selection
            // counts: COST01 gets its second own phrase, ADMIN the second shared one.
            picker.Select(1);
            return kv::mrOk;
        });
        EXPECT_EQ(GetPhrase(row.user), row.phrases[1]) << row.user;
        EXPECT_EQ(shown, row.phrases) << row.user;
    }
}

TEST_F(PhrasePicker, CancelAnswersAnEmptyText)
{
    // Row 0 is current when Cancel is pressed, yet its phrase must not be answered.
    ModalAnswer answer([](TForm& form) {
        Picker(form).Click("btnCancel");
        return kv::mrNone;
    });
    EXPECT_EQ(GetPhrase("ADMIN"), "");
}

} // namespace
} // namespace kvtest
