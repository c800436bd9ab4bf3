#pragma once
// Reading the arguments of late-bound calls, and the values answered to them.
#include "platform/ole/Variant.h"
#include "platform/os/Exception.h"

#include <string>
#include <vector>

namespace kv::erp {

/// A call whose arguments do not have the form its operation needs.
class EBadRequest : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EBadRequest"; }
};

/// The value as a text: texts as they are, numbers and booleans as the variant rules write
/// them, empty and null as "". Raises EBadRequest "<what> is not a text" for arrays, objects and
/// errors.
std::string RequestText(const Variant& value, const std::string& what);
/// The elements of a one-dimensional array in index order. Raises EBadRequest "<what> is not a
/// one-dimensional array" for anything else.
std::vector<Variant> RequestArray(const Variant& value, const std::string& what);
/// The elements of a one-dimensional array as texts ("<what> element <i>" names a bad one).
std::vector<std::string> RequestTexts(const Variant& value, const std::string& what);

/// A text as automation servers answer it: a wide string.
Variant WideText(const std::string& utf8);

} // namespace kv::erp
