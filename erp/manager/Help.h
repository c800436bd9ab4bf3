#pragma once
// Help pages of the client installation: one HTML file per topic, by interface language,
// subsystem and number,
//
//     <ClientPath>Help/<CHS|CHT|ENG>/<subsystem>/<number>.html
//
// opened with the desktop's opener.
#include <string>

namespace kv::erp {

/// The page of the topic in the interface language, or the Simplified Chinese one when that
/// language has none. Raises EBadRequest for a subsystem or number other than letters, digits,
/// "_" and "-", for an installation without a client folder, and when neither page exists.
std::string HelpPage(const std::string& subsystem, const std::string& number);

/// Opens the topic's page. Raises as HelpPage does, and Exception when the opener does not start.
void ShowHelp(const std::string& subsystem, const std::string& number);

} // namespace kv::erp
