/*
 * Implements drawing and bitmaps on top of Qt images and painters. A canvas holds a surface, which
 * is a bitmap's image, a painter lent from outside or a device that just measures text.
 * Painter-based drawing goes through a PaintSession, whose destructor restores a lent painter or
 * writes a palette image back. Raster copies are worked out pixel by pixel with ApplyRop3 and
 * written straight into the image when the canvas has one. A TBitmap binds its own canvas to the
 * address of its image, so code that changes the picture assigns into that same image object, and
 * keeps the stored pixel format in step with it.
 */
#include "platform/ui/Graphics.h"

#include "platform/ui/QtPeer.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPalette>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <istream>
#include <iterator>
#include <optional>

namespace kv {

// ---- colours --------------------------------------------------------------------------------

namespace {

// The group counts as well as the role: grey text is the Text role of the Disabled group, while
// the other entries use Active.
struct SystemColorRole {
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

// The application palette's stand-in for each system colour, by index. The palette has no
// caption colours: the active caption takes the selection colours, the inactive one the mid
// tone with normal text, which is how the platform's classic scheme contrasts them.
constexpr std::array<SystemColorRole, 25> systemColorRoles{{
    {QPalette::Active, QPalette::Button},          // 0 scroll bar
    {QPalette::Active, QPalette::Dark},            // 1 desktop
    {QPalette::Active, QPalette::Highlight},       // 2 active caption
    {QPalette::Active, QPalette::Mid},             // 3 inactive caption
    {QPalette::Active, QPalette::Window},          // 4 menu
    {QPalette::Active, QPalette::Base},            // 5 window
    {QPalette::Active, QPalette::Shadow},          // 6 window frame
    {QPalette::Active, QPalette::WindowText},      // 7 menu text
    {QPalette::Active, QPalette::Text},            // 8 window text
    {QPalette::Active, QPalette::HighlightedText}, // 9 caption text
    {QPalette::Active, QPalette::Button},          // 10 active border
    {QPalette::Active, QPalette::Button},          // 11 inactive border
    {QPalette::Active, QPalette::Mid},             // 12 application work space
    {QPalette::Active, QPalette::Highlight},       // 13 highlight
    {QPalette::Active, QPalette::HighlightedText}, // 14 highlight text
    {QPalette::Active, QPalette::Button},          // 15 button face
    {QPalette::Active, QPalette::Dark},            // 16 button shadow
    {QPalette::Disabled, QPalette::Text},          // 17 grey text
    {QPalette::Active, QPalette::ButtonText},      // 18 button text
    {QPalette::Active, QPalette::Text},            // 19 inactive caption text
    {QPalette::Active, QPalette::Light},           // 20 button highlight
    {QPalette::Active, QPalette::Shadow},          // 21 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},        // 22 3-D light
    {QPalette::Active, QPalette::ToolTipText},     // 23 tool tip text
    {QPalette::Active, QPalette::ToolTipBase},     // 24 tool tip background
}};

// Converts channel by channel because the two types order their bytes differently. The alpha of
// the QRgb is dropped.
TColor fromQRgb(QRgb value) { return RGB(qRed(value), qGreen(value), qBlue(value)); }

// Resolves system colours first, so callers may pass either kind. The result is opaque, since qRgb
// sets alpha to 255.
QRgb toQRgb(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

QColor toQColor(TColor color) { return QColor(toQRgb(color)); }

} // namespace

// System colours are looked up at the time of the call, so a stored TColor follows a later change
// of the application palette. Plain colours come back unchanged.
TColor ColorToRGB(TColor color)
{
    if (!IsSystemColor(color))
        return color;
    const int index = SystemColorIndex(color);
    // The table ends at index 24. An index of 25 or more gives black instead of reading past the
    // array.
    if (index >= static_cast<int>(systemColorRoles.size()))
        return clBlack;
    // The application palette needs the application object; before it exists, a default palette
    // answers.
    const QPalette palette = qGuiApp ? QGuiApplication::palette() : QPalette();
    const SystemColorRole& entry = systemColorRoles[static_cast<std::size_t>(index)];
    return fromQRgb(palette.color(entry.Group, entry.Role).rgb());
}

// Works on whole 24-bit numbers, so the channel order does not matter as long as pattern, source
// and destination share one.
std::uint32_t ApplyRop3(TCopyMode rop, std::uint32_t pattern, std::uint32_t source,
                        std::uint32_t destination)
{
    // Each set bit k of the index is one line of the truth table: pattern bit (k & 4),
    // source bit (k & 2), destination bit (k & 1). The result is the sum of those lines, taken
    // over all 24 bits at once.
    const unsigned index = (rop >> 16) & 0xFF;
    std::uint32_t result = 0;
    // For the code 0x00CC0020 the index is 0xCC, with bits 2, 3, 6 and 7 set. Those are the lines
    // whose source bit is 1, whatever pattern and destination are, so their sum is the source
    // itself.
    for (unsigned k = 0; k < 8; ++k) {
        if ((index & (1u << k)) == 0)
            continue;
        // An operand whose bit in k is 0 is inverted, so that the AND below leaves a 1 exactly at
        // the positions where the three operands match line k.
        const std::uint32_t p = (k & 4) ? pattern : ~pattern;
        const std::uint32_t s = (k & 2) ? source : ~source;
        const std::uint32_t d = (k & 1) ? destination : ~destination;
        result |= p & s & d;
    }
    // The inversions above also set bits in the top byte, which is not part of the colour.
    return result & 0x00FFFFFF;
}

namespace {

// The source matters when two truth-table lines that differ just in k & 2 give different results.
// The shift by 2 lays line k + 2 over line k, and 0x33 keeps k = 0, 1, 4 and 5. Index 0xCC gives
// 0x33 ^ 0xCC = 0xFF, so it uses the source; index 0xF0 gives 0x3C ^ 0xF0 = 0xCC, which 0x33 masks
// to 0, so it does not.
bool ropUsesSource(TCopyMode rop)
{
    const unsigned index = (rop >> 16) & 0xFF;
    return (((index >> 2) ^ index) & 0x33) != 0;
}

// The same test for lines that differ in k & 1: 0x55 keeps k = 0, 2, 4 and 6. Index 0xCC gives
// (0x66 ^ 0xCC) & 0x55 = 0, no destination; index 0x66 gives (0x33 ^ 0x66) & 0x55 = 0x55, so the
// destination is needed.
bool ropUsesDestination(TCopyMode rop)
{
    const unsigned index = (rop >> 16) & 0xFF;
    return (((index >> 1) ^ index) & 0x55) != 0;
}

// ---- pixels of any image format -------------------------------------------------------------

bool isIndexed(const QImage& image)
{
    // In these formats QImage::setPixel takes a palette index, not a colour, so code that writes
    // pixels has to ask here first.
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB
           || image.format() == QImage::Format_Indexed8;
}

// The palette entry nearest to the colour (exact matches first).
int nearestIndex(const QList<QRgb>& table, QRgb color)
{
    // An empty table gives index 0.
    int best = 0;
    long bestDistance = LONG_MAX;
    for (int i = 0; i < table.size(); ++i) {
        const long dr = qRed(table[i]) - qRed(color);
        const long dg = qGreen(table[i]) - qGreen(color);
        const long db = qBlue(table[i]) - qBlue(color);
        const long distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the first of several equally near entries, so duplicates in
        // a palette resolve to the lowest index.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return best;
}

// QImage::pixel looks palette entries up itself, so this works for indexed images too. The caller
// checks that the point is inside the image.
TColor readPixel(const QImage& image, int x, int y) { return fromQRgb(image.pixel(x, y)); }

// Searches the palette on each call for an indexed image; for whole pictures reindexed is cheaper,
// as it remembers what it found. The palette itself is not changed, so a colour missing from it is
// rounded to the nearest entry.
void writePixel(QImage& image, int x, int y, QRgb color)
{
    if (isIndexed(image))
        image.setPixel(x, y, static_cast<uint>(nearestIndex(image.colorTable(), color)));
    else
        image.setPixel(x, y, color | 0xFF000000u);
}

// The indexed image like `like` (format and palette) showing the colours of `rgb`.
QImage reindexed(const QImage& rgb, const QImage& like)
{
    // The size comes from `rgb`, so `like` can be a 1 x 1 image that merely carries format and
    // palette, as converted passes it.
    QImage result(rgb.size(), like.format());
    result.setColorTable(like.colorTable());
    result.setDotsPerMeterX(like.dotsPerMeterX());
    result.setDotsPerMeterY(like.dotsPerMeterY());
    // Remembers the index found for a colour, so the palette is searched once per distinct colour
    // and not once per pixel.
    QHash<QRgb, int> cache;
    const QList<QRgb> table = like.colorTable();
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            // With alpha forced to 255, pixels that differ just in alpha share one cache entry.
            const QRgb color = rgb.pixel(x, y) | 0xFF000000u;
            auto found = cache.find(color);
            if (found == cache.end())
                found = cache.insert(color, nearestIndex(table, color));
            result.setPixel(x, y, static_cast<uint>(found.value()));
        }
    }
    return result;
}

// ---- pens, brushes, fonts -------------------------------------------------------------------

Qt::PenStyle toQtPenStyle(TPenStyle style)
{
    // psInsideFrame is drawn like psSolid, and so is a value outside the enumeration.
    switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    case psSolid:
    case psInsideFrame: break;
    }
    return Qt::SolidLine;
}

// bsClear becomes Qt::NoBrush, which leaves shapes unfilled. The text functions do not come here
// for their background: they test for bsSolid themselves.
Qt::BrushStyle toQtBrushStyle(TBrushStyle style)
{
    switch (style) {
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    case bsSolid: break;
    }
    return Qt::SolidPattern;
}

// Built afresh for each operation, so a system colour in the brush is resolved against the palette
// of that moment.
QBrush toQBrush(const TBrush& brush) { return QBrush(toQColor(brush.Color), toQtBrushStyle(brush.Style)); }

// How a pen mode is painted: the composition mode and, for the modes that ignore the pen's colour,
// the colour used in its place.
struct PenModeEntry {
    QPainter::CompositionMode Mode;
    std::optional<QRgb> FixedColor;
};

// In Qt's mode names the source is the pen and the destination is what the surface already shows.
// Black and white need no raster operation; they are an ordinary paint with a fixed colour.
PenModeEntry penModeEntry(TPenMode mode)
{
    switch (mode) {
    case pmBlack: return {QPainter::CompositionMode_SourceOver, qRgb(0, 0, 0)};
    case pmWhite: return {QPainter::CompositionMode_SourceOver, qRgb(255, 255, 255)};
    case pmNot: return {QPainter::RasterOp_NotDestination, std::nullopt};
    case pmNotCopy: return {QPainter::RasterOp_NotSource, std::nullopt};
    case pmMergePenNot: return {QPainter::RasterOp_SourceOrNotDestination, std::nullopt};
    case pmMaskPenNot: return {QPainter::RasterOp_SourceAndNotDestination, std::nullopt};
    case pmMergeNotPen: return {QPainter::RasterOp_NotSourceOrDestination, std::nullopt};
    case pmMaskNotPen: return {QPainter::RasterOp_NotSourceAndDestination, std::nullopt};
    case pmMerge: return {QPainter::RasterOp_SourceOrDestination, std::nullopt};
    case pmNotMerge: return {QPainter::RasterOp_NotSourceAndNotDestination, std::nullopt};
    case pmMask: return {QPainter::RasterOp_SourceAndDestination, std::nullopt};
    case pmNotMask: return {QPainter::RasterOp_NotSourceOrNotDestination, std::nullopt};
    case pmXor: return {QPainter::RasterOp_SourceXorDestination, std::nullopt};
    case pmNotXor: return {QPainter::RasterOp_NotSourceXorDestination, std::nullopt};
    // pmNop shares the entry of pmCopy; toQPen is what keeps its line from being drawn, by
    // choosing Qt::NoPen.
    case pmNop:
    case pmCopy: break;
    }
    return {QPainter::CompositionMode_SourceOver, std::nullopt};
}

QPen toQPen(const TPen& pen)
{
    const PenModeEntry entry = penModeEntry(pen.Mode);
    // pmBlack and pmWhite carry their own colour, so pen.Color is not read for them.
    QPen result(entry.FixedColor ? QColor(*entry.FixedColor) : toQColor(pen.Color));
    result.setStyle(pen.Mode == pmNop ? Qt::NoPen : toQtPenStyle(pen.Style));
    // Qt treats width 0 as a cosmetic pen, one device pixel wide at any scale. A minimum of 1 lets
    // the line grow with the painter's transformation.
    result.setWidth(std::max(1, pen.Width));
    // Flat ends leave a line's end point out, as the platform does.
    result.setCapStyle(Qt::FlatCap);
    // Qt's default join is bevelled and would cut the corners of rectangles drawn with a wide pen.
    result.setJoinStyle(Qt::MiterJoin);
    return result;
}

// Line breaks as the text drawing expects them: CR LF, CR and LF all end a line.
QString normalizedLines(const std::string& text)
{
    QString result = ToQString(text);
    // This pair has to go first. If lone CRs were replaced before it, "a\r\nb" would become
    // "a\n\nb" and show an empty line.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QChar(u'\r'), QChar(u'\n'));
    return result;
}

// The text as shown: with the accelerator prefix, "&" marks the next character and "&&" is one "&".
QString shownText(const QString& text, bool prefix)
{
    if (!prefix)
        return text;
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Steps over the "&" and lets the character after it be added below, even when that is
        // another "&". "&Save && Exit" becomes "Save & Exit", and a single "&" at the very end is
        // dropped.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        result += text[i];
    }
    return result;
}

int toQtTextFlags(unsigned flags)
{
    int result = 0;
    // Left alignment is the absence of both flags; if both are given, DT_CENTER wins.
    if (flags & DT_CENTER)
        result |= Qt::AlignHCenter;
    else if (flags & DT_RIGHT)
        result |= Qt::AlignRight;
    else
        result |= Qt::AlignLeft;
    // Vertical alignment is honoured for a single line; other text starts at the top, whatever
    // DT_VCENTER or DT_BOTTOM say.
    if (flags & DT_SINGLELINE) {
        result |= Qt::TextSingleLine;
        if (flags & DT_VCENTER)
            result |= Qt::AlignVCenter;
        else if (flags & DT_BOTTOM)
            result |= Qt::AlignBottom;
        else
            result |= Qt::AlignTop;
    } else {
        result |= Qt::AlignTop;
    }
    if (flags & DT_WORDBREAK)
        result |= Qt::TextWordWrap;
    if (flags & DT_EXPANDTABS)
        result |= Qt::TextExpandTabs;
    if (flags & DT_NOCLIP)
        result |= Qt::TextDontClip;
    // The sense is reversed: accelerator marks are interpreted unless the caller switches them
    // off.
    if (!(flags & DT_NOPREFIX))
        result |= Qt::TextShowMnemonic;
    return result;
}

} // namespace

// ---- the canvas -----------------------------------------------------------------------------

struct TCanvas::Surface {
    // At most one of the three is set, because each binding function replaces the whole struct.
    // The canvas owns none of them, so the object must stay alive until the canvas is unbound or
    // bound to something else.
    QImage* Image = nullptr;         // a bitmap's pixels: a painter per operation
    QPainter* Painter = nullptr;     // lent by a paint event or a printer
    QPaintDevice* Measure = nullptr; // metrics only
};

// The canvas's workings that need Qt types.
class TCanvasAccess {
public:
    // The image whose pixels the canvas reads and writes directly, if any.
    static QImage* pixels(const TCanvas& canvas)
    {
        // Used to decide between working on pixels directly and going through a painter. A bound
        // image counts even when it is empty.
        const TCanvas::Surface& surface = *canvas.surface_;
        if (surface.Image)
            return surface.Image;
        // A lent painter gives pixel access when it paints on a QImage with no transformation.
        // With a shift or a scale, canvas coordinates would no longer be pixel coordinates of that
        // image.
        if (surface.Painter && surface.Painter->device()
            && surface.Painter->device()->devType() == QInternal::Image
            && surface.Painter->deviceTransform().isIdentity())
            return static_cast<QImage*>(surface.Painter->device());
        return nullptr;
    }

    // Raises for a painter without reachable pixels, for a measuring device and for an unbound
    // canvas. An empty bitmap passes, so callers still have to check coordinates against the
    // image's rectangle.
    static QImage& requirePixels(const TCanvas& canvas)
    {
        QImage* image = pixels(canvas);
        if (!image)
            throw EInvalidGraphicOperation("Canvas does not allow pixel access");
        return *image;
    }

    // Gives nullptr for an unbound canvas; metrics then measures without a device.
    static const QPaintDevice* metricsDevice(const TCanvas& canvas)
    {
        const TCanvas::Surface& surface = *canvas.surface_;
        if (surface.Image)
            return surface.Image;
        if (surface.Painter)
            return surface.Painter->device();
        return surface.Measure;
    }

    static QFont font(const TCanvas& canvas)
    {
        QFont result = ToQFont(canvas.Font());
        // Smoothing would mix text and background colours along the edges of the letters, and a
        // palette image would have to round those blends to its few entries.
        if (canvas.surface_->Image)
            result.setStyleStrategy(QFont::NoAntialias);
        return result;
    }

    // Measures with the same font that the drawing functions use, and for the bound device,
    // because a font size in points covers a number of pixels that depends on the device's
    // resolution.
    static QFontMetrics metrics(const TCanvas& canvas)
    {
        const QPaintDevice* device = metricsDevice(canvas);
        return device ? QFontMetrics(font(canvas), device) : QFontMetrics(font(canvas));
    }

    // A painter for one drawing operation. Images the painter cannot draw on (one-bit and
    // palette images) are drawn in full colour and brought back to their palette afterwards.
    class PaintSession {
    public:
        explicit PaintSession(TCanvas& canvas) : surface_(*canvas.surface_)
        {
            if (surface_.Painter) {
                // The painter belongs to someone else. Saving its state here and restoring it in
                // the destructor keeps this operation's pen, brush, clip and mode out of the
                // owner's later drawing.
                painter_ = surface_.Painter;
                painter_->save();
            } else if (surface_.Image && !surface_.Image->isNull()) {
                if (isIndexed(*surface_.Image)) {
                    // The whole picture is converted for each operation, so many small drawings on
                    // a large palette bitmap are costly.
                    work_ = surface_.Image->convertToFormat(QImage::Format_RGB32);
                    own_.begin(&work_);
                } else {
                    own_.begin(surface_.Image);
                }
                // An empty bitmap takes none of these branches, so painter_ stays null and
                // active() is false. Just a canvas with neither image nor painter raises.
                painter_ = &own_;
            } else if (!surface_.Image) {
                throw EInvalidGraphicOperation("Canvas does not allow drawing");
            }
        }
        ~PaintSession()
        {
            // The second test is needed for an empty bitmap, where both pointers are null and
            // therefore equal.
            if (painter_ == surface_.Painter && painter_) {
                painter_->restore();
                return;
            }
            // The painter must finish before work_ is read below. It also must not outlive its
            // device: work_ is declared after own_ and so is destroyed before it.
            if (own_.isActive())
                own_.end();
            // Assigns into the bound image object, so its address stays the same. Colours drawn
            // that the palette lacks are rounded to their nearest entry.
            if (!work_.isNull())
                *surface_.Image = reindexed(work_, *surface_.Image);
        }
        PaintSession(const PaintSession&) = delete;
        PaintSession& operator=(const PaintSession&) = delete;

        // False for an empty bitmap: there is nothing to draw on.
        bool active() const { return painter_ != nullptr; }
        // Dereferences without a check, so active() has to be asked first wherever the bitmap may
        // be empty.
        QPainter& painter() { return *painter_; }

    private:
        TCanvas::Surface& surface_;
        QPainter own_;
        // Null unless the bound image is indexed; the destructor uses that to tell whether pixels
        // have to be written back.
        QImage work_;
        QPainter* painter_ = nullptr;
    };

    // The source of a raster operation in full colour, scaled to the destination size:
    // one-bit sources take the destination's text and background colours; with a transparent
    // colour, its pixels get alpha 0.
    static QImage prepareSource(const QImage& source, const QRect& sourceRect, const QSize& size,
                                const TCanvas& dest, std::optional<QRgb> transparent)
    {
        const QImage part = source.copy(sourceRect);
        // Taken from the format and not from the number of colours: a palette image with two
        // entries keeps its own colours.
        const bool mono = part.format() == QImage::Format_Mono || part.format() == QImage::Format_MonoLSB;
        const QRgb zeroBits = toQRgb(dest.TextColor);
        const QRgb oneBits = toQRgb(dest.BkColor);
        QImage result(part.size(), QImage::Format_ARGB32);
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x) {
                // The colour as the source itself shows it. The transparent colour is compared
                // with this one and not with the recoloured value, so recolouring a one-bit
                // picture does not change which pixels are left out.
                const QRgb original = part.pixel(x, y) | 0xFF000000u;
                QRgb color = mono ? (part.pixelIndex(x, y) ? oneBits : zeroBits) : original;
                // Alpha leaves here as 0 or 255; any alpha of the source picture is discarded.
                if (transparent && original == (*transparent | 0xFF000000u))
                    color &= 0x00FFFFFFu;
                else
                    color |= 0xFF000000u;
                result.setPixel(x, y, color);
            }
        }
        // Scaling comes after the transparent pixels are marked and picks the nearest pixel
        // without blending. Smooth scaling would produce half-transparent edges tinted with the
        // transparent colour.
        if (result.size() != size && !size.isEmpty())
            result = result.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        return result;
    }

    // Combines the prepared source into the destination rectangle by the raster operation;
    // pixels with alpha 0 are left out.
    static void combine(TCanvas& dest, const QRect& rect, const QImage& source, TCopyMode rop)
    {
        // The pattern operand is the brush's plain colour; a hatch style has no effect on raster
        // operations.
        const std::uint32_t pattern = ColorToRGB(dest.Brush().Color) & 0x00FFFFFF;
        if (QImage* image = pixels(dest)) {
            const QRect target = rect.intersected(image->rect());
            for (int y = target.top(); y <= target.bottom(); ++y) {
                for (int x = target.left(); x <= target.right(); ++x) {
                    // Offsets are taken from the unclipped rectangle. With rect.left() at -3, the
                    // first visible column x = 0 reads source column 3, so a picture partly
                    // outside is cut and not shifted. A null source counts as opaque black, so an
                    // operation that uses no source still reaches the whole target.
                    const QRgb s = source.isNull() ? 0xFF000000u : source.pixel(x - rect.left(), y - rect.top());
                    if (qAlpha(s) == 0)
                        continue;
                    // The destination is read as a TColor and the source is converted to one
                    // below, so their channels line up with the pattern's.
                    const std::uint32_t d = static_cast<std::uint32_t>(readPixel(*image, x, y));
                    const std::uint32_t r = ApplyRop3(rop, pattern, static_cast<std::uint32_t>(fromQRgb(s)), d);
                    writePixel(*image, x, y, toQRgb(static_cast<TColor>(r)));
                }
            }
            return;
        }
        // The pixels behind a widget's or a printer's painter cannot be read back, so an operation
        // that depends on them raises before anything is painted.
        if (ropUsesDestination(rop))
            throw EInvalidGraphicOperation("Canvas does not allow pixel access");
        // Without the destination's pixels, an operation of pattern and source alone is painted.
        QImage result(rect.size(), QImage::Format_ARGB32);
        for (int y = 0; y < rect.height(); ++y) {
            for (int x = 0; x < rect.width(); ++x) {
                const QRgb s = source.isNull() ? 0xFF000000u : source.pixel(x, y);
                // The destination is passed as 0; the check above has made sure that its value
                // cannot change the result.
                const std::uint32_t r = ApplyRop3(rop, pattern, static_cast<std::uint32_t>(fromQRgb(s)), 0);
                // Carries the source's alpha over, so that pixels marked as transparent stay
                // unpainted when the image is drawn.
                result.setPixel(x, y, (toQRgb(static_cast<TColor>(r)) & 0x00FFFFFFu) | (s & 0xFF000000u));
            }
        }
        PaintSession session(dest);
        if (session.active())
            session.painter().drawImage(rect.topLeft(), result);
    }

    static void drawBitmap(TCanvas& dest, const QRect& rect, const TBitmap& bitmap)
    {
        if (bitmap.Empty() || rect.isEmpty())
            return;
        std::optional<QRgb> transparent;
        if (bitmap.Transparent())
            transparent = toQRgb(bitmap.TransparentColor());
        // The prepared source is a separate copy, so a bitmap can be drawn on its own canvas
        // without reading pixels it has just written.
        const QImage source = prepareSource(bitmap.Image(), bitmap.Image().rect(), rect.size(), dest, transparent);
        // A transparent bitmap is copied plainly and ignores CopyMode; the pixels left out are
        // already marked by their alpha.
        combine(dest, rect, source, bitmap.Transparent() ? SRCCOPY : dest.CopyMode);
    }

    // Runs `draw` before returning, so the callback may capture local variables by reference. It
    // may also change the painter freely, as LineTo does with the brush, because the session ends
    // with the call.
    static void drawShape(TCanvas& canvas, const std::function<void(QPainter&)>& draw)
    {
        PaintSession session(canvas);
        if (!session.active())
            return;
        QPainter& painter = session.painter();
        painter.setCompositionMode(penModeEntry(canvas.Pen().Mode).Mode);
        painter.setPen(toQPen(canvas.Pen()));
        painter.setBrush(toQBrush(canvas.Brush()));
        draw(painter);
    }
};

// Starts without a surface: drawing raises until something is bound, but text can already be
// measured.
TCanvas::TCanvas() : font_(std::make_unique<TFont>()), surface_(std::make_unique<Surface>()) {}

// Defined here, where Surface is a complete type, as the unique_ptr needs for deleting it.
TCanvas::~TCanvas() = default;

// True for an empty bitmap as well, on which drawing is accepted and does nothing. A measuring
// device alone does not count.
bool TCanvas::CanDraw() const { return surface_->Image || surface_->Painter; }

bool TCanvas::HasPixelAccess() const { return TCanvasAccess::pixels(*this) != nullptr; }

// Keeps the address, not a copy: a new picture assigned to *image is seen by the next operation.
void TCanvas::BindImage(QImage* image) { *surface_ = Surface{image, nullptr, nullptr}; }

void TCanvas::BeginPaint(QPainter* painter) { *surface_ = Surface{nullptr, painter, nullptr}; }

// Leaves the canvas without a surface; a binding that BeginPaint replaced is not brought back.
void TCanvas::EndPaint() { Unbind(); }

void TCanvas::BindMeasureDevice(QPaintDevice* device) { *surface_ = Surface{nullptr, nullptr, device}; }

void TCanvas::Unbind() { *surface_ = Surface{}; }

void TCanvas::FillRect(const TRect& rect)
{
    TCanvasAccess::PaintSession session(*this);
    if (session.active())
        session.painter().fillRect(ToQRect(rect), toQBrush(brush_));
}

// Draws a border one pixel wide with the brush; the pen plays no part.
void TCanvas::FrameRect(const TRect& rect)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    TCanvasAccess::PaintSession session(*this);
    if (!session.active())
        return;
    QPainter& painter = session.painter();
    const QBrush brush = toQBrush(brush_);
    // Right and Bottom are exclusive: a rectangle from 0, 0 to 10, 5 gets its lower strip in row 4
    // and its right strip in column 9.
    painter.fillRect(QRect(rect.Left, rect.Top, rect.Width(), 1), brush);
    painter.fillRect(QRect(rect.Left, rect.Bottom - 1, rect.Width(), 1), brush);
    painter.fillRect(QRect(rect.Left, rect.Top, 1, rect.Height()), brush);
    painter.fillRect(QRect(rect.Right - 1, rect.Top, 1, rect.Height()), brush);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    // The outline runs on the last column and row inside the rectangle.
    TCanvasAccess::drawShape(*this, [&](QPainter& painter) {
        // QPainter's outline covers one column and row more than the given size. Rectangle(0, 0,
        // 10, 10) therefore passes a size of 9 x 9 and outlines pixels 0 to 9.
        painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    });
}

void TCanvas::MoveTo(int x, int y) { PenPos = {x, y}; }

void TCanvas::LineTo(int x, int y)
{
    const TPoint from = PenPos;
    TCanvasAccess::drawShape(*this, [&](QPainter& painter) {
        // A line has no inside to fill.
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(from.X, from.Y, x, y);
    });
    // Moves the pen position even when the bitmap is empty, so a chain of LineTo calls continues
    // from the right point.
    PenPos = {x, y};
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    if (points.empty())
        return;
    QPolygon polygon;
    for (const TPoint& point : points)
        polygon << QPoint(point.X, point.Y);
    // Qt joins the last point to the first by itself. Odd-even filling leaves areas enclosed
    // twice, such as the middle of a five-pointed star, unfilled.
    TCanvasAccess::drawShape(*this, [&](QPainter& painter) { painter.drawPolygon(polygon, Qt::OddEvenFill); });
}

// Inverts what is there, so on a full-colour image a second call with the same rectangle removes
// the mark again.
void TCanvas::DrawFocusRect(const TRect& rect)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    if (QImage* image = TCanvasAccess::pixels(*this)) {
        // Every pixel of the border once, the dotted half of them inverted.
        auto invert = [image](int x, int y) {
            // The dots follow absolute coordinates and not the rectangle's corner, so overlapping
            // rectangles choose the same set of pixels. Points outside the image are skipped.
            if (((x + y) & 1) != 0 || !image->rect().contains(x, y))
                return;
            writePixel(*image, x, y, (image->pixel(x, y) ^ 0x00FFFFFFu));
        };
        for (int x = rect.Left; x < rect.Right; ++x) {
            invert(x, rect.Top);
            // In a rectangle one pixel high the two rows coincide, and inverting a pixel twice
            // would undo it.
            if (rect.Bottom - 1 > rect.Top)
                invert(x, rect.Bottom - 1);
        }
        // The corners were done with the rows, so the columns leave out the first and the last
        // row.
        for (int y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
            invert(rect.Left, y);
            if (rect.Right - 1 > rect.Left)
                invert(rect.Right - 1, y);
        }
        return;
    }
    TCanvasAccess::PaintSession session(*this);
    // No test of active() is needed: a bound image, empty or not, has returned above, so the
    // session holds a lent painter or has raised.
    QPainter& painter = session.painter();
    // XOR with white inverts the pixels under the dots; the gaps of the pattern leave theirs
    // alone. As above, the four strips are cut so that they do not overlap.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QBrush dots(Qt::white, Qt::Dense4Pattern);
    painter.fillRect(QRect(rect.Left, rect.Top, rect.Width(), 1), dots);
    if (rect.Height() > 1)
        painter.fillRect(QRect(rect.Left, rect.Bottom - 1, rect.Width(), 1), dots);
    if (rect.Height() > 2) {
        painter.fillRect(QRect(rect.Left, rect.Top + 1, 1, rect.Height() - 2), dots);
        if (rect.Width() > 1)
            painter.fillRect(QRect(rect.Right - 1, rect.Top + 1, 1, rect.Height() - 2), dots);
    }
}

TColor TCanvas::Pixel(int x, int y) const
{
    const QImage& image = TCanvasAccess::requirePixels(*this);
    // A point outside is answered with CLR_INVALID, while a canvas without pixel access raises.
    if (!image.rect().contains(x, y))
        return CLR_INVALID;
    return readPixel(image, x, y);
}

// A point outside the image is ignored. On a palette image the nearest entry is stored, so Pixel
// may return another colour than the one set.
void TCanvas::SetPixel(int x, int y, TColor color)
{
    QImage& image = TCanvasAccess::requirePixels(*this);
    if (image.rect().contains(x, y))
        writePixel(image, x, y, toQRgb(color));
}

// The target has the bitmap's own size, so no scaling takes place.
void TCanvas::Draw(int x, int y, const TBitmap& bitmap)
{
    TCanvasAccess::drawBitmap(*this, QRect(x, y, bitmap.Width(), bitmap.Height()), bitmap);
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& bitmap)
{
    TCanvasAccess::drawBitmap(*this, ToQRect(rect), bitmap);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect)
{
    const QRect target = ToQRect(dest);
    if (target.isEmpty())
        return;
    QImage prepared;
    // The source is required to have readable pixels just when the operation uses them. Its part
    // is copied before the target is written, so overlapping rectangles on one canvas work.
    if (ropUsesSource(CopyMode))
        prepared = TCanvasAccess::prepareSource(TCanvasAccess::requirePixels(source), ToQRect(sourceRect),
                                                target.size(), *this, std::nullopt);
    TCanvasAccess::combine(*this, target, prepared, CopyMode);
}

// Like CopyRect, but takes the operation as an argument in place of CopyMode and does not scale,
// since both rectangles have the same size.
void TCanvas::BitBlt(int x, int y, int width, int height, const TCanvas& source, int sx, int sy,
                     TCopyMode rop)
{
    const QRect target(x, y, width, height);
    if (target.isEmpty())
        return;
    QImage prepared;
    if (ropUsesSource(rop))
        prepared = TCanvasAccess::prepareSource(TCanvasAccess::requirePixels(source), QRect(sx, sy, width, height),
                                                target.size(), *this, std::nullopt);
    TCanvasAccess::combine(*this, target, prepared, rop);
}

int TCanvas::TextWidth(const std::string& text) const { return TextExtent(text).cx; }

int TCanvas::TextHeight(const std::string& text) const { return TextExtent(text).cy; }

// Measures the string as it stands: "&" counts as a character. The height is the font's line
// height, also for an empty string.
TSize TCanvas::TextExtent(const std::string& text) const
{
    const QFontMetrics metrics = TCanvasAccess::metrics(*this);
    return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    {
        // The inner block ends the session, and with it writes a palette bitmap back, before the
        // pen position moves.
        TCanvasAccess::PaintSession session(*this);
        if (session.active()) {
            QPainter& painter = session.painter();
            const QFont font = TCanvasAccess::font(*this);
            const QFontMetrics metrics(font, painter.device());
            const QString qtext = ToQString(text);
            // Any brush style other than bsSolid leaves the background behind the letters as it
            // is.
            if (brush_.Style == bsSolid)
                painter.fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()), toQColor(brush_.Color));
            painter.setFont(font);
            painter.setPen(toQColor(font_->Color()));
            // Qt places text by its baseline, while y is the top of the line. With y = 10 and an
            // ascent of 12 the baseline lies at 22.
            painter.drawText(QPoint(x, y + metrics.ascent()), qtext);
        }
    }
    // Leaves the pen position behind the text, so that a following TextOut from there continues
    // the line. This also happens on an empty bitmap.
    MoveTo(x + TextWidth(text), y);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text)
{
    TCanvasAccess::PaintSession session(*this);
    if (!session.active())
        return;
    QPainter& painter = session.painter();
    // Intersecting keeps a clip that a lent painter already has, so the text cannot spill out of
    // the area being repainted.
    painter.setClipRect(ToQRect(rect), Qt::IntersectClip);
    // Fills the whole rectangle and not just the part behind the text, unlike TextOut.
    if (brush_.Style == bsSolid)
        painter.fillRect(ToQRect(rect), toQColor(brush_.Color));
    const QFont font = TCanvasAccess::font(*this);
    painter.setFont(font);
    painter.setPen(toQColor(font_->Color()));
    painter.drawText(QPoint(x, y + QFontMetrics(font, painter.device()).ascent()), ToQString(text));
}

int TCanvas::DrawText(const std::string& text, TRect& rect, unsigned flags)
{
    const QString qtext = normalizedLines(text);
    const int qtFlags = toQtTextFlags(flags);
    // Measuring alone: nothing is drawn, no drawable surface is needed, and the answer is returned
    // in rect's right and bottom edges as well as in the height.
    if (flags & DT_CALCRECT) {
        const QFontMetrics metrics = TCanvasAccess::metrics(*this);
        TSize extent;
        if ((flags & DT_WORDBREAK) && !(flags & DT_SINGLELINE)) {
            // Wraps at the width that rect has on entry, at least 1. INT_MAX / 4 stands for no
            // height limit and leaves room to add the top edge without overflow. Alignment is
            // masked out because just the size is wanted.
            const QRect bounds = metrics.boundingRect(QRect(rect.Left, rect.Top, std::max(rect.Width(), 1), INT_MAX / 4),
                                                      qtFlags & ~(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask),
                                                      qtext);
            extent = {bounds.width(), bounds.height()};
        } else {
            // Lines that do not wrap measure as TextWidth does, so callers can mix the two.
            const QStringList lines = (flags & DT_SINGLELINE) ? QStringList{QString(qtext).replace(u'\n', u' ')}
                                                              : qtext.split(u'\n');
            // The accelerator marks are removed before measuring, so "&Open" is as wide as "Open".
            for (const QString& line : lines)
                extent.cx = std::max(extent.cx, metrics.horizontalAdvance(shownText(line, !(flags & DT_NOPREFIX))));
            // Three lines of a font 13 pixels high give 39. Empty text still counts as one line.
            extent.cy = metrics.height() * static_cast<int>(lines.size());
        }
        rect.Right = rect.Left + extent.cx;
        rect.Bottom = rect.Top + extent.cy;
        return extent.cy;
    }
    TCanvasAccess::PaintSession session(*this);
    if (!session.active())
        return 0;
    QPainter& painter = session.painter();
    const QFont font = TCanvasAccess::font(*this);
    painter.setFont(font);
    const QRect target = ToQRect(rect);
    // Measured with the same flags and rectangle as the drawing below, so the background lies
    // behind the text wherever the alignment puts it.
    const QRect bounds = QFontMetrics(font, painter.device()).boundingRect(target, qtFlags, qtext);
    // Without clipping the text may leave the rectangle, and the background goes with it;
    // otherwise it is cut at the edges.
    if (brush_.Style == bsSolid)
        painter.fillRect((flags & DT_NOCLIP) ? bounds : bounds.intersected(target), toQColor(brush_.Color));
    painter.setPen(toQColor(font_->Color()));
    painter.drawText(target, qtFlags, qtext);
    // The full height of the text, even where the rectangle cuts it off.
    return bounds.height();
}

// ---- bitmaps --------------------------------------------------------------------------------

namespace {

// The 16 standard colours of a four-bit picture.
const QList<QRgb>& standardPalette16()
{
    // Pixels hold positions in this list. White is the last entry, index 15, and is what
    // blankImage fills a four-bit picture with.
    static const QList<QRgb> palette{
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
        qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return palette;
}

// A 256-colour palette: the 16 standard colours, a 6 x 6 x 6 colour cube and 24 greys.
const QList<QRgb>& standardPalette256()
{
    static const QList<QRgb> palette = [] {
        QList<QRgb> result = standardPalette16();
        // Steps of 51 take each channel from 0 to 255 in six values. The sizes add up to 16 + 216
        // + 24 = 256. Black, white and other pure colours occur twice, and nearestIndex then
        // settles on the entry among the first 16.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    result << qRgb(r * 51, g * 51, b * 51);
        // Runs from 10 to 240; black and white are already in the list.
        for (int i = 1; i <= 24; ++i)
            result << qRgb(i * 10, i * 10, i * 10);
        return result;
    }();
    return palette;
}

// 96 dots per inch divided by 0.0254 metres per inch is 3779.5, rounded up.
constexpr int dotsPerMeter96Dpi = 3780;

QImage::Format qtFormat(TPixelFormat format)
{
    switch (format) {
    case pf1bit: return QImage::Format_Mono;
    // QImage has no four-bit storage, so both formats use one byte per pixel and TBitmap's own
    // format field tells them apart.
    case pf4bit:
    case pf8bit: return QImage::Format_Indexed8;
    case pf15bit: return QImage::Format_RGB555;
    case pf16bit: return QImage::Format_RGB16;
    case pf24bit: return QImage::Format_RGB888;
    case pfDevice:
    case pf32bit: break;
    }
    return QImage::Format_RGB32;
}

// An empty list means that the format stores colours directly; blankImage and converted choose
// their path by that.
QList<QRgb> standardTable(TPixelFormat format)
{
    switch (format) {
    case pf1bit: return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    case pf4bit: return standardPalette16();
    case pf8bit: return standardPalette256();
    default: return {};
    }
}

// Bitmaps measure text at the screen's 96 dots per inch, whatever their file says.
void setScreenResolution(QImage& image)
{
    image.setDotsPerMeterX(dotsPerMeter96Dpi);
    image.setDotsPerMeterY(dotsPerMeter96Dpi);
}

// A white image of the format.
QImage blankImage(TPixelFormat format, int width, int height)
{
    if (width == 0 || height == 0)
        return QImage();
    QImage image(width, height, qtFormat(format));
    const QList<QRgb> table = standardTable(format);
    if (!table.isEmpty()) {
        image.setColorTable(table);
        // On an indexed image this overload of fill takes a palette index: 1 for one bit, 15 for
        // four bits. The branch below passes a colour.
        image.fill(static_cast<uint>(nearestIndex(table, qRgb(255, 255, 255))));
    } else {
        image.fill(Qt::white);
    }
    setScreenResolution(image);
    return image;
}

// The image in the given pixel format, each pixel taking its nearest colour.
QImage converted(const QImage& image, TPixelFormat format)
{
    if (image.isNull())
        return image;
    QImage result;
    const QList<QRgb> table = standardTable(format);
    if (!table.isEmpty()) {
        QImage like(1, 1, qtFormat(format));
        like.setColorTable(table);
        // The image's own palette is given up for the standard one. Going through RGB32 first
        // gives reindexed plain colours to look up.
        result = reindexed(image.convertToFormat(QImage::Format_RGB32), like);
    } else {
        result = image.convertToFormat(qtFormat(format));
    }
    setScreenResolution(result);
    return result;
}

// The pixel format of a BMP file by its header's bits per pixel; nothing for other files.
std::optional<TPixelFormat> bmpPixelFormat(const QByteArray& data)
{
    // The last byte read below is at offset 29, hence the minimum of 30.
    if (data.size() < 30 || data[0] != 'B' || data[1] != 'M')
        return std::nullopt;
    // BMP numbers are little-endian, so the bytes 18 00 (hexadecimal) give 24. The casts keep a
    // byte of 0x80 or more from being extended as a negative number.
    auto word = [&data](int at) {
        return static_cast<unsigned>(static_cast<unsigned char>(data[at]))
               | (static_cast<unsigned>(static_cast<unsigned char>(data[at + 1])) << 8);
    };
    const unsigned headerSize = word(14);
    // The info header follows the 14-byte file header. The old 12-byte kind has 16-bit width and
    // height, which puts the bit count at offset 24; the later kinds have it at 28.
    const unsigned bits = headerSize == 12 ? word(24) : word(28);
    switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return std::nullopt;
    }
}

TPixelFormat pixelFormatOf(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return pf1bit;
    // The storage is the same for both, so the size of the palette decides: up to 16 entries count
    // as four bits.
    case QImage::Format_Indexed8: return image.colorCount() <= 16 ? pf4bit : pf8bit;
    case QImage::Format_RGB555: return pf15bit;
    case QImage::Format_RGB16: return pf16bit;
    case QImage::Format_RGB888: return pf24bit;
    // A null image also ends here and is reported as pf32bit.
    default: return pf32bit;
    }
}

// The image in the storage of its pixel format: palette formats keep their own palette, direct
// formats are converted, 32-bit images keep an alpha channel when they have one.
QImage normalized(QImage image, TPixelFormat format)
{
    switch (format) {
    case pf1bit:
        image = image.convertToFormat(QImage::Format_Mono);
        break;
    case pf4bit:
    case pf8bit:
        // Just a picture that was decoded to some other storage is rounded to the standard
        // palette.
        if (image.format() != QImage::Format_Indexed8)
            image = converted(image, format);
        break;
    case pfDevice:
    case pf32bit:
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        break;
    default:
        image = image.convertToFormat(qtFormat(format));
        break;
    }
    setScreenResolution(image);
    return image;
}

} // namespace

struct TBitmap::Data {
    // The address of this image is bound to the bitmap's canvas, so a new picture is assigned to
    // it and the object itself stays in place.
    QImage Image;
    // Says what the storage cannot: pf4bit and pf8bit are both Indexed8, and pfDevice and pf32bit
    // can both be RGB32. On an empty bitmap it decides what a later SetSize creates.
    TPixelFormat Format = pfDevice;

    // Decodes any picture type that the Qt image reader recognises from the content, not just BMP.
    // Both fields are set after decoding has succeeded, so invalid data raises and leaves the old
    // picture in place.
    void Read(const QByteArray& bytes)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QImage image = reader.read();
        if (image.isNull())
            throw EInvalidGraphic("Bitmap image is not valid");
        // The header is asked first because the reader may decode to a wider format than the file
        // has, for example 16-bit files to 32 bits.
        const TPixelFormat format = bmpPixelFormat(bytes).value_or(pixelFormatOf(image));
        Image = normalized(std::move(image), format);
        Format = format;
    }
};

TBitmap::TBitmap(QObject* parent)
    : TPersistent(parent), data_(std::make_unique<Data>()), canvas_(std::make_unique<TCanvas>())
{
    // The address stays valid because the data object lives on the heap and is not replaced in the
    // bitmap's lifetime.
    canvas_->BindImage(&data_->Image);
}

TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return data_->Image.width(); }

int TBitmap::Height() const { return data_->Image.height(); }

bool TBitmap::Empty() const { return data_->Image.isNull(); }

void TBitmap::SetWidth(int width) { SetSize(width, Height()); }

void TBitmap::SetHeight(int height) { SetSize(Width(), height); }

void TBitmap::SetSize(int width, int height)
{
    if (width < 0 || height < 0)
        throw EInvalidGraphicOperation("Invalid bitmap size " + std::to_string(width) + " x "
                                       + std::to_string(height));
    if (width == Width() && height == Height())
        return;
    // The new image starts out blank, and the part that both sizes share is copied from the top
    // left corner.
    QImage resized = blankImage(data_->Format, width, height);
    const QImage& old = data_->Image;
    if (!resized.isNull() && !old.isNull()) {
        // The pixels are copied below as palette indices, which mean the same colours just under
        // the old palette.
        if (isIndexed(old))
            resized.setColorTable(old.colorTable());
        const int w = std::min(width, old.width());
        const int h = std::min(height, old.height());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (isIndexed(old))
                    resized.setPixel(x, y, static_cast<uint>(old.pixelIndex(x, y)));
                else
                    resized.setPixel(x, y, old.pixel(x, y));
            }
    }
    // Assigned into the bound object, so the canvas draws on the resized picture without being
    // bound again.
    data_->Image = resized;
}

TPixelFormat TBitmap::PixelFormat() const { return data_->Format; }

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == data_->Format)
        return;
    // Reducing the colours is final: changing back to a wider format does not restore them. An
    // empty bitmap just takes on the new format.
    data_->Image = converted(data_->Image, format);
    data_->Format = format;
}

TColor TBitmap::TransparentColor() const
{
    // The fixed colour is returned as it was set, even for an empty bitmap. It may be a system
    // colour, which drawBitmap resolves before comparing.
    if (transparentMode_ == tmFixed)
        return transparentColor_;
    if (Empty())
        return CLR_INVALID;
    if (data_->Format == pf1bit)
        return clWhite;
    // In automatic mode the bottom left pixel gives the colour: for a picture 16 pixels high, the
    // one at 0, 15.
    return readPixel(data_->Image, 0, Height() - 1);
}

void TBitmap::SetTransparentColor(TColor color)
{
    transparentColor_ = color;
    // Setting clDefault is the way back to automatic mode.
    transparentMode_ = color == clDefault ? tmAuto : tmFixed;
}

void TBitmap::LoadFromFile(const std::string& fileName)
{
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw EInvalidGraphic("Cannot open file \"" + fileName + "\"");
    data_->Read(file.readAll());
}

// Reads to the end of the stream, so anything stored after the picture is consumed with it.
void TBitmap::LoadFromStream(std::istream& stream)
{
    const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    data_->Read(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void TBitmap::LoadFromResourceName(const std::string& name)
{
    // Resource paths are case-sensitive, so the name is put in upper case: "open" looks for
    // OPEN.bmp.
    QFile file(QStringLiteral(":/bitmaps/") + QString::fromStdString(name).toUpper() + QStringLiteral(".bmp"));
    if (!file.open(QIODevice::ReadOnly))
        throw EInvalidGraphic("Resource " + name + " not found");
    data_->Read(file.readAll());
}

void TBitmap::SaveToFile(const std::string& fileName) const
{
    // Writes BMP whatever the file's extension says. An empty bitmap cannot be saved and raises
    // too.
    if (!data_->Image.save(QString::fromStdString(fileName), "BMP"))
        throw EInvalidGraphic("Cannot write file \"" + fileName + "\"");
}

void TBitmap::Assign(const TPersistent* source)
{
    if (!source) {
        // Assigning nothing clears the picture but keeps the pixel format and the transparency
        // settings.
        data_->Image = QImage();
        return;
    }
    const auto* bitmap = qobject_cast<const TBitmap*>(source);
    if (!bitmap) {
        TPersistent::Assign(source);
        return;
    }
    if (bitmap == this)
        return;
    // QImage shares its pixels until one side writes, so this is cheap and the two bitmaps stay
    // independent. The canvas keeps its own binding and tools.
    data_->Image = bitmap->data_->Image;
    data_->Format = bitmap->data_->Format;
    transparent_ = bitmap->transparent_;
    transparentMode_ = bitmap->transparentMode_;
    transparentColor_ = bitmap->transparentColor_;
}

bool TBitmap::ReadBinaryProperty(const std::string& name, const std::vector<uint8_t>& data)
{
    if (QString::fromStdString(name).compare(QStringLiteral("Data"), Qt::CaseInsensitive) != 0)
        return TPersistent::ReadBinaryProperty(name, data);
    QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    // Form data may put a four-byte little-endian length before the picture. Bytes that start with
    // "BM" are taken as a bare BMP file.
    if (bytes.size() >= 6 && !bytes.startsWith("BM")) {
        const quint32 count = static_cast<quint32>(static_cast<unsigned char>(bytes[0]))
                              | (static_cast<quint32>(static_cast<unsigned char>(bytes[1])) << 8)
                              | (static_cast<quint32>(static_cast<unsigned char>(bytes[2])) << 16)
                              | (static_cast<quint32>(static_cast<unsigned char>(bytes[3])) << 24);
        // The prefix is removed just when it equals the number of bytes after it: 76 02 00 00
        // (hexadecimal) is 630 and fits data of 634 bytes. Otherwise the data goes to Read
        // unchanged.
        if (count == static_cast<quint32>(bytes.size() - 4))
            bytes.remove(0, 4);
    }
    data_->Read(bytes);
    return true;
}

// Turns the picture into a one-bit mask: 1, white, where a pixel has the given colour and 0,
// black, elsewhere. The mask is built separately because the old pixels are still being read, and
// then replaces the picture.
void TBitmap::Mask(TColor transparentColor)
{
    QImage mask = blankImage(pf1bit, Width(), Height());
    // Resolves a system colour first, since the pixels compared with it are plain colours.
    const TColor key = ColorToRGB(transparentColor) & 0x00FFFFFF;
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x)
            mask.setPixel(x, y, readPixel(data_->Image, x, y) == key ? 1u : 0u);
    data_->Image = mask;
    data_->Format = pf1bit;
}

// Refers to the live image, so later changes to the bitmap show through it; copy the QImage to
// keep a snapshot.
const QImage& TBitmap::Image() const { return data_->Image; }

void TBitmap::SetImage(const QImage& image)
{
    // The format follows from the image's storage: an indexed image with 200 colours becomes
    // pf8bit, one with 16 becomes pf4bit.
    const TPixelFormat format = pixelFormatOf(image);
    data_->Image = image.isNull() ? QImage() : normalized(image, format);
    data_->Format = format;
}

} // namespace kv
