#pragma once
// The masked edit's rules, without the control: how an edit mask reads, what each position of
// the edit accepts, and how the text shown (EditText) and the text kept (Text) follow from each
// other. The visual masked edit drives a MaskedText with the user's keys and shows its EditText.
//
// A mask is "body;keep-literals;blank". The fields are found from the right, inside the mask's
// last four characters: the last field is the blank character (default "_"), the one before it
// the keep-literals flag ("0" drops the literals from Text, anything else keeps them; kept when
// omitted). In the body:
//   !   optional characters missing from the ends are dropped at the start of Text instead of at
//       its end, and texts are laid into the mask right-aligned
//   >   letters that follow become upper case     <   lower case     <>   no case change
//   \   the next character is a literal
//   L l a letter (required / optional)            A a a letter or a digit
//   C c any character                             0 9 a digit
//   #   a digit, "+", "-" or a blank (optional)
//   : / the time and date separators of the format settings
// Any other character is a literal, shown and skipped by the caret.
//
// Positions count characters (code points): a Chinese character takes one position, as any
// other. Inside the Basic Multilingual Plane they are QLineEdit's cursor positions.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

/// What one position of a mask holds.
enum class MaskSlotKind { Literal, Letter, LetterOrDigit, AnyChar, Digit, DigitOrSign };
/// The case a typed letter takes.
enum class MaskCase { AsTyped, Upper, Lower };

struct MaskSlot {
    MaskSlotKind Kind = MaskSlotKind::Literal;
    /// Whether the position must be filled for the edit to be complete.
    bool Required = false;
    /// The character a literal position shows.
    char32_t Literal = 0;
    MaskCase Case = MaskCase::AsTyped;
};

/// A parsed edit mask. Texts in and out are UTF-8; positions are character indexes from 0.
class EditMaskRules {
public:
    /// No mask: every text is taken as it is.
    EditMaskRules() = default;
    /// The mask with "/" and ":" standing for the format settings' separators.
    explicit EditMaskRules(std::string_view mask);
    /// The mask with the given date and time separators.
    EditMaskRules(std::string_view mask, char32_t dateSeparator, char32_t timeSeparator);

    /// The mask text as given.
    const std::string& Source() const { return source_; }
    /// Whether there is a mask at all (a non-empty mask text).
    bool IsMasked() const { return !source_.empty(); }
    /// Whether Text keeps the literal characters.
    bool KeepsLiterals() const { return keepLiterals_; }
    /// The character shown in positions not filled.
    char32_t Blank() const { return blank_; }
    /// Whether the mask has the "!" directive.
    bool AlignsRight() const { return alignRight_; }
    /// The number of positions of the edit text.
    std::size_t Length() const { return slots_.size(); }
    const std::vector<MaskSlot>& Slots() const { return slots_; }
    /// Whether the position is a literal; false beyond the last position.
    bool IsLiteral(std::size_t position) const;

    /// The character as the position stores it (case applied), or nothing when the position
    /// does not accept it. A literal position accepts anything and stores its literal.
    std::optional<char32_t> Accept(std::size_t position, char32_t ch) const;

    /// The first position from `position` on that is not a literal (Length() at most).
    std::size_t NextEditPosition(std::size_t position) const;
    /// The last position at or before `position` that is not a literal; the first edit position
    /// when there is none before.
    std::size_t PriorEditPosition(std::size_t position) const;
    /// The position just after the next literal following `position`, when that literal is ch;
    /// the masked edit jumps there when a separator is typed early ("3/" in a date).
    std::optional<std::size_t> SkipToLiteral(std::size_t position, char32_t ch) const;

    /// The edit text of an empty edit: literals at their places, blanks elsewhere.
    std::string EmptyEditText() const;
    /// The characters of an edit text without its literals; missing characters (blanks) at the
    /// end dropped ("!": at the start), the other blanks turned into spaces. The surplus of an
    /// edit text longer than the mask is kept: InsertLiterals's, at the end ("!": at the start).
    std::string RemoveLiterals(std::string_view editText) const;
    /// Characters laid into the positions in order ("!": from the right), literals inserted and
    /// the missing positions filled with `blank`. Characters beyond the last position stay at
    /// the end ("!": the first characters stay at the start).
    std::string InsertLiterals(std::string_view characters, char32_t blank) const;
    /// A text that holds the literals fitted to the mask: each part between the literals padded
    /// with `blank` or cut to its width ("!": at its start), missing literals added, and spaces
    /// in the positions that are not literals turned into `blank`.
    std::string FitLiterals(std::string_view text, char32_t blank) const;

    /// The Text of an edit text: the characters alone, or, when the mask keeps its literals,
    /// laid back into the mask with spaces for the blanks.
    std::string TextOf(std::string_view editText) const;
    /// The edit text that assigning `text` gives.
    std::string EditTextFor(std::string_view text) const;
    /// The first required position of the edit text that is not filled, if any.
    std::optional<std::size_t> FirstMissingPosition(std::string_view editText) const;

private:
    bool HasLiteralsInPlace(const std::u32string& text) const;
    /// The text with the spaces in positions that are not literals turned into `blank`.
    std::u32string BlanksForSpaces(std::u32string text, char32_t blank) const;

    std::string source_;
    std::vector<MaskSlot> slots_;
    bool keepLiterals_ = true;
    char32_t blank_ = U'_';
    bool alignRight_ = false;
};

/// The content of a masked edit: its mask and its edit text, changed the way the masked edit's
/// keys, clipboard and properties change them. Carets are character positions from 0.
class MaskedText {
public:
    const EditMaskRules& Mask() const { return mask_; }
    /// A new mask: the characters typed so far are laid into it (nothing happens when the mask
    /// text is the same).
    void SetEditMask(std::string_view mask);
    void SetEditMask(EditMaskRules mask);

    /// The text shown, literals and blanks included.
    const std::string& EditText() const { return editText_; }
    void SetEditText(std::string_view editText) { editText_ = editText; }
    /// The text kept: with or without the literals as the mask says; the edit text itself
    /// without a mask.
    std::string Text() const;
    /// Assigns the text kept: a text holding the literals is fitted to them, the characters
    /// alone are laid into the positions.
    void SetText(std::string_view text);
    /// The edit showing only literals and blanks.
    void Clear() { SetText(""); }

    /// What became of a typed character.
    enum class InputOutcome {
        Stored,  // the position took it
        Skipped, // a separator typed early: the caret moved past that literal
        Refused, // the position does not take it: the caret stays (the masked edit beeps)
    };
    struct InputResult {
        InputOutcome Outcome;
        /// Where the caret goes.
        std::size_t Caret;
    };
    /// The user types ch with the caret at `caret`: a character the position accepts replaces
    /// the one there and the caret moves to the next edit position. Without a mask the
    /// character is inserted.
    InputResult InputChar(std::size_t caret, char32_t ch);
    /// Pastes a text from `caret` on: literals that the text lacks are inserted, characters a
    /// position refuses become blanks, what goes beyond the last position is dropped.
    /// Returns the caret after the pasted text.
    std::size_t InputString(std::size_t caret, std::string_view text);
    /// Blanks the positions from `start` for `count` characters (literals stay). Returns the
    /// caret.
    std::size_t Delete(std::size_t start, std::size_t count);
    /// The backspace key: blanks the edit position before the caret and moves there.
    std::size_t Backspace(std::size_t caret);

    /// Whether every required position is filled.
    bool IsComplete() const { return !FirstMissingPosition(); }
    /// The first required position not filled, where the masked edit puts the caret when it
    /// refuses to be left.
    std::optional<std::size_t> FirstMissingPosition() const { return mask_.FirstMissingPosition(editText_); }

private:
    EditMaskRules mask_;
    std::string editText_;
};

} // namespace kv
