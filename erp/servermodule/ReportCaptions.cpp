/*
 * Builds one caption set per interface language and hands out shared, constant references to them.
 * The simplified and English sets are written out, while the traditional set is a copy of the
 * simplified one with its texts run through a converter. Each set is built once and kept in a
 * function-local static, so callers may hold on to the reference; TLayout does so while it lays
 * out a report.
 */
#include "erp/servermodule/ReportCaptions.h"

#include "platform/text/ChineseConverter.h"

namespace kv::servermodule {

namespace {

TReportCaptions SimplifiedCaptions()
{
    TReportCaptions c;
    c.TitleSummary = "工单成本分析表（汇总）";
    c.TitleDetail = "工单成本分析表（明细）";
    c.CostMonth = "成本年月：";
    c.BusinessDate = "业务日期：";
    c.Item = "品号：";
    c.WorkOrder = "工单：";
    c.All = "全部";
    // MoreCountsAll keeps its default of true here, so the number is the length of the whole list:
    // five keys show three and then a count of 5.
    c.More = " 等 %d 项";
    c.Compare = "对比标准成本：";
    c.Spoilage = "报废破坏计入：";
    c.Yes = "是";
    c.No = "否";
    c.FieldGap = "　";
    c.RangeMark = "～";
    c.Printed = "制表日期：";
    // ReportLayout uses this text as a printf pattern with two int arguments, the page first and
    // then the page count. A translation must keep both placeholders in that order.
    c.Page = "页次：%d/%d";
    c.ColWorkOrder = "工单";
    c.ColItem = "品号";
    c.ColName = "品名";
    c.ColUnit = "单位";
    c.ColCount = "工单数";
    c.ColPlanned = "预计产量";
    c.ColCompleted = "完工数量";
    c.ColScrapped = "报废数量";
    c.ColDestroyed = "破坏数量";
    // The order is that of the cost elements in TCostFigures, with the total at index
    // TotalElement. The heading and the grid lines pair captions with figures by this index alone.
    c.Elements[0] = "材料";
    c.Elements[1] = "人工";
    c.Elements[2] = "制造费用";
    c.Elements[3] = "加工费用";
    c.Elements[4] = "合计";
    c.ActualCost = "实际成本";
    c.UnitCost = "单位成本";
    c.StdUnitCost = "标准单位成本";
    c.UnitVariance = "单位成本差异";
    c.VariancePercent = "差异率%";
    c.ItemSubtotal = "品号小计";
    c.GrandTotal = "总计";
    c.StdCost = "标准成本";
    c.CostVariance = "成本差异";
    return c;
}

TReportCaptions TraditionalCaptions()
{
    const ChineseConverter converter(ChineseConversion::SimplifiedToTraditional);
    TReportCaptions c = SimplifiedCaptions();
    // A caption missing from this list stays simplified, so a new field has to be added here too.
    // FieldGap and RangeMark are left out and keep the simplified set's marks.
    for (std::string* text :
         {&c.TitleSummary, &c.TitleDetail, &c.CostMonth, &c.BusinessDate, &c.Item, &c.WorkOrder, &c.All, &c.More,
          &c.Compare, &c.Spoilage, &c.Yes, &c.No, &c.Printed, &c.Page, &c.ColWorkOrder, &c.ColItem, &c.ColName,
          &c.ColUnit, &c.ColCount, &c.ColPlanned, &c.ColCompleted, &c.ColScrapped, &c.ColDestroyed,
          &c.Elements[0], &c.Elements[1], &c.Elements[2], &c.Elements[3], &c.Elements[4], &c.ActualCost,
          &c.UnitCost, &c.StdUnitCost, &c.UnitVariance, &c.VariancePercent, &c.ItemSubtotal, &c.GrandTotal,
          &c.StdCost, &c.CostVariance})
        *text = converter.Convert(*text);
    return c;
}

TReportCaptions EnglishCaptions()
{
    TReportCaptions c;
    c.TitleSummary = "Work Order Cost Analysis (Summary)";
    c.TitleDetail = "Work Order Cost Analysis (Detail)";
    c.CostMonth = "Cost month: ";
    c.BusinessDate = "Business date: ";
    c.Item = "Item: ";
    c.WorkOrder = "W/O: ";
    c.All = "All";
    c.More = " and %d more";
    // The pattern names the keys that were not listed: of five keys three are shown, and the text
    // ends in " and 2 more".
    c.MoreCountsAll = false;
    c.Compare = "Compare with standard: ";
    c.Spoilage = "Spoilage included: ";
    c.Yes = "Yes";
    c.No = "No";
    c.FieldGap = "  ";
    c.RangeMark = " - ";
    c.Printed = "Printed: ";
    c.Page = "Page %d/%d";
    c.ColWorkOrder = "W/O";
    c.ColItem = "Item";
    c.ColName = "Description";
    c.ColUnit = "Unit";
    c.ColCount = "W/Os";
    c.ColPlanned = "Planned";
    c.ColCompleted = "Completed";
    c.ColScrapped = "Scrapped";
    c.ColDestroyed = "Destroyed";
    c.Elements[0] = "Material";
    c.Elements[1] = "Labour";
    c.Elements[2] = "Overhead";
    c.Elements[3] = "Processing";
    c.Elements[4] = "Total";
    c.ActualCost = "Actual cost";
    c.UnitCost = "Unit cost";
    c.StdUnitCost = "Std unit cost";
    c.UnitVariance = "Unit variance";
    c.VariancePercent = "Variance %";
    c.ItemSubtotal = "Item subtotal";
    c.GrandTotal = "Grand total";
    c.StdCost = "Std cost";
    c.CostVariance = "Cost variance";
    return c;
}

} // namespace

TReportLanguage LanguageOfCodePage(const std::string& codePage)
{
    // The comparison is exact, so a value with blanks or leading zeros falls through to simplified
    // Chinese.
    if (codePage == "950")
        return TReportLanguage::Traditional;
    if (codePage == "437")
        return TReportLanguage::English;
    return TReportLanguage::Simplified;
}

const TReportCaptions& ReportCaptions(TReportLanguage language)
{
    static const TReportCaptions simplified = SimplifiedCaptions();
    static const TReportCaptions english = EnglishCaptions();
    switch (language) {
    case TReportLanguage::Traditional: {
        // Declared inside the case so that the converter is created only when traditional captions
        // are first asked for. Initialisation of a local static runs once even when several
        // threads arrive together.
        static const TReportCaptions traditional = TraditionalCaptions();
        return traditional;
    }
    case TReportLanguage::English:
        return english;
    case TReportLanguage::Simplified:
        break;
    }
    return simplified;
}

} // namespace kv::servermodule
