/*
 * Shows a cell grid through a Qt table view, while the grid object itself keeps the counts, sizes,
 * options and current cell. Those values can be set before a view exists: setters store them, and
 * PeerCreated pushes them to the view once it is there. The view pulls text, fonts, colours and
 * alignment through a model that calls back into the grid's overridable methods. User moves and
 * edits travel the other way, through PeerCurrentChanged and SetEditText, and a selection handler
 * may refuse a move. The string grid adds storage for text and object pointers, which must be
 * resized before the model is reset.
 */
#include "platform/ui/Grids.h"

#include "platform/ui/QtPeer.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

#include <algorithm>

namespace kv {

namespace {

// The value is never used for anything; its initialiser exists to run both registrations during
// static initialisation.
const bool registered = [] {
    RegisterClass<TDrawGrid>();
    RegisterClass<TStringGrid>();
    return true;
}();

// Editing is off by default, so the range selection enabled here takes effect until goEditing is
// added.
constexpr TGridOptions kDefaultOptions =
    TGridOptions(goFixedVertLine) | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

[[noreturn]] void IndexError() { throw EInvalidGridOperation("Grid index out of range"); }

} // namespace

// The Qt model over the grid: every cell, fixed ones included, is a cell of the view.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(TCustomGrid& grid) : grid_(grid) {}

    // A valid parent has no children, which is how Qt expects a flat table to answer; otherwise
    // cells would look like tree nodes.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_.RowCount(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_.ColCount(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Being in either a fixed column or a fixed row is enough. With one of each, cells (0, 3)
        // and (3, 0) are both fixed.
        const bool fixed = index.column() < grid_.FixedCols() || index.row() < grid_.FixedRows();
        switch (role) {
        // The grid's methods take column then row, the reverse of Qt's index order, so the
        // arguments are swapped here and in the calls below.
        case Qt::DisplayRole: return ToQString(grid_.CellText(index.column(), index.row()));
        case Qt::EditRole: return ToQString(grid_.GetEditText(index.column(), index.row()));
        // An empty QVariant means "no opinion", leaving ordinary cells to the view's palette,
        // whose base colour ColorChanged sets.
        case Qt::BackgroundRole: return fixed ? QVariant(ToQColor(clBtnFace)) : QVariant();
        case Qt::TextAlignmentRole: return static_cast<int>(CellAlignment(index));
        case Qt::FontRole: {
            const TFont* font = grid_.CellFont(index.column(), index.row());
            return font ? QVariant(ToQFont(*font)) : QVariant();
        }
        case Qt::ForegroundRole: {
            const TFont* font = grid_.CellFont(index.column(), index.row());
            return font ? QVariant(ToQColor(font->Color())) : QVariant();
        }
        default: return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        if (index.column() < grid_.FixedCols() || index.row() < grid_.FixedRows())
            return Qt::ItemIsEnabled; // shown like the others, never selected (nor current)
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (grid_.Options().testFlag(goEditing))
            flags |= Qt::ItemIsEditable;
        return flags;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid())
            return false;
        // No dataChanged is emitted here. For a string grid it comes from SetCells, by way of
        // CellChanged.
        grid_.SetEditText(index.column(), index.row(), FromQString(value.toString()));
        return true;
    }
    // A reset makes the view forget its current index, so callers must push the current cell
    // again, as CellsChanged does.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    void Changed(int col, int row) { emit dataChanged(index(row, col), index(row, col)); }
    void AllChanged()
    {
        // With no rows or columns the last index would be (-1, -1), which is not a valid range to
        // announce.
        if (grid_.RowCount() > 0 && grid_.ColCount() > 0)
            emit dataChanged(index(0, 0), index(grid_.RowCount() - 1, grid_.ColCount() - 1));
    }

private:
    Qt::Alignment CellAlignment(const QModelIndex& index) const
    {
        switch (grid_.CellAlignment(index.column(), index.row())) {
        case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
        case taCenter: return Qt::AlignCenter;
        default: return Qt::AlignLeft | Qt::AlignVCenter;
        }
    }

    TCustomGrid& grid_;
};

// The size vectors must always hold as many entries as there are columns and rows, because
// ApplySizes indexes them by the counts. The model may receive the unfinished grid because its
// constructor only stores the reference.
TCustomGrid::TCustomGrid(TComponent* AOwner)
    : TWinControl(AOwner), options_(kDefaultOptions), colWidths_(5, 64), rowHeights_(5, 24),
      model_(std::make_unique<GridModel>(*this))
{
    SetBounds(0, 0, 320, 120);
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomGrid::~TCustomGrid()
{
    // The view lets go of the model while it still exists; model_ is destroyed only after this
    // body has run.
    if (HasPeer())
        PeerAs<QTableView>()->setModel(nullptr);
}

void TCustomGrid::SetColCount(int value)
{
    if (value == colCount_)
        return;
    if (value <= fixedCols_)
        throw EInvalidGridOperation("Fixed column count must be less than column count");
    const int old = colCount_;
    colCount_ = value;
    // Existing columns keep their widths and only added ones get the default.
    colWidths_.resize(static_cast<size_t>(value), defaultColWidth_);
    // Shrinking from 5 columns to 3 with column 4 current gives min(4, 2) = 2. As value exceeds
    // fixedCols_, the result cannot fall among the fixed columns. SelectCell is not consulted.
    col_ = std::min(col_, value - 1);
    // Derived storage has to follow the new count before CellsChanged, since the reset lets the
    // view ask for cells at once. The hook receives the old counts; the new ones are already in
    // place.
    SizeChanged(old, rowCount_);
    CellsChanged();
}

void TCustomGrid::SetRowCount(int value)
{
    if (value == rowCount_)
        return;
    if (value <= fixedRows_)
        throw EInvalidGridOperation("Fixed row count must be less than row count");
    const int old = rowCount_;
    rowCount_ = value;
    rowHeights_.resize(static_cast<size_t>(value), defaultRowHeight_);
    row_ = std::min(row_, value - 1);
    SizeChanged(colCount_, old);
    CellsChanged();
}

// At least one ordinary column must remain: with 5 columns, 4 fixed ones are accepted and 5 are
// refused. A current cell that would become fixed moves to the first ordinary column.
void TCustomGrid::SetFixedCols(int value)
{
    if (value < 0 || value >= colCount_)
        throw EInvalidGridOperation("Fixed column count must be less than column count");
    fixedCols_ = value;
    col_ = std::max(col_, value);
    CellsChanged();
}

void TCustomGrid::SetFixedRows(int value)
{
    if (value < 0 || value >= rowCount_)
        throw EInvalidGridOperation("Fixed row count must be less than row count");
    fixedRows_ = value;
    row_ = std::max(row_, value);
    CellsChanged();
}

// Raises for fixed cells as well as for those outside the grid. Returns true without asking
// SelectCell when the cell is already current, and false when SelectCell refuses, leaving the
// current cell as it was.
bool TCustomGrid::FocusCell(int col, int row)
{
    if (col < fixedCols_ || col >= colCount_ || row < fixedRows_ || row >= rowCount_)
        IndexError();
    if (col == col_ && row == row_)
        return true;
    if (!SelectCell(col, row))
        return false;
    col_ = col;
    row_ = row;
    PushCurrentToPeer();
    return true;
}

bool TCustomGrid::SelectCell(int col, int row)
{
    // The move is allowed unless a handler clears the flag. While the component is loading, the
    // event is not raised and the move is accepted.
    bool allow = true;
    if (!ComponentState().testFlag(csLoading))
        OnSelectCell(this, col, row, allow);
    return allow;
}

void TCustomGrid::SetOptions(TGridOptions value)
{
    options_ = value;
    ApplyOptions();
    model_->AllChanged();
}

// Overwrites widths set for single columns, so those must be set again afterwards. Negative values
// become 0.
void TCustomGrid::SetDefaultColWidth(int value)
{
    defaultColWidth_ = std::max(0, value);
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    ApplySizes();
}

void TCustomGrid::SetDefaultRowHeight(int value)
{
    defaultRowHeight_ = std::max(0, value);
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
    ApplySizes();
}

int TCustomGrid::ColWidths(int col) const
{
    if (col < 0 || col >= colCount_)
        IndexError();
    return colWidths_[static_cast<size_t>(col)];
}

void TCustomGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= colCount_)
        IndexError();
    colWidths_[static_cast<size_t>(col)] = std::max(0, width);
    ApplySizes();
}

int TCustomGrid::RowHeights(int row) const
{
    if (row < 0 || row >= rowCount_)
        IndexError();
    return rowHeights_[static_cast<size_t>(row)];
}

void TCustomGrid::SetRowHeights(int row, int height)
{
    if (row < 0 || row >= rowCount_)
        IndexError();
    rowHeights_[static_cast<size_t>(row)] = std::max(0, height);
    ApplySizes();
}

// No editor state is stored: an editor counts as open when the focused widget lies inside the view
// without being the view itself.
bool TCustomGrid::EditorMode() const
{
    if (!HasPeer())
        return false;
    auto* view = const_cast<TCustomGrid*>(this)->PeerAs<QTableView>();
    QWidget* focus = QApplication::focusWidget();
    return focus && focus != view && view->isAncestorOf(focus);
}

void TCustomGrid::SetEditorMode(bool value)
{
    if (!HasPeer() || !options_.testFlag(goEditing))
        return;
    auto* view = PeerAs<QTableView>();
    if (value)
        view->edit(view->currentIndex());
    else if (EditorMode())
        view->setFocus();
}

int TCustomGrid::TopRow()
{
    if (!HasPeer())
        return fixedRows_;
    auto* view = PeerAs<QTableView>();
    // rowAt gives -1 when no row lies at that height; max then turns the sum into the first row
    // that is not fixed.
    return std::max(fixedRows_, view->rowAt(0) + fixedRows_);
}

// Takes a point in the view's coordinates, whereas columnAt and rowAt expect the viewport's, which
// differ by the frame. A point that misses either a column or a row yields -1 for both, never half
// a cell.
void TCustomGrid::MouseToCell(int x, int y, int& col, int& row)
{
    col = row = -1;
    if (!HasPeer())
        return;
    auto* view = PeerAs<QTableView>();
    const QPoint local = view->viewport()->mapFrom(view, QPoint(x, y));
    col = view->columnAt(local.x());
    row = view->rowAt(local.y());
    if (col < 0 || row < 0)
        col = row = -1;
}

std::string TCustomGrid::CellText(int, int) const { return {}; }

TAlignment TCustomGrid::CellAlignment(int, int) const { return taLeftJustify; }

const TFont* TCustomGrid::CellFont(int, int) const { return nullptr; }

// The handler starts from the displayed text and may replace it, so the editor can show something
// other than the cell does.
std::string TCustomGrid::GetEditText(int col, int row)
{
    std::string text = CellText(col, row);
    OnGetEditText(this, col, row, text);
    return text;
}

void TCustomGrid::SetEditText(int col, int row, const std::string& value) { OnSetEditText(this, col, row, value); }

// The order matters: the reset drops the view's current index and may rebuild its sections, so
// sizes and the current cell are restored after it.
void TCustomGrid::CellsChanged()
{
    model_->Reset();
    ApplySizes();
    PushCurrentToPeer();
}

void TCustomGrid::CellChanged(int col, int row) { model_->Changed(col, row); }

void TCustomGrid::SizeChanged(int, int) {}

QWidget* TCustomGrid::CreatePeer(QWidget* parentWidget)
{
    auto* view = new QTableView(parentWidget);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    // The hidden headers still carry the column and row sizes. Without a minimum of 0, Qt would
    // enlarge narrow sections, and a width of 0 could not hide a column.
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->verticalHeader()->setMinimumSectionSize(0);
    view->setModel(model_.get());
    view->viewport()->installEventFilter(this);
    // Must come after setModel, which gives the view a new selection model. UpdatingPeer filters
    // out changes the grid makes itself, so only the user's moves reach PeerCurrentChanged.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!UpdatingPeer() && current.isValid())
            PeerCurrentChanged(current.column(), current.row());
    });
    return view;
}

void TCustomGrid::ColorChanged()
{
    TWinControl::ColorChanged();
    if (!HasPeer())
        return;
    const QColor base = ToQColor(Color());
    if (!base.isValid())
        return;
    PeerUpdate update(*this);
    auto* view = PeerAs<QTableView>();
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, base);
    view->setPalette(palette);
}

void TCustomGrid::PeerCreated()
{
    TWinControl::PeerCreated();
    ColorChanged();
    ApplyOptions();
    ApplySizes();
    PushCurrentToPeer();
}

void TCustomGrid::ApplyOptions()
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    auto* view = PeerAs<QTableView>();
    // Qt has a single switch for grid lines, so any one of the four line options turns them all
    // on.
    view->setShowGrid(options_ & (TGridOptions(goVertLine) | goHorzLine | goFixedVertLine | goFixedHorzLine));
    view->setSelectionBehavior(options_.testFlag(goRowSelect) ? QAbstractItemView::SelectRows
                                                              : QAbstractItemView::SelectItems);
    // Range selection gives way to editing: with both options set, only single selection is used.
    view->setSelectionMode(options_.testFlag(goRangeSelect) && !options_.testFlag(goEditing)
                               ? QAbstractItemView::ContiguousSelection
                               : QAbstractItemView::SingleSelection);
    QAbstractItemView::EditTriggers triggers = QAbstractItemView::NoEditTriggers;
    if (options_.testFlag(goEditing)) {
        triggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                   | QAbstractItemView::AnyKeyPressed;
        if (options_.testFlag(goAlwaysShowEditor))
            triggers |= QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked;
    }
    view->setEditTriggers(triggers);
    view->setTabKeyNavigation(options_.testFlag(goTabs));
}

void TCustomGrid::ApplySizes()
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    auto* view = PeerAs<QTableView>();
    // The default height goes first so that the heights of single rows, applied in the loop below,
    // have the last word.
    view->verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    for (int c = 0; c < colCount_; ++c)
        view->horizontalHeader()->resizeSection(c, colWidths_[static_cast<size_t>(c)]);
    for (int r = 0; r < rowCount_; ++r)
        view->verticalHeader()->resizeSection(r, rowHeights_[static_cast<size_t>(r)]);
}

void TCustomGrid::PushCurrentToPeer()
{
    if (!HasPeer())
        return;
    PeerUpdate update(*this);
    auto* view = PeerAs<QTableView>();
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    // With goRowSelect the whole row is highlighted, though the current index remains one cell.
    if (options_.testFlag(goRowSelect))
        flags |= QItemSelectionModel::Rows;
    view->selectionModel()->setCurrentIndex(model_->index(row_, col_), flags);
}

// The view has already moved when this runs, so a refusal must push the old cell back. Fixed cells
// are turned down before SelectCell is asked, so handlers do not hear of them. col_ and row_
// change only after acceptance, and a handler still sees the old position.
void TCustomGrid::PeerCurrentChanged(int col, int row)
{
    if (col == col_ && row == row_)
        return;
    if (col < fixedCols_ || row < fixedRows_ || !SelectCell(col, row)) {
        PushCurrentToPeer(); // refused: the current cell stays
        return;
    }
    col_ = col;
    row_ = row;
}

bool TCustomGrid::WantsKey(uint16_t key, TShiftState shift) const
{
    // Shift is not tested, so Shift+Tab is claimed too; Ctrl or Alt leaves the key to others.
    return key == VK_TAB && options_.testFlag(goTabs) && !(shift & (ssCtrl | ssAlt));
}

bool TCustomGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (HasPeer() && watched != Peer()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            // The viewport gets the mouse; the grid reports it in its own coordinates.
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* viewport = static_cast<QWidget*>(watched);
            // With a one-pixel frame, for example, viewport point (10, 5) becomes (11, 6) in the
            // view. This matches the coordinates MouseToCell expects.
            const QPointF local = viewport->mapTo(Peer(), mouse->position().toPoint());
            QMouseEvent mapped(mouse->type(), local, mouse->globalPosition(), mouse->button(), mouse->buttons(),
                               mouse->modifiers());
            // The base class handles the copy as if it came from the view; its result decides
            // whether the viewport still receives the original event.
            return TWinControl::eventFilter(Peer(), &mapped);
        }
        default:
            // Other viewport events, painting among them, pass through without reaching the base
            // class.
            return false;
        }
    }
    return TWinControl::eventFilter(watched, event);
}

// ---- TStringGrid ----------------------------------------------------------------------------

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) { SizeChanged(0, 0); }

// Storage is one vector per row, so cells are addressed as [row][col]. Shrinking discards what
// lies outside, and growing again brings back empty text and null objects. The constructor calls
// this too, so that the initial cells exist before first use.
void TStringGrid::SizeChanged(int, int)
{
    cells_.resize(static_cast<size_t>(RowCount()));
    objects_.resize(static_cast<size_t>(RowCount()));
    for (auto& row : cells_)
        row.resize(static_cast<size_t>(ColCount()));
    for (auto& row : objects_)
        row.resize(static_cast<size_t>(ColCount()), nullptr);
}

void TStringGrid::CheckCell(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        throw EInvalidGridOperation("Grid index out of range");
}

// Reading outside the grid gives empty text, while SetCells raises for the same indexes. Objects
// and SetObjects differ in the same way.
std::string TStringGrid::Cells(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return {};
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void TStringGrid::SetCells(int col, int row, const std::string& value)
{
    CheckCell(col, row);
    cells_[static_cast<size_t>(row)][static_cast<size_t>(col)] = value;
    CellChanged(col, row);
}

TObject* TStringGrid::Objects(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return nullptr;
    return objects_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

// Only the pointer is kept, and nothing here deletes the object. No cell is redrawn, as objects
// are not part of what the model shows.
void TStringGrid::SetObjects(int col, int row, TObject* value)
{
    CheckCell(col, row);
    objects_[static_cast<size_t>(row)][static_cast<size_t>(col)] = value;
}

std::string TStringGrid::CellText(int col, int row) const { return Cells(col, row); }

void TStringGrid::SetEditText(int col, int row, const std::string& value)
{
    // The text is stored before the inherited method runs, so code reached from there already
    // reads the new value through Cells.
    SetCells(col, row, value);
    TDrawGrid::SetEditText(col, row, value);
}

} // namespace kv
