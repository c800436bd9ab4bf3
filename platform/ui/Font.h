#pragma once
// TFont: a control's or canvas's font as the platform describes it. Size is in points, Height in
// pixels (negative: the character height without internal leading), both tied by the font's
// PixelsPerInch. Changing any value fires OnChange once.
#include "platform/ui/Classes.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Events.h"

namespace kv {

namespace FontTypes {
Q_NAMESPACE

enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

enum TFontPitch { fpDefault, fpVariable, fpFixed };
Q_ENUM_NS(TFontPitch)

} // namespace FontTypes
using namespace FontTypes;

class TFont : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(std::string Name READ Name WRITE SetName)
    Q_PROPERTY(kv::TFontPitch Pitch READ Pitch WRITE SetPitch)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(kv::TFontStyles Style READ Style WRITE SetStyle)
    Q_CLASSINFO("Charset", "TFontCharset")
    Q_CLASSINFO("Color", "TColor")
public:
    /// The platform's default font: "MS Sans Serif", 8 points, DEFAULT_CHARSET, clWindowText.
    explicit TFont(QObject* parent = nullptr);

    int Charset() const { return charset_; }
    void SetCharset(int value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    int Height() const { return height_; }
    void SetHeight(int value);
    /// The face name; an empty name is ignored.
    std::string Name() const { return name_; }
    void SetName(const std::string& value);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch value);
    /// Points: -Height * 72 / PixelsPerInch, rounded.
    int Size() const;
    void SetSize(int value);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles value);
    int PixelsPerInch() const { return pixelsPerInch_; }
    /// Changes the resolution; Height stays, Size follows.
    void SetPixelsPerInch(int value) { pixelsPerInch_ = value; }

    /// Copies another font's values (resolution excepted) and fires OnChange once.
    void Assign(const TPersistent* source) override;

    /// Fired after every change, with the font as sender.
    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    int charset_ = DEFAULT_CHARSET;
    TColor color_ = clWindowText;
    int height_ = -11;
    std::string name_ = "MS Sans Serif";
    TFontPitch pitch_ = fpDefault;
    TFontStyles style_;
    int pixelsPerInch_ = 96;
};

} // namespace kv

Q_DECLARE_OPERATORS_FOR_FLAGS(kv::TFontStyles)
