/*
 * Moves the whole grey back picture, treating the three planes alike so that a pixel's colour code
 * travels intact. Sideways moves rotate each 16-byte row as a 128-bit number; vertical moves
 * rotate a plane's 1024 bytes by whole rows. The two scrolls rotate first, then draw lines over
 * the edge where pixels wrapped in. They alone check for mono mode.
 */
#include "devlib/scroll.h"

#include <algorithm>

#include "devlib/lines.h"
#include "devlib/planes.h"

namespace devlib {
namespace {

constexpr uint32_t ROWS = PAGE_BYTES / GREY_ROW_BYTES;

// A row's 16 bytes read as one 128-bit little-endian number: the leftmost pixel is
// its top bit, so a left rotation of the pixels is a left rotation of the number.
struct Row128 {
    uint64_t lo, hi;
};

uint64_t load_le64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
void store_le64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i, v >>= 8) p[i] = uint8_t(v);
}

template <typename Turn>
void turn_rows(Device& d, Turn turn) {
    BackPlanes planes(d);
    for (int k = 0; k < PLANE_COUNT; ++k) {
        uint8_t* row = planes.plane(k);
        for (uint32_t r = 0; r < ROWS; ++r, row += GREY_ROW_BYTES) {
            Row128 v{load_le64(row), load_le64(row + 8)};
            v = turn(v);
            store_le64(row, v.lo);
            store_le64(row + 8, v.hi);
        }
    }
}

// Rows in memory order start at row 63, so moving the picture down by k rows is
// moving every plane's bytes 16 * k towards its start, with wrap-around.
void rotate_planes(Device& d, uint32_t bytes_towards_start) {
    BackPlanes planes(d);
    uint32_t shift = bytes_towards_start % PAGE_BYTES;
    for (int k = 0; k < PLANE_COUNT; ++k) {
        uint8_t* p = planes.plane(k);
        std::rotate(p, p + shift, p + PAGE_BYTES);
    }
}

}  // namespace

void scr_rotleft(Device& d, uint16_t k) {
    int s = k & 7;
    // Keeps s in 1..7 below: at 0 the shift by 64 - s would be by 64, which is undefined for a
    // 64-bit value.
    if (s == 0) return;
    turn_rows(d, [s](Row128 v) {
        // Bits pushed out of the top of each half enter the bottom of the other; hi into lo is the
        // wrap from left edge to right.
        return Row128{(v.lo << s) | (v.hi >> (64 - s)), (v.hi << s) | (v.lo >> (64 - s))};
    });
}

void scr_rotright(Device& d, uint16_t k) {
    int s = k & 7;
    if (s == 0) return;
    turn_rows(d, [s](Row128 v) {
        return Row128{(v.lo >> s) | (v.hi << (64 - s)), (v.hi >> s) | (v.lo << (64 - s))};
    });
}

void scr_rowsdown(Device& d, uint16_t k) {
    rotate_planes(d, GREY_ROW_BYTES * uint32_t(k));
}

void scr_rowsup(Device& d, uint16_t k) {
    // Up by k is down by 64 - k: k = 3 gives 61 rows, 976 bytes towards the start. The outer
    // remainder turns 64 into 0 when k is a multiple of 64.
    uint32_t rows = k % ROWS;
    rotate_planes(d, GREY_ROW_BYTES * ((ROWS - rows) % ROWS));
}

void scr_scrollx(Device& d, int8_t n, uint8_t colour) {
    if ((n & 7) == 0 || d.mode.mono) return;
    if (n < 0) {
        // Negated before masking: -9 gives 9 & 7 = 1, whereas -9 & 7 would be 7.
        int k = (-n) & 7;
        scr_rotleft(d, uint16_t(k));
        if (colour <= COLOUR_INVERT) {
            for (int c = SCREEN_WIDTH - k; c < SCREEN_WIDTH; ++c) {
                scr_vline(d, int16_t(c), 0, SCREEN_HEIGHT - 1, colour);
            }
        }
    } else {
        int k = n & 7;
        scr_rotright(d, uint16_t(k));
        if (colour <= COLOUR_INVERT) {
            for (int c = k - 1; c >= 0; --c) scr_vline(d, int16_t(c), 0, SCREEN_HEIGHT - 1, colour);
        }
    }
}

void scr_scrolly(Device& d, int8_t n, uint8_t colour) {
    if (d.mode.mono || (n & 7) == 0) return;
    if (n > 0) {
        int k = n & 7;
        scr_rowsdown(d, uint16_t(k));
        if (colour <= COLOUR_INVERT) {
            for (int r = k - 1; r >= 0; --r) scr_line(d, 0, uint8_t(r), 127, uint8_t(r), colour);
        }
    } else {
        int k = (-n) & 7;
        scr_rowsup(d, uint16_t(k));
        if (colour <= COLOUR_INVERT) {
            // For n = -3 these are rows 61..63, where the rows pushed off the top came in.
            for (int r = SCREEN_HEIGHT - k; r < SCREEN_HEIGHT; ++r) {
                scr_line(d, 0, uint8_t(r), 127, uint8_t(r), colour);
            }
        }
    }
}

}  // namespace devlib
