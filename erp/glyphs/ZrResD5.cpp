// The glyph library's two entry points, C functions of default visibility as the controls
// declare them (controls/GlyphLibrary.h):
//     extern "C" int GetMaxBmpID();
//     extern "C" bool LoadBmp(kv::TBitmap* bitmap, int number);
#include "erp/glyphs/GlyphPictures.h"
#include "platform/ui/Graphics.h"

#include <QtGui/QImage>

extern "C" __attribute__((visibility("default"))) int GetMaxBmpID()
{
    return kv::MaxGlyphNumber();
}

extern "C" __attribute__((visibility("default"))) bool LoadBmp(kv::TBitmap* bitmap, int number)
{
    if (bitmap == nullptr)
        return false;
    try {
        QImage image;
        if (!kv::DrawGlyph(number, image))
            return false;
        bitmap->SetImage(image);
        return true;
    } catch (...) {
        // Nothing may cross the library boundary: a picture that cannot be made is not there.
        return false;
    }
}
