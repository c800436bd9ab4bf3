#pragma once
// The grid of the lookup windows: read-only rows of texts under column captions, filtered by a
// search text that every column is searched for, with one or several selected rows. The rows
// are given in one batch (TGridCells) and shown through a model over them, so thousands of rows
// cost no more than one pass over their texts.
//
// Rows are counted among the rows shown (the filter's), from 0; DataRow maps a shown row back to
// the batch. A hook or script answering the window reaches the grid by name and works it with
// the published members: RowCount, ColCount, ColumnCaption(col), Cells(col, row), Row,
// SetRowSelected(row, selected), RowSelected(row), SelCount, Filter.
#include "platform/ui/Controls.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <memory>
#include <string>
#include <vector>

class QFontMetrics;

namespace kv::erp {

/// A column of the grid.
struct TGridColumn {
    std::string Caption;
    /// In characters of average width.
    int Width;
    bool RightAligned = false;
};

/// The cells of a grid's rows, row after row, kept in one text: thousands of rows make two
/// allocations, not one per cell.
class TGridCells {
public:
    explicit TGridCells(int columns) : columns_(columns) {}

    /// Appends the next cell (the rows fill from the left); it must not be a view of these cells.
    void Add(QStringView cell);
    void Add(QLatin1StringView cell);
    int Columns() const { return columns_; }
    /// The whole rows added.
    int Rows() const { return static_cast<int>((starts_.size() - 1) / static_cast<std::size_t>(columns_)); }
    QStringView Cell(int row, int col) const
    {
        const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_)
                               + static_cast<std::size_t>(col);
        return QStringView(text_).mid(starts_[at], starts_[at + 1] - starts_[at] - 1);
    }
    /// The cells of a row, each followed by a line break.
    QStringView Row(int row) const
    {
        const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
        const std::size_t end = first + static_cast<std::size_t>(columns_);
        return QStringView(text_).mid(starts_[first], starts_[end] - starts_[first]);
    }

private:
    /// Room for the next cell of the given length, its line break written.
    QChar* Append(qsizetype length);

    int columns_;
    QString text_;                      // every cell followed by "\n"
    std::vector<qsizetype> starts_{0};  // where each cell starts, and the end
};

class LookupGridModel;

class TLookupGrid : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int RowCount READ RowCount)
    Q_PROPERTY(int ColCount READ ColCount)
    Q_PROPERTY(int Row READ Row WRITE SetRow)
    Q_PROPERTY(int SelCount READ SelCount)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(std::string Filter READ Filter WRITE SetFilter)
public:
    explicit TLookupGrid(TComponent* AOwner);

    void SetColumns(std::vector<TGridColumn> columns);
    int ColCount() const { return static_cast<int>(columns_.size()); }
    /// The width in pixels that the columns take in the grid's font.
    int ColumnsWidth() const;
    /// Replaces the rows; the cells must have ColCount columns. Every row shows (the filter is
    /// cleared); the first is current and selected.
    void SetRows(TGridCells cells);

    /// The rows shown.
    int RowCount() const { return static_cast<int>(shown_.size()); }
    /// The text of a shown cell; "" outside the grid.
    Q_INVOKABLE std::string Cells(int col, int row) const;
    /// A cell of a row of the batch, shown or not (no bounds are checked).
    QStringView DataCell(int col, int dataRow) const { return cells_.Cell(dataRow, col); }
    /// The index in the batch of a shown row; -1 outside the grid.
    Q_INVOKABLE int DataRow(int row) const;
    /// The caption of a column; "" outside the grid.
    Q_INVOKABLE std::string ColumnCaption(int col) const;

    /// The current row, -1 for none. Setting it makes that row the current one and, as a click
    /// does, the only selected one.
    int Row() const;
    void SetRow(int row);
    bool MultiSelect() const { return multiSelect_; }
    /// Whether several rows may be selected (else selecting a row deselects the others).
    void SetMultiSelect(bool value);
    Q_INVOKABLE bool RowSelected(int row) const;
    Q_INVOKABLE void SetRowSelected(int row, bool selected);
    int SelCount() const;
    /// The batch indexes of the selected rows, in batch order.
    std::vector<int> SelectedRows() const;

    /// The search text: only rows holding it in a cell (ignoring letter case) show. The
    /// selection of the rows still shown stays; when none stays selected, the first shown row
    /// becomes the current and selected one.
    std::string Filter() const { return filter_.toStdString(); }
    void SetFilter(const std::string& value);

protected:
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;
    void FontChanged() override;

private:
    friend class LookupGridModel;
    friend class ModelReset;
    void SelectOnly(int dataRow);
    void PushToPeer();
    int ColumnWidth(const QFontMetrics& metrics, int col) const;
    void ApplyColumnWidths();
    void PeerSelectionChanged();
    void PeerCurrentChanged(int row);

    std::vector<TGridColumn> columns_;
    TGridCells cells_{1};
    std::vector<int> shown_;
    std::vector<char> selected_; // per batch row
    int current_ = -1;           // batch row
    bool multiSelect_ = false;
    QString filter_;
    // The view's model, which the view owns: it only reads the grid's rows for the view, so it
    // exists while the view does.
    QPointer<LookupGridModel> model_;
};

} // namespace kv::erp
