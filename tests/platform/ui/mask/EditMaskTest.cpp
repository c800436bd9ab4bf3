// The masked edit's rules: reading a mask, the texts shown and kept, typing, pasting, deleting
// and the completeness check.
#include "platform/os/FormatSettings.h"
#include "platform/ui/EditMask.h"

#include "common/ScopedFormatSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// The date separator is "-" and the time separator "." here, so that tests can tell the mask's
// "/" and ":" from literals.
EditMaskRules maskOf(const std::string& mask) { return EditMaskRules(mask, U'-', U'.'); }

// A mask may end in two fields after semicolons: a flag for keeping literals, then the blank
// character. In "!9999/99/99;1;_" the "!" takes no position and the rest gives 4 + 1 + 2 + 1 + 2 =
// 10, because literals count towards the length.
TEST(EditMaskParse, FieldsDirectivesAndEmptyText)
{
    struct Case {
        const char* name;
        const char* mask;
        std::size_t length;
        // Of the flags in these cases just "0" turns this off; "1", "*" and a mask without fields
        // all keep the literals.
        bool keepsLiterals;
        char32_t blank;
        // Set by a "!" in the mask. It decides at which end characters are padded, cut or dropped.
        bool alignsRight;
        const char* emptyEditText;
    };
    // The longest tail of fields, such as ";1;_", has four characters. A semicolon further left,
    // as in "9;9999", is therefore a literal, and so is an escaped one inside the tail. With the
    // C++ escapes removed, "\\L\\\\0" is a literal L, a literal backslash and one digit position.
    const std::vector<Case> cases = {
        {"date mask with all three fields", "!9999/99/99;1;_", 10, true, U'_', true, "____-__-__"},
        {"blank given as a space", "9999/99/99;1; ", 10, true, U' ', false, "    -  -  "},
        {"work-order code dropping its hyphen", "!aaaa\\-aaaaaaaaaaa;0; ", 16, false, U' ', true,
         "    -           "},
        {"flag without blank keeps the default blank", "000;0", 3, false, U'_', false, "___"},
        {"no fields at all", "999", 3, true, U'_', false, "___"},
        {"two fields: the second is the flag, not the blank", "9999;*", 4, true, U'_', false, "____"},
        {"other blank character", "(999) 000;1;*", 9, true, U'*', false, "(***) ***"},
        {"time separator of the settings", "99:99", 5, true, U'_', false, "__.__"},
        {"escaped mask characters are literals", "\\L\\\\0", 3, true, U'_', false, "L\\_"},
        {"escaped separator is a literal, not a field", "99\\;9", 4, true, U'_', false, "__;_"},
        {"case directives take no position", ">LL<ll<>cc", 6, true, U'_', false, "______"},
        {"a semicolon before the last four characters is a literal", "9;9999", 6, true, U'_', false,
         "_;____"},
        {"Chinese literal takes one position", "999年99;1;_", 6, true, U'_', false, "___年__"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditMaskRules mask = maskOf(c.mask);
        EXPECT_TRUE(mask.IsMasked());
        EXPECT_EQ(mask.Length(), c.length);
        EXPECT_EQ(mask.KeepsLiterals(), c.keepsLiterals);
        EXPECT_EQ(mask.Blank(), c.blank);
        EXPECT_EQ(mask.AlignsRight(), c.alignsRight);
        EXPECT_EQ(mask.EmptyEditText(), c.emptyEditText);
    }
}

TEST(EditMaskParse, RequiredAndOptionalPositions)
{
    // Upper-case L, A, C and the 0 demand a character, while l, a, c and 9 accept the same kinds
    // but may stay blank. The # is optional as well, and a literal is not counted as required.
    const EditMaskRules mask = maskOf("LlAaCc09#-");
    const std::vector<MaskSlotKind> kinds = {
        MaskSlotKind::Letter,  MaskSlotKind::Letter, MaskSlotKind::LetterOrDigit, MaskSlotKind::LetterOrDigit,
        MaskSlotKind::AnyChar, MaskSlotKind::AnyChar, MaskSlotKind::Digit,         MaskSlotKind::Digit,
        MaskSlotKind::DigitOrSign, MaskSlotKind::Literal};
    const std::vector<bool> required = {true, false, true, false, true, false, true, false, false, false};
    // Stops the test on a wrong length, because the loop indexes Slots() up to kinds.size().
    ASSERT_EQ(mask.Length(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mask.Slots()[i].Kind, kinds[i]);
        EXPECT_EQ(mask.Slots()[i].Required, required[i]);
    }
}

TEST(EditMaskParse, NoMaskTakesTextsAsTheyAre)
{
    // Without a mask an underscore is no blank and a trailing space is not trimmed: both
    // directions return the text unchanged, and nothing can be missing.
    const EditMaskRules mask;
    EXPECT_FALSE(mask.IsMasked());
    EXPECT_EQ(mask.TextOf("a_b "), "a_b ");
    EXPECT_EQ(mask.EditTextFor("a_b "), "a_b ");
    EXPECT_FALSE(mask.FirstMissingPosition("").has_value());
}

TEST(EditMaskParse, SlashAndColonFollowTheFormatSettings)
{
    TFormatSettings settings = FormatSettings();
    settings.DateSeparator = '.';
    settings.TimeSeparator = '-';
    // The settings must be in place before the mask is built, because this constructor gets no
    // separators of its own. With them "/" shows as "." and ":" as "-", the reverse of what a
    // mix-up of the two would give.
    const ScopedFormatSettings pinned(settings);
    EXPECT_EQ(EditMaskRules("99/99 99:99").EmptyEditText(), "__.__ __-__");
}

TEST(EditMaskAccept, WhatEachPositionTakes)
{
    struct Case {
        const char* name;
        const char* mask;
        char32_t typed;
        // Empty when the character is refused. Otherwise it is what goes into the position, which
        // can differ from what was typed, as 'a' becomes 'A' after ">".
        std::optional<char32_t> stored;
    };
    const std::vector<Case> cases = {
        {"digit in a digit position", "0", U'7', U'7'},
        {"letter refused by a digit position", "9", U'x', std::nullopt},
        {"sign in a # position", "#", U'-', U'-'},
        {"blank in a # position", "#", U' ', U' '},
        {"point refused by a # position", "#", U'.', std::nullopt},
        {"digit refused by a letter position", "L", U'1', std::nullopt},
        {"Chinese character is a letter", "L", U'中', U'中'},
        {"digit in an alphanumeric position", "A", U'1', U'1'},
        {"punctuation refused by an alphanumeric position", "a", U'-', std::nullopt},
        {"anything in a C position", "C", U'%', U'%'},
        {"blank in a C position", "c", U' ', U' '},
        {"upper case after >", ">L", U'a', U'A'},
        {"lower case after <", "<L", U'Q', U'q'},
        {"typed case after <>", "<>L", U'Q', U'Q'},
        {"upper case in a C position", ">c", U'b', U'B'},
        {"case does not touch digits", ">A", U'5', U'5'},
        {"upper case ends at <", ">L<L", U'Z', U'z'},
        {"literal position keeps its literal", "-", U'x', U'-'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditMaskRules mask = maskOf(c.mask);
        // The last position is the one tested, so directives and earlier positions can stand
        // before it. In ">L<L" that is position 1, where "<" has already ended the upper case and
        // 'Z' becomes 'z'.
        EXPECT_EQ(mask.Accept(mask.Length() - 1, c.typed), c.stored);
    }
    // A one-position mask has index 0 alone, so index 1 is refused instead of read.
    EXPECT_FALSE(maskOf("9").Accept(1, U'1').has_value()) << "beyond the last position";
}

// With flag 1 every position stays and blanks turn into spaces. With flag 0 the literals go, and
// blanks are dropped from one end: the end of the text normally, its start with "!". That is why
// "1__" gives "1" without "!" but "1  " with it. Blanks between characters remain as spaces.
TEST(EditMaskText, TextOfAnEditText)
{
    struct Case {
        const char* name;
        const char* mask;
        const char* editText;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"empty date keeps its separators and blanks as spaces", "!9999/99/99;1;_", "____-__-__",
         "    -  -  "},
        {"half-filled date", "!9999/99/99;1;_", "2024-03-__", "2024-03-  "},
        {"missing characters dropped at the end", "999;0;_", "1__", "1"},
        {"with ! missing characters dropped at the start", "!999;0;_", "__1", "1"},
        {"with ! trailing blanks stay as spaces", "!999;0;_", "1__", "1  "},
        {"inner blank becomes a space", "999;0;_", "_1_", " 1"},
        {"work-order code without its hyphen", "!aaaa\\-aaaaaaaaaaa;0; ", "AB  -123        ",
         "AB  123        "},
        {"characters beyond the mask stay", "99;0;_", "1234", "1234"},
        {"Chinese characters", "CCC;0;_", "中文_", "中文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(maskOf(c.mask).TextOf(c.editText), c.text);
    }
}

TEST(EditMaskText, AssignedText)
{
    struct Case {
        const char* name;
        const char* mask;
        const char* text;
        // What the edit shows after the assignment, with literals and blanks.
        const char* editText;
        // What reading the text back gives. It may differ from the assigned text, because padding,
        // cutting and the flag have already acted on it.
        const char* textAfter;
    };
    // When literals are kept, those in the text divide it into parts, and each part is fitted to
    // its own section. "2024-3-5" has the parts 2024, 3 and 5; the short ones are padded to two
    // characters, "3_" without "!" and "_3" with it. "20240305" has no literal, so it is one long
    // part, cut to "2024", and the other sections stay blank. When literals are dropped, the
    // characters are laid into the positions one after another, and a surplus is kept.
    const std::vector<Case> cases = {
        {"full date", "9999/99/99;1;_", "2024-03-05", "2024-03-05", "2024-03-05"},
        {"empty text gives the empty mask", "9999/99/99;1; ", "", "    -  -  ", "    -  -  "},
        {"short parts padded at their end", "9999/99/99;1;_", "2024-3-5", "2024-3_-5_", "2024-3 -5 "},
        {"with ! short parts padded at their start", "!9999/99/99;1;_", "2024-3-5", "2024-_3-_5",
         "2024- 3- 5"},
        {"long part cut to its width", "99/99;1;_", "123-4567", "12-45", "12-45"},
        {"with ! long part keeps its end", "!99/99;1;_", "123-4567", "23-67", "23-67"},
        {"text without the literals the mask keeps", "9999/99/99;1;_", "20240305", "2024-__-__",
         "2024-  -  "},
        {"spaces in positions become blanks", "9999/99/99;1;_", "2024-  -05", "2024-__-05",
         "2024-  -05"},
        {"characters alone laid into the positions", "!aaaa\\-aaaaaaaaaaa;0; ", "AB  12345678901",
         "AB  -12345678901", "AB  12345678901"},
        {"a code shown with its hyphen is taken as shown", "!aaaa\\-aaaaaaaaaaa;0; ",
         "AB  -12345678901", "AB  -12345678901", "AB  12345678901"},
        {"few characters fill from the start", "000;0;_", "12", "12_", "12"},
        {"with ! few characters fill from the end", "!000;0;_", "12", "_12", "12"},
        {"surplus characters are kept, not lost", "000;0;_", "12345", "12345", "12345"},
        {"Chinese text", "CCCC;0;_", "中文", "中文__", "中文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditMaskRules mask = maskOf(c.mask);
        const std::string editText = mask.EditTextFor(c.text);
        EXPECT_EQ(editText, c.editText);
        EXPECT_EQ(mask.TextOf(editText), c.textAfter);
    }
}

// The Text of an edit holding a literal's character in a position before that literal was
// fitted to the wrong literal when assigned back: "A-B-   " became "A__-B-_".
TEST(EditMaskText, LiteralCharacterInAnEarlierPositionSurvivesAssigningTheTextBack)
{
    struct Case {
        const char* name;
        const char* mask;
        const char* text;
        const char* editText;
    };
    // In "CCC-CCC" the literal is at index 3. The hyphen at index 1 of "A-B-   " is a typed
    // character, and the one at index 3 is the literal. In "a--b-" the literal is the second
    // hyphen: the text without it is "a-b-", and laying that back in gives "a--b-" again.
    const std::vector<Case> cases = {
        {"hyphen typed into an any-character position", "CCC-CCC;1;_", "A-B-   ", "A-B-___"},
        {"literal control character in a letter-or-digit position", "AA\x04l", "\x0B\x04\x04 ",
         "\x0B\x04\x04_"},
        {"mask that drops its literals", "CC-CC;0;_", "a--b-", "a--b-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditMaskRules mask = maskOf(c.mask);
        const std::string editText = mask.EditTextFor(c.text);
        EXPECT_EQ(editText, c.editText);
        MaskedText edit;
        edit.SetEditMask(mask);
        // Sets the shown text directly. Reading Text and assigning it back must then reproduce
        // both the shown text and the kept one.
        edit.SetEditText(editText);
        const std::string text = edit.Text();
        edit.SetText(text);
        EXPECT_EQ(edit.EditText(), editText);
        EXPECT_EQ(edit.Text(), text);
    }
}

// With "!" the characters beyond the last position stand before the first one, but their
// removal counted positions from the start: "123456" in "!00-00;0;_" read back as "124-56", and a
// saved value grew a literal each time it was restored.
TEST(EditMaskText, SurplusCharactersOfARightAlignedMaskReadBackWhole)
{
    struct Case {
        const char* name;
        const char* mask;
        const char* text;
        const char* editText;
    };
    // "!00-00" has four character positions. They take the last four of "123456", giving "34-56",
    // and the surplus "12" goes in front. In the second case five positions take "3/.02", and the
    // mask inserts its own point before "02", hence the two points. Each replacement character is
    // three bytes long but counts as one character.
    const std::vector<Case> cases = {
        {"two characters too many", "!00-00;0;_", "123456", "1234-56"},
        {"restored range end of a selection panel", "!999.99;0; ", "3\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD//23/.02",
         "3\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD//23/..02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaskedText edit;
        edit.SetEditMask(maskOf(c.mask));
        edit.SetText(c.text);
        EXPECT_EQ(edit.EditText(), c.editText);
        EXPECT_EQ(edit.Text(), c.text);
        // A second round must show the same text; a literal mistaken for a character would add one
        // more here.
        edit.SetText(edit.Text());
        EXPECT_EQ(edit.EditText(), c.editText);
    }
}

TEST(EditMaskText, FirstMissingRequiredPosition)
{
    struct Case {
        const char* name;
        const char* mask;
        const char* editText;
        // Counts from 0 over the shown text, literals included: in "12-3_" the blank is at 4.
        // Empty when nothing is missing.
        std::optional<std::size_t> missing;
    };
    // A space counts as filled just in a C position, which accepts any character. A text shorter
    // than the mask is missing the position after its end, so "12" on "000" gives 2, while a
    // wholly empty text passes.
    const std::vector<Case> cases = {
        {"complete", "00/00;1;_", "12-34", std::nullopt},
        {"blank in a required position", "00/00;1;_", "12-3_", 4},
        {"optional positions may stay blank", "99/99;1;_", "__-__", std::nullopt},
        {"a space does not fill a digit", "00;1; ", "1 ", 1},
        {"a space fills a C position", "CC", " x", std::nullopt},
        {"a space does not fill a letter", "LL", " x", 0},
        {"empty edit text is not checked", "00", "", std::nullopt},
        {"short edit text misses its end", "000", "12", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(maskOf(c.mask).FirstMissingPosition(c.editText), c.missing);
    }
}

TEST(EditMaskCaret, NextAndPriorEditPositions)
{
    // Positions 1, 2, 5 and 6 take characters; 0, 3 and 4 are literals. Going forward with nothing
    // left gives the mask's length, 7. Going back with nothing before falls forward to the first
    // edit position, and a start beyond the end is accepted.
    const EditMaskRules mask = maskOf("(99)-99");
    EXPECT_EQ(mask.NextEditPosition(0), 1u);
    EXPECT_EQ(mask.NextEditPosition(3), 5u);
    EXPECT_EQ(mask.NextEditPosition(7), 7u);
    EXPECT_EQ(mask.PriorEditPosition(4), 2u);
    EXPECT_EQ(mask.PriorEditPosition(0), 1u) << "none before: the first edit position";
    EXPECT_EQ(mask.PriorEditPosition(99), 6u);
}

// These tests pass masks as strings, so the separators come from the global format settings. SetUp
// fixes them to "/" and ":" so that the expected texts don't depend on the machine.
class MaskedTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TFormatSettings settings = FormatSettings();
        settings.DateSeparator = '/';
        settings.TimeSeparator = ':';
        SetFormatSettings(settings);
    }

    // The mask goes in first, because setting a mask refits the characters already held. The
    // second argument is the text as shown, with literals and blanks, and not the kept text.
    static MaskedText withMask(const std::string& mask, const std::string& editText)
    {
        MaskedText text;
        text.SetEditMask(mask);
        text.SetEditText(editText);
        return text;
    }

    // Constructed before SetUp changes the settings and destroyed after the test body, so its
    // lifetime encloses the change.
    const ScopedFormatSettings keep_;
};

TEST_F(MaskedTextTest, TypingOneCharacter)
{
    using Outcome = MaskedText::InputOutcome;
    struct Case {
        const char* name;
        const char* mask;
        const char* editText;
        std::size_t caret;
        char32_t typed;
        Outcome outcome;
        std::size_t caretAfter;
        const char* editTextAfter;
    };
    // A stored character moves the caret to the next edit position: typing at 3 in the date gives
    // 5, past the "/" at 4. A refused character that equals the coming literal jumps behind it
    // instead, so "/" at 1 moves to 3 and leaves position 1 blank. A "-" there matches no literal
    // and changes nothing. A text shorter than the mask is first filled up with blanks, so "5"
    // typed at 1 gives "_5_".
    const std::vector<Case> cases = {
        {"digit stored, caret moves on", "!9999/99/99;1;_", "____/__/__", 0, U'2', Outcome::Stored, 1,
         "2___/__/__"},
        {"caret skips the literal after a section", "!9999/99/99;1;_", "____/__/__", 3, U'4',
         Outcome::Stored, 5, "___4/__/__"},
        {"letter refused in a date", "!9999/99/99;1;_", "____/__/__", 0, U'x', Outcome::Refused, 0,
         "____/__/__"},
        {"separator typed early jumps past it", "99/99/9999;1;_", "3_/__/____", 1, U'/',
         Outcome::Skipped, 3, "3_/__/____"},
        {"other character typed early is refused", "99/99/9999;1;_", "3_/__/____", 1, U'-',
         Outcome::Refused, 1, "3_/__/____"},
        {"typing over a character replaces it", "000", "123", 1, U'9', Outcome::Stored, 2, "193"},
        {"nothing beyond the last position", "000", "123", 3, U'4', Outcome::Refused, 3, "123"},
        {"upper case applied", ">LL", "__", 0, U'a', Outcome::Stored, 1, "A_"},
        {"Chinese character in a letter position", "LL", "__", 1, U'中', Outcome::Stored, 2, "_中"},
        {"short edit text is completed with blanks", "000", "", 1, U'5', Outcome::Stored, 2, "_5_"},
        {"without a mask the character is inserted", "", "ab", 1, U'x', Outcome::Stored, 2, "axb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaskedText text = withMask(c.mask, c.editText);
        const MaskedText::InputResult result = text.InputChar(c.caret, c.typed);
        EXPECT_EQ(result.Outcome, c.outcome);
        EXPECT_EQ(result.Caret, c.caretAfter);
        EXPECT_EQ(text.EditText(), c.editTextAfter);
    }
}

TEST_F(MaskedTextTest, TypingAWholeDate)
{
    MaskedText text = withMask("!9999/99/99;1; ", "    /  /  ");
    std::size_t caret = 0;
    for (char32_t ch : std::u32string(U"20240305"))
        caret = text.InputChar(caret, ch).Caret;
    EXPECT_EQ(caret, 10u);
    EXPECT_EQ(text.EditText(), "2024/03/05");
    EXPECT_EQ(text.Text(), "2024/03/05");
    EXPECT_TRUE(text.IsComplete());
}

TEST_F(MaskedTextTest, TypingAWorkOrderCodeWithItsHyphen)
{
    MaskedText text;
    text.SetEditMask("!aaaa\\-aaaaaaaaaaa;0; ");
    text.Clear();
    std::size_t caret = 0;
    // A and B fill positions 0 and 1. The hyphen is refused at 2 but matches the literal at 4, so
    // the caret jumps to 5 and positions 2 and 3 stay blank. The three digits then end at 8.
    for (char32_t ch : std::u32string(U"AB-123"))
        caret = text.InputChar(caret, ch).Caret;
    EXPECT_EQ(caret, 8u);
    EXPECT_EQ(text.EditText(), "AB  -123        ");
    EXPECT_EQ(text.Text(), "AB  123        ") << "the hyphen is shown, not kept";
}

TEST_F(MaskedTextTest, Pasting)
{
    struct Case {
        const char* name;
        const char* mask;
        const char* editText;
        std::size_t caret;
        const char* pasted;
        std::size_t caretAfter;
        const char* editTextAfter;
    };
    // Pasted characters that don't fit a position leave a blank and still use it up, unlike a
    // refused key, which doesn't move the caret. "1x" therefore covers positions 0 and 1 and ends
    // at 2, in front of the "/", without skipping it. Pasting into a mask overwrites: "0" at 1
    // turns "1234" into "1034". Without a mask the rest moves along.
    const std::vector<Case> cases = {
        {"digits alone get the literals inserted", "99/99/9999;1;_", "__/__/____", 0, "12311999", 10,
         "12/31/1999"},
        {"text with the literals fits as it is", "99/99/9999;1;_", "__/__/____", 0, "12/31/1999", 10,
         "12/31/1999"},
        {"refused characters become blanks", "99/99/9999;1;_", "__/__/____", 0, "1x", 2, "1_/__/____"},
        {"what goes beyond the end is dropped", "999;1;_", "___", 1, "12345", 3, "_12"},
        {"pasting in the middle keeps the rest", "9999", "1234", 1, "0", 2, "1034"},
        {"without a mask the text is inserted", "", "ad", 1, "bc", 3, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaskedText text = withMask(c.mask, c.editText);
        EXPECT_EQ(text.InputString(c.caret, c.pasted), c.caretAfter);
        EXPECT_EQ(text.EditText(), c.editTextAfter);
    }
}

TEST_F(MaskedTextTest, DeletingAndBackspace)
{
    // The steps build on one another. In a mask, deleting writes blanks and never shortens the
    // text, so the literal keeps its place at 2.
    MaskedText text = withMask("99/99;1;_", "12/34");
    EXPECT_EQ(text.Backspace(3), 1u) << "backspace over the literal blanks the digit before it";
    EXPECT_EQ(text.EditText(), "1_/34");
    EXPECT_EQ(text.Backspace(0), 0u);
    EXPECT_EQ(text.EditText(), "1_/34");
    // Covers positions 1 to 3: the first is already blank, the second is the literal, so just the
    // 3 disappears.
    EXPECT_EQ(text.Delete(1, 3), 1u) << "the literal stays";
    EXPECT_EQ(text.EditText(), "1_/_4");
    // A range reaching past the end is cut off there.
    EXPECT_EQ(text.Delete(0, 99), 0u);
    EXPECT_EQ(text.EditText(), "__/__");

    MaskedText plain = withMask("", "abc");
    // Without a mask the character is really removed and the rest closes up.
    EXPECT_EQ(plain.Backspace(2), 1u);
    EXPECT_EQ(plain.EditText(), "ac");
}

TEST_F(MaskedTextTest, ChangingTheMaskKeepsTheTypedCharacters)
{
    struct Case {
        const char* name;
        const char* firstMask;
        const char* text;
        const char* newMask;
        const char* editText;
        const char* textAfter;
    };
    // Only the typed characters move to the new mask, without the old literals: "2024/03/05"
    // becomes "20240305", and a date left blank becomes an empty text. Coming from no mask, "a_b"
    // keeps its underscore because the new blank is "*", so the underscore counts as a typed
    // character.
    const std::vector<Case> cases = {
        {"date to digits alone", "9999/99/99;1;_", "2024/03/05", "99999999;0;_", "20240305", "20240305"},
        {"date to no mask", "9999/99/99;1;_", "2024/03/05", "", "20240305", "20240305"},
        {"blank date to no mask is empty", "9999/99/99;1; ", "", "", "", ""},
        {"code without its hyphen to no mask", "!aaaa\\-aaaaaaaaaaa;0; ", "AB  12345678901", "",
         "AB  12345678901", "AB  12345678901"},
        {"no mask to a date mask", "", "2024", "9999/99;1;_", "2024/__", "2024/  "},
        {"plain text keeps its underscores when a mask comes", "", "a_b", "ccc;0;*", "a_b", "a_b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaskedText text;
        // The first mask must be set before the text, so that its literals are recognised as
        // literals when the second mask replaces it.
        text.SetEditMask(c.firstMask);
        text.SetText(c.text);
        text.SetEditMask(c.newMask);
        EXPECT_EQ(text.EditText(), c.editText);
        EXPECT_EQ(text.Text(), c.textAfter);
    }
}

TEST_F(MaskedTextTest, ClearShowsTheEmptyMask)
{
    MaskedText text;
    text.SetEditMask("9999/99/99;1; ");
    text.SetText("2024/03/05");
    text.Clear();
    EXPECT_EQ(text.EditText(), "    /  /  ");
    EXPECT_EQ(text.Text(), "    /  /  ");
    // Each 9 is an optional position, so a blank date is complete; with 0 in its place it would
    // not be.
    EXPECT_TRUE(text.IsComplete());
}

TEST_F(MaskedTextTest, SameMaskTextChangesNothing)
{
    // The text holds two characters more than the mask has positions. Setting an equal mask string
    // again must leave them as they are.
    MaskedText text = withMask("999;0;_", "12345");
    text.SetEditMask("999;0;_");
    EXPECT_EQ(text.EditText(), "12345");
}

} // namespace
} // namespace kv
