// The code pages on any bytes, read both as UTF-8 text and as text in a code page. The first
// byte chooses the code page; the rest is the input. Text that encodes strictly decodes back
// to itself, bytes that decode strictly give text that encodes and decodes back to itself, the
// lenient forms agree with the strict ones where those succeed, and whatever comes out as
// text is valid UTF-8.
#include "fuzz/FuzzSupport.h"

#include "platform/os/Exception.h"
#include "platform/text/CodePage.h"

using namespace kv;

namespace {

// The first input byte modulo the length of this array picks the entry: byte 7 gives index 1, code
// page 950. Adding or moving entries makes saved inputs run against another code page.
const int CodePages[] = {936, 950, 437, 1252, 65001, 1200};

// Strict decoding from 65001 serves as the validity test. It must also hand the text back
// unchanged, so a decoder that accepts the text but alters it fails here too.
void CheckValidUtf8(const std::string& text, const char* what)
{
    std::string checked;
    if (!TryDecodeFromCodePage(text, 65001, checked) || checked != text)
        kvfuzz::Fail(std::string(what) + " is no valid UTF-8: " + kvfuzz::Escaped(text));
}

void CheckUtf(const std::string& input)
{
    const std::string valid = ToValidUtf8(input);
    CheckValidUtf8(valid, "ToValidUtf8");
    // A second pass must change nothing. The UTF-16 route starts from the raw input, not from
    // valid, so both routes must repair broken bytes in the same way.
    if (ToValidUtf8(valid) != valid || Utf16ToUtf8(Utf8ToUtf16(input)) != valid)
        kvfuzz::Fail("UTF-8 through UTF-16 and back is not ToValidUtf8: " + kvfuzz::Escaped(input));
    std::string checked;
    if (TryDecodeFromCodePage(input, 65001, checked) && valid != input)
        kvfuzz::Fail("ToValidUtf8 changed valid UTF-8: " + kvfuzz::Escaped(input));

    std::u16string units;
    // Two bytes make one unit, low byte first: 3D D8 becomes 0xD83D, a high surrogate that may
    // well stand alone. An odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < input.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(input[i]) | static_cast<unsigned char>(input[i + 1]) << 8);
    const std::string fromUnits = Utf16ToUtf8(units);
    CheckValidUtf8(fromUnits, "Utf16ToUtf8");
    // Only the number of units is compared, because a lone surrogate cannot survive in valid
    // UTF-8. Its replacement must take one unit, and a proper pair must come back as two.
    if (Utf8ToUtf16(fromUnits).size() != units.size())
        kvfuzz::Fail("UTF-16 through UTF-8 and back changed its length");
}

void CheckEncoding(const std::string& text, int codePage)
{
    const std::string bytes = EncodeToCodePage(text, codePage);
    if (CodePageByteLength(text, codePage) != bytes.size())
        kvfuzz::Fail("CodePageByteLength is not the length of the encoded text " + kvfuzz::Escaped(text));
    const std::string roundTrip = RoundTripThroughCodePage(text, codePage);
    CheckValidUtf8(roundTrip, "a round trip");
    // The round trip must equal encoding and decoding in two steps, and must be a fixed point:
    // what the code page cannot hold is lost in the first pass, and a second loses nothing more.
    if (DecodeFromCodePage(bytes, codePage) != roundTrip || RoundTripThroughCodePage(roundTrip, codePage) != roundTrip)
        kvfuzz::Fail("the round trip of " + kvfuzz::Escaped(text) + " through " + std::to_string(codePage)
                     + " is not stable: " + kvfuzz::Escaped(roundTrip));
    std::string strict;
    if (!TryEncodeToCodePage(text, codePage, strict))
        return;
    std::string decoded;
    if (strict != bytes || !TryDecodeFromCodePage(strict, codePage, decoded) || decoded != text)
        kvfuzz::Fail("the text " + kvfuzz::Escaped(text) + " encodes strictly in " + std::to_string(codePage)
                     + " as " + kvfuzz::Escaped(strict) + " but does not decode back");
}

void CheckDecoding(const std::string& bytes, int codePage)
{
    const std::string text = DecodeFromCodePage(bytes, codePage);
    CheckValidUtf8(text, "decoded bytes");
    std::string strict;
    if (!TryDecodeFromCodePage(bytes, codePage, strict))
        return;
    std::string encoded;
    std::string again;
    // encoded is not compared with bytes: only the text has to survive, so a code page may have
    // several byte sequences for one character.
    if (strict != text || !TryEncodeToCodePage(strict, codePage, encoded)
        || !TryDecodeFromCodePage(encoded, codePage, again) || again != strict)
        kvfuzz::Fail("the bytes " + kvfuzz::Escaped(bytes) + " decode strictly from " + std::to_string(codePage)
                     + " as " + kvfuzz::Escaped(strict) + ", which does not encode and decode back");
}

// Every conversion refuses a code page it does not know with EConvertError.
void CheckRefused(const std::string& input, int codePage)
{
    std::string out;
    // True only when the conversion throws EConvertError. A normal return gives false, and an
    // exception of an unrelated type is not caught here.
    const auto refuses = [&](auto conversion) {
        try {
            conversion();
        } catch (const EConvertError&) {
            return true;
        }
        return false;
    };
    if (!refuses([&] { EncodeToCodePage(input, codePage); }) || !refuses([&] { TryEncodeToCodePage(input, codePage, out); })
        || !refuses([&] { DecodeFromCodePage(input, codePage); }) || !refuses([&] { TryDecodeFromCodePage(input, codePage, out); })
        || !refuses([&] { CodePageByteLength(input, codePage); }) || !refuses([&] { RoundTripThroughCodePage(input, codePage); }))
        kvfuzz::Fail("a conversion took the unknown code page " + std::to_string(codePage));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a first byte there is no code page to choose, and size - 1 below would wrap around.
    if (size == 0)
        return 0;
    const int codePage = CodePages[data[0] % std::size(CodePages)];
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    CheckUtf(input);
    if (!IsSupportedCodePage(codePage)) {
        CheckRefused(input, codePage);
        return 0;
    }
    CheckEncoding(input, codePage);
    CheckDecoding(input, codePage);
    return 0;
}
