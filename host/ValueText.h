#pragma once
// Automation values written as text, for scripts and logs:
//
//     empty  null  true  false          the empty and null variant, booleans
//     12  -3  4000000000  1.5  2E-3     Integer (Int64 when it does not fit), Double
//     "text"  w"wide text"              narrow and wide strings; \" \\ \n \r \t and \xHH inside
//     [1, "a", [2, 3]]                  an array indexed from 0; [1: "a", "b"] from 1
//
// Formatting writes the same forms, and besides: two-dimensional arrays as their rows
// [[a, b], [c, d]] (first index the row), currency and dates as numbers with a kind prefix
// (currency 1.5, date 45000.25), objects as "object", error values as error(0x80020004).
#include "platform/ole/Variant.h"
#include "platform/os/Exception.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

/// A value text that cannot be read; Column is the 1-based position of the fault.
class EValueTextError : public Exception {
public:
    EValueTextError(const std::string& message, std::size_t column)
        : Exception(message + " at column " + std::to_string(column)), Column(column)
    {
    }
    std::string ClassName() const override { return "EValueTextError"; }
    std::size_t Column;
};

/// Reads one value starting at pos (blanks before it skipped) and moves pos past it. Raises
/// EValueTextError, with columns counted from the start of text.
Variant ReadValue(std::string_view text, std::size_t& pos);
/// Reads a text holding exactly one value (blanks around it allowed).
Variant ParseValue(std::string_view text);
/// The value written in the forms above.
std::string FormatValue(const Variant& value);
/// A text in double quotes, with the escapes above.
std::string QuoteText(std::string_view text);

} // namespace kv
