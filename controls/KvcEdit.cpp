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
    : TCompanion(control, new TLabel(&control))
{
    companion_->SetName("EditLabel");
    companion_->SetCaption("");
    companion_->SetFocusControl(&control);
}

std::string TLabelCompanion::Caption() const
{
    return companion_ ? companion_->Caption() : std::string();
}

void TLabelCompanion::SetCaption(const std::string& value)
{
    if (!companion_)
        return;
    companion_->SetCaption(value);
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
    if (!companion_)
        return;
    const TPoint place = EditLabelPlace(control_.BoundsRect(), companion_->Width(), companion_->Height(),
                                        position_, spacing_);
    companion_->SetBounds(place.X, place.Y, companion_->Width(), companion_->Height());
}

// ---- TButtonCompanion -------------------------------------------------------------------------

TButtonCompanion::TButtonCompanion(TWinControl& control, TNotifyEvent click)
    : TCompanion(control, new TGSpeedButton(&control))
{
    companion_->SetName("F2Button");
    companion_->SetFlat(true);
    companion_->SetGlyphIndex(glyphIndex_);
    companion_->OnClick = std::move(click);
}

void TButtonCompanion::SetSpacing(int value)
{
    spacing_ = value;
    Place();
}

void TButtonCompanion::SetGlyphIndex(int value)
{
    if (!companion_)
        return;
    companion_->SetGlyphIndex(value);
    glyphIndex_ = value;
}

std::string TButtonCompanion::Hint() const
{
    return companion_ ? companion_->Hint() : std::string();
}

void TButtonCompanion::SetHint(const std::string& value)
{
    if (companion_)
        companion_->SetHint(value);
}

void TButtonCompanion::Place()
{
    if (companion_)
        companion_->SetBoundsRect(EditButtonBounds(control_.BoundsRect(), spacing_));
}

// ---- The family -------------------------------------------------------------------------------

TKvEdit::TKvEdit(TComponent* AOwner) : TLabelled<TEdit>(AOwner) {}

TKvBtnEdit::TKvBtnEdit(TComponent* AOwner) : TWithLookupButton<TKvEdit>(AOwner) {}

TKvBtnDBEdit::TKvBtnDBEdit(TComponent* AOwner) : TWithLookupButton<TKvDBEdit>(AOwner) {}

TKvComboBox::TKvComboBox(TComponent* AOwner) : TLabelled<TComboBox>(AOwner) {}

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
    : TLabelled<TEdit>(AOwner), link_(std::make_unique<TEditDataLink>(*this))
{
}

TKvDBEdit::~TKvDBEdit() = default;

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
    TLabelled<TEdit>::PeerTextEdited(text);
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
    TLabelled<TEdit>::DoEnter();
}

void TKvDBEdit::DoExit()
{
    UpdateField();
    if (!modified_ && Field())
        ShowField();
    TLabelled<TEdit>::DoExit();
}

} // namespace kv
