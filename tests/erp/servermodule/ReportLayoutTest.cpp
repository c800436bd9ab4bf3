// The layout of a tiny hand-made company (2 items, 3 work orders, one month) against lines laid
// out by hand.
#include "erp/servermodule/ReportLayout.h"

#include "erp/db/Database.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace kv::servermodule;
using kv::erpdb::SqlAmount;
using kv::erpdb::SqlInt;
using kv::erpdb::SqlRate;
using kv::erpdb::SqlText;

namespace {

// Builds a small company database in a temporary folder, computes the cost report from it and
// compares the laid-out text with lines written by hand. The fixture's constructor fills the
// tables and sets default conditions and settings; a test then adjusts those members and calls
// Pages(), which reads them at that moment, so changes have to come first. Amounts go in as
// hundredths and standard rates as millionths, which is why 110000 stands for 1,100.00 and
// 10000000 for 10.0000. The small padding helpers build expected lines by column, and a Chinese
// character counts as two columns but three UTF-8 bytes.
std::string Sp(int n) { return std::string(n, ' '); }
// An ASCII text right-aligned in width columns.
std::string R(const std::string& text, int width) { return Sp(width - static_cast<int>(text.size())) + text; }

class ReportLayout : public ::testing::Test {
protected:
    // Creates the database afresh for each test, so a test may update rows without affecting
    // another. The company has to be chosen before the inserts, which go to its tables.
    ReportLayout()
    {
        db = kv::erpdb::TConnection::OpenFolder(folder.path().toStdString(), kv::erpdb::TOpenMode::Create);
        db->UseCompany("TINY");
        // The last number is the count of decimals the item's quantities print with: A001 shows
        // 150 and B002 shows 10.00 in the expected lines.
        for (const auto& [code, name, unit, decimals] :
             {std::tuple{"A001", "风扇", "台", 0}, std::tuple{"B002", "Motor", "PCS", 2}})
            db->Execute("INSERT INTO INVMB (MB001, MB002, MB003, MB004, MB005, MB010, MB012) VALUES (?, ?, '', ?, 'M', ?, 'Y')",
                        {SqlText(code), SqlText(name), SqlText(unit), SqlInt(decimals)});
        // Only A001 gets a standard cost. B002 stays without one, so its standard prints as 0.0000
        // and its variance percentages, which would divide by zero, stay blank.
        db->Execute("INSERT INTO CSTMB (MB001, MB002, MB003, MB004, MB005, MB006) VALUES ('A001', '202501', ?, ?, ?, ?)",
                    {SqlRate(10000000), SqlRate(2000000), SqlRate(1000000), SqlRate(0)});
        struct TOrder {
            const char* Type;
            const char* Number;
            const char* Item;
            std::int64_t Planned, Completed, Material, Labour, Overhead, Processing;
        };
        // Two orders for A001 and one for B002: in detail mode A001 gets a subtotal and B002 does
        // not. A001 adds up to 150 completed and 1,600.00 material, giving a unit cost of 10.6667.
        for (const TOrder& o : {TOrder{"MO01", "001", "A001", 10000, 10000, 110000, 21000, 9000, 0},
                                TOrder{"MO01", "002", "A001", 5000, 5000, 50000, 10000, 5000, 0},
                                TOrder{"MO02", "001", "B002", 1000, 1000, 3000, 500, 200, 100}}) {
            db->Execute("INSERT INTO MOCTA (TA001, TA002, TA003, TA006, TA008, TA009, TA011) VALUES (?, ?, '20250105', ?, 'W01', ?, '4')",
                        {SqlText(o.Type), SqlText(o.Number), SqlText(o.Item), SqlAmount(o.Planned)});
            // The two literal zeros are the scrapped and destroyed quantities; the order's
            // completed quantity and its four cost elements are bound as amounts in hundredths.
            db->Execute("INSERT INTO CSTTB (TB001, TB002, TB003, TB004, TB005, TB006, TB015, TB016, TB017, TB018) "
                        "VALUES ('202501', ?, ?, ?, 0, 0, ?, ?, ?, ?)",
                        {SqlText(o.Type), SqlText(o.Number), SqlAmount(o.Completed), SqlAmount(o.Material),
                         SqlAmount(o.Labour), SqlAmount(o.Overhead), SqlAmount(o.Processing)});
        }
        conditions.MonthBegin = "202501";
        conditions.MonthEnd = "202501";
        conditions.CompareWithStandard = true;
        setting.CompanyName = "TINY CO";
        setting.PrintDate = "2025/02/01";
        setting.DateSeparator = "/";
    }

    TReportText Pages() { return LayoutPages(ComputeCostReport(*db, conditions, std::nullopt), conditions, setting); }

    // Declared before db so that it is destroyed after it: the connection closes before the folder
    // holding its files is removed.
    QTemporaryDir folder;
    std::unique_ptr<kv::erpdb::TConnection> db;
    TReportConditions conditions;
    TReportSetting setting;
};

TEST_F(ReportLayout, SummaryWithComparisonOnOnePage)
{
    // The size checks are fatal because the loops below index the page directly.
    const TReportText text = Pages();
    ASSERT_EQ(text.Pages.size(), 1u);
    const std::vector<std::string>& page = text.Pages[0];
    ASSERT_EQ(page.size(), 66u);
    // Centred lines round the left margin down: the title is 22 columns wide, and (93 - 22) / 2
    // gives 35. Percentages divide the variance by the standard: A001's total is 0.6667 / 13, or
    // 5.13. In the grand total B002 adds 30.00 of material to the actual cost and nothing to the
    // standard, so the variance is 1,630.00 - 1,500.00 = 130.00, or 8.67 percent.
    const std::vector<std::string> expected = {
        Sp(43) + "TINY CO",
        Sp(35) + "工单成本分析表（汇总）",
        "成本年月：2025/01～2025/01　业务日期：～",
        "品号：全部　工单：全部　对比标准成本：是　报废破坏计入：否",
        "制表日期：2025/02/01" + Sp(93 - 20 - 9) + "页次：1/1",
        std::string(93, '='),
        "品号" + Sp(6) + " " + "品名" + Sp(26) + " " + "单位 " + "工单数" + "  预计产量  完工数量  报废数量  破坏数量",
        Sp(18) + Sp(11) + "材料" + Sp(11) + "人工" + Sp(7) + "制造费用" + Sp(7) + "加工费用" + Sp(11) + "合计",
        std::string(93, '-'),
        "A001      " " " "风扇" + Sp(26) + " " "台  " " " + R("2", 6) + R("150", 10) + R("150", 10) + R("0", 10) + R("0", 10),
        "  实际成本        " + R("1,600.00", 15) + R("310.00", 15) + R("140.00", 15) + R("0.00", 15) + R("2,050.00", 15),
        "  单位成本        " + R("10.6667", 15) + R("2.0667", 15) + R("0.9333", 15) + R("0.0000", 15) + R("13.6667", 15),
        "  标准单位成本    " + R("10.0000", 15) + R("2.0000", 15) + R("1.0000", 15) + R("0.0000", 15) + R("13.0000", 15),
        "  单位成本差异    " + R("0.6667", 15) + R("0.0667", 15) + R("-0.0667", 15) + R("0.0000", 15) + R("0.6667", 15),
        "  差异率%         " + R("6.67", 15) + R("3.33", 15) + R("-6.67", 15) + Sp(15) + R("5.13", 15),
        "B002      " " " "Motor" + Sp(25) + " " "PCS " " " + R("1", 6) + R("10.00", 10) + R("10.00", 10) + R("0.00", 10) + R("0.00", 10),
        "  实际成本        " + R("30.00", 15) + R("5.00", 15) + R("2.00", 15) + R("1.00", 15) + R("38.00", 15),
        "  单位成本        " + R("3.0000", 15) + R("0.5000", 15) + R("0.2000", 15) + R("0.1000", 15) + R("3.8000", 15),
        "  标准单位成本    " + R("0.0000", 15) + R("0.0000", 15) + R("0.0000", 15) + R("0.0000", 15) + R("0.0000", 15),
        "  单位成本差异    " + R("3.0000", 15) + R("0.5000", 15) + R("0.2000", 15) + R("0.1000", 15) + R("3.8000", 15),
        "  差异率%         " + Sp(75),
        std::string(93, '='),
        "总计",
        "  实际成本        " + R("1,630.00", 15) + R("315.00", 15) + R("142.00", 15) + R("1.00", 15) + R("2,088.00", 15),
        "  标准成本        " + R("1,500.00", 15) + R("300.00", 15) + R("150.00", 15) + R("0.00", 15) + R("1,950.00", 15),
        "  成本差异        " + R("130.00", 15) + R("15.00", 15) + R("-8.00", 15) + R("1.00", 15) + R("138.00", 15),
        "  差异率%         " + R("8.67", 15) + R("5.00", 15) + R("-5.33", 15) + Sp(15) + R("7.08", 15),
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(page[i], expected[i]) << "line " << i + 1;
    // The 27 lines of content leave the rest of the 66-line page, which must be filled with empty
    // lines.
    for (std::size_t i = expected.size(); i < page.size(); ++i)
        EXPECT_EQ(page[i], "") << "line " << i + 1;
    // Measured in display columns, because the byte length of a line with Chinese text says
    // nothing about its printed width.
    for (const std::string& line : page)
        EXPECT_LE(DisplayWidth(line), 93) << line;
}

TEST_F(ReportLayout, DetailBlocksNeverSplitAndTheFooterSitsAtTheBottomOfEveryPage)
{
    conditions.Detail = true;
    // Two records need 12 lines and do not fit in 11, so a second record has to move to the next
    // page whole.
    conditions.PageLines = 22; // 9 heading + 2 every-page lines leave 11 body lines: one record of 6 each
    conditions.Footer = {true, {"本报表仅供内部成本分析使用", "金额单位：人民币元"}};
    // The flag is false here, so the sign-off belongs to the end of the report and takes no room
    // on the earlier pages.
    conditions.SignOff = {false, {"核准：　　审核："}};
    const TReportText text = Pages();
    // Records of 6 lines, the subtotal of 7, the grand total of 6 with the sign-off after it:
    // one block a page.
    ASSERT_EQ(text.Pages.size(), 5u);
    EXPECT_EQ(text.PageLines, 22);
    for (std::size_t p = 0; p < text.Pages.size(); ++p) {
        const auto& page = text.Pages[p];
        ASSERT_EQ(page.size(), 22u);
        EXPECT_TRUE(page[4].ends_with(" 页次：" + std::to_string(p + 1) + "/5")) << page[4];
        const bool last = p + 1 == text.Pages.size();
        // On the last page the sign-off takes line index 21, which pushes the two footer lines up
        // by one.
        EXPECT_EQ(page[last ? 19 : 20], "本报表仅供内部成本分析使用");
        EXPECT_EQ(page[last ? 20 : 21], "金额单位：人民币元");
        if (last) {
            EXPECT_EQ(page[21], "核准：　　审核：");
        }
    }
    // The widened name column (W = 93 leaves it 20) and the work order first.
    EXPECT_EQ(text.Pages[0][9], "MO01-001         A001       风扇" + Sp(16) + " 台  " + R("100", 10) + R("100", 10)
                                    + R("0", 10) + R("0", 10));
    // Page index 2 holds A001's subtotal, after its two orders on pages 0 and 1. The rule starts
    // at column 18, where the five 15-column amounts begin.
    EXPECT_EQ(text.Pages[2][9], Sp(18) + std::string(75, '-'));
    EXPECT_EQ(text.Pages[2][10], "品号小计" + Sp(45) + R("150", 10) + R("150", 10) + R("0", 10) + R("0", 10));
    // A form feed opens every page after the first.
    const std::string whole = text.Text();
    // 52 characters are the form feed, 43 spaces, the 7 of the name and the line end.
    EXPECT_EQ(whole.substr(whole.find('\f'), 52), "\f" + Sp(43) + "TINY CO\n");
}

struct TNumberCase {
    const char* Name;
    std::int64_t Material; // hundredths
    const char* Printed;
};

// Reuses the fixture's company and adds a case parameter, so each number is laid out from a new
// database.
class ReportLayoutNumbers : public ReportLayout, public ::testing::WithParamInterface<TNumberCase> {};

TEST_P(ReportLayoutNumbers, AmountsDropSeparatorsThenPrintStarsWhenTheyDoNotFit)
{
    // MO02-001 is B002's sole order, so its material becomes the item's whole material cost.
    db->Execute("UPDATE CSTTB SET TB015 = ? WHERE TB003 = '001' AND TB002 = 'MO02'", {SqlAmount(GetParam().Material)});
    // With B002 alone selected, its actual cost is always line index 10, after nine heading lines
    // and the item line.
    conditions.Items = {TKeyFilter::TKind::List, "", "", {"B002"}};
    const TReportText text = Pages();
    // The offset is in bytes: two spaces, four characters of three bytes and eight spaces make 22,
    // where the 15-column material amount begins.
    EXPECT_EQ(text.Pages[0][10].substr(22, 15), R(GetParam().Printed, 15));
}

// Grouped, 123456789012 would need 16 characters (1,234,567,890.12); without separators it needs
// 13 and fits. The starred amount needs 17 even without them.
const TNumberCase NumberCases[] = {
    {"Grouped", 123456789, "1,234,567.89"},
    {"GroupedToTheLastColumn", 12345678901, "123,456,789.01"},
    {"SeparatorsDropped", 123456789012, "1234567890.12"},
    {"Stars", 1234567890123456, "**************"},
    {"Negative", -123456, "-1,234.56"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReportLayoutNumbers, ::testing::ValuesIn(NumberCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ReportLayout, ListedItemsAndEnglishCaptions)
{
    setting.Language = TReportLanguage::English;
    // Three of the five codes have no item in the database. The conditions line still names the
    // first three listed and counts the rest.
    conditions.Items = {TKeyFilter::TKind::List, "", "", {"A001", "B002", "C003", "D004", "E005"}};
    // The range leaves out MO02-001, so B002 has no costs to show although it is listed.
    conditions.WorkOrders = {TKeyFilter::TKind::Range, WorkOrderKeyOfText("MO01-001"), WorkOrderKeyOfText("MO01-009"), {}};
    const TReportText text = Pages();
    EXPECT_EQ(text.Pages[0][1], Sp(29) + "Work Order Cost Analysis (Summary)");
    EXPECT_EQ(text.Pages[0][3], "Item: A001, B002, C003 and 2 more  W/O: MO01-001 - MO01-009  Compare with standard: Yes  Spoi");
    // The text is cut at the page width, in the middle of "Spoilage". It is plain ASCII, so bytes
    // and columns agree.
    EXPECT_EQ(text.Pages[0][3].size(), 93u);
    EXPECT_EQ(text.Pages[0][9].substr(0, 10), "A001      ");
    EXPECT_EQ(text.Pages[0].size(), 66u);
}

TEST_F(ReportLayout, TraditionalCaptionsAreTheSimplifiedOnesConverted)
{
    setting.Language = TReportLanguage::Traditional;
    const TReportText text = Pages();
    EXPECT_EQ(text.Pages[0][1], Sp(35) + "工單成本分析表（彙總）");
    // Fourteen bytes are two spaces and four three-byte characters.
    EXPECT_EQ(text.Pages[0][10].substr(0, 14), "  實際成本");
}

TEST_F(ReportLayout, UnpagedKeepsEveryRecordWithoutPageNumbers)
{
    conditions.Detail = true;
    // Even with the every-page flag set, the sign-off appears once, as the last line, because
    // there is one unbroken page.
    conditions.SignOff = {true, {"核准："}};
    const TReportText text = LayoutUnpaged(ComputeCostReport(*db, conditions, std::nullopt), conditions, setting);
    ASSERT_EQ(text.Pages.size(), 1u);
    const auto& lines = text.Pages[0];
    EXPECT_EQ(lines[4], "制表日期：2025/02/01");
    // 9 heading lines, 3 records of 6, a subtotal of 7, the grand total of 6, the sign-off.
    EXPECT_EQ(lines.size(), 9u + 18 + 7 + 6 + 1);
    EXPECT_EQ(lines.back(), "核准：");
    EXPECT_EQ(text.Text().find('\f'), std::string::npos);
}

} // namespace
