#pragma once
// Pictures of forms, as they are on the screen (the offscreen platform draws them as well).
#include <string>

namespace kv {

class TForm;

/// Shows the form when hidden, lets it become active and paint, and saves its picture as PNG.
/// Raises Exception "Cannot write FILE" when the file cannot be written.
void GrabForm(TForm& form, const std::string& fileName);

} // namespace kv
