/*
 * A string grid in which single cells, columns and rows can override the alignment, font and pick
 * list, and cells can carry hints. The overrides lie in sparse maps: setters and the font and list
 * getters create entries through CellPart, ColPart and RowPart, while lookups go through the Find
 * methods and create nothing. Lookups run from the most specific entry to the grid's own value.
 * The delegate installed in CreatePeer asks the grid which editor a cell gets, and changes of look
 * repaint the view if there is one.
 */
#include "platform/ui/AlignGrid.h"

#include "platform/ui/QtPeer.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableView>

#include <algorithm>

namespace kv {

namespace {

// Exists only for its initialiser, which registers the class during static initialisation.
const bool registered = (RegisterClass<TStringAlignGrid>(), true);

// The in-place editor of a button column: a line edit with a button at its right end. The button
// never takes the focus, so pressing it leaves the editor open.
class ButtonEdit : public QLineEdit {
public:
    // The lambda keeps a reference to the grid, so the grid must outlive the editor. The
    // connection ends with the editor, its context object.
    ButtonEdit(QWidget* parent, TStringAlignGrid& grid) : QLineEdit(parent), button_(new QToolButton(this))
    {
        setFrame(false);
        button_->setObjectName(QStringLiteral("EditButton"));
        button_->setText(QStringLiteral("..."));
        button_->setFocusPolicy(Qt::NoFocus);
        button_->setCursor(Qt::ArrowCursor);
        QObject::connect(button_, &QToolButton::clicked, this, [&grid] { grid.EditButtonClick(); });
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLineEdit::resizeEvent(event);
        // The button is a square as high as the editor: at 100 by 20 pixels it starts at x = 80,
        // and the right text margin of 20 keeps the text from running under it.
        const int side = height();
        button_->setGeometry(width() - side, 0, side, side);
        setTextMargins(0, 0, side, 0);
    }

private:
    QToolButton* button_;
};

// Opens a pick list instead of the plain editor on cells that have an item list, and the button
// editor on the other cells of a button column. The editor's text goes to and comes from the
// model like the plain editor's (a combo box's user property is its current text).
class PickListDelegate : public QStyledItemDelegate {
public:
    PickListDelegate(QObject* parent, TStringAlignGrid& grid) : QStyledItemDelegate(parent), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // An item list wins over the button: a cell with items in a button column gets the combo
        // box.
        const std::vector<std::string> lines = grid_.PickList(index.column(), index.row());
        if (lines.empty() && grid_.EditButtonCol(index.column()))
            return new ButtonEdit(parent, grid_);
        if (lines.empty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        // Editable, so that a value outside the list can still be typed.
        combo->setEditable(true);
        combo->setFrame(false);
        for (const std::string& line : lines)
            combo->addItem(ToQString(line));
        return combo;
    }

private:
    TStringAlignGrid& grid_;
};

// Gives null for a missing key instead of creating an entry, which keeps const lookups from
// filling the maps.
template <typename Map, typename Key>
auto* FindIn(const Map& map, const Key& key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

TStringAlignGrid::TStringAlignGrid(TComponent* AOwner) : TStringGrid(AOwner) {}

TStringAlignGrid::~TStringAlignGrid() = default;

// Reaches only the cells without an alignment of their own, their row's or their column's.
void TStringAlignGrid::SetAlignment(TAlignment value)
{
    alignment_ = value;
    RefreshView();
}

TAlignment TStringAlignGrid::AlignCell(int col, int row) const
{
    if (const Part* cell = FindCell(col, row); cell && cell->Alignment)
        return *cell->Alignment;
    // The row's entry is read directly because AlignRow would fall back to the grid's alignment
    // and hide the column's. With the grid left-aligned, column 2 right-aligned and row 3 unset,
    // cell (2, 3) comes out right-aligned.
    if (const Part* own = FindRow(row); own && own->Alignment)
        return *own->Alignment;
    return AlignCol(col);
}

void TStringAlignGrid::SetAlignCell(int col, int row, TAlignment value)
{
    CellPart(col, row).Alignment = value;
    RefreshView();
}

TAlignment TStringAlignGrid::AlignRow(int row) const
{
    const Part* own = FindRow(row);
    return own && own->Alignment ? *own->Alignment : alignment_;
}

void TStringAlignGrid::SetAlignRow(int row, TAlignment value)
{
    RowPart(row).Alignment = value;
    RefreshView();
}

TAlignment TStringAlignGrid::AlignCol(int col) const
{
    const Part* own = FindCol(col);
    return own && own->Alignment ? *own->Alignment : alignment_;
}

void TStringAlignGrid::SetAlignCol(int col, TAlignment value)
{
    ColPart(col).Alignment = value;
    RefreshView();
}

std::string TStringAlignGrid::HintCell(int col, int row) const
{
    const Part* cell = FindCell(col, row);
    return cell ? cell->Hint : std::string();
}

void TStringAlignGrid::SetHintCell(int col, int row, const std::string& value)
{
    // Needs no repaint: the hint is read when HintAt asks for it.
    CellPart(col, row).Hint = value;
}

// Asking for a font creates it, and from then on that cell, column or row no longer follows the
// grid's font. The grid owns the result. OwnFonts lists the existing ones without creating more.
TFont* TStringAlignGrid::FontCell(int col, int row) { return MakeFont(CellPart(col, row).Font); }
TFont* TStringAlignGrid::FontCol(int col) { return MakeFont(ColPart(col).Font); }
TFont* TStringAlignGrid::FontFixedCol(int col) { return MakeFont(ColPart(col).FixedFont); }
TFont* TStringAlignGrid::FontRow(int row) { return MakeFont(RowPart(row).Font); }
TFont* TStringAlignGrid::FontFixedRow(int row) { return MakeFont(RowPart(row).FixedFont); }

std::vector<TFont*> TStringAlignGrid::OwnFonts() const
{
    std::vector<TFont*> fonts;
    const auto add = [&fonts](const Part& part) {
        for (const auto* slot : {&part.Font, &part.FixedFont})
            if (*slot)
                fonts.push_back(slot->get());
    };
    for (const auto& [key, part] : cells_)
        add(part);
    for (const auto& [key, part] : cols_)
        add(part);
    for (const auto& [key, part] : rows_)
        add(part);
    return fonts;
}

// A new list is empty, and PickList passes over empty lists, so merely asking for one does not
// change which editor opens.
TStrings* TStringAlignGrid::EditCell(int col, int row) { return MakeItems(CellPart(col, row).Items); }
TStrings* TStringAlignGrid::EditCol(int col) { return MakeItems(ColPart(col).Items); }
TStrings* TStringAlignGrid::EditRow(int row) { return MakeItems(RowPart(row).Items); }

std::vector<TStrings*> TStringAlignGrid::EditLists() const
{
    std::vector<TStrings*> lists;
    const auto add = [&lists](const Part& part) {
        if (part.Items)
            lists.push_back(part.Items.get());
    };
    for (const auto& [key, part] : cells_)
        add(part);
    for (const auto& [key, part] : cols_)
        add(part);
    for (const auto& [key, part] : rows_)
        add(part);
    return lists;
}

std::vector<std::string> TStringAlignGrid::PickList(int col, int row) const
{
    // The first list with items is used alone; lists are not merged. An empty cell list therefore
    // does not hide the list of its row or column.
    for (const Part* part : {FindCell(col, row), FindRow(row), FindCol(col)}) {
        if (!part || !part->Items || part->Items->Count() == 0)
            continue;
        std::vector<std::string> lines;
        for (int i = 0; i < part->Items->Count(); ++i)
            lines.push_back(part->Items->Get(i));
        return lines;
    }
    return {};
}

bool TStringAlignGrid::EditButtonCol(int col) const
{
    const Part* own = FindCol(col);
    return own && own->EditButton;
}

void TStringAlignGrid::SetEditButtonCol(int col, bool value) { ColPart(col).EditButton = value; }

void TStringAlignGrid::EditButtonClick() { OnEditButtonClick(this); }

std::string TStringAlignGrid::HintAt(const TPoint& point)
{
    // Should no cell be hit, these stay negative unless MouseToCell changes them. CellPart refuses
    // negative indexes, so HintCell then finds nothing and the grid's hint is used.
    int col = -1;
    int row = -1;
    MouseToCell(point.X, point.Y, col, row);
    std::string hint = HintCell(col, row);
    if (hint.empty())
        hint = Hint();
    if (col >= 0)
        OnShowHintCell(this, col, row, hint);
    return hint;
}

TAlignment TStringAlignGrid::CellAlignment(int col, int row) const { return AlignCell(col, row); }

// A cell's own font wins even in the fixed area; after it the row comes before the column. With
// one fixed column, cell (0, 4) tries the FixedFont of row 4 and then of column 0, never their
// Font. Null means that no override applies.
const TFont* TStringAlignGrid::CellFont(int col, int row) const
{
    if (const Part* cell = FindCell(col, row); cell && cell->Font)
        return cell->Font.get();
    const bool fixed = col < FixedCols() || row < FixedRows();
    for (const Part* part : {FindRow(row), FindCol(col)}) {
        if (!part)
            continue;
        if (const std::unique_ptr<TFont>& font = fixed ? part->FixedFont : part->Font)
            return font.get();
    }
    return nullptr;
}

void TStringAlignGrid::SizeChanged(int oldColCount, int oldRowCount)
{
    TStringGrid::SizeChanged(oldColCount, oldRowCount);
    // Overrides outside the new size are dropped, so a column added back later starts plain. Going
    // from 5 columns to 3 removes the entries of columns 3 and 4, and font or list pointers
    // obtained from them become invalid.
    std::erase_if(cells_, [this](const auto& entry) {
        return entry.first.first >= ColCount() || entry.first.second >= RowCount();
    });
    std::erase_if(cols_, [this](const auto& entry) { return entry.first >= ColCount(); });
    std::erase_if(rows_, [this](const auto& entry) { return entry.first >= RowCount(); });
}

QWidget* TStringAlignGrid::CreatePeer(QWidget* parentWidget)
{
    QWidget* view = TStringGrid::CreatePeer(parentWidget);
    // The cast relies on the base class creating a QTableView. The view does not take ownership of
    // a delegate through setItemDelegate, so the delegate is made its child and is deleted with
    // it.
    static_cast<QTableView*>(view)->setItemDelegate(new PickListDelegate(view, *this));
    return view;
}

const TStringAlignGrid::Part* TStringAlignGrid::FindCell(int col, int row) const { return FindIn(cells_, CellKey{col, row}); }
const TStringAlignGrid::Part* TStringAlignGrid::FindCol(int col) const { return FindIn(cols_, col); }
const TStringAlignGrid::Part* TStringAlignGrid::FindRow(int row) const { return FindIn(rows_, row); }

// The three Part methods create a missing entry. The range check comes first so that no entry is
// stored for a cell outside the grid.
TStringAlignGrid::Part& TStringAlignGrid::CellPart(int col, int row)
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        throw EInvalidGridOperation("Grid index out of range");
    return cells_[CellKey{col, row}];
}

TStringAlignGrid::Part& TStringAlignGrid::ColPart(int col)
{
    if (col < 0 || col >= ColCount())
        throw EInvalidGridOperation("Grid index out of range");
    return cols_[col];
}

TStringAlignGrid::Part& TStringAlignGrid::RowPart(int row)
{
    if (row < 0 || row >= RowCount())
        throw EInvalidGridOperation("Grid index out of range");
    return rows_[row];
}

TFont* TStringAlignGrid::MakeFont(std::unique_ptr<TFont>& slot)
{
    if (!slot) {
        slot = std::make_unique<TFont>();
        slot->Assign(Font());
        // Connected after Assign, so the initial copy cannot call FontsChanged; later edits of the
        // font repaint the grid through it.
        slot->OnChange = TNotifyEvent(this, &TStringAlignGrid::FontsChanged);
        RefreshView();
    }
    return slot.get();
}

TStrings* TStringAlignGrid::MakeItems(std::unique_ptr<TStringList>& slot)
{
    if (!slot)
        slot = std::make_unique<TStringList>();
    return slot.get();
}

void TStringAlignGrid::FontsChanged(TObject*) { RefreshView(); }

void TStringAlignGrid::RefreshView()
{
    // Without a peer there is nothing to repaint. The update goes to the viewport because a table
    // view draws its cells there, not on its own surface.
    if (HasPeer())
        PeerAs<QTableView>()->viewport()->update();
}

} // namespace kv
