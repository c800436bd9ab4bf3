// A report-style list view on a shown form in bulk: adding items one by one (a caption and two
// sub-items each), deleting every other item one by one from the last up, deleting the selected
// items (every other one) at one go, and clearing. Each is set against a QTreeWidget with the
// same columns doing the same: items added at the end, taken out by position, the selected items
// taken out from the last up once the selection is cleared, the tree cleared.
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>

#include <memory>
#include <string>
#include <vector>

using namespace kv;

namespace {

// Lets the views do all they have pending: layout, geometry, painting.
void Settle()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

// A plan list: a name, a date and a remark per item, in no particular order.
std::vector<std::vector<std::string>> Items(int count)
{
    std::vector<std::vector<std::string>> items;
    items.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int code = static_cast<int>((static_cast<long long>(i) * 7919) % count);
        items.push_back({QString("方案 %1").arg(code).toStdString(), "2005/01/19", code % 2 ? "月结" : "Daily"});
    }
    return items;
}

std::vector<QStringList> QtItems(const std::vector<std::vector<std::string>>& items)
{
    std::vector<QStringList> result;
    result.reserve(items.size());
    for (const auto& item : items) {
        QStringList texts;
        for (const std::string& text : item)
            texts.push_back(QString::fromStdString(text));
        result.push_back(texts);
    }
    return result;
}

struct ListOnForm {
    TForm* Form = Create<TForm>(nullptr);
    TListView* List = nullptr;

    ListOnForm()
    {
        Form->SetBounds(0, 0, 640, 480);
        List = new TListView(Form);
        List->SetParent(Form);
        List->SetBounds(8, 8, 400, 400);
        List->SetViewStyle(vsReport);
        List->SetMultiSelect(true);
        List->SetRowSelect(true);
        for (const char* caption : {"方案名称", "创建时间", "备注"})
            List->Columns()->Add()->SetCaption(caption);
        Form->Show();
        Settle();
    }
    ~ListOnForm() { Form->Free(); }

    void Fill(const std::vector<std::vector<std::string>>& items)
    {
        for (const auto& texts : items) {
            TListItem* item = List->Items()->Add();
            item->SetCaption(texts[0]);
            for (size_t i = 1; i < texts.size(); ++i)
                item->SubItems()->Add(texts[i]);
        }
    }
};

struct BareTree {
    std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
    QTreeWidget* Tree = new QTreeWidget(Window.get());

    BareTree()
    {
        Window->setGeometry(0, 0, 640, 480);
        Tree->setGeometry(8, 8, 400, 400);
        Tree->setColumnCount(3);
        Tree->setHeaderLabels({"方案名称", "创建时间", "备注"});
        Tree->setRootIsDecorated(false);
        Tree->setUniformRowHeights(true);
        Tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        Tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        Window->show();
        Settle();
    }

    void Fill(const std::vector<QStringList>& items)
    {
        for (const QStringList& texts : items)
            Tree->addTopLevelItem(new QTreeWidgetItem(texts));
    }
};

// The subject is made (and filled) outside the timing; the layout and painting the work leaves
// the view to do are part of it.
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
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ListViewAdd(benchmark::State& state)
{
    const auto items = Items(static_cast<int>(state.range(0)));
    Measure<ListOnForm>(
        state, [] { return std::make_unique<ListOnForm>(); }, [&](ListOnForm& on) { on.Fill(items); });
}

void ListViewAdd_Bare(benchmark::State& state)
{
    const auto items = QtItems(Items(static_cast<int>(state.range(0))));
    Measure<BareTree>(
        state, [] { return std::make_unique<BareTree>(); }, [&](BareTree& bare) { bare.Fill(items); });
}

void ListViewDeleteEveryOther(benchmark::State& state)
{
    const auto items = Items(static_cast<int>(state.range(0)));
    Measure<ListOnForm>(
        state,
        [&] {
            auto on = std::make_unique<ListOnForm>();
            on->Fill(items);
            return on;
        },
        [](ListOnForm& on) {
            TListItems* list = on.List->Items();
            for (int i = list->Count() - 1; i >= 0; i -= 2)
                list->Delete(i);
        });
}

void ListViewDeleteEveryOther_Bare(benchmark::State& state)
{
    const auto items = QtItems(Items(static_cast<int>(state.range(0))));
    Measure<BareTree>(
        state,
        [&] {
            auto bare = std::make_unique<BareTree>();
            bare->Fill(items);
            return bare;
        },
        [](BareTree& bare) {
            for (int i = bare.Tree->topLevelItemCount() - 1; i >= 0; i -= 2)
                delete bare.Tree->takeTopLevelItem(i);
        });
}

void ListViewDeleteSelected(benchmark::State& state)
{
    const auto items = Items(static_cast<int>(state.range(0)));
    Measure<ListOnForm>(
        state,
        [&] {
            auto on = std::make_unique<ListOnForm>();
            on->Fill(items);
            for (int i = 0; i < on->List->Items()->Count(); i += 2)
                on->List->Items()->Item(i)->SetSelected(true);
            return on;
        },
        [](ListOnForm& on) { on.List->DeleteSelected(); });
}

void ListViewDeleteSelected_Bare(benchmark::State& state)
{
    const auto items = QtItems(Items(static_cast<int>(state.range(0))));
    Measure<BareTree>(
        state,
        [&] {
            auto bare = std::make_unique<BareTree>();
            bare->Fill(items);
            for (int i = 0; i < bare->Tree->topLevelItemCount(); i += 2)
                bare->Tree->topLevelItem(i)->setSelected(true);
            return bare;
        },
        [](BareTree& bare) {
            // Deleting selected items one by one makes the selection model split its ranges at
            // every step: the selection goes first.
            std::vector<int> selected;
            for (int i = 0; i < bare.Tree->topLevelItemCount(); ++i)
                if (bare.Tree->topLevelItem(i)->isSelected())
                    selected.push_back(i);
            bare.Tree->clearSelection();
            for (auto at = selected.rbegin(); at != selected.rend(); ++at)
                delete bare.Tree->takeTopLevelItem(*at);
        });
}

void ListViewClear(benchmark::State& state)
{
    const auto items = Items(static_cast<int>(state.range(0)));
    Measure<ListOnForm>(
        state,
        [&] {
            auto on = std::make_unique<ListOnForm>();
            on->Fill(items);
            return on;
        },
        [](ListOnForm& on) { on.List->Items()->Clear(); });
}

void ListViewClear_Bare(benchmark::State& state)
{
    const auto items = QtItems(Items(static_cast<int>(state.range(0))));
    Measure<BareTree>(
        state,
        [&] {
            auto bare = std::make_unique<BareTree>();
            bare->Fill(items);
            return bare;
        },
        [](BareTree& bare) { bare.Tree->clear(); });
}

} // namespace

#define LIST_VIEW_BENCHMARK(name) \
    BENCHMARK(name)->Name(#name)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)

LIST_VIEW_BENCHMARK(ListViewAdd);
LIST_VIEW_BENCHMARK(ListViewAdd_Bare);
LIST_VIEW_BENCHMARK(ListViewDeleteEveryOther);
LIST_VIEW_BENCHMARK(ListViewDeleteEveryOther_Bare);
LIST_VIEW_BENCHMARK(ListViewDeleteSelected);
LIST_VIEW_BENCHMARK(ListViewDeleteSelected_Bare);
LIST_VIEW_BENCHMARK(ListViewClear);
LIST_VIEW_BENCHMARK(ListViewClear_Bare);
