/*
 * Resolves dotted paths against a live tree of objects, for components and for published
 * properties. Both lookups split the path and let Walk go down from the root through Below, one
 * name at a time, as far as names lead to objects. FindComponentByPath demands that no name is
 * left over, while FindPropertyByPath takes the leftover names as the property. Root must not be
 * null, and the pointers returned stay valid only while their objects live.
 */
#include "host/ComponentPath.h"

#include "platform/os/StrUtils.h"
#include "platform/ui/Classes.h"
#include "platform/ui/TypInfo.h"

#include <vector>

namespace kv {

namespace {

std::vector<std::string> SplitPath(std::string_view path)
{
    // Never returns an empty list: an empty path gives one empty name, and "a..b" gives "a", ""
    // and "b". Callers rely on this when they subtract one from the size.
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        names.emplace_back(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            return names;
        start = dot + 1;
    }
}

// The component the name stands for below object: an owned one, or one held by a published
// object property; nullptr when neither.
QObject* Below(QObject* object, const std::string& name)
{
    // An owned component wins over a published property of the same name. Objects that are not
    // components, such as a font, have only the property lookup.
    if (auto* component = qobject_cast<TComponent*>(object)) {
        if (TComponent* owned = component->FindComponent(name))
            return owned;
    }
    if (PropType(object, name) == tkClass)
        return GetObjectProp(object, name);
    return nullptr;
}

std::string NameOf(const QObject* object)
{
    const std::string name = object->objectName().toStdString();
    return name.empty() ? ClassName(object) : name;
}

// Walks the leading names that name objects; names[used...] are left over.
QObject* Walk(TComponent* root, const std::vector<std::string>& names, std::size_t& used)
{
    QObject* object = root;
    used = 0;
    // A component that bears the form's name takes precedence over the form. A path of one name is
    // never skipped, so it is looked up below root.
    if (names.size() > 1 && SameText(names[0], root->Name()) && !Below(root, names[0]))
        used = 1;
    while (used < names.size()) {
        QObject* next = Below(object, names[used]);
        if (!next)
            break;
        object = next;
        ++used;
    }
    return object;
}

std::string Join(const std::vector<std::string>& names, std::size_t from)
{
    std::string text;
    for (std::size_t i = from; i < names.size(); ++i)
        text += (i > from ? "." : "") + names[i];
    return text;
}

} // namespace

TComponent* FindComponentByPath(TComponent* root, std::string_view path)
{
    const std::vector<std::string> names = SplitPath(path);
    std::size_t used = 0;
    QObject* object = Walk(root, names, used);
    auto* component = qobject_cast<TComponent*>(object);
    // The cast gives null when the path ends at an object that is no component.
    if (used < names.size() || !component || path.empty())
        throw EComponentPathError(NameOf(root) + " has no component " + std::string(path));
    return component;
}

TPropertyPlace FindPropertyByPath(TComponent* root, std::string_view path)
{
    const std::vector<std::string> names = SplitPath(path);
    std::size_t used = 0;
    QObject* object = Walk(root, names, used);
    // The last name is always a property, even where a component has the same name.
    if (used == names.size()) {
        used = names.size() - 1;
        object = used == 0 ? root : Walk(root, std::vector<std::string>(names.begin(), names.end() - 1), used);
    }
    // For sp03.edBegn.Text with no edBegn, Walk stops at sp03 and the property becomes
    // edBegn.Text, so the error names the place where the path broke.
    const std::string property = Join(names, used);
    if (property.empty() || !IsPublishedProp(object, property))
        throw EComponentPathError(NameOf(object) + " has no published property " + property);
    return {object, property};
}

} // namespace kv
