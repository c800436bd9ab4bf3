/*
 * Delivers messages and repaint requests to windowed controls by handle: each function looks the
 * handle up with TWinControl::FindControl and acts only on a control it finds.
 */
#include "platform/ui/Messages.h"

#include "platform/ui/Controls.h"

namespace kv {

LRESULT SendMessage(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    TWinControl* control = TWinControl::FindControl(window);
    // A result of 0 is ambiguous: an unknown handle and a handler answering 0 look alike.
    return control ? control->Perform(msg, wParam, lParam) : 0;
}

bool PostMessage(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    TWinControl* control = TWinControl::FindControl(window);
    if (!control)
        return false;
    control->QueueMessage(msg, wParam, lParam);
    return true;
}

bool RedrawWindow(HWND window)
{
    TWinControl* control = TWinControl::FindControl(window);
    if (!control)
        return false;
    control->Repaint();
    return true;
}

bool IsWindow(HWND window) { return TWinControl::FindControl(window) != nullptr; }

} // namespace kv
