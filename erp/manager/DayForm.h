#pragma once
// The date picker: a month calendar whose years show in the Gregorian or the Republic of China
// count (ROC year = Gregorian year - 1911). The chosen day is the grid's current cell; the
// answer is always Gregorian, "YYYYMMDD". The parts are named for hooks and scripts: "btnPrior"
// and "btnNext" (the month before and after), "seYear" (the year as shown), "cboMonth",
// "grdDays" (a string grid, weekday headings in row 0, Sunday first), "lblDate" (the chosen
// date), "btnToday", "btnOK", "btnCancel"; the published property Date reads and sets the
// chosen day as "YYYYMMDD".
#include "erp/manager/Language.h"
#include "platform/ui/Forms.h"

#include <string>

namespace kv {
class TButton;
class TComboBox;
class TLabel;
class TSpinEdit;
class TStringGrid;
} // namespace kv

namespace kv::erp {

class TDayForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(std::string Date READ Date WRITE SetDate)
public:
    /// The earliest and the latest day the picker offers.
    static constexpr int FirstYear = 1753;
    static constexpr int LastYear = 9999;

    explicit TDayForm(TComponent* AOwner);

    /// Prepares the window for a calendar (ROC years or not) and the language of its texts.
    void SetUp(bool rocYears, TLanguage language);
    /// The chosen day, "YYYYMMDD".
    std::string Date() const;
    /// Shows the month of the day and chooses it; false (and nothing changes) for a text that
    /// is no valid "YYYYMMDD" day from 17530101 to 99991231.
    bool TrySetDate(const std::string& ymd);
    void SetDate(const std::string& ymd) { TrySetDate(ymd); }

private:
    void ShowMonth(int year, int month, int day);
    void MoveMonth(int months);
    void YearChanged(TObject* sender);
    void MonthChanged(TObject* sender);
    void PriorClick(TObject* sender);
    void NextClick(TObject* sender);
    void TodayClick(TObject* sender);
    void DaysSelectCell(TObject* sender, int col, int row, bool& canSelect);
    void DaysDblClick(TObject* sender);
    void ShowDateLabel();
    int ShownYear(int year) const { return rocYears_ ? year - 1911 : year; }

    TSpinEdit* year_ = nullptr;
    TLabel* yearLabel_ = nullptr;
    TComboBox* month_ = nullptr;
    TStringGrid* days_ = nullptr;
    TLabel* dateLabel_ = nullptr;
    TButton* today_ = nullptr;
    TButton* ok_ = nullptr;
    TButton* cancel_ = nullptr;
    bool rocYears_ = false;
    TLanguage language_ = TLanguage::Chs;
    int shownYear_ = 0;
    int shownMonth_ = 0;
    int day_ = 0;
    bool showing_ = false; // ShowMonth is writing the controls: their events change nothing
};

} // namespace kv::erp
