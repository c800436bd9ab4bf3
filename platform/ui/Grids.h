#pragma once
// Grids: rows and columns of cells, the first FixedRows rows and FixedCols columns fixed
// (headings, never current), one current cell (Col, Row) and, with goEditing, an in-place
// editor.
//
// Events: moving the current cell, in code (Col, Row) or by the user, fires OnSelectCell,
// which may refuse the move; the user's edit of a cell fires OnSetEditText; Cells set in code
// fires nothing. Keys reach OnKeyDown first (a handler that clears the key stops the grid's
// own move).
#include "platform/ui/Controls.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

namespace GridsTypes {
Q_NAMESPACE

/// The grid's options. In effect: the grid lines (shown while any of the four is set), range
/// and row selection, editing, the editor always shown and Tab moving between cells. Sizing
/// and moving rows and columns by the user, drawing the focus selected and thumb tracking are
/// kept for descriptions only.
enum TGridOption {
    goFixedVertLine = 0x1,
    goFixedHorzLine = 0x2,
    goVertLine = 0x4,
    goHorzLine = 0x8,
    goRangeSelect = 0x10,
    goDrawFocusSelected = 0x20,
    goRowSizing = 0x40,
    goColSizing = 0x80,
    goRowMoving = 0x100,
    goColMoving = 0x200,
    goEditing = 0x400,
    goTabs = 0x800,
    goRowSelect = 0x1000,
    goAlwaysShowEditor = 0x2000,
    goThumbTracking = 0x4000,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_FLAG_NS(TGridOptions)

} // namespace GridsTypes
using namespace GridsTypes;

/// A grid operation its layout does not allow ("Grid index out of range").
class EInvalidGridOperation : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EInvalidGridOperation"; }
};

using TSelectCellEvent = TEvent<TObject*, int, int, bool&>;
using TSetEditEvent = TEvent<TObject*, int, int, const std::string&>;
using TGetEditEvent = TEvent<TObject*, int, int, std::string&>;

class GridModel;

/// The grid's layout, current cell and editing; the texts come from descendants.
class TCustomGrid : public TWinControl {
    Q_OBJECT
public:
    /// 5 x 5 cells of 64 x 24, one fixed row and column, lines and range selection.
    explicit TCustomGrid(TComponent* AOwner);
    ~TCustomGrid() override;

    int ColCount() const { return colCount_; }
    /// Raises EInvalidGridOperation when it leaves no column beside the fixed ones.
    void SetColCount(int value);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int value);
    int FixedCols() const { return fixedCols_; }
    /// Raises EInvalidGridOperation "Fixed column count must be less than column count".
    void SetFixedCols(int value);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int value);
    /// The current cell. Moving it asks OnSelectCell; a fixed or missing cell raises
    /// EInvalidGridOperation "Grid index out of range".
    int Col() const { return col_; }
    void SetCol(int value) { FocusCell(value, row_); }
    int Row() const { return row_; }
    void SetRow(int value) { FocusCell(col_, value); }
    /// Moves the current cell; false when OnSelectCell refused.
    bool FocusCell(int col, int row);
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions value);
    int DefaultColWidth() const { return defaultColWidth_; }
    /// Gives every column that width.
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    /// Gives every row that height.
    void SetDefaultRowHeight(int value);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    /// Whether the in-place editor is open; setting true opens it on the current cell (with
    /// goEditing).
    bool EditorMode() const;
    void SetEditorMode(bool value);
    /// The first row below the fixed ones that shows.
    int TopRow();
    /// The cell at a client point: col and row -1 when none.
    void MouseToCell(int x, int y, int& col, int& row);

    TSelectCellEvent OnSelectCell;
    TSetEditEvent OnSetEditText;
    TGetEditEvent OnGetEditText;

protected:
    /// The text a cell shows; empty in the base.
    virtual std::string CellText(int col, int row) const;
    /// How a cell's text is aligned; left in the base.
    virtual TAlignment CellAlignment(int col, int row) const;
    /// The font a cell is drawn with; nullptr (the base) draws it with the grid's font.
    virtual const TFont* CellFont(int col, int row) const;
    /// The text the editor starts with: OnGetEditText given the cell's text.
    virtual std::string GetEditText(int col, int row);
    /// The user's edit of a cell: stores nothing in the base; fires OnSetEditText.
    virtual void SetEditText(int col, int row, const std::string& value);
    /// Asks OnSelectCell whether the cell may become current.
    virtual bool SelectCell(int col, int row);
    /// The grid's layout or a cell's text changed: the view follows.
    void CellsChanged();
    void CellChanged(int col, int row);
    /// The layout changed (sizes); descendants keep their cells matching.
    virtual void SizeChanged(int oldColCount, int oldRowCount);
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool WantsKey(uint16_t key, TShiftState shift) const override;
    /// The cells that are not fixed show Color.
    void ColorChanged() override;

private:
    friend class GridModel;
    void ApplyOptions();
    void ApplySizes();
    void PushCurrentToPeer();
    void PeerCurrentChanged(int col, int row);

    int colCount_ = 5;
    int rowCount_ = 5;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int col_ = 1;
    int row_ = 1;
    TGridOptions options_;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    std::unique_ptr<GridModel> model_;
};

/// A grid whose cells the program draws; it publishes the grid's properties.
class TDrawGrid : public TCustomGrid {
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
    Q_PROPERTY(int FixedRows READ FixedRows WRITE SetFixedRows)
    Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE SetDefaultColWidth)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
    Q_PROPERTY(kv::TGridOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(kv::TSelectCellEvent OnSelectCell MEMBER OnSelectCell)
    Q_PROPERTY(kv::TSetEditEvent OnSetEditText MEMBER OnSetEditText)
    Q_PROPERTY(kv::TGetEditEvent OnGetEditText MEMBER OnGetEditText)
public:
    explicit TDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}
};

/// A grid that keeps a text (and an object) per cell.
class TStringGrid : public TDrawGrid {
    Q_OBJECT
public:
    explicit TStringGrid(TComponent* AOwner);

    /// The text of a cell; empty outside the grid.
    std::string Cells(int col, int row) const;
    /// Sets a cell's text (fires nothing); a cell outside the grid raises EInvalidGridOperation.
    void SetCells(int col, int row, const std::string& value);
    TObject* Objects(int col, int row) const;
    void SetObjects(int col, int row, TObject* value);

protected:
    std::string CellText(int col, int row) const override;
    void SetEditText(int col, int row, const std::string& value) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;

private:
    void CheckCell(int col, int row) const;

    std::vector<std::vector<std::string>> cells_;   // [row][col]
    std::vector<std::vector<TObject*>> objects_;
};

} // namespace kv

Q_DECLARE_OPERATORS_FOR_FLAGS(kv::TGridOptions)
KV_DECLARE_EVENT(kv::TSelectCellEvent)
KV_DECLARE_EVENT(kv::TSetEditEvent)
KV_DECLARE_EVENT(kv::TGetEditEvent)
