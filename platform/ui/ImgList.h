#pragma once
// Image lists: pictures of one size, each with the mask of its visible pixels, drawn by index on
// any canvas, normally or greyed out as disabled.
#include "platform/ui/Classes.h"
#include "platform/ui/Graphics.h"

#include <memory>
#include <vector>

namespace kv {

class TImageList : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
public:
    /// The largest width and height of the pictures. Unlike the original, which takes any size,
    /// the size is bounded: far above any icon, it keeps a wrong size in a form description
    /// from asking for gigabytes once a picture is added.
    static constexpr int MaxSize = 1024;

    /// An empty list of 16 x 16 pictures.
    explicit TImageList(TComponent* AOwner);
    ~TImageList() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    /// Changing the size empties the list. Sizes below 1 or above MaxSize raise
    /// EInvalidGraphicOperation and leave the list as it was.
    void SetWidth(int value);
    void SetHeight(int value);
    int Count() const { return static_cast<int>(images_.size()); }

    /// Adds the pictures of a strip: the bitmap cut into pieces Width wide (one picture when it is
    /// narrower), each cropped or padded to Height. The mask's white pixels are left out when
    /// drawing; without a mask every pixel shows. Returns the index of the first picture added.
    int Add(const TBitmap& image, const TBitmap* mask);
    /// As Add, the pixels of the colour left out; clDefault takes the bitmap's TransparentColor.
    int AddMasked(const TBitmap& image, TColor maskColor);
    /// Draws the picture with its top-left corner at (x, y), its masked pixels left out. A
    /// disabled picture is drawn embossed: its visible pixels other than white in the button
    /// shadow colour, with the button highlight colour one pixel right and down where that
    /// leaves room. An index out of range draws nothing.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;
    /// Gives the picture as a transparent bitmap of the list's size: its masked pixels take a
    /// colour the picture does not use, which becomes the bitmap's fixed transparent colour.
    /// False, with the bitmap untouched, for an index out of range.
    bool GetBitmap(int index, TBitmap& bitmap) const;
    void Clear();

    /// "Bitmap" in a form description: a picture strip (BMP or PNG bytes) added with AddMasked
    /// and the strip's bottom-left colour.
    bool ReadBinaryProperty(const std::string& name, const std::vector<uint8_t>& data) override;

private:
    struct Picture;
    static void checkSize(int value);
    int addStrip(const TBitmap& image, const std::vector<bool>& hidden);

    int width_ = 16;
    int height_ = 16;
    std::vector<std::unique_ptr<Picture>> images_;
};

} // namespace kv
