#include "devlib/lines.h"

#include <array>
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
[[gnu::always_inline]] inline void put_run(BackPlanes& planes, const RunEnds& run,
                                           const RunBytes& ends, const RunBytes& middle) {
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

namespace {

// What colours 0..4 put into the end bytes and the whole bytes of a run, by the row's
// parity: P the odd pixels of any byte of the row, Q the even ones.
struct ColourRun {
    RunBytes ends, middle;
};
constexpr std::array<std::array<ColourRun, COLOUR_INVERT>, 2> COLOUR_RUNS = [] {
    std::array<std::array<ColourRun, COLOUR_INVERT>, 2> runs{};
    for (int parity = 0; parity < 2; ++parity) {
        const uint8_t p = odd_pattern(int16_t(parity));
        const uint8_t q = uint8_t(~p);
        auto& r = runs[size_t(parity)];
        r[COLOUR_WHITE] = {{false, {0x00, 0x00, 0x00}}, {false, {0x00, 0x00, 0x00}}};
        r[COLOUR_LIGHT_GREY] = {{false, {p, 0x00, q}}, {false, {q, 0x00, p}}};
        r[COLOUR_MID_GREY] = {{false, {p, q, p}}, {false, {p, q, p}}};
        r[COLOUR_DARK_GREY] = {{false, {p, 0xFF, q}}, {false, {q, 0xFF, p}}};
        r[COLOUR_BLACK] = {{false, {0xFF, 0xFF, 0xFF}}, {false, {0xFF, 0xFF, 0xFF}}};
    }
    return runs;
}();
constexpr ColourRun INVERT_RUN = {{true, {}}, {true, {}}};  // 5 and every negative code

const ColourRun& colour_run(int16_t colour, int y) {
    return colour >= 0 && colour < COLOUR_INVERT ? COLOUR_RUNS[size_t(y & 1)][size_t(colour)]
                                                 : INVERT_RUN;
}

// Rows y1..y2 of the run from x1 to x2, each as scr_hline draws it; what the rows share,
// the run's ends and the colour's bytes for both row parities, is worked out once.
void hline_rows(Device& d, int16_t x1, int16_t x2, int y1, int y2, int16_t colour) {
    if (colour > COLOUR_INVERT || y1 > y2) return;
    const int left_byte = uint16_t(x1) >> 3;
    const int right_byte = uint16_t(x2) >> 3;
    const int span = right_byte - left_byte;  // bytes after the left one
    if (span < 0) return;
    const uint8_t keep_left = uint8_t(~(0xFF >> (x1 & 7)));
    const uint8_t keep_right = uint8_t(0xFF >> ((x2 & 7) + 1));
    uint8_t run_left = uint8_t(~keep_left), run_right = uint8_t(~keep_right);
    if (span == 0) run_left = run_right = uint8_t(~(keep_left | keep_right));
    const RunBytes ends[2] = {colour_run(colour, 0).ends, colour_run(colour, 1).ends};
    const RunBytes middle[2] = {colour_run(colour, 0).middle, colour_run(colour, 1).middle};
    const bool flip = ends[0].flip;
    BackPlanes planes(d);
    for (int y = y1; y <= y2; ++y) {
        const uint16_t row = grey_offset(0, int16_t(y));
        const RunEnds run{uint16_t(row - left_byte), uint16_t(row - right_byte), span, run_left,
                          run_right};
        const int parity = y & 1;
        if (flip) {
            put_run<true>(planes, run, ends[parity], middle[parity]);
        } else {
            put_run<false>(planes, run, ends[parity], middle[parity]);
        }
    }
}

}  // namespace

void scr_hline(Device& d, int16_t x1, int16_t x2, int16_t y, int16_t colour) {
    if (colour > COLOUR_INVERT) return;
    const uint16_t row = grey_offset(0, y);
    const int left_byte = uint16_t(x1) >> 3;
    const int right_byte = uint16_t(x2) >> 3;
    const int span = right_byte - left_byte;  // bytes after the left one
    if (span < 0) return;
    const uint8_t keep_left = uint8_t(~(0xFF >> (x1 & 7)));
    const uint8_t keep_right = uint8_t(0xFF >> ((x2 & 7) + 1));
    uint8_t run_left = uint8_t(~keep_left), run_right = uint8_t(~keep_right);
    if (span == 0) run_left = run_right = uint8_t(~(keep_left | keep_right));
    const ColourRun& bytes = colour_run(colour, y);
    const RunEnds run{uint16_t(row - left_byte), uint16_t(row - right_byte), span, run_left,
                      run_right};
    BackPlanes planes(d);
    if (bytes.ends.flip) {
        put_run<true>(planes, run, bytes.ends, bytes.middle);
    } else {
        put_run<false>(planes, run, bytes.ends, bytes.middle);
    }
}

void scr_hline_rows(Device& d, int16_t x1, int16_t x2, int16_t y1, int16_t y2, int16_t colour) {
    hline_rows(d, x1, x2, y1, y2, colour);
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
