/*
 * Lets the user choose a report's font and size and works out how many lines and characters fit on
 * the default printer's page. SelectReportFont drives one modal run: it creates the window,
 * converts its texts for the calling form, has Prepare select and measure, and copies out the
 * answer. Leaving a list measures again when needed, so kv03 and charsPerLine_ follow the choice,
 * and OK packs them into result_.
 */
#include "reports/FontSelect.h"

#include "platform/os/StrUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Printers.h"

#include <exception>

namespace kv {

namespace {

// The comma expression runs RegisterClass during static initialisation and yields true; the
// constant exists for that side effect.
const bool registered = (RegisterClass<TfrmFontSelect>(), true);

constexpr int SmallestSize = 8;

/// quotient rounded down, or fallback when it cannot be made.
int WholeQuotient(int dividend, int divisor, int fallback)
{
    // Integer division by zero is undefined in C++, so a divisor of zero or less answers with the
    // fallback instead.
    if (divisor <= 0)
        return fallback;
    return dividend / divisor;
}

} // namespace

Variant ComputeLinesPerPage(const std::string& fontName, int size)
{
    TPrinter& printer = Printer();
    if (!printer.HasPrinter())
        return VarArrayOf({Variant(DefaultLinesPerPage), Variant(DefaultCharsPerLine)});
    try {
        const int offsetX = printer.GetDeviceCaps(PHYSICALOFFSETX);
        const int offsetY = printer.GetDeviceCaps(PHYSICALOFFSETY);
        const int height = printer.GetDeviceCaps(PHYSICALHEIGHT);
        const int width = printer.GetDeviceCaps(PHYSICALWIDTH);
        TCanvas& canvas = printer.Canvas();
        // The font must be on the canvas before TextHeight and TextWidth are called, since both
        // measure with the canvas's current font.
        canvas.Font().SetName(fontName);
        canvas.Font().SetSize(size);
        const int lineHeight = canvas.TextHeight("H");
        const int charWidth = canvas.TextWidth("W");
        // With a height of 7016, an offset of 100 and a text height of 96, this gives (7016 - 200)
        // / 100 = 68 lines.
        const int lines = WholeQuotient(height - 2 * offsetY, lineHeight + 4, DefaultLinesPerPage);
        // With a width of 4960, an offset of 100 and a "W" 50 wide, 4760 / 50 gives 95, less one
        // makes 94 characters.
        const int chars = charWidth > 0 ? (width - 2 * offsetX) / charWidth - 1 : DefaultCharsPerLine;
        return VarArrayOf({Variant(lines), Variant(chars)});
    } catch (const EPrinter&) {
        // A printer error at any step gives both defaults, even if one figure was already worked
        // out; other exceptions reach the caller.
        return VarArrayOf({Variant(DefaultLinesPerPage), Variant(DefaultCharsPerLine)});
    }
}

TfrmFontSelect::TfrmFontSelect(TComponent* AOwner) : TKVForm(AOwner) {}

void TfrmFontSelect::FormCreate(TObject* Sender)
{
    TKVForm::FormCreate(Sender);
    cbo01->Items()->Assign(Screen->Fonts());
}

void TfrmFontSelect::Prepare(const std::string& fontName, int size)
{
    SelectFont(fontName);
    SelectSize(size);
    Measure();
}

void TfrmFontSelect::SelectFont(const std::string& fontName)
{
    TStrings& names = *cbo01->Items();
    if (!fontName.empty()) {
        cbo01->SetItemIndex(names.IndexOf(fontName));
        return;
    }
    const int own = names.IndexOf(Font()->Name());
    cbo01->SetItemIndex(own >= 0 ? own : (names.Count() > 0 ? 0 : -1));
}

void TfrmFontSelect::SelectSize(int size)
{
    TStrings& sizes = *cbo02->Items();
    if (size < 1) {
        const int own = sizes.IndexOf(IntToStr(Font()->Size()));
        cbo02->SetItemIndex(own >= 0 ? own : 0);
        return;
    }
    // Sizes are compared as text, so the list entries must be written as IntToStr writes them.
    const int listed = sizes.IndexOf(IntToStr(size));
    if (listed >= 0)
        cbo02->SetItemIndex(listed);
    else
        cbo02->SetText(IntToStr(size));
}

void TfrmFontSelect::Measure()
{
    // Size text that is no integer is measured as 8 here, while the box keeps what it shows.
    const Variant page = ComputeLinesPerPage(cbo01->Text(), StrToIntDef(cbo02->Text(), SmallestSize));
    kv03->SetValue(page[0].AsInteger());
    charsPerLine_ = page[1].AsInteger();
}

void TfrmFontSelect::cbo01Exit(TObject* Sender)
{
    int size = 0;
    if (!TryStrToInt(Trim(cbo02->Text()), size) || size < SmallestSize)
        cbo02->SetText(IntToStr(SmallestSize));
    auto* left = qobject_cast<TComboBox*>(Sender);
    const std::string text = left ? left->Text() : std::string();
    // Both lists share lastExitText_, and the text is read after the size correction: a "7" left
    // in the size box is compared as "8".
    if (text != lastExitText_)
        Measure();
    lastExitText_ = text;
}

void TfrmFontSelect::btnOkClick(TObject*)
{
    result_ = VarArrayOf({Variant(kv03->Value()), Variant(cbo01->Text()), Variant(cbo02->Text()), Variant(charsPerLine_)});
}

void TfrmFontSelect::FormKeyPress(TObject*, char& Key)
{
    if (Key != '\r')
        return;
    // Clearing the key marks Enter as handled, so the active control does not process it as well.
    Key = 0;
    if (TWinControl* active = ActiveControl())
        SelectNext(active, true, true);
}

bool SelectReportFont(const std::string& fontName, int size, TKVForm* form, Variant& result)
{
    TfrmFontSelect* window = Create<TfrmFontSelect>(nullptr);
    // The guard frees the window on each return and when an exception passes through.
    struct Release {
        TfrmFontSelect* Window;
        ~Release() { Window->Free(); }
    } release{window};
    if (form) {
        // The conversions come before Prepare, because Prepare looks the font name up in the list
        // as it then stands.
        if (form->GetSysCodePage() == "950")
            window->cbo01->Items()->SetText(form->KvConverter->BIG5ToGBText(window->cbo01->Items()->Text()));
        form->KvConverter->ConvertForm(window);
    }
    window->Prepare(fontName, size);
    if (window->ShowModal() != mrOk || window->Result().IsEmpty())
        return false;
    // The answer is copied while the window still exists; on the false path result keeps its old
    // value.
    result = window->Result();
    return true;
}

} // namespace kv
