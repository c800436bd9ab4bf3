#pragma once
// Variants as stored text: a job's condition array is kept in a TEXT column (KVCJB.JB014) and
// must come back exactly as it was sent, kind for kind and bound for bound.
//
// The text is JSON. Each value is an array whose first element names its kind as the platform
// does (VarTypeName), followed by its payload:
//
//     ["Empty"]  ["Null"]  ["Boolean", true]  ["Integer", 66]  ["Error", -2147352572]
//     ["String", "text"]  ["OleStr", "text"]
//     ["Int64", "9007199254740993"]  ["Double", "0.1"]  ["Single", "0.1"]  ["Date", "45676.5"]
//     ["Currency", "-12.3456"]
//     ["Array", [[1, 3]], [e1, e2, e3]]
//     ["Array", [[0, 1], [0, 2]], [e00, e10, e01, e11, e02, e12]]
//
// The integer kinds of up to 32 bits carry a JSON number; Int64 carries decimal text, so that
// no digit is lost. Single, Double and Date carry the shortest decimal text that reads back as
// the same binary value ("inf", "-inf" and "nan" included). Currency carries its exact amount.
// An array carries the bounds of each dimension and its elements with the first index running
// fastest. Narrow strings are UTF-8; wide strings are any valid UTF-16.
#include "platform/ole/Variant.h"
#include "platform/os/Exception.h"

#include <string>

namespace kv::reportserver {

/// A variant that cannot be written as text, or a text that describes no variant.
class EVariantTextError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EVariantTextError"; }
};

/// The deepest nesting of arrays that a text holds; deeper values are refused when written.
inline constexpr int MaxVariantTextDepth = 100;

/// The variant as stored text. Raises EVariantTextError naming the element (as "[2][1]") that
/// cannot be stored: an automation object, a narrow string that is not UTF-8, a wide string with
/// an unpaired surrogate, or arrays nested deeper than MaxVariantTextDepth.
std::string VariantToText(const Variant& value);

/// The variant a stored text describes. Raises EVariantTextError naming the fault and the
/// element it is in: text that is not JSON, an unknown kind, a payload of the wrong form or out
/// of the kind's range, bounds that do not match the elements, nesting deeper than
/// MaxVariantTextDepth.
Variant VariantFromText(const std::string& text);

} // namespace kv::reportserver
