// The queue manager library: the one class it serves.
#include "erp/queuemanager/QueueManager.h"
#include "platform/ole/ComObj.h"

KV_EXPORT_OLE_CLASSES(registrar)
{
    registrar.Register(kv::queuemanager::QueueManagerProgId,
                       [] { return std::make_shared<kv::queuemanager::TQueueManager>(); });
}
