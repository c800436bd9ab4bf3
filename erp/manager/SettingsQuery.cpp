/*
 * Takes the column and the setting's name out of a text of one fixed shape, then builds a new
 * statement from the column alone, leaving the name to be bound.
 */
#include "erp/manager/SettingsQuery.h"

#include "erp/manager/Requests.h"
#include "platform/os/StrUtils.h"

#include <regex>

namespace kv::erp {

namespace {

// The columns of KVCINTMA: name, description, value.
const char* const SettingsColumns[] = {"MA001", "MA002", "MA003"};

} // namespace

TSettingsQuery ParseSettingsQuery(const std::string& text)
{
    static const std::regex shape(R"(^\s*SELECT\s+(\w+)\s+FROM\s+KVCINTMA\s+WHERE\s+MA001\s*=\s*'([^']*)'\s*$)",
                                  std::regex::icase);
    std::smatch match;
    // The table's spelling is returned, not the match: "ma003" gives "MA003", and the pointer
    // stays valid after match is gone. A well-formed text asking for MA004 falls through to the
    // error.
    if (std::regex_match(text, match, shape))
        for (const char* column : SettingsColumns)
            if (SameText(match[1].str(), column))
                return {column, match[2].str()};
    throw EBadRequest("The counter SimpleSQL does not run \"" + text + "\": it reads one KVCINTMA setting, as in "
                      "SELECT MA003 FROM KVCINTMA WHERE MA001='StartupPortal'");
}

std::string SettingsStatement(const TSettingsQuery& query)
{
    return std::string("SELECT ") + query.Column + " FROM KVCINTMA WHERE MA001 = ?";
}

} // namespace kv::erp
