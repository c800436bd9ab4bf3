/*
 * Passes the form's life events to the host: the DoForm methods and DoHostEvent drop any sender
 * and hand a fixed code to the virtual DoEvent, the one place OnEvent is called.
 */
#include "module/DLLBaseCtrller.h"

namespace kv {

TDLLBaseController::~TDLLBaseController() = default;

void TDLLBaseController::DoFormCreate()
{
    DoEvent(evFormCreate);
}

void TDLLBaseController::DoFormShow(TObject*)
{
    DoEvent(evFormShow);
}

void TDLLBaseController::DoFormHide(TObject*)
{
    DoEvent(evFormHide);
}

void TDLLBaseController::DoFormDestroy(TObject*)
{
    DoEvent(evFormDestroy);
}

void TDLLBaseController::DoHostEvent()
{
    DoEvent(evHostEvent);
}

void TDLLBaseController::DoEvent(std::int32_t code)
{
    if (OnEvent)
        OnEvent(code, this);
}

void TDLLBaseController::Reserved() {}

} // namespace kv
