// Owning many components: creating N components under one owner (by class, as Create<T> and form
// descriptions make them) and freeing the owner, and reading a form description of N sibling
// panels and freeing the form. Each is set against plain Qt doing the same work: N objects under
// one parent, N child widgets of one widget given the same name and bounds.
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/FormReader.h"
#include "platform/ui/Forms.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <memory>
#include <string>

using namespace kv;

namespace {

constexpr int kPanelWidth = 185;
constexpr int kPanelHeight = 41;

int PanelTop(int index)
{
    return 8 + (index % 100) * (kPanelHeight + 4);
}

std::string PanelName(int index)
{
    return "pnlCondition" + std::to_string(index);
}

// A form with `count` panels side by side, as a designer writes it.
std::string SiblingPanelsDescription(int count)
{
    std::string text = "object frmPanels: TForm\n  Caption = 'Panels'\n";
    for (int i = 0; i < count; ++i) {
        text += "  object " + PanelName(i) + ": TPanel\n";
        text += "    Left = 8\n    Top = " + std::to_string(PanelTop(i)) + "\n";
        text += "    Width = " + std::to_string(kPanelWidth) + "\n    Height = " + std::to_string(kPanelHeight) + "\n";
        text += "  end\n";
    }
    return text + "end\n";
}

void OwnedComponents(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto owner = std::make_unique<TComponent>(nullptr);
        for (int i = 0; i < count; ++i)
            Create<TComponent>(owner.get());
        owner.reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void OwnedComponents_Bare(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto parent = std::make_unique<QObject>();
        for (int i = 0; i < count; ++i)
            new QObject(parent.get());
        parent.reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SiblingPanels(benchmark::State& state)
{
    const std::string text = SiblingPanelsDescription(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto form = std::make_unique<TForm>(nullptr);
        TFormReader reader(form.get());
        reader.Read(text, "panels.dfm");
        reader.Finish();
        form.reset();
        QCoreApplication::sendPostedEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SiblingPanels_Bare(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto form = std::make_unique<QWidget>();
        form->setWindowTitle(QStringLiteral("Panels"));
        for (int i = 0; i < count; ++i) {
            auto* panel = new QFrame(form.get());
            panel->setObjectName(QString::fromStdString(PanelName(i)));
            panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
            panel->setGeometry(8, PanelTop(i), kPanelWidth, kPanelHeight);
        }
        form.reset();
        QCoreApplication::sendPostedEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(OwnedComponents)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(OwnedComponents_Bare)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(SiblingPanels)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(SiblingPanels_Bare)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
