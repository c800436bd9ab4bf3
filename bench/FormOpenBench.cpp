// Opening a condition form from its description: reading the description, making the controls
// and their widgets, showing and painting the form. Against a plain Qt window built in code with
// the same widgets, the same texts and the same geometry. Besides the time, heap_kb is the heap
// the open form holds.
#include "platform/ui/FormReader.h"
#include "platform/ui/Forms.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QWidget>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

using namespace kv;

namespace {

// A new kind needs a case in ClassOf and one in BuildBare, and Describe decides which property
// carries its text and whether it gets items.
enum class Kind { Group, Label, Edit, Combo, Check, Radio, Button, List };

// One entry feeds both the description and the bare window, which keeps the two alike. A group
// must stand before the controls inside it, because BuildBare looks up the parent among the
// widgets already made. Positions are relative to the parent.
struct Control {
    Kind kind;
    int parent; // index of the enclosing group, -1 for the form
    int left, top, width, height;
    std::string text;
};

const char* ClassOf(Kind kind)
{
    switch (kind) {
    case Kind::Group: return "TGroupBox";
    case Kind::Label: return "TLabel";
    case Kind::Edit: return "TEdit";
    case Kind::Combo: return "TComboBox";
    case Kind::Check: return "TCheckBox";
    case Kind::Radio: return "TRadioButton";
    case Kind::Button: return "TButton";
    case Kind::List: return "TListBox";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new kind lacks its case.
    return "";
}

// Shared by the combo boxes and list boxes of both windows, so that they hold the same items.
const std::vector<std::string> comboItems = {"汇总分析", "明细分析", "依料号", "依工单"};

// A condition screen: four groups of labelled edits, choices and options, and the buttons.
std::vector<Control> ConditionScreen()
{
    static const char* const captions[] = {"成本年月", "工单营业日期", "料号", "工单号码"};
    std::vector<Control> controls;
    for (int g = 0; g < 4; ++g) {
        // The index the group is about to get, taken before it is added. Each group brings 1 + 3 x
        // 3 + 5 = 15 entries, so the groups stand at 0, 15, 30 and 45 and the buttons at 60 to 63.
        const int group = static_cast<int>(controls.size());
        // Two by two: g % 2 picks the column and g / 2 the row. Group 3 lies at 8 + 316 = 324 and
        // 8 + 196 = 204, and ends at 632 and 392, inside the 640 x 440 form and above the buttons
        // at 404.
        controls.push_back({Kind::Group, -1, 8 + (g % 2) * 316, 8 + (g / 2) * 196, 308, 188, captions[g]});
        for (int row = 0; row < 3; ++row) {
            const int top = 24 + row * 28;
            controls.push_back({Kind::Label, group, 8, top + 4, 72, 13, std::string(captions[g]) + std::to_string(row)});
            controls.push_back({Kind::Edit, group, 84, top, 100, 21, "WO26000" + std::to_string(row)});
            controls.push_back({Kind::Combo, group, 192, top, 104, 21, ""});
        }
        controls.push_back({Kind::Check, group, 8, 112, 140, 17, "与标准成本比较"});
        controls.push_back({Kind::Check, group, 156, 112, 140, 17, "报废数量计入单位成本"});
        controls.push_back({Kind::Radio, group, 8, 136, 90, 17, "汇总"});
        controls.push_back({Kind::Radio, group, 104, 136, 90, 17, "明细"});
        controls.push_back({Kind::List, group, 200, 132, 96, 48, ""});
    }
    for (int b = 0; b < 4; ++b)
        controls.push_back({Kind::Button, -1, 228 + b * 100, 404, 92, 27, std::string("直接查询") + std::to_string(b)});
    return controls;
}

// Only adds the quotes. The text must hold no apostrophe of its own, since none is doubled here.
std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Writes the controls whose parent is the given index, and calls itself for what each one
// encloses, so the flat list becomes nested objects. Group 0 opens as "object c0: TGroupBox"; its
// label, entry 1, follows two spaces further in as c1, before the group's "end". The index in the
// name keeps names unique. It scans the whole list at each level, which costs the benchmark
// nothing, as the description is made before the timing.
void Describe(const std::vector<Control>& controls, int parent, const std::string& indent, std::string& out)
{
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Control& c = controls[i];
        if (c.parent != parent)
            continue;
        out += indent + "object c" + std::to_string(i) + ": " + ClassOf(c.kind) + "\n";
        const std::string inner = indent + "  ";
        out += inner + "Left = " + std::to_string(c.left) + "\n" + inner + "Top = " + std::to_string(c.top) + "\n";
        out += inner + "Width = " + std::to_string(c.width) + "\n" + inner + "Height = " + std::to_string(c.height) + "\n";
        // An edit carries its text in Text, the others in Caption. Combo boxes and list boxes have
        // an empty text here and get neither line.
        if (c.kind == Kind::Edit)
            out += inner + "Text = " + Quoted(c.text) + "\n";
        else if (!c.text.empty())
            out += inner + "Caption = " + Quoted(c.text) + "\n";
        if (c.kind == Kind::Combo || c.kind == Kind::List) {
            out += inner + "Items.Strings = (\n";
            for (const std::string& item : comboItems)
                out += inner + "  " + Quoted(item) + "\n";
            out += inner + ")\n";
        }
        // The children go after the control's own properties and before its "end", which is what
        // places them inside it.
        Describe(controls, static_cast<int>(i), inner, out);
        out += indent + "end\n";
    }
}

std::string Description(const std::vector<Control>& controls)
{
    // The caption and the client size must match those in BuildBare, or the two windows would not
    // be comparable.
    std::string text = "object frmBench: TForm\n  Caption = '工单成本分析表'\n  ClientWidth = 640\n  ClientHeight = 440\n";
    Describe(controls, -1, "  ", text);
    return text + "end\n";
}

std::unique_ptr<QWidget> BuildBare(const std::vector<Control>& controls)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("工单成本分析表"));
    window->resize(640, 440);
    // Grows by one widget per control, in the same order, so made[i] belongs to controls[i] and a
    // parent index can be used on it directly.
    std::vector<QWidget*> made;
    QStringList items;
    for (const std::string& item : comboItems)
        items.push_back(QString::fromStdString(item));
    for (const Control& c : controls) {
        QWidget* parent = c.parent < 0 ? window.get() : made[static_cast<std::size_t>(c.parent)];
        const QString text = QString::fromStdString(c.text);
        QWidget* widget = nullptr;
        switch (c.kind) {
        case Kind::Group: widget = new QGroupBox(text, parent); break;
        case Kind::Label: widget = new QLabel(text, parent); break;
        case Kind::Edit: widget = new QLineEdit(text, parent); break;
        case Kind::Combo: {
            auto* combo = new QComboBox(parent);
            // An editable combo box has a line edit of its own, which adds to the time and the
            // heap of each one.
            combo->setEditable(true);
            combo->addItems(items);
            widget = combo;
            break;
        }
        case Kind::Check: widget = new QCheckBox(text, parent); break;
        case Kind::Radio: widget = new QRadioButton(text, parent); break;
        case Kind::Button: widget = new QPushButton(text, parent); break;
        case Kind::List: {
            auto* list = new QListWidget(parent);
            list->addItems(items);
            widget = list;
            break;
        }
        }
        // Qt takes the position relative to the parent widget, just as the entry gives it. The
        // widgets belong to the window through their parents, so the returned pointer frees them
        // all.
        widget->setGeometry(c.left, c.top, c.width, c.height);
        made.push_back(widget);
    }
    return window;
}

// Finish comes after the whole description has been read and before the form is handed out. The
// reader ends with this function; the form passes to the caller, who must call Free on it.
TForm* OpenForm(const std::string& description)
{
    TForm* form = Create<TForm>(nullptr);
    TFormReader reader(form);
    reader.Read(description, "TfrmBench.dfm");
    reader.Finish();
    return form;
}

// Shows the window and paints it, as the user would first see it.
void ShowAndPaint(QWidget* window)
{
    // Showing only queues part of the work. The posted events are delivered first, then repaint
    // draws at once, where update would leave the painting until after the timed part.
    window->show();
    QCoreApplication::sendPostedEvents();
    window->repaint();
}

std::size_t HeapInUse()
{
    // Bytes in blocks handed out from malloc's arenas. Large blocks that malloc maps separately
    // are counted in another field, hblkhd, and are not in this figure.
    return mallinfo2().uordblks;
}

// Each iteration opens one window; heap_kb is what it holds while open.
template <typename Open, typename Close>
void MeasureOpen(benchmark::State& state, Open open, Close close)
{
    close(open()); // the first window fills the caches every later one shares
    // Sums the growth over all runs; kAvgIterations divides it at the end. Ten runs of 500 KB each
    // add up to 5000 and are reported as 500.
    double heapKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = HeapInUse();
        state.ResumeTiming();
        auto window = open();
        state.PauseTiming();
        // Has to be read before close, while the window still holds its memory. The clock is
        // stopped, so neither the reading nor the closing is timed.
        heapKb += static_cast<double>(HeapInUse() - before) / 1024.0;
        // The move is needed for the bare window, whose unique_ptr cannot be copied; for a TForm
        // pointer it is a plain copy.
        close(std::move(window));
        state.ResumeTiming();
    }
    state.counters["heap_kb"] = benchmark::Counter(heapKb, benchmark::Counter::kAvgIterations);
}

void FormOpen(benchmark::State& state)
{
    // The text is made once, outside the timing, but parsing it is part of each timed opening.
    const std::string description = Description(ConditionScreen());
    MeasureOpen(
        state,
        [&] {
            TForm* form = OpenForm(description);
            ShowAndPaint(form->Peer());
            return form;
        },
        [](TForm* form) { form->Free(); });
}

void FormOpen_Bare(benchmark::State& state)
{
    // The bare window is built straight from the entries, so it has no parsing to pay for.
    const std::vector<Control> controls = ConditionScreen();
    MeasureOpen(
        state,
        [&] {
            std::unique_ptr<QWidget> window = BuildBare(controls);
            ShowAndPaint(window.get());
            return window;
        },
        [](std::unique_ptr<QWidget> window) { window.reset(); });
}

} // namespace

BENCHMARK(FormOpen)->Name("FormOpen")->Unit(benchmark::kMillisecond);
BENCHMARK(FormOpen_Bare)->Name("FormOpen_Bare")->Unit(benchmark::kMillisecond);
