/*
 * Paints small numbered pictures into a QImage from letter maps held in the code. DrawGlyph looks
 * up the number, makes an image one or two cells wide and has DrawCell translate the map letter by
 * letter through PaletteColor. A map can be read mirrored, so two of them serve two numbers each,
 * and a picture can carry a second cell with a disabled look. The background is painted in a fixed
 * colour that stands for transparency; the image itself has no alpha channel.
 */
#include "erp/glyphs/GlyphPictures.h"

#include <QtGui/QImage>

#include <algorithm>
#include <array>
#include <map>
#include <string>

namespace kv {

namespace {

// Width and height of a cell, and also the length each map row must have: the drawing loops index
// the rows up to column 15 without checking their length.
constexpr int CellSize = 16;
// Doubles as the test for background in DrawDisabledCell, so a palette letter given this same
// colour would count as transparent there.
constexpr QRgb Transparent = qRgb(255, 0, 255);
constexpr QRgb DisabledShadow = qRgb(128, 128, 128);
constexpr QRgb DisabledHighlight = qRgb(255, 255, 255);

using PixelMap = std::array<const char*, CellSize>;

// One letter per pixel; '.' is the transparent colour.
QRgb PaletteColor(char letter)
{
    switch (letter) {
    case 'k': return qRgb(0, 0, 0);
    case 'w': return qRgb(255, 255, 255);
    case 'g': return qRgb(128, 128, 128);
    case 's': return qRgb(192, 192, 192);
    case 'r': return qRgb(255, 0, 0);
    case 'm': return qRgb(128, 0, 0);
    case 'b': return qRgb(0, 0, 128);
    case 'n': return qRgb(0, 128, 0);
    case 'c': return qRgb(166, 202, 240);
    case 'y': return qRgb(255, 255, 0);
    case 'f': return qRgb(255, 204, 153);
    case 'o': return qRgb(128, 64, 0);
    // Takes '.' and also any letter without a colour of its own, so a mistyped letter in a map
    // shows up as a hole in the picture.
    default: return Transparent;
    }
}

// 4: clear every row of the list.
constexpr PixelMap ClearAll = {
    "................",
    ".kkkkkkkkkk.....",
    ".kwwwwwwwwk.....",
    ".kwggggggwk.....",
    ".kwwwwwwwwk.....",
    ".kwggggggwk.....",
    ".kwwwwwwwwk.....",
    ".kwggggggwk.....",
    ".kwwwwwwrrk..rr.",
    ".kwgggggrrr.rrr.",
    ".kwwwwwwwrrrrr..",
    ".kwggggggwrrr...",
    ".kkkkkkkkrrrrr..",
    "........rrr.rrr.",
    "........rr...rr.",
    "................",
};

// 8: open the lookup window.
constexpr PixelMap Lookup = {
    "................",
    "....kkkkk.......",
    "...kwwccck......",
    "..kwcccccck.....",
    ".kwcccccccck....",
    ".kccccccccck....",
    ".kccccccccck....",
    ".kccccccccck....",
    ".kccccccccck....",
    "..kccccccck.....",
    "...kccccckoo....",
    "....kkkkk.ooo...",
    "...........ooo..",
    "............ooo.",
    ".............oo.",
    "................",
};

// 9: pick a date.
constexpr PixelMap Calendar = {
    "................",
    "................",
    ".kkkkkkkkkkkkkk.",
    ".krrrrrrrrrrrrk.",
    ".krwrrrrrrrrwrk.",
    ".kkkkkkkkkkkkkk.",
    ".kwwwgrrrgwwwwk.",
    ".kwwwgrrrgwwwwk.",
    ".kggggggggggggk.",
    ".kwwwgwwwgwwwwk.",
    ".kwwwgwwwgwwwwk.",
    ".kggggggggggggk.",
    ".kwwwgwwwgwwwwk.",
    ".kwwwgwwwgwwwwk.",
    ".kkkkkkkkkkkkkk.",
    "................",
};

// 28: to the first; its mirror (31) to the last.
constexpr PixelMap First = {
    "................",
    "................",
    "................",
    "....kk.....k....",
    "....kk....kk....",
    "....kk...kkk....",
    "....kk..kkkk....",
    "....kk.kkkkk....",
    "....kk.kkkkk....",
    "....kk..kkkk....",
    "....kk...kkk....",
    "....kk....kk....",
    "....kk.....k....",
    "................",
    "................",
    "................",
};

// 29: to the previous; its mirror (30) to the next.
constexpr PixelMap Prior = {
    "................",
    "................",
    "................",
    "..........k.....",
    ".........kk.....",
    "........kkk.....",
    ".......kkkk.....",
    "......kkkkk.....",
    "......kkkkk.....",
    ".......kkkk.....",
    "........kkk.....",
    ".........kk.....",
    "..........k.....",
    "................",
    "................",
    "................",
};

// 39: choose the users to notify.
constexpr PixelMap Users = {
    "................",
    ".........kkkk...",
    ".........ffff...",
    ".........ffff...",
    "..........ff....",
    "...kkkk..nnnn...",
    "...ffff.nnnnnn..",
    "...ffff.nnnnnn..",
    "....ff..nnnnnn..",
    "..bbbbbbnnnnnn..",
    ".bbbbbbbbnnnnn..",
    ".bbbbbbbbnnnnn..",
    ".bbbbbbbb.......",
    ".bbbbbbbb.......",
    "................",
    "................",
};

// 47: delete the selected row.
constexpr PixelMap DeleteOne = {
    "................",
    "................",
    "................",
    "..rrr......rrr..",
    "...rrr....rrr...",
    "....rrr..rrr....",
    ".....rrrrrr.....",
    "......rrrr......",
    "......rrrr......",
    ".....rrrrrr.....",
    "....rrr..rrr....",
    "...rrr....rrr...",
    "..rrr......rrr..",
    "................",
    "................",
    "................",
};

// 68: save.
constexpr PixelMap Save = {
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kbwwwwwwwwwwbk.",
    ".kbwggggggggwbk.",
    ".kbwwwwwwwwwwbk.",
    ".kbwggggggggwbk.",
    ".kbwwwwwwwwwwbk.",
    ".kbbbbbbbbbbbbk.",
    ".kbbbbbbbbbbbbk.",
    ".kbbssssssssbbk.",
    ".kbbssbbssssbbk.",
    ".kbbssbbssssbbk.",
    ".kbbssssssssbbk.",
    ".kbbbbbbbbbbbbk.",
    ".kkkkkkkkkkkkkk.",
    "................",
};

// 81: look up a note (page footers, sign-off texts).
constexpr PixelMap Note = {
    "................",
    "..kkkkkkkk......",
    "..kwwwwwwkk.....",
    "..kwwwwwwkwk....",
    "..kwwwwwwkkkk...",
    "..kwbbbbbbbwk...",
    "..kwwwwwwwwwk...",
    "..kwbbbbbbbwk...",
    "..kwwwwwwwwwk...",
    "..kwbbbbbbbwk...",
    "..kwwwwwwwwwk...",
    "..kwbbbbwwwwk...",
    "..kwwwwwwwwwk...",
    "..kkkkkkkkkkk...",
    "................",
    "................",
};

// 89: font settings.
constexpr PixelMap Font = {
    "................",
    "................",
    "................",
    "....bbb.........",
    "....bbb.........",
    "...bb.bb........",
    "...bb.bb....rrr.",
    "..bb...bb......r",
    "..bbbbbbb...rrrr",
    ".bb.....bb.r...r",
    ".bb.....bb.r...r",
    "bbb.....bbb.rrrr",
    "................",
    "................",
    "................",
    "................",
};

// Map points at one of the constants above, which live as long as the program, so copies of a
// Picture stay valid. WithDisabled doubles the width of the image drawn.
struct Picture {
    const PixelMap* Map;
    bool Mirrored;
    bool WithDisabled;
};

const std::map<int, Picture>& Pictures()
{
    // Built on first use and then shared. Numbers 28 and 31 use the same map, as do 29 and 30;
    // only the mirror flag differs. A number without an entry here cannot be drawn.
    static const std::map<int, Picture> pictures{
        {4, {&ClearAll, false, true}},  {8, {&Lookup, false, false}},  {9, {&Calendar, false, false}},
        {28, {&First, false, false}},   {29, {&Prior, false, false}},  {30, {&Prior, true, false}},
        {31, {&First, true, false}},    {39, {&Users, false, false}},  {47, {&DeleteOne, false, false}},
        {68, {&Save, false, false}},    {81, {&Note, false, false}},   {89, {&Font, false, false}},
    };
    return pictures;
}

// Mirroring swaps the column read, not the one written: x = 4 reads column 16 - 1 - 4 = 11. In
// First, the bar in columns 4 and 5 thus lands in 11 and 10, and the arrow's tip changes sides
// with it. cellLeft shifts only the target, so the same map can fill either cell.
void DrawCell(QImage& image, int cellLeft, const PixelMap& map, bool mirrored)
{
    for (int y = 0; y < CellSize; ++y)
        for (int x = 0; x < CellSize; ++x)
            image.setPixel(cellLeft + x, y, PaletteColor(map[y][mirrored ? CellSize - 1 - x : x]));
}

// The disabled look of a cell: each opaque pixel in the shadow colour over a highlight copy one
// pixel right and down, as the platform embosses disabled pictures.
void DrawDisabledCell(QImage& image, int cellLeft, const PixelMap& map, bool mirrored)
{
    // Uses the same column swap as DrawCell, so both cells show the picture facing the same way.
    // White pixels count as opaque; only the background colour does not.
    auto opaque = [&](int x, int y) { return PaletteColor(map[y][mirrored ? CellSize - 1 - x : x]) != Transparent; };
    // A new QImage starts with undefined pixels, and the two passes below touch only some of them,
    // so the whole cell is filled first.
    for (int y = 0; y < CellSize; ++y)
        for (int x = 0; x < CellSize; ++x)
            image.setPixel(cellLeft + x, y, Transparent);
    // Both loops stop at 14 because the highlight goes one further; 15 is the last column and row
    // of the cell, and also of the image when the cell is the rightmost.
    for (int y = 0; y + 1 < CellSize; ++y)
        for (int x = 0; x + 1 < CellSize; ++x)
            if (opaque(x, y))
                image.setPixel(cellLeft + x + 1, y + 1, DisabledHighlight);
    // Must come after the highlight pass so that the shadow wins where the two overlap. In
    // ClearAll, pixel (1,1) puts a highlight on (2,2), which is opaque and turns grey; pixel
    // (10,1) puts one on (11,2), which is background and stays white. What remains is a light edge
    // at the lower right.
    for (int y = 0; y < CellSize; ++y)
        for (int x = 0; x < CellSize; ++x)
            if (opaque(x, y))
                image.setPixel(cellLeft + x, y, DisabledShadow);
}

} // namespace

// Has to match the highest key in Pictures(). It is a fixed number, so a picture added above 89
// needs this raised too. Being within the range does not mean that a picture exists: only 12
// numbers have one.
int MaxGlyphNumber()
{
    return 89;
}

bool DrawGlyph(int number, QImage& image)
{
    const auto found = Pictures().find(number);
    // An unknown number leaves the caller's image untouched.
    if (found == Pictures().end())
        return false;
    const Picture& picture = found->second;
    // Replaces whatever the image held. Number 4, the one with a disabled look, gives 32 by 16
    // pixels; the others give 16 by 16.
    image = QImage(CellSize * (picture.WithDisabled ? 2 : 1), CellSize, QImage::Format_RGB32);
    DrawCell(image, 0, *picture.Map, picture.Mirrored);
    // The disabled cell starts at column 16, right of the normal one; the width chosen above has
    // room for it only when this flag is set.
    if (picture.WithDisabled)
        DrawDisabledCell(image, CellSize, *picture.Map, picture.Mirrored);
    return true;
}

} // namespace kv
