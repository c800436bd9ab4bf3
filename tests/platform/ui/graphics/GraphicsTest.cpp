/*
 * Paints on small in-memory surfaces and reads the pixels back to pin down how the canvas, bitmap
 * and colour code behaves. Tests typically build a bitmap with filled(), draw through its TCanvas,
 * then compare single pixels or the text map made by picture(); table tests print the row's name
 * on failure. Numeric colours keep red in the low byte and blue in the third, so 0x0000FF is red.
 * Fonts and palettes come from Qt, so a QGuiApplication must exist before these tests run.
 */
#include "platform/ui/Graphics.h"

#include "platform/ui/QtPeer.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPicture>
#include <QTemporaryDir>

#include <sstream>
#include <fstream>

using namespace kv;

namespace {

// A bitmap of the size and format, filled with one colour.
std::unique_ptr<TBitmap> filled(int width, int height, TColor color, TPixelFormat format = pf24bit)
{
    // The canvas brush still holds the fill colour on return, so a test that paints with another
    // colour must set the brush itself. In a palette format the fill takes the nearest colour.
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    bitmap->Canvas().Brush().Color = color;
    bitmap->Canvas().FillRect(Rect(0, 0, width, height));
    return bitmap;
}

// The rows of a bitmap as text: '#' where the pixel has the colour, '.' elsewhere.
std::string picture(const TBitmap& bitmap, TColor ink)
{
    // The match is exact: a pixel one step away from the ink counts as '.'. Each row ends in a
    // line break, so a 2 by 1 bitmap full of ink gives "##\n" and an empty bitmap gives an empty
    // string.
    std::string result;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x)
            result += bitmap.Canvas().Pixel(x, y) == ink ? '#' : '.';
        result += '\n';
    }
    return result;
}

} // namespace

// ---- raster operations ----------------------------------------------------------------------

TEST(RasterOperation, EvaluatesTheTruthTableOfItsIndexByte)
{
    // In each byte the eight bit positions run through all eight combinations of pattern, source
    // and destination: bit 7 has 1, 1, 1 and bit 5 has 1, 0, 1. One call therefore tests the whole
    // truth table, three times over.
    const std::uint32_t P = 0x00F0F0F0, S = 0x00CCCCCC, D = 0x00AAAAAA;
    struct Row {
        const char* name;
        TCopyMode rop;
        std::uint32_t expected;
    };
    // The complement also sets the top byte, so those rows are cut to 24 bits: ~S is 0xFF333333
    // and becomes 0x333333. For DSPDxax the low byte works out as (0xF0 & 0xCC) | (0xAA & 0x33) =
    // 0xC0 | 0x22 = 0xE2.
    const Row rows[] = {
        {"SRCCOPY is the source", SRCCOPY, S},
        {"SRCAND is source and destination", SRCAND, S & D},
        {"SRCPAINT is source or destination", SRCPAINT, S | D},
        {"SRCINVERT is source xor destination", SRCINVERT, S ^ D},
        {"SRCERASE is source and not destination", SRCERASE, S & ~D & 0xFFFFFF},
        {"NOTSRCCOPY is not source", NOTSRCCOPY, ~S & 0xFFFFFF},
        {"MERGECOPY is pattern and source", MERGECOPY, P & S},
        {"MERGEPAINT is not source or destination", MERGEPAINT, (~S | D) & 0xFFFFFF},
        {"PATCOPY is the pattern", PATCOPY, P},
        {"PATINVERT is pattern xor destination", PATINVERT, P ^ D},
        {"DSTINVERT is not destination", DSTINVERT, ~D & 0xFFFFFF},
        {"BLACKNESS is zero", BLACKNESS, 0},
        {"WHITENESS is all ones", WHITENESS, 0xFFFFFF},
        {"DSPDxax takes the pattern where the source is set", ROP_DSPDxax, (P & S) | (D & ~S)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ApplyRop3(row.rop, P, S, D), row.expected) << row.name;
    // With these three inputs the result is the operation's index byte itself.
    EXPECT_EQ(ApplyRop3(0x00E20746, 0xF0, 0xCC, 0xAA), 0xE2u);
}

TEST(RasterOperation, BitBltCombinesPixelsOfTwoBitmaps)
{
    struct Row {
        const char* name;
        TCopyMode rop;
        TColor source, dest, brush, expected;
    };
    // The operations work bit by bit on the whole colour: 0x00FF0F & 0x0F0FFF is 0x000F0F, and
    // 0xFFFFFF ^ 0x123456 is 0xEDCBA9.
    const Row rows[] = {
        {"copy", SRCCOPY, 0x123456, 0xABCDEF, clWhite, 0x123456},
        {"and", SRCAND, 0x00FF0F, 0x0F0FFF, clWhite, 0x000F0F},
        {"or", SRCPAINT, 0x00FF00, 0x0000FF, clWhite, 0x00FFFF},
        {"xor", SRCINVERT, 0xFFFFFF, 0x123456, clWhite, 0xEDCBA9},
        {"pattern copy ignores the source", PATCOPY, 0x123456, 0xABCDEF, 0x0000FF, 0x0000FF},
        {"DSPDxax on a white source paints the brush", ROP_DSPDxax, clWhite, 0xC0C0C0, 0x808080, 0x808080},
        {"DSPDxax on a black source keeps the destination", ROP_DSPDxax, clBlack, 0xC0C0C0, 0x808080, 0xC0C0C0},
    };
    for (const Row& row : rows) {
        auto source = filled(3, 2, row.source);
        auto dest = filled(3, 2, row.dest);
        // filled() left the brush on the destination colour; the pattern operations need the row's
        // own brush here.
        dest->Canvas().Brush().Color = row.brush;
        // The target is columns 1 and 2 of a bitmap three wide, so column 0 must keep its colour
        // and shows that the offset is honoured.
        dest->Canvas().BitBlt(1, 0, 2, 2, source->Canvas(), 0, 0, row.rop);
        EXPECT_EQ(dest->Canvas().Pixel(0, 0), row.dest) << row.name << ": outside the target";
        EXPECT_EQ(dest->Canvas().Pixel(1, 1), row.expected) << row.name;
        EXPECT_EQ(dest->Canvas().Pixel(2, 0), row.expected) << row.name;
    }
}

TEST(RasterOperation, OneBitSourceTakesTheTextAndBackgroundColours)
{
    auto mask = filled(2, 1, clWhite, pf1bit);
    // The mask is now black at x = 0 and white at x = 1; both halves of the test draw this same
    // mask.
    mask->Canvas().SetPixel(0, 0, clBlack);

    // Default colours: a one-bit source copies as it looks, so DSPDxax paints the white part.
    auto plain = filled(2, 1, clSilver);
    plain->Canvas().Brush().Color = clRed;
    plain->Canvas().CopyMode = ROP_DSPDxax;
    plain->Canvas().Draw(0, 0, *mask);
    EXPECT_EQ(plain->Canvas().Pixel(0, 0), clSilver);
    EXPECT_EQ(plain->Canvas().Pixel(1, 0), clRed);

    // White text and black background colours turn it round: the brush goes where it is black.
    auto inverted = filled(2, 1, clSilver);
    inverted->Canvas().Brush().Color = clRed;
    // Black source pixels take TextColor and white ones take BkColor, so the mask reads as white,
    // black. DSPDxax then paints red at x = 0 and keeps silver at x = 1.
    inverted->Canvas().TextColor = clWhite;
    inverted->Canvas().BkColor = clBlack;
    inverted->Canvas().CopyMode = ROP_DSPDxax;
    inverted->Canvas().Draw(0, 0, *mask);
    EXPECT_EQ(inverted->Canvas().Pixel(0, 0), clRed);
    EXPECT_EQ(inverted->Canvas().Pixel(1, 0), clSilver);
}

TEST(RasterOperation, EmbossesAMaskWithHighlightAndShadow)
{
    // The disabled picture of a button: a mask drawn twice with DSPDxax, highlight one pixel
    // right and down, then shadow in place, on the button face.
    auto mask = filled(4, 4, clWhite, pf1bit);
    // This one black pixel is the whole glyph. With the text and background colours set below it
    // counts as white, so the brush is painted there and nowhere else.
    mask->Canvas().SetPixel(1, 1, clBlack);
    auto disabled = filled(4, 4, ColorToRGB(clBtnFace));
    TCanvas& canvas = disabled->Canvas();
    canvas.TextColor = clWhite;
    canvas.BkColor = clBlack;
    canvas.CopyMode = ROP_DSPDxax;
    // One step away from clWhite, so a pixel of this value comes from the brush and not from the
    // text colour.
    canvas.Brush().Color = 0x00FFFFFE;
    // The offset puts mask pixel (1, 1) on (2, 2). The highlight has to be drawn first: where a
    // larger glyph made the two overlap, the later shadow would win.
    canvas.Draw(1, 1, *mask);
    canvas.Brush().Color = 0x00404040;
    // Drawn in place, the shadow lands on (1, 1). The highlight at (2, 2) survives because the
    // mask is white there, which counts as black and keeps the destination.
    canvas.Draw(0, 0, *mask);

    EXPECT_EQ(canvas.Pixel(1, 1), 0x00404040);
    EXPECT_EQ(canvas.Pixel(2, 2), 0x00FFFFFE);
    EXPECT_EQ(canvas.Pixel(0, 0), ColorToRGB(clBtnFace));
    EXPECT_EQ(canvas.Pixel(3, 3), ColorToRGB(clBtnFace));
}

TEST(RasterOperation, CopyRectScalesWithTheCopyMode)
{
    auto source = filled(2, 2, clBlack);
    source->Canvas().SetPixel(1, 1, clWhite);
    auto dest = filled(4, 4, 0x0000FF);
    dest->Canvas().CopyMode = SRCPAINT;
    // Each source pixel grows to a 2 by 2 block that is combined with red by "or". The white pixel
    // fills the bottom right block with white, while black leaves 0x0000FF as it was.
    dest->Canvas().CopyRect(Rect(0, 0, 4, 4), source->Canvas(), Rect(0, 0, 2, 2));
    EXPECT_EQ(picture(*dest, clWhite), "....\n....\n..##\n..##\n");
    EXPECT_EQ(dest->Canvas().Pixel(0, 0), 0x0000FF);
}

// ---- bitmaps: transparency and masks ---------------------------------------------------------

TEST(BitmapTransparency, TransparentColourIsTheBottomLeftPixelUnlessFixed)
{
    auto bitmap = filled(3, 3, clLime);
    // Row 2 is the last of three rows, so this is the bottom left pixel, the one the automatic
    // mode reads.
    bitmap->Canvas().SetPixel(0, 2, clFuchsia);
    EXPECT_EQ(bitmap->TransparentMode(), tmAuto);
    EXPECT_EQ(bitmap->TransparentColor(), clFuchsia);

    // Giving a colour also switches the mode from tmAuto to tmFixed.
    bitmap->SetTransparentColor(clLime);
    EXPECT_EQ(bitmap->TransparentMode(), tmFixed);
    EXPECT_EQ(bitmap->TransparentColor(), clLime);
    // clDefault is not taken as a colour: it brings back the bottom left pixel's.
    bitmap->SetTransparentColor(clDefault);
    EXPECT_EQ(bitmap->TransparentColor(), clFuchsia);

    // A one-bit bitmap answers white even though its bottom left pixel is black, and a bitmap
    // without pixels has no colour to give and answers CLR_INVALID.
    EXPECT_EQ(filled(2, 2, clBlack, pf1bit)->TransparentColor(), clWhite);
    EXPECT_EQ(TBitmap().TransparentColor(), CLR_INVALID);
}

TEST(BitmapTransparency, DrawLeavesOutTheTransparentColourOnlyWhenTransparent)
{
    auto glyph = filled(3, 1, clFuchsia);
    glyph->Canvas().SetPixel(1, 0, clBlue);

    auto opaque = filled(5, 1, clWhite);
    // The glyph is fuchsia, blue, fuchsia. Drawn one pixel in, it covers columns 1 to 3, and its
    // fuchsia is copied like any other colour.
    opaque->Canvas().Draw(1, 0, *glyph);
    EXPECT_EQ(picture(*opaque, clFuchsia), ".#.#.\n");

    // No colour is fixed, so the glyph's bottom left pixel makes fuchsia the one left out, and
    // just the blue pixel reaches column 2.
    glyph->SetTransparent(true);
    auto transparent = filled(5, 1, clWhite);
    transparent->Canvas().Draw(1, 0, *glyph);
    EXPECT_EQ(picture(*transparent, clWhite), "##.##\n");
    EXPECT_EQ(transparent->Canvas().Pixel(2, 0), clBlue);

    // Transparent drawing ignores the copy mode.
    auto inverted = filled(5, 1, clWhite);
    // If the mode were applied, blue on white would give 0xFF0000 ^ 0xFFFFFF = 0x00FFFF; the pixel
    // must stay clBlue instead.
    inverted->Canvas().CopyMode = SRCINVERT;
    inverted->Canvas().Draw(1, 0, *glyph);
    EXPECT_EQ(inverted->Canvas().Pixel(2, 0), clBlue);
    EXPECT_EQ(inverted->Canvas().Pixel(1, 0), clWhite);
}

TEST(BitmapTransparency, StretchDrawScalesTheTransparentPicture)
{
    auto glyph = filled(2, 1, clFuchsia);
    glyph->Canvas().SetPixel(1, 0, clBlue);
    glyph->SetTransparent(true);
    glyph->SetTransparentColor(clFuchsia);
    auto dest = filled(4, 2, clWhite);
    // Each glyph pixel covers a 2 by 2 block: the fuchsia block on the left leaves white showing,
    // the blue one fills columns 2 and 3.
    dest->Canvas().StretchDraw(Rect(0, 0, 4, 2), *glyph);
    EXPECT_EQ(picture(*dest, clBlue), "..##\n..##\n");
    EXPECT_EQ(dest->Canvas().Pixel(0, 1), clWhite);
}

TEST(BitmapMask, MaskMakesTheColourWhiteAndTheRestBlack)
{
    auto bitmap = filled(3, 2, clNavy);
    bitmap->Canvas().SetPixel(2, 1, clRed);
    // 0x000081 is a dark red, while clNavy is 0x800000, so this pixel turns black along with the
    // red one. The four pixels left navy turn white.
    bitmap->Canvas().SetPixel(0, 0, 0x000081);
    // Works in place: the colours are gone afterwards and the bitmap itself has become one-bit.
    bitmap->Mask(clNavy);
    EXPECT_EQ(bitmap->PixelFormat(), pf1bit);
    EXPECT_EQ(picture(*bitmap, clWhite), ".##\n##.\n");
    EXPECT_EQ(bitmap->Canvas().Pixel(2, 1), clBlack);
}

// ---- bitmaps: formats, sizes, files ---------------------------------------------------------

TEST(BitmapFormat, ConversionsGiveEachPixelItsNearestColour)
{
    struct Row {
        const char* name;
        TPixelFormat format;
        TColor color, expected;
    };
    const Row rows[] = {
        {"24 bits keep any colour", pf24bit, 0x123456, 0x123456},
        {"32 bits keep any colour", pf32bit, 0x123456, 0x123456},
        {"one bit: dark becomes black", pf1bit, 0x202020, clBlack},
        {"one bit: light becomes white", pf1bit, 0xE0E0E0, clWhite},
        {"four bits: near red becomes red", pf4bit, 0x0000F0, clRed},
        {"four bits: standard colours stay", pf4bit, clTeal, clTeal},
        {"eight bits: standard colours stay", pf8bit, clSilver, clSilver},
    };
    for (const Row& row : rows) {
        // Filled in 24 bits so that the colour is exact until SetPixelFormat maps it. For instance
        // 0x0000F0 has 240 of red and lands on clRed, 0x0000FF, in the four-bit palette.
        auto bitmap = filled(2, 2, row.color, pf24bit);
        bitmap->SetPixelFormat(row.format);
        EXPECT_EQ(bitmap->PixelFormat(), row.format) << row.name;
        EXPECT_EQ(bitmap->Canvas().Pixel(1, 1), row.expected) << row.name;
        // Drawing on a palette bitmap also takes the nearest colour.
        bitmap->Canvas().Brush().Color = row.color;
        // The brush holds the exact colour again, not the mapped one, so the fill has to do its
        // own mapping for this one pixel.
        bitmap->Canvas().FillRect(Rect(0, 0, 1, 1));
        EXPECT_EQ(bitmap->Canvas().Pixel(0, 0), row.expected) << row.name << " (drawn)";
    }
}

TEST(BitmapFormat, ResizingKeepsPixelsAndAddsWhite)
{
    auto bitmap = filled(2, 2, clRed, pf4bit);
    // The bitmap grows to the right and shrinks from below in one call: the two red pixels of row
    // 0 stay, column 2 is new and white, and row 1 is dropped.
    bitmap->SetSize(3, 1);
    EXPECT_EQ(bitmap->Width(), 3);
    EXPECT_EQ(bitmap->Height(), 1);
    EXPECT_EQ(picture(*bitmap, clRed), "##.\n");
    EXPECT_EQ(bitmap->Canvas().Pixel(2, 0), clWhite);
    // A negative size raises before anything changes, so the width is still 3 afterwards.
    EXPECT_THROW(bitmap->SetWidth(-1), EInvalidGraphicOperation);
    EXPECT_EQ(bitmap->Width(), 3);
}

TEST(BitmapFormat, NewBitmapIsEmptyAndDrawingOnItDoesNothing)
{
    TBitmap bitmap;
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.PixelFormat(), pfDevice);
    // An empty bitmap's canvas ignores drawing and reads CLR_INVALID. That differs from a TCanvas
    // with no surface at all, which raises on both.
    bitmap.Canvas().FillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(bitmap.Canvas().Pixel(0, 0), CLR_INVALID);
}

TEST(BitmapFile, SavedBitmapReadsBackWithItsPixelFormat)
{
    // The directory and the files in it are deleted when this object goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Row {
        const char* name;
        TPixelFormat format;
    };
    const Row rows[] = {{"24 bits", pf24bit}, {"8 bits", pf8bit}, {"1 bit", pf1bit}};
    for (const Row& row : rows) {
        auto bitmap = filled(3, 2, clWhite, row.format);
        bitmap->Canvas().SetPixel(2, 0, clBlack);
        // The format's number goes into the name, so no row reads back a file written by another.
        const std::string path = dir.filePath(QString("saved-%1.bmp").arg(row.format)).toStdString();
        bitmap->SaveToFile(path);
        TBitmap loaded;
        loaded.LoadFromFile(path);
        EXPECT_EQ(loaded.PixelFormat(), row.format) << row.name;
        EXPECT_EQ(picture(loaded, clBlack), "..#\n...\n") << row.name;
    }
}

TEST(BitmapFile, StreamsAndResourcesReadFourBitPictures)
{
    TBitmap fromResource;
    // The name is in lower case while the resource file is TESTGLYPH.bmp, so the lookup must not
    // depend on case.
    fromResource.LoadFromResourceName("testglyph");
    EXPECT_EQ(fromResource.Width(), 4);
    EXPECT_EQ(fromResource.Height(), 2);
    EXPECT_EQ(fromResource.PixelFormat(), pf4bit);
    EXPECT_EQ(picture(fromResource, clLime), ".##.\n....\n");
    EXPECT_EQ(fromResource.Canvas().Pixel(2, 1), clNavy);
    // Nothing has set a transparent colour, so this is the loaded picture's bottom left pixel.
    EXPECT_EQ(fromResource.TransparentColor(), clRed);

    QFile file(":/bitmaps/TESTGLYPH.bmp");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The string is built with the array's length, so zero bytes inside the picture do not cut it
    // short.
    std::istringstream stream(file.readAll().toStdString());
    TBitmap fromStream;
    fromStream.LoadFromStream(stream);
    EXPECT_EQ(picture(fromStream, clLime), picture(fromResource, clLime));
}

TEST(BitmapFile, FormDescriptionDataWithOrWithoutItsByteCount)
{
    QFile file(":/bitmaps/TESTGLYPH.bmp");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::vector<uint8_t> plain(bytes.begin(), bytes.end());
    // The count is four bytes with the lowest first. Only the first is filled in, which is right
    // as long as the picture file is smaller than 256 bytes.
    std::vector<uint8_t> counted{static_cast<uint8_t>(bytes.size()), 0, 0, 0};
    counted.insert(counted.end(), bytes.begin(), bytes.end());
    // Both forms must give the same picture, so the reader has to tell by itself whether a count
    // comes first.
    for (const auto& data : {plain, counted}) {
        TBitmap glyph;
        EXPECT_TRUE(glyph.ReadBinaryProperty("Data", data));
        EXPECT_EQ(picture(glyph, clLime), ".##.\n....\n");
    }
    TBitmap glyph;
    // An unknown property name is answered with false and no error. Under the known name, bytes
    // that make no picture raise EInvalidGraphic.
    EXPECT_FALSE(glyph.ReadBinaryProperty("Other", plain));
    EXPECT_THROW(glyph.ReadBinaryProperty("Data", {1, 2, 3, 4, 5, 6, 7}), EInvalidGraphic);
}

TEST(BitmapFile, UnreadableInputRaisesAndKeepsTheBitmap)
{
    QTemporaryDir dir;
    const std::string garbage = dir.filePath("garbage.bmp").toStdString();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load. It starts with "BM", the signature of a bitmap file, and so fails on what follows.
    std::ofstream(garbage) << "BM not really a picture";
    auto bitmap = filled(2, 2, clRed);

    struct Row {
        const char* name;
        std::function<void()> load;
        std::string message;
    };
    // The loaders capture bitmap and dir by reference and all work on the same bitmap, so damage
    // done by one failed load would show in its row.
    const Row rows[] = {
        {"missing file", [&] { bitmap->LoadFromFile(dir.filePath("none.bmp").toStdString()); },
         "Cannot open file \"" + dir.filePath("none.bmp").toStdString() + "\""},
        {"bad contents", [&] { bitmap->LoadFromFile(garbage); }, "Bitmap image is not valid"},
        {"missing resource", [&] { bitmap->LoadFromResourceName("NOSUCHGLYPH"); }, "Resource NOSUCHGLYPH not found"},
    };
    for (const Row& row : rows) {
        try {
            row.load();
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << row.name << ": no error";
        } catch (const EInvalidGraphic& error) {
            EXPECT_EQ(error.Message(), row.message) << row.name;
        }
        // Checked after each error: a failed load must leave the old size and pixels in place.
        EXPECT_EQ(bitmap->Width(), 2) << row.name;
        EXPECT_EQ(bitmap->Canvas().Pixel(1, 1), clRed) << row.name;
    }
}

TEST(BitmapAssign, CopiesPictureAndTransparencyAsAValue)
{
    auto source = filled(2, 1, clRed, pf4bit);
    source->SetTransparent(true);
    source->SetTransparentColor(clRed);
    TBitmap copy;
    copy.Assign(source.get());
    // Painting the source after the copy shows that the two do not share pixels: the copy stays
    // red at (0, 0).
    source->Canvas().SetPixel(0, 0, clBlue);
    EXPECT_EQ(copy.PixelFormat(), pf4bit);
    EXPECT_TRUE(copy.Transparent());
    EXPECT_EQ(copy.TransparentColor(), clRed);
    EXPECT_EQ(copy.Canvas().Pixel(0, 0), clRed);
    // Assigning null is allowed and empties the bitmap.
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
}

// ---- shapes ---------------------------------------------------------------------------------

TEST(CanvasShapes, RectanglesAndLinesLeaveOutTheirRightAndBottomEdges)
{
    struct Row {
        const char* name;
        std::function<void(TCanvas&)> draw;
        const char* expected;
    };
    // FillRect(1, 1, 4, 3) covers columns 1 to 3 and rows 1 to 2. The first LineTo stops short of
    // (4, 1), but the second starts there and fills it, so row 1 is complete; the second in turn
    // leaves out (4, 3).
    const Row rows[] = {
        {"FillRect", [](TCanvas& c) { c.Brush().Color = clBlack; c.FillRect(Rect(1, 1, 4, 3)); },
         ".....\n.###.\n.###.\n.....\n"},
        {"FrameRect", [](TCanvas& c) { c.Brush().Color = clBlack; c.FrameRect(Rect(0, 0, 4, 4)); },
         "####.\n#..#.\n#..#.\n####.\n"},
        {"Rectangle", [](TCanvas& c) { c.Pen().Color = clBlack; c.Brush().Style = bsClear; c.Rectangle(0, 0, 4, 3); },
         "####.\n#..#.\n####.\n.....\n"},
        {"LineTo", [](TCanvas& c) { c.Pen().Color = clBlack; c.MoveTo(0, 1); c.LineTo(4, 1); c.LineTo(4, 3); },
         ".....\n#####\n....#\n.....\n"},
        {"Polygon", [](TCanvas& c) { c.Pen().Style = psClear; c.Brush().Color = clBlack; c.Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}); },
         "####.\n####.\n####.\n####.\n"},
    };
    for (const Row& row : rows) {
        // A fresh bitmap for each row also means a fresh canvas, so pen and brush settings do not
        // carry over.
        auto bitmap = filled(5, 4, clWhite);
        row.draw(bitmap->Canvas());
        EXPECT_EQ(picture(*bitmap, clBlack), row.expected) << row.name;
    }
}

TEST(CanvasShapes, LineToMovesThePenPosition)
{
    auto bitmap = filled(5, 5, clWhite);
    bitmap->Canvas().MoveTo(1, 2);
    bitmap->Canvas().LineTo(3, 4);
    // The position is the line's end point, even though LineTo leaves that pixel undrawn; a
    // following LineTo starts from it.
    EXPECT_EQ(bitmap->Canvas().PenPos, Point(3, 4));
}

TEST(CanvasShapes, XorPenAndFocusRectangleUndoThemselves)
{
    auto bitmap = filled(6, 4, 0x00336699);
    TCanvas& canvas = bitmap->Canvas();
    // Xor with white flips every bit of the colour: 0x336699 ^ 0xFFFFFF = 0xCC9966. The same line
    // drawn again flips it back.
    canvas.Pen().Mode = pmXor;
    canvas.Pen().Color = clWhite;
    canvas.MoveTo(0, 1);
    canvas.LineTo(6, 1);
    EXPECT_EQ(canvas.Pixel(2, 1), 0x00CC9966);
    // The first LineTo moved the pen to (6, 1), so it has to return to the start before the line
    // can be drawn over itself.
    canvas.MoveTo(0, 1);
    canvas.LineTo(6, 1);
    EXPECT_EQ(canvas.Pixel(2, 1), 0x00336699);

    // Border pixels are inverted where x + y is even: 0, 2 and 4 in the top row, then (5, 1), (0,
    // 2), and 1, 3 and 5 in the bottom row. The second call must hit the same pixels to restore
    // the picture.
    canvas.DrawFocusRect(Rect(0, 0, 6, 4));
    EXPECT_EQ(picture(*bitmap, 0x00CC9966), "#.#.#.\n.....#\n#.....\n.#.#.#\n");
    canvas.DrawFocusRect(Rect(0, 0, 6, 4));
    EXPECT_EQ(picture(*bitmap, 0x00336699), "######\n######\n######\n######\n");
}

TEST(CanvasPixels, OutsideTheSurfaceReadsInvalidAndIgnoresWrites)
{
    auto bitmap = filled(2, 2, clRed);
    // A write outside the bitmap is dropped without an error. Reads give CLR_INVALID for a
    // negative column and for column 2, the first one past the width.
    bitmap->Canvas().SetPixel(5, 5, clBlue);
    EXPECT_EQ(bitmap->Canvas().Pixel(-1, 0), CLR_INVALID);
    EXPECT_EQ(bitmap->Canvas().Pixel(2, 0), CLR_INVALID);
}

// ---- surfaces -------------------------------------------------------------------------------

TEST(CanvasSurface, WithoutSurfaceItMeasuresButDoesNotDraw)
{
    TCanvas canvas;
    EXPECT_FALSE(canvas.CanDraw());
    // Measuring text needs a font but no surface, so it works before the canvas is attached to
    // anything.
    EXPECT_GT(canvas.TextWidth("WW"), 0);
    try {
        // Caught by hand instead of with EXPECT_THROW, because the message is compared too.
        canvas.FillRect(Rect(0, 0, 1, 1));
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphicOperation& error) {
        EXPECT_EQ(error.Message(), "Canvas does not allow drawing");
    }
    EXPECT_THROW(canvas.Pixel(0, 0), EInvalidGraphicOperation);
}

TEST(CanvasSurface, PaintScopeDrawsThroughThePainter)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas;
    {
        QPainter painter(&image);
        // The scope attaches the canvas to the painter for as long as it lives. Declared after the
        // painter, it is destroyed first, so the canvas lets go while the painter still exists.
        TCanvasPaintScope scope(canvas, painter);
        EXPECT_TRUE(canvas.HasPixelAccess());
        canvas.Brush().Color = clRed;
        canvas.FillRect(Rect(0, 0, 2, 2));
        canvas.SetPixel(3, 3, clBlue);
        EXPECT_EQ(canvas.Pixel(1, 1), clRed);
    }
    // The block has ended both scope and painter: the canvas has no surface any more, and the
    // image can be read directly.
    EXPECT_FALSE(canvas.CanDraw());
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(3, 3), qRgb(0, 0, 255));
}

TEST(CanvasSurface, PainterWithoutPixelsCopiesButRefusesDestinationOperations)
{
    // A QPicture records drawing commands and holds no pixels, so nothing can be read back from
    // it.
    QPicture recording;
    QPainter painter(&recording);
    TCanvas canvas;
    TCanvasPaintScope scope(canvas, painter);
    EXPECT_FALSE(canvas.HasPixelAccess());
    auto glyph = filled(2, 2, clRed);
    // The default copy mode needs the source alone. SRCAND below must read the destination, which
    // a recording cannot supply, so the same call raises.
    canvas.Draw(0, 0, *glyph);
    canvas.CopyMode = SRCAND;
    EXPECT_THROW(canvas.Draw(0, 0, *glyph), EInvalidGraphicOperation);
    EXPECT_THROW(canvas.Pixel(0, 0), EInvalidGraphicOperation);
    // Has to get through without an exception, although a focus rectangle inverts what lies under
    // it.
    canvas.DrawFocusRect(Rect(0, 0, 2, 2));
}

// ---- text -----------------------------------------------------------------------------------

TEST(CanvasText, MetricsAgreeWithTheFontMetricsOfTheSurface)
{
    auto bitmap = filled(10, 10, clWhite);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Font().SetName("Noto Sans CJK SC");
    canvas.Font().SetSize(12);
    QFont font = ToQFont(canvas.Font());
    // Measured against the bitmap's own image, so that both sides use the same resolution; metrics
    // for another device could differ.
    const QFontMetrics metrics(font, &bitmap->Image());
    EXPECT_EQ(canvas.TextWidth("报表 W"), metrics.horizontalAdvance(QString::fromUtf8("报表 W")));
    EXPECT_EQ(canvas.TextHeight("H"), metrics.height());
    EXPECT_EQ(canvas.TextWidth(""), 0);
    EXPECT_EQ(canvas.TextExtent("W"), (TSize{canvas.TextWidth("W"), canvas.TextHeight("W")}));

    const int smallHeight = canvas.TextHeight("H");
    // Changed after the canvas has already measured, so a font kept from the earlier call would
    // show up as an unchanged height.
    canvas.Font().SetSize(24);
    EXPECT_GT(canvas.TextHeight("H"), smallHeight);
}

TEST(CanvasText, TextOutInksOnlyItsCellAndMovesThePen)
{
    auto bitmap = filled(80, 40, clWhite);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Font().SetColor(clBlack);
    // With a clear brush the cell background stays white, so any pixel that is not white is ink
    // from the glyphs.
    canvas.Brush().Style = bsClear;
    canvas.TextOut(5, 3, "WH");
    const int width = canvas.TextWidth("WH");
    const int height = canvas.TextHeight("WH");
    // The pen moves right by the width of the text and stays on the same y, so a further text
    // could follow on.
    EXPECT_EQ(canvas.PenPos, Point(5 + width, 3));
    int inked = 0;
    for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x)
            if (canvas.Pixel(x, y) != clWhite) {
                ++inked;
                EXPECT_TRUE(x >= 5 && x < 5 + width && y >= 3 && y < 3 + height) << x << "," << y;
            }
    // Without this the loop would also pass for a TextOut that draws nothing.
    EXPECT_GT(inked, 0);

    // A solid brush paints the text cell's background.
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = clYellow;
    canvas.TextOut(5, 20, "W");
    EXPECT_EQ(canvas.Pixel(5, 20), clYellow);
}

TEST(CanvasText, DrawTextMeasuresWithTheFlags)
{
    // No surface is attached: DT_CALCRECT measures and does not draw, so none is needed.
    TCanvas canvas;
    const int lineHeight = canvas.TextHeight("W");
    struct Row {
        const char* name;
        std::string text;
        unsigned flags;
        int width;
        int expectedWidth;
        int expectedHeight;
    };
    const Row rows[] = {
        {"one line", "File", DT_SINGLELINE, 500, canvas.TextWidth("File"), lineHeight},
        {"the accelerator mark takes no room", "&File", DT_SINGLELINE, 500, canvas.TextWidth("File"), lineHeight},
        {"a doubled mark shows one", "A&&B", DT_SINGLELINE, 500, canvas.TextWidth("A&B"), lineHeight},
        {"without prefix the mark is text", "&File", DT_SINGLELINE | DT_NOPREFIX, 500, canvas.TextWidth("&File"), lineHeight},
        {"line breaks make lines", "ab\r\ncd", DT_LEFT, 500, canvas.TextWidth("ab"), 2 * lineHeight},
    };
    for (const Row& row : rows) {
        // The rectangle starts one pixel high and usually far too wide, so the expected size can
        // only come from the measurement. Its left and top must stay at 10 and 20.
        TRect rect = Rect(10, 20, 10 + row.width, 21);
        const int height = canvas.DrawText(row.text, rect, row.flags | DT_CALCRECT);
        EXPECT_EQ(rect.Left, 10) << row.name;
        EXPECT_EQ(rect.Top, 20) << row.name;
        EXPECT_EQ(rect.Width(), row.expectedWidth) << row.name;
        EXPECT_EQ(rect.Height(), row.expectedHeight) << row.name;
        EXPECT_EQ(height, row.expectedHeight) << row.name;
    }

    // Word breaks wrap within the width.
    const int wordWidth = canvas.TextWidth("word");
    // Two pixels more than one word leave no room for a second, so the three words need three
    // lines.
    TRect narrow = Rect(0, 0, wordWidth + 2, 1);
    canvas.DrawText("word word word", narrow, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(narrow.Height(), 3 * lineHeight);
    EXPECT_LE(narrow.Width(), wordWidth + 2);
}

TEST(CanvasText, DrawTextAlignsAndUnderlinesTheAccelerator)
{
    // The leftmost and rightmost inked columns of a drawing, and whether the row just below the
    // glyphs' baseline has ink.
    struct Ink {
        // Start values that any inked pixel replaces. A drawing without ink keeps right at -1,
        // which the ASSERT_GE below catches before the positions are compared.
        int left = INT_MAX, right = -1;
    };
    auto inkOf = [](const TBitmap& bitmap) {
        Ink ink;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                if (bitmap.Canvas().Pixel(x, y) != clWhite) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                }
        return ink;
    };
    struct Row {
        const char* name;
        unsigned flags;
        bool nearLeft, nearRight;
    };
    const Row rows[] = {
        {"left", DT_LEFT | DT_SINGLELINE, true, false},
        {"centre", DT_CENTER | DT_SINGLELINE | DT_VCENTER, false, false},
        {"right", DT_RIGHT | DT_SINGLELINE, false, true},
    };
    for (const Row& row : rows) {
        auto bitmap = filled(200, 40, clWhite);
        TCanvas& canvas = bitmap->Canvas();
        canvas.Font().SetColor(clBlack);
        canvas.Brush().Style = bsClear;
        TRect rect = Rect(0, 0, 200, 40);
        canvas.DrawText("II", rect, row.flags);
        const Ink ink = inkOf(*bitmap);
        ASSERT_GE(ink.right, 0) << row.name;
        // On a bitmap 200 wide the limits leave 20 columns at either side. Text aligned left or
        // right has ink in one of these margins, centred text in neither.
        EXPECT_EQ(ink.left < 20, row.nearLeft) << row.name;
        EXPECT_EQ(ink.right > 180, row.nearRight) << row.name;
    }

    // "&I" underlines the I: more ink than "I" alone, in the same columns.
    auto count = [](const std::string& text, unsigned flags) {
        auto bitmap = filled(60, 40, clWhite);
        bitmap->Canvas().Font().SetColor(clBlack);
        bitmap->Canvas().Brush().Style = bsClear;
        TRect rect = Rect(0, 0, 60, 40);
        bitmap->Canvas().DrawText(text, rect, flags);
        int inked = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                inked += bitmap->Canvas().Pixel(x, y) != clWhite;
        return inked;
    };
    EXPECT_GT(count("&I", DT_SINGLELINE), count("I", DT_SINGLELINE));
    // With DT_NOPREFIX the mark is drawn as a character of its own, so here the extra ink is the
    // "&" and not an underline.
    EXPECT_GT(count("&I", DT_SINGLELINE | DT_NOPREFIX), count("I", DT_SINGLELINE | DT_NOPREFIX));
}

TEST(CanvasText, TextRectClipsToItsRectangleAndFillsIt)
{
    auto bitmap = filled(60, 30, clWhite);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Font().SetColor(clBlack);
    canvas.Brush().Color = clYellow;
    // The text starts at x = 0, left of the rectangle, and is long enough to run past its right
    // side, so both edges have to clip it.
    canvas.TextRect(Rect(10, 5, 20, 25), 0, 5, "WWWWWWWW");
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 5 && y < 25;
            if (!inside) {
                EXPECT_EQ(canvas.Pixel(x, y), clWhite) << x << "," << y;
            }
        }
    // The last column and row inside, since 20 and 25 are already outside; the fill must reach
    // this corner.
    EXPECT_EQ(canvas.Pixel(19, 24), clYellow);
}

// ---- system colours -------------------------------------------------------------------------

TEST(SystemColours, ResolveFromTheApplicationPalette)
{
    // The palette belongs to the whole application, so it is kept here and put back at the end;
    // otherwise later tests would see these colours.
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::Dark, QColor(7, 8, 9));
    // Grey text is looked up in the Disabled group, while the other roles set here are in the
    // Active group.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(10, 11, 12));
    palette.setColor(QPalette::Active, QPalette::Light, QColor(13, 14, 15));
    palette.setColor(QPalette::Active, QPalette::Mid, QColor(16, 17, 18));
    palette.setColor(QPalette::Active, QPalette::Base, QColor(19, 20, 21));
    QGuiApplication::setPalette(palette);
    struct Row {
        const char* name;
        TColor color, expected;
    };
    // Each role was given its own colour, so a mix-up of two roles shows at once. Highlight and
    // active caption share one role and so expect the same value, and a plain colour passes
    // through unchanged.
    const Row rows[] = {
        {"button face", clBtnFace, RGB(1, 2, 3)},
        {"highlight", clHighlight, RGB(4, 5, 6)},
        {"active caption", clActiveCaption, RGB(4, 5, 6)},
        {"button shadow", clBtnShadow, RGB(7, 8, 9)},
        {"grey text", clGrayText, RGB(10, 11, 12)},
        {"button highlight", clBtnHighlight, RGB(13, 14, 15)},
        {"inactive caption", clInactiveCaption, RGB(16, 17, 18)},
        {"window", clWindow, RGB(19, 20, 21)},
        {"plain colours stay", 0x00123456, 0x00123456},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ColorToRGB(row.color), row.expected) << row.name;
    // Reached even when a row fails, because EXPECT_EQ does not leave the test.
    QGuiApplication::setPalette(saved);
}
