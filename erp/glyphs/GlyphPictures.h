#pragma once
// The pictures of the glyph library: button glyphs of 16 x 16 pixels per cell, drawn from pixel
// maps. A glyph is a strip of cells, one per button state (up, then disabled when the strip has
// a second cell). The transparent colour, fuchsia, fills the bottom-left pixel of every cell.
class QImage;

namespace kv {

/// The highest picture number there is.
int MaxGlyphNumber();
/// Draws picture number into image (replacing it); false for a number without a picture.
bool DrawGlyph(int number, QImage& image);

} // namespace kv
