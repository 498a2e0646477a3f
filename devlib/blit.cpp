#include "devlib/blit.h"

#include <algorithm>
#include <cstring>

#include "devlib/planes.h"

namespace devlib {
namespace {

constexpr size_t HEADER_BYTES = 3;
constexpr size_t NARROW_ROW_BYTES = 3;
constexpr size_t WIDE_ROW_BYTES = 6;

// One row of a strip, pixel 0 at bit 23 of a 24-bit window: the three screen bytes
// from the byte of the strip's first column rightwards.
struct RowBits {
    uint32_t covered, p0, p1, p2;
};

RowBits narrow_row(const uint8_t* r) {
    uint32_t a = r[0], b = r[1], k = r[2];
    return {(a | b | k) << 16, ((a | b) & ~k & 0xFF) << 16, a << 16, b << 16};
}

RowBits wide_row(const uint8_t* r) {
    uint32_t k = r[0] | r[1] << 8, a = r[2] | r[3] << 8, b = r[4] | r[5] << 8;
    return {(a | b | k) << 8, ((a | b) & ~k & 0xFFFF) << 8, a << 8, b << 8};
}

// The three screen bytes of a window lie at descending offsets (the planes are stored
// from the end), so bytes [row_start - 3, row_start] read as a little-endian word hold
// the window in bits 8..31, under a byte that the row's masks leave as it is.
uint32_t load_word(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
void store_word(uint8_t* p, uint32_t w) {
    std::memcpy(p, &w, sizeof w);
}

// Draws rows [first, end) of one strip whose top row is at screen row `top` and whose
// first column is x (-15..127). `visible` has a bit, in window position, for each of the
// strip's pixels that lies on the screen; bytes holding none of them keep their value.
template <RowBits (*ReadRow)(const uint8_t*), size_t ROW_BYTES>
void draw_strip(BackPlanes& planes, int x, int top, int first, int end, uint32_t visible,
                const uint8_t* data) {
    int shift = x & 7;
    visible >>= shift;
    if (visible == 0) return;
    int first_byte = x >> 3;  // arithmetic: the byte left of the screen for x < 0
    // Offsets reach 3 bytes below plane 0's start at most, inside device memory.
    uint8_t* p0 = planes.plane(0);
    uint8_t* p1 = planes.plane(1);
    uint8_t* p2 = planes.plane(2);
    for (int r = first; r < end; ++r) {
        RowBits row = ReadRow(data + ROW_BYTES * size_t(r));
        uint32_t covered = (row.covered >> shift) & visible;
        if (covered == 0) continue;
        uint32_t keep = ~(covered << 8);
        uint32_t b0 = ((row.p0 >> shift) & visible) << 8;
        uint32_t b1 = ((row.p1 >> shift) & visible) << 8;
        uint32_t b2 = ((row.p2 >> shift) & visible) << 8;
        int off = int(grey_offset(0, int16_t(top + r))) - first_byte - 3;
        store_word(p0 + off, (load_word(p0 + off) & keep) | b0);
        store_word(p1 + off, (load_word(p1 + off) & keep) | b1);
        store_word(p2 + off, (load_word(p2 + off) & keep) | b2);
    }
}

// Strip pixels (leftmost at bit width - 1) that fall on columns 0..127 at column x.
uint32_t visible_pixels(int x, int width) {
    uint32_t all = (1u << width) - 1;
    uint32_t mask = all;
    if (x < 0) mask >>= -x;
    if (x > SCREEN_WIDTH - width) mask &= (all << (x - (SCREEN_WIDTH - width))) & all;
    return mask;
}

}  // namespace

void scr_blit(Device& d, int16_t x, uint16_t y, std::span<const uint8_t> bitmap) {
    if (bitmap.size() < HEADER_BYTES) return;
    int16_t col = int16_t(x - int8_t(bitmap[0]));
    int top = int8_t(uint8_t(y - bitmap[1]));
    int height = bitmap[2];
    // Rows above the screen are skipped with their data; rows from 64 down are not drawn.
    int first = std::max(0, -top);
    int end = std::min(height, SCREEN_HEIGHT - top);
    if (first >= end) return;

    BackPlanes planes(d);
    size_t pos = HEADER_BYTES;
    while (pos < bitmap.size()) {
        int8_t width = int8_t(bitmap[pos++]);
        if (width == 0) return;
        bool wide = width > 8;
        size_t row_bytes = wide ? WIDE_ROW_BYTES : NARROW_ROW_BYTES;
        size_t complete = std::min<size_t>(size_t(height), (bitmap.size() - pos) / row_bytes);
        int drawn_end = std::min(end, int(complete));
        const uint8_t* data = bitmap.data() + pos;
        if (!wide) {
            if (col <= -8 || col >= SCREEN_WIDTH) return;
            draw_strip<narrow_row, NARROW_ROW_BYTES>(planes, col, top, first, drawn_end,
                                                     visible_pixels(col, 8) << 16, data);
            return;  // a narrow strip is always the last
        }
        if (col >= SCREEN_WIDTH) return;
        if (col > -16) {
            draw_strip<wide_row, WIDE_ROW_BYTES>(planes, col, top, first, drawn_end,
                                                 visible_pixels(col, 16) << 8, data);
        }
        if (complete < size_t(height)) return;  // the bitmap ended inside this strip
        pos += row_bytes * size_t(height);
        col = int16_t(col + 16);
    }
}

}  // namespace devlib
