/*
 * Checks a list of equally sized pictures by comparing drawn pixels with short strings. strip
 * turns rows of characters into a bitmap, the list cuts it into pictures and draws them on a
 * background bitmap, and rowsOf turns the result back into characters. The fixture gives each test
 * its own list set to 2 by 2 pictures. A silver canvas reads back as '-', so a '-' in an expected
 * string marks a pixel the list left alone.
 */
#include "platform/ui/ImgList.h"

#include "platform/ui/FormReader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPicture>
#include <QVariant>

using namespace kv;

namespace {

// Needs at least one row, and no row shorter than the first, because rows[0] alone sets the width.
// Pictures stand side by side: with a picture width of 2, a row of four characters covers two
// pictures.
std::unique_ptr<TBitmap> strip(const std::vector<std::string>& rows)
{
    // '#' black, 'r' red, 'w' white, '.' fuchsia (the mask colour of these tests).
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x) {
            const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            bitmap->Canvas().SetPixel(x, y, c == '#' ? clBlack : c == 'r' ? clRed : c == 'w' ? clWhite : clFuchsia);
        }
    return bitmap;
}

std::unique_ptr<TBitmap> background(int width, int height, TColor color)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width, height);
    bitmap->Canvas().Brush().Color = color;
    bitmap->Canvas().FillRect(Rect(0, 0, width, height));
    return bitmap;
}

// The first matching colour wins, so a highlight equal to white reads as 'w', not 'h'. The two
// button colours go through ColorToRGB because they are system colours, while Pixel is compared as
// a plain colour. An unexpected colour shows as '?'.
std::string rowsOf(const TBitmap& bitmap)
{
    std::string result;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = bitmap.Canvas().Pixel(x, y);
            result += c == clBlack ? '#' : c == clRed ? 'r' : c == clWhite ? 'w' : c == clSilver ? '-' : c == ColorToRGB(clBtnShadow) ? 's' : c == ColorToRGB(clBtnHighlight) ? 'h' : '?';
        }
        result += '\n';
    }
    return result;
}

class ImageList : public ::testing::Test {
protected:
    ImageList() : list_(nullptr)
    {
        list_.SetWidth(2);
        list_.SetHeight(2);
    }
    TImageList list_;
};

} // namespace

TEST_F(ImageList, AddMaskedCutsAStripIntoPictures)
{
    // The result is the index of the first picture added: four columns make pictures 0 and 1, so
    // the next strip starts at 2.
    EXPECT_EQ(list_.AddMasked(*strip({"#.rr", ".#r."}), clFuchsia), 0);
    EXPECT_EQ(list_.Count(), 2);
    // A strip one column wide still makes a whole picture. Its missing second column stays hidden,
    // which gives the '-' at the end of both expected rows.
    EXPECT_EQ(list_.AddMasked(*strip({"#", "#"}), clFuchsia), 2);
    EXPECT_EQ(list_.Count(), 3);

    auto canvas = background(6, 2, clSilver);
    list_.Draw(canvas->Canvas(), 0, 0, 0);
    list_.Draw(canvas->Canvas(), 2, 0, 1);
    list_.Draw(canvas->Canvas(), 4, 0, 2);
    EXPECT_EQ(rowsOf(*canvas), "#-rr#-\n-#r-#-\n");
}

TEST_F(ImageList, AddTakesTheMasksWhitePixelsAsHidden)
{
    // Black mask pixels show the picture and white ones hide it, so just (1, 0) of the red picture
    // lets the silver through.
    auto mask = background(2, 2, clBlack);
    mask->Canvas().SetPixel(1, 0, clWhite);
    mask->SetPixelFormat(pf1bit);
    list_.Add(*strip({"rr", "rr"}), mask.get());
    // Without a mask the whole picture is opaque.
    list_.Add(*strip({"##", "##"}), nullptr);

    auto canvas = background(4, 2, clSilver);
    list_.Draw(canvas->Canvas(), 0, 0, 0);
    list_.Draw(canvas->Canvas(), 2, 0, 1);
    EXPECT_EQ(rowsOf(*canvas), "r-##\nrr##\n");
}

TEST_F(ImageList, AddMaskedDefaultTakesTheBottomLeftColour)
{
    // The bottom-left pixel is white, so the three white pixels are hidden and the black one
    // remains.
    list_.AddMasked(*strip({"#w", "ww"}), clDefault);
    auto canvas = background(2, 2, clSilver);
    list_.Draw(canvas->Canvas(), 0, 0, 0);
    EXPECT_EQ(rowsOf(*canvas), "#-\n--\n");
}

TEST_F(ImageList, DisabledPictureIsEmbossed)
{
    list_.SetWidth(3);
    list_.SetHeight(3);
    // The white pixel is not embossed; the highlight of (0, 0) falls under the shadow of (1, 1).
    list_.AddMasked(*strip({"#..", ".r.", "..w"}), clFuchsia);
    // rowsOf tests white before the highlight, so the highlight needs a colour of its own. The
    // off-white Light colour keeps the two apart.
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Active, QPalette::Light, QColor(250, 250, 240));
    QGuiApplication::setPalette(palette);
    auto canvas = background(5, 5, clSilver);
    list_.Draw(canvas->Canvas(), 1, 1, 0, false);
    // Read while the changed palette is still set, because rowsOf resolves the shadow and
    // highlight colours at this moment.
    const std::string drawn = rowsOf(*canvas);
    QGuiApplication::setPalette(saved);
    // The picture starts at (1, 1). Its pixel (0, 0) gives a shadow there and a highlight one step
    // down and right, at (2, 2), where the shadow of pixel (1, 1) covers it. The highlight of (1,
    // 1) lands on (3, 3) and stays visible because the white pixel casts no shadow there.
    EXPECT_EQ(drawn, "-----\n-s---\n--s--\n---h-\n-----\n");
}

TEST_F(ImageList, GetBitmapGivesATransparentPicture)
{
    list_.AddMasked(*strip({"#.", "r#"}), clFuchsia);
    TBitmap bitmap;
    ASSERT_TRUE(list_.GetBitmap(0, bitmap));
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_TRUE(bitmap.Transparent());
    EXPECT_EQ(bitmap.TransparentMode(), tmFixed);
    // The hidden pixel (1, 0) carries the key colour. The key must differ from the picture's own
    // black and red, or those pixels would turn transparent too.
    const TColor key = bitmap.TransparentColor();
    EXPECT_EQ(bitmap.Canvas().Pixel(1, 0), key);
    EXPECT_NE(key, clBlack);
    EXPECT_NE(key, clRed);

    TBitmap untouched;
    // With one picture, index 1 is just past the end. A refused index returns false and leaves the
    // caller's bitmap empty.
    EXPECT_FALSE(list_.GetBitmap(1, untouched));
    EXPECT_FALSE(list_.GetBitmap(-1, untouched));
    EXPECT_TRUE(untouched.Empty());
}

TEST_F(ImageList, IndexOutOfRangeDrawsNothing)
{
    list_.AddMasked(*strip({"##", "##"}), clFuchsia);
    auto canvas = background(2, 2, clSilver);
    list_.Draw(canvas->Canvas(), 0, 0, 1);
    list_.Draw(canvas->Canvas(), 0, 0, -1);
    EXPECT_EQ(rowsOf(*canvas), "--\n--\n");
}

TEST_F(ImageList, DrawsThroughAPainterWithoutPixelAccess)
{
    list_.AddMasked(*strip({"#.", ".#"}), clFuchsia);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A QPicture records paint commands and has no pixels to read back, so drawing must not depend
    // on what is already on the canvas.
    QPicture recording;
    {
        // The block ends the scope first and then the painter, so the recording is finished before
        // it is played.
        QPainter painter(&recording);
        TCanvas canvas;
        TCanvasPaintScope scope(canvas, painter);
        list_.Draw(canvas, 0, 0, 0);
        list_.Draw(canvas, 2, 2, 0, false);
    }
    QPainter replay(&image);
    recording.play(&replay);
    replay.end();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
}

TEST_F(ImageList, ChangingTheSizeEmptiesTheList)
{
    list_.AddMasked(*strip({"##", "##"}), clFuchsia);
    // Setting the width it already has keeps the pictures; a different height drops them.
    list_.SetWidth(2);
    EXPECT_EQ(list_.Count(), 1);
    list_.SetHeight(3);
    EXPECT_EQ(list_.Count(), 0);
    EXPECT_THROW(list_.SetWidth(0), EInvalidGraphicOperation);
    EXPECT_THROW(list_.AddMasked(TBitmap(), clFuchsia), EInvalidGraphicOperation);
}

TEST_F(ImageList, Width30000OrHeight50000FromADescriptionIsRefused)
{
    list_.AddMasked(*strip({"##", "##"}), clFuchsia);
    const struct {
        const char* property;
        // 1025 is the first size above the limit of 1024.
        int size;
    } rows[] = {{"Width", 30000}, {"Height", 50000}, {"Width", 1025}};
    for (const auto& row : rows) {
        const std::string assignment = std::string(row.property) + " = " + std::to_string(row.size);
        SCOPED_TRACE(assignment);
        TFormReader reader(&list_);
        try {
            // The assignment stands on the second line of the description, hence "t.dfm(2)" in the
            // message.
            reader.Read("object il: TImageList\n  " + assignment + "\nend", "t.dfm");
            ADD_FAILURE() << "no error";
        } catch (const EReadError& error) {
            EXPECT_EQ(error.what(), "t.dfm(2): Error reading " + std::string(row.property) + ": Invalid image size "
                                        + std::to_string(row.size) + ": pictures are 1 to 1024 pixels wide and high");
        }
        // A refused size leaves both the old size and the picture in place.
        EXPECT_EQ(list_.Width(), 2);
        EXPECT_EQ(list_.Height(), 2);
        EXPECT_EQ(list_.Count(), 1);
    }

    // The limit itself is accepted. The size change empties the list, so the next picture gets
    // index 0 again.
    list_.SetWidth(1024);
    list_.SetHeight(1024);
    EXPECT_EQ(list_.AddMasked(*strip({"#"}), clFuchsia), 0);
}

TEST_F(ImageList, FormDescriptionBitmapAddsAStrip)
{
    QImage picture(4, 2, QImage::Format_RGB32);
    // Fuchsia fills the picture, including its bottom-left pixel, and comes out hidden; the black
    // and red pixels fall into different pictures.
    picture.fill(qRgb(255, 0, 255));
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    picture.setPixel(3, 0, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");

    EXPECT_TRUE(list_.ReadBinaryProperty("Bitmap", std::vector<uint8_t>(bytes.begin(), bytes.end())));
    EXPECT_FALSE(list_.ReadBinaryProperty("Data", {}));
    EXPECT_EQ(list_.Count(), 2);
    auto canvas = background(4, 2, clSilver);
    list_.Draw(canvas->Canvas(), 0, 0, 0);
    list_.Draw(canvas->Canvas(), 2, 0, 1);
    EXPECT_EQ(rowsOf(*canvas), "#--r\n----\n");
}

TEST(ImageListClass, IsCreatedByNameWithItsPublishedSize)
{
    std::unique_ptr<TComponent> component(CreateComponent("TImageList", nullptr));
    auto* list = qobject_cast<TImageList*>(component.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Width(), 16);
    // Qt returns true here for a declared property it could set; a name it doesn't know would
    // become a dynamic property and return false.
    EXPECT_TRUE(list->setProperty("Width", QVariant(18)));
    EXPECT_EQ(list->Width(), 18);
}
