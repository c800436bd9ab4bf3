// The module library WKOR52C: its one entry point hands a host a new controller of the class
// the controller unit registered.
#include "module/DLLRPCtrller.h"

extern "C" __attribute__((visibility("default"))) kv::TDLLBaseController* GetController()
{
    if (!kv::DLLControllerClass)
        throw kv::Exception("KVC DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
    return kv::DLLControllerClass();
}
