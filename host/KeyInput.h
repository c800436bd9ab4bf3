#pragma once
// Keys pressed in a control as a user would: the control is focused, then each key goes to the
// widget that has the keyboard focus inside it, through the application (so a form's key
// preview sees it first). A key is written as
//
//     "text"             the characters typed one after the other
//     Enter  Tab  Escape  Space  Backspace  Delete  Insert  Home  End  PageUp  PageDown
//     Up  Down  Left  Right  F1 ... F12  A ... Z  0 ... 9
//     Ctrl+Tab  Shift+F2  Ctrl+Alt+V   with the modifiers Ctrl, Shift and Alt in front
#include "platform/os/Exception.h"

#include <string>
#include <vector>

namespace kv {

class TWinControl;

/// A key text that names no key.
class EKeyTextError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EKeyTextError"; }
};

/// One key with its modifiers, or typed text.
struct TKeyStroke {
    int QtKey = 0;
    int QtModifiers = 0;
    /// The characters typed, for text; empty for a named key.
    std::string Text;
};

/// Reads a key name with its modifiers. Raises EKeyTextError "Unknown key <name>".
TKeyStroke KeyStrokeOf(const std::string& name);
/// The text typed one character after the other.
TKeyStroke TypedText(const std::string& text);

/// Focuses the control (waiting for its form to become active) and presses the keys in it.
/// Raises the runtime's EInvalidOperation when the control cannot take the focus.
void PressKeys(TWinControl& control, const std::vector<TKeyStroke>& keys);

} // namespace kv
