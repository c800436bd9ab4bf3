// The manager's server library: the registry names it for "VarlenWorkCenter.Manager"
//
//     [HKEY_CLASSES_ROOT\VarlenWorkCenter.Manager\InprocServer32]
//     @="/opt/kv/erp/VarlenWorkCenter.so"
//
// and the runtime asks it for the class through its entry point.
#include "erp/manager/Manager.h"
#include "platform/ole/ComObj.h"

KV_EXPORT_OLE_CLASSES(registrar)
{
    registrar.Register("VarlenWorkCenter.Manager", [] { return std::make_shared<kv::erp::TWorkCenterManager>(); });
}
