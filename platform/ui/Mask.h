#pragma once
// The masked edit: an edit whose EditMask (platform/ui/EditMask.h tells its syntax) decides what
// each position takes, shows the literals and the blank character, and keeps the text with or
// without its literals.
//
// Events: Text or EditText set in code fires OnChange when what the edit shows changes; so does
// the user's typing. Leaving a masked edit that the user changed and left incomplete shows
// "Invalid input value.  Use escape key to abandon changes" and returns the focus (OnExit does
// not fire then); Escape in a changed masked edit restores the text it had on entering.
#include "platform/ui/EditMask.h"
#include "platform/ui/StdCtrls.h"

#include <optional>
#include <string>

namespace kv {

/// An edit text that does not fill its mask.
class EDBEditError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EDBEditError"; }
};

/// A masked edit; TMaskEdit publishes it.
class TCustomMaskEdit : public TCustomEdit {
    Q_OBJECT
public:
    explicit TCustomMaskEdit(TComponent* AOwner);

    /// The mask ("body;keep-literals;blank"); empty for none. The characters typed so far are
    /// laid into the new mask.
    std::string EditMask() const { return masked_.Mask().Source(); }
    void SetEditMask(const std::string& value);
    bool IsMasked() const { return masked_.Mask().IsMasked(); }
    /// The text kept: with or without the literals as the mask says (blanks as spaces).
    std::string Text() const;
    void SetText(const std::string& value) override;
    /// The text shown: literals and blank characters included.
    std::string EditText() const;
    void SetEditText(const std::string& value);
    /// What the edit shows when it is empty: the literals and blanks of the mask ("" without).
    std::string EmptyEditText() const { return masked_.Mask().EmptyEditText(); }
    /// Raises EDBEditError when a required position is not filled, putting the caret there.
    void ValidateEdit();
    /// Whether the user changed the text since it was last set in code.
    bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }

    void DoEnter() override;
    void DoExit() override;
    /// Escape, when the user changed a masked text: it restores the text instead of reaching
    /// the form's cancel button.
    bool WantsKey(uint16_t key, TShiftState shift) const override;

protected:
    void Change() override;
    void TextChanged() override;
    void PeerCreated() override;
    void PeerTextEdited(const std::string& text) override;
    bool PeerEvent(QEvent* event) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;

private:
    /// Shows the edit text on the peer with the caret at caret (or where it was).
    void PushToPeer(std::optional<std::size_t> caret = std::nullopt);
    /// After a change of the edit text: the model's text follows, OnChange fires when it shows.
    void EditTextChanged(const std::string& before, bool byUser);
    bool HandleKey(QEvent* event);

    MaskedText masked_;
    bool syncing_ = false;
    bool modified_ = false;
    bool reEntering_ = false; // the focus comes back after a refused exit
    std::string textOnEnter_;
};

class TMaskEdit : public TCustomMaskEdit {
    Q_OBJECT
    Q_PROPERTY(std::string EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(std::string Text READ Text WRITE SetText)
    Q_PROPERTY(std::string EditText READ EditText WRITE SetEditText DESIGNABLE false)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(kv::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(char PasswordChar READ PasswordChar WRITE SetPasswordChar)
    Q_PROPERTY(std::string ImeName READ ImeName WRITE SetImeName)
    Q_PROPERTY(kv::TNotifyEvent OnChange MEMBER OnChange)
public:
    explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};

} // namespace kv
