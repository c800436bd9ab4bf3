#pragma once
// Published properties of any component read and written by name. A missing component, an
// empty name or a property the component does not publish counts as absent: it reads as empty,
// 0 or no handler, and writes to it are ignored. A property of another kind than the function
// handles raises EPropertyError (platform/ui/TypInfo.h), as that is a fault of the caller.
// Names compare ignoring case; a dotted path reaches a property of an object property
// ("Font.Color").
#include "platform/ui/Events.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class TComponent;

/// Whether the component publishes a property of that name.
bool HasProp(const TComponent* component, std::string_view name);

/// A text property's value; empty when absent.
std::string GetPropText(const TComponent* component, std::string_view name);
/// Writes a text property; ignored when absent.
void SetPropText(TComponent* component, std::string_view name, const std::string& value);

/// An ordinal property's value (integers, characters, enumerations, Booleans as 0 and 1,
/// colours, sets as their bits); 0 when absent.
int64_t GetPropOrd(const TComponent* component, std::string_view name);
/// Writes an ordinal property; ignored when absent.
void SetPropOrd(TComponent* component, std::string_view name, int64_t value);

/// An event property's handler; no handler when absent.
TMethod GetPropEvent(const TComponent* component, std::string_view name);
/// Sets an event property's handler (one of another event type is bound again by name, see
/// SetMethodProp); ignored when absent.
void SetPropEvent(TComponent* component, std::string_view name, const TMethod& value);

} // namespace kv
