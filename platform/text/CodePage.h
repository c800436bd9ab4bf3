#pragma once
// Conversions between the program's UTF-8 text and the byte forms of the code pages it meets:
// 936 (GBK), 950 (BIG5), 437, 1252, and 65001 (UTF-8 itself). The byte form of a text exists
// only at the boundaries (files, 8-bit strings of outside libraries, byte-length rules); inside
// the program text stays UTF-8.
//
// Every operation raises EConvertError for a code page outside that list. Text that is not valid
// UTF-8 never crashes a conversion: each malformed sequence reads as U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

/// Whether the code page is one of those listed above.
bool IsSupportedCodePage(int codePage);

/// The text's bytes in the code page; each character the code page cannot hold becomes one "?".
std::string EncodeToCodePage(std::string_view utf8, int codePage);
/// The strict form: false (and bytes left empty) when a character cannot be encoded or the text
/// is not valid UTF-8.
bool TryEncodeToCodePage(std::string_view utf8, int codePage, std::string& bytes);

/// The UTF-8 text of bytes in the code page; each byte that does not start a valid character
/// becomes one "?".
std::string DecodeFromCodePage(std::string_view bytes, int codePage);
/// The strict form: false (and utf8 left empty) when the bytes are not valid in the code page.
bool TryDecodeFromCodePage(std::string_view bytes, int codePage, std::string& utf8);

/// The number of bytes the text takes in the code page ("中文ab" is 6 in 936); a character the
/// code page cannot hold counts as its one-byte "?".
std::size_t CodePageByteLength(std::string_view utf8, int codePage);

/// The text as it comes back after a trip through the code page: every character the code page
/// cannot hold replaced by "?".
std::string RoundTripThroughCodePage(std::string_view utf8, int codePage);

/// The text with every malformed UTF-8 sequence replaced by U+FFFD.
std::string ToValidUtf8(std::string_view text);

/// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
/// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

} // namespace kv
