#pragma once
// TfrmFontSelect: the font window of a printed report (report type "F"). The user picks the
// report's font among the screen's fonts and its size, and sees how many lines the system's
// default printer takes per page with that choice; the window answers
// [lines per page, font name, size, characters per line].
//
// Lines and characters are measured on the default printer: the sheet less twice the physical
// offsets, divided by the height of "H" plus 4 and by the width of "W" (less one character).
// Without a printer the page is taken as 66 lines of 93 characters.
//
// Where this window differs on purpose:
// * A size that the size list does not hold is shown as typed in the size box (an editable
//   list), so that a size the user typed earlier comes back as it was instead of as the box's
//   previous text.
#include "controls/KvSpin.h"
#include "forms/KVForm.h"
#include "platform/ole/Variant.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

#include <string>

namespace kv {

/// Lines per page and characters per line when none can be measured.
inline constexpr int DefaultLinesPerPage = 66;
inline constexpr int DefaultCharsPerLine = 93;

/// [lines per page, characters per line] for the font at size points on the default printer;
/// [66, 93] without a printer, and each default alone when its division cannot be made.
Variant ComputeLinesPerPage(const std::string& fontName, int size);

class TfrmFontSelect : public TKVForm {
    Q_OBJECT
    Q_PROPERTY(kv::TLabel* lbl01 MEMBER lbl01 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cbo01 MEMBER cbo01 DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lbl02 MEMBER lbl02 DESIGNABLE false)
    Q_PROPERTY(kv::TComboBox* cbo02 MEMBER cbo02 DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lbl03 MEMBER lbl03 DESIGNABLE false)
    Q_PROPERTY(kv::TKvSpinEdit* kv03 MEMBER kv03 DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* btnOk MEMBER btnOk DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* btnCancel MEMBER btnCancel DESIGNABLE false)
public:
    explicit TfrmFontSelect(TComponent* AOwner);

    /// Fills the font list with the screen's font faces.
    Q_INVOKABLE void FormCreate(kv::TObject* Sender) override;

    /// Selects the font (none when it is not listed; without a name the window's own font, else
    /// the first) and the size (below 1 the window's own size when listed, else the first), and
    /// shows the lines per page the printer takes with them.
    void Prepare(const std::string& fontName, int size);

    /// The characters per line of the current choice.
    int CharsPerLine() const { return charsPerLine_; }
    /// [lines per page, font name, size text, characters per line] once OK was pressed, else
    /// unassigned.
    const Variant& Result() const { return result_; }

    /// Leaving either list: a size that is no integer of at least 8 becomes "8"; when the text of
    /// the list left changed since either list was last left, lines and characters are measured
    /// again.
    Q_INVOKABLE void cbo01Exit(kv::TObject* Sender);
    Q_INVOKABLE void btnOkClick(kv::TObject* Sender);
    /// Enter moves to the next control.
    Q_INVOKABLE void FormKeyPress(kv::TObject* Sender, char& Key);

    TLabel* lbl01 = nullptr;
    TComboBox* cbo01 = nullptr;
    TLabel* lbl02 = nullptr;
    TComboBox* cbo02 = nullptr;
    TLabel* lbl03 = nullptr;
    TKvSpinEdit* kv03 = nullptr;
    TBitBtn* btnOk = nullptr;
    TBitBtn* btnCancel = nullptr;

private:
    void SelectFont(const std::string& fontName);
    void SelectSize(int size);
    /// Measures the current font and size: kv03 shows the lines, the characters are kept.
    void Measure();

    int charsPerLine_ = DefaultCharsPerLine;
    std::string lastExitText_;
    Variant result_;
};

/// Shows the font window for the font and size. Given the calling form, the window's texts are
/// converted with that form's converter, and on a system of code page "950" the font names
/// first from BIG5 to GB. True, with the window's answer in result, when OK was pressed.
bool SelectReportFont(const std::string& fontName, int size, TKVForm* form, Variant& result);

} // namespace kv
