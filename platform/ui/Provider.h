#pragma once
// The application server's side of the provider call a client data set makes (DB.h): a
// late-bound object that exports providers by name and answers AS_GetRecords from them.
//
//     class PlanServer : public TRemoteDataModule {
//     public:
//         PlanServer() : TRemoteDataModule("Demo.PlanServer") {
//             ExportProvider("pvdConSave", [this] { return plans(); });
//         }
//     };
//
// AS_GetRecords(ProviderName, Count, var RecsOut, Options, CommandText, var Params, var OwnerData)
// asks the provider for its data packet each time, so a client data set that reopens sees the
// records as they are then. Count -1 returns every record, Count n >= 0 the first n; RecsOut
// becomes the number returned. Provider names compare case-insensitively. A provider runs its
// own query: a call with a command text raises, as does an unknown provider name.
#include "platform/ole/Dispatch.h"
#include "platform/ui/DB.h"

#include <functional>
#include <map>
#include <string>

namespace kv {

/// A late-bound application server whose providers feed client data sets.
class TRemoteDataModule : public DispatchObject {
public:
    /// The data packet a provider gives at the moment it is asked.
    using TProviderRecords = std::function<TDataPacket()>;

protected:
    /// Source names the server in the errors it raises.
    explicit TRemoteDataModule(std::string source);

    /// Exports a provider under name, replacing an earlier one of that name.
    void ExportProvider(const std::string& name, TProviderRecords records);

private:
    Variant getRecords(std::vector<Variant>& args);

    std::map<std::string, TProviderRecords> providers_; // by lower-case name
};

} // namespace kv
