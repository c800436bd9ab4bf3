// The edit mask engine on any mask and any text. The input is four lines: the mask, the text
// assigned, a text pasted, and a script of edits (two bytes each: the edit and the caret). The
// edit text of an empty or fitted edit has one character per position with the literals in
// place; edits keep them there and leave the caret inside the edit; reading the text back and
// assigning it again changes nothing.
#include "fuzz/FuzzSupport.h"

#include "platform/ui/EditMask.h"

#include <QString>

#include <algorithm>

using namespace kv;

namespace {

std::u32string Characters(const std::string& utf8)
{
    return QString::fromStdString(utf8).toStdU32String();
}

bool LiteralsInPlace(const EditMaskRules& mask, const std::string& editText)
{
    const std::u32string text = Characters(editText);
    if (text.size() < mask.Length())
        return false;
    for (std::size_t i = 0; i < mask.Length(); ++i)
        if (mask.IsLiteral(i) && text[i] != mask.Slots()[i].Literal)
            return false;
    return true;
}

void CheckFitted(const EditMaskRules& mask, const std::string& editText, const char* what)
{
    if (Characters(editText).size() != mask.Length() || !LiteralsInPlace(mask, editText))
        kvfuzz::Fail(std::string(what) + " " + kvfuzz::Escaped(editText) + " does not fit the mask "
                     + kvfuzz::Escaped(mask.Source()));
}

void CheckPositions(const EditMaskRules& mask)
{
    for (std::size_t i = 0; i <= mask.Length(); ++i) {
        const std::size_t next = mask.NextEditPosition(i);
        if (next < i || next > mask.Length() || (next < mask.Length() && mask.IsLiteral(next)))
            kvfuzz::Fail("NextEditPosition(" + std::to_string(i) + ") is " + std::to_string(next));
        if (mask.Length() > 0 && mask.PriorEditPosition(i) > mask.Length())
            kvfuzz::Fail("PriorEditPosition(" + std::to_string(i) + ") is past the end");
    }
}

// Assigning the text the edit gives back leaves the edit as it is. Two kinds of text do not
// come back by design: an edit text longer than a mask that keeps its literals (characters kept
// past the end when the mask changed) is cut to the mask, and the characters alone of a mask
// that drops its literals, when they happen to show the literals in their places, are taken as
// shown.
void CheckTextRoundTrip(MaskedText& edit)
{
    const EditMaskRules& mask = edit.Mask();
    const std::string text = edit.Text();
    if (mask.IsMasked() && mask.KeepsLiterals() && Characters(edit.EditText()).size() > mask.Length())
        return;
    const auto isLiteral = [](const MaskSlot& slot) { return slot.Kind == MaskSlotKind::Literal; };
    if (mask.IsMasked() && !mask.KeepsLiterals() && Characters(text).size() == mask.Length()
        && std::any_of(mask.Slots().begin(), mask.Slots().end(), isLiteral) && LiteralsInPlace(mask, text))
        return;
    const std::string editText = edit.EditText();
    edit.SetText(text);
    if (edit.Text() != text)
        kvfuzz::Fail("assigning the text " + kvfuzz::Escaped(text) + " (edit text " + kvfuzz::Escaped(editText)
                     + ") under the mask " + kvfuzz::Escaped(mask.Source()) + " reads back as "
                     + kvfuzz::Escaped(edit.Text()));
}

void RunEdits(MaskedText& edit, const std::string& pasted, const std::string& script)
{
    const EditMaskRules& mask = edit.Mask();
    const bool literalsWereInPlace = LiteralsInPlace(mask, edit.EditText());
    const std::u32string typed = Characters(pasted);
    for (std::size_t i = 0; i + 1 < script.size(); i += 2) {
        const auto caret = static_cast<std::size_t>(static_cast<unsigned char>(script[i + 1])) % (mask.Length() + 2);
        const char32_t ch = typed.empty() ? U'5' : typed[i / 2 % typed.size()];
        std::size_t after = 0;
        switch (static_cast<unsigned char>(script[i]) % 4) {
        case 0: after = edit.InputChar(caret, ch).Caret; break;
        case 1: after = edit.InputString(caret, pasted); break;
        case 2: after = edit.Delete(caret, static_cast<unsigned char>(script[i]) / 4); break;
        default: after = edit.Backspace(caret); break;
        }
        if (mask.IsMasked() && after > std::max(caret, mask.Length()))
            kvfuzz::Fail("an edit put the caret at " + std::to_string(after) + " past the mask "
                         + kvfuzz::Escaped(mask.Source()));
        if (literalsWereInPlace && !LiteralsInPlace(mask, edit.EditText()))
            kvfuzz::Fail("an edit moved a literal: " + kvfuzz::Escaped(edit.EditText()) + " under the mask "
                         + kvfuzz::Escaped(mask.Source()));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> fields =
        kvfuzz::Fields(std::string_view(reinterpret_cast<const char*>(data), size), 4);
    const std::string& maskText = fields[0];
    const std::string& text = fields[1];
    const std::string& pasted = fields[2];
    const std::string& script = fields[3];

    const EditMaskRules mask(maskText, U'/', U':');
    CheckPositions(mask);
    if (mask.IsMasked()) {
        CheckFitted(mask, mask.EmptyEditText(), "the empty edit text");
        CheckFitted(mask, mask.FitLiterals(text, mask.Blank()), "the fitted text");
    }
    mask.RemoveLiterals(text);
    mask.InsertLiterals(text, mask.Blank());
    mask.FirstMissingPosition(text);

    MaskedText edit;
    edit.SetEditMask(mask);
    edit.SetText(text);
    CheckTextRoundTrip(edit);
    RunEdits(edit, pasted, script);
    CheckTextRoundTrip(edit);
    edit.SetEditMask(EditMaskRules(pasted, U'/', U':'));
    CheckTextRoundTrip(edit);
    return 0;
}
