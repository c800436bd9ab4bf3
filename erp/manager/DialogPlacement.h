#pragma once
// Where the manager's dialogs appear: over the window of the caller's handle.
#include "platform/ui/Forms.h"

namespace kv::erp {

/// Centres the dialog over the form whose window (or one of whose controls') handle is given;
/// over the screen when the handle names no window of this program.
void PlaceOver(TForm& dialog, HWND owner);

} // namespace kv::erp
