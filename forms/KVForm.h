#pragma once
// TKVForm: the base of every form of the module. It carries the code converter "KvConverter"
// and the language controller "LangController" (both from its form description, which also
// gives every form its defaults: font "宋体" of height -13, key preview, centred on the screen,
// not scaled, hints shown), and prepares the components it owns when it is created:
//   * input-method names are cleared, so that no input method is forced on the user;
//   * on an English interface (code page "437") every font becomes "Tahoma", character set 134;
//   * a button with a single picture gets a generated disabled picture (AddDisabledPicture) and
//     two pictures: speed buttons (glyph and lookup buttons too), bitmap buttons, the lookup
//     button of a TKvBtnDBEdit, the button of a TKvBtnDBCombo and the list buttons (open,
//     delete one, clear all) of a selection panel.
// Showing the form loads its language files, one per class of its class chain, base class
// first, so that a more derived class's texts win (AutoLoadLanguage). The interface code page
// also chooses the face the runtime draws Chinese text with (TApplication::SetUICodePage).
//
// Descendants bind OnCreate and OnShow to their overrides of FormCreate and FormShow in their
// own descriptions and call the inherited handler first.
#include "lang/CodeConverter.h"
#include "lang/LanguageController.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TBitmap;

/// Turns a button's single picture of width W into the strip of its up and disabled pictures,
/// 2W wide. The picture becomes 24 bits per pixel; T is its transparent colour. A pixel that is
/// not T is marked when it is dark (red + green + blue below 384) or when a neighbour above,
/// below, left or right of it (clamped at the edges) is T. The disabled half is the button face
/// with the marked pixels in the button shadow colour and, one pixel right and down of each,
/// the button highlight colour where no marked pixel covers it: the picture embossed. The left
/// half is the picture as it was; the strip's background is T.
void AddDisabledPicture(TBitmap& picture);

class TKVForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(kv::TCodeConverter* KvConverter MEMBER KvConverter DESIGNABLE false)
    Q_PROPERTY(kv::TKvLangController* LangController MEMBER LangController DESIGNABLE false)
public:
    explicit TKVForm(TComponent* AOwner);

    /// Whether the form's captions have been converted to the interface code page; descendants
    /// also convert texts that arrive from the server only once it is true.
    bool CaptionsConverted() const { return captionsConverted_; }
    /// Whether showing the form loads its language texts (true at creation).
    bool AutoLoadLanguage() const { return autoLoadLanguage_; }
    void SetAutoLoadLanguage(bool value) { autoLoadLanguage_ = value; }

    /// Applies the language files to component: with includeAncestors, the file of each class
    /// from the first below TForm down to component's own class, in that order; otherwise the
    /// file of its own class only. Missing files are skipped; a file that does not parse raises
    /// LanguageControllerError.
    virtual void LoadLanguage(TComponent* component, bool includeAncestors);
    /// As LoadLanguage, but no file of TKVForm itself is used.
    virtual void LoadLanguageBelowBase(TComponent* component, bool includeAncestors);

    /// Converts the form's texts to the interface code page (KvConverter's ConvertForm), once.
    void ConvertCaptions();
    /// Shows a modal message box captioned with the form's caption (KvConverter's
    /// ShowMessageDialog) and returns the pressed button; an empty text shows nothing, 0.
    int ShowMessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) const;

    /// The system's, the interface's code page ("936", "950", "437") and the conversion modes
    /// of interface and database texts, as the converter read them from the configuration.
    std::string GetSysCodePage() const;
    std::string GetUICodePage() const;
    std::uint8_t GetUIConvertMode() const;
    std::uint8_t GetDBConvertMode() const;

    /// LoadLanguage with the form itself.
    void ApplyLanguage(bool includeAncestors);
    /// The "Msg" text of key in the language file of className ("TfrmBaseGene"); defaultText,
    /// first converted for the interface when convertDefault is true, when the file or the key
    /// is missing.
    std::string GetLangText(const std::string& className, const std::string& key, bool convertDefault,
                            const std::string& defaultText) const;

    /// Prepares the owned components (see the top of this header).
    Q_INVOKABLE virtual void FormCreate(kv::TObject* Sender);
    /// Loads the language texts when AutoLoadLanguage is true.
    Q_INVOKABLE virtual void FormShow(kv::TObject* Sender);

    TCodeConverter* KvConverter = nullptr;
    TKvLangController* LangController = nullptr;

private:
    /// The class names whose files LoadLanguage applies, base class first; the walk up stops
    /// before TForm and before stopBefore.
    static std::vector<std::string> LanguageClasses(const TComponent* component, bool includeAncestors,
                                                    const QMetaObject* stopBefore);
    void ApplyLanguageFiles(TComponent* component, const std::vector<std::string>& classNames);
    void PrepareComponent(TComponent& component, bool englishInterface);

    bool captionsConverted_ = false;
    bool autoLoadLanguage_ = true;
};

} // namespace kv
