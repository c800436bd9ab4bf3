#pragma once
// The request of F2GetData: one array with bounds 0 to 18.
//
//     0 table, 1 key kind, 2 the caller's argument array (or empty), 3 several rows (boolean),
//     4 the control's current text, 5 company, 6 database, 7 the owner window's handle,
//     8 to 13 unused, 14 the user's data restriction, 15 and 16 the user's rights to maintain
//     master data and to see costs from lookup windows (no window of the catalogue offers
//     either), 17 the manager, 18 the user
#include "platform/ole/Variant.h"
#include "platform/ui/Messages.h"

#include <string>
#include <vector>

namespace kv::erp {

struct TLookupRequest {
    std::string Table;
    std::string Kind;
    std::vector<std::string> Arguments;
    bool SeveralRows = false;
    std::string CurrentText;
    std::string Company;
    std::string Database;
    HWND Owner = 0;
    std::string Restriction;
    std::string User;
};

/// The request an array holds. Raises EBadRequest for anything but an array with bounds 0 to 18
/// whose elements have the kinds above.
TLookupRequest ReadLookupRequest(const Variant& request);

} // namespace kv::erp
