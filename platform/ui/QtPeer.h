#pragma once
// The boundary between the model and Qt: strings, rectangles, colours, fonts, cursors, keys and
// shift states. Model code includes it only in sources; it needs no widget headers.
#include "platform/ui/Classes.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Events.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <cstdint>
#include <string>

namespace kv {

class TFont;

inline QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string FromQString(const QString& text) { return text.toUtf8().toStdString(); }

inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
inline TRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

/// The colour with system colours resolved; clNone and clDefault give an invalid QColor.
QColor ToQColor(TColor color);

/// The family that every font falls back to for characters its own face lacks: the CJK face of
/// the interface language ("Noto Sans CJK SC" unless set), so Chinese text keeps Chinese glyph
/// shapes whatever the locale.
QString FallbackFontFamily();
void SetFallbackFontFamily(const QString& family);
/// The Qt font for the model's font: face name then the fallback family, pixel size from
/// Height (or from Size at the font's resolution), weight, slant, underline, strike-out.
QFont ToQFont(const TFont& font);

/// The Qt cursor shape of a platform cursor (crHourGlass is the wait cursor).
Qt::CursorShape ToQtCursor(TCursor cursor);

/// The platform's virtual key code for a Qt key (0 for keys it has no code for).
uint16_t VirtualKeyOf(int qtKey);
/// The Qt key for a virtual key code (Qt::Key_unknown for none).
int QtKeyOf(uint16_t virtualKey);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
Qt::KeyboardModifiers ModifiersOf(TShiftState shift);
TMouseButton MouseButtonOf(Qt::MouseButton button);

} // namespace kv
