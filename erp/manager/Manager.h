#pragma once
// "VarlenWorkCenter.Manager", the work-centre manager that clients reach by ProgID:
//
//     GetMessage(kind, number) -> the message text in the client's interface language
//         (UICodePage 936 Simplified Chinese, 950 Traditional, 437 English), the Simplified
//         Chinese text when that language has none
//     CallHelp([subsystem, number]) -> true once the help page is opened (Help.h)
//     Com_Counter, Com_Validator, Com_F2Window -> the counter, the validator and the lookup
//         window, one of each per manager, sharing its database connection
//     GetFileList([file name, ...]) -> the file information text (FileList.h)
//
// Where the databases are comes from the installation's server configuration
// (erp/common/InstallationDatabase.h).
#include "erp/manager/Session.h"
#include "platform/ole/Dispatch.h"

namespace kv::erp {

class TWorkCenterManager : public DispatchObject {
public:
    TWorkCenterManager();

private:
    Variant GetMessage(std::vector<Variant>& args);
    Variant CallHelp(std::vector<Variant>& args);
    Variant GetFileList(std::vector<Variant>& args);

    TSessionPtr session_;
    DispatchPtr counter_;
    DispatchPtr validator_;
    DispatchPtr lookupWindow_;
};

} // namespace kv::erp
