/*
 * Gives forms their common start: language, fonts and button pictures. FormCreate resets the
 * language flags, passes the interface code page to the application and prepares the form's
 * components one by one; FormShow then reads the language files over the finished form. The files
 * are applied from the base class down to the form's own class, so the more specific texts win.
 * Conversion and language lookup go through the shared KvConverter and LangController.
 */
#include "forms/KVForm.h"

#include "controls/KvBtnDBCombo.h"
#include "controls/KvProps.h"
#include "controls/KvcEdit.h"
#include "controls/SelectPnl.h"
#include "platform/os/Files.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Graphics.h"

#include <algorithm>

namespace kv {

namespace {

// Registers the class during static initialisation, like the dialogs built on it.
const bool registered = (RegisterClass<TKVForm>(), true);

constexpr const char* EnglishCodePage = "437";
constexpr const char* EnglishFontCharset = "134";
constexpr const char* EnglishFontName = "Tahoma";

/// Whether the pixel at (x, y) belongs to the outline the disabled picture shows.
bool Marked(const TCanvas& picture, int width, int height, int x, int y, TColor transparent)
{
    const TColor color = picture.Pixel(x, y);
    if (color == transparent)
        return false;
    // 384 is three times 128, so this asks whether the average channel is below the middle: RGB
    // 100, 100, 100 sums to 300 and is marked, while 200, 200, 200 sums to 600 and depends on its
    // neighbours.
    if (GetRValue(color) + GetGValue(color) + GetBValue(color) < 384)
        return true;
    const auto isTransparent = [&](int nx, int ny) {
        // Clamping makes a neighbour outside the picture read as the edge pixel itself, so the
        // picture's border alone does not count as an outline.
        return picture.Pixel(std::clamp(nx, 0, width - 1), std::clamp(ny, 0, height - 1)) == transparent;
    };
    return isTransparent(x, y - 1) || isTransparent(x, y + 1) || isTransparent(x - 1, y) || isTransparent(x + 1, y);
}

/// The embossed picture of the marked pixels on the button face.
void DrawEmbossed(TBitmap& disabled, const TBitmap& marks)
{
    TCanvas& canvas = disabled.Canvas();
    canvas.Brush().Color = clBtnFace;
    canvas.FillRect({0, 0, disabled.Width(), disabled.Height()});
    // The marks' black pixels take the brush colour, the others leave the face as it is.
    canvas.TextColor = clWhite;
    // With white text and black background colours, the one-bit picture arrives as white where
    // marked and black elsewhere; the raster operation paints the brush under white and keeps the
    // target under black.
    canvas.BkColor = clBlack;
    canvas.Brush().Color = clBtnHighlight;
    // The highlight goes first, one pixel right and down, so that the shadow drawn next at the
    // origin covers it where they overlap and leaves only a light rim.
    canvas.BitBlt(1, 1, marks.Width(), marks.Height(), marks.Canvas(), 0, 0, ROP_DSPDxax);
    canvas.Brush().Color = clBtnShadow;
    canvas.BitBlt(0, 0, marks.Width(), marks.Height(), marks.Canvas(), 0, 0, ROP_DSPDxax);
}

/// Gives a button with exactly one picture its disabled picture; others stay as they are.
template <class Button>
void GiveDisabledPicture(Button* button)
{
    // Because the count becomes 2 below, a second pass over the same button stops here and does
    // not widen the picture again.
    if (!button || button->NumGlyphs() != 1 || button->Glyph()->Empty())
        return;
    AddDisabledPicture(*button->Glyph());
    button->SetNumGlyphs(2);
}

void PrepareButtons(TComponent& component)
{
    // The composite controls are asked for the buttons inside them; a plain button is passed on as
    // it is.
    if (auto* edit = qobject_cast<TKvBtnDBEdit*>(&component)) {
        GiveDisabledPicture(edit->F2Button());
    } else if (auto* combo = qobject_cast<TKvBtnDBCombo*>(&component)) {
        GiveDisabledPicture(combo->Button());
    } else if (auto* speedButton = qobject_cast<TSpeedButton*>(&component)) {
        GiveDisabledPicture(speedButton);
    } else if (auto* bitButton = qobject_cast<TBitBtn*>(&component)) {
        GiveDisabledPicture(bitButton);
    } else if (auto* panel = qobject_cast<TSelectPanel*>(&component)) {
        GiveDisabledPicture(panel->btnOpenWin);
        GiveDisabledPicture(panel->btnDeleteOne);
        GiveDisabledPicture(panel->btnClearAll);
    }
}

} // namespace

void AddDisabledPicture(TBitmap& picture)
{
    // Pixels are read and compared as full colours below, so the format is fixed first.
    picture.SetPixelFormat(pf24bit);
    const int width = picture.Width();
    const int height = picture.Height();
    if (width == 0 || height == 0)
        return;
    // The mask keeps the three colour bytes only, so that the value can be compared with the
    // colours read from pixels.
    const TColor transparent = ColorToRGB(picture.TransparentColor()) & 0x00FFFFFF;

    TBitmap marks;
    marks.SetPixelFormat(pf1bit);
    marks.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (Marked(picture.Canvas(), width, height, x, y, transparent))
                marks.Canvas().SetPixel(x, y, clBlack);

    TBitmap disabled;
    disabled.SetPixelFormat(pf24bit);
    disabled.SetSize(width, height);
    DrawEmbossed(disabled, marks);

    TBitmap up;
    // The copy must be taken before the picture is widened, since the picture itself becomes the
    // strip.
    up.Assign(&picture);
    // Drawn opaque, the copy keeps its background pixels in the transparent colour instead of
    // leaving them out.
    up.SetTransparent(false);
    // A 16 by 16 picture becomes 32 by 16, with the normal picture at x = 0 and the disabled one
    // at x = 16.
    picture.SetWidth(2 * width);
    TCanvas& strip = picture.Canvas();
    strip.CopyMode = SRCCOPY;
    strip.Brush().Color = transparent;
    strip.FillRect({0, 0, 2 * width, height});
    strip.Draw(0, 0, up);
    strip.Draw(width, 0, disabled);
}

TKVForm::TKVForm(TComponent* AOwner) : TForm(AOwner) {}

void TKVForm::FormCreate(TObject*)
{
    // Creation starts a new round: ConvertCaptions may run again, and FormShow will load the
    // language unless the flag is cleared before then.
    captionsConverted_ = false;
    autoLoadLanguage_ = true;
    Application->SetUICodePage(GetUICodePage());
    const bool englishInterface = GetUICodePage() == EnglishCodePage;
    for (int i = 0; i < ComponentCount(); ++i)
        PrepareComponent(*Components(i), englishInterface);
}

void TKVForm::PrepareComponent(TComponent& component, bool englishInterface)
{
    // Properties are looked up by name because the components share no type that has them; those
    // lacking one are passed over.
    if (HasProp(&component, "ImeName"))
        SetPropText(&component, "ImeName", "");
    if (englishInterface && HasProp(&component, "Font")) {
        SetPropertyText(&component, "Font.Charset", EnglishFontCharset);
        SetPropertyText(&component, "Font.Name", EnglishFontName);
    }
    PrepareButtons(component);
}

void TKVForm::FormShow(TObject*)
{
    if (autoLoadLanguage_)
        ApplyLanguage(true);
}

std::vector<std::string> TKVForm::LanguageClasses(const TComponent* component, bool includeAncestors,
                                                  const QMetaObject* stopBefore)
{
    const QMetaObject* own = component->metaObject();
    if (!includeAncestors)
        return {ClassName(own)};
    std::vector<std::string> names;
    // Walks from the object's class upwards and inserts each name in front, so ancestors come
    // first. For a TfrmKVDialog the result is TKVForm, TfrmKVDialog; with stopBefore at TKVForm
    // only TfrmKVDialog remains. TForm itself is left out.
    for (const QMetaObject* meta = own; meta && meta != &TForm::staticMetaObject && meta != stopBefore;
         meta = ClassParent(meta))
        names.insert(names.begin(), ClassName(meta));
    return names;
}

void TKVForm::ApplyLanguageFiles(TComponent* component, const std::vector<std::string>& classNames)
{
    for (const std::string& className : classNames) {
        // The package name decides which FileName the next test sees, so it must be set first. A
        // class without a file is skipped, and the remaining classes are still read.
        LangController->SetLangPackageName(className);
        if (!FileExists(LangController->FileName()))
            continue;
        LangController->SetActive(true);
        LangController->Reader()->ReadComponent(component);
    }
}

void TKVForm::LoadLanguage(TComponent* component, bool includeAncestors)
{
    ApplyLanguageFiles(component, LanguageClasses(component, includeAncestors, nullptr));
}

void TKVForm::LoadLanguageBelowBase(TComponent* component, bool includeAncestors)
{
    // Stops before TKVForm, so the base form's own file is not read over the component.
    ApplyLanguageFiles(component, LanguageClasses(component, includeAncestors, &TKVForm::staticMetaObject));
}

void TKVForm::ConvertCaptions()
{
    if (captionsConverted_)
        return;
    KvConverter->ConvertForm(this);
    // Set after the conversion, so an exception there leaves the form open to another try; once
    // set, it keeps converted texts from being converted twice.
    captionsConverted_ = true;
}

int TKVForm::ShowMessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) const
{
    return KvConverter->ShowMessageDialog(text, type, buttons);
}

std::string TKVForm::GetSysCodePage() const { return KvConverter->SystemCodePage(); }
std::string TKVForm::GetUICodePage() const { return KvConverter->UICodePage(); }
std::uint8_t TKVForm::GetUIConvertMode() const { return KvConverter->UIMode(); }
std::uint8_t TKVForm::GetDBConvertMode() const { return KvConverter->DBMode(); }

void TKVForm::ApplyLanguage(bool includeAncestors) { LoadLanguage(this, includeAncestors); }

std::string TKVForm::GetLangText(const std::string& className, const std::string& key, bool convertDefault,
                                 const std::string& defaultText) const
{
    // The default is prepared before the lookup, since GetLangMessage takes it as the text to fall
    // back on; pass false for convertDefault when it is already in the interface's form.
    const std::string fallback = convertDefault ? KvConverter->ConvertUIValue(defaultText).AsString() : defaultText;
    return GetLangMessage(LangController->DesignType(), className, key, fallback);
}

} // namespace kv
