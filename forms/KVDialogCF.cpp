/*
 * Brings typed function keys and in-house messages together in Lookup, which picks one of three
 * virtual operations for a derived dialog to override. The key handler and the window procedure
 * differ only in where the control comes from: the focus or the message.
 */
#include "forms/KVDialogCF.h"

#include "controls/F2Button.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

namespace kv {

namespace {

const bool registered = (RegisterClass<TfrmKVDialog>(), true);

// Controls that keep Enter for themselves: a new line, or the grid's own move.
bool KeepsEnter(const TWinControl* control)
{
    return qobject_cast<const TMemo*>(control) || qobject_cast<const TCustomGrid*>(control);
}

} // namespace

TfrmKVDialog::TfrmKVDialog(TComponent* AOwner) : TKVForm(AOwner) {}

// Even with these empty bodies Lookup returns true, so the key is used up in a dialog that
// overrides nothing.
void TfrmKVDialog::LookupF2(std::uint16_t, TWinControl*) {}
void TfrmKVDialog::LookupF3(std::uint16_t, TWinControl*) {}
void TfrmKVDialog::LookupF4(std::uint16_t, TWinControl*) {}

void TfrmKVDialog::FormCreate(TObject* Sender)
{
    TKVForm::FormCreate(Sender);
    ConvertCaptions();
    // Without an owning form the dialog keeps its own converted caption.
    if (auto* owner = qobject_cast<TForm*>(Owner()))
        SetCaption(owner->Caption());
}

void TfrmKVDialog::FormKeyDown(TObject*, std::uint16_t& Key, TShiftState)
{
    TWinControl* active = ActiveControl();
    if (Key == VK_RETURN) {
        // Returning with Key unchanged lets the control receive the Enter.
        if (!active || KeepsEnter(active))
            return;
        Key = 0;
        SelectNext(active, true, true);
        return;
    }
    if (Lookup(Key, active))
        Key = 0;
}

bool TfrmKVDialog::Lookup(std::uint16_t key, TWinControl* control)
{
    switch (key) {
    case VK_F2: LookupF2(key, control); return true;
    case VK_F3: LookupF3(key, control); return true;
    case VK_F4: LookupF4(key, control); return true;
    default: return false;
    }
}

void TfrmKVDialog::WndProc(TMessage& message)
{
    // LParam is a control only in the three lookup messages; for others the pointer goes unused.
    const auto control = reinterpret_cast<TWinControl*>(message.LParam);
    switch (message.Msg) {
    case WM_KVLOOKUP: Lookup(VK_F2, control); return;
    case WM_KVLOOKUP_F3: Lookup(VK_F3, control); return;
    case WM_KVLOOKUP_F4: Lookup(VK_F4, control); return;
    default: TKVForm::WndProc(message);
    }
}

} // namespace kv
