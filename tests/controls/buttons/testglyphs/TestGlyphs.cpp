// A glyph library whose pictures go wrong in the ways a real one can: picture 1 is empty,
// picture 2 cannot be loaded, picture 3 is a strip of three 16 x 16 cells.
#include "platform/ui/Graphics.h"

#include <QtGui/QImage>

extern "C" __attribute__((visibility("default"))) int GetMaxBmpID()
{
    return 3;
}

extern "C" __attribute__((visibility("default"))) bool LoadBmp(kv::TBitmap* bitmap, int number)
{
    switch (number) {
    case 1:
        bitmap->SetImage(QImage());
        return true;
    case 3: {
        QImage strip(48, 16, QImage::Format_RGB32);
        strip.fill(qRgb(0, 0, 128));
        bitmap->SetImage(strip);
        return true;
    }
    default:
        return false;
    }
}
