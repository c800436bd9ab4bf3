// The browser object's library: the one class it serves, opening pages in the user's browser.
#include "erp/browser/BrowserApplication.h"
#include "platform/ole/ComObj.h"

KV_EXPORT_OLE_CLASSES(registrar)
{
    registrar.Register(kv::browser::BrowserProgId, [] { return std::make_shared<kv::browser::TBrowserApplication>(); });
}
