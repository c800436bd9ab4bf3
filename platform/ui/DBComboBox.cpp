/*
 * Keeps a combo box and one field of the current record in step. Link notifications and property
 * changes lead to ShowField, which puts the field's text into the box and clears modified_. Typing
 * sets modified_ and DoExit then writes the text, while a pick is written at once; both go through
 * WriteField, which ends in ShowField again.
 */
#include "platform/ui/DBComboBox.h"

#include "platform/ui/Forms.h"

namespace kv {

namespace {

const bool registered = (RegisterClass<TwwDBComboBox>(), true);

} // namespace

class TComboDataLink : public TDataLink {
public:
    explicit TComboDataLink(TwwDBCustomComboBox& combo) : combo_(&combo) {}
    /// Stops telling the combo box, which is going away.
    void Silence() { combo_ = nullptr; }

protected:
    void ActiveChanged() override
    {
        if (combo_)
            combo_->ShowField();
    }
    void RecordChanged(TField* field) override
    {
        // A null field means the whole record may differ. Changes to other fields are ignored so
        // that they do not wipe typed text.
        if (combo_ && (!field || field == combo_->Field()))
            combo_->ShowField();
    }

private:
    TwwDBCustomComboBox* combo_;
};

TwwDBCustomComboBox::TwwDBCustomComboBox(TComponent* AOwner)
    : TCustomComboBox(AOwner), link_(std::make_unique<TComboDataLink>(*this))
{
}

TwwDBCustomComboBox::~TwwDBCustomComboBox()
{
    link_->Silence();
}

TDataSource* TwwDBCustomComboBox::DataSource() const { return link_->DataSource(); }

void TwwDBCustomComboBox::SetDataSource(TDataSource* value)
{
    link_->SetDataSource(value);
    ShowField();
}

void TwwDBCustomComboBox::SetDataField(const std::string& value)
{
    dataField_ = value;
    ShowField();
}

TField* TwwDBCustomComboBox::Field() const
{
    if (!link_->Active() || dataField_.empty())
        return nullptr;
    return link_->DataSet()->FindField(dataField_);
}

std::string TwwDBCustomComboBox::FieldToShown(const std::string& fieldText) const { return fieldText; }

std::string TwwDBCustomComboBox::ShownToField(const std::string& shownText) const { return shownText; }

void TwwDBCustomComboBox::ShowField()
{
    if (ComponentState().testFlag(csLoading))
        return;
    modified_ = false;
    const TField* field = Field();
    const std::string text = field ? FieldToShown(Focused() ? field->Text() : field->DisplayText()) : std::string();
    // With items A and B and the text C, index is -1: the list styles select nothing, the editable
    // ones show C.
    const int index = Items()->IndexOf(text);
    SetItemIndex(index);
    if (index < 0 && (Style() == csDropDown || Style() == csSimple))
        SetText(text);
}

bool TwwDBCustomComboBox::WriteField()
{
    TField* field = Field();
    if (!field)
        return true;
    try {
        field->DataSet()->Edit();
        field->SetText(ShownToField(Text()));
        // Clears modified_ and shows the value as the field now gives it. An exception skips this,
        // so modified_ and the typed text survive.
        ShowField();
        return true;
    } catch (const Exception& error) {
        Application->ShowException(error);
        return false;
    }
}

void TwwDBCustomComboBox::Select()
{
    if (Field()) {
        modified_ = true;
        WriteField();
    }
    // The base may call Change for a pick; picking_ stops that from starting another edit for a
    // value already written.
    picking_ = true;
    TCustomComboBox::Select();
    picking_ = false;
}

void TwwDBCustomComboBox::Change()
{
    TField* field = Field();
    if (field && !picking_) {
        try {
            field->DataSet()->Edit();
            modified_ = true;
        } catch (const Exception& error) {
            Application->ShowException(error);
            ShowField();
        }
    }
    TCustomComboBox::Change();
}

void TwwDBCustomComboBox::DoEnter()
{
    if (!modified_ && Field())
        ShowField();
    TCustomComboBox::DoEnter();
}

void TwwDBCustomComboBox::DoExit()
{
    if (modified_)
        WriteField();
    // Tested again because WriteField clears modified_ on success; a refused text stays in the
    // box.
    if (!modified_ && Field())
        ShowField();
    TCustomComboBox::DoExit();
}

void TwwDBCustomComboBox::Loaded()
{
    TCustomComboBox::Loaded();
    if (Field())
        ShowField();
}

} // namespace kv
