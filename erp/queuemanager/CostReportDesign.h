#pragma once
// The design side of the work-order cost analysis: a run's figures computed once from the
// conditions it used, then laid out again with another font, size, lines per page and width by
// the server module's own layout, and written as CSV rows.
//
// The figures come from the company database as it is now, so a run whose months were costed
// again since shows the new figures once it is laid out again. A print date left open ("" =
// the day of the run) stays the day the job was submitted.
#include "erp/queuemanager/ReportDocument.h"
#include "erp/servermodule/CostFigures.h"
#include "erp/servermodule/ReportLayout.h"
#include "platform/ole/Variant.h"

#include <string>

namespace kv::erpdb {
class TConnection;
}

namespace kv::queuemanager {

struct TJobInfo;

/// What the design side of a fixed-width report changes.
struct TLayoutChoice {
    std::string FontName;
    int FontSize = 10;
    int PageLines = 66;
    int Width = 93;
};

/// Whether the design side knows the layout of the job's program and report type.
bool CanDesign(const TJobInfo& job);

class TCostReportDesign {
public:
    /// Computes the figures of the job for the condition values of one of its runs, on the
    /// job's company database, within the job user's work centres. codePage chooses the
    /// captions. Raises an Exception when the conditions or the database cannot be read.
    TCostReportDesign(erpdb::TConnection& connection, const TJobInfo& job, const Variant& conditionValues,
                      const std::string& codePage);

    /// The choice the run was laid out with.
    const TLayoutChoice& RunChoice() const { return runChoice_; }
    /// The report laid out with the choice (paged for type "F", one page for "CR"). The font,
    /// size and width follow the layout's rules: a width below 93 becomes 93, a line count below
    /// 10 becomes 66, a font that is not installed the default, and the page is lengthened
    /// when it cannot hold a heading and a block.
    TReportDocument Layout(const TLayoutChoice& choice) const;
    /// The report's rows as CSV (UTF-8 with a byte-order mark, lines ended by CR LF): a caption
    /// row, then a row per item (summary) or per work order with the items' subtotals
    /// (detail), then the grand total and, with comparison, the total standard cost and cost
    /// variance as rows of their own, every number rounded as printed.
    std::string Csv() const;

private:
    servermodule::TReportConditions ConditionsFor(const TLayoutChoice& choice) const;

    Variant values_;
    bool paged_ = true;
    servermodule::TReportConditions conditions_;
    servermodule::TReportSetting setting_;
    servermodule::TCostReport report_;
    TLayoutChoice runChoice_;
};

} // namespace kv::queuemanager
