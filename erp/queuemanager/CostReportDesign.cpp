/*
 * Computes a job's cost report once, in the constructor, and then renders it as often as asked:
 * Layout produces pages for a given font, size, line count and width, and Csv produces rows of
 * cells. Layout writes the choice into a copy of the run's condition values and reads them again,
 * so a new choice passes the same rules as the run's own. Csv ignores the layout choice and
 * depends on the conditions for detail and comparison. Neither changes the stored figures.
 */
#include "erp/queuemanager/CostReportDesign.h"

#include "erp/db/Database.h"
#include "erp/db/Decimal.h"
#include "erp/queuemanager/JobCatalogue.h"
#include "erp/servermodule/ReportCaptions.h"
#include "erp/servermodule/ReportSetting.h"
#include "platform/os/StrUtils.h"

#include <algorithm>
#include <optional>

namespace kv::queuemanager {

namespace {

using servermodule::ElementCount;
using servermodule::TCostFigures;
using servermodule::TCostRecord;

// The condition slots the design side changes.
constexpr int LinesSlot = 8;
constexpr int FontSlot = 9;
constexpr int SizeSlot = 10;
constexpr int WidthSlot = 11;
constexpr int PercentDecimals = 2;

std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    // Quotes inside the field are doubled before it is wrapped: 3" pipe, steel becomes "3"" pipe,
    // steel".
    return "\"" + StringReplace(text, "\"", "\"\"", rfReplaceAll) + "\"";
}

// Collects cells until EndRow joins them into a line. Text returns ended rows only, so cells added
// after the last EndRow do not appear in it.
class TCsvWriter {
public:
    void Add(const std::string& cell) { row_.push_back(cell); }
    void Add(std::optional<std::int64_t> value, int decimals)
    {
        // A value that does not exist still takes an empty cell, which keeps later cells under
        // their captions.
        row_.push_back(value ? erpdb::FormatFixed(*value, decimals) : std::string());
    }
    void EndRow()
    {
        for (std::size_t i = 0; i < row_.size(); ++i)
            text_ += (i > 0 ? "," : "") + CsvField(row_[i]);
        text_ += "\r\n";
        row_.clear();
    }
    // The byte-order mark is added here and not in EndRow, so it stands once, before the first
    // row.
    std::string Text() const { return "\xEF\xBB\xBF" + text_; }

private:
    std::vector<std::string> row_;
    std::string text_;
};

} // namespace

// The constructor does not repeat this test: it lays out any type other than "CR" as paged.
bool CanDesign(const TJobInfo& job)
{
    const std::string type = UpperCase(Trim(job.ReportType));
    return SameText(Trim(job.Program), "WKOR52") && (type == "F" || type == "CR");
}

TCostReportDesign::TCostReportDesign(erpdb::TConnection& connection, const TJobInfo& job,
                                     const Variant& conditionValues, const std::string& codePage)
    : values_(conditionValues), paged_(UpperCase(Trim(job.ReportType)) != "CR")
{
    // ConditionsFor writes slots 8 to 11 without checking, so the array must cover them all:
    // bounds 0 to 11 pass, 0 to 10 are refused.
    if (!values_.IsArray() || VarArrayLowBound(values_, 1) > LinesSlot || VarArrayHighBound(values_, 1) < WidthSlot)
        throw Exception("The conditions of job " + job.Number + " hold no layout slots");
    conditions_ = servermodule::ReadConditions(values_, servermodule::ReportFontInstalled);
    // Filled in before the settings and figures are read, since both are given these conditions.
    if (conditions_.PrintDate.empty())
        conditions_.PrintDate = job.Submitted.substr(0, 8);
    // Taken from the conditions as read, so it holds the values after the layout rules, not the
    // raw slots.
    runChoice_ = {conditions_.FontName, conditions_.FontSize, conditions_.PageLines, conditions_.PageWidth};
    // Must come before the reads below, which use this connection; nothing here switches it back.
    connection.UseCompany(job.Database);
    setting_ = servermodule::ReadReportSetting(connection, job.Company, conditions_, codePage);
    report_ = servermodule::ComputeCostReport(connection, conditions_,
                                              servermodule::ReadWorkCentreRestriction(connection, job.User));
}

servermodule::TReportConditions TCostReportDesign::ConditionsFor(const TLayoutChoice& choice) const
{
    // A copy, so each choice starts from the run's own values and not from the previous choice.
    Variant values = values_;
    values[LinesSlot] = std::to_string(choice.PageLines);
    values[FontSlot] = choice.FontName;
    values[SizeSlot] = choice.FontSize;
    values[WidthSlot] = choice.Width;
    servermodule::TReportConditions conditions = servermodule::ReadConditions(values, servermodule::ReportFontInstalled);
    // Reading the values again would bring back an open print date, so the date settled in the
    // constructor is carried over.
    conditions.PrintDate = conditions_.PrintDate;
    return conditions;
}

TReportDocument TCostReportDesign::Layout(const TLayoutChoice& choice) const
{
    const servermodule::TReportConditions conditions = ConditionsFor(choice);
    const servermodule::TReportText text = paged_ ? servermodule::LayoutPages(report_, conditions, setting_)
                                                  : servermodule::LayoutUnpaged(report_, conditions, setting_);
    TReportDocument document;
    // Font, size and width come from the conditions and the line count from the laid-out text,
    // because both steps may adjust what was chosen: a requested width of 80 is reported as 93.
    document.FontName = conditions.FontName;
    document.FontSize = conditions.FontSize;
    document.Width = conditions.PageWidth;
    document.PageLines = text.PageLines;
    document.Pages = text.Pages;
    return document;
}

std::string TCostReportDesign::Csv() const
{
    const servermodule::TReportCaptions& captions = servermodule::ReportCaptions(setting_.Language);
    const bool detail = conditions_.Detail;
    const bool compare = conditions_.CompareWithStandard;
    TCsvWriter csv;

    // Eight columns precede the costs in both forms. Detail has work order, item, name, unit and
    // four quantities; summary has item, name, unit, count and the same four. The total rows rely
    // on this number.
    if (detail)
        csv.Add(captions.ColWorkOrder);
    for (const std::string* caption : {&captions.ColItem, &captions.ColName, &captions.ColUnit})
        csv.Add(*caption);
    if (!detail)
        csv.Add(captions.ColCount);
    for (const std::string* caption :
         {&captions.ColPlanned, &captions.ColCompleted, &captions.ColScrapped, &captions.ColDestroyed})
        csv.Add(*caption);
    std::vector<const std::string*> groups{&captions.ActualCost, &captions.UnitCost};
    if (compare)
        groups.insert(groups.end(), {&captions.StdUnitCost, &captions.UnitVariance, &captions.VariancePercent});
    // The captions run group by group, and addFigures must write its cells in the same order.
    for (const std::string* group : groups)
        for (const std::string& element : captions.Elements)
            csv.Add(*group + " " + element);
    csv.EndRow();

    const auto addFigures = [&](const TCostFigures& figures, int quantityDecimals) {
        // Quantity decimals are held between 0 and 6, so 8 becomes 6 and -1 becomes 0; rescaling
        // and formatting must use the same number.
        const int shown = std::clamp(quantityDecimals, 0, 6);
        for (std::int64_t quantity : {figures.Planned, figures.Completed, figures.Scrapped, figures.Destroyed})
            csv.Add(erpdb::RescaleFixed(quantity, erpdb::AmountScale, shown), shown);
        // The bound is inclusive, so each cost group takes ElementCount + 1 cells.
        for (int e = 0; e <= ElementCount; ++e)
            csv.Add(figures.CostAmount(e, setting_.AmountDecimals), setting_.AmountDecimals);
        for (int e = 0; e <= ElementCount; ++e)
            csv.Add(figures.UnitCost(e, setting_.UnitDecimals), setting_.UnitDecimals);
        // Without comparison the caption row has just the two groups written so far.
        if (!compare)
            return;
        for (int e = 0; e <= ElementCount; ++e)
            csv.Add(figures.StandardUnitCost(e, setting_.UnitDecimals), setting_.UnitDecimals);
        for (int e = 0; e <= ElementCount; ++e)
            csv.Add(figures.UnitVariance(e, setting_.UnitDecimals), setting_.UnitDecimals);
        for (int e = 0; e <= ElementCount; ++e)
            csv.Add(figures.VariancePercent(e), PercentDecimals);
    };
    const auto addRecord = [&](const TCostRecord& record) {
        if (detail)
            csv.Add(record.WorkOrder);
        csv.Add(record.Item);
        csv.Add(record.ItemName);
        csv.Add(record.Unit);
        if (!detail)
            csv.Add(std::to_string(record.WorkOrderCount));
        addFigures(record.Figures, record.QuantityDecimals);
        csv.EndRow();
    };

    for (const servermodule::TItemCosts& item : report_.Items) {
        if (!detail) {
            addRecord(item.Item);
            continue;
        }
        for (const TCostRecord& order : item.WorkOrders)
            addRecord(order);
        // A single work order gets no subtotal, as its own row already shows the item's figures.
        // The caption goes in the work order column.
        if (item.WorkOrders.size() >= 2) {
            csv.Add(captions.ItemSubtotal);
            csv.Add(item.Item.Item);
            csv.Add(item.Item.ItemName);
            csv.Add(item.Item.Unit);
            addFigures(item.Item.Figures, item.Item.QuantityDecimals);
            csv.EndRow();
        }
    }
    // The grand total has no identification besides its caption; with comparison its standard
    // cost and cost variance follow as rows of their own, in the actual-cost columns, as the
    // report prints them.
    const auto addTotalRow = [&](const std::string& caption, auto amount) {
        csv.Add(caption);
        // The caption and seven blanks fill the eight leading columns. The row is left open so
        // that the caller can extend it.
        for (int blank = 0; blank < 7; ++blank)
            csv.Add("");
        for (int e = 0; e <= ElementCount; ++e)
            csv.Add(amount(e), setting_.AmountDecimals);
    };
    addTotalRow(captions.GrandTotal, [&](int e) { return std::optional(report_.Total.CostAmount(e, setting_.AmountDecimals)); });
    // Fills the unit cost group, for which the total shows nothing.
    for (int e = 0; e <= ElementCount; ++e)
        csv.Add("");
    if (compare) {
        // Skips the standard unit cost and unit variance groups, so the percentages land in the
        // last group.
        for (int blank = 0; blank < 2 * (ElementCount + 1); ++blank)
            csv.Add("");
        for (int e = 0; e <= ElementCount; ++e)
            csv.Add(report_.Total.VariancePercent(e), PercentDecimals);
        csv.EndRow();
        addTotalRow(captions.StdCost,
                    [&](int e) { return std::optional(report_.Total.StandardAmount(e, setting_.AmountDecimals)); });
        csv.EndRow();
        addTotalRow(captions.CostVariance,
                    [&](int e) { return std::optional(report_.Total.VarianceAmount(e, setting_.AmountDecimals)); });
    }
    // Ends whichever row is still open: the grand total without comparison, the cost variance with
    // it.
    csv.EndRow();
    return csv.Text();
}

} // namespace kv::queuemanager
