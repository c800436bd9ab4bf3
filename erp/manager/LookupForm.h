#pragma once
// The picker window of the lookups and phrases: a search box over a grid of rows and OK /
// Cancel. Typing in the search box filters the rows on every column; Enter or a double click
// takes the selected rows, Escape cancels. The parts are named for hooks and scripts: the search
// box "edSearch", the grid "grdRows" (LookupGrid.h), the row count "lblCount", the buttons
// "btnOK" and "btnCancel".
#include "erp/manager/Language.h"
#include "erp/manager/LookupGrid.h"
#include "platform/ui/Forms.h"

#include <QtCore/QString>

#include <string>
#include <vector>

namespace kv {
class TButton;
class TEdit;
class TLabel;
} // namespace kv

namespace kv::erp {

class TLookupForm : public TForm {
    Q_OBJECT
public:
    explicit TLookupForm(TComponent* AOwner);

    /// Prepares the window: its caption, columns and selection mode, the texts of its parts in
    /// the language.
    void SetUp(const std::string& caption, std::vector<TGridColumn> columns, bool multiSelect, TLanguage language);
    /// The rows, cells row after row (see TLookupGrid::SetRows).
    void SetRows(std::vector<QString> cells);
    /// Makes the first row whose code is the text the current one: its first column, or its
    /// first two joined by "-" (blanks ignored). Nothing changes when no row has it.
    void GoToCode(const std::string& code);
    /// The rows chosen, as indexes of the rows given, in their order.
    std::vector<int> ChosenRows() const { return grid_->SelectedRows(); }

    TLookupGrid* Grid() const { return grid_; }

private:
    void SearchChanged(TObject* sender);
    void RowDoubleClicked(TObject* sender);
    void ShowCount();

    TLabel* searchLabel_ = nullptr;
    TEdit* search_ = nullptr;
    TLabel* count_ = nullptr;
    TLookupGrid* grid_ = nullptr;
    TButton* ok_ = nullptr;
    TButton* cancel_ = nullptr;
    TLanguage language_ = TLanguage::Chs;
};

} // namespace kv::erp
