/*
 * For one ProgID, looks up where an operation's arguments carry user codes, fetches the values at
 * those places and throws EForeignUserError at the first text that differs from the session's
 * user. Another ProgID, an operation outside the table, a place that does not exist or a value
 * that is not a string passes.
 */
#include "erp/appserver/UserArguments.h"

#include "erp/reportserver/ReportCounter.h"
#include "platform/os/StrUtils.h"

#include <map>
#include <optional>

namespace kv::appserver {

namespace {

// A path of indexes to a user code: the argument, then the element in each nested array.
using TPlace = std::vector<int>;

const std::map<std::string, std::vector<TPlace>>& ReportCounterUserPlaces()
{
    // Keys are lower case because the lookup goes through LowerCase. {{0, 1}, {1, 1}} is two
    // places, one in each of the first two arguments; {{0, 0, 5}} is one place, two arrays deep.
    static const std::map<std::string, std::vector<TPlace>> places = {
        {"getpower", {{0, 1}}},
        {"insertcontable", {{0, 1}}},
        {"deletecontable", {{0, 1}}},
        {"changeconname", {{0, 1}, {1, 1}}},
        {"loadtable", {{0, 0}}},
        {"signreportview", {{1}}},
        {"request", {{0, 0, 5}}},
        {"request1", {{0, 0, 5}}},
    };
    return places;
}

std::optional<Variant> ValueAt(const std::vector<Variant>& args, const TPlace& place)
{
    if (place.front() >= static_cast<int>(args.size()))
        return std::nullopt;
    Variant value = args[static_cast<std::size_t>(place.front())];
    for (std::size_t i = 1; i < place.size(); ++i) {
        // Tested at each level before indexing: for {0, 0, 5}, args[0] must be a one-dimensional
        // array whose element 0 is another such array reaching index 5.
        if (VarArrayDimCount(value) != 1 || place[i] < VarArrayLowBound(value, 1) || place[i] > VarArrayHighBound(value, 1))
            return std::nullopt;
        value = Variant(value[place[i]]);
    }
    return value;
}

} // namespace

void CheckUserArguments(const std::string& progId, const std::string& operation, const std::vector<Variant>& args,
                        const std::string& sessionUser)
{
    if (!SameText(progId, reportserver::ReportCounterProgId))
        return;
    const auto& places = ReportCounterUserPlaces();
    const auto found = places.find(LowerCase(operation));
    if (found == places.end())
        return;
    for (const TPlace& place : found->second) {
        const std::optional<Variant> value = ValueAt(args, place);
        if (!value || !value->IsString())
            continue;
        const std::string user = VarToStr(*value);
        if (user != sessionUser)
            throw EForeignUserError(operation + " names the user \"" + user + "\", but this session belongs to \""
                                    + sessionUser + "\"");
    }
}

} // namespace kv::appserver
