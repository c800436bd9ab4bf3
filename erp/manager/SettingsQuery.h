#pragma once
// The statements the counter "SimpleSQL" answers. It never runs a caller's text: a text is
// accepted only when it has the one shape clients send, a column of the settings table for one
// setting,
//
//     SELECT MA003 FROM KVCINTMA WHERE MA001='StartupPortal'
//
// (keywords in any letter case, any spacing, the setting's name without quotes in it), and the
// counter then runs its own statement with the name bound.
#include <string>

namespace kv::erp {

struct TSettingsQuery {
    /// The column asked for, as the catalogue of settings columns spells it.
    const char* Column;
    /// The setting's name (KVCINTMA.MA001).
    std::string Setting;
};

/// The query a text asks for. Raises EBadRequest quoting the text for any other text.
TSettingsQuery ParseSettingsQuery(const std::string& text);

/// The statement that answers the query: the column for the bound setting name.
std::string SettingsStatement(const TSettingsQuery& query);

} // namespace kv::erp
