/*
 * Turns a picture number into a button glyph through the glyph library, with the number as caption
 * until a picture replaces it. The number is stored before loading, so a number that failed is
 * kept and setting it again does not retry.
 */
#include "controls/GSpdBtn.h"

#include "controls/GlyphLibrary.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Graphics.h"

#include <exception>
#include <string>

namespace kv {

namespace {

const bool registered = [] {
    RegisterClass<TGSpeedButton>();
    return true;
}();

} // namespace

TGSpeedButton::TGSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

void TGSpeedButton::SetGlyphIndex(int value)
{
    if (value == glyphIndex_)
        return;
    glyphIndex_ = value;
    SetCaption(std::to_string(value));
    try {
        LoadGlyph(value);
    } catch (const std::exception&) {
        SetGlyph(nullptr);
        MessageDlg("读取 BMP 发生错误", mtError, mbOK);
    }
}

bool TGSpeedButton::GlyphLoaded() const
{
    return !Glyph()->Empty();
}

void TGSpeedButton::LoadGlyph(int number)
{
    // Testing 0 first avoids loading the library for a button without a picture.
    if (number == 0 || number > GlyphMaxBmpID()) {
        SetGlyph(nullptr);
        return;
    }
    TBitmap picture;
    if (!GlyphLoadBmp(picture, number))
        throw EGlyphLibraryError("The glyph library has no picture " + std::to_string(number));
    // The height divides the width below, so it must be positive; a 64 x 16 strip gives 4 glyphs.
    if (picture.Height() <= 0)
        throw EGlyphLibraryError("Picture " + std::to_string(number) + " is empty");
    SetGlyph(&picture);
    SetCaption("");
    SetNumGlyphs(picture.Width() / picture.Height());
}

} // namespace kv
