#include "platform/ui/Events.h"

#include "platform/os/StrUtils.h"

#include <QtCore/QMetaMethod>

#include <map>

namespace kv {

bool operator==(const TMethod& a, const TMethod& b)
{
    if (!a.Assigned() || !b.Assigned())
        return a.Assigned() == b.Assigned();
    if (a.Data != b.Data || a.Code != b.Code || a.member_ != b.member_)
        return false;
    const bool named = !a.Code.empty() || !a.member_.empty();
    return named || a.call_ == b.call_;
}

namespace detail {

namespace {

std::map<int, EventTypeOps>& EventTypes()
{
    static std::map<int, EventTypeOps> types;
    return types;
}

bool ParametersMatch(const QMetaMethod& method, const QMetaType* types, int count)
{
    if (method.parameterCount() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        const QMetaType actual = method.parameterMetaType(i);
        // Reference parameters (var Key) carry no meta type of their own; their count and
        // position are what can be checked.
        if (actual.isValid() && actual != types[i])
            return false;
    }
    return true;
}

} // namespace

int FindPublishedMethod(const TObject* object, std::string_view name, const QMetaType* types, int count)
{
    if (!object || name.empty())
        return -1;
    const QMetaObject* meta = object->metaObject();
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal && SameText(method.name().toStdString(), name)
            && ParametersMatch(method, types, count))
            return i;
    }
    return -1;
}

void RegisterEventType(QMetaType type, EventTypeOps ops)
{
    // The first registration stays: a library with hidden symbols instantiates its own copy of
    // the same operations, and may be unloaded before the runtime.
    EventTypes().emplace(type.id(), ops);
}

const EventTypeOps* FindEventType(QMetaType type)
{
    const auto found = EventTypes().find(type.id());
    return found == EventTypes().end() ? nullptr : &found->second;
}

} // namespace detail

} // namespace kv
