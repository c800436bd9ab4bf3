// The unpaged report read back from the text the server module's layout writes: every record,
// subtotal and total of a generated demo company, in each language, summary and detail, with
// and without the comparison and with a widened name column.
#include "erp/website/CostReportText.h"

#include "erp/servermodule/CostFigures.h"
#include "erp/servermodule/DemoDatabase.h"
#include "erp/servermodule/ReportLayout.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {

using namespace kv::servermodule;
using kv::website::ReadCostReportText;
using kv::website::TCostLine;
using kv::website::TReportBlock;

// Checks that the website's reader recovers from an unpaged report text what the layout wrote into
// it. The demo company's costs are computed, laid out and read back, and the blocks are then
// walked in the same order as the computed items and work orders. The helpers format the computed
// integers as printed text, so values are compared as strings, with thousands separators removed
// from the text that was read. A second test feeds in damaged texts and expects an error for each.
std::string Amount(std::int64_t value, int decimals) { return kv::erpdb::FormatFixed(value, decimals); }

// A number as the layout prints it, without its thousands separators.
std::string Plain(const std::string& printed)
{
    std::string plain;
    for (const char c : printed)
        if (c != ',')
            plain += c;
    return plain;
}

// Quantities are held in hundredths but printed with the item's own decimals: 15000 with 0
// decimals becomes "150", and 1000 with 2 becomes "10.00".
std::string Quantity(std::int64_t hundredths, int decimals)
{
    return Amount(kv::erpdb::RescaleFixed(hundredths, kv::erpdb::AmountScale, decimals), decimals);
}

// Compares one item or work-order block with its computed record; where names the record in a
// failure message.
void ExpectBlockIs(const TReportBlock& block, const TCostRecord& record, bool compare, const std::string& where)
{
    EXPECT_EQ(block.WorkOrder, record.WorkOrder) << where;
    EXPECT_EQ(block.Item, record.Item) << where;
    EXPECT_EQ(Plain(block.Quantities[0]), Quantity(record.Figures.Planned, record.QuantityDecimals)) << where;
    EXPECT_EQ(Plain(block.Quantities[1]), Quantity(record.Figures.Completed, record.QuantityDecimals)) << where;
    EXPECT_EQ(Plain(block.Quantities[3]), Quantity(record.Figures.Destroyed, record.QuantityDecimals)) << where;
    // With the comparison a block has actual cost, unit cost, standard, variance and percentage;
    // without it, the first two. The check is fatal because the lines are indexed below.
    ASSERT_EQ(block.Lines.size(), compare ? 5u : 2u) << where;
    EXPECT_EQ(block.Lines[0].Kind, TCostLine::ActualCost);
    // The bound is inclusive: the value after the last element is the total.
    for (int e = 0; e <= ElementCount; ++e)
        EXPECT_EQ(Plain(block.Lines[0].Values[static_cast<std::size_t>(e)]), Amount(record.Figures.CostAmount(e, 2), 2))
            << where << " element " << e;
    EXPECT_EQ(block.Lines[1].Kind, TCostLine::UnitCost);
    if (compare) {
        EXPECT_EQ(block.Lines[4].Kind, TCostLine::VariancePercent);
    }
}

struct TCase {
    const char* name;
    TReportLanguage language;
    bool detail;
    bool compare;
    int width;
};

class CostReportText : public ::testing::TestWithParam<TCase> {};

TEST_P(CostReportText, EveryBlockOfTheLayoutIsReadBack)
{
    const TCase c = GetParam();
    auto connection = OpenDemo();
    TReportConditions conditions;
    conditions.Detail = c.detail;
    conditions.CompareWithStandard = c.compare;
    conditions.PageWidth = c.width;
    // The leading spaces of the second footer line must survive the reading, so the reader may not
    // trim these lines.
    conditions.Footer.Lines = {"本报表仅供内部成本分析使用", "  indented footer line"};
    conditions.SignOff.Lines = {"核准：　　　　审核：　　　　制表："};
    TReportSetting setting;
    setting.CompanyName = "示范精密电器有限公司";
    setting.PrintDate = "2025/12/31";
    setting.DateSeparator = "/";
    setting.Language = c.language;
    const TCostReport report = ComputeCostReport(*connection, conditions, std::nullopt);
    ASSERT_FALSE(report.Items.empty());

    const auto document = ReadCostReportText(LayoutUnpaged(report, conditions, setting).Text());

    EXPECT_EQ(document.Language, c.language);
    EXPECT_EQ(document.Detail, c.detail);
    EXPECT_EQ(document.Company, "示范精密电器有限公司");
    // The two condition lines and the print date line, which follow the company and the title in
    // the heading.
    ASSERT_EQ(document.Conditions.size(), 3u);
    // The next block expected. It moves forward once for each block checked, so a missing, extra
    // or misplaced block shows up as a mismatch.
    std::size_t b = 0;
    for (const TItemCosts& item : report.Items) {
        // A summary has one block per item and no subtotals.
        if (!c.detail) {
            ASSERT_LT(b, document.Blocks.size());
            ExpectBlockIs(document.Blocks[b++], item.Item, c.compare, item.Item.Item);
            continue;
        }
        for (const TCostRecord& order : item.WorkOrders) {
            ASSERT_LT(b, document.Blocks.size());
            ExpectBlockIs(document.Blocks[b++], order, c.compare, order.WorkOrder);
        }
        // The layout writes a subtotal just for items with at least two work orders, as it would
        // repeat the figures of a single one.
        if (item.WorkOrders.size() >= 2) {
            ASSERT_LT(b, document.Blocks.size());
            const TReportBlock& subtotal = document.Blocks[b++];
            EXPECT_EQ(subtotal.Kind, TReportBlock::TKind::ItemSubtotal);
            EXPECT_EQ(subtotal.Item, item.Item.Item);
            EXPECT_EQ(Plain(subtotal.Lines.at(0).Values[4]), Amount(item.Item.Figures.CostAmount(TotalElement, 2), 2));
        }
    }
    // Exactly one block may be left over, the grand total.
    ASSERT_EQ(b + 1, document.Blocks.size());
    const TReportBlock& total = document.Blocks.back();
    EXPECT_EQ(total.Kind, TReportBlock::TKind::GrandTotal);
    // Quantities of different items are not added up, so the total has no unit cost line: four
    // lines with the comparison, one without.
    ASSERT_EQ(total.Lines.size(), c.compare ? 4u : 1u);
    EXPECT_EQ(Plain(total.Lines[0].Values[4]), Amount(report.Total.CostAmount(TotalElement, 2), 2));
    // Footer lines come first and the sign-off last, in one list.
    EXPECT_EQ(document.BottomLines,
              (std::vector<std::string>{"本报表仅供内部成本分析使用", "  indented footer line",
                                        "核准：　　　　审核：　　　　制表："}));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CostReportText,
    ::testing::Values(TCase{"SimplifiedDetailCompared", TReportLanguage::Simplified, true, true, 93},
                      TCase{"TraditionalSummary", TReportLanguage::Traditional, false, false, 93},
                      TCase{"EnglishDetailWide", TReportLanguage::English, true, false, 132},
                      TCase{"EnglishSummaryCompared", TReportLanguage::English, false, true, 100}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

TEST(CostReportTextErrors, TextsThatAreNotAnUnpagedCostAnalysisAreRefused)
{
    // A valid nine-line heading: company, title, three lines of conditions, a rule, two caption
    // lines and a rule. The rows built on it therefore fail for what follows the heading, not for
    // the heading itself.
    const std::string heading = "  公司\n  工单成本分析表（汇总）\na\nb\nc\n" + std::string(93, '=') + "\nx\ny\n"
                                + std::string(93, '-') + "\n";
    // Each row breaks one expectation, for example a form feed between two headings, or an amount
    // line with no record before it to belong to.
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"empty", ""},
        {"another report", "a\nb\nc\nd\ne\nf\ng\nh\ni\n"},
        {"no grand total", heading},
        {"paged", heading + "\f" + heading},
        {"a cost line before any record", heading + "  实际成本\n"},
        {"a grand total without its caption", heading + std::string(93, '=') + "\n"},
        {"a subtotal without work orders", heading + std::string(18, ' ') + std::string(75, '-') + "\n品号小计\n"},
    };
    // EXPECT_THROW does not stop the loop, so one run reports each text that was accepted by
    // mistake, by name.
    for (const auto& row : rows)
        EXPECT_THROW(ReadCostReportText(row.text), kv::website::EReportTextError) << row.name;
}

} // namespace
} // namespace kvtest
