#pragma once
// A double of the report application server: job requests, their failure reason and status,
// the user's rights, and the saved condition plans with their provider "pvdConSave". It answers
// from fields the test sets and records every call (FakeObject). Texts are answered as wide
// strings, as automation servers do.
#include "tests/fakes/FakeObject.h"

#include "platform/ui/DB.h"

#include <map>
#include <string>
#include <vector>

namespace kvtest {

class FakeReportServer : public FakeObject {
public:
    FakeReportServer();

    /// What Request(conditions) and Request1(conditions, computer) answer: the job number, or
    /// "ERROR" for a refused request.
    std::string JobNumber = "00000001";
    /// ErrorDescript's answer.
    std::string ErrorText;
    /// GetPower([database, user, program, ""])'s answer: the user's rights array.
    kv::Variant Power;
    /// SQLType's answer.
    int SqlType = 1;
    /// SignReportView(job, user, company, culture)'s answer: the web report link's signature, or
    /// "" for a job the server does not sign.
    std::string ViewSignature = "5ea1";

    /// A saved plan, one record of the provider "pvdConSave".
    struct Plan {
        std::string Name;       // NCONDITION
        std::string Creator;    // CREATOR
        std::string Programme;  // PROGRAMME
        std::string Structure;  // SCONDITION
        std::string Values;     // VCONDITION
        std::string CreateDate; // CREATE_DATE
        friend bool operator==(const Plan&, const Plan&) = default;
    };
    /// The plans the server keeps. InsertConTable([name, user, date, program, structure, values,
    /// replace]) adds one, or replaces the one of the same key (name, user, program) when replace
    /// is true and answers "The plan already exists" when it is false; DeleteConTable([name, user,
    /// program]) removes one and ChangeConName(old key, new key) renames one (both answer empty
    /// also when no plan has the key); LoadTable([user, program]) chooses the plans
    /// AS_GetRecords("pvdConSave", ...) answers, none before the first LoadTable.
    std::vector<Plan> Plans;

    /// Makes InsertConTable, DeleteConTable or ChangeConName answer text and change nothing;
    /// an empty text lets the operation work again.
    void Refuse(const std::string& operation, const std::string& text);

    /// The provider's records for the plans of one user and program, in the order kept.
    kv::TDataPacket PlanRecords(const std::string& user, const std::string& programme) const;

private:
    kv::Variant InsertPlan(const kv::Variant& request);
    kv::Variant DeletePlan(const kv::Variant& key);
    kv::Variant RenamePlan(const kv::Variant& oldKey, const kv::Variant& newKey);
    kv::Variant Records(std::vector<kv::Variant>& args) const;
    // The plan of that key ([name, user, program]); Plans.end() when there is none.
    std::vector<Plan>::iterator FindPlan(const kv::Variant& key);
    // The refusal text of the operation, or nothing.
    const std::string* Refusal(const std::string& operation) const;

    std::map<std::string, std::string> refusals_; // by lower-case operation name
    bool planListChosen_ = false;
    std::string chosenUser_;
    std::string chosenProgramme_;
};

} // namespace kvtest
