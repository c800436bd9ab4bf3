/*
 * Answers the late-bound AS_GetRecords call by running the provider function stored under the
 * lower-cased name and trimming its packet to the requested count.
 */
#include "platform/ui/Provider.h"

#include "platform/os/StrUtils.h"

namespace kv {

namespace {

// The places of the provider call's arguments.
enum TGetRecordsArg { argProviderName, argCount, argRecsOut, argOptions, argCommandText, argParams, argOwnerData,
                      // The last entry is no argument: it comes out as 7, the argument count given
                      // to AddMethod.
                      GetRecordsArgCount };

} // namespace

TRemoteDataModule::TRemoteDataModule(std::string source) : DispatchObject(std::move(source))
{
    AddMethod("AS_GetRecords", &TRemoteDataModule::getRecords, GetRecordsArgCount);
}

void TRemoteDataModule::ExportProvider(const std::string& name, TProviderRecords records)
{
    providers_[LowerCase(name)] = std::move(records);
}

Variant TRemoteDataModule::getRecords(std::vector<Variant>& args)
{
    const std::string name = VarToStr(args[argProviderName]);
    const auto provider = providers_.find(LowerCase(name));
    if (provider == providers_.end())
        throw EDatabaseError("The provider \"" + name + "\" is not exported");
    if (!VarToStr(args[argCommandText]).empty())
        throw EDatabaseError("The provider \"" + name + "\" does not take a command text");
    const int count = args[argCount].AsInteger();
    if (count < -1)
        throw EDatabaseError("The provider \"" + name + "\" cannot return " + std::to_string(count) + " records");
    TDataPacket packet = provider->second();
    // With five records, count 2 keeps the first two, count 0 none, and count 9 or -1 all five.
    if (count >= 0 && packet.Records.size() > static_cast<std::size_t>(count))
        packet.Records.resize(static_cast<std::size_t>(count));
    // Taken after the cut, so it matches the packet returned.
    args[argRecsOut] = static_cast<int>(packet.Records.size());
    return MakeDataPacket(packet);
}

} // namespace kv
