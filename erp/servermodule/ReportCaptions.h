#pragma once
// The captions of the work-order cost analysis in the three interface languages. The
// traditional Chinese captions are the simplified ones converted (s2tw).
#include <string>

namespace kv::servermodule {

enum class TReportLanguage { Simplified, Traditional, English };

/// The language of an interface code page: "950" traditional, "437" English, anything else
/// simplified Chinese.
TReportLanguage LanguageOfCodePage(const std::string& codePage);

struct TReportCaptions {
    std::string TitleSummary, TitleDetail;
    std::string CostMonth, BusinessDate, Item, WorkOrder, All;
    /// With "%d" for the count: the whole list's in Chinese, the rest's in English.
    std::string More;
    bool MoreCountsAll = true;
    std::string Compare, Spoilage, Yes, No;
    /// Between the parts of a header line, and between a range's bounds.
    std::string FieldGap, RangeMark;
    std::string Printed;
    /// With "%d/%d" for the page and the page count.
    std::string Page;
    std::string ColWorkOrder, ColItem, ColName, ColUnit, ColCount;
    std::string ColPlanned, ColCompleted, ColScrapped, ColDestroyed;
    std::string Elements[5];
    std::string ActualCost, UnitCost, StdUnitCost, UnitVariance, VariancePercent;
    std::string ItemSubtotal, GrandTotal, StdCost, CostVariance;
};

/// The captions of a language.
const TReportCaptions& ReportCaptions(TReportLanguage language);

} // namespace kv::servermodule
