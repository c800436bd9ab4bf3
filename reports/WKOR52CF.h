#pragma once
// TfrmWKOR52: the work-order cost analysis condition screen. The basic page asks for the cost
// year-month range (required), the work orders' business-date range, the items and the work
// orders; the advanced page for the analysis mode (summary or detail), the comparison with the
// standard cost, whether scrapped and destroyed quantities count in the unit cost and the lines
// per page. Its report is printed ("F"): the font window on the lines-per-page edit chooses the
// font, size and printable width, so every job carries 15 condition slots:
//   1 cost year-months [#4, "YYYYMM", "YYYYMM"]   2 business dates [#4, "YYYYMMDD", "YYYYMMDD"]
//   3 items (panel value)   4 work orders (codes "TYPE-NUMBER" without the "-")
//   5 [1, "1.汇总"] or [2, "2.明细"]   6, 7 "Y"/"N"   8 lines per page (text)
//   9 to 15 the report form's (font, size, width, sign-off, footer, date type, print date).
// The work-order lookup offers the orders of the business-date range chosen ("0" for an open
// bound).
#include "controls/KvcEdit.h"
#include "controls/SelectPnl.h"
#include "reports/BaseRpt.h"

namespace kv {

class TfrmWKOR52 : public TfrmBaseRpt {
    Q_OBJECT
    Q_PROPERTY(kv::TSelectPanel* sp01 MEMBER sp01 DESIGNABLE false)
    Q_PROPERTY(kv::TSelectPanel* sp02 MEMBER sp02 DESIGNABLE false)
    Q_PROPERTY(kv::TSelectPanel* sp03 MEMBER sp03 DESIGNABLE false)
    Q_PROPERTY(kv::TSelectPanel* sp04 MEMBER sp04 DESIGNABLE false)
    Q_PROPERTY(kv::TTabSheet* AdvanceChoice MEMBER AdvanceChoice DESIGNABLE false)
    Q_PROPERTY(kv::TKvComboBox* cbo05 MEMBER cbo05 DESIGNABLE false)
    Q_PROPERTY(kv::TCheckBox* chk06 MEMBER chk06 DESIGNABLE false)
    Q_PROPERTY(kv::TCheckBox* chk07 MEMBER chk07 DESIGNABLE false)
    Q_PROPERTY(kv::TKvBtnEdit* ed08 MEMBER ed08 DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lbl08c MEMBER lbl08c DESIGNABLE false)
public:
    explicit TfrmWKOR52(TComponent* AOwner);

    /// The report form's defaults; report type "F", sp01 a year-month field and required, sp02 a
    /// date field, eight own condition slots.
    void InitDefaults() override;
    /// The report form's opening; then the edit limits of the item and work-order panels, the
    /// summary mode, font size 12 with the lines and width the default printer takes. False
    /// when a step fails.
    bool OpenWithParams(const Variant& params) override;
    bool PutConditionInfo(Variant& values, int index) override;
    bool PutConditionText(Variant& texts, int index) override;
    /// The report form's lookups; then year-months, dates, items, work orders and the font
    /// window on ed08.
    void LookupKey(std::uint16_t key, TWinControl* control) override;

    TSelectPanel* sp01 = nullptr;
    TSelectPanel* sp02 = nullptr;
    TSelectPanel* sp03 = nullptr;
    TSelectPanel* sp04 = nullptr;
    TTabSheet* AdvanceChoice = nullptr;
    TKvComboBox* cbo05 = nullptr;
    TCheckBox* chk06 = nullptr;
    TCheckBox* chk07 = nullptr;
    TKvBtnEdit* ed08 = nullptr;
    TLabel* lbl08c = nullptr;

private:
    static bool IsRangeEditOf(const TSelectPanel* panel, const TWinControl* control);
    static bool BelongsTo(const TSelectPanel* panel, const TWinControl* control);
    void LookupWorkOrders(TWinControl* control);
    void SelectFont();
};

} // namespace kv
