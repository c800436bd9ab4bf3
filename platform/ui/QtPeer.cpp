/*
 * Translates between the runtime's own values and Qt's: colors, fonts, cursors, keys, modifier
 * states and mouse buttons. The conversions are independent calls, and the only state that changes
 * is the fallback font family, which SetFallbackFontFamily replaces and ToQFont reads. Key codes
 * go both ways through one table, then through ranges where plain arithmetic is enough. An
 * unmapped cursor becomes the arrow, an unmapped key 0 or Qt::Key_unknown.
 */
#include "platform/ui/QtPeer.h"

#include "platform/ui/Font.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kv {

namespace {

// One shared string, built on first use and handed out by reference so that the setter can replace
// it.
QString& fallbackFamily()
{
    static QString family = QStringLiteral("Noto Sans CJK SC");
    return family;
}

// Virtual key codes that are not their character's code.
constexpr std::pair<int, uint16_t> kKeyPairs[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},     {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},
};

} // namespace

QColor ToQColor(TColor color)
{
    // These two are never split into channels: they give a default QColor, whose isValid() is
    // false.
    if (color == clNone || color == clDefault)
        return {};
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

QString FallbackFontFamily() { return fallbackFamily(); }

void SetFallbackFontFamily(const QString& family) { fallbackFamily() = family; }

// The size is the absolute Height, at least 1 because Qt rejects a pixel size of 0: -13 and 13
// both give 13.
QFont ToQFont(const TFont& font)
{
    QFont result;
    // Qt tries the families in order, so the fallback serves when the named font is missing or
    // lacks a character.
    result.setFamilies({ToQString(font.Name()), fallbackFamily()});
    // A negative Height is the character height Qt calls the pixel size; a positive one (the
    // cell height) is near enough to it for screen text.
    result.setPixelSize(std::max(1, std::abs(font.Height())));
    result.setBold(font.Style().testFlag(fsBold));
    result.setItalic(font.Style().testFlag(fsItalic));
    result.setUnderline(font.Style().testFlag(fsUnderline));
    result.setStrikeOut(font.Style().testFlag(fsStrikeOut));
    return result;
}

Qt::CursorShape ToQtCursor(TCursor cursor)
{
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

uint16_t VirtualKeyOf(int qtKey)
{
    for (const auto& [key, code] : kKeyPairs)
        if (key == qtKey)
            return code;
    // Qt's codes for digits and letters equal their upper-case ASCII characters, as the virtual
    // codes do: Qt::Key_A is 0x41, 'A'.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return static_cast<uint16_t>(qtKey);
    // Both sets number the function keys in a row: F5 is 4 above F1, giving 0x70 + 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<uint16_t>(VK_F1 + (qtKey - Qt::Key_F1));
    return 0;
}

int QtKeyOf(uint16_t virtualKey)
{
    // The first match wins, so the table's order matters: VK_TAB gives Key_Tab rather than
    // Key_Backtab, and VK_RETURN gives Key_Return rather than Key_Enter.
    for (const auto& [key, code] : kKeyPairs)
        if (code == virtualKey)
            return key;
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return virtualKey;
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 24)
        return Qt::Key_F1 + (virtualKey - VK_F1);
    return Qt::Key_unknown;
}

// Modifiers other than Shift, Alt and Control, such as Meta, are dropped.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

// Reverses ShiftStateOf for the keys alone; mouse button flags in shift are ignored.
Qt::KeyboardModifiers ModifiersOf(TShiftState shift)
{
    Qt::KeyboardModifiers modifiers;
    if (shift & ssShift)
        modifiers |= Qt::ShiftModifier;
    if (shift & ssAlt)
        modifiers |= Qt::AltModifier;
    if (shift & ssCtrl)
        modifiers |= Qt::ControlModifier;
    return modifiers;
}

TMouseButton MouseButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    // Left also stands for no button and for the extra buttons.
    default: return mbLeft;
    }
}

} // namespace kv
