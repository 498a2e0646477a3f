#pragma once
// The references: the same bytes the drawing routines write, written straight into a
// plain host array laid out like the back picture (plane k at 0x800 * k), with no
// device memory, no mode state and no colour dispatch.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace drawing_bench {

using HostPlanes = std::array<uint8_t, 3 * 0x800>;

void ref_pixel_mid_grey(HostPlanes& p, int x, int y);
void ref_hline_light_grey(HostPlanes& p, int x1, int x2, int y);
void ref_box_dark_grey(HostPlanes& p, int x1, int y1, int x2, int y2);
// One wide strip of H rows at (x, y), on the screen.
void ref_blit_wide(HostPlanes& p, int x, int y, std::span<const uint8_t> bitmap);
void ref_text(HostPlanes& p, int x, int y, std::string_view text);

}  // namespace drawing_bench
