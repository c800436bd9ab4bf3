#pragma once
// TfrmKVDialog: the base of the module's small dialogs. A dialog border, client 394 by 322, the
// form defaults of TKVForm. When it is created it converts its texts for the interface and
// takes the caption of the form owning it, so that a dialog reads as part of its owner.
//
// Keys, through the form's key preview:
//   * Enter moves the focus to the next control, unless a memo or a grid (or a grid's in-place
//     editor) has the focus, which keep Enter for themselves; like every dialog key, Enter
//     first goes to a default button when the dialog has one;
//   * F2, F3 and F4 call LookupF2, LookupF3 and LookupF4 with the key and the focused control.
// The in-house messages WM_KVLOOKUP ($040A), $040B and $040C, with the control in LParam, call
// the same operations with the key codes of F2, F3 and F4 (113, 114, 115).
#include "forms/KVForm.h"

#include <cstdint>

namespace kv {

/// The in-house lookup messages of F3 and F4, beside WM_KVLOOKUP of F2.
inline constexpr unsigned WM_KVLOOKUP_F3 = WM_USER + 11;
inline constexpr unsigned WM_KVLOOKUP_F4 = WM_USER + 12;

class TfrmKVDialog : public TKVForm {
    Q_OBJECT
public:
    explicit TfrmKVDialog(TComponent* AOwner);

    /// The lookups of F2, F3 and F4 for control (nullptr when nothing has the focus); the base
    /// does nothing.
    virtual void LookupF2(std::uint16_t key, TWinControl* control);
    virtual void LookupF3(std::uint16_t key, TWinControl* control);
    virtual void LookupF4(std::uint16_t key, TWinControl* control);

    /// Converts the texts and takes the owner's caption (see the top).
    Q_INVOKABLE void FormCreate(kv::TObject* Sender) override;
    Q_INVOKABLE void FormKeyDown(kv::TObject* Sender, std::uint16_t& Key, kv::TShiftState Shift);

protected:
    void WndProc(TMessage& message) override;

private:
    /// Runs the lookup of the key (F2, F3 or F4) for control; false for any other key.
    bool Lookup(std::uint16_t key, TWinControl* control);
};

} // namespace kv
