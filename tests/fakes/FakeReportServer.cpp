/*
 * Answers the report server's operations from public fields and a list of saved plans, so a test
 * sets a field and sees it in the next call. Plan changes first look for a refusal text, then find
 * the plan by its key and report the outcome as text, empty meaning success. Listing takes two
 * calls: LoadTable stores a user and programme, and AS_GetRecords then packs the plans that match
 * them.
 */
#include "tests/fakes/FakeReportServer.h"

#include "platform/os/StrUtils.h"

#include <algorithm>

namespace kvtest {

FakeReportServer::FakeReportServer() : FakeObject("ReportCounterS.dmReportCounter")
{
    // The lambdas capture this and read the fields when called, so a test may change JobNumber,
    // Power and the others after construction.
    Answer("Request", [this](std::vector<kv::Variant>&) { return WideText(JobNumber); }, 1);
    Answer("Request1", [this](std::vector<kv::Variant>&) { return WideText(JobNumber); }, 2);
    Answer("ErrorDescript", [this](std::vector<kv::Variant>&) { return WideText(ErrorText); }, 0);
    Answer("UpdateStatus1", [](std::vector<kv::Variant>&) {}, 3);
    Answer("GetPower", [this](std::vector<kv::Variant>&) { return Power; }, 1);
    Answer("SQLType", [this](std::vector<kv::Variant>&) { return kv::Variant(SqlType); }, 0);
    Answer("SignReportView", [this](std::vector<kv::Variant>&) { return WideText(ViewSignature); }, 4);
    Answer("InsertConTable", [this](std::vector<kv::Variant>& args) { return InsertPlan(args[0]); }, 1);
    Answer("DeleteConTable", [this](std::vector<kv::Variant>& args) { return DeletePlan(args[0]); }, 1);
    Answer("ChangeConName", [this](std::vector<kv::Variant>& args) { return RenamePlan(args[0], args[1]); }, 2);
    // A short key is accepted: missing parts become empty strings, and the choice still counts as
    // made. Each call replaces the previous choice.
    Answer("LoadTable", [this](std::vector<kv::Variant>& args) {
        const std::vector<std::string> key = KeyTexts(args[0]);
        planListChosen_ = true;
        chosenUser_ = key.size() > 0 ? key[0] : std::string();
        chosenProgramme_ = key.size() > 1 ? key[1] : std::string();
    }, 1);
    Answer("AS_GetRecords", [this](std::vector<kv::Variant>& args) { return Records(args); }, 7);
}

void FakeReportServer::Refuse(const std::string& operation, const std::string& text)
{
    if (text.empty())
        refusals_.erase(kv::LowerCase(operation));
    else
        refusals_[kv::LowerCase(operation)] = text;
}

const std::string* FakeReportServer::Refusal(const std::string& operation) const
{
    // The pointer refers into refusals_, so it holds only until that entry is erased. Callers copy
    // the text at once.
    const auto found = refusals_.find(kv::LowerCase(operation));
    return found == refusals_.end() ? nullptr : &found->second;
}

std::vector<FakeReportServer::Plan>::iterator FakeReportServer::FindPlan(const kv::Variant& key)
{
    const std::vector<std::string> texts = KeyTexts(key);
    // A key with fewer than three parts matches nothing, and this check keeps the indexing below
    // in range.
    if (texts.size() < 3)
        return Plans.end();
    // Names are compared exactly here, case included, unlike operation names. The iterator is
    // valid only until Plans is next changed in size.
    return std::find_if(Plans.begin(), Plans.end(), [&](const Plan& plan) {
        return plan.Name == texts[0] && plan.Creator == texts[1] && plan.Programme == texts[2];
    });
}

kv::Variant FakeReportServer::InsertPlan(const kv::Variant& request)
{
    if (const std::string* refusal = Refusal("InsertConTable"))
        return WideText(*refusal);
    // The request carries the date at index 2, but Plan keeps it last, so the indices run 0, 1, 3,
    // 4, 5, 2. With "20240105" at index 2 and "WKOR52" at index 3, Programme becomes "WKOR52" and
    // CreateDate "20240105".
    const Plan plan{kv::VarToStr(request[0]), kv::VarToStr(request[1]), kv::VarToStr(request[3]),
                    kv::VarToStr(request[4]), kv::VarToStr(request[5]), kv::VarToStr(request[2])};
    // The lookup key is rebuilt without the date, because FindPlan expects name, user and program
    // at indices 0 to 2.
    const auto existing = FindPlan(kv::VarArrayOf({request[0], request[1], request[3]}));
    // The replace flag at index 6 is read only when the key is already taken. A replaced plan
    // keeps its position in the list but takes all new values, the date included.
    if (existing == Plans.end())
        Plans.push_back(plan);
    else if (request[6].AsBoolean())
        *existing = plan;
    else
        return WideText("The plan already exists");
    return WideText("");
}

kv::Variant FakeReportServer::DeletePlan(const kv::Variant& key)
{
    if (const std::string* refusal = Refusal("DeleteConTable"))
        return WideText(*refusal);
    const auto plan = FindPlan(key);
    if (plan != Plans.end())
        Plans.erase(plan);
    return WideText("");
}

kv::Variant FakeReportServer::RenamePlan(const kv::Variant& oldKey, const kv::Variant& newKey)
{
    if (const std::string* refusal = Refusal("ChangeConName"))
        return WideText(*refusal);
    const auto plan = FindPlan(oldKey);
    // Only the first element of newKey is used, so the plan's creator and programme stay as they
    // were.
    if (plan != Plans.end())
        plan->Name = kv::VarToStr(newKey[0]);
    return WideText("");
}

kv::TDataPacket FakeReportServer::PlanRecords(const std::string& user, const std::string& programme) const
{
    kv::TDataPacket packet{{{"NCONDITION", kv::ftString, 40},
                            {"CREATOR", kv::ftString, 20},
                            {"PROGRAMME", kv::ftString, 10},
                            {"SCONDITION", kv::ftMemo, 0},
                            {"VCONDITION", kv::ftMemo, 0},
                            {"CREATE_DATE", kv::ftString, 8}},
                           {}};
    for (const Plan& plan : Plans)
        if (plan.Creator == user && plan.Programme == programme)
            packet.Records.push_back({kv::Variant(plan.Name), kv::Variant(plan.Creator),
                                      kv::Variant(plan.Programme), kv::Variant(plan.Structure),
                                      kv::Variant(plan.Values), kv::Variant(plan.CreateDate)});
    return packet;
}

// AS_GetRecords(ProviderName, Count, var RecsOut, Options, CommandText, var Params, var OwnerData)
kv::Variant FakeReportServer::Records(std::vector<kv::Variant>& args) const
{
    const std::string provider = kv::VarToStr(args[0]);
    if (!kv::SameText(provider, "pvdConSave"))
        throw kv::Exception("Unknown provider " + provider);
    kv::TDataPacket packet = PlanRecords(chosenUser_, chosenProgramme_);
    // The packet keeps its field definitions when the records are dropped, so a caller still gets
    // the columns before a first LoadTable.
    if (!planListChosen_)
        packet.Records.clear();
    // The third argument is an output: the record count is written back into the caller's vector,
    // after the clearing above so that it agrees with the packet.
    args[2] = static_cast<int>(packet.Records.size());
    return kv::MakeDataPacket(packet);
}

} // namespace kvtest
