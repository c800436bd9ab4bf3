// The module library WKOR52C: its one entry point hands a host a new controller of the class
// the controller unit registered; the library's start registers the work-order cost analysis
// screen as the form the controller creates.
#include "module/DLLRPCtrller.h"
#include "reports/WKOR52CF.h"

namespace {

const bool formClassRegistered = (kv::frmBaseGeneClass = kv::FormClass<kv::TfrmWKOR52>, true);

} // namespace

extern "C" __attribute__((visibility("default"))) kv::TDLLBaseController* GetController()
{
    if (!kv::DLLControllerClass)
        throw kv::Exception("KVC DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
    return kv::DLLControllerClass();
}
