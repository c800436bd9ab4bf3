#include "controls/KvcEdit.h"

#include "platform/ui/Forms.h"

namespace kv {

namespace {

const bool registered = (RegisterClass<TKvEdit>(), RegisterClass<TKvBtnEdit>(),
                         RegisterClass<TKvDBEdit>(), RegisterClass<TKvBtnDBEdit>(),
                         RegisterClass<TKvComboBox>(), true);

// The form among the component's owners, nearest first.
TForm* OwnerForm(const TComponent& component)
{
    for (TComponent* owner = component.Owner(); owner; owner = owner->Owner())
        if (auto* form = qobject_cast<TForm*>(owner))
            return form;
    return nullptr;
}

} // namespace

TPoint EditLabelPlace(const TRect& control, int width, int height, TLabelPosition position,
                      int spacing)
{
    const int besideTop = control.Top + (control.Height() - height) / 2;
    switch (position) {
    case lpAbove:
        return {control.Left, control.Top - height - spacing};
    case lpBelow:
        return {control.Left, control.Bottom + spacing};
    case lpLeft:
        return {control.Left - width - spacing, besideTop};
    case lpRight:
        return {control.Right + spacing, besideTop};
    }
    return {control.Left, control.Top};
}

TRect EditButtonBounds(const TRect& control, int spacing)
{
    const int left = control.Right + spacing;
    const int size = control.Height();
    return {left, control.Top, left + size, control.Top + size};
}

void RequestLookup(TWinControl& edit, const TNotifyEvent& onDialog)
{
    if (onDialog) {
        onDialog(&edit);
        return;
    }
    if (edit.CanFocus())
        edit.SetFocus();
    if (!edit.Focused())
        return;
    if (TForm* form = OwnerForm(edit))
        SendMessage(form->Handle(), WM_KVLOOKUP, 0, reinterpret_cast<LPARAM>(&edit));
}

// ---- TLabelCompanion --------------------------------------------------------------------------

TLabelCompanion::TLabelCompanion(TWinControl& control)
    : control_(control), label_(new TLabel(&control))
{
    label_->SetName("EditLabel");
    label_->SetCaption("");
    label_->SetFocusControl(&control);
}

std::string TLabelCompanion::Caption() const
{
    return label_ ? label_->Caption() : std::string();
}

void TLabelCompanion::SetCaption(const std::string& value)
{
    if (!label_)
        return;
    label_->SetCaption(value);
    Place();
}

void TLabelCompanion::SetPosition(TLabelPosition value)
{
    position_ = value;
    Place();
}

void TLabelCompanion::SetSpacing(int value)
{
    if (value < 0)
        return;
    spacing_ = value;
    Place();
}

void TLabelCompanion::Place()
{
    if (!label_)
        return;
    const TPoint place = EditLabelPlace(control_.BoundsRect(), label_->Width(), label_->Height(),
                                        position_, spacing_);
    label_->SetBounds(place.X, place.Y, label_->Width(), label_->Height());
}

void TLabelCompanion::FollowParent()
{
    if (label_)
        label_->SetParent(control_.Parent());
}

void TLabelCompanion::FollowEnabled()
{
    if (label_)
        label_->SetEnabled(control_.Enabled());
}

void TLabelCompanion::FollowVisible()
{
    if (label_)
        label_->SetVisible(control_.Visible());
}

void TLabelCompanion::Removed(const TComponent* component)
{
    if (component == label_)
        label_ = nullptr;
}

// ---- TButtonCompanion -------------------------------------------------------------------------

TButtonCompanion::TButtonCompanion(TWinControl& control, TNotifyEvent click)
    : control_(control), button_(new TGSpeedButton(&control))
{
    button_->SetName("F2Button");
    button_->SetFlat(true);
    button_->SetGlyphIndex(glyphIndex_);
    button_->OnClick = std::move(click);
}

void TButtonCompanion::SetSpacing(int value)
{
    spacing_ = value;
    Place();
}

void TButtonCompanion::SetGlyphIndex(int value)
{
    if (!button_)
        return;
    button_->SetGlyphIndex(value);
    glyphIndex_ = value;
}

std::string TButtonCompanion::Hint() const
{
    return button_ ? button_->Hint() : std::string();
}

void TButtonCompanion::SetHint(const std::string& value)
{
    if (button_)
        button_->SetHint(value);
}

void TButtonCompanion::Place()
{
    if (button_)
        button_->SetBoundsRect(EditButtonBounds(control_.BoundsRect(), spacing_));
}

void TButtonCompanion::FollowParent()
{
    if (button_)
        button_->SetParent(control_.Parent());
}

void TButtonCompanion::FollowEnabled()
{
    if (button_)
        button_->SetEnabled(control_.Enabled());
}

void TButtonCompanion::FollowVisible()
{
    if (button_)
        button_->SetVisible(control_.Visible());
}

void TButtonCompanion::Removed(const TComponent* component)
{
    if (component == button_)
        button_ = nullptr;
}

// ---- TKvEdit ----------------------------------------------------------------------------------

TKvEdit::TKvEdit(TComponent* AOwner) : TEdit(AOwner), label_(*this) {}

// The label goes while the edit is still whole, so that it leaves the parent before the edit.
TKvEdit::~TKvEdit() { delete label_.Label(); }

void TKvEdit::SetCaption(const std::string& value) { label_.SetCaption(value); }
void TKvEdit::SetLabelPosition(TLabelPosition value) { label_.SetPosition(value); }
void TKvEdit::SetLabelSpacing(int value) { label_.SetSpacing(value); }

void TKvEdit::SetParent(TWinControl* value)
{
    TEdit::SetParent(value);
    label_.FollowParent();
}

void TKvEdit::BoundsChanged()
{
    TEdit::BoundsChanged();
    label_.Place();
}

void TKvEdit::EnabledChanged()
{
    TEdit::EnabledChanged();
    label_.FollowEnabled();
}

void TKvEdit::VisibleChanged()
{
    TEdit::VisibleChanged();
    label_.FollowVisible();
}

void TKvEdit::Notification(TComponent* component, TOperation operation)
{
    TEdit::Notification(component, operation);
    if (operation == opRemove)
        label_.Removed(component);
}

// ---- TKvBtnEdit -------------------------------------------------------------------------------

TKvBtnEdit::TKvBtnEdit(TComponent* AOwner)
    : TKvEdit(AOwner), button_(*this, TNotifyEvent(this, &TKvBtnEdit::ButtonClick))
{
}

TKvBtnEdit::~TKvBtnEdit() { delete button_.Button(); }

void TKvBtnEdit::SetParent(TWinControl* value)
{
    TKvEdit::SetParent(value);
    button_.FollowParent();
}

void TKvBtnEdit::BoundsChanged()
{
    TKvEdit::BoundsChanged();
    button_.Place();
}

void TKvBtnEdit::EnabledChanged()
{
    TKvEdit::EnabledChanged();
    button_.FollowEnabled();
}

void TKvBtnEdit::VisibleChanged()
{
    TKvEdit::VisibleChanged();
    button_.FollowVisible();
}

void TKvBtnEdit::Notification(TComponent* component, TOperation operation)
{
    TKvEdit::Notification(component, operation);
    if (operation == opRemove)
        button_.Removed(component);
}

void TKvBtnEdit::ButtonClick(TObject*) { RequestLookup(*this, OnDialog); }

// ---- TKvDBEdit --------------------------------------------------------------------------------

class TEditDataLink : public TDataLink {
public:
    explicit TEditDataLink(TKvDBEdit& edit) : edit_(edit) {}

protected:
    void ActiveChanged() override { edit_.ShowField(); }
    void RecordChanged(TField* field) override
    {
        if (!field || field == edit_.Field())
            edit_.ShowField();
    }

private:
    TKvDBEdit& edit_;
};

TKvDBEdit::TKvDBEdit(TComponent* AOwner)
    : TEdit(AOwner), label_(*this), link_(std::make_unique<TEditDataLink>(*this))
{
}

TKvDBEdit::~TKvDBEdit()
{
    link_.reset();
    delete label_.Label();
}

void TKvDBEdit::SetCaption(const std::string& value) { label_.SetCaption(value); }
void TKvDBEdit::SetLabelPosition(TLabelPosition value) { label_.SetPosition(value); }
void TKvDBEdit::SetLabelSpacing(int value) { label_.SetSpacing(value); }

TDataSource* TKvDBEdit::DataSource() const { return link_->DataSource(); }

void TKvDBEdit::SetDataSource(TDataSource* value)
{
    link_->SetDataSource(value);
    ShowField();
}

void TKvDBEdit::SetDataField(const std::string& value)
{
    dataField_ = value;
    ShowField();
}

TField* TKvDBEdit::Field() const
{
    if (!link_->Active() || dataField_.empty())
        return nullptr;
    return link_->DataSet()->FindField(dataField_);
}

void TKvDBEdit::ShowField()
{
    modified_ = false;
    const TField* field = Field();
    if (!field)
        SetText("");
    else
        SetText(Focused() ? field->Text() : field->DisplayText());
}

void TKvDBEdit::PeerTextEdited(const std::string& text)
{
    TEdit::PeerTextEdited(text);
    TField* field = Field();
    if (!field)
        return;
    try {
        field->DataSet()->Edit();
        modified_ = true;
    } catch (const Exception& error) {
        Application->ShowException(error);
        ShowField();
    }
}

void TKvDBEdit::UpdateField()
{
    TField* field = Field();
    if (!modified_ || !field)
        return;
    try {
        field->DataSet()->Edit();
        field->SetText(Text());
        ShowField();
    } catch (const Exception& error) {
        Application->ShowException(error);
    }
}

void TKvDBEdit::DoEnter()
{
    if (!modified_ && Field())
        ShowField();
    TEdit::DoEnter();
}

void TKvDBEdit::DoExit()
{
    UpdateField();
    if (!modified_ && Field())
        ShowField();
    TEdit::DoExit();
}

void TKvDBEdit::SetParent(TWinControl* value)
{
    TEdit::SetParent(value);
    label_.FollowParent();
}

void TKvDBEdit::BoundsChanged()
{
    TEdit::BoundsChanged();
    label_.Place();
}

void TKvDBEdit::EnabledChanged()
{
    TEdit::EnabledChanged();
    label_.FollowEnabled();
}

void TKvDBEdit::VisibleChanged()
{
    TEdit::VisibleChanged();
    label_.FollowVisible();
}

void TKvDBEdit::Notification(TComponent* component, TOperation operation)
{
    TEdit::Notification(component, operation);
    if (operation == opRemove)
        label_.Removed(component);
}

// ---- TKvBtnDBEdit -----------------------------------------------------------------------------

TKvBtnDBEdit::TKvBtnDBEdit(TComponent* AOwner)
    : TKvDBEdit(AOwner), button_(*this, TNotifyEvent(this, &TKvBtnDBEdit::ButtonClick))
{
}

TKvBtnDBEdit::~TKvBtnDBEdit() { delete button_.Button(); }

void TKvBtnDBEdit::SetParent(TWinControl* value)
{
    TKvDBEdit::SetParent(value);
    button_.FollowParent();
}

void TKvBtnDBEdit::BoundsChanged()
{
    TKvDBEdit::BoundsChanged();
    button_.Place();
}

void TKvBtnDBEdit::EnabledChanged()
{
    TKvDBEdit::EnabledChanged();
    button_.FollowEnabled();
}

void TKvBtnDBEdit::VisibleChanged()
{
    TKvDBEdit::VisibleChanged();
    button_.FollowVisible();
}

void TKvBtnDBEdit::Notification(TComponent* component, TOperation operation)
{
    TKvDBEdit::Notification(component, operation);
    if (operation == opRemove)
        button_.Removed(component);
}

void TKvBtnDBEdit::ButtonClick(TObject*) { RequestLookup(*this, OnDialog); }

// ---- TKvComboBox ------------------------------------------------------------------------------

TKvComboBox::TKvComboBox(TComponent* AOwner) : TComboBox(AOwner), label_(*this) {}

TKvComboBox::~TKvComboBox() { delete label_.Label(); }

void TKvComboBox::SetCaption(const std::string& value) { label_.SetCaption(value); }
void TKvComboBox::SetLabelPosition(TLabelPosition value) { label_.SetPosition(value); }
void TKvComboBox::SetLabelSpacing(int value) { label_.SetSpacing(value); }

void TKvComboBox::SetParent(TWinControl* value)
{
    TComboBox::SetParent(value);
    label_.FollowParent();
}

void TKvComboBox::BoundsChanged()
{
    TComboBox::BoundsChanged();
    label_.Place();
}

void TKvComboBox::EnabledChanged()
{
    TComboBox::EnabledChanged();
    label_.FollowEnabled();
}

void TKvComboBox::VisibleChanged()
{
    TComboBox::VisibleChanged();
    label_.FollowVisible();
}

void TKvComboBox::Notification(TComponent* component, TOperation operation)
{
    TComboBox::Notification(component, operation);
    if (operation == opRemove)
        label_.Removed(component);
}

} // namespace kv
