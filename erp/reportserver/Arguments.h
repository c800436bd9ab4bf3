#pragma once
// Checks of what the report server's callers send: the kinds and shapes of variant arguments and
// the lengths of the texts its tables keep. Each failure names what it looked at.
#include "platform/ole/Variant.h"
#include "platform/os/Exception.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kv::reportserver {

/// A call the report server refuses: an argument of the wrong kind or shape, a text too long for
/// its column, a job or plan that does not exist.
class EReportServerError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EReportServerError"; }
};

/// The number of characters of a UTF-8 text.
std::size_t CharacterCount(const std::string& text);

/// The text a narrow or wide string holds. Raises "<what> must be text, but is Integer".
std::string RequireText(const Variant& value, const std::string& what);
/// Raises "<what> is empty" or "<what> "..." is longer than n characters" unless the text has 1
/// to maxLength characters.
void CheckCode(const std::string& text, const std::string& what, std::size_t maxLength);
/// As RequireText, for a text of 1 to maxLength characters.
std::string RequireCode(const Variant& value, const std::string& what, std::size_t maxLength);
/// The text of a string, "" for empty and null.
std::string OptionalText(const Variant& value, const std::string& what);
/// The value of any integer kind from low to high.
int RequireInteger(const Variant& value, const std::string& what, int low, int high);
/// The elements, in order, of a one-dimensional array with exactly these bounds. Raises
/// "<what> must be an array with bounds 0 to 2, but is OleStr" or "..., but has bounds 1 to 9".
std::vector<Variant> RequireElements(const Variant& value, VarArrayBound bounds, const std::string& what);
/// The bounds of a one-dimensional array.
VarArrayBound RequireVector(const Variant& value, const std::string& what);

/// A text for the errors: the bounds "1 to 9".
std::string BoundsText(VarArrayBound bounds);

} // namespace kv::reportserver
