/*
 * Shows one month as a grid of days and lets the user choose a date by year, month, day or the
 * today button. The chosen date lives in shownYear_, shownMonth_ and day_, always in Gregorian
 * years; ROC years exist only on screen and in the year box. Changes of month or year go through
 * ShowMonth, which redraws the controls from these fields, while a click in the grid changes day_
 * alone. The flag showing_ keeps the controls' events from acting during a redraw. SetUp gives the
 * captions and the calendar, and Date returns the result.
 */
#include "erp/manager/DayForm.h"

#include "platform/os/DateTime.h"
#include "platform/os/StrUtils.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

namespace kv::erp {

namespace {

const TUiText DialogCaption{"选择日期", "Choose a date"};
const TUiText RocYearCaption{"民国", "ROC"};
const TUiText YearCaption{"年份", "Year"};
const TUiText TodayCaption{"今天", "Today"};
const TUiText OkCaption{"确定", "OK"};
const TUiText CancelCaption{"取消", "Cancel"};
const TUiText WeekDays[] = {{"日", "Su"}, {"一", "Mo"}, {"二", "Tu"}, {"三", "We"},
                            {"四", "Th"}, {"五", "Fr"}, {"六", "Sa"}};
const TUiText Months[] = {{"1月", "Jan"},  {"2月", "Feb"},  {"3月", "Mar"},  {"4月", "Apr"},
                          {"5月", "May"},  {"6月", "Jun"},  {"7月", "Jul"},  {"8月", "Aug"},
                          {"9月", "Sep"},  {"10月", "Oct"}, {"11月", "Nov"}, {"12月", "Dec"}};

// Six weeks are the most a month can touch: 31 days starting on a Saturday take 6 + 31 = 37 cells,
// more than five rows hold.
constexpr int WeekRows = 6;

template <typename T>
T* Make(TForm* form, const char* name, int left, int top, int width, int height)
{
    auto* control = new T(form);
    control->SetName(name);
    control->SetParent(form);
    control->SetBounds(left, top, width, height);
    return control;
}

TButton* MakeButton(TForm* form, const char* name, int left, int top, int width)
{
    return Make<TButton>(form, name, left, top, width, 26);
}

// The column (Sunday 0) of the first day of the month.
int FirstColumn(int year, int month)
{
    // DayOfWeek counts Sunday as 1, the grid's columns from 0.
    return DayOfWeek(EncodeDate(year, month, 1)) - 1;
}

} // namespace

// Built here rather than read from a description: the captions follow the calendar and the
// language it is opened for.
TDayForm::TDayForm(TComponent* AOwner) : TForm(AOwner)
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(268);
    SetClientHeight(268);

    TButton* prior = MakeButton(this, "btnPrior", 8, 8, 28);
    prior->SetText("<");
    prior->OnClick = TNotifyEvent(this, &TDayForm::PriorClick);
    yearLabel_ = Make<TLabel>(this, "lblYear", 42, 12, 36, 16);
    year_ = Make<TSpinEdit>(this, "seYear", 80, 9, 64, 22);
    year_->OnChange = TNotifyEvent(this, &TDayForm::YearChanged);
    month_ = Make<TComboBox>(this, "cboMonth", 150, 9, 78, 22);
    month_->SetStyle(csDropDownList);
    month_->OnChange = TNotifyEvent(this, &TDayForm::MonthChanged);
    TButton* next = MakeButton(this, "btnNext", 232, 8, 28);
    next->SetText(">");
    next->OnClick = TNotifyEvent(this, &TDayForm::NextClick);

    // Seven rows of 22 pixels with a line each, plus one for the edge, make 162, which ends above
    // the date label at 210.
    days_ = Make<TStringGrid>(this, "grdDays", 8, 40, 252, 1 + 23 * (WeekRows + 1));
    days_->SetColCount(7);
    days_->SetRowCount(WeekRows + 1);
    days_->SetFixedCols(0);
    days_->SetFixedRows(1);
    days_->SetDefaultColWidth(35);
    days_->SetDefaultRowHeight(22);
    days_->SetOptions(TGridOptions(goFixedVertLine) | goFixedHorzLine | goVertLine | goHorzLine);
    days_->OnSelectCell = TSelectCellEvent(this, &TDayForm::DaysSelectCell);
    days_->OnDblClick = TNotifyEvent(this, &TDayForm::DaysDblClick);

    dateLabel_ = Make<TLabel>(this, "lblDate", 8, 210, 252, 16);
    today_ = MakeButton(this, "btnToday", 8, 234, 76);
    today_->OnClick = TNotifyEvent(this, &TDayForm::TodayClick);
    ok_ = MakeButton(this, "btnOK", 100, 234, 76);
    ok_->SetModalResult(mrOk);
    ok_->SetDefault(true);
    cancel_ = MakeButton(this, "btnCancel", 184, 234, 76);
    cancel_->SetModalResult(mrCancel);
    cancel_->SetCancel(true);
    SetActiveControl(days_);
}

void TDayForm::SetUp(bool rocYears, TLanguage language)
{
    rocYears_ = rocYears;
    language_ = language;
    SetCaption(Localized(DialogCaption, language));
    yearLabel_->SetCaption(Localized(rocYears ? RocYearCaption : YearCaption, language));
    today_->SetText(Localized(TodayCaption, language));
    ok_->SetText(Localized(OkCaption, language));
    cancel_->SetText(Localized(CancelCaption, language));
    // The ROC count starts with 1912.
    year_->SetMinValue(ShownYear(rocYears ? 1912 : FirstYear));
    year_->SetMaxValue(ShownYear(LastYear));
    // Refilling the list loses the selected month; ShowMonth at the end selects it again.
    month_->Items()->Clear();
    for (const TUiText& month : Months)
        month_->Items()->Add(Localized(month, language));
    for (int col = 0; col < 7; ++col)
        days_->SetCells(col, 0, Localized(WeekDays[col], language));
    // A year of 0 means that no date has been shown yet. Otherwise the month is drawn again so
    // that the year box and the date label follow the new calendar and language.
    if (shownYear_ != 0)
        ShowMonth(shownYear_, shownMonth_, day_);
}

std::string TDayForm::Date() const
{
    // The same eight digits that TrySetDate reads, with the Gregorian year even when ROC years are
    // shown.
    return Format("%04d%02d%02d", shownYear_, shownMonth_, day_);
}

bool TDayForm::TrySetDate(const std::string& ymd)
{
    int year = 0, month = 0, day = 0;
    // The digits are tested first because number parsing alone could let signs or blanks through.
    // A refused text leaves the shown date as it was, and with ROC years this includes dates
    // before 1912.
    if (ymd.size() != 8 || ymd.find_first_not_of("0123456789") != std::string::npos
        || !TryStrToInt(ymd.substr(0, 4), year) || !TryStrToInt(ymd.substr(4, 2), month)
        || !TryStrToInt(ymd.substr(6, 2), day) || year < FirstYear || !IsValidDate(year, month, day)
        || (rocYears_ && year < 1912))
        return false;
    ShowMonth(year, month, day);
    return true;
}

void TDayForm::ShowMonth(int year, int month, int day)
{
    // Set before the first control is touched, as YearChanged would otherwise call back into this
    // method with the date half updated.
    showing_ = true;
    shownYear_ = year;
    shownMonth_ = month;
    // Going from 31 January to February 2024 gives day 29. The shortened day is stored, so moving
    // on to March stays on 29.
    day_ = std::min(day, DaysInAMonth(year, month));
    year_->SetValue(ShownYear(year));
    month_->SetItemIndex(month - 1);
    const int first = FirstColumn(year, month);
    const int days = DaysInAMonth(year, month);
    // February 2024 starts on a Thursday, so first is 4: cell 4 gets day 1 and cell 32 day 29, in
    // column 4 of row 5. Row 0 holds the weekdays, hence the 1 + in the row. Cells outside the
    // month are blanked, which also makes them unselectable.
    for (int cell = 0; cell < 7 * WeekRows; ++cell) {
        const int number = cell - first + 1;
        days_->SetCells(cell % 7, 1 + cell / 7, number >= 1 && number <= days ? std::to_string(number) : "");
    }
    const int cell = first + day_ - 1;
    // Must follow the filling of the cells, since DaysSelectCell reads the cell's text to decide
    // whether it may be selected.
    days_->FocusCell(cell % 7, 1 + cell / 7);
    showing_ = false;
    // Called here because DaysSelectCell skips the label while showing_ is set.
    ShowDateLabel();
}

void TDayForm::MoveMonth(int months)
{
    // Counting months from year 0 makes the year change plain arithmetic: January 2024 is 24288,
    // one less is 24287, and that splits into 2023 and 11, December 2023.
    int index = shownYear_ * 12 + (shownMonth_ - 1) + months;
    const int lowest = (rocYears_ ? 1912 : FirstYear) * 12;
    // At either end of the range the buttons stay on the last allowed month.
    index = std::clamp(index, lowest, LastYear * 12 + 11);
    ShowMonth(index / 12, index % 12 + 1, day_);
}

void TDayForm::YearChanged(TObject*)
{
    if (showing_)
        return;
    // ROC year 113 becomes 2024. A year out of range, such as one still being typed, is ignored
    // and the shown month stays.
    const int year = year_->Value() + (rocYears_ ? 1911 : 0);
    if (year >= (rocYears_ ? 1912 : FirstYear) && year <= LastYear && year != shownYear_)
        ShowMonth(year, shownMonth_, day_);
}

void TDayForm::MonthChanged(TObject*)
{
    // The index is -1 while no month is selected, as after the list is cleared.
    if (!showing_ && month_->ItemIndex() >= 0)
        ShowMonth(shownYear_, month_->ItemIndex() + 1, day_);
}

void TDayForm::PriorClick(TObject*) { MoveMonth(-1); }
void TDayForm::NextClick(TObject*) { MoveMonth(1); }

void TDayForm::TodayClick(TObject*)
{
    int year = 0, month = 0, day = 0;
    // The qualifier is needed, because the plain name would find this class's own Date.
    DecodeDate(kv::Date(), year, month, day);
    ShowMonth(year, month, day);
}

void TDayForm::DaysSelectCell(TObject*, int col, int row, bool& canSelect)
{
    int day = 0;
    // Blank cells and weekday names are not numbers and so cannot be selected. The answer is given
    // even while showing_ is set, because FocusCell in ShowMonth depends on it.
    canSelect = TryStrToInt(days_->Cells(col, row), day);
    if (!canSelect || showing_)
        return;
    day_ = day;
    ShowDateLabel();
}

void TDayForm::DaysDblClick(TObject*)
{
    // Ends the dialog with the same result as the OK button.
    SetModalResult(mrOk);
}

void TDayForm::ShowDateLabel()
{
    if (!rocYears_) {
        dateLabel_->SetCaption(Format("%04d/%02d/%02d", shownYear_, shownMonth_, day_));
        return;
    }
    const std::string roc = Localized(RocYearCaption, language_);
    // The ROC year is not padded: 29 February 2024 reads "ROC 113/02/29" in English, and the
    // Chinese caption joins the year without a space.
    dateLabel_->SetCaption(roc + (language_ == TLanguage::Eng ? " " : "") + Format("%d/%02d/%02d", ShownYear(shownYear_), shownMonth_, day_));
}

} // namespace kv::erp
