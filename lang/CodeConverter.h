#pragma once
// TCodeConverter: the component every in-house form carries as "KvConverter". It takes from the
// client configuration which conversion the interface texts need (UIMode) and which the database
// values need (DBMode):
//   mode 0  none                                   fonts "SimSun", GB2312_CHARSET (134)
//   mode 1  texts arrive in BIG5, needed in GB       "SimSun", 134
//   mode 2  texts arrive in GB, needed in BIG5       "SimSun", CHINESEBIG5_CHARSET (136)
//   mode 4  GB texts stay GB on a BIG5 system        "SimSun", 134
// and converts a whole form once when it is first shown, single values on request, and shows
// message dialogs in the interface's font. The texts themselves are converted by TTranslator.
//
// The font face stays the name given ("SimSun"): the runtime draws every font with its face and
// then the CJK face of the interface language, so Chinese text shows on systems without SimSun.
//
// Where this differs from the converter it replaces:
// * The translator is made when either mode needs it, not only UIMode: with UICodePage "936"
//   and DBCodePage "950" on a system that is not code page 950, UIMode is 0 but DBMode is 1, and
//   database values are converted BIG5 -> GB as the configuration means them to be. ConvertForm
//   still does nothing while UIMode is 0.
// * Empty and null elements of an array stay as they are, as empty and null values do, instead
//   of becoming empty texts (an empty element) or failing (a null element, such as a database
//   null in a row of values).
#include "platform/ole/Variant.h"
#include "platform/ui/Classes.h"
#include "platform/ui/Dialogs.h"
#include "support/TessaroINI.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class TFont;
class TForm;
class TTranslator;

class TCodeConverter : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int DesignType READ DesignTypeValue WRITE SetDesignTypeValue)
    Q_CLASSINFO("DesignType", "TDesignType")
public:
    /// Reads the client configuration and, when a mode needs it, makes the translator; raises
    /// the translator's load failures (TTranslator), and with them the creation of the form
    /// that carries the converter fails.
    explicit TCodeConverter(TComponent* AOwner);
    ~TCodeConverter() override;

    /// Stored with the form; the converter works from the client configuration whatever it is.
    TDesignType DesignType() const { return designType_; }
    void SetDesignType(TDesignType value) { designType_ = value; }

    /// "936", "950" or "437", as the configuration reports the system's code page.
    const std::string& SystemCodePage() const { return systemCodePage_; }
    const std::string& UICodePage() const { return uiCodePage_; }
    const std::string& DBCodePage() const { return dbCodePage_; }
    std::uint8_t UIMode() const { return uiMode_; }
    std::uint8_t DBMode() const { return dbMode_; }
    /// Whether the translator was made.
    bool TranslatorLoaded() const { return translator_ != nullptr; }

    /// Converts the form and the components it owns in place, for UIMode: on a code-page-950
    /// system the form's caption GB -> BIG5; the form's hints; the screen's icon, hint and menu
    /// fonts; then each owned component's fonts, captions, hints, item lists, lines, combo and
    /// list box styles, status panels, and by kind the texts of list views, tab sets, selection
    /// panels, combo boxes, menus, navigators, tree views and grids. Does nothing while UIMode
    /// is 0 or without a translator. Meant to run once per form: a second run converts again.
    void ConvertForm(TForm* form);

    /// The value converted in the direction of mode: 1 BIG5 -> GB, 2 GB -> BIG5 (the result is
    /// a text even for a number or a date), any other mode unchanged. Arrays of one or two
    /// dimensions are converted element by element, nested arrays too; empty and null values,
    /// and every value while there is no translator, come back unchanged.
    Variant ConvertValue(std::uint8_t mode, const Variant& value) const;
    /// ConvertValue with UIMode, for a built-in text about to be shown.
    Variant ConvertUIValue(const Variant& value) const;
    /// ConvertValue with DBMode, for a value coming from the database.
    Variant ConvertDBValue(const Variant& value) const;
    /// A value going back to the database: GB -> BIG5 for DBMode 1, BIG5 -> GB for DBMode 2,
    /// otherwise unchanged; a failure gives the value unchanged.
    Variant RevertDBValue(const Variant& value) const;
    /// The same with UIMode.
    Variant RevertUIValue(const Variant& value) const;
    /// One text converted whatever the modes; unchanged without a translator.
    std::string BIG5ToGBText(const std::string& text) const;
    std::string GBToBIG5Text(const std::string& text) const;

    /// Gives the font the face and character set of mode (see the top); other modes leave it.
    static void ApplyModeFont(std::uint8_t mode, TFont& font);

    /// Shows a message dialog with the text (six blanks appended when UICodePage or
    /// SystemCodePage is "936"), captioned with the owner form's caption, in UIMode's font,
    /// after restoring a minimized owner form; returns its modal result. An empty text shows
    /// nothing and returns 0. The text is not converted.
    int ShowMessageDialog(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) const;

private:
    int DesignTypeValue() const { return designType_; }
    void SetDesignTypeValue(int value) { designType_ = static_cast<TDesignType>(value); }
    /// The text in the direction of mode by the translator (modes 1 and 2 only).
    std::string Translate(std::uint8_t mode, const std::string& text) const;
    Variant RevertValue(std::uint8_t mode, const Variant& value) const;

    TDesignType designType_ = dtClient;
    std::string systemCodePage_ = "936";
    std::string uiCodePage_ = "936";
    std::string dbCodePage_ = "936";
    std::uint8_t uiMode_ = 0;
    std::uint8_t dbMode_ = 0;
    std::unique_ptr<TTranslator> translator_;
};

} // namespace kv
