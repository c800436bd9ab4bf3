#pragma once
// Drawing: pens, brushes, the canvas, bitmaps and the resolution of system colours.
//
// A canvas draws on one of three surfaces: a bitmap's pixels (every operation, pixels and raster
// operations included), an active painter lent by a control's paint event or a printer (drawing
// and text; pixel operations only when the painter paints on an image), or a device used for
// measuring only (a printer before a document: text metrics, no drawing).
//
// Coordinates follow the platform: rectangles exclude their right and bottom edges, a line
// excludes its end point, and TextOut places the top-left corner of the text cell.
#include "platform/os/Exception.h"
#include "platform/ui/Classes.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Font.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class QImage;
class QPainter;
class QPaintDevice;

namespace kv {

/// A drawing operation the canvas or the bitmap cannot carry out.
class EInvalidGraphicOperation : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EInvalidGraphicOperation"; }
};

/// A picture that cannot be read, or a bitmap resource that does not exist.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EInvalidGraphic"; }
};

// ---- colours --------------------------------------------------------------------------------

/// The colour as 0x00BBGGRR: system colours (clBtnFace, clHighlight, ...) resolved from the
/// application palette; any other value is returned as it is.
TColor ColorToRGB(TColor color);
/// 0x00BBGGRR from its parts.
constexpr TColor RGB(int red, int green, int blue)
{
    return static_cast<TColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int GetRValue(TColor color) { return color & 0xFF; }
constexpr int GetGValue(TColor color) { return (color >> 8) & 0xFF; }
constexpr int GetBValue(TColor color) { return (color >> 16) & 0xFF; }

/// A width and a height.
struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

/// What Pixels reads outside the surface (the platform's CLR_INVALID).
constexpr TColor CLR_INVALID = static_cast<TColor>(0xFFFFFFFF);

// ---- raster operations ----------------------------------------------------------------------

/// A ternary raster operation: bits 16 to 23 hold the operation's index, the truth table of
/// the result over pattern (brush), source and destination.
using TCopyMode = std::uint32_t;
constexpr TCopyMode BLACKNESS = 0x00000042;
constexpr TCopyMode NOTSRCERASE = 0x001100A6;
constexpr TCopyMode NOTSRCCOPY = 0x00330008;
constexpr TCopyMode SRCERASE = 0x00440328;
constexpr TCopyMode DSTINVERT = 0x00550009;
constexpr TCopyMode PATINVERT = 0x005A0049;
constexpr TCopyMode SRCINVERT = 0x00660046;
constexpr TCopyMode SRCAND = 0x008800C6;
constexpr TCopyMode MERGEPAINT = 0x00BB0226;
constexpr TCopyMode MERGECOPY = 0x00C000CA;
constexpr TCopyMode SRCCOPY = 0x00CC0020;
constexpr TCopyMode SRCPAINT = 0x00EE0086;
constexpr TCopyMode PATCOPY = 0x00F00021;
constexpr TCopyMode PATPAINT = 0x00FB0A09;
constexpr TCopyMode WHITENESS = 0x00FF0062;
/// Pattern where the source is set, destination where it is clear: D xor (S and (P xor D)).
constexpr TCopyMode ROP_DSPDxax = 0x00E20746;
// The canvas's names for the common ones.
constexpr TCopyMode cmSrcCopy = SRCCOPY;
constexpr TCopyMode cmSrcAnd = SRCAND;
constexpr TCopyMode cmSrcPaint = SRCPAINT;
constexpr TCopyMode cmSrcInvert = SRCINVERT;
constexpr TCopyMode cmPatCopy = PATCOPY;
constexpr TCopyMode cmBlackness = BLACKNESS;
constexpr TCopyMode cmWhiteness = WHITENESS;

/// The result of a raster operation on 24-bit colours (0x00BBGGRR), bit by bit: each result
/// bit is the bit of the operation's index selected by (pattern bit, source bit, destination
/// bit) read as a three-bit number.
std::uint32_t ApplyRop3(TCopyMode rop, std::uint32_t pattern, std::uint32_t source,
                        std::uint32_t destination);

// ---- pens and brushes -----------------------------------------------------------------------

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

/// How the pen's colour combines with the destination (the binary raster operations).
enum TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

enum TBrushStyle {
    bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross
};

/// The canvas's pen: lines and the outlines of shapes.
class TPen {
public:
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;

    void Assign(const TPen& source) { *this = source; }
};

/// The canvas's brush: the inside of shapes, FillRect, the background of text and the pattern
/// of raster operations (its colour, whatever its style).
class TBrush {
public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;

    void Assign(const TBrush& source) { *this = source; }
};

// ---- text drawing flags ---------------------------------------------------------------------

constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
/// Vertical centring and bottom alignment apply to single lines only, as on the platform.
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_EXPANDTABS = 0x0040;
constexpr unsigned DT_NOCLIP = 0x0100;
/// Measure only: the rectangle's right and bottom are set to the text's extent, nothing drawn.
constexpr unsigned DT_CALCRECT = 0x0400;
/// "&" is shown as it is instead of underlining the next character ("&&" shows one "&").
constexpr unsigned DT_NOPREFIX = 0x0800;

class TBitmap;

// ---- the canvas -----------------------------------------------------------------------------

class TCanvas {
public:
    /// A canvas with no surface yet: it measures text on the screen and refuses to draw.
    TCanvas();
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    TFont& Font() { return *font_; }
    const TPen& Pen() const { return pen_; }
    const TBrush& Brush() const { return brush_; }
    const TFont& Font() const { return *font_; }

    /// The raster operation of Draw, StretchDraw and CopyRect; SRCCOPY at first.
    TCopyMode CopyMode = SRCCOPY;
    /// The current position, moved by MoveTo, LineTo and TextOut.
    TPoint PenPos{0, 0};

    /// The colours that a one-bit source takes in raster operations: its 0 bits become the
    /// text colour, its 1 bits the background colour (black and white at first, so a one-bit
    /// source copies as it looks). Setting white and black paints wherever the source is black.
    TColor TextColor = clBlack;
    TColor BkColor = clWhite;

    /// Whether the canvas may draw (false for a measuring-only canvas or one with no surface).
    bool CanDraw() const;
    /// Whether Pixels and the pattern raster operations are available.
    bool HasPixelAccess() const;

    /// Fills the rectangle with the brush.
    void FillRect(const TRect& rect);
    /// A one-pixel frame just inside the rectangle, in the brush colour.
    void FrameRect(const TRect& rect);
    /// Outline with the pen, inside filled with the brush; covers left..right-1, top..bottom-1.
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void MoveTo(int x, int y);
    /// A line with the pen from PenPos to (x, y), the end point left out; PenPos becomes (x, y).
    void LineTo(int x, int y);
    /// A closed shape through the points, outlined with the pen and filled (alternate rule).
    void Polygon(const std::vector<TPoint>& points);
    /// The platform's focus rectangle: every other pixel of the rectangle's border inverted,
    /// so drawing it twice restores the surface.
    void DrawFocusRect(const TRect& rect);

    /// The colour of one pixel; CLR_INVALID outside the surface.
    TColor Pixel(int x, int y) const;
    /// Sets one pixel; outside the surface nothing happens.
    void SetPixel(int x, int y, TColor color);

    /// Draws the bitmap with its top-left corner at (x, y): a transparent bitmap leaves out its
    /// transparent colour, any other is copied with CopyMode.
    void Draw(int x, int y, const TBitmap& bitmap);
    /// Draws the bitmap scaled into the rectangle (transparency and CopyMode as Draw).
    void StretchDraw(const TRect& rect, const TBitmap& bitmap);
    /// Copies the source rectangle of another canvas into the destination rectangle with
    /// CopyMode, scaling when the sizes differ.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);
    /// Copies width x height pixels from (sx, sy) of the source to (x, y) with the raster
    /// operation, the brush colour as pattern. Raises EInvalidGraphicOperation when the
    /// operation needs the destination's pixels and this canvas has no pixel access.
    void BitBlt(int x, int y, int width, int height, const TCanvas& source, int sx, int sy,
                TCopyMode rop);

    /// Width and height of the text in the canvas font (height: ascent plus descent).
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;
    TSize TextExtent(const std::string& text) const;
    /// Draws the text with its cell's top-left corner at (x, y) in the font colour, on the brush
    /// colour when the brush is solid; PenPos moves to the text's right end.
    void TextOut(int x, int y, const std::string& text);
    /// As TextOut, clipped to the rectangle, which is first filled when the brush is solid.
    void TextRect(const TRect& rect, int x, int y, const std::string& text);
    /// Draws formatted text in the rectangle by the DT_ flags (see above) and returns the height
    /// of the text. With DT_CALCRECT the rectangle is set to the text's extent instead (for
    /// word-wrapped text its width is kept) and nothing is drawn.
    int DrawText(const std::string& text, TRect& rect, unsigned flags);

    // Surfaces, for the runtime's bitmaps, paint events and printers.

    /// Draws on the image's pixels (the canvas does not own the image).
    void BindImage(QImage* image);
    /// Draws through an active painter until EndPaint; pixel operations are available when the
    /// painter paints on an image.
    void BeginPaint(QPainter* painter);
    void EndPaint();
    /// Measures text on the device and draws nothing (a printer before its document).
    void BindMeasureDevice(QPaintDevice* device);
    /// No surface again.
    void Unbind();

private:
    friend class TCanvasAccess;
    struct Surface;

    TPen pen_;
    TBrush brush_;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<Surface> surface_;
};

/// Binds a canvas to a paint event's painter for the lifetime of the scope:
///     void paintEvent(QPaintEvent*) { QPainter p(this); TCanvasPaintScope scope(canvas, p); ... }
class TCanvasPaintScope {
public:
    TCanvasPaintScope(TCanvas& canvas, QPainter& painter) : canvas_(canvas)
    {
        canvas_.BeginPaint(&painter);
    }
    ~TCanvasPaintScope() { canvas_.EndPaint(); }
    TCanvasPaintScope(const TCanvasPaintScope&) = delete;
    TCanvasPaintScope& operator=(const TCanvasPaintScope&) = delete;

private:
    TCanvas& canvas_;
};

// ---- bitmaps --------------------------------------------------------------------------------

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

/// tmAuto: the transparent colour is the bottom-left pixel; tmFixed: the colour set.
enum TTransparentMode { tmAuto, tmFixed };

/// A picture in memory with its own canvas. Bitmaps are copied with Assign.
class TBitmap : public TPersistent {
    Q_OBJECT
public:
    explicit TBitmap(QObject* parent = nullptr);
    ~TBitmap() override;

    int Width() const;
    int Height() const;
    /// Resizing keeps the pixels that stay inside; new pixels are white.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);
    bool Empty() const;

    /// pf1bit: two colours, black (bit 0) and white (bit 1); pf4bit: the 16 standard colours;
    /// pf8bit: a 256-colour palette; pfDevice and pf32bit: 32 bits per pixel; pf24bit: 24.
    /// Converting keeps the picture, each pixel taking its nearest colour of the new format.
    TPixelFormat PixelFormat() const;
    void SetPixelFormat(TPixelFormat format);

    /// Whether drawing leaves out the transparent colour.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value) { transparent_ = value; }
    /// tmAuto: the bottom-left pixel (clWhite for a one-bit bitmap, CLR_INVALID when empty);
    /// tmFixed: the colour set. Setting a colour switches the mode to tmFixed.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);
    TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode mode) { transparentMode_ = mode; }

    /// The canvas drawing on this bitmap's pixels.
    TCanvas& Canvas() { return *canvas_; }
    const TCanvas& Canvas() const { return *canvas_; }

    /// Reads a picture file (BMP and the other formats Qt reads); raises EInvalidGraphic when
    /// the file cannot be read, leaving the bitmap unchanged.
    void LoadFromFile(const std::string& fileName);
    void LoadFromStream(std::istream& stream);
    /// Reads the bitmap resource of that name: the Qt resource ":/bitmaps/NAME.bmp" with the
    /// name in upper case, as resource names are case-insensitive ("checked" finds
    /// ":/bitmaps/CHECKED.bmp"). Raises EInvalidGraphic "Resource NAME not found".
    void LoadFromResourceName(const std::string& name);
    /// Writes the bitmap as a BMP file; raises EInvalidGraphic when it cannot be written.
    void SaveToFile(const std::string& fileName) const;

    /// Copies picture, pixel format and transparency settings of another bitmap; nullptr
    /// empties this one.
    void Assign(const TPersistent* source) override;
    /// "Data" in a form description (a glyph's picture): the picture file's bytes, optionally
    /// preceded by their count as four bytes (least significant first), as descriptions store
    /// bitmaps. Raises EInvalidGraphic for bytes that are not a picture.
    bool ReadBinaryProperty(const std::string& name, const std::vector<uint8_t>& data) override;
    /// Turns the bitmap into a one-bit mask: pixels of the colour become white, all others
    /// black.
    void Mask(TColor transparentColor);

    /// The pixels, for the runtime's drawing code.
    const QImage& Image() const;
    /// Replaces the pixels, the pixel format following the image.
    void SetImage(const QImage& image);

private:
    struct Data;
    std::unique_ptr<Data> data_;
    std::unique_ptr<TCanvas> canvas_;
    bool transparent_ = false;
    TTransparentMode transparentMode_ = tmAuto;
    TColor transparentColor_ = clDefault;
};

} // namespace kv
