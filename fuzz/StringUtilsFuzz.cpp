// The string utilities of the platform and of the client on any text. The first byte holds the
// flags (replace all, ignore case, trim, the code page); the rest is three lines: the text, a
// pattern or separator, and a replacement. Each function must keep the promise its header makes:
// trimmed texts have no blanks at their ends, comparisons are symmetric, the fields of a text
// join back into it, and a text replaced "until none is left" holds no pattern any more.
#include "fuzz/FuzzSupport.h"

#include "platform/os/StrUtils.h"
#include "support/LibStrs.h"

using namespace kv;

namespace {

// Texts cut into more fields than this are not joined back: each field is searched from the start.
constexpr int MaxFieldsJoined = 300;

// Indexed by the top three bits of the flags byte, 0 to 7, so the table needs eight entries.
const int CodePages[] = {936, 950, 437, 1252, 65001, 0, 20127, 936};

bool IsBlank(char c)
{
    // Control characters count as blanks too. Without the unsigned cast, where char is signed, a
    // UTF-8 byte such as 0xE4 would be negative and pass for a blank.
    return static_cast<unsigned char>(c) <= ' ';
}

void CheckTrim(const std::string& text)
{
    const std::string trimmed = Trim(text);
    if (!trimmed.empty() && (IsBlank(trimmed.front()) || IsBlank(trimmed.back())))
        kvfuzz::Fail("Trim left blanks in " + kvfuzz::Escaped(trimmed));
    // Trimming the two ends in either order must give what Trim gives.
    if (TrimLeft(TrimRight(text)) != trimmed || TrimRight(TrimLeft(text)) != trimmed)
        kvfuzz::Fail("Trim, TrimLeft and TrimRight disagree on " + kvfuzz::Escaped(text));
}

void CheckCase(const std::string& text, const std::string& other)
{
    const std::string upper = UpperCase(text);
    if (upper.size() != text.size() || !SameText(upper, text) || !SameText(LowerCase(text), text))
        kvfuzz::Fail("UpperCase or LowerCase changed more than the case of " + kvfuzz::Escaped(text));
    // The results are dropped: these calls only have to return, and no promise about length is
    // checked.
    AnsiUpperCase(text);
    AnsiLowerCase(text);
    const int order = CompareText(text, other);
    // The two orders must be exact negatives, not just of opposite sign, and SameText must agree
    // with a result of 0.
    if (order != -CompareText(other, text) || SameText(text, other) != (order == 0))
        kvfuzz::Fail("CompareText is not symmetric for " + kvfuzz::Escaped(text) + " and " + kvfuzz::Escaped(other));
    // The size tests come first for a reason: with a longer other, text.size() - other.size()
    // would wrap around and substr would throw. An empty other counts as both start and end of any
    // text.
    if (StartsText(other, text) != (other.size() <= text.size() && SameText(text.substr(0, other.size()), other))
        || EndsText(other, text) != (other.size() <= text.size() && SameText(text.substr(text.size() - other.size()), other)))
        kvfuzz::Fail("StartsText or EndsText wrong for " + kvfuzz::Escaped(other) + " in " + kvfuzz::Escaped(text));
}

void CheckReplace(const std::string& text, const std::string& pattern, const std::string& replacement,
                  TReplaceFlags flags)
{
    const std::string replaced = StringReplace(text, pattern, replacement, flags);
    if (pattern.empty() && replaced != text)
        kvfuzz::Fail("StringReplace replaced an empty pattern");
    // Ignoring case is left out because replacing a pattern by itself may then change the text:
    // "b" in "ABC" gives "AbC".
    if (!pattern.empty() && (flags & rfIgnoreCase) == 0) {
        if (StringReplace(text, pattern, pattern, flags) != text)
            kvfuzz::Fail("replacing " + kvfuzz::Escaped(pattern) + " by itself changed " + kvfuzz::Escaped(text));
        const std::size_t at = text.find(pattern);
        // For a single replacement the expected text is built by hand around the first match.
        if ((flags & rfReplaceAll) == 0 && at != std::string::npos
            && replaced != text.substr(0, at) + replacement + text.substr(at + pattern.size()))
            kvfuzz::Fail("StringReplace of the first " + kvfuzz::Escaped(pattern) + " in " + kvfuzz::Escaped(text)
                         + " gave " + kvfuzz::Escaped(replaced));
    }
    std::size_t quotes = 0;
    for (const char c : text)
        quotes += c == '\'';
    // Two enclosing quotes plus one more for each quote inside: it's has 4 bytes and 1 quote, so 7
    // are expected.
    if (QuotedStr(text).size() != text.size() + quotes + 2)
        kvfuzz::Fail("QuotedStr did not double each quote of " + kvfuzz::Escaped(text));
}

// Fields are numbered from 1. Only an empty text has none, and asking for one past the last gives
// an empty text.
void CheckFields(const std::string& text, const std::string& separator)
{
    const int count = CountFields(text, separator);
    if (text.empty() != (count == 0))
        kvfuzz::Fail("CountFields of " + kvfuzz::Escaped(text) + " is " + std::to_string(count));
    if (!GetField(text, separator, count + 1).empty())
        kvfuzz::Fail("a field after the last one of " + kvfuzz::Escaped(text));
    // Empty fields have to be kept for this to hold: "a,,b" cut by "," is "a", "" and "b", which
    // join back with both commas.
    if (count <= MaxFieldsJoined && !separator.empty()) {
        std::string joined;
        for (int i = 1; i <= count; ++i)
            joined += (i == 1 ? "" : separator) + GetField(text, separator, i);
        if (joined != text)
            kvfuzz::Fail("the fields of " + kvfuzz::Escaped(text) + " cut by " + kvfuzz::Escaped(separator)
                         + " join into " + kvfuzz::Escaped(joined));
    }
    std::string rest = text;
    const std::string first = SplitFirst(rest, separator);
    // SplitFirst shortens rest in place. When first is the whole text, no separator is taken to
    // have been found and rest is not looked at.
    if (first != text && first + separator + rest != text)
        kvfuzz::Fail("SplitFirst of " + kvfuzz::Escaped(text) + " gave " + kvfuzz::Escaped(first) + " and "
                     + kvfuzz::Escaped(rest));
}

void CheckReplaceAll(const std::string& text, const std::string& pattern, const std::string& replacement, bool trim)
{
    const std::string replaced = ReplaceAllText(text, pattern, replacement, trim);
    // The promise holds only where repeating can end: a replacement containing the pattern would
    // bring it back each time. For "aa" replaced by "a", the text "aaaa" may not stop at "aa", as
    // a single pass would.
    const bool replacesUntilNoneIsLeft = !pattern.empty() && replacement.find(pattern) == std::string::npos
                                         && AnsiUpperCase(pattern) != AnsiUpperCase(replacement);
    if (replacesUntilNoneIsLeft && replaced.find(pattern) != std::string::npos)
        kvfuzz::Fail("ReplaceAllText left " + kvfuzz::Escaped(pattern) + " in " + kvfuzz::Escaped(replaced));
}

void CheckClientHelpers(const std::string& text, const std::string& pattern, const std::string& replacement,
                        unsigned char flags)
{
    const int width = flags;
    const std::string padded = PadRight(text, width, '.');
    // The width runs from 0 to 255 and may be less than the text's length; even then the text must
    // stay whole at the front.
    if (padded.compare(0, text.size(), text) != 0)
        kvfuzz::Fail("PadRight changed " + kvfuzz::Escaped(text));
    const int codePage = CodePages[flags / 32];
    AnsiToWide(text, codePage);
    // Reading the text as UTF-8 first yields characters the chosen code page may lack, so the
    // conversion back meets those too. From here on the results are dropped and the calls only
    // have to return.
    WideToAnsi(AnsiToWide(text, 65001), codePage);
    FormatWithMask(text, pattern, replacement);
    DialogButtonCaption(text);
    IsLocalHost(text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto flags = static_cast<unsigned char>(input[0]);
    // The three references below index the result unchecked, so Fields has to return three entries
    // even when the input has fewer lines.
    const std::vector<std::string> fields = kvfuzz::Fields(input.substr(1), 3);
    const std::string& text = fields[0];
    const std::string& pattern = fields[1];
    const std::string& replacement = fields[2];

    CheckTrim(text);
    CheckCase(text, pattern);
    // The flags byte is used several times over: masked here, bit 4 for trimming, and whole as
    // width and code page choice. 100 means trimming, width 100 and 100 / 32 = 3, code page 1252.
    CheckReplace(text, pattern, replacement, flags & (rfReplaceAll | rfIgnoreCase));
    CheckFields(text, pattern);
    CheckReplaceAll(text, pattern, replacement, (flags & 4) != 0);
    CheckClientHelpers(text, pattern, replacement, flags);
    return 0;
}
