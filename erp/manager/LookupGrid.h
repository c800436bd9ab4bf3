#pragma once
// The grid of the lookup windows: read-only rows of texts under column captions, filtered by a
// search text that every column is searched for, with one or several selected rows. The rows
// are given in one batch and shown through a model over them, so thousands of rows cost no more
// than one pass over their texts.
//
// Rows are counted among the rows shown (the filter's), from 0; DataRow maps a shown row back to
// the batch. A hook or script answering the window reaches the grid by name and works it with
// the published members: RowCount, ColCount, ColumnCaption(col), Cells(col, row), Row,
// SetRowSelected(row, selected), RowSelected(row), SelCount, Filter.
#include "platform/ui/Controls.h"

#include <QtCore/QString>

#include <memory>
#include <string>
#include <vector>

namespace kv::erp {

/// A column of the grid.
struct TGridColumn {
    std::string Caption;
    /// In characters of average width.
    int Width;
    bool RightAligned = false;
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
    ~TLookupGrid() override;

    void SetColumns(std::vector<TGridColumn> columns);
    int ColCount() const { return static_cast<int>(columns_.size()); }
    /// Replaces the rows: the cells row after row, ColCount to a row. Every row shows (the
    /// filter is cleared); the first is current and selected.
    void SetRows(std::vector<QString> cells);

    /// The rows shown.
    int RowCount() const { return static_cast<int>(shown_.size()); }
    /// The text of a shown cell; "" outside the grid.
    Q_INVOKABLE std::string Cells(int col, int row) const;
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
    bool Matches(int dataRow, const QString& needle);
    void SelectOnly(int dataRow);
    void PushToPeer();
    void ApplyColumnWidths();
    void PeerSelectionChanged();
    void PeerCurrentChanged(int row);

    std::vector<TGridColumn> columns_;
    std::vector<QString> cells_;
    std::vector<QString> searchTexts_; // one per row, made at the first search
    std::vector<int> shown_;
    std::vector<char> selected_; // per batch row
    int current_ = -1;           // batch row
    bool multiSelect_ = false;
    QString filter_;
    std::unique_ptr<LookupGridModel> model_;
};

} // namespace kv::erp
