/*
 * Turns an edit mask into a list of slots, one per character position, and works out every
 * conversion and keystroke from that list. The EditMaskRules constructor does the parsing; its
 * other methods only read the slots and convert between the text shown and the text kept.
 * MaskedText stores just the mask and the shown text, and derives the kept text on demand. Its
 * editing methods decode the UTF-8 text to code points, change them by position and encode the
 * result back, so that an index into the text is also an index into the slots.
 */
#include "platform/ui/EditMask.h"

#include "platform/os/FormatSettings.h"

#include <QChar>
#include <QString>

#include <algorithm>

namespace kv {

namespace {

// One element per code point, so indexes match mask positions. Invalid UTF-8 comes out as
// replacement characters and does not survive the trip back.
std::u32string toChars(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU32String();
}

std::string toUtf8(const std::u32string& chars)
{
    return QString::fromStdU32String(chars).toStdString();
}

char32_t applyCase(char32_t ch, MaskCase letterCase)
{
    switch (letterCase) {
    case MaskCase::Upper:
        return QChar::toUpper(ch);
    case MaskCase::Lower:
        return QChar::toLower(ch);
    case MaskCase::AsTyped:
        break;
    }
    return ch;
}

// ASCII digits only. Letter-or-digit positions test with QChar instead and so also take other
// Unicode numbers.
bool isDigit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }

// Returns nothing for a character that is no placeholder, which the constructor then makes a
// literal. The case in force at this point of the mask is stored in the slot.
std::optional<MaskSlot> slotOf(char32_t maskChar, MaskCase letterCase)
{
    auto slot = [letterCase](MaskSlotKind kind, bool required) {
        return MaskSlot{kind, required, 0, letterCase};
    };
    switch (maskChar) {
    case U'L': return slot(MaskSlotKind::Letter, true);
    case U'l': return slot(MaskSlotKind::Letter, false);
    case U'A': return slot(MaskSlotKind::LetterOrDigit, true);
    case U'a': return slot(MaskSlotKind::LetterOrDigit, false);
    case U'C': return slot(MaskSlotKind::AnyChar, true);
    case U'c': return slot(MaskSlotKind::AnyChar, false);
    case U'0': return slot(MaskSlotKind::Digit, true);
    case U'9': return slot(MaskSlotKind::Digit, false);
    case U'#': return slot(MaskSlotKind::DigitOrSign, false);
    default: return std::nullopt;
    }
}

MaskSlot literalSlot(char32_t ch) { return MaskSlot{MaskSlotKind::Literal, false, ch, MaskCase::AsTyped}; }

// The section text[start, stop) brought to `width` characters: padded with blanks at its end, or
// cut keeping its start; right-aligned masks pad at the start and keep the end.
void fitSection(std::u32string& text, std::size_t start, std::size_t stop, std::size_t width,
                char32_t blank, bool alignRight)
{
    // With width 2 and blank "_", "5" becomes "5_" and "123" becomes "12"; right-aligned they
    // become "_5" and "23".
    const std::size_t length = stop - start;
    if (length < width)
        text.insert(alignRight ? start : stop, width - length, blank);
    else if (length > width)
        text.erase(alignRight ? start : start + width, length - width);
}

} // namespace

// The casts keep a separator above 127 from being sign-extended into a huge code point where char
// is signed.
EditMaskRules::EditMaskRules(std::string_view mask)
    : EditMaskRules(mask, static_cast<unsigned char>(FormatSettings().DateSeparator),
               static_cast<unsigned char>(FormatSettings().TimeSeparator))
{
}

EditMaskRules::EditMaskRules(std::string_view mask, char32_t dateSeparator, char32_t timeSeparator)
    : source_(mask)
{
    const std::u32string chars = toChars(mask);
    const std::size_t n = chars.size();

    // A backslash makes the next character a literal, wherever it stands.
    std::vector<bool> escaped(n, false);
    // An escaped backslash does not escape in its turn, so two backslashes give one literal
    // backslash. The loop stops before the last character, so a backslash at the very end escapes
    // nothing.
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (chars[i] == U'\\' && !escaped[i])
            escaped[i + 1] = true;

    // The fields: separators inside the last four characters.
    auto isSeparator = [&](std::size_t i) {
        // The length test comes first because n - 4 would wrap around for a shorter mask; such a
        // mask is all body.
        return n >= 4 && i >= n - 4 && i < n && chars[i] == U';' && !escaped[i];
    };
    std::vector<std::size_t> separators;
    for (std::size_t i = n >= 4 ? n - 4 : n; i < n; ++i)
        if (isSeparator(i))
            separators.push_back(i);
    if (!separators.empty()) {
        // In "00/00;0;_" the separators are at 5 and 7. The flag follows the one at 5, so "0"
        // drops the literals, and the body is the first five characters. In "00/00;0" the single
        // separator is followed by the flag.
        const std::size_t flagSeparator = separators.size() >= 2 ? separators[separators.size() - 2]
                                                                 : separators.back();
        // A separator in last place has no flag after it, so the default stays and nothing is read
        // past the end.
        if (flagSeparator != n - 1)
            keepLiterals_ = chars[flagSeparator + 1] != U'0';
        // The last character is the blank only if a separator stands right before it and another
        // one or two places earlier. An empty flag is therefore allowed: ";;_" sets the blank and
        // keeps the literals.
        if (isSeparator(n - 2) && (isSeparator(n - 3) || isSeparator(n - 4)))
            blank_ = chars[n - 1];
    }
    const std::size_t bodyEnd = separators.empty() ? n : separators.front();

    MaskCase letterCase = MaskCase::AsTyped;
    for (std::size_t i = 0; i < bodyEnd; ++i) {
        const char32_t ch = chars[i];
        // Tested before the switch, so an escaped placeholder or directive loses its meaning and
        // takes a position as a literal.
        if (escaped[i]) {
            slots_.push_back(literalSlot(ch));
            continue;
        }
        switch (ch) {
        case U'\\':
            break;
        case U'!':
            // May stand anywhere in the body and applies to the whole mask. Like the case
            // directives, it takes no position.
            alignRight_ = true;
            break;
        case U'>':
            // "<>" ends any case conversion.
            letterCase = i > 0 && chars[i - 1] == U'<' && !escaped[i - 1] ? MaskCase::AsTyped
                                                                           : MaskCase::Upper;
            break;
        case U'<':
            letterCase = MaskCase::Lower;
            break;
        case U'/':
            // The slot holds the actual separator, and that is the character texts are later
            // compared with, not the "/" of the mask.
            slots_.push_back(literalSlot(dateSeparator));
            break;
        case U':':
            slots_.push_back(literalSlot(timeSeparator));
            break;
        default:
            slots_.push_back(slotOf(ch, letterCase).value_or(literalSlot(ch)));
            break;
        }
    }
}

// Positions past the end count as no literal, which lets RemoveLiterals keep the surplus of an
// overlong text.
bool EditMaskRules::IsLiteral(std::size_t position) const
{
    return position < slots_.size() && slots_[position].Kind == MaskSlotKind::Literal;
}

std::optional<char32_t> EditMaskRules::Accept(std::size_t position, char32_t ch) const
{
    // Callers rely on this: a character that is accepted proves the position is inside the mask.
    if (position >= slots_.size())
        return std::nullopt;
    const MaskSlot& slot = slots_[position];
    switch (slot.Kind) {
    case MaskSlotKind::Literal:
        return slot.Literal;
    case MaskSlotKind::Digit:
        if (isDigit(ch))
            return ch;
        return std::nullopt;
    case MaskSlotKind::DigitOrSign:
        if (isDigit(ch) || ch == U' ' || ch == U'+' || ch == U'-')
            return ch;
        return std::nullopt;
    case MaskSlotKind::AnyChar:
        // Takes anything, a space included; only letters have their case changed.
        return QChar::isLetter(ch) ? applyCase(ch, slot.Case) : ch;
    case MaskSlotKind::Letter:
        if (QChar::isLetter(ch))
            return applyCase(ch, slot.Case);
        return std::nullopt;
    case MaskSlotKind::LetterOrDigit:
        // Letters are tested first so that the case is applied; what the next test still lets
        // through is a number, stored as typed.
        if (QChar::isLetter(ch))
            return applyCase(ch, slot.Case);
        if (QChar::isLetterOrNumber(ch))
            return ch;
        return std::nullopt;
    }
    return std::nullopt;
}

std::size_t EditMaskRules::NextEditPosition(std::size_t position) const
{
    while (position < slots_.size() && IsLiteral(position))
        ++position;
    // Length() as a result means that no edit position follows; a position beyond the end is
    // brought back to it.
    return std::min(position, slots_.size());
}

std::size_t EditMaskRules::PriorEditPosition(std::size_t position) const
{
    // A mask made only of directives, such as "!", is not empty yet has no slots, and size() - 1
    // would wrap around.
    if (slots_.empty())
        return 0;
    // Counts down from the clamped position to 0 inclusive without taking the unsigned index below
    // zero. In "00/00", position 2 gives 1.
    for (std::size_t i = std::min(position, slots_.size() - 1) + 1; i-- > 0;)
        if (!IsLiteral(i))
            return i;
    // The search turns forward here, so the result can lie after the given position; Backspace
    // checks for that.
    return NextEditPosition(0);
}

std::optional<std::size_t> EditMaskRules::SkipToLiteral(std::size_t position, char32_t ch) const
{
    // Only the nearest literal counts. In "00/00/0000", "/" typed at position 1 gives 3, while a
    // character that matches only a later literal gives nothing.
    for (std::size_t i = position + 1; i < slots_.size(); ++i)
        if (IsLiteral(i)) {
            if (slots_[i].Literal == ch)
                return i + 1;
            return std::nullopt;
        }
    return std::nullopt;
}

std::string EditMaskRules::EmptyEditText() const { return InsertLiterals("", blank_); }

std::string EditMaskRules::RemoveLiterals(std::string_view editText) const
{
    if (!IsMasked())
        return std::string(editText);
    const std::u32string text = toChars(editText);
    // Characters beyond the last position stand after it, or with "!" before the first one.
    const std::size_t surplus = alignRight_ && text.size() > slots_.size() ? text.size() - slots_.size() : 0;
    std::u32string result;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i < surplus || !IsLiteral(i - surplus))
            result += text[i];

    // Trimming must come before blanks become spaces, or typed spaces at the end would be dropped
    // as missing characters. In "00/00", "1_/2_" gives "1_2_", then "1_2", then "1 2".
    if (alignRight_) {
        const std::size_t first = result.find_first_not_of(blank_);
        result.erase(0, first == std::u32string::npos ? result.size() : first);
    } else {
        const std::size_t last = result.find_last_not_of(blank_);
        result.erase(last == std::u32string::npos ? 0 : last + 1);
    }
    std::replace(result.begin(), result.end(), blank_, U' ');
    return toUtf8(result);
}

std::string EditMaskRules::InsertLiterals(std::string_view characters, char32_t blank) const
{
    if (!IsMasked())
        return std::string(characters);
    const std::u32string chars = toChars(characters);
    // Starts filled with the blank, so positions that get neither a literal nor a character need
    // no further step. In "00/00", "123" gives "12/3_", and with "!" it gives "_1/23".
    std::u32string result(slots_.size(), blank);
    if (!alignRight_) {
        std::size_t next = 0;
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (IsLiteral(i))
                result[i] = slots_[i].Literal;
            else if (next < chars.size())
                result[i] = chars[next++];
        }
        // Adds whatever did not fit, which is nothing when all characters were used.
        result.append(chars, next, std::u32string::npos);
    } else {
        std::size_t remaining = chars.size();
        for (std::size_t i = slots_.size(); i-- > 0;) {
            if (IsLiteral(i))
                result[i] = slots_[i].Literal;
            else if (remaining > 0)
                result[i] = chars[--remaining];
        }
        // Filling from the right leaves the first characters over, and they go in front in their
        // original order.
        result.insert(0, chars, 0, remaining);
    }
    return toUtf8(result);
}

std::string EditMaskRules::FitLiterals(std::string_view text, char32_t blank) const
{
    if (!IsMasked())
        return std::string(text);
    std::u32string result = toChars(text);
    std::size_t sectionStart = 0;
    // Everything before sectionStart already lines up with the slots, so fitting the section to i
    // - sectionStart puts the literal exactly at index i. In "00/00/0000", "1/2/2024" becomes
    // "1_/2_/2024".
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!IsLiteral(i))
            continue;
        std::size_t found = result.find(slots_[i].Literal, sectionStart);
        // Without the literal, all the remaining text counts as this section and the literal is
        // added behind it: "12" in "00/00" becomes "12/" and then "12/__".
        if (found == std::u32string::npos) {
            found = result.size();
            result += slots_[i].Literal;
        }
        fitSection(result, sectionStart, found, i - sectionStart, blank, alignRight_);
        sectionStart = i + 1;
    }
    // The part after the last literal has no literal to end it, so it is fitted to the positions
    // left over.
    if (result.size() != slots_.size())
        fitSection(result, sectionStart, result.size(), slots_.size() - sectionStart, blank, alignRight_);
    // Must come after the fitting, since blanks are placed by slot index and the text lines up
    // with the slots only now. Spaces that are literals stay.
    return toUtf8(BlanksForSpaces(std::move(result), blank));
}

std::u32string EditMaskRules::BlanksForSpaces(std::u32string text, char32_t blank) const
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == U' ' && !IsLiteral(i))
            text[i] = blank;
    return text;
}

std::string EditMaskRules::TextOf(std::string_view editText) const
{
    if (!IsMasked())
        return std::string(editText);
    const std::string characters = RemoveLiterals(editText);
    // The trimmed end is filled again with spaces: "1_/2_" is kept as "1 /2 " with literals and as
    // "1 2" without.
    return keepLiterals_ ? InsertLiterals(characters, U' ') : characters;
}

bool EditMaskRules::HasLiteralsInPlace(const std::u32string& text) const
{
    if (text.size() != slots_.size())
        return false;
    bool anyLiteral = false;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (IsLiteral(i)) {
            if (text[i] != slots_[i].Literal)
                return false;
            anyLiteral = true;
        }
    // A mask without literals answers false, so a text of full length is not taken as displayed
    // just because nothing contradicts it.
    return anyLiteral;
}

std::string EditMaskRules::EditTextFor(std::string_view text) const
{
    if (!IsMasked())
        return std::string(text);
    // A text already showing the literals in their places (a code filled in as it is displayed,
    // the Text of a mask that keeps its literals) is taken as displayed: a mask that drops its
    // literals would get each literal a second time, and fitting it to the literals would take
    // a literal's character typed into an earlier position for the literal itself. Otherwise a
    // mask that keeps its literals fits the text to them, one that drops them takes the
    // characters alone.
    const std::u32string chars = toChars(text);
    // For "00/00;0;_", "12/34" is taken as it stands; laying it in as plain characters would give
    // "12//34".
    if (HasLiteralsInPlace(chars))
        return toUtf8(BlanksForSpaces(chars, blank_));
    if (keepLiterals_)
        return FitLiterals(text, blank_);
    return InsertLiterals(text, blank_);
}

std::optional<std::size_t> EditMaskRules::FirstMissingPosition(std::string_view editText) const
{
    // An empty edit text has nothing missing, whereas one of literals and blanks reports its first
    // required position.
    if (!IsMasked() || editText.empty())
        return std::nullopt;
    const std::u32string text = toChars(editText);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const MaskSlot& slot = slots_[i];
        if (slot.Kind == MaskSlotKind::Literal || !slot.Required)
            continue;
        // A text shorter than the mask counts as blank at its end. A space does not fill a
        // required position, except where any character is allowed and the blank is not itself a
        // space.
        const char32_t ch = i < text.size() ? text[i] : blank_;
        if (ch == blank_ || (ch == U' ' && slot.Kind != MaskSlotKind::AnyChar))
            return i;
    }
    return std::nullopt;
}

void MaskedText::SetEditMask(std::string_view mask)
{
    // Only the mask text is compared, before any parsing. Setting the same text again therefore
    // keeps the slots and separators already in use.
    if (mask != mask_.Source())
        SetEditMask(EditMaskRules(mask));
}

void MaskedText::SetEditMask(EditMaskRules mask)
{
    if (mask.Source() == mask_.Source())
        return;
    // The characters must be taken out with the old mask before it is replaced, since only its
    // slots tell which of them are literals. Blanks between characters have become spaces by then
    // and are laid in as spaces.
    const std::string characters = mask_.RemoveLiterals(editText_);
    mask_ = std::move(mask);
    editText_ = mask_.InsertLiterals(characters, mask_.Blank());
}

std::string MaskedText::Text() const { return mask_.TextOf(editText_); }

void MaskedText::SetText(std::string_view text) { editText_ = mask_.EditTextFor(text); }

namespace {

// The edit text as characters, at least as long as the mask.
std::u32string fullEditText(const std::string& editText, const EditMaskRules& mask)
{
    std::u32string text = toChars(editText);
    const std::string empty = mask.EmptyEditText();
    const std::u32string emptyChars = toChars(empty);
    // The missing tail is copied from the same indexes of the empty edit, so any position inside
    // the mask can be written afterwards, even if the edit text was empty.
    if (text.size() < emptyChars.size())
        text.append(emptyChars, text.size(), std::u32string::npos);
    return text;
}

} // namespace

MaskedText::InputResult MaskedText::InputChar(std::size_t caret, char32_t ch)
{
    if (!mask_.IsMasked()) {
        std::u32string text = toChars(editText_);
        caret = std::min(caret, text.size());
        text.insert(caret, 1, ch);
        editText_ = toUtf8(text);
        return {InputOutcome::Stored, caret + 1};
    }
    // Tried before the jump to a literal, so a "-" typed into a "#" position is stored even when
    // the next literal is "-".
    if (const std::optional<char32_t> stored = mask_.Accept(caret, ch)) {
        std::u32string text = fullEditText(editText_, mask_);
        text[caret] = *stored;
        editText_ = toUtf8(text);
        return {InputOutcome::Stored, mask_.NextEditPosition(caret + 1)};
    }
    // Reached only for a refused character. The text is not changed: the positions jumped over
    // keep what they had.
    if (caret < mask_.Length() && !mask_.IsLiteral(caret))
        if (const std::optional<std::size_t> past = mask_.SkipToLiteral(caret, ch))
            return {InputOutcome::Skipped, mask_.NextEditPosition(*past)};
    return {InputOutcome::Refused, caret};
}

std::size_t MaskedText::InputString(std::size_t caret, std::string_view pasted)
{
    const std::u32string chars = toChars(pasted);
    if (!mask_.IsMasked()) {
        std::u32string text = toChars(editText_);
        caret = std::min(caret, text.size());
        text.insert(caret, chars);
        editText_ = toUtf8(text);
        return caret + chars.size();
    }
    std::u32string text = fullEditText(editText_, mask_);
    std::size_t position = caret;
    // The position advances on every pass, the pasted text only when one of its characters is used
    // up. In "00/00", pasting "1234" at 0 gives "12/34" and returns 5.
    for (std::size_t next = 0; next < chars.size() && position < mask_.Length(); ++position) {
        if (mask_.IsLiteral(position)) {
            // A literal the pasted text lacks is inserted: the character waits for the next
            // position.
            if (chars[next] == mask_.Slots()[position].Literal)
                ++next;
            continue;
        }
        // A refused character is used up and leaves a blank. Pasting "1/2" into an empty "00/00"
        // therefore gives "1_/2_": the "/" is spent on position 1, and the literal at 2 is passed
        // without it.
        text[position] = mask_.Accept(position, chars[next++]).value_or(mask_.Blank());
    }
    editText_ = toUtf8(text);
    return position;
}

std::size_t MaskedText::Delete(std::size_t start, std::size_t count)
{
    std::u32string text = toChars(editText_);
    if (!mask_.IsMasked()) {
        // erase throws for a start beyond the end of the text, so such a call deletes nothing.
        if (start < text.size())
            text.erase(start, count);
        editText_ = toUtf8(text);
        return std::min(start, text.size());
    }
    text = fullEditText(editText_, mask_);
    // Positions are blanked, not removed, so later characters do not move up. A surplus beyond the
    // mask is left alone.
    for (std::size_t i = start; i < start + count && i < mask_.Length(); ++i)
        if (!mask_.IsLiteral(i))
            text[i] = mask_.Blank();
    editText_ = toUtf8(text);
    return mask_.NextEditPosition(start);
}

std::size_t MaskedText::Backspace(std::size_t caret)
{
    if (caret == 0)
        return 0;
    if (!mask_.IsMasked())
        return Delete(caret - 1, 1);
    // Literals before the caret are stepped over: in "00/00" with the caret at 3, position 1 is
    // blanked and the caret goes there.
    const std::size_t prior = mask_.PriorEditPosition(caret - 1);
    // Nothing editable lies before the caret, as at position 1 of "(00)", so text and caret stay
    // as they are.
    if (prior >= caret)
        return caret;
    Delete(prior, 1);
    return prior;
}

} // namespace kv
