/*
 * Ties the animation to the window's visibility: showing starts it after the base form's own
 * handling, and hiding stops it.
 */
#include "reports/RunningWinCF.h"

namespace kv {

namespace {

const bool registered = (RegisterClass<TfrmRunningWinC>(), true);

} // namespace

TfrmRunningWinC::TfrmRunningWinC(TComponent* AOwner) : TKVForm(AOwner) {}

void TfrmRunningWinC::FormShow(TObject* Sender)
{
    TKVForm::FormShow(Sender);
    Animate1->SetActive(true);
}

void TfrmRunningWinC::FormHide(TObject*) { Animate1->SetActive(false); }

} // namespace kv
