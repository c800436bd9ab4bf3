#pragma once
// Components and their published properties named by dotted paths from a form:
//
//     sp03.edBegin.Text     the property Text of edBegin, a component of sp03 on the form
//     edPrintDate           the component edPrintDate (for clicks and keys)
//     Font.Name             a property of the form itself
//
// Each name of the path, from the left, is a component owned by the one before (the form at
// first) or an object held by a published property of it; the rest of the path is the
// property path. A first name equal to the form's own name stands for the form.
#include "platform/os/Exception.h"

#include <string>
#include <string_view>

class QObject;

namespace kv {

class TComponent;

/// A path that names no component or no published property.
class EComponentPathError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EComponentPathError"; }
};

/// An object and the path of one of its published properties.
struct TPropertyPlace {
    QObject* Object = nullptr;
    std::string Property;
};

/// The component the whole path names. Raises EComponentPathError "<form> has no component
/// <path>" when some name of it is missing.
TComponent* FindComponentByPath(TComponent* root, std::string_view path);
/// The published property the path names. Raises EComponentPathError naming the object and the
/// property when the property does not exist.
TPropertyPlace FindPropertyByPath(TComponent* root, std::string_view path);

} // namespace kv
