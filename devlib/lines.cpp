#include "devlib/lines.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "devlib/pixels.h"
#include "devlib/planes.h"

namespace devlib {
namespace {

// Column x from row y2 up to row y1; each step up is 16 bytes further into the plane.
void vline_code(Device& d, int16_t x, int16_t y1, int16_t y2, uint8_t code) {
    BackPlanes planes(d);
    uint16_t offset = grey_offset(x, y2);
    uint8_t mask = pixel_mask(x);
    int count = int(y2) - int(y1) + 1;
    if (code == COLOUR_INVERT) {
        for (int i = 0; i < count; ++i, offset = uint16_t(offset + GREY_ROW_BYTES)) {
            flip_bits(planes, offset, mask);
        }
        return;
    }
    // Phase B: the pixel that phase A calls odd gets the even bits, and the reverse.
    const PhasePair& pair = PHASE_A[code];
    bool odd = is_odd_pixel(x, y2);
    for (int i = 0; i < count; ++i, offset = uint16_t(offset + GREY_ROW_BYTES)) {
        put_bits(planes, offset, mask, odd ? pair.even : pair.odd);
        odd = !odd;
    }
}

// What the bytes of a horizontal run get in each plane: bits under the run mask are
// replaced by the plane's pattern, or flipped when flip is set.
struct RunBytes {
    bool flip;
    uint8_t pat[PLANE_COUNT];
};

uint8_t run_byte(uint8_t old, uint8_t run, bool flip, uint8_t pat) {
    return flip ? uint8_t(old ^ run) : uint8_t((old & ~run) | (pat & run));
}

// The whole bytes of a run; a row has at most 14 between its ends, so the usual
// lengths take two overlapping stores instead of a call.
void fill_bytes(uint8_t* p, uint8_t v, uint32_t n) {
    if (n >= 8 && n <= 16) {
        uint64_t w = 0x0101010101010101ull * v;
        std::memcpy(p, &w, 8);
        std::memcpy(p + n - 8, &w, 8);
    } else if (n >= 4 && n < 8) {
        uint32_t w = 0x01010101u * v;
        std::memcpy(p, &w, 4);
        std::memcpy(p + n - 4, &w, 4);
    } else if (n > 16) {
        std::memset(p, v, n);
    } else {
        for (uint32_t i = 0; i < n; ++i) p[i] = v;
    }
}

void flip_bytes(uint8_t* p, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) p[i] = uint8_t(~p[i]);
}

// Where a run lies in a plane: its end bytes, their run masks, and the number of bytes
// after the left one.
struct RunEnds {
    uint16_t left, right;
    int span;
    uint8_t run_left, run_right;
};

template <bool FLIP>
void put_run(BackPlanes& planes, const RunEnds& run, const RunBytes& ends, const RunBytes& middle) {
    for (int k = 0; k < PLANE_COUNT; ++k) {
        uint8_t* plane = planes.plane(k);
        plane[run.left] = run_byte(plane[run.left], run.run_left, FLIP, ends.pat[k]);
        if (run.span == 0) continue;
        plane[run.right] = run_byte(plane[run.right], run.run_right, FLIP, ends.pat[k]);
        if (run.span == 1) continue;
        uint8_t pat = middle.pat[k];
        for_each_piece(plane, uint16_t(run.right + 1), uint32_t(run.span - 1),
                       [pat](uint8_t* p, uint32_t n) {
                           if (FLIP) {
                               flip_bytes(p, n);
                           } else {
                               fill_bytes(p, pat, n);
                           }
                       });
    }
}

}  // namespace

void scr_vline_c0(Device& d, int16_t x, int16_t y1, int16_t y2) {
    vline_code(d, x, y1, y2, COLOUR_WHITE);
}
void scr_vline_c1(Device& d, int16_t x, int16_t y1, int16_t y2) {
    vline_code(d, x, y1, y2, COLOUR_LIGHT_GREY);
}
void scr_vline_c2(Device& d, int16_t x, int16_t y1, int16_t y2) {
    vline_code(d, x, y1, y2, COLOUR_MID_GREY);
}
void scr_vline_c3(Device& d, int16_t x, int16_t y1, int16_t y2) {
    vline_code(d, x, y1, y2, COLOUR_DARK_GREY);
}
void scr_vline_c4(Device& d, int16_t x, int16_t y1, int16_t y2) {
    vline_code(d, x, y1, y2, COLOUR_BLACK);
}
void scr_vline_c5(Device& d, int16_t x, int16_t y1, int16_t y2) {
    vline_code(d, x, y1, y2, COLOUR_INVERT);
}

void scr_vline(Device& d, int16_t x, int16_t y1, int16_t y2, uint16_t colour) {
    uint8_t code = uint8_t(colour);
    if (code <= COLOUR_INVERT) vline_code(d, x, y1, y2, code);
}

void scr_hline(Device& d, int16_t x1, int16_t x2, int16_t y, int16_t colour) {
    if (colour > COLOUR_INVERT) return;
    uint16_t row = grey_offset(0, y);
    int left_byte = uint16_t(x1) >> 3;
    int right_byte = uint16_t(x2) >> 3;
    uint16_t left = uint16_t(row - left_byte);
    uint16_t right = uint16_t(row - right_byte);
    uint8_t keep_left = uint8_t(~(0xFF >> (x1 & 7)));
    uint8_t keep_right = uint8_t(0xFF >> ((x2 & 7) + 1));

    // P: the odd pixels of any byte of row y; Q: the even ones.
    uint8_t p = odd_pattern(y);
    uint8_t q = uint8_t(~p);
    RunBytes ends{}, middle{};
    switch (colour) {
        case COLOUR_WHITE:
            ends = {false, {0x00, 0x00, 0x00}};
            break;
        case COLOUR_LIGHT_GREY:
            ends = {false, {p, 0x00, q}};
            middle = {false, {q, 0x00, p}};
            break;
        case COLOUR_MID_GREY:
            ends = {false, {p, q, p}};
            break;
        case COLOUR_DARK_GREY:
            ends = {false, {p, 0xFF, q}};
            middle = {false, {q, 0xFF, p}};
            break;
        case COLOUR_BLACK:
            ends = {false, {0xFF, 0xFF, 0xFF}};
            break;
        default:
            ends = {true, {}};
            break;  // 5 and every negative code invert
    }
    if (colour != COLOUR_LIGHT_GREY && colour != COLOUR_DARK_GREY) middle = ends;

    int span = right_byte - left_byte;  // bytes after the left one
    if (span < 0) return;
    uint8_t run_left = uint8_t(~keep_left), run_right = uint8_t(~keep_right);
    if (span == 0) run_left = run_right = uint8_t(~(keep_left | keep_right));
    RunEnds run{left, right, span, run_left, run_right};
    BackPlanes planes(d);
    if (ends.flip) {
        put_run<true>(planes, run, ends, middle);
    } else {
        put_run<false>(planes, run, ends, middle);
    }
}

void scr_line(Device& d, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t colour) {
    int dx = std::abs(int(x2) - int(x1));
    int dy = std::abs(int(y2) - int(y1));
    int sx = x1 < x2 ? 1 : -1;
    int sy = y1 < y2 ? 1 : -1;
    if (!d.mode.mono && dx == 0) {
        if (y1 >= y2) std::swap(y1, y2);
        scr_vline(d, x1, y1, y2, colour);
        return;
    }
    if (!d.mode.mono && dy == 0) {
        if (x1 >= x2) std::swap(x1, x2);
        // The run takes the colour as a signed word: 128..255 are negative and invert.
        scr_hline(d, x1, x2, y1, int8_t(colour));
        return;
    }
    int x = x1, y = y1;
    scr_plot(d, int16_t(x), int16_t(y), colour);
    // The error rule starts at half the major length, which is 0 for a two-pixel
    // diagonal: its one step would never move the minor coordinate and would miss the
    // end point. It is the only line the rule gets wrong.
    if (dx == 1 && dy == 1) {
        scr_plot(d, x2, y2, colour);
        return;
    }
    if (dx > dy) {
        int e = dx / 2;
        for (int i = 0; i < dx; ++i) {
            x += sx;
            e += dy;
            if (e > dx) {
                y += sy;
                e -= dx;
            }
            scr_plot(d, int16_t(x), int16_t(y), colour);
        }
    } else {
        int e = dy / 2;
        for (int i = 0; i < dy; ++i) {
            y += sy;
            e += dx;
            if (e > dy) {
                x += sx;
                e -= dy;
            }
            scr_plot(d, int16_t(x), int16_t(y), colour);
        }
    }
}

}  // namespace devlib
