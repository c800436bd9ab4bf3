#pragma once
// The string grid of the grid pack: a string grid whose cells, rows and columns carry their own
// alignment, font, hint and in-place editor list.
//
// What a cell gets, most specific first:
//   alignment  the cell's, the row's, the column's, then Alignment;
//   font       the cell's; in a fixed cell the row's fixed font, then the column's fixed font;
//              in any other cell the row's font, then the column's font; then the grid's Font;
//   item list  the cell's, the row's, the column's (the first one that holds lines): the
//              in-place editor of a cell with a list is a pick list offering its lines;
//   hint       the cell's, when it has one, pops up over the cell instead of Hint; OnShowHintCell
//              may then change it (an empty hint shows none);
//   button     a column's cells without an item list can have an in-place editor with a button,
//              which fires OnEditButtonClick.
// Fonts and item lists are made on first use (a new font starts as a copy of the grid's Font);
// cells, rows and columns that go when the grid shrinks take their settings with them.
#include "platform/ui/Grids.h"
#include "platform/ui/Strings.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv {

/// The hint about to pop up over a cell (col, row); the handler may change it, "" for none. It
/// has the parameters of TGetEditEvent, and so is that type.
using TShowHintCellEvent = TGetEditEvent;

class TStringAlignGrid : public TStringGrid {
    Q_OBJECT
    Q_PROPERTY(kv::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(kv::TNotifyEvent OnEditButtonClick MEMBER OnEditButtonClick)
    Q_PROPERTY(kv::TShowHintCellEvent OnShowHintCell MEMBER OnShowHintCell)
public:
    explicit TStringAlignGrid(TComponent* AOwner);
    ~TStringAlignGrid() override;

    /// The alignment of cells that have none of their own, nor their row or column.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);

    /// The alignment the cell is drawn with (see the top).
    TAlignment AlignCell(int col, int row) const;
    void SetAlignCell(int col, int row, TAlignment value);
    /// The row's (column's) own alignment, else Alignment.
    TAlignment AlignRow(int row) const;
    void SetAlignRow(int row, TAlignment value);
    TAlignment AlignCol(int col) const;
    void SetAlignCol(int col, TAlignment value);

    /// The cell's own hint; empty for none.
    std::string HintCell(int col, int row) const;
    void SetHintCell(int col, int row, const std::string& value);

    /// The own fonts of a cell, a column (its other and its fixed cells) and a row, made on
    /// first use. A cell, column or row outside the grid raises EInvalidGridOperation.
    TFont* FontCell(int col, int row);
    TFont* FontCol(int col);
    TFont* FontFixedCol(int col);
    TFont* FontRow(int row);
    TFont* FontFixedRow(int row);
    /// Every font made so far (cells, columns and rows).
    std::vector<TFont*> OwnFonts() const;

    /// The in-place editor's item lists of a cell, a column and a row, made on first use;
    /// raise as the fonts do.
    TStrings* EditCell(int col, int row);
    TStrings* EditCol(int col);
    TStrings* EditRow(int row);
    /// Every item list made so far.
    std::vector<TStrings*> EditLists() const;
    /// The lines the cell's in-place editor offers (see the top); empty for a plain editor.
    std::vector<std::string> PickList(int col, int row) const;

    /// Whether the in-place editor of the column's cells has a button; a cell with an item list
    /// keeps its pick list. A column outside the grid raises EInvalidGridOperation on writing.
    bool EditButtonCol(int col) const;
    void SetEditButtonCol(int col, bool value);
    /// The in-place editor's button was pressed: fires OnEditButtonClick. The editor then shows
    /// what the handler put into the cell.
    void EditButtonClick();

    /// The cell's hint over a cell that has one, else Hint; over a cell, what OnShowHintCell
    /// makes of it.
    std::string HintAt(const TPoint& point) override;

    TNotifyEvent OnEditButtonClick;
    TShowHintCellEvent OnShowHintCell;

protected:
    TAlignment CellAlignment(int col, int row) const override;
    const TFont* CellFont(int col, int row) const override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    QWidget* CreatePeer(QWidget* parentWidget) override;

private:
    struct Part {
        std::optional<TAlignment> Alignment;
        std::unique_ptr<TFont> Font;
        std::unique_ptr<TFont> FixedFont;
        std::unique_ptr<TStringList> Items;
        std::string Hint;
        bool EditButton = false;
    };
    using CellKey = std::pair<int, int>; // (col, row)

    const Part* FindCell(int col, int row) const;
    const Part* FindCol(int col) const;
    const Part* FindRow(int row) const;
    Part& CellPart(int col, int row);
    Part& ColPart(int col);
    Part& RowPart(int row);
    TFont* MakeFont(std::unique_ptr<TFont>& slot);
    TStrings* MakeItems(std::unique_ptr<TStringList>& slot);
    void FontsChanged(TObject* sender);
    void RefreshView();

    TAlignment alignment_ = taLeftJustify;
    std::map<CellKey, Part> cells_;
    std::map<int, Part> cols_;
    std::map<int, Part> rows_;
};

} // namespace kv
