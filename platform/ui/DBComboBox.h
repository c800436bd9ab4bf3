#pragma once
// The data-aware combo box of the data-aware control pack: a combo box that shows the field
// named DataField of DataSource's current record and writes the user's choice back to it.
//
// It is a combo box (TCustomComboBox) in every other respect: Items, ItemIndex, Style, Text and
// the events follow TComboBox (ItemIndex or Text set in code fires nothing; the user's pick
// fires OnClick, then OnSelect, or OnChange when OnSelect is unassigned; typing fires
// OnChange). Showing the field's value fires nothing either.
//
// Showing: the field's text (its display text while the combo box is not focused) goes in as
// Text; in the list styles the item with that text is selected, or none. It is shown anew when
// the data set opens, closes or moves, when the field's value changes and when DataSource or
// DataField change; without a field (no data source, a closed data set, no field of that name)
// the combo box is emptied and then keeps what the user does like a plain one.
//
// Writing: typing puts the data set into edit mode and the text goes to the field when the focus
// leaves the combo box; the user's pick goes to the field at once, before the pick's events fire.
// A text the field refuses is reported and stays in the combo box.
#include "platform/ui/DB.h"
#include "platform/ui/StdCtrls.h"

#include <memory>
#include <string>

namespace kv {

class TComboDataLink;

class TwwDBCustomComboBox : public TCustomComboBox {
    Q_OBJECT
public:
    explicit TwwDBCustomComboBox(TComponent* AOwner);
    ~TwwDBCustomComboBox() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    const std::string& DataField() const { return dataField_; }
    void SetDataField(const std::string& value);
    /// The field shown: DataField of the open data set behind DataSource; nullptr while there
    /// is none.
    TField* Field() const;

    void DoEnter() override;
    /// Writes typed text to the field first.
    void DoExit() override;

protected:
    /// The text shown for a field text, and the field text written for a shown text: the same
    /// text in the base; descendants that show something else for a value override both.
    virtual std::string FieldToShown(const std::string& fieldText) const;
    virtual std::string ShownToField(const std::string& shownText) const;

    void Select() override;
    void Change() override;
    /// Shows the field once the description is read (the reader binds DataSource late); without
    /// a field the items and index read stay.
    void Loaded() override;

    /// Shows the field's value, forgetting what the user typed.
    void ShowField();

private:
    friend class TComboDataLink;
    /// Writes the shown text to the field; false when the field refused it.
    bool WriteField();

    std::unique_ptr<TComboDataLink> link_;
    std::string dataField_;
    bool modified_ = false;
    bool picking_ = false;
};

class TwwDBComboBox : public TwwDBCustomComboBox {
    Q_OBJECT
    Q_PROPERTY(kv::TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(std::string DataField READ DataField WRITE SetDataField)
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
    explicit TwwDBComboBox(TComponent* AOwner) : TwwDBCustomComboBox(AOwner) {}
};

} // namespace kv
