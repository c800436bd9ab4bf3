// The selection panel's list in bulk, in each of the panel's styles: adding rows one by one with
// AddRow, deleting all rows, removing the duplicates of a list that holds every code twice, and
// (for the styles that save rows) restoring the rows of a saved value.
// Each is set against a bare QTreeWidget with the same three columns doing the same work: fitting
// the columns to their texts as rows come, keeping the sorted styles in order with the same
// comparison (case-insensitive, by the user's locale, then by the first sub-value), and dropping
// repeated codes (neighbours in the sorted list; a walk with a set of codes seen for the bare).
#include "controls/SelectPnl.h"
#include "platform/ui/Forms.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace kv;

namespace {

// Lets the views do all they have pending: layout, geometry, painting.
void Settle()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

enum class Style { Plain, Sorted, RangeDates, UserChoice };

bool SortedStyle(Style style) { return style == Style::Sorted || style == Style::UserChoice; }

// Rows as a lookup window hands them over: a code, a name and a unit, in no particular order.
// The dates style lists dates instead of codes.
std::vector<TSelectRow> Rows(Style style, int count)
{
    static const char* const names[] = {"螺丝 M3", "Hex bolt", "成本中心", "垫圈", "Work order 半成品"};
    static const char* const units[] = {"pcs", "kg", "箱"};
    std::vector<TSelectRow> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int code = static_cast<int>((static_cast<long long>(i) * 7919) % count);
        const QString text = style == Style::RangeDates ? QDate(1900, 1, 1).addDays(code).toString("yyyy/MM/dd")
                                                        : QString("A%1").arg(100000 + code);
        rows.push_back({text.toStdString(), names[code % 5], units[code % 3]});
    }
    return rows;
}

// The same codes, each twice, in order: the list a panel holds before its duplicates go.
std::vector<TSelectRow> RowsTwice(Style style, int count)
{
    std::vector<TSelectRow> rows = Rows(style, count / 2);
    std::sort(rows.begin(), rows.end());
    std::vector<TSelectRow> twice;
    twice.reserve(rows.size() * 2);
    for (const TSelectRow& row : rows) {
        twice.push_back(row);
        twice.push_back(row);
    }
    return twice;
}

// ---- The panel ----

// A dialog would wait for a user who is not there (the panel's buttons show one when the glyph
// library is missing beside the program): it is answered, and the benchmark fails.
std::string dialogShown;

void AnswerDialogs()
{
    Application->SetModalHook([](TForm& shown) {
        dialogShown = shown.Caption();
        return mrOk;
    });
}

struct PanelOnForm {
    TForm* Form = Create<TForm>(nullptr);
    TSelectPanel* Panel = nullptr;

    explicit PanelOnForm(Style style)
    {
        AnswerDialogs();
        Form->SetBounds(0, 0, 640, 480);
        Panel = new TSelectPanel(Form);
        Panel->SetParent(Form);
        Panel->SetBounds(8, 8, 353, 300);
        switch (style) {
        case Style::Plain:
            Panel->SetStyle(sp_Discrete);
            break;
        case Style::Sorted:
            Panel->SetStyle(sp_Discrete);
            Panel->SetSortListBox(true);
            break;
        case Style::RangeDates:
            Panel->SetValueType(vt_Date);
            Panel->SetDateType(dt_YYYYMMDD);
            Panel->SetEditMask("!9999/99/99;1;_");
            break;
        case Style::UserChoice:
            Panel->SetStyle(sp_UserChoice);
            Panel->SetUserChoice(false);
            Panel->SetCheckDuplicate(cd_CheckCase);
            break;
        }
        Panel->SetBounds(8, 8, 353, 300);
        Form->Show();
        Settle();
    }
    ~PanelOnForm() { Form->Free(); }

    void Fill(const std::vector<TSelectRow>& rows)
    {
        for (const TSelectRow& row : rows)
            Panel->ListBox->AddRow(row);
    }
};

// The subject is made and filled outside the timing; the layout and painting the work leaves the
// view to do are part of it.
template <typename Subject, typename Make, typename Work>
void Measure(benchmark::State& state, Make make, Work work)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Subject> subject = make();
        state.ResumeTiming();
        work(*subject);
        Settle();
        state.PauseTiming();
        subject.reset();
        state.ResumeTiming();
        if (!dialogShown.empty()) {
            state.SkipWithError(("a dialog was shown: " + dialogShown).c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void AddRows(benchmark::State& state, Style style)
{
    const auto rows = Rows(style, static_cast<int>(state.range(0)));
    Measure<PanelOnForm>(
        state, [style] { return std::make_unique<PanelOnForm>(style); },
        [&](PanelOnForm& on) { on.Fill(rows); });
}

void ClearRows(benchmark::State& state, Style style)
{
    const auto rows = Rows(style, static_cast<int>(state.range(0)));
    Measure<PanelOnForm>(
        state,
        [&] {
            auto on = std::make_unique<PanelOnForm>(style);
            on->Fill(rows);
            return on;
        },
        [](PanelOnForm& on) { on.Panel->ListBox->ClearRows(); });
}

void RemoveDuplicates(benchmark::State& state, Style style)
{
    const auto rows = RowsTwice(style, static_cast<int>(state.range(0)));
    Measure<PanelOnForm>(
        state,
        [&] {
            auto on = std::make_unique<PanelOnForm>(style);
            on->Panel->SetCheckDuplicate(cd_None);
            on->Fill(rows);
            return on;
        },
        [](PanelOnForm& on) {
            on.Panel->SetCheckDuplicate(cd_CheckCase);
            if (on.Panel->IsRangeInput())
                on.Panel->RemoveDuplicates(); // a hidden list is not checked at once
        });
}

// The panel's saved value of the rows, as a plan keeps it.
std::string SavedValue(Style style, const std::vector<TSelectRow>& rows)
{
    const std::string prefix = style == Style::UserChoice ? "sp_UserChoice\x03" "False\x03" : "sp_Discrete\x03";
    return prefix + WriteSelectRows(rows);
}

void RestoreRows(benchmark::State& state, Style style)
{
    const std::string saved = SavedValue(style, Rows(style, static_cast<int>(state.range(0))));
    Measure<PanelOnForm>(
        state, [style] { return std::make_unique<PanelOnForm>(style); },
        [&](PanelOnForm& on) { on.Panel->ApplySavedValue(saved); });
}

// ---- The bare QTreeWidget ----

struct BareTree {
    std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
    QTreeWidget* Tree = new QTreeWidget(Window.get());
    std::vector<int> Longest;
    int LetterWidth = 0;
    bool Sorted = false;
    bool CheckDuplicate = false;

    explicit BareTree(Style style) : Sorted(SortedStyle(style)), CheckDuplicate(style == Style::UserChoice)
    {
        Window->setGeometry(0, 0, 640, 480);
        Tree->setGeometry(8, 8, 320, 280);
        Tree->setColumnCount(3);
        Tree->setHeaderLabels({"Data1", "Data2", "Data3"});
        Tree->setHeaderHidden(true);
        Tree->setRootIsDecorated(false);
        Tree->setUniformRowHeights(true);
        Tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        Tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        Tree->setVisible(style != Style::RangeDates); // a range panel does not show its list
        LetterWidth = QFontMetrics(Tree->font()).horizontalAdvance('W');
        for (int c = 0; c < 3; ++c)
            Longest.push_back(static_cast<int>(Tree->headerItem()->text(c).toLocal8Bit().size()));
        Window->show();
        Settle();
    }

    static int Compare(const QTreeWidgetItem* a, const QStringList& b)
    {
        int result = QString::localeAwareCompare(a->text(0).toLower(), b[0].toLower());
        if (result == 0)
            result = QString::localeAwareCompare(a->text(1).toLower(), b[1].toLower());
        return result;
    }

    // After the rows it does not sort before.
    int SortedPosition(const QStringList& texts) const
    {
        int low = 0, high = Tree->topLevelItemCount();
        while (low < high) {
            const int middle = (low + high) / 2;
            if (Compare(Tree->topLevelItem(middle), texts) > 0)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }

    void Add(const QStringList& texts)
    {
        const int at = Sorted ? SortedPosition(texts) : Tree->topLevelItemCount();
        if (CheckDuplicate && at > 0 && Tree->topLevelItem(at - 1)->text(0) == texts[0])
            return;
        Tree->insertTopLevelItem(at, new QTreeWidgetItem(texts));
        for (int c = 0; c < 3; ++c) {
            const int length = static_cast<int>(texts[c].toLocal8Bit().size());
            if (length > Longest[static_cast<size_t>(c)]) {
                Longest[static_cast<size_t>(c)] = length;
                Tree->header()->resizeSection(c, LetterWidth * length);
            }
        }
    }

    void Fill(const std::vector<QStringList>& rows)
    {
        for (const QStringList& row : rows)
            Add(row);
    }
};

std::vector<QStringList> QtRows(const std::vector<TSelectRow>& rows)
{
    std::vector<QStringList> result;
    result.reserve(rows.size());
    for (const TSelectRow& row : rows) {
        QStringList texts;
        for (const std::string& value : row)
            texts.push_back(QString::fromStdString(value));
        result.push_back(texts);
    }
    return result;
}

void AddRows_Bare(benchmark::State& state, Style style)
{
    const auto rows = QtRows(Rows(style, static_cast<int>(state.range(0))));
    Measure<BareTree>(
        state, [style] { return std::make_unique<BareTree>(style); }, [&](BareTree& bare) { bare.Fill(rows); });
}

void ClearRows_Bare(benchmark::State& state, Style style)
{
    const auto rows = QtRows(Rows(style, static_cast<int>(state.range(0))));
    Measure<BareTree>(
        state,
        [&] {
            auto bare = std::make_unique<BareTree>(style);
            bare->Fill(rows);
            return bare;
        },
        [](BareTree& bare) { bare.Tree->clear(); });
}

// The rows of a saved value read with QString's splitting, then added as AddRows_Bare does.
void RestoreRows_Bare(benchmark::State& state, Style style)
{
    const QString saved = QString::fromStdString(SavedValue(style, Rows(style, static_cast<int>(state.range(0)))));
    Measure<BareTree>(
        state, [style] { return std::make_unique<BareTree>(style); },
        [&](BareTree& bare) {
            const QStringList parts = saved.split(QChar(3));
            std::vector<QStringList> rows;
            for (const QString& row : parts.back().split(QChar(4), Qt::SkipEmptyParts))
                rows.push_back(row.split(QChar(1)));
            bare.Fill(rows);
        });
}

void RemoveDuplicates_Bare(benchmark::State& state, Style style)
{
    const auto rows = QtRows(RowsTwice(style, static_cast<int>(state.range(0))));
    Measure<BareTree>(
        state,
        [&] {
            auto bare = std::make_unique<BareTree>(style);
            bare->CheckDuplicate = false;
            bare->Fill(rows);
            return bare;
        },
        [](BareTree& bare) {
            std::set<QString> seen;
            for (int i = 0; i < bare.Tree->topLevelItemCount();) {
                if (seen.insert(bare.Tree->topLevelItem(i)->text(0)).second)
                    ++i;
                else
                    delete bare.Tree->takeTopLevelItem(i);
            }
        });
}

void Register(const char* name, void (*subject)(benchmark::State&, Style), Style style)
{
    benchmark::RegisterBenchmark(name, subject, style)
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(50000)
        ->Unit(benchmark::kMillisecond);
}

const bool registered = [] {
    const struct {
        const char* name;
        Style style;
    } styles[] = {
        {"Plain", Style::Plain},
        {"Sorted", Style::Sorted},
        {"RangeDates", Style::RangeDates},
        {"UserChoice", Style::UserChoice},
    };
    for (const auto& s : styles) {
        const std::string prefix = std::string("SelectPanel") + s.name;
        Register((prefix + "AddRow").c_str(), AddRows, s.style);
        Register((prefix + "AddRow_Bare").c_str(), AddRows_Bare, s.style);
        Register((prefix + "Clear").c_str(), ClearRows, s.style);
        Register((prefix + "Clear_Bare").c_str(), ClearRows_Bare, s.style);
        Register((prefix + "RemoveDuplicates").c_str(), RemoveDuplicates, s.style);
        Register((prefix + "RemoveDuplicates_Bare").c_str(), RemoveDuplicates_Bare, s.style);
        if (s.style != Style::RangeDates) { // a range panel saves its range, not its rows
            Register((prefix + "Restore").c_str(), RestoreRows, s.style);
            Register((prefix + "Restore_Bare").c_str(), RestoreRows_Bare, s.style);
        }
    }
    return true;
}();

} // namespace
