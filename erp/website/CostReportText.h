#pragma once
// The unpaged work-order cost analysis (report type "CR") read back from the text the server
// module writes (erp/servermodule/ReportLayout.h): the heading, each block of the body with its
// identification, quantities and cost lines, and the footer and sign-off lines after the grand
// total. The report's language and its summary or detail form are told by its title; the
// columns are found where the layout puts them, counting a double-byte character (code page
// 936) two columns. Numbers stay as printed.
#include "erp/servermodule/ReportCaptions.h"
#include "platform/os/Exception.h"

#include <array>
#include <string>
#include <vector>

namespace kv::website {

/// A text that is not an unpaged cost analysis; the message names the line.
class EReportTextError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EReportTextError"; }
};

/// What a cost line of a block shows.
enum class TCostLine { ActualCost, UnitCost, StdUnitCost, UnitVariance, VariancePercent, StdCost, CostVariance };

struct TCostLineValues {
    TCostLine Kind = TCostLine::ActualCost;
    /// The four elements and their total, as printed ("" where the report leaves it blank).
    std::array<std::string, 5> Values;
};

struct TReportBlock {
    enum class TKind { Record, ItemSubtotal, GrandTotal };
    TKind Kind = TKind::Record;
    /// Of a record: the work order (detail only), item, name, unit and the work-order count
    /// (summary only); a subtotal has its item's code, name and unit.
    std::string WorkOrder, Item, Name, Unit, Count;
    /// Planned, completed, scrapped and destroyed, as printed; blank in the grand total.
    std::array<std::string, 4> Quantities;
    std::vector<TCostLineValues> Lines;
};

struct TCostReportDocument {
    servermodule::TReportLanguage Language = servermodule::TReportLanguage::Simplified;
    bool Detail = false;
    std::string Company;
    /// The condition lines and the print date line, as printed.
    std::vector<std::string> Conditions;
    /// The records and item subtotals in order, then the grand total.
    std::vector<TReportBlock> Blocks;
    /// The footer and sign-off lines.
    std::vector<std::string> BottomLines;
};

/// Reads the text of an unpaged report. Raises EReportTextError.
TCostReportDocument ReadCostReportText(const std::string& text);

/// The caption of a cost line in a language.
const std::string& CostLineCaption(TCostLine line, servermodule::TReportLanguage language);

} // namespace kv::website
