/*
 * Turns loosely typed variant arguments into plain values, or raises EReportServerError naming the
 * argument and what was wrong with it. The checks build on each other: a code is first a text and
 * then has its length checked, and an array's elements are read only after its kind, dimensions
 * and bounds hold. No check changes its argument, so callers can run them in whatever order gives
 * the clearest message.
 */
#include "erp/reportserver/Arguments.h"

#include <algorithm>
#include <cstdint>

namespace kv::reportserver {

namespace {

std::string KindOf(const Variant& value)
{
    return VarTypeName(value.VarType());
}

} // namespace

// Lengths are in characters, not bytes: two Chinese characters of three bytes each and one "A"
// take 7 bytes but count as 3.
std::size_t CharacterCount(const std::string& text)
{
    // Every character has exactly one byte that is not a continuation byte (10xxxxxx).
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string RequireText(const Variant& value, const std::string& what)
{
    if (!value.IsString())
        throw EReportServerError(what + " must be text, but is " + KindOf(value));
    return value.AsString();
}

void CheckCode(const std::string& text, const std::string& what, std::size_t maxLength)
{
    if (text.empty())
        throw EReportServerError(what + " is empty");
    if (CharacterCount(text) > maxLength)
        throw EReportServerError(what + " \"" + text + "\" is longer than " + std::to_string(maxLength)
                                 + " characters");
}

std::string RequireCode(const Variant& value, const std::string& what, std::size_t maxLength)
{
    const std::string text = RequireText(value, what);
    CheckCode(text, what, maxLength);
    return text;
}

std::string OptionalText(const Variant& value, const std::string& what)
{
    // Only empty and null become ""; a number, for example, still raises the error of RequireText.
    return value.IsEmpty() || value.IsNull() ? std::string() : RequireText(value, what);
}

int RequireInteger(const Variant& value, const std::string& what, int low, int high)
{
    if (!value.IsOrdinal())
        throw EReportServerError(what + " must be an integer, but is " + KindOf(value));
    // Compared in 64 bits before narrowing: 4294967297 is refused by its true value, where a cast
    // first could turn it into 1.
    const std::int64_t number = value.AsInt64();
    if (number < low || number > high)
        throw EReportServerError(what + " must be from " + std::to_string(low) + " to " + std::to_string(high)
                                 + ", but is " + std::to_string(number));
    return static_cast<int>(number);
}

VarArrayBound RequireVector(const Variant& value, const std::string& what)
{
    if (!value.IsArray())
        throw EReportServerError(what + " must be an array, but is " + KindOf(value));
    // Must come before the bounds are read, since only those of dimension 1 are returned.
    if (VarArrayDimCount(value) != 1)
        throw EReportServerError(what + " must be an array of one dimension, but has "
                                 + std::to_string(VarArrayDimCount(value)));
    return {VarArrayLowBound(value, 1), VarArrayHighBound(value, 1)};
}

std::vector<Variant> RequireElements(const Variant& value, VarArrayBound bounds, const std::string& what)
{
    // RequireVector would refuse this too, but its message could not tell the caller which bounds
    // are expected.
    if (!value.IsArray())
        throw EReportServerError(what + " must be an array with bounds " + BoundsText(bounds) + ", but is "
                                 + KindOf(value));
    const VarArrayBound found = RequireVector(value, what);
    if (found != bounds)
        throw EReportServerError(what + " must have bounds " + BoundsText(bounds) + ", but has " + BoundsText(found));
    std::vector<Variant> elements;
    // The result counts from 0 whatever the lower bound is: with bounds 1 to 9, element 1 lands at
    // index 0.
    for (int i = bounds.Low; i <= bounds.High; ++i)
        elements.push_back(value[i]);
    return elements;
}

std::string BoundsText(VarArrayBound bounds)
{
    return std::to_string(bounds.Low) + " to " + std::to_string(bounds.High);
}

} // namespace kv::reportserver
