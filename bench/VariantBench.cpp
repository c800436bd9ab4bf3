// Reading every text cell of a two-dimensional variant array, as the runtime reads the records
// a server returns: against the same reads from QVariants.
#include "platform/ole/Variant.h"

#include <benchmark/benchmark.h>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <string>

using namespace kv;

namespace {

constexpr int Columns = 20;

// A record's fields: codes, names and amounts written as text, some longer than a short string.
std::string CellText(int row, int column)
{
    static const char* const names[] = {"工单", "料号", "成本中心", "半成品", "WO"};
    return names[column % 5] + std::to_string(row * Columns + column) + (column % 4 == 0 ? " 标准成本比较" : "");
}

Variant TextArray(int rows)
{
    Variant array = VarArrayCreate({0, rows - 1}, {0, Columns - 1});
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < Columns; ++j)
            array(i, j) = Variant(CellText(i, j));
    return array;
}

void VariantArrayReadText(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const Variant array = TextArray(rows);
    for (auto _ : state) {
        std::size_t total = 0;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < Columns; ++j)
                total += array(i, j).StringRef().size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * rows * Columns);
}

// The copying read, for comparison in the same run.
void VariantArrayCopyText(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const Variant array = TextArray(rows);
    for (auto _ : state) {
        std::size_t total = 0;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < Columns; ++j)
                total += array(i, j).AsString().size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * rows * Columns);
}

// The cells as QVariants holding QStrings, one after another column by column as the variant
// array keeps them.
void VariantArrayReadText_Bare(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    QList<QVariant> cells(static_cast<qsizetype>(rows) * Columns);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < Columns; ++j)
            cells[i + j * rows] = QString::fromStdString(CellText(i, j));
    for (auto _ : state) {
        qsizetype total = 0;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < Columns; ++j)
                total += cells.at(i + j * rows).toString().size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * rows * Columns);
}

} // namespace

BENCHMARK(VariantArrayReadText)->Name("VariantArrayReadText")->Arg(100)->Arg(1000);
BENCHMARK(VariantArrayReadText_Bare)->Name("VariantArrayReadText_Bare")->Arg(100)->Arg(1000);
BENCHMARK(VariantArrayCopyText)->Name("VariantArrayCopyText")->Arg(100)->Arg(1000);
BENCHMARK(VariantArrayReadText_Bare)->Name("VariantArrayCopyText_Bare")->Arg(100)->Arg(1000);
