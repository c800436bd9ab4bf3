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
#include <utility>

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

/// A control that a member of the family owns and keeps beside itself: it takes the member's
/// parent, enabled and visible state, and is forgotten when it is freed first.
template <class T>
class TCompanion {
public:
    /// Gives the companion the control's parent, enabled or visible state.
    void FollowParent()
    {
        if (companion_)
            companion_->SetParent(control_.Parent());
    }
    void FollowEnabled()
    {
        if (companion_)
            companion_->SetEnabled(control_.Enabled());
    }
    void FollowVisible()
    {
        if (companion_)
            companion_->SetVisible(control_.Visible());
    }
    /// Forgets the companion when it is the component going away.
    void Removed(const TComponent* component)
    {
        if (component == companion_)
            companion_ = nullptr;
    }

protected:
    TCompanion(TWinControl& control, T* companion) : control_(control), companion_(companion) {}

    TWinControl& control_;
    T* companion_;
};

/// The caption label a control of the family owns: made with the control, freed with it, and
/// forgotten when it is freed first.
class TLabelCompanion : public TCompanion<TLabel> {
public:
    /// Makes the label "EditLabel", owned by control, empty, with control as its focus control.
    explicit TLabelCompanion(TWinControl& control);

    /// The label; nullptr once it has been freed.
    TLabel* Label() const { return companion_; }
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

private:
    TLabelPosition position_ = lpLeft;
    int spacing_ = 4;
};

/// The lookup button a button variant owns ("F2Button": flat, glyph 8 at creation), made and
/// forgotten like the label.
class TButtonCompanion : public TCompanion<TGSpeedButton> {
public:
    /// Makes the button owned by control; a click on it runs click.
    TButtonCompanion(TWinControl& control, TNotifyEvent click);

    /// The button; nullptr once it has been freed.
    TGSpeedButton* Button() const { return companion_; }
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

private:
    int spacing_ = 2;
    int glyphIndex_ = 8;
};

/// Base kept in step with a companion control: the companion takes the control's parent when it
/// gets one and its enabled and visible state when those change, is placed again whenever the
/// control's bounds change, and is forgotten when it is freed first.
template <class Base, class Companion>
class TWithCompanion : public Base {
public:
    template <typename... Args>
    explicit TWithCompanion(TComponent* AOwner, Args&&... args)
        : Base(AOwner), companion_(*this, std::forward<Args>(args)...)
    {
    }

    void SetParent(TWinControl* value) override
    {
        Base::SetParent(value);
        companion_.FollowParent();
    }

protected:
    void BoundsChanged() override
    {
        Base::BoundsChanged();
        companion_.Place();
    }
    void EnabledChanged() override
    {
        Base::EnabledChanged();
        companion_.FollowEnabled();
    }
    void VisibleChanged() override
    {
        Base::VisibleChanged();
        companion_.FollowVisible();
    }
    void Notification(TComponent* component, TOperation operation) override
    {
        Base::Notification(component, operation);
        if (operation == opRemove)
            companion_.Removed(component);
    }

    Companion companion_;
};

/// A control of the family: Base with the caption label "EditLabel".
template <class Base>
class TLabelled : public TWithCompanion<Base, TLabelCompanion> {
public:
    explicit TLabelled(TComponent* AOwner) : TWithCompanion<Base, TLabelCompanion>(AOwner) {}
    // The label goes while the control is still whole, so that it leaves the parent before it.
    ~TLabelled() override { delete this->companion_.Label(); }

    /// The label "EditLabel"; nullptr once it has been freed.
    TLabel* EditLabel() const { return this->companion_.Label(); }
    std::string Caption() const { return this->companion_.Caption(); }
    /// Sets the label's caption and places the label.
    void SetCaption(const std::string& value) { this->companion_.SetCaption(value); }
    TLabelPosition LabelPosition() const { return this->companion_.Position(); }
    void SetLabelPosition(TLabelPosition value) { this->companion_.SetPosition(value); }
    int LabelSpacing() const { return this->companion_.Spacing(); }
    /// Values below 0 are ignored.
    void SetLabelSpacing(int value) { this->companion_.SetSpacing(value); }
};

/// A button variant: a labelled Base with the lookup button "F2Button", placed after the label.
/// Its click fires OnDialog or sends the lookup request (RequestLookup).
template <class Base>
class TWithLookupButton : public TWithCompanion<Base, TButtonCompanion> {
public:
    explicit TWithLookupButton(TComponent* AOwner)
        : TWithCompanion<Base, TButtonCompanion>(AOwner, TNotifyEvent(this, &TWithLookupButton::ButtonClick))
    {
    }
    ~TWithLookupButton() override { delete this->companion_.Button(); }

    /// The button "F2Button"; nullptr once it has been freed.
    TGSpeedButton* F2Button() const { return this->companion_.Button(); }
    int ButtonSpacing() const { return this->companion_.Spacing(); }
    void SetButtonSpacing(int value) { this->companion_.SetSpacing(value); }
    int GlyphIndex() const { return this->companion_.GlyphIndex(); }
    void SetGlyphIndex(int value) { this->companion_.SetGlyphIndex(value); }
    std::string ButtonHint() const { return this->companion_.Hint(); }
    void SetButtonHint(const std::string& value) { this->companion_.SetHint(value); }

    /// Fired by the button instead of the lookup request, with the edit as sender.
    TNotifyEvent OnDialog;

private:
    void ButtonClick(TObject*) { RequestLookup(*this, OnDialog); }
};

/// An edit with a caption label.
class TKvEdit : public TLabelled<TEdit> {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(kv::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
public:
    explicit TKvEdit(TComponent* AOwner);
};

/// A labelled edit with a lookup button.
class TKvBtnEdit : public TWithLookupButton<TKvEdit> {
    Q_OBJECT
    Q_PROPERTY(int ButtonSpacing READ ButtonSpacing WRITE SetButtonSpacing)
    Q_PROPERTY(int GlyphIndex READ GlyphIndex WRITE SetGlyphIndex)
    Q_PROPERTY(std::string ButtonHint READ ButtonHint WRITE SetButtonHint)
    Q_PROPERTY(kv::TNotifyEvent OnDialog MEMBER OnDialog)
public:
    explicit TKvBtnEdit(TComponent* AOwner);
};

class TEditDataLink;

/// A data-aware edit with a caption label. It shows the field's display text, or its edit text
/// while focused, and shows it anew when the data set opens, closes or moves, or the field's
/// value changes. What the user types puts the data set into edit mode and goes to the field when
/// the focus leaves the edit; a cancelled edit shows the field's value again. Losing the field
/// (no data source, a closed data set, no field of that name) empties the text; without one
/// the edit keeps what the user types like a plain edit.
class TKvDBEdit : public TLabelled<TEdit> {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(kv::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    Q_PROPERTY(kv::TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(std::string DataField READ DataField WRITE SetDataField)
public:
    explicit TKvDBEdit(TComponent* AOwner);
    ~TKvDBEdit() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    const std::string& DataField() const { return dataField_; }
    void SetDataField(const std::string& value);
    /// The field shown: DataField of the open data set behind DataSource; nullptr while there
    /// is none.
    TField* Field() const;

    void DoEnter() override;
    /// Writes what the user typed to the field first; a text the field refuses is reported
    /// and stays in the edit.
    void DoExit() override;

protected:
    void PeerTextEdited(const std::string& text) override;

private:
    friend class TEditDataLink;
    /// Shows the field's text, forgetting what the user typed.
    void ShowField();
    /// Writes what the user typed to the field.
    void UpdateField();

    std::unique_ptr<TEditDataLink> link_;
    std::string dataField_;
    bool modified_ = false;
};

/// A data-aware labelled edit with a lookup button.
class TKvBtnDBEdit : public TWithLookupButton<TKvDBEdit> {
    Q_OBJECT
    Q_PROPERTY(int ButtonSpacing READ ButtonSpacing WRITE SetButtonSpacing)
    Q_PROPERTY(int GlyphIndex READ GlyphIndex WRITE SetGlyphIndex)
    Q_PROPERTY(std::string ButtonHint READ ButtonHint WRITE SetButtonHint)
    Q_PROPERTY(kv::TNotifyEvent OnDialog MEMBER OnDialog)
public:
    explicit TKvBtnDBEdit(TComponent* AOwner);
};

/// A combo box with a caption label.
class TKvComboBox : public TLabelled<TComboBox> {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(kv::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
public:
    explicit TKvComboBox(TComponent* AOwner);
};

} // namespace kv
