/*
 * Cuts picture strips into pictures of one size, keeps a hidden flag for each pixel and draws the
 * pictures by index. Add and AddMasked turn a mask or a colour into flags for the whole strip, and
 * addStrip does the cutting for both. Drawing goes the other way: GetBitmap and Draw build a
 * bitmap whose hidden pixels take a key colour that the picture itself does not use. Stored
 * pictures fit the current width and height alone, so changing either empties the list; set the
 * size before adding.
 */
#include "platform/ui/ImgList.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <unordered_set>

namespace kv {

namespace {

const bool registered = (RegisterClass<TImageList>(), true);

bool sameText(const std::string& a, const char* b)
{
    const std::string other(b);
    // The sizes are compared first because std::equal reads as many characters from other as a
    // holds.
    return a.size() == other.size()
           && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
                  // std::tolower is undefined for negative values, which a plain char above 127
                  // can have, hence the casts.
                  return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
              });
}

// A colour none of the given pixels has, for the masked area of a transparent bitmap.
TColor unusedColor(const std::vector<TColor>& pixels)
{
    const std::unordered_set<TColor> used(pixels.begin(), pixels.end());
    TColor candidate = clFuchsia;
    // The search must end: the largest bitmap built here is 1025 x 1025, about 1.05 million
    // pixels, against 16.7 million colours.
    while (used.count(candidate))
        candidate = (candidate + 1) & 0x00FFFFFF;
    return candidate;
}

// A transparent bitmap of the pixels, the hidden ones in a colour of their own.
void fillTransparent(TBitmap& bitmap, int width, int height, const std::vector<TColor>& pixels,
                     const std::vector<bool>& hidden)
{
    // The key is chosen against the hidden pixels' old colours too, which costs nothing and
    // ensures that no visible pixel can match it and vanish.
    const TColor key = unusedColor(pixels);
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    TCanvas& canvas = bitmap.Canvas();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * width + x);
            canvas.SetPixel(x, y, hidden[at] ? key : pixels[at]);
        }
    bitmap.SetTransparent(true);
    bitmap.SetTransparentColor(key);
}

} // namespace

struct TImageList::Picture {
    std::vector<TColor> Pixels; // row by row, Width x Height
    std::vector<bool> Hidden;
};

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}

// Defined here, where Picture is complete, because destroying the unique_ptr elements needs the
// full type.
TImageList::~TImageList() = default;

void TImageList::checkSize(int value)
{
    // The upper bound also keeps width_ * height_ well inside an int: at most 1024 * 1024 =
    // 1048576.
    if (value < 1 || value > MaxSize)
        throw EInvalidGraphicOperation("Invalid image size " + std::to_string(value) + ": pictures are 1 to "
                                       + std::to_string(MaxSize) + " pixels wide and high");
}

void TImageList::SetWidth(int value)
{
    checkSize(value);
    // Setting the width it already has keeps the pictures; an invalid one has raised above, before
    // anything changed.
    if (value == width_)
        return;
    width_ = value;
    Clear();
}

void TImageList::SetHeight(int value)
{
    checkSize(value);
    if (value == height_)
        return;
    height_ = value;
    Clear();
}

void TImageList::Clear() { images_.clear(); }

int TImageList::addStrip(const TBitmap& image, const std::vector<bool>& hidden)
{
    const int first = Count();
    // Whole pieces only: with Width 16, a strip 40 wide gives 2 pictures and its last 8 columns
    // are dropped, while one 10 wide gives 1 picture.
    const int pieces = std::max(1, image.Width() / width_);
    const TCanvas& canvas = image.Canvas();
    for (int piece = 0; piece < pieces; ++piece) {
        auto picture = std::make_unique<Picture>();
        picture->Pixels.assign(static_cast<std::size_t>(width_ * height_), clBlack);
        // Every pixel starts hidden, so whatever the strip does not cover, below a low image or
        // right of a narrow one, stays invisible padding.
        picture->Hidden.assign(static_cast<std::size_t>(width_ * height_), true);
        for (int y = 0; y < std::min(height_, image.Height()); ++y)
            for (int x = 0; x < width_; ++x) {
                const int sx = piece * width_ + x;
                if (sx >= image.Width())
                    break;
                const std::size_t at = static_cast<std::size_t>(y * width_ + x);
                picture->Pixels[at] = canvas.Pixel(sx, y);
                picture->Hidden[at] = hidden[static_cast<std::size_t>(y * image.Width() + sx)];
            }
        images_.push_back(std::move(picture));
    }
    return first;
}

int TImageList::Add(const TBitmap& image, const TBitmap* mask)
{
    if (image.Empty())
        throw EInvalidGraphicOperation("Invalid image size");
    std::vector<bool> hidden(static_cast<std::size_t>(image.Width() * image.Height()), false);
    // Pixels beyond the edge of a smaller mask keep the false they started with and so stay
    // visible.
    if (mask)
        for (int y = 0; y < std::min(image.Height(), mask->Height()); ++y)
            for (int x = 0; x < std::min(image.Width(), mask->Width()); ++x)
                hidden[static_cast<std::size_t>(y * image.Width() + x)] = mask->Canvas().Pixel(x, y) == clWhite;
    return addStrip(image, hidden);
}

int TImageList::AddMasked(const TBitmap& image, TColor maskColor)
{
    if (image.Empty())
        throw EInvalidGraphicOperation("Invalid image size");
    // Resolved to a plain RGB value once, because the loop below compares pixels with it by exact
    // value.
    const TColor key = ColorToRGB(maskColor == clDefault ? image.TransparentColor() : maskColor);
    std::vector<bool> hidden(static_cast<std::size_t>(image.Width() * image.Height()), false);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            hidden[static_cast<std::size_t>(y * image.Width() + x)] = image.Canvas().Pixel(x, y) == key;
    return addStrip(image, hidden);
}

bool TImageList::GetBitmap(int index, TBitmap& bitmap) const
{
    if (index < 0 || index >= Count())
        return false;
    const Picture& picture = *images_[static_cast<std::size_t>(index)];
    fillTransparent(bitmap, width_, height_, picture.Pixels, picture.Hidden);
    return true;
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const
{
    if (index < 0 || index >= Count())
        return;
    TBitmap bitmap;
    if (enabled) {
        GetBitmap(index, bitmap);
        canvas.Draw(x, y, bitmap);
        return;
    }
    // The embossed picture is one pixel wider and taller: the highlight shifted right and down,
    // then the shadow in place over it.
    const Picture& picture = *images_[static_cast<std::size_t>(index)];
    const int w = width_ + 1;
    const int h = height_ + 1;
    const TColor highlight = ColorToRGB(clBtnHighlight);
    const TColor shadow = ColorToRGB(clBtnShadow);
    // Tells whether a list pixel takes part in the embossing. Coordinates outside the picture give
    // false, so the loop may ask about the extra row and column and about px - 1 and py - 1.
    auto marked = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= width_ || py >= height_)
            return false;
        const std::size_t at = static_cast<std::size_t>(py * width_ + px);
        return !picture.Hidden[at] && picture.Pixels[at] != clWhite;
    };
    std::vector<TColor> pixels(static_cast<std::size_t>(w * h), highlight);
    std::vector<bool> hidden(static_cast<std::size_t>(w * h), true);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            const std::size_t at = static_cast<std::size_t>(py * w + px);
            if (marked(px, py)) {
                pixels[at] = shadow;
                hidden[at] = false;
            } else if (marked(px - 1, py - 1)) {
                // The colour is already the highlight from the initial fill. A lone visible black
                // pixel at (3, 3) gives shadow at (3, 3) and highlight at (4, 4); where both fall
                // on one pixel, the shadow wins because it is tested first.
                hidden[at] = false;
            }
        }
    fillTransparent(bitmap, w, h, pixels, hidden);
    canvas.Draw(x, y, bitmap);
}

bool TImageList::ReadBinaryProperty(const std::string& name, const std::vector<uint8_t>& data)
{
    if (!sameText(name, "Bitmap"))
        return TComponent::ReadBinaryProperty(name, data);
    std::istringstream stream(std::string(data.begin(), data.end()));
    TBitmap strip;
    strip.LoadFromStream(stream);
    // The strip is cut by the size in force now, and a later change of Width or Height would
    // discard it, so the size has to be read before the bitmap.
    AddMasked(strip, clDefault);
    return true;
}

} // namespace kv
