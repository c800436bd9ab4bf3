#pragma once
// A user's rights for one program, as GetPower answers them (bounds 0 to 5):
//     [0] "Y"
//     [1] "group,administrator,f3,rights,work centre,valid until" (KVCMA MA006, MA007, "Y" when the
//         rights come from the user's "*" row, ADMMR MR003, KVCMA MA005, ADMMR MR004)
//     [2] the user's name, [3] the program's name
//     [4] the restriction kind (MA008, "" for none)
//     [5] [n, the n restriction values in sequence order]; n is 0 without a restriction kind
// The user's row for the program is taken before the "*" row. A user without a rights row, or
// whose row expired before today, has the rights text "NNNNNNNNNN": a missing character would
// read as granted.
#include "platform/ole/Variant.h"

#include <string>

namespace kv::erpdb {
class TConnection;
}

namespace kv::reportserver {

/// The rights text of a user who has none.
inline constexpr const char* NoRights = "NNNNNNNNNN";

/// GetPower's answer for the user and program on the day today ("YYYYMMDD"). Raises
/// EReportServerError when the user does not exist or is not active, or when a field of
/// element 1 holds a ",".
Variant UserPower(erpdb::TConnection& connection, const std::string& user, const std::string& program,
                  const std::string& today);

} // namespace kv::reportserver
