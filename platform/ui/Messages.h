#pragma once
// Window messages: the numbers, the message record and delivery by window handle. A handle is
// the number the runtime's window table gives a windowed control (TWinControl::Handle); sending
// runs the control's WndProc at once, posting queues the message on the Qt event loop so that it
// arrives after the current handler has returned.
#include <cstdint>

namespace kv {

using HWND = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Message numbers the runtime knows; user messages start at WM_USER.
constexpr unsigned WM_MOVE = 0x0003;
constexpr unsigned WM_SIZE = 0x0005;
constexpr unsigned WM_SETFOCUS = 0x0007;
constexpr unsigned WM_KILLFOCUS = 0x0008;
constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KEYUP = 0x0101;
constexpr unsigned WM_CHAR = 0x0102;
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_USER = 0x0400;

// Key flags of mouse messages' WParam.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// Virtual key codes (the Key of key events); letters and digits are their upper-case characters.
constexpr unsigned short VK_BACK = 0x08;
constexpr unsigned short VK_TAB = 0x09;
constexpr unsigned short VK_RETURN = 0x0D;
constexpr unsigned short VK_SHIFT = 0x10;
constexpr unsigned short VK_CONTROL = 0x11;
constexpr unsigned short VK_MENU = 0x12;
constexpr unsigned short VK_ESCAPE = 0x1B;
constexpr unsigned short VK_SPACE = 0x20;
constexpr unsigned short VK_PRIOR = 0x21;
constexpr unsigned short VK_NEXT = 0x22;
constexpr unsigned short VK_END = 0x23;
constexpr unsigned short VK_HOME = 0x24;
constexpr unsigned short VK_LEFT = 0x25;
constexpr unsigned short VK_UP = 0x26;
constexpr unsigned short VK_RIGHT = 0x27;
constexpr unsigned short VK_DOWN = 0x28;
constexpr unsigned short VK_INSERT = 0x2D;
constexpr unsigned short VK_DELETE = 0x2E;
constexpr unsigned short VK_F1 = 0x70;
constexpr unsigned short VK_F2 = 0x71;
constexpr unsigned short VK_F3 = 0x72;
constexpr unsigned short VK_F4 = 0x73;
constexpr unsigned short VK_F5 = 0x74;
constexpr unsigned short VK_F6 = 0x75;
constexpr unsigned short VK_F7 = 0x76;
constexpr unsigned short VK_F8 = 0x77;
constexpr unsigned short VK_F9 = 0x78;
constexpr unsigned short VK_F10 = 0x79;
constexpr unsigned short VK_F11 = 0x7A;
constexpr unsigned short VK_F12 = 0x7B;

/// One message as a window procedure sees it; the handler leaves its answer in Result.
struct TMessage {
    unsigned Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

/// Packs a point into a mouse message's LParam (x in the low word, y in the high word).
constexpr LPARAM MakeLParam(int low, int high)
{
    return static_cast<LPARAM>((static_cast<std::uint32_t>(high & 0xFFFF) << 16)
                               | static_cast<std::uint32_t>(low & 0xFFFF));
}
constexpr int LoWordSigned(LPARAM value) { return static_cast<std::int16_t>(value & 0xFFFF); }
constexpr int HiWordSigned(LPARAM value) { return static_cast<std::int16_t>((value >> 16) & 0xFFFF); }

/// Runs the message through the window procedure of the control behind `window` and returns its
/// Result; 0 when no control has that handle.
LRESULT SendMessage(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam);
/// Queues the message for the control behind `window`; false when no control has that handle.
/// A control freed before the queue runs never receives it.
bool PostMessage(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam);
/// Repaints the window behind `window` at once; false when no control has that handle.
bool RedrawWindow(HWND window);
/// Whether a live windowed control has that handle.
bool IsWindow(HWND window);

} // namespace kv
