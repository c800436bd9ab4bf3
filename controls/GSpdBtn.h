#pragma once
// The glyph speed button: a speed button whose picture is chosen by number from the glyph
// library (controls/GlyphLibrary.h). The picture always comes from GlyphIndex, so Glyph is not
// stored with the form.
#include "platform/ui/Buttons.h"
#include "platform/ui/Graphics.h"

namespace kv {

class TGSpeedButton : public TSpeedButton {
    Q_OBJECT
    Q_PROPERTY(int GlyphIndex READ GlyphIndex WRITE SetGlyphIndex)
    Q_PROPERTY(int HintIndex READ HintIndex WRITE SetHintIndex)
    Q_PROPERTY(kv::TBitmap* Glyph READ Glyph WRITE SetGlyph STORED false)
public:
    explicit TGSpeedButton(TComponent* AOwner);

    int GlyphIndex() const { return glyphIndex_; }
    /// Shows picture number value: the caption shows the number until the picture is loaded,
    /// then it is cleared and NumGlyphs becomes the picture's width divided by its height.
    /// 0 or a number above the library's highest shows the number and no picture. A picture
    /// that cannot be read (library missing, number without picture, empty picture) shows
    /// the error box "读取 BMP 发生错误" and leaves the number showing. GlyphIndex keeps value
    /// either way; setting the current value does nothing.
    void SetGlyphIndex(int value);
    /// Whether a picture of the library is showing (false for 0, a number above the highest,
    /// and after a failure).
    bool GlyphLoaded() const;
    /// Stored only.
    int HintIndex() const { return hintIndex_; }
    void SetHintIndex(int value) { hintIndex_ = value; }

private:
    void LoadGlyph(int number);

    int glyphIndex_ = 0;
    int hintIndex_ = 0;
};

} // namespace kv
