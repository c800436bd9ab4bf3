#pragma once
// The common controls: page control with tab sheets, status bar, tool bar with tool buttons,
// list view and tree view.
//
// Events, by the original platform's rules:
//   TPageControl  a click on another tab fires OnChanging (which may refuse), the old sheet's
//                 OnHide, the new sheet's OnShow, then OnChange; SelectNextPage does the same.
//                 ActivePage or ActivePageIndex set in code fires only OnHide and OnShow.
//   TToolButton   a click fires OnClick (a check button toggles Down first); the arrow of a
//                 drop-down button shows its menu instead. Down set in code fires nothing.
//   TListView     a change of an item's selection, caption or image, from the user or from
//                 code, fires OnChanging (which may refuse) and OnChange (ctState, ctText,
//                 ctImage); a selection change then fires OnSelectItem; a change of the
//                 sub-items fires OnChange (ctText). The user's in-place edit fires OnEditing
//                 (which may refuse) and, when it ends, OnEdited (which may change the text).
//                 A click on a column header fires OnColumnClick. Between BeginUpdate and
//                 EndUpdate the view is not redrawn; events still fire.
//   TTreeView     a change of the selected node, from the user or from code, fires OnChange.
#include "platform/ui/Collection.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Strings.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractItemView;
class QModelIndex;

namespace kv {

class TCanvas;
class TListItem;
class TListColumn;
class TTreeNode;
class TPageControl;

namespace ComCtrlsTypes {
Q_NAMESPACE

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
Q_ENUM_NS(TViewStyle)

/// What changed in a list item.
enum TItemChange { ctText, ctImage, ctState };
Q_ENUM_NS(TItemChange)

/// What a list view keeps its items sorted by.
enum TSortType { stNone, stData, stText, stBoth };
Q_ENUM_NS(TSortType)

enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };
Q_ENUM_NS(TStatusPanelBevel)

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
Q_ENUM_NS(TToolButtonStyle)

} // namespace ComCtrlsTypes
using namespace ComCtrlsTypes;

/// Same parameters as the form's close query: Sender and var AllowChange.
using TTabChangingEvent = TCloseQueryEvent;
/// Draws tab TabIndex (counting only shown tabs) in Rect on the control's Canvas.
using TDrawTabEvent = TEvent<TWinControl*, int, TRect, bool>;
using TLVSelectItemEvent = TEvent<TObject*, TListItem*, bool>;
using TLVChangeEvent = TEvent<TObject*, TListItem*, TItemChange>;
using TLVChangingEvent = TEvent<TObject*, TListItem*, TItemChange, bool&>;
using TLVEditingEvent = TEvent<TObject*, TListItem*, bool&>;
using TLVEditedEvent = TEvent<TObject*, TListItem*, std::string&>;
/// Compare: negative, 0 or positive as Item1 sorts before, with or after Item2.
using TLVCompareEvent = TEvent<TObject*, TListItem*, TListItem*, int, int&>;
using TLVColumnClickEvent = TEvent<TObject*, TListColumn*>;
using TTVChangedEvent = TEvent<TObject*, TTreeNode*>;

// ---- page control ---------------------------------------------------------------------------

/// A page of a page control; its tab shows Caption. OnShow fires when the page comes on screen:
/// made active on a shown form, or active when its form is shown; OnHide when it goes from a
/// shown form. A page made active on a hidden form waits for the form's show; a form that hides
/// fires neither, nor does it when it shows again with the same page.
class TTabSheet : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(kv::TPageControl* PageControl READ PageControl WRITE SetPageControl)
    Q_PROPERTY(int PageIndex READ PageIndex WRITE SetPageIndex)
    Q_PROPERTY(bool TabVisible READ TabVisible WRITE SetTabVisible)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(kv::TNotifyEvent OnShow MEMBER OnShow)
    Q_PROPERTY(kv::TNotifyEvent OnHide MEMBER OnHide)
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;

    std::string Caption() const { return GetText(); }
    void SetCaption(const std::string& value) { SetText(value); }
    /// The page control, which is the sheet's parent.
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* value);
    /// The position among the pages, -1 outside a page control.
    int PageIndex() const;
    void SetPageIndex(int value);
    /// Whether the page has a tab. Hiding the active page's tab activates the page of the tab
    /// that takes its place.
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool value);
    /// The position among the shown tabs, -1 without a tab.
    int TabIndex() const;
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);

    void SetParent(TWinControl* value) override;

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

protected:
    void TextChanged() override;
    void UpdateShowing() override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool showing_ = false; // on screen as far as OnShow and OnHide told
    bool tabVisible_ = true;
    int imageIndex_ = -1;
};

/// Pages behind a row of tabs; one page shows at a time.
class TPageControl : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(kv::TTabSheet* ActivePage READ ActivePage WRITE SetActivePage)
    Q_PROPERTY(bool OwnerDraw READ OwnerDraw WRITE SetOwnerDraw)
    Q_PROPERTY(int TabHeight READ TabHeight WRITE SetTabHeight)
    Q_PROPERTY(int TabWidth READ TabWidth WRITE SetTabWidth)
    Q_PROPERTY(kv::TImageList* Images READ Images WRITE SetImages)
    Q_PROPERTY(kv::TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(kv::TTabChangingEvent OnChanging MEMBER OnChanging)
    Q_PROPERTY(kv::TDrawTabEvent OnDrawTab MEMBER OnDrawTab)
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    /// The page at index; raises EInvalidOperation out of range.
    TTabSheet* Pages(int index) const;
    TTabSheet* ActivePage() const { return activePage_; }
    /// Shows the page (nullptr: none): on a shown form the new page's OnShow fires, then the old
    /// one's OnHide, but neither OnChanging nor OnChange. A page of another control raises
    /// EInvalidOperation.
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int value);
    /// The active page's position among the shown tabs, -1 for none.
    int TabIndex() const;
    /// The page of the shown tab at tabIndex, or nullptr.
    TTabSheet* PageOfTab(int tabIndex) const;
    int TabCount() const;

    /// The next (previous) page after current with a tab, wrapping around; nullptr when none.
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
    /// Moves to the next (previous) page as a tab click does: OnChanging, then OnChange.
    void SelectNextPage(bool goForward);

    /// Owner-drawn tabs are drawn by DrawTab (OnDrawTab).
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool value);
    /// A fixed tab size; 0 sizes the tabs to their captions.
    int TabHeight() const { return tabHeight_; }
    void SetTabHeight(int value);
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int value);
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* value);

    /// The rectangle of a shown tab, in client coordinates.
    TRect TabRect(int tabIndex);
    /// The shown tab at the point, -1 for none.
    int IndexOfTabAt(int x, int y);
    /// Where the pages go.
    TRect DisplayRect();
    /// The canvas tabs are drawn on (during DrawTab).
    TCanvas& Canvas() { return *canvas_; }

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;
    TDrawTabEvent OnDrawTab;

protected:
    /// Draws a tab of an owner-drawn control: OnDrawTab when assigned, else fills the rectangle.
    virtual void DrawTab(int tabIndex, const TRect& rect, bool active);
    /// Asks OnChanging whether the active page may change.
    virtual bool CanChange();
    /// Fires OnChange.
    virtual void Change();
    /// The user chose the tab: CanChange, the new page, Change.
    void ChangeToTab(int tabIndex);
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void AlignControls(TRect rect) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void FontChanged() override;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TTabSheet;
    friend class TabStripPeer;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void TabShowingChanged(TTabSheet* page, int oldTabIndex);
    void ShowPage(TTabSheet* page);
    void PaintTabs(QWidget& widget);
    int RowHeight();
    std::vector<TTabSheet*> ShownTabs() const;

    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
    bool ownerDraw_ = false;
    int tabHeight_ = 0;
    int tabWidth_ = 0;
    TImageList* images_ = nullptr;
    std::unique_ptr<TCanvas> canvas_;
};

// ---- status bar -----------------------------------------------------------------------------

class TStatusBar;

class TStatusPanel : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(std::string Text READ Text WRITE SetText)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(kv::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(kv::TStatusPanelBevel Bevel READ Bevel WRITE SetBevel)
public:
    explicit TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

    std::string Text() const { return text_; }
    void SetText(const std::string& value);
    /// 50 at first; the last panel takes the rest of the bar.
    int Width() const { return width_; }
    void SetWidth(int value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel value);
    void Assign(const TPersistent* source) override;

private:
    std::string text_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelBevel bevel_ = pbLowered;
};

class TStatusPanels : public TCollection {
    Q_OBJECT
public:
    explicit TStatusPanels(TStatusBar* statusBar);
    TStatusPanel* Items(int index) const { return static_cast<TStatusPanel*>(TCollection::Items(index)); }
    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }

protected:
    void Update(TCollectionItem* item) override;

private:
    TStatusBar* statusBar_;
};

/// A bar at the bottom of a form with text panels, or one simple text.
class TStatusBar : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(kv::TStatusPanels* Panels READ Panels WRITE SetPanels)
    Q_PROPERTY(bool SimplePanel READ SimplePanel WRITE SetSimplePanel)
    Q_PROPERTY(std::string SimpleText READ SimpleText WRITE SetSimpleText)
public:
    /// Aligned to the bottom, 19 high.
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;

    TStatusPanels* Panels() const { return panels_.get(); }
    void SetPanels(const TStatusPanels* value) { panels_->Assign(value); }
    /// Shows SimpleText over the whole bar instead of the panels.
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool value);
    std::string SimpleText() const { return simpleText_; }
    void SetSimpleText(const std::string& value);
    /// Where panel index is drawn.
    TRect PanelRect(int index) const;

protected:
    void Paint() override;

private:
    std::unique_ptr<TStatusPanels> panels_;
    bool simplePanel_ = false;
    std::string simpleText_;
};

// ---- tool bar -------------------------------------------------------------------------------

class TToolBar;

/// A button of a tool bar, placed by the bar.
class TToolButton : public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(kv::TToolButtonStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(kv::TPopupMenu* DropdownMenu READ DropdownMenu WRITE SetDropdownMenu)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(bool Grouped READ Grouped WRITE SetGrouped)
    Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)
public:
    explicit TToolButton(TComponent* AOwner);
    ~TToolButton() override;

    std::string Caption() const { return GetText(); }
    void SetCaption(const std::string& value) { SetText(value); }
    /// The picture in the tool bar's Images; -1 for none.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle value);
    /// Shown below the button by its arrow (tbsDropDown) or by a click (other styles).
    TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(TPopupMenu* value);
    bool Down() const { return down_; }
    /// Fires nothing; a grouped check button going down puts the others of its group up.
    void SetDown(bool value);
    /// Adjacent grouped check buttons are down one at a time.
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool value) { grouped_ = value; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool value) { allowAllUp_ = value; }
    TToolBar* ToolBar() const;
    /// Shows the drop-down menu below the button; false without one.
    bool CheckMenuDropdown();
    /// The width of the arrow part of a drop-down button.
    static constexpr int DropDownWidth = 12;

    /// A check button toggles Down; then OnClick fires.
    Q_INVOKABLE void Click() override;

    void SetParent(TWinControl* value) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void TextChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::vector<TToolButton*> GroupOf();

    int imageIndex_ = -1;
    TToolButtonStyle style_ = tbsButton;
    TPopupMenu* dropdownMenu_ = nullptr;
    bool down_ = false;
    bool grouped_ = false;
    bool allowAllUp_ = false;
    bool pressed_ = false;
    bool arrowPressed_ = false;
};

/// A row of tool buttons laid out from the left in their order.
class TToolBar : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE SetButtonWidth)
    Q_PROPERTY(int ButtonHeight READ ButtonHeight WRITE SetButtonHeight)
    Q_PROPERTY(kv::TImageList* Images READ Images WRITE SetImages)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool ShowCaptions READ ShowCaptions WRITE SetShowCaptions)
public:
    /// Aligned to the top, 29 high, buttons 23 x 22.
    explicit TToolBar(TComponent* AOwner);
    ~TToolBar() override;

    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int value);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int value);
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* value);
    bool Flat() const { return flat_; }
    void SetFlat(bool value);
    /// Captions show below the pictures.
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool value);

    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    /// The button at index in the bar's order; raises EInvalidOperation out of range.
    TToolButton* Buttons(int index) const;
    /// Places the buttons from the left.
    void ArrangeButtons();

protected:
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TToolButton;
    void AddButton(TToolButton* button);
    void RemoveButton(TToolButton* button);

    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    TImageList* images_ = nullptr;
    bool flat_ = false;
    bool showCaptions_ = false;
    bool arranging_ = false;
    std::vector<TToolButton*> buttons_;
};

// ---- list view ------------------------------------------------------------------------------

class TListView;

/// A column of a report-style list view.
class TListColumn : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(kv::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(int MinWidth READ MinWidth WRITE SetMinWidth)
public:
    explicit TListColumn(TCollection* collection);

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& value);
    /// In pixels. Setting -1 fits the column to its items, -2 to its items and its caption.
    int Width() const { return width_; }
    void SetWidth(int value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    /// Auto-sized columns share the room the other columns leave.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int value);
    void Assign(const TPersistent* source) override;

private:
    friend class TListView;
    static TCollection* MarkConstructing(TCollection* collection);
    TListView* ListView() const;
    /// A width changes no cell: only the header follows.
    void WidthChanged();
    std::string caption_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = false;
    int minWidth_ = 0;
};

class TListColumns : public TCollection {
    Q_OBJECT
public:
    explicit TListColumns(TListView* listView);
    TListColumn* Items(int index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }
    TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
    TListView* ListView() const { return listView_; }

protected:
    void Update(TCollectionItem* item) override;

private:
    friend class TListColumn;
    TListView* listView_;
    int constructing_ = 0; // a column is being made: its collection hears of it before it is whole
};

class TListItems;

/// A row of a list view: a caption, sub-items (the texts of the further columns), a picture
/// and a pointer of the program's.
class TListItem : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(bool Selected READ Selected WRITE SetSelected)
    Q_PROPERTY(kv::TStrings* SubItems READ SubItems WRITE SetSubItems)
public:
    explicit TListItem(TListItems* owner);
    /// Leaves its list first, as Delete does.
    ~TListItem() override;

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& value);
    TStrings* SubItems() const { return subItems_.get(); }
    void SetSubItems(const TStrings* value) { subItems_->Assign(value); }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    void* Data() const { return data_; }
    void SetData(void* value);
    bool Selected() const { return selected_; }
    /// Fires the list's OnChanging and, when allowed, OnChange and OnSelectItem.
    void SetSelected(bool value);
    bool Focused() const;
    void SetFocused(bool value);
    /// The position in the list; -1 outside one. Constant time unless the items before it moved
    /// since the list last numbered them.
    int Index() const;
    TListView* ListView() const;
    TListItems* Owner() const { return owner_; }
    /// Removes and frees the item.
    void Delete();
    /// Starts the user's in-place edit of the caption; false when the list is read-only.
    bool EditCaption();
    /// Scrolls the list so that the item shows.
    void MakeVisible();

private:
    friend class TListItems;
    friend class TListView;
    class TSubItems;
    void SubItemsChanged();

    TListItems* owner_;
    /// The position the list last gave the item; the list checks it before trusting it.
    mutable int index_ = -1;
    std::string caption_;
    std::unique_ptr<TStringList> subItems_;
    int imageIndex_ = -1;
    void* data_ = nullptr;
    bool selected_ = false;
};

/// The items of a list view in display order.
class TListItems : public TPersistent {
    Q_OBJECT
public:
    explicit TListItems(TListView* listView);
    ~TListItems() override;

    int Count() const { return static_cast<int>(items_.size()); }
    /// The item at index; raises EStringListError "List index out of bounds (n)" out of range.
    TListItem* Item(int index) const;
    TListItem* operator[](int index) const { return Item(index); }
    /// A new item at the end (at its sorted place when the list sorts by text).
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    /// Deletes the items at the given positions (in any order; a position given twice counts
    /// once) at one go, the view reading the list again once rather than once per item. Raises
    /// EStringListError "List index out of bounds (n)" for a position out of range, deleting
    /// nothing.
    void DeleteMany(const std::vector<int>& indexes);
    void Clear();
    /// The position of item, -1 when it is none of this list's. item must be nullptr or an item
    /// that still exists.
    int IndexOf(const TListItem* item) const;
    /// Grows with every change of the contents: items added, deleted or moved, captions and
    /// sub-items changed. Whoever keeps facts about the items can tell by it whether they still
    /// hold.
    unsigned long long Revision() const { return revision_; }
    /// Nested; the view is refreshed once at the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    TListView* Owner() const { return listView_; }
    void Assign(const TPersistent* source) override;

private:
    friend class TListView;
    friend class TListItem;
    /// Takes the item at index out of the list and the view, without freeing it.
    void Unlink(int index);
    /// The items from position `from` on may have moved: their positions are given again when
    /// one of them is asked for.
    void Moved(int from) const { numberedUpTo_ = std::min(numberedUpTo_, from); }
    void Number() const;
    void Changed() { ++revision_; }

    TListView* listView_;
    std::vector<TListItem*> items_;
    /// The items before this position know their positions.
    mutable int numberedUpTo_ = 0;
    unsigned long long revision_ = 0;
};

class ListViewModel;

/// A list of items shown as large icons, small icons, a list or a report with columns.
class TListView : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(kv::TViewStyle ViewStyle READ ViewStyle WRITE SetViewStyle)
    Q_PROPERTY(kv::TListColumns* Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(kv::TListItems* Items READ Items WRITE SetItems)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool RowSelect READ RowSelect WRITE SetRowSelect)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowColumnHeaders READ ShowColumnHeaders WRITE SetShowColumnHeaders)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
    Q_PROPERTY(kv::TSortType SortType READ SortType WRITE SetSortType)
    Q_PROPERTY(kv::TImageList* LargeImages READ LargeImages WRITE SetLargeImages)
    Q_PROPERTY(kv::TImageList* SmallImages READ SmallImages WRITE SetSmallImages)
    Q_PROPERTY(kv::TPopupMenu* PopupMenu READ PopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(kv::TLVChangeEvent OnChange MEMBER OnChange)
    Q_PROPERTY(kv::TLVChangingEvent OnChanging MEMBER OnChanging)
    Q_PROPERTY(kv::TLVSelectItemEvent OnSelectItem MEMBER OnSelectItem)
    Q_PROPERTY(kv::TLVEditingEvent OnEditing MEMBER OnEditing)
    Q_PROPERTY(kv::TLVEditedEvent OnEdited MEMBER OnEdited)
    Q_PROPERTY(kv::TLVCompareEvent OnCompare MEMBER OnCompare)
    Q_PROPERTY(kv::TLVColumnClickEvent OnColumnClick MEMBER OnColumnClick)
public:
    /// 250 x 150, large icons, single selection, editable, headers shown, selection hidden
    /// when unfocused, unsorted.
    explicit TListView(TComponent* AOwner);
    ~TListView() override;

    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle value);
    TListColumns* Columns() const { return columns_.get(); }
    void SetColumns(const TListColumns* value) { columns_->Assign(value); }
    TListColumn* Column(int index) const { return columns_->Items(index); }
    TListItems* Items() const { return items_.get(); }
    void SetItems(const TListItems* value) { items_->Assign(value); }
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool value);
    /// A report selects whole rows instead of the captions.
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool value);
    /// No in-place edit of captions.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    bool ShowColumnHeaders() const { return showColumnHeaders_; }
    void SetShowColumnHeaders(bool value);
    /// The selection shows only while the list has the focus.
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool value);
    /// Sorting by text re-sorts when items are added or captions change; by data when Data
    /// changes. Setting it sorts at once.
    TSortType SortType() const { return sortType_; }
    void SetSortType(TSortType value);
    TImageList* LargeImages() const { return largeImages_; }
    void SetLargeImages(TImageList* value);
    TImageList* SmallImages() const { return smallImages_; }
    void SetSmallImages(TImageList* value);
    /// Pops up on a right click.
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* value);

    /// The first selected item, or nullptr; setting it selects that item alone.
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    int SelCount() const;
    TListItem* ItemFocused() const;
    void SetItemFocused(TListItem* item);
    /// The selected item's index (the first selected), -1 for none; setting selects it alone.
    int ItemIndex() const;
    void SetItemIndex(int value);
    void SelectAll();
    void ClearSelection();
    /// The item under the client point, or nullptr.
    TListItem* GetItemAt(int x, int y);
    /// Whether the user is editing a caption now.
    bool IsEditing() const;

    /// Sorts the items by OnCompare (data 0) when it is assigned, else by caption in the
    /// user's locale, ignoring case; stable.
    bool AlphaSort();
    /// Sorts with compare (or, when empty, as AlphaSort), handing data to OnCompare.
    bool CustomSort(const std::function<int(TListItem*, TListItem*)>& compare, int data = 0);
    /// Deletes every selected item at one go (see TListItems::DeleteMany).
    void DeleteSelected();

    /// Holds the view's redrawing until the matching EndUpdate (nested).
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updateCount_ > 0; }

    TLVChangeEvent OnChange;
    TLVChangingEvent OnChanging;
    TLVSelectItemEvent OnSelectItem;
    TLVEditingEvent OnEditing;
    TLVEditedEvent OnEdited;
    TLVCompareEvent OnCompare;
    TLVColumnClickEvent OnColumnClick;

protected:
    /// OnChanging: whether the item may change.
    virtual bool CanChange(TListItem* item, TItemChange change);
    virtual void Change(TListItem* item, TItemChange change);
    virtual void SelectItem(TListItem* item, bool selected);
    virtual bool CanEdit(TListItem* item);
    virtual void Edit(TListItem* item, std::string& text);
    virtual void ColClick(TListColumn* column);
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void BoundsChanged() override;
    void FontChanged() override;
    /// The views show Color behind the items.
    void ColorChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TListItem;
    friend class TListItems;
    friend class TListColumn;
    friend class TListColumns;
    friend class ListViewModel;
    // Items and columns call these when they change.
    /// The model was reset: the view takes the selection, the focus and the widths again.
    void ItemsReset();
    void ItemRemoved(int index);
    void ItemChanged(TListItem* item);
    /// A column changed (its count, when countChanged).
    void ColumnsChanged(bool countChanged);
    /// Applies a selection change of item (from code or the user); false when refused.
    bool ApplySelected(TListItem* item, bool value);
    void PeerSelectionChanged();
    void PushSelectionToPeer();
    /// Shows one item's selection in the view.
    void PushItemSelectionToPeer(TListItem* item);
    void ApplyViewOptions();
    void ApplyColumnWidths();
    void SortIfNeeded(bool captionChanged, bool dataChanged);
    int FitWidth(int column, bool withCaption) const;
    QAbstractItemView* CurrentView() const;
    int CompareItems(TListItem* a, TListItem* b, int data) const;

    TViewStyle viewStyle_ = vsIcon;
    std::unique_ptr<TListColumns> columns_;
    std::unique_ptr<TListItems> items_;
    bool multiSelect_ = false;
    bool rowSelect_ = false;
    bool readOnly_ = false;
    bool showColumnHeaders_ = true;
    bool hideSelection_ = true;
    TSortType sortType_ = stNone;
    TImageList* largeImages_ = nullptr;
    TImageList* smallImages_ = nullptr;
    TPopupMenu* popupMenu_ = nullptr;
    TListItem* focused_ = nullptr;
    int updateCount_ = 0;
    bool sorting_ = false;
    std::unique_ptr<ListViewModel> model_;
};

// ---- tree view ------------------------------------------------------------------------------

class TTreeNodes;
class TTreeView;

/// A node of a tree view: a text, child nodes, a picture and a pointer of the program's.
class TTreeNode : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(std::string Text READ Text WRITE SetText)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(bool Expanded READ Expanded WRITE SetExpanded)
    Q_PROPERTY(bool Selected READ Selected WRITE SetSelected)
public:
    TTreeNode(TTreeNodes* owner, TTreeNode* parent);
    /// Leaves its tree first, as Delete does, and frees its children.
    ~TTreeNode() override;

    std::string Text() const { return text_; }
    void SetText(const std::string& value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    void* Data() const { return data_; }
    void SetData(void* value) { data_ = value; }
    bool Expanded() const { return expanded_; }
    void SetExpanded(bool value);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool Selected() const;
    /// Selects this node (true) or clears the selection when it is this node (false).
    void SetSelected(bool value);
    TTreeNode* Parent() const { return parent_; }
    int Count() const { return static_cast<int>(children_.size()); }
    bool HasChildren() const { return !children_.empty(); }
    /// The child at index; raises EStringListError out of range.
    TTreeNode* Item(int index) const;
    /// The position among the parent's children (or the top nodes).
    int Index() const;
    /// The position in the whole tree, counted depth first from 0.
    int AbsoluteIndex() const;
    /// 0 for top nodes.
    int Level() const;
    TTreeNodes* Owner() const { return owner_; }
    /// Frees the node and its children.
    void Delete();

private:
    friend class TTreeNodes;
    friend class TTreeView;
    TTreeNodes* owner_;
    TTreeNode* parent_;
    std::string text_;
    int imageIndex_ = -1;
    void* data_ = nullptr;
    bool expanded_ = false;
    std::vector<TTreeNode*> children_;
    void* peerItem_ = nullptr; // the peer's item while the peer exists
};

/// The nodes of a tree view; Item(i) counts depth first over the whole tree.
class TTreeNodes : public TPersistent {
    Q_OBJECT
public:
    explicit TTreeNodes(TTreeView* treeView);
    ~TTreeNodes() override;

    /// All nodes of the tree.
    int Count() const;
    /// The node at absolute index; raises EStringListError out of range.
    TTreeNode* Item(int absoluteIndex) const;
    TTreeNode* operator[](int index) const { return Item(index); }
    /// A new last sibling of sibling (a top node when sibling is nullptr).
    TTreeNode* Add(TTreeNode* sibling, const std::string& text);
    /// A new first sibling of sibling.
    TTreeNode* AddFirst(TTreeNode* sibling, const std::string& text);
    /// A new last child of parent (a top node when parent is nullptr).
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& text);
    /// The first top node, or nullptr.
    TTreeNode* GetFirstNode() const;
    int TopCount() const { return static_cast<int>(roots_.size()); }
    void Delete(TTreeNode* node);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    TTreeView* Owner() const { return treeView_; }

private:
    friend class TTreeNode;
    friend class TTreeView;
    TTreeNode* InsertNode(TTreeNode* parent, int index, const std::string& text);
    /// Takes node (with its children) out of the tree and the view, without freeing it.
    void Unlink(TTreeNode* node);
    std::vector<TTreeNode*>& SiblingsOf(TTreeNode* parent) { return parent ? parent->children_ : roots_; }

    TTreeView* treeView_;
    std::vector<TTreeNode*> roots_;
    int updateCount_ = 0;
};

class TTreeView : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(kv::TTreeNodes* Items READ Items WRITE SetItems)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowLines READ ShowLines WRITE SetShowLines)
    Q_PROPERTY(bool ShowRoot READ ShowRoot WRITE SetShowRoot)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
    Q_PROPERTY(kv::TImageList* Images READ Images WRITE SetImages)
    Q_PROPERTY(kv::TTVChangedEvent OnChange MEMBER OnChange)
public:
    explicit TTreeView(TComponent* AOwner);
    ~TTreeView() override;

    TTreeNodes* Items() const { return items_.get(); }
    /// Copies nothing but the texts and shape of another tree's nodes.
    void SetItems(const TTreeNodes* value);
    TTreeNode* Selected() const { return selected_; }
    /// Selects the node (nullptr: none) and fires OnChange when the selection changes.
    void SetSelected(TTreeNode* node);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    bool ShowLines() const { return showLines_; }
    void SetShowLines(bool value);
    bool ShowRoot() const { return showRoot_; }
    void SetShowRoot(bool value);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool value);
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* value);
    void FullExpand();
    void FullCollapse();

    TTVChangedEvent OnChange;

protected:
    virtual void Change(TTreeNode* node);
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ColorChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    void NodeAdded(TTreeNode* node);
    void NodeRemoving(TTreeNode* node);
    void NodeChanged(TTreeNode* node);
    void Rebuild();
    void BuildPeerItems(TTreeNode* node, void* parentItem, int index);
    void PeerSelectionChanged();

    std::unique_ptr<TTreeNodes> items_;
    TTreeNode* selected_ = nullptr;
    bool readOnly_ = false;
    bool showLines_ = true;
    bool showRoot_ = true;
    bool hideSelection_ = true;
    TImageList* images_ = nullptr;
};

} // namespace kv

KV_DECLARE_EVENT(kv::TDrawTabEvent)
KV_DECLARE_EVENT(kv::TLVSelectItemEvent)
KV_DECLARE_EVENT(kv::TLVChangeEvent)
KV_DECLARE_EVENT(kv::TLVChangingEvent)
KV_DECLARE_EVENT(kv::TLVEditingEvent)
KV_DECLARE_EVENT(kv::TLVEditedEvent)
KV_DECLARE_EVENT(kv::TLVCompareEvent)
KV_DECLARE_EVENT(kv::TLVColumnClickEvent)
KV_DECLARE_EVENT(kv::TTVChangedEvent)
