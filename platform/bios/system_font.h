#pragma once
// The 8 x 8 system font the BIOS keeps at CE50:0000: 256 characters of 8 bytes. It is
// made at build time from a console font of the distribution, with the printable ASCII
// codes and 0xA0..0xFF as ISO-8859-1 (0xE0 is "à"); codes without a glyph are blank.

#include <cstdint>
#include <span>

#include "platform/bios/bios.h"

namespace platform {

std::span<const uint8_t, SYSTEM_FONT_BYTES> system_font();

}  // namespace platform
