/*
 * Keeps the cells, filter and selection of a row picker and mirrors them into a Qt table view
 * while one exists. The cells stay in the order given; shown_ maps each displayed row to its data
 * row, while selected_ and current_ go by data row, so a filter doesn't renumber a choice. State
 * flows out through PushToPeer and the user's clicks flow back through the view's selection
 * signals; PeerUpdate keeps the two from echoing each other. SetColumns must come before SetRows,
 * because it fixes the column count and drops the rows.
 */
#include "erp/manager/LookupGrid.h"

#include "platform/ui/QtPeer.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QItemSelection>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

#include <algorithm>

namespace kv::erp {

namespace {

[[noreturn]] void RowIndexError(int row)
{
    throw EInvalidOperation("Row index out of range (" + std::to_string(row) + ")");
}

// Rows as high as a line of the view's font and a margin. A new height resizes the rows one by
// one, each telling the view, so it is best given before the model brings the rows.
void ApplyRowHeight(QTableView& view)
{
    view.verticalHeader()->setDefaultSectionSize(QFontMetrics(view.font()).height() + 6);
}

} // namespace

// The cell must not be a view into this object's own text: Append can move that text while it
// grows.
void TGridCells::Add(QStringView cell)
{
    std::copy(cell.begin(), cell.end(), Append(cell.size()));
}

// Latin-1 bytes are widened straight into the text, without a temporary QString.
void TGridCells::Add(QLatin1StringView cell)
{
    std::transform(cell.begin(), cell.end(), Append(cell.size()), [](char c) { return QChar(QLatin1Char(c)); });
}

// One growth of the text per cell, rather than one for the cell and one for its line break.
QChar* TGridCells::Append(qsizetype length)
{
    // After "AB" and "C" the text is "AB\nC\n" and starts_ has gained 3 and 5, each the place
    // where the next cell begins. The returned pointer holds only until the next Append, and the
    // caller must fill exactly length characters.
    const qsizetype at = text_.size();
    text_.resize(at + length + 1);
    QChar* const cell = text_.data() + at;
    cell[length] = u'\n';
    starts_.push_back(text_.size());
    return cell;
}

// The Qt model over the rows shown: it reads the grid's cells, it holds none of its own.
class LookupGridModel : public QAbstractTableModel {
public:
    // The view is the model's QObject parent and deletes it.
    LookupGridModel(TLookupGrid& grid, QObject* view) : QAbstractTableModel(view), grid_(grid) {}

    // A valid parent means a question about a cell's children; a table has none, so both counts
    // are 0.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_.RowCount(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_.ColCount(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // The view counts displayed rows, so the row goes through shown_ before the cells are
        // read.
        if (role == Qt::DisplayRole)
            return grid_.cells_.Cell(grid_.shown_[static_cast<std::size_t>(index.row())], index.column()).toString();
        if (role == Qt::TextAlignmentRole && grid_.columns_[static_cast<std::size_t>(index.column())].RightAligned)
            return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= grid_.ColCount())
            return {};
        return ToQString(grid_.columns_[static_cast<std::size_t>(section)].Caption);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Qt's reset calls are protected; these two open them to ModelReset.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

private:
    TLookupGrid& grid_;
};

// Tells the view, when there is one, that every row may change while the scope lasts.
class ModelReset {
public:
    // The model is remembered at the start, so the begin and the end of a reset reach the same
    // one.
    explicit ModelReset(TLookupGrid& grid) : model_(grid.model_)
    {
        if (model_)
            model_->BeginReset();
    }
    ~ModelReset()
    {
        if (model_)
            model_->EndReset();
    }
    // A copy would end the same reset twice.
    ModelReset(const ModelReset&) = delete;
    ModelReset& operator=(const ModelReset&) = delete;

private:
    LookupGridModel* model_;
};

TLookupGrid::TLookupGrid(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 400, 240);
    SetColor(clWindow);
    SetTabStop(true);
    // The view reports double clicks on rows itself (the viewport has the mouse).
    SetControlStyle(TControlStyle(csClickEvents));
}

void TLookupGrid::SetColumns(std::vector<TGridColumn> columns)
{
    {
        // The inner block closes the reset before the widths are applied: the header must know the
        // new columns before they can be resized.
        ModelReset reset(*this);
        columns_ = std::move(columns);
        cells_ = TGridCells(std::max(1, ColCount()));
        shown_.clear();
        selected_.clear();
        current_ = -1;
    }
    ApplyColumnWidths();
}

void TLookupGrid::SetRows(TGridCells cells)
{
    if (cells.Columns() != ColCount())
        throw EInvalidOperation("The cells have " + std::to_string(cells.Columns()) + " columns, the grid "
                                + std::to_string(ColCount()));
    // Counted before the cells are moved away below.
    const std::size_t rows = static_cast<std::size_t>(cells.Rows());
    {
        // The reset has to end before PushToPeer runs: it clears the view's selection, and the
        // indexes pushed afterwards need the new row count.
        ModelReset reset(*this);
        cells_ = std::move(cells);
        filter_.clear();
        shown_.resize(rows);
        for (std::size_t i = 0; i < rows; ++i)
            shown_[i] = static_cast<int>(i);
        selected_.assign(rows, 0);
        // The first row starts out current and selected, so OK has an answer at once; with no rows
        // current_ is -1.
        current_ = rows > 0 ? 0 : -1;
        if (rows > 0)
            selected_[0] = 1;
    }
    PushToPeer();
}

// The row is a displayed one. A position outside the grid gives an empty text rather than an
// error, which lets callers ask for a second column that may not exist.
std::string TLookupGrid::Cells(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return {};
    return FromQString(cells_.Cell(shown_[static_cast<std::size_t>(row)], col).toString());
}

std::string TLookupGrid::ColumnCaption(int col) const
{
    return col >= 0 && col < ColCount() ? columns_[static_cast<std::size_t>(col)].Caption : std::string();
}

int TLookupGrid::DataRow(int row) const
{
    return row >= 0 && row < RowCount() ? shown_[static_cast<std::size_t>(row)] : -1;
}

int TLookupGrid::Row() const
{
    // A linear search from the data row back to its displayed place; -1 when there is no current
    // row or the filter hides it.
    const auto at = std::find(shown_.begin(), shown_.end(), current_);
    return at == shown_.end() ? -1 : static_cast<int>(at - shown_.begin());
}

void TLookupGrid::SetRow(int row)
{
    if (row < 0 || row >= RowCount())
        RowIndexError(row);
    SelectOnly(shown_[static_cast<std::size_t>(row)]);
}

void TLookupGrid::SetMultiSelect(bool value)
{
    multiSelect_ = value;
    // Leaving multiple selection keeps only the current row.
    if (!value && SelCount() > 1 && current_ >= 0)
        SelectOnly(current_);
    if (!HasPeer())
        return;
    // Changing the view's mode may change its selection; under PeerUpdate that is not taken for a
    // click.
    PeerUpdate update(*this);
    PeerAs<QTableView>()->setSelectionMode(value ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);
}

bool TLookupGrid::RowSelected(int row) const
{
    return row >= 0 && row < RowCount() && selected_[static_cast<std::size_t>(shown_[static_cast<std::size_t>(row)])];
}

void TLookupGrid::SetRowSelected(int row, bool selected)
{
    if (row < 0 || row >= RowCount())
        RowIndexError(row);
    const int dataRow = shown_[static_cast<std::size_t>(row)];
    // In single selection, choosing a row replaces the old choice.
    if (selected && !multiSelect_) {
        SelectOnly(dataRow);
        return;
    }
    // Deselecting leaves current_ where it is, so the current row need not be a selected one.
    selected_[static_cast<std::size_t>(dataRow)] = selected;
    if (selected)
        current_ = dataRow;
    PushToPeer();
}

int TLookupGrid::SelCount() const
{
    // Counts over all data rows, hidden ones too, and relies on selected_ holding exactly 0 or 1.
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), 1));
}

// The result is ascending and indexes the rows as given to SetRows, whatever the filter shows.
std::vector<int> TLookupGrid::SelectedRows() const
{
    std::vector<int> rows;
    for (std::size_t i = 0; i < selected_.size(); ++i)
        if (selected_[i])
            rows.push_back(static_cast<int>(i));
    return rows;
}

void TLookupGrid::SetFilter(const std::string& value)
{
    const QString text = ToQString(value);
    if (text == filter_)
        return;
    filter_ = text;
    // The text is matched without its outer blanks, and one of blanks only shows every row.
    const QString needle = text.trimmed();
    const std::size_t rows = selected_.size();
    // Marks by data row what shown_ lists by displayed row, so the loop below needs no search.
    std::vector<char> shows(rows, 0);
    {
        ModelReset reset(*this);
        shown_.clear();
        for (std::size_t i = 0; i < rows; ++i)
            if (needle.isEmpty() || cells_.Row(static_cast<int>(i)).contains(needle, Qt::CaseInsensitive)) {
                shown_.push_back(static_cast<int>(i));
                shows[i] = 1;
            }
    }

    // Hidden rows lose their selection and don't regain it when the filter widens. With rows 1 and
    // 3 selected, row 1 current and a filter that shows 2, 3 and 4, only row 3 stays selected and
    // becomes current.
    int firstSelected = -1;
    for (std::size_t i = 0; i < rows; ++i) {
        selected_[i] = selected_[i] && shows[i];
        if (selected_[i] && firstSelected < 0)
            firstSelected = static_cast<int>(i);
    }
    // When no selected row is left, the first one shown is taken, so Enter still has something to
    // choose.
    if (firstSelected < 0 && !shown_.empty()) {
        SelectOnly(shown_.front());
        return;
    }
    // If nothing is shown, firstSelected is still -1 and current_ becomes -1 as well. Testing for
    // a negative current_ first keeps it from being used as an index.
    if (current_ < 0 || !shows[static_cast<std::size_t>(current_)])
        current_ = firstSelected;
    PushToPeer();
}

// Takes a data row, not a displayed one, and does not check it: callers pass entries of shown_ or
// a current_ that is not negative.
void TLookupGrid::SelectOnly(int dataRow)
{
    std::fill(selected_.begin(), selected_.end(), 0);
    selected_[static_cast<std::size_t>(dataRow)] = 1;
    current_ = dataRow;
    PushToPeer();
}

QWidget* TLookupGrid::CreatePeer(QWidget* parentWidget)
{
    auto* view = new QTableView(parentWidget);
    // The font now, not only when the peer is set up: the rows' height follows it.
    view->setFont(ToQFont(*Font()));
    ApplyRowHeight(*view);
    model_ = new LookupGridModel(*this, view);
    view->setModel(model_);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control instead of from cell to cell.
    view->setTabKeyNavigation(false);
    view->setWordWrap(false);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setHighlightSections(false);
    // The selection model exists only since setModel, and another setModel would replace it, so
    // the connections have to come after that call.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!UpdatingPeer())
            PeerSelectionChanged();
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!UpdatingPeer())
            PeerCurrentChanged(current.row());
    });
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            OnDblClick(this);
    });
    return view;
}

void TLookupGrid::PeerCreated()
{
    TWinControl::PeerCreated();
    // The setters skip the view while there is none, so the state gathered before is replayed
    // here.
    SetMultiSelect(multiSelect_);
    ApplyColumnWidths();
    PushToPeer();
}

void TLookupGrid::FontChanged()
{
    TWinControl::FontChanged();
    ApplyColumnWidths();
}

// A width in characters counts the digits a code of that many characters shows.
int TLookupGrid::ColumnWidth(const QFontMetrics& metrics, int col) const
{
    const TGridColumn& column = columns_[static_cast<std::size_t>(col)];
    // With digits 8 pixels wide, a column of 4 characters needs 32; a caption of 50 pixels wins
    // and the column gets 50 + 12 = 62.
    return std::max(column.Width * metrics.horizontalAdvance(u'0'), metrics.horizontalAdvance(ToQString(column.Caption)))
           + 12;
}

int TLookupGrid::ColumnsWidth() const
{
    // Measured with the control's font rather than the view's, so that a form can size itself
    // before the view exists.
    const QFontMetrics metrics(ToQFont(*Font()));
    int width = 0;
    for (int col = 0; col < ColCount(); ++col)
        width += ColumnWidth(metrics, col);
    return width;
}

void TLookupGrid::ApplyColumnWidths()
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    auto* view = PeerAs<QTableView>();
    // The font may have changed since the view was made, so the row height is set again with the
    // widths.
    ApplyRowHeight(*view);
    const QFontMetrics metrics(view->font());
    for (int col = 0; col < ColCount(); ++col)
        view->horizontalHeader()->resizeSection(col, ColumnWidth(metrics, col));
}

void TLookupGrid::PushToPeer()
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    auto* view = PeerAs<QTableView>();
    QItemSelection selection;
    const int lastColumn = std::max(0, ColCount() - 1);
    int runStart = -1;
    // Neighbouring selected rows are joined into one range. The loop runs one step past the last
    // row to close a run that reaches the end: of 8 rows with 2, 3, 4 and 7 selected, the ranges
    // are 2 to 4 and 7 to 7, the second closed at row 8.
    for (int row = 0; row <= RowCount(); ++row) {
        const bool selected = row < RowCount() && selected_[static_cast<std::size_t>(shown_[static_cast<std::size_t>(row)])];
        if (selected && runStart < 0)
            runStart = row;
        if (!selected && runStart >= 0) {
            selection.select(model_->index(runStart, 0), model_->index(row - 1, lastColumn));
            runStart = -1;
        }
    }
    QItemSelectionModel* selectionModel = view->selectionModel();
    const int current = Row();
    // NoUpdate moves the current cell without touching the selection, which the next call then
    // replaces as a whole.
    selectionModel->setCurrentIndex(current >= 0 ? model_->index(current, 0) : QModelIndex(),
                                    QItemSelectionModel::NoUpdate);
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    if (current >= 0)
        view->scrollTo(model_->index(current, 0));
}

// Reads back only the displayed rows; SetFilter has already cleared the hidden ones.
void TLookupGrid::PeerSelectionChanged()
{
    QItemSelectionModel* selectionModel = PeerAs<QTableView>()->selectionModel();
    for (int row = 0; row < RowCount(); ++row)
        selected_[static_cast<std::size_t>(shown_[static_cast<std::size_t>(row)])]
            = selectionModel->isRowSelected(row, QModelIndex());
}

void TLookupGrid::PeerCurrentChanged(int row)
{
    // An invalid index arrives as row -1, which DataRow turns into -1, no current row.
    current_ = DataRow(row);
}

} // namespace kv::erp
