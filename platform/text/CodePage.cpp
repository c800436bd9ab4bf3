#include "platform/text/CodePage.h"

#include "platform/os/Exception.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <utility>

namespace kv {

namespace {

constexpr int Utf8CodePage = 65001;
constexpr char32_t ReplacementCharacter = 0xFFFD;

/// The iconv name of a code page; nullptr for UTF-8 (no conversion) or an unknown page.
const char* IconvName(int codePage)
{
    switch (codePage) {
    case 936: return "GBK";
    case 950: return "BIG5";
    case 437: return "CP437";
    case 1252: return "CP1252";
    default: return nullptr;
    }
}

void RequireSupported(int codePage)
{
    if (!IsSupportedCodePage(codePage))
        throw EConvertError("Code page " + std::to_string(codePage) + " is not supported");
}

/// One code point read from UTF-8: its value and how many bytes it took. A malformed sequence
/// reads as U+FFFD and takes its longest valid prefix (at least one byte), so that the next read
/// starts at the first byte that could begin a character.
struct Utf8Char {
    char32_t value;
    std::size_t length;
    bool valid;
};

Utf8Char ReadUtf8(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1, true};
    std::size_t length;
    char32_t value;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return {ReplacementCharacter, 1, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= text.size() || (byte(at + i) & 0xC0) != 0x80)
            return {ReplacementCharacter, i, false};
        value = (value << 6) | (byte(at + i) & 0x3F);
        // Overlong forms, surrogates and values past U+10FFFF show up after the second byte.
        if (i == 1) {
            const char32_t smallestReachable = value << (6 * (length - 2));
            const char32_t largestReachable = smallestReachable | ((1u << (6 * (length - 2))) - 1);
            if (largestReachable < minimum || smallestReachable > 0x10FFFF ||
                (smallestReachable >= 0xD800 && largestReachable <= 0xDFFF))
                return {ReplacementCharacter, 1, false};
        }
    }
    return {value, length, true};
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// The text with every malformed sequence replaced by U+FFFD; `valid` tells whether there was any.
std::string SanitiseUtf8(std::string_view text, bool& valid)
{
    valid = true;
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = ReadUtf8(text, at);
        if (c.valid) {
            out.append(text.substr(at, c.length));
        } else {
            valid = false;
            AppendUtf8(out, ReplacementCharacter);
        }
        at += c.length;
    }
    return out;
}

enum class Direction { FromUtf8, ToUtf8 };

/// Conversion descriptors of this thread, opened on first use and kept: the conversions are
/// small and frequent, and opening a descriptor costs more than converting a short text.
class IconvCache {
public:
    IconvCache() = default;
    IconvCache(const IconvCache&) = delete;
    IconvCache& operator=(const IconvCache&) = delete;
    ~IconvCache()
    {
        for (auto& [key, cd] : descriptors_)
            iconv_close(cd);
    }

    /// The descriptor, opened on first use, in whatever state its last use left it.
    iconv_t Get(int codePage, Direction direction)
    {
        const auto key = std::make_pair(codePage, direction);
        if (last_ != descriptors_.end() && last_->first == key)
            return last_->second;
        auto found = descriptors_.find(key);
        if (found == descriptors_.end()) {
            const char* name = IconvName(codePage);
            iconv_t cd = direction == Direction::FromUtf8 ? iconv_open(name, "UTF-8")
                                                          : iconv_open("UTF-8", name);
            if (cd == reinterpret_cast<iconv_t>(-1))
                throw EConvertError("Code page " + std::to_string(codePage) +
                                    " is not available on this system (" + name + ")");
            found = descriptors_.emplace(key, cd).first;
        }
        last_ = found;
        return found->second;
    }

private:
    using Descriptors = std::map<std::pair<int, Direction>, iconv_t>;
    Descriptors descriptors_;
    // Runs of conversions mostly use one descriptor: the last one found.
    Descriptors::iterator last_ = descriptors_.end();
};

iconv_t CachedDescriptor(int codePage, Direction direction)
{
    thread_local IconvCache cache;
    return cache.Get(codePage, direction);
}

/// The thread's descriptor in its initial state.
iconv_t Descriptor(int codePage, Direction direction)
{
    iconv_t cd = CachedDescriptor(codePage, direction);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
}

/// Converts through iconv. On a sequence the target cannot take, `skip` tells how many input
/// bytes to pass over (a "?" is written in their place); strict conversions stop and fail.
template <typename SkipLength>
bool Convert(iconv_t cd, std::string_view input, bool strict, SkipLength skip, std::string& out)
{
    out.clear();
    std::string buffer(input.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* outPos = buffer.data();
    std::size_t outLeft = buffer.size();
    const auto grow = [&] {
        const std::size_t used = buffer.size() - outLeft;
        buffer.resize(buffer.size() * 2);
        outPos = buffer.data() + used;
        outLeft = buffer.size() - used;
    };
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPos, &outLeft) != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            grow();
            continue;
        }
        if (strict)
            return false;
        // EILSEQ: a character the target cannot hold; EINVAL: an incomplete sequence at the end.
        const std::size_t length = std::min(skip(std::string_view(in, inLeft)), inLeft);
        in += length;
        inLeft -= length;
        if (outLeft == 0)
            grow();
        *outPos++ = '?';
        --outLeft;
    }
    while (iconv(cd, nullptr, nullptr, &outPos, &outLeft) == static_cast<std::size_t>(-1)) {
        if (errno != E2BIG)
            return false;
        grow();
    }
    buffer.resize(buffer.size() - outLeft);
    out = std::move(buffer);
    return true;
}

/// The number of bytes iconv writes for valid UTF-8 text, each character the code page lacks
/// counted as its "?". Written to a buffer on the stack and only counted. None of the code
/// pages has shift states, so a conversion leaves nothing pending: the count needs neither a
/// reset before nor a flush after.
std::size_t CountConverted(iconv_t cd, std::string_view text)
{
    char buffer[256];
    std::size_t count = 0;
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
        count += sizeof buffer - outLeft;
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ: valid text fails only on a whole character the code page lacks.
        const std::size_t length = std::min(ReadUtf8(std::string_view(in, inLeft), 0).length, inLeft);
        in += length;
        inLeft -= length;
        ++count;
    }
    return count;
}

// glibc's iconv drops the tag characters U+E0000 to U+E007F without reporting them, although no
// code page holds them. They are found here and treated as any character a code page lacks.
constexpr std::string_view TagPrefix = "\xF3\xA0";

bool IsTagAt(std::string_view text, std::size_t at)
{
    return text.compare(at, TagPrefix.size(), TagPrefix) == 0 && at + 3 < text.size()
           && (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0x80;
}

/// The number of tag characters in valid UTF-8 text.
std::size_t CountTags(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(TagPrefix); at != std::string_view::npos; at = text.find(TagPrefix, at + 1))
        count += IsTagAt(text, at);
    return count;
}

/// Valid UTF-8 text with each tag character made a "?".
std::string ReplaceTags(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (IsTagAt(text, at)) {
            out += '?';
            at += 4;
        } else {
            out += text[at++];
        }
    }
    return out;
}

/// Where the first malformed sequence of a text lies: the length of the valid part before it,
/// its own length (0 when the text is valid to its end), and whether the valid part is ASCII.
struct MalformedSpot {
    std::size_t ValidLength;
    std::size_t Length;
    bool AsciiBefore;
};

MalformedSpot FindMalformed(std::string_view text)
{
    bool ascii = true;
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const Utf8Char c = ReadUtf8(text, at);
        if (!c.valid)
            return {at, c.length, ascii};
        ascii = false;
        at += c.length;
    }
    return {text.size(), 0, ascii};
}

bool Encode(std::string_view utf8, int codePage, bool strict, std::string& bytes)
{
    RequireSupported(codePage);
    bytes.clear();
    bool valid = true;
    std::string text = SanitiseUtf8(utf8, valid);
    if (strict && !valid)
        return false;
    if (codePage == Utf8CodePage) {
        bytes = std::move(text);
        return true;
    }
    if (CountTags(text) > 0) {
        if (strict)
            return false;
        text = ReplaceTags(text);
    }
    // The text is valid UTF-8 now, so a failure is always one whole character the code page
    // lacks: pass over exactly that character.
    const auto characterLength = [](std::string_view rest) { return ReadUtf8(rest, 0).length; };
    std::string converted;
    if (!Convert(Descriptor(codePage, Direction::FromUtf8), text, strict, characterLength,
                 converted))
        return false;
    bytes = std::move(converted);
    return true;
}

bool Decode(std::string_view bytes, int codePage, bool strict, std::string& utf8)
{
    RequireSupported(codePage);
    utf8.clear();
    if (codePage == Utf8CodePage) {
        bool valid = true;
        std::string text = SanitiseUtf8(bytes, valid);
        if (strict && !valid)
            return false;
        utf8 = std::move(text);
        return true;
    }
    const auto oneByte = [](std::string_view) { return std::size_t{1}; };
    std::string converted;
    if (!Convert(Descriptor(codePage, Direction::ToUtf8), bytes, strict, oneByte, converted))
        return false;
    utf8 = std::move(converted);
    return true;
}

} // namespace

bool IsSupportedCodePage(int codePage)
{
    return codePage == Utf8CodePage || IconvName(codePage) != nullptr;
}

std::string EncodeToCodePage(std::string_view utf8, int codePage)
{
    std::string bytes;
    Encode(utf8, codePage, false, bytes);
    return bytes;
}

bool TryEncodeToCodePage(std::string_view utf8, int codePage, std::string& bytes)
{
    return Encode(utf8, codePage, true, bytes);
}

std::string DecodeFromCodePage(std::string_view bytes, int codePage)
{
    std::string utf8;
    Decode(bytes, codePage, false, utf8);
    return utf8;
}

bool TryDecodeFromCodePage(std::string_view bytes, int codePage, std::string& utf8)
{
    return Decode(bytes, codePage, true, utf8);
}

// Counts what EncodeToCodePage would write without making it: every supported code page writes
// an ASCII character as one byte, and each malformed sequence reads as U+FFFD.
std::size_t CodePageByteLength(std::string_view utf8, int codePage)
{
    RequireSupported(codePage);
    iconv_t cd = nullptr;
    const auto count = [&](std::string_view valid) {
        if (codePage == Utf8CodePage)
            return valid.size();
        if (!cd)
            cd = CachedDescriptor(codePage, Direction::FromUtf8);
        return CountConverted(cd, valid) + CountTags(valid);
    };
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::size_t length = 0;
    while (!utf8.empty()) {
        const MalformedSpot spot = FindMalformed(utf8);
        length += spot.AsciiBefore ? spot.ValidLength : count(utf8.substr(0, spot.ValidLength));
        if (spot.Length > 0)
            length += count(replacement);
        utf8.remove_prefix(spot.ValidLength + spot.Length);
    }
    return length;
}

std::string RoundTripThroughCodePage(std::string_view utf8, int codePage)
{
    return DecodeFromCodePage(EncodeToCodePage(utf8, codePage), codePage);
}

std::string ToValidUtf8(std::string_view text)
{
    bool valid = true;
    return SanitiseUtf8(text, valid);
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const Utf8Char c = ReadUtf8(utf8, at);
        at += c.length;
        if (c.value < 0x10000) {
            out += static_cast<char16_t>(c.value);
        } else {
            const char32_t v = c.value - 0x10000;
            out += static_cast<char16_t>(0xD800 | (v >> 10));
            out += static_cast<char16_t>(0xDC00 | (v & 0x3FF));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size() * 3);
    for (std::size_t at = 0; at < utf16.size(); ++at) {
        const char16_t unit = utf16[at];
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 &&
            utf16[at + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (utf16[at + 1] - 0xDC00));
            ++at;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, ReplacementCharacter);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace kv
