/*
 * Makes a glyph source that points into device memory itself, after checking at compile time that
 * all 1040 bytes fit.
 */
#include "devlib/font.h"

#include "devlib/screen_map.h"

namespace devlib {

GlyphSource GlyphSource::font_area(const platform::Memory& memory) {
    uint32_t area = platform::linear(FONT_AREA_SEG, 0);
    static_assert(platform::linear(FONT_AREA_SEG, 0) + FONT_BYTES <= platform::ADDRESS_SPACE_BYTES);
    return GlyphSource(memory.at(area));
}

}  // namespace devlib
