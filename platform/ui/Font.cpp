/*
 * Keeps a font's values and reports a change through Changed when a setter receives a different
 * value. Size has no field of its own: it is computed from the pixel height and the resolution,
 * and setting it goes through SetHeight.
 */
#include "platform/ui/Font.h"

#include <cmath>

namespace kv {

namespace {

// The platform's MulDiv: a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c)
{
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

} // namespace

TFont::TFont(QObject* parent) : TPersistent(parent) {}

void TFont::SetCharset(int value)
{
    value &= 0xFF;
    if (value == charset_)
        return;
    charset_ = value;
    Changed();
}

void TFont::SetColor(TColor value)
{
    if (value == color_)
        return;
    color_ = value;
    Changed();
}

void TFont::SetHeight(int value)
{
    if (value == height_)
        return;
    height_ = value;
    Changed();
}

void TFont::SetName(const std::string& value)
{
    if (value.empty() || value == name_)
        return;
    name_ = value;
    Changed();
}

void TFont::SetPitch(TFontPitch value)
{
    if (value == pitch_)
        return;
    pitch_ = value;
    Changed();
}

int TFont::Size() const
{
    return -MulDiv(height_, 72, pixelsPerInch_);
}

void TFont::SetSize(int value)
{
    // At 96 pixels per inch, 8 points give 10.67, stored as height -11; Size turns that back into
    // 8.25, rounded to 8.
    SetHeight(-MulDiv(value, pixelsPerInch_, 72));
}

void TFont::SetStyle(TFontStyles value)
{
    if (value == style_)
        return;
    style_ = value;
    Changed();
}

void TFont::Assign(const TPersistent* source)
{
    const auto* font = qobject_cast<const TFont*>(source);
    if (!font) {
        TPersistent::Assign(source);
        return;
    }
    charset_ = font->charset_;
    color_ = font->color_;
    height_ = font->height_;
    name_ = font->name_;
    pitch_ = font->pitch_;
    style_ = font->style_;
    // Reported even when the values were equal, but just once, because the fields are written
    // directly instead of through the setters.
    Changed();
}

void TFont::Changed()
{
    OnChange(this);
}

} // namespace kv
