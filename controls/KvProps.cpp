/*
 * Reads and writes published properties by name, asking first whether the component has the
 * property at all. Every function goes through the same test; only when it passes is the typed
 * accessor called, so an absent property never reaches it.
 */
#include "controls/KvProps.h"

#include "platform/ui/Classes.h"
#include "platform/ui/TypInfo.h"

namespace kv {

namespace {

// The order matters: the null and empty-name tests keep such arguments away from the property
// lookup. A property of the wrong kind still passes here, because only its presence is tested, and
// is left to the typed accessor.
bool Present(const TComponent* component, std::string_view name)
{
    return component != nullptr && !name.empty() && IsPublishedProp(component, name);
}

} // namespace

bool HasProp(const TComponent* component, std::string_view name)
{
    return Present(component, name);
}

std::string GetPropText(const TComponent* component, std::string_view name)
{
    return Present(component, name) ? GetStrProp(component, name) : std::string();
}

void SetPropText(TComponent* component, std::string_view name, const std::string& value)
{
    if (Present(component, name))
        SetStrProp(component, name, value);
}

int64_t GetPropOrd(const TComponent* component, std::string_view name)
{
    return Present(component, name) ? GetOrdProp(component, name) : 0;
}

void SetPropOrd(TComponent* component, std::string_view name, int64_t value)
{
    if (Present(component, name))
        SetOrdProp(component, name, value);
}

TMethod GetPropEvent(const TComponent* component, std::string_view name)
{
    return Present(component, name) ? GetMethodProp(component, name) : TMethod();
}

void SetPropEvent(TComponent* component, std::string_view name, const TMethod& value)
{
    if (Present(component, name))
        SetMethodProp(component, name, value);
}

} // namespace kv
