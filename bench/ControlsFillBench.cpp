// Filling the controls a program fills in bulk, item by item: the string list (in order and
// sorted), the items of a combo box and of a list box on a shown form, and the items of the
// in-house radio group. Each is set against plain Qt doing the same: a QStringList, a QComboBox,
// a QListWidget, and a group box of radio buttons arranged in columns.
#include "controls/KvRadioGroup.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Strings.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <malloc.h>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using namespace kv;

namespace {

// Item texts as a work-order list holds them: a code and a name, in no particular order.
std::vector<std::string> ItemTexts(int count)
{
    static const char* const names[] = {"工单", "料号", "成本中心", "Work order", "半成品"};
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int code = (i * 7919) % count;
        texts.push_back("WO" + std::to_string(260000 + code) + " " + names[code % 5]);
    }
    return texts;
}

QStringList QtTexts(const std::vector<std::string>& texts)
{
    QStringList result;
    for (const std::string& text : texts)
        result.push_back(QString::fromStdString(text));
    return result;
}

// The heap keeps the memory given back to it. Otherwise glibc returns the large buffers one
// iteration frees to the system and the next iteration pays for faulting them in again: that
// measures the allocator's trimming, which depends on the sizes the earlier iterations left,
// rather than the filling.
const bool heapKept = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

// The list's own lines: each text copied in.
void StringListAdd(benchmark::State& state)
{
    const auto texts = ItemTexts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TStringList list;
        for (const std::string& text : texts)
            list.Add(text);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same texts kept by a QStringList, which holds them in its own form.
void StringListAdd_Bare(benchmark::State& state)
{
    const auto texts = ItemTexts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QStringList list;
        for (const std::string& text : texts)
            list.append(QString::fromStdString(text));
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Texts that are QStrings already: the QStringList shares each one instead of copying it, the
// least a list can do per line.
void StringListAddVsShared_Bare(benchmark::State& state)
{
    const auto texts = QtTexts(ItemTexts(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        QStringList list;
        for (const QString& text : texts)
            list.append(text);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StringListAddSorted(benchmark::State& state)
{
    const auto texts = ItemTexts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TStringList list;
        list.SetSorted(true);
        for (const std::string& text : texts)
            list.Add(text);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A sorted list by hand from ready QStrings: binary search ignoring case, duplicates ignored.
void StringListAddSorted_Bare(benchmark::State& state)
{
    const auto texts = QtTexts(ItemTexts(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        QStringList list;
        for (const QString& text : texts) {
            const auto at = std::lower_bound(list.begin(), list.end(), text, [](const QString& a, const QString& b) {
                return a.compare(b, Qt::CaseInsensitive) < 0;
            });
            if (at == list.end() || at->compare(text, Qt::CaseInsensitive) != 0)
                list.insert(at, text);
        }
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The size a control is given: 300 wide, as high as a combo box or as a list.
template <typename T>
constexpr int HeightOf = std::is_base_of_v<TCustomComboBox, T> || std::is_base_of_v<QComboBox, T> ? 21 : 400;

// A shown form holding one control of class T.
template <typename T>
struct OnForm {
    TForm* Form = Create<TForm>(nullptr);
    T* Control = nullptr;

    OnForm()
    {
        Form->SetBounds(0, 0, 640, 480);
        Control = new T(Form);
        Control->SetParent(Form);
        Control->SetBounds(8, 8, 300, HeightOf<T>);
        Form->Show();
        QCoreApplication::processEvents();
    }
    ~OnForm() { Form->Free(); }
    QWidget* Window() const { return Form->Peer(); }
};

// A shown plain window holding one widget of class W.
template <typename W>
struct OnWindow {
    std::unique_ptr<QWidget> Top = std::make_unique<QWidget>();
    W* Control = new W(Top.get());

    OnWindow()
    {
        Top->setGeometry(0, 0, 640, 480);
        Control->setGeometry(8, 8, 300, HeightOf<W>);
        Top->show();
        QCoreApplication::processEvents();
    }
    QWidget* Window() const { return Top.get(); }
};

// What it takes, after the filling, until the user sees the result: the work left in the event
// queue done and the window painted.
void ShowResult(QWidget* window)
{
    QCoreApplication::sendPostedEvents();
    window->repaint();
}

// Only the work the filling left queued for later (deferred calls), without painting.
void FinishQueuedCalls(QWidget*)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// The window is made and freed outside the timing; the filling counts and then the finish.
template <typename Make, typename Fill>
void MeasureFill(benchmark::State& state, Make make, Fill fill, void (*finish)(QWidget*) = ShowResult)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto subject = make();
        state.ResumeTiming();
        fill(*subject);
        finish(subject->Window());
        state.PauseTiming();
        subject.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename T>
void FillItems(benchmark::State& state)
{
    const auto texts = ItemTexts(static_cast<int>(state.range(0)));
    MeasureFill(
        state, [] { return std::make_unique<OnForm<T>>(); },
        [&](OnForm<T>& on) {
            TStrings* items = on.Control->Items();
            for (const std::string& text : texts)
                items->Add(text);
        });
}

void ComboBoxItemsAdd(benchmark::State& state) { FillItems<TComboBox>(state); }
void ListBoxItemsAdd(benchmark::State& state) { FillItems<TListBox>(state); }

// Editable, as the combo box's default style is.
void ComboBoxItemsAdd_Bare(benchmark::State& state)
{
    const auto texts = QtTexts(ItemTexts(static_cast<int>(state.range(0))));
    MeasureFill(
        state,
        [] {
            auto on = std::make_unique<OnWindow<QComboBox>>();
            on->Control->setEditable(true);
            return on;
        },
        [&](OnWindow<QComboBox>& on) {
            for (const QString& text : texts)
                on.Control->addItem(text);
        });
}

void ListBoxItemsAdd_Bare(benchmark::State& state)
{
    const auto texts = QtTexts(ItemTexts(static_cast<int>(state.range(0))));
    MeasureFill(
        state, [] { return std::make_unique<OnWindow<QListWidget>>(); },
        [&](OnWindow<QListWidget>& on) {
            for (const QString& text : texts)
                on.Control->addItem(text);
        });
}

void RadioGroupItemsAdd(benchmark::State& state)
{
    const auto texts = ItemTexts(static_cast<int>(state.range(0)));
    MeasureFill(
        state,
        [] {
            auto on = std::make_unique<OnForm<TKvRadioGroup>>();
            on->Control->SetColumns(4);
            return on;
        },
        [&](OnForm<TKvRadioGroup>& on) {
            TStrings* items = on.Control->Items();
            for (const std::string& text : texts)
                items->Add(text);
        },
        FinishQueuedCalls);
}

// One radio button per item in a group box, placed in four columns once they are all there.
// Neither group is painted: the in-house buttons draw their captions themselves, which is not
// what filling the items costs.
void RadioGroupItemsAdd_Bare(benchmark::State& state)
{
    const auto texts = QtTexts(ItemTexts(static_cast<int>(state.range(0))));
    MeasureFill(
        state, [] { return std::make_unique<OnWindow<QGroupBox>>(); },
        [&](OnWindow<QGroupBox>& on) {
            std::vector<QRadioButton*> buttons;
            for (const QString& text : texts)
                buttons.push_back(new QRadioButton(text, on.Control));
            const int columns = 4;
            const int count = static_cast<int>(buttons.size());
            const int perColumn = (count + columns - 1) / columns;
            const int width = (on.Control->width() - 10) / columns;
            const int height = (on.Control->height() - 20) / perColumn;
            for (int i = 0; i < count; ++i) {
                QRadioButton* button = buttons[static_cast<size_t>(i)];
                button->setGeometry((i / perColumn) * width + 8, (i % perColumn) * height + 16, width, height);
                button->show();
            }
        },
        FinishQueuedCalls);
}

} // namespace

BENCHMARK(StringListAdd)->Name("StringListAdd")->Arg(1000)->Arg(10000);
BENCHMARK(StringListAdd_Bare)->Name("StringListAdd_Bare")->Arg(1000)->Arg(10000);
BENCHMARK(StringListAdd)->Name("StringListAddVsShared")->Arg(1000)->Arg(10000);
BENCHMARK(StringListAddVsShared_Bare)->Name("StringListAddVsShared_Bare")->Arg(1000)->Arg(10000);
BENCHMARK(StringListAddSorted)->Name("StringListAddSorted")->Arg(1000)->Arg(10000);
BENCHMARK(StringListAddSorted_Bare)->Name("StringListAddSorted_Bare")->Arg(1000)->Arg(10000);
BENCHMARK(ComboBoxItemsAdd)->Name("ComboBoxItemsAdd")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ComboBoxItemsAdd_Bare)->Name("ComboBoxItemsAdd_Bare")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ListBoxItemsAdd)->Name("ListBoxItemsAdd")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ListBoxItemsAdd_Bare)->Name("ListBoxItemsAdd_Bare")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(RadioGroupItemsAdd)->Name("RadioGroupItemsAdd")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(RadioGroupItemsAdd_Bare)->Name("RadioGroupItemsAdd_Bare")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
