#pragma once
// Saved condition plans (GENES): one named set of control values per user and program, kept for
// the condition form's plan list. The key is the name, the creator and the program, compared
// exactly (letter case counts); a name is not trimmed and holds at most 20 bytes in code page
// 936. Plans are written in write transactions that take their turn (WriteTurns.h).
#include "platform/ui/DB.h"

#include <string>

namespace kv::erpdb {
class TConnection;
}

namespace kv::reportserver {

struct TPlanKey {
    std::string Name;
    std::string Creator;
    std::string Programme;
};

struct TPlan {
    TPlanKey Key;
    /// The option property list the values belong to (SCONDITION).
    std::string Structure;
    /// One line per property, each ended by CR LF (VCONDITION).
    std::string Values;
    /// The day of saving, "YYYYMMDD".
    std::string CreateDate;
};

/// The most bytes a plan name takes in code page 936.
inline constexpr std::size_t MaxPlanNameBytes = 20;

/// Saves the plan; an existing plan of that key is replaced when replace is true. Raises
/// EReportServerError for a blank or too long name, an empty or too long creator or program, a
/// creation date that is not a valid "YYYYMMDD", or an existing plan without replace;
/// EDatabaseError when it cannot be written. Nothing is written then.
void SavePlan(erpdb::TConnection& connection, const TPlan& plan, bool replace);

/// Deletes the plan. Raises EReportServerError when it does not exist.
void DeletePlan(erpdb::TConnection& connection, const TPlanKey& key);

/// Gives the plan another name. The same name changes nothing. Raises EReportServerError when
/// the plan does not exist, the new name is blank or too long, or another plan has it.
void RenamePlan(erpdb::TConnection& connection, const TPlanKey& key, const std::string& newName);

/// The plans of one creator and program, every column of GENES, as the provider "pvdConSave"
/// hands them to the condition form's client data set.
TDataPacket PlanRecords(erpdb::TConnection& connection, const std::string& creator, const std::string& programme);

} // namespace kv::reportserver
