#pragma once
// TKvBtnDBCombo: a data-aware lookup combo box with a button of its own. The field named
// DataField of DataSource holds a code; the combo box shows its description: Items are the
// descriptions, Values the codes in the same order. A code without a description selects no
// item (the editable styles show the code itself), and a text that is no item goes to the field
// as it is. Otherwise it shows and writes the field
// like TwwDBComboBox (platform/ui/DBComboBox.h), in the drop-down list style at first.
//
// The button, "Button", is a speed button the combo box owns and keeps beside its right edge,
// as tall as itself and square; it takes the combo box's parent, enabled and visible state. It
// starts without a picture: the form sets its Glyph and NumGlyphs (a description writes
// "Button.Glyph.Data" and "Button.NumGlyphs"). A click on it fires OnButtonClick with the combo
// box as sender.
#include "controls/KvcEdit.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DBComboBox.h"

#include <memory>
#include <string>

namespace kv {

/// The button a TKvBtnDBCombo owns, made and forgotten like the family's companions.
class TComboButtonCompanion : public TCompanion<TSpeedButton> {
public:
    /// Makes the button "Button" owned by control; a click on it runs click.
    TComboButtonCompanion(TWinControl& control, TNotifyEvent click);

    /// The button; nullptr once it has been freed.
    TSpeedButton* Button() const { return companion_; }
    /// Places the button at the control's right edge (EditButtonBounds with no spacing).
    void Place();
};

class TKvBtnDBCombo : public TWithCompanion<TwwDBCustomComboBox, TComboButtonCompanion> {
    Q_OBJECT
    Q_PROPERTY(kv::TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(std::string DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(kv::TComboBoxStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(kv::TStrings* Items READ Items WRITE SetItems)
    Q_PROPERTY(kv::TStrings* Values READ Values WRITE SetValues)
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(kv::TSpeedButton* Button READ Button)
    Q_PROPERTY(kv::TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(kv::TNotifyEvent OnSelect MEMBER OnSelect)
    Q_PROPERTY(kv::TNotifyEvent OnButtonClick MEMBER OnButtonClick)
public:
    explicit TKvBtnDBCombo(TComponent* AOwner);
    // The button goes while the combo box is still whole, so that it leaves the parent first.
    ~TKvBtnDBCombo() override;

    /// The codes the items stand for, line by line; changing them shows the field anew.
    TStrings* Values() const { return values_.get(); }
    void SetValues(const TStrings* value);
    /// The button "Button"; nullptr once it has been freed.
    TSpeedButton* Button() const { return companion_.Button(); }

    TNotifyEvent OnButtonClick;

protected:
    std::string FieldToShown(const std::string& fieldText) const override;
    std::string ShownToField(const std::string& shownText) const override;

private:
    void ButtonClick(TObject*);
    void ValuesChanged(TObject*) { ShowField(); }

    std::unique_ptr<TStringList> values_;
};

} // namespace kv
