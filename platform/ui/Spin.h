#pragma once
// The spin edit: an edit for whole numbers with up and down buttons.
//
// Events: Value or Text set in code fires OnChange when the text changes; so do typing, the
// buttons and the Up and Down keys. Typing takes digits, "+", "-" and the decimal separator. Leaving the edit puts a value outside MinValue ... MaxValue
// back inside (firing OnChange).
#include "platform/ui/StdCtrls.h"

#include <string>

namespace kv {

class TSpinEdit : public TCustomEdit {
    Q_OBJECT
    Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(int Value READ Value WRITE SetValue)
    Q_PROPERTY(int Increment READ Increment WRITE SetIncrement)
    Q_PROPERTY(bool EditorEnabled READ EditorEnabled WRITE SetEditorEnabled)
    Q_PROPERTY(std::string Text READ Text WRITE SetText DESIGNABLE false)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(std::string ImeName READ ImeName WRITE SetImeName)
    Q_PROPERTY(kv::TNotifyEvent OnChange MEMBER OnChange)
public:
    /// 121 x 22, value 0, no limits, increment 1.
    explicit TSpinEdit(TComponent* AOwner);

    /// The limits; when both are equal (0 and 0 at first) there is none.
    int MinValue() const { return minValue_; }
    void SetMinValue(int value);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value);
    /// The text read as an integer (MinValue when it is none); typed values may lie outside the
    /// limits until the edit is left.
    int Value() const;
    /// Writes the value, kept inside the limits, as the text.
    void SetValue(int value);
    int Increment() const { return increment_; }
    void SetIncrement(int value) { increment_ = value; }
    /// Whether the user may type (else only the buttons and keys change the value).
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool value);
    /// The value kept inside the limits.
    int CheckValue(int value) const;
    /// Value plus (minus) Increment, as the up (down) button does.
    void StepUp();
    void StepDown();

    void DoExit() override;

protected:
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void PeerCreated() override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    /// Only digits, signs and the decimal separator (and control keys) are typed; others beep.
    void KeyPress(char& key) override;
    void BoundsChanged() override;

private:
    void PlaceButtons();

    int minValue_ = 0;
    int maxValue_ = 0;
    int increment_ = 1;
    bool editorEnabled_ = true;
};

} // namespace kv
