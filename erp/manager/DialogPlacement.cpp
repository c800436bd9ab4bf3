/*
 * Resolves a window handle to a form and puts the dialog's middle on that form's middle, or on the
 * screen's when no form is found.
 */
#include "erp/manager/DialogPlacement.h"

namespace kv::erp {

void PlaceOver(TForm& dialog, HWND owner)
{
    const TWinControl* control = owner != 0 ? TWinControl::FindControl(owner) : nullptr;
    const TForm* form = control ? (control->IsForm() ? static_cast<const TForm*>(control) : GetParentForm(control)) : nullptr;
    if (!form) {
        dialog.SetPosition(poScreenCenter);
        return;
    }
    // A 400 wide dialog over a 1000 wide form at Left 100 lands at 100 + 300 = 400.
    dialog.SetPosition(poDesigned);
    dialog.SetBounds(form->Left() + (form->Width() - dialog.Width()) / 2,
                     form->Top() + (form->Height() - dialog.Height()) / 2, dialog.Width(), dialog.Height());
}

} // namespace kv::erp
