/*
 * Splits a restriction text at its separators and checks the stated count against the values
 * found, so that a damaged text raises an error instead of restricting too little or too much.
 */
#include "erp/manager/DataRestriction.h"

#include "erp/manager/Requests.h"
#include "platform/os/StrUtils.h"

namespace kv::erp {

namespace {

const char Separator = '\x03';

std::vector<std::string> Fields(const std::string& text)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (auto end = text.find(Separator); end != std::string::npos; end = text.find(Separator, start)) {
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Only an empty rest is dropped; empty fields between separators are kept and counted as
    // values.
    if (start < text.size())
        fields.push_back(text.substr(start));
    return fields;
}

} // namespace

TDataRestriction ParseDataRestriction(const std::string& text)
{
    TDataRestriction restriction;
    const std::vector<std::string> fields = Fields(text);
    if (fields.empty())
        return restriction;
    restriction.Kind = fields[0];
    int count = 0;
    // The size test protects fields[1] and the begin() + 2 below.
    if (fields.size() < 2 || !TryStrToInt(fields[1], count) || count < 0)
        throw EBadRequest("The data restriction \"" + restriction.Kind + "\" gives no count of values");
    restriction.Values.assign(fields.begin() + 2, fields.end());
    if (static_cast<std::size_t>(count) != restriction.Values.size())
        throw EBadRequest("The data restriction \"" + restriction.Kind + "\" counts " + std::to_string(count)
                          + " values but holds " + std::to_string(restriction.Values.size()));
    // Checked last, so an unknown kind with a count of 0 passes and restricts nothing.
    if (restriction.Restricts() && restriction.Kind != "WC")
        throw EBadRequest("The data restriction kind \"" + restriction.Kind + "\" is not known");
    return restriction;
}

} // namespace kv::erp
