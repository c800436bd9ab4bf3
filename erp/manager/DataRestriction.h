#pragma once
// A user's data restriction as the client hands it over ("BaseLimited"): the restriction kind,
// the number of values and the values, each followed by the character 3 ("WC␃1␃W04␃"). Only
// kind "WC" exists: it keeps the work orders whose work centre (MOCTA.TA008) is one of the
// values. A count of 0, or an empty text, restricts nothing.
#include <string>
#include <vector>

namespace kv::erp {

struct TDataRestriction {
    std::string Kind;
    std::vector<std::string> Values;

    /// Whether anything is restricted.
    bool Restricts() const { return !Values.empty(); }
};

/// The restriction a text holds (the last separator may be left off). Raises EBadRequest for a
/// count that is not a number or differs from the number of values, and for a kind other than
/// "WC" that restricts something.
TDataRestriction ParseDataRestriction(const std::string& text);

} // namespace kv::erp
