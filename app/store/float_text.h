#pragma once
// Floats as text for the store's save slots: the shortest text that reads back as the
// same float, and reading one back. The standard library's conversions where it has
// them; the C library's where it has not (the web player's).

#include <string>

namespace app {

std::string shortest_float_text(float v);

// Reads a float at the start of [first, last), as from_chars does (no leading space or
// plus sign); returns where it ended, or nullptr when no number starts there.
const char* read_float(const char* first, const char* last, float& value);

}  // namespace app
