#pragma once
// The glyph library: the outside library "ZrResD5" that holds the numbered button pictures,
// loaded by name (platform/os/Library.h) the first time a picture is asked for and kept until
// the program ends. Its two entry points are C functions of default visibility:
//     extern "C" int GetMaxBmpID();                             // the highest picture number
//     extern "C" bool LoadBmp(kv::TBitmap* bitmap, int number); // fills bitmap with the picture
// A picture is a strip of equally wide cells, one per button state; its width is a whole
// multiple of its height.
#include "platform/os/Exception.h"

#include <string>

namespace kv {

class TBitmap;

using TGetMaxBmpID = int (*)();
using TLoadBmp = bool (*)(TBitmap* bitmap, int number);

/// The glyph library or one of its entry points cannot be loaded.
class EGlyphLibraryError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EGlyphLibraryError"; }
};

/// The library's highest picture number. Raises EGlyphLibraryError when the library cannot be
/// loaded.
int GlyphMaxBmpID();
/// Fills bitmap with picture number; false when the library has no such picture. Raises
/// EGlyphLibraryError when the library cannot be loaded.
bool GlyphLoadBmp(TBitmap& bitmap, int number);

/// The name the library is loaded by ("ZrResD5"). Setting another name frees the library
/// loaded so far; the next picture comes from the library of the new name.
std::string GlyphLibraryName();
void SetGlyphLibraryName(const std::string& name);

} // namespace kv
