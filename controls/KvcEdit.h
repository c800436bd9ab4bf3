#pragma once
// The labelled edit family: edits and a combo box that own their caption label, named
// "EditLabel", and in the button variants a lookup button, named "F2Button", and keep them
// beside themselves. The companions take the control's parent when it gets one and its enabled
// and visible state when those change; every change of the control's bounds places them again
// (the label first, then the button).
//
// The button of a button variant asks for a lookup: it fires OnDialog when that is assigned;
// otherwise it focuses the edit and sends the form owning the edit the lookup request
// (WM_KVLOOKUP, 1034: wParam 0, lParam the edit), which the form treats as F2 pressed in it.
//
// The data-aware members show the field named DataField of DataSource's current record and
// write what the user typed back to it.
#include "controls/F2Button.h"
#include "platform/ui/DB.h"
#include "platform/ui/StdCtrls.h"

#include <memory>
#include <string>

namespace kv {

namespace KvcEditTypes {
Q_NAMESPACE

/// The side of the control on which its caption label stands.
enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };
Q_ENUM_NS(TLabelPosition)

} // namespace KvcEditTypes
using namespace KvcEditTypes;

/// Where a label of width by height goes beside a control with the given bounds: above or
/// below it at its left edge, or left or right of it centred vertically (half the difference
/// of the heights, truncated toward zero), spacing pixels away. Nothing is clamped: a label may come out at negative
/// coordinates.
TPoint EditLabelPlace(const TRect& control, int width, int height, TLabelPosition position,
                      int spacing);

/// The bounds of a lookup button beside a control: spacing pixels to its right, as tall as the
/// control and square.
TRect EditButtonBounds(const TRect& control, int spacing);

/// Sends the form owning edit (the nearest form among its owners) the lookup request
/// WM_KVLOOKUP after focusing the edit, unless onDialog is assigned: then only onDialog fires,
/// with the edit as sender. Nothing is sent when the edit cannot take the focus or does not
/// have it afterwards, or when no form owns it.
void RequestLookup(TWinControl& edit, const TNotifyEvent& onDialog);

/// The caption label a control of the family owns: made with the control, freed with it, and
/// forgotten when it is freed first.
class TLabelCompanion {
public:
    /// Makes the label "EditLabel", owned by control, empty, with control as its focus control.
    explicit TLabelCompanion(TWinControl& control);

    /// The label; nullptr once it has been freed.
    TLabel* Label() const { return label_; }
    /// The label's caption; empty without a label, where writing does nothing.
    std::string Caption() const;
    void SetCaption(const std::string& value);
    TLabelPosition Position() const { return position_; }
    void SetPosition(TLabelPosition value);
    int Spacing() const { return spacing_; }
    /// Takes values of 0 or more; a negative one is ignored.
    void SetSpacing(int value);

    /// Places the label beside the control (EditLabelPlace); it keeps its own size.
    void Place();
    /// Gives the label the control's parent, enabled or visible state.
    void FollowParent();
    void FollowEnabled();
    void FollowVisible();
    /// Forgets the label when it is the component going away.
    void Removed(const TComponent* component);

private:
    TWinControl& control_;
    TLabel* label_;
    TLabelPosition position_ = lpLeft;
    int spacing_ = 4;
};

/// The lookup button a button variant owns ("F2Button": flat, glyph 8 at creation), made and
/// forgotten like the label.
class TButtonCompanion {
public:
    /// Makes the button owned by control; a click on it runs click.
    TButtonCompanion(TWinControl& control, TNotifyEvent click);

    TGSpeedButton* Button() const { return button_; }
    int Spacing() const { return spacing_; }
    /// Stores the spacing and places the button.
    void SetSpacing(int value);
    int GlyphIndex() const { return glyphIndex_; }
    /// Gives the button that glyph; stored only while the button exists.
    void SetGlyphIndex(int value);
    /// The button's hint; empty without a button, where writing does nothing.
    std::string Hint() const;
    void SetHint(const std::string& value);

    /// Places the button beside the control (EditButtonBounds).
    void Place();
    void FollowParent();
    void FollowEnabled();
    void FollowVisible();
    void Removed(const TComponent* component);

private:
    TWinControl& control_;
    TGSpeedButton* button_;
    int spacing_ = 2;
    int glyphIndex_ = 8;
};

/// An edit with a caption label.
class TKvEdit : public TEdit {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(kv::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
public:
    explicit TKvEdit(TComponent* AOwner);
    ~TKvEdit() override;

    /// The label "EditLabel"; nullptr once it has been freed.
    TLabel* EditLabel() const { return label_.Label(); }
    std::string Caption() const { return label_.Caption(); }
    /// Sets the label's caption and places the label.
    void SetCaption(const std::string& value);
    TLabelPosition LabelPosition() const { return label_.Position(); }
    void SetLabelPosition(TLabelPosition value);
    int LabelSpacing() const { return label_.Spacing(); }
    /// Values below 0 are ignored.
    void SetLabelSpacing(int value);

    void SetParent(TWinControl* value) override;

protected:
    void BoundsChanged() override;
    void EnabledChanged() override;
    void VisibleChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TLabelCompanion label_;
};

/// A labelled edit with a lookup button.
class TKvBtnEdit : public TKvEdit {
    Q_OBJECT
    Q_PROPERTY(int ButtonSpacing READ ButtonSpacing WRITE SetButtonSpacing)
    Q_PROPERTY(int GlyphIndex READ GlyphIndex WRITE SetGlyphIndex)
    Q_PROPERTY(std::string ButtonHint READ ButtonHint WRITE SetButtonHint)
    Q_PROPERTY(kv::TNotifyEvent OnDialog MEMBER OnDialog)
public:
    explicit TKvBtnEdit(TComponent* AOwner);
    ~TKvBtnEdit() override;

    /// The button "F2Button"; nullptr once it has been freed.
    TGSpeedButton* F2Button() const { return button_.Button(); }
    int ButtonSpacing() const { return button_.Spacing(); }
    void SetButtonSpacing(int value) { button_.SetSpacing(value); }
    int GlyphIndex() const { return button_.GlyphIndex(); }
    void SetGlyphIndex(int value) { button_.SetGlyphIndex(value); }
    std::string ButtonHint() const { return button_.Hint(); }
    void SetButtonHint(const std::string& value) { button_.SetHint(value); }

    void SetParent(TWinControl* value) override;

    /// Fired by the button instead of the lookup request, with the edit as sender.
    TNotifyEvent OnDialog;

protected:
    void BoundsChanged() override;
    void EnabledChanged() override;
    void VisibleChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void ButtonClick(TObject* Sender);

    TButtonCompanion button_;
};

class TEditDataLink;

/// A data-aware edit with a caption label. It shows the field's display text, or its edit text
/// while focused, and shows it anew when the data set opens, closes or moves, or the field's
/// value changes. What the user types puts the data set into edit mode and goes to the field when
/// the focus leaves the edit; a cancelled edit shows the field's value again. Losing the field
/// (no data source, a closed data set, no field of that name) empties the text; without one
/// the edit keeps what the user types like a plain edit.
class TKvDBEdit : public TEdit {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(kv::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    Q_PROPERTY(kv::TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(std::string DataField READ DataField WRITE SetDataField)
public:
    explicit TKvDBEdit(TComponent* AOwner);
    ~TKvDBEdit() override;

    TLabel* EditLabel() const { return label_.Label(); }
    std::string Caption() const { return label_.Caption(); }
    void SetCaption(const std::string& value);
    TLabelPosition LabelPosition() const { return label_.Position(); }
    void SetLabelPosition(TLabelPosition value);
    int LabelSpacing() const { return label_.Spacing(); }
    void SetLabelSpacing(int value);

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    const std::string& DataField() const { return dataField_; }
    void SetDataField(const std::string& value);
    /// The field shown: DataField of the open data set behind DataSource; nullptr while there
    /// is none.
    TField* Field() const;

    void SetParent(TWinControl* value) override;
    void DoEnter() override;
    /// Writes what the user typed to the field first; a text the field refuses is reported
    /// and stays in the edit.
    void DoExit() override;

protected:
    void BoundsChanged() override;
    void EnabledChanged() override;
    void VisibleChanged() override;
    void Notification(TComponent* component, TOperation operation) override;
    void PeerTextEdited(const std::string& text) override;

private:
    friend class TEditDataLink;
    /// Shows the field's text, forgetting what the user typed.
    void ShowField();
    /// Writes what the user typed to the field.
    void UpdateField();

    TLabelCompanion label_;
    std::unique_ptr<TEditDataLink> link_;
    std::string dataField_;
    bool modified_ = false;
};

/// A data-aware labelled edit with a lookup button.
class TKvBtnDBEdit : public TKvDBEdit {
    Q_OBJECT
    Q_PROPERTY(int ButtonSpacing READ ButtonSpacing WRITE SetButtonSpacing)
    Q_PROPERTY(int GlyphIndex READ GlyphIndex WRITE SetGlyphIndex)
    Q_PROPERTY(std::string ButtonHint READ ButtonHint WRITE SetButtonHint)
    Q_PROPERTY(kv::TNotifyEvent OnDialog MEMBER OnDialog)
public:
    explicit TKvBtnDBEdit(TComponent* AOwner);
    ~TKvBtnDBEdit() override;

    TGSpeedButton* F2Button() const { return button_.Button(); }
    int ButtonSpacing() const { return button_.Spacing(); }
    void SetButtonSpacing(int value) { button_.SetSpacing(value); }
    int GlyphIndex() const { return button_.GlyphIndex(); }
    void SetGlyphIndex(int value) { button_.SetGlyphIndex(value); }
    std::string ButtonHint() const { return button_.Hint(); }
    void SetButtonHint(const std::string& value) { button_.SetHint(value); }

    void SetParent(TWinControl* value) override;

    TNotifyEvent OnDialog;

protected:
    void BoundsChanged() override;
    void EnabledChanged() override;
    void VisibleChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void ButtonClick(TObject* Sender);

    TButtonCompanion button_;
};

/// A combo box with a caption label.
class TKvComboBox : public TComboBox {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(kv::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
public:
    explicit TKvComboBox(TComponent* AOwner);
    ~TKvComboBox() override;

    TLabel* EditLabel() const { return label_.Label(); }
    std::string Caption() const { return label_.Caption(); }
    void SetCaption(const std::string& value);
    TLabelPosition LabelPosition() const { return label_.Position(); }
    void SetLabelPosition(TLabelPosition value);
    int LabelSpacing() const { return label_.Spacing(); }
    void SetLabelSpacing(int value);

    void SetParent(TWinControl* value) override;

protected:
    void BoundsChanged() override;
    void EnabledChanged() override;
    void VisibleChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TLabelCompanion label_;
};

} // namespace kv
