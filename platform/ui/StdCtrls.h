#pragma once
// The standard controls: label, edit, memo, combo box, list box, check box, radio button,
// button and group box. Which events a change fires follows the original platform (the events
// table of tests/platform/ui/stdctrls holds each control to it):
//   TEdit/TMemo   Text or Lines set in code fires OnChange; typing fires OnChange.
//   TComboBox     ItemIndex or Text set in code fires nothing; the user's pick fires OnClick
//                 then OnSelect (OnChange instead when OnSelect is unassigned); typing fires
//                 OnChange.
//   TListBox      ItemIndex set in code fires nothing; the user's pick fires OnClick.
//   TCheckBox     Checked or State set in code fires OnClick when the state changes; a click
//                 toggles (unchecked, grayed when AllowGrayed, checked) and fires OnClick.
//   TRadioButton  Checked set to true in code unchecks the sibling radio buttons and fires
//                 OnClick; set to false fires nothing; a click on an unchecked one checks it.
//   TButton       Click() and a click fire OnClick and hand ModalResult to the form.
// Nothing fires while the control is being read from a form description.
#include "platform/ui/Controls.h"
#include "platform/ui/Strings.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

namespace StdCtrlsTypes {
Q_NAMESPACE

enum TTextLayout { tlTop, tlCenter, tlBottom };
Q_ENUM_NS(TTextLayout)

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
Q_ENUM_NS(TEditCharCase)

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
Q_ENUM_NS(TScrollStyle)

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
Q_ENUM_NS(TComboBoxStyle)

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
Q_ENUM_NS(TListBoxStyle)

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
Q_ENUM_NS(TCheckBoxState)

/// How an owner-drawn item is to be drawn.
enum TOwnerDrawStateItem {
    odSelected = 0x1,
    odGrayed = 0x2,
    odDisabled = 0x4,
    odChecked = 0x8,
    odFocused = 0x10,
    odComboBoxEdit = 0x1000,
};
Q_DECLARE_FLAGS(TOwnerDrawState, TOwnerDrawStateItem)
Q_FLAG_NS(TOwnerDrawState)

} // namespace StdCtrlsTypes
using namespace StdCtrlsTypes;

class TCanvas;

/// Draws item Index of Control in Rect on the control's Canvas.
using TDrawItemEvent = TEvent<TWinControl*, int, TRect, TOwnerDrawState>;
/// Asks the height of item Index of an owner-drawn variable list.
using TMeasureItemEvent = TEvent<TWinControl*, int, int&>;

/// The caption without its accelerator marks ("&Open" -> "Open", "&&" -> "&").
std::string StripAccelChars(const std::string& caption);

/// A caption. With FocusControl, the caption's accelerator ("&N") focuses that control.
class TLabel : public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ GetText WRITE SetText)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(kv::TWinControl* FocusControl READ FocusControl WRITE SetFocusControl)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(kv::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(kv::TTextLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
public:
    explicit TLabel(TComponent* AOwner);

    std::string Caption() const { return GetText(); }
    void SetCaption(const std::string& value) { SetText(value); }
    /// While true the label takes the size of its text.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    TWinControl* FocusControl() const { return focusControl_; }
    virtual void SetFocusControl(TWinControl* value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    /// Whether "&" marks the accelerator (else it shows as it is).
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool value);

protected:
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;
    void TextChanged() override;
    void FontChanged() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

private:
    void ApplyToPeer();
    void AdjustBounds();

    bool autoSize_ = true;
    TWinControl* focusControl_ = nullptr;
    bool transparent_ = false;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
};

/// A one-line edit; TEdit publishes it, the masked edit derives from it.
class TCustomEdit : public TWinControl {
    Q_OBJECT
public:
    explicit TCustomEdit(TComponent* AOwner);

    std::string Text() const { return GetText(); }
    /// Sets the text (in the letter case of CharCase); OnChange fires when it differs.
    void SetText(const std::string& value) override;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    /// The most characters the user may type; 0 is no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int value);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase value);
    /// A character shown instead of each typed one ('\0': the text shows).
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char value);
    std::string ImeName() const { return imeName_; }
    void SetImeName(const std::string& value) { imeName_ = value; }

    /// The caret position and the selection, in characters.
    int SelStart();
    void SetSelStart(int value);
    int SelLength();
    void SetSelLength(int value);
    std::string SelText();
    void SelectAll();
    void Clear() { SetText(""); }

    TNotifyEvent OnChange;

protected:
    /// Fires OnChange.
    virtual void Change();
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;
    /// The peer shows the new text; OnChange fires.
    void TextChanged() override;
    /// The user's edit arrived: the model takes the peer's text.
    virtual void PeerTextEdited(const std::string& text);
    /// The text as the peer shows it (the case rule applied).
    std::string CasedText(const std::string& text) const;

private:
    bool readOnly_ = false;
    int maxLength_ = 0;
    TEditCharCase charCase_ = ecNormal;
    char passwordChar_ = '\0';
    std::string imeName_;
};

class TEdit : public TCustomEdit {
    Q_OBJECT
    Q_PROPERTY(std::string Text READ Text WRITE SetText)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(kv::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(char PasswordChar READ PasswordChar WRITE SetPasswordChar)
    Q_PROPERTY(std::string ImeName READ ImeName WRITE SetImeName)
    Q_PROPERTY(kv::TNotifyEvent OnChange MEMBER OnChange)
public:
    explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

class TMemo;

/// A memo's lines, read from and written to its text.
class TMemoStrings : public TStrings {
    Q_OBJECT
public:
    explicit TMemoStrings(TMemo& memo) : memo_(memo) {}
    std::string Get(int index) const override;
    int GetCount() const override;
    void Put(int index, const std::string& text) override;
    void Insert(int index, const std::string& text) override;
    void Delete(int index) override;
    void Clear() override;

protected:
    void SetUpdateState(bool updating) override;

private:
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);
    TMemo& memo_;
    bool updating_ = false;
    // The text while an update is open; the memo takes it at EndUpdate.
    std::string pendingText_;
};

/// A multi-line edit. Text joins the lines with CR LF.
class TMemo : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(std::string Text READ Text WRITE SetText DESIGNABLE false)
    Q_PROPERTY(kv::TStrings* Lines READ Lines WRITE SetLines)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(kv::TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE SetWantReturns)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE SetWantTabs)
    Q_PROPERTY(std::string ImeName READ ImeName WRITE SetImeName)
    Q_PROPERTY(kv::TNotifyEvent OnChange MEMBER OnChange)
public:
    explicit TMemo(TComponent* AOwner);
    ~TMemo() override;

    std::string Text() const { return GetText(); }
    /// Sets the text (lines split at CR LF, CR or LF); OnChange fires when it differs.
    void SetText(const std::string& value) override;
    TStrings* Lines() const { return lines_.get(); }
    void SetLines(const TStrings* value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    /// Whether Enter breaks the line (else it is the form's dialog key).
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool value) { wantReturns_ = value; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool value) { wantTabs_ = value; }
    std::string ImeName() const { return imeName_; }
    void SetImeName(const std::string& value) { imeName_ = value; }

    /// The caret: X the character in its line, Y the line, both from 0.
    TPoint CaretPos();
    /// Puts the caret at character X of line Y.
    void SetCaretPos(const TPoint& value);

    bool WantsKey(uint16_t key, TShiftState shift) const override;

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    /// The peer shows the new text; OnChange fires.
    void TextChanged() override;
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;

private:
    friend class TMemoStrings;
    void ApplyOptionsToPeer();

    std::unique_ptr<TMemoStrings> lines_;
    bool readOnly_ = false;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    std::string imeName_;
};

class TCustomComboBox;
class TCustomListBox;

/// One change of a control's items, for the control to mirror: the line at Index inserted,
/// deleted or given a new text, or any number of changes at once (Reset).
struct TItemsChange {
    enum Kind { Inserted, Deleted, Replaced, Reset };
    Kind What = Reset;
    int Index = -1;

    /// Whether a mirror of the items holding mirrored entries follows by making this change
    /// alone: it held as many as the items did before the change (count is the number after).
    /// Never for a Reset.
    bool Follows(int mirrored, int count) const;
};

/// The items of a control that mirrors them (a combo or list box on its peer, a radio group in
/// its buttons), kept by the model.
class TItemStrings : public TStrings {
    Q_OBJECT
public:
    /// Calls back into the owning control after each change; the changes made during an update
    /// come as one Reset when it ends.
    explicit TItemStrings(std::function<void(const TItemsChange&)> changed) : changed_(std::move(changed)) {}
    std::string Get(int index) const override;
    int GetCount() const override;
    void Put(int index, const std::string& text) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void Insert(int index, const std::string& text) override;
    void Delete(int index) override;
    void Clear() override;

protected:
    void SetUpdateState(bool updating) override;

private:
    void CheckIndex(int index) const;
    void Changed(TItemsChange change);

    struct Item {
        std::string Text;
        TObject* Object = nullptr;
    };
    std::vector<Item> items_;
    std::function<void(const TItemsChange&)> changed_;
    bool updating_ = false;
    bool changedWhileUpdating_ = false;
};

/// A combo box; TComboBox publishes it.
class TCustomComboBox : public TWinControl {
    Q_OBJECT
public:
    explicit TCustomComboBox(TComponent* AOwner);
    ~TCustomComboBox() override;

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle value);
    TStrings* Items() const { return items_.get(); }
    void SetItems(const TStrings* value);
    /// The selected item, -1 for none. Setting it fires nothing.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int value);
    /// The edit text, or the selected item's. In the list styles, setting it selects the item
    /// with that text (or none). Fires nothing.
    std::string Text() const { return GetText(); }
    void SetText(const std::string& value) override;
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int value);
    /// The height of owner-drawn items.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int value);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int value);
    std::string ImeName() const { return imeName_; }
    void SetImeName(const std::string& value) { imeName_ = value; }
    bool DroppedDown();
    void SetDroppedDown(bool value);
    /// The canvas owner-drawn items are drawn on (in OnDrawItem).
    TCanvas& Canvas() { return *canvas_; }

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    /// Draws an owner-drawn item: OnDrawItem when assigned, else the item's text.
    virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);
    /// The height of an owner-drawn item (OnMeasureItem for the variable style).
    virtual int MeasureItem(int index);

protected:
    virtual void Change();
    /// The user picked an item: OnClick, then OnSelect (or OnChange when it is unassigned).
    virtual void Select();
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;
    bool WantsKey(uint16_t key, TShiftState shift) const override;
    /// Applies the ItemIndex or Text read before the items (descriptions store them first).
    void Loaded() override;

private:
    void ItemsChanged(const TItemsChange& change);
    /// Mirrors the change on the peer's items, all of them for a Reset.
    void PushItemsToPeer(const TItemsChange& change = {});
    void PushSelectionToPeer();
    bool Editable() const { return style_ == csDropDown || style_ == csSimple; }
    bool OwnerDrawn() const { return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable; }

    TComboBoxStyle style_ = csDropDown;
    std::unique_ptr<TItemStrings> items_;
    int itemIndex_ = -1;
    int readItemIndex_ = -1;
    std::string readText_;
    int dropDownCount_ = 8;
    int itemHeight_ = 16;
    int maxLength_ = 0;
    std::string imeName_;
    std::unique_ptr<TCanvas> canvas_;
};

class TComboBox : public TCustomComboBox {
    Q_OBJECT
    Q_PROPERTY(kv::TComboBoxStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(kv::TStrings* Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(std::string Text READ Text WRITE SetText)
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(std::string ImeName READ ImeName WRITE SetImeName)
    Q_PROPERTY(kv::TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(kv::TNotifyEvent OnSelect MEMBER OnSelect)
    Q_PROPERTY(kv::TDrawItemEvent OnDrawItem MEMBER OnDrawItem)
    Q_PROPERTY(kv::TMeasureItemEvent OnMeasureItem MEMBER OnMeasureItem)
public:
    explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

/// A list box; TListBox publishes it.
class TCustomListBox : public TWinControl {
    Q_OBJECT
public:
    explicit TCustomListBox(TComponent* AOwner);
    ~TCustomListBox() override;

    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle value);
    TStrings* Items() const { return items_.get(); }
    void SetItems(const TStrings* value);
    /// The focused (single selection: the selected) item, -1 for none. Setting it fires nothing.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int value);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool value);
    /// Whether item index is selected; raises EStringListError out of range.
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    int SelCount() const;
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int value);
    std::string ImeName() const { return imeName_; }
    void SetImeName(const std::string& value) { imeName_ = value; }
    void Clear() { items_->Clear(); }
    TCanvas& Canvas() { return *canvas_; }

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    /// Draws an owner-drawn item: OnDrawItem when assigned, else the item's text.
    virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);
    virtual int MeasureItem(int index);

protected:
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;

private:
    void ItemsChanged(const TItemsChange& change);
    /// Mirrors the change on the peer's items, all of them for a Reset, and the selection.
    void PushItemsToPeer(const TItemsChange& change = {});
    void PushSelectionToPeer();
    void PeerSelectionChanged();

    TListBoxStyle style_ = lbStandard;
    std::unique_ptr<TItemStrings> items_;
    int itemIndex_ = -1;
    bool multiSelect_ = false;
    std::vector<bool> selected_;
    int itemHeight_ = 16;
    std::string imeName_;
    std::unique_ptr<TCanvas> canvas_;
};

class TListBox : public TCustomListBox {
    Q_OBJECT
    Q_PROPERTY(kv::TListBoxStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(kv::TStrings* Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex DESIGNABLE false)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(std::string ImeName READ ImeName WRITE SetImeName)
    Q_PROPERTY(kv::TDrawItemEvent OnDrawItem MEMBER OnDrawItem)
    Q_PROPERTY(kv::TMeasureItemEvent OnMeasureItem MEMBER OnMeasureItem)
public:
    explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

/// A check box: unchecked, checked or (with AllowGrayed) grayed.
class TCheckBox : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ GetText WRITE SetText)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(kv::TCheckBoxState State READ State WRITE SetState)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
    Q_PROPERTY(kv::TAlignment Alignment READ Alignment WRITE SetAlignment)
public:
    explicit TCheckBox(TComponent* AOwner);

    bool Checked() const { return state_ == cbChecked; }
    void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return state_; }
    /// Sets the state; fires OnClick when it changes.
    void SetState(TCheckBoxState value);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool value);
    /// taRightJustify (the default): box left, caption right; taLeftJustify: the other way.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);

protected:
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;
    void TextChanged() override;

private:
    void ApplyToPeer();

    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

/// A radio button; checking one unchecks the radio buttons beside it (same parent).
class TRadioButton : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ GetText WRITE SetText)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(kv::TAlignment Alignment READ Alignment WRITE SetAlignment)
public:
    explicit TRadioButton(TComponent* AOwner);

    bool Checked() const { return checked_; }
    /// Checking unchecks the siblings and fires OnClick; unchecking fires nothing. The button
    /// is a tab stop exactly while checked.
    void SetChecked(bool value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);

protected:
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;
    void TextChanged() override;

private:
    void ApplyToPeer();

    bool checked_ = false;
    TAlignment alignment_ = taRightJustify;
};

/// A push button. Default buttons answer Enter, Cancel buttons Escape.
class TButton : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ GetText WRITE SetText)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
public:
    explicit TButton(TComponent* AOwner);

    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    bool Default() const { return default_; }
    void SetDefault(bool value);
    /// What the form's ModalResult becomes when the button is clicked.
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int value) { modalResult_ = value; }

    /// Clicks the button: the form takes ModalResult, then OnClick fires.
    Q_INVOKABLE void Click() override;

    bool DialogKey(uint16_t key, TShiftState shift) override;

protected:
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;
    void TextChanged() override;

private:
    bool cancel_ = false;
    bool default_ = false;
    int modalResult_ = 0;
};

/// A framed group of controls with a caption, drawn as the platform draws it: the inside flat in
/// Color, an etched frame whose top line runs through the middle of the caption.
class TGroupBox : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ GetText WRITE SetText)
public:
    explicit TGroupBox(TComponent* AOwner);

protected:
    void Paint() override;
    void TextChanged() override;
    /// The caption's line and the frame are not part of the aligned area.
    void AdjustClientRect(TRect& rect) const override;
};

} // namespace kv

Q_DECLARE_OPERATORS_FOR_FLAGS(kv::TOwnerDrawState)
KV_DECLARE_EVENT(kv::TDrawItemEvent)
KV_DECLARE_EVENT(kv::TMeasureItemEvent)
