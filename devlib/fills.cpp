#include "devlib/fills.h"

#include <cstring>

#include "devlib/lines.h"
#include "devlib/planes.h"

namespace devlib {
namespace {

uint8_t plane_bit(PlaneBits bits, int k) {
    return k == 0 ? bits.p0 : k == 1 ? bits.p1 : bits.p2;
}

// A whole-screen fill with a colour code uses phase A of the dither table. Each plane
// takes the code's odd-pixel bit on the odd pixels of every row and its even-pixel bit
// on the others; a plane whose two bits agree is one solid value.
void fill_code(Device& d, uint8_t code) {
    BackPlanes planes(d);
    const PhasePair& pair = PHASE_A[code];
    for (int k = 0; k < PLANE_COUNT; ++k) {
        const uint8_t odd_bit = plane_bit(pair.odd, k);
        const uint8_t even_bit = plane_bit(pair.even, k);
        uint8_t* p = planes.plane(k);
        if (odd_bit == even_bit) {
            std::memset(p, odd_bit ? 0xFF : 0x00, PAGE_BYTES);
            continue;
        }
        // Rows in memory order start at the bottom row and go up.
        for (int16_t y = SCREEN_HEIGHT - 1; y >= 0; --y, p += GREY_ROW_BYTES) {
            const uint8_t odd = odd_pattern(y);
            std::memset(p, odd_bit ? odd : uint8_t(~odd), GREY_ROW_BYTES);
        }
    }
}

}  // namespace

void scr_fill_c0(Device& d) {
    fill_code(d, COLOUR_WHITE);
}
void scr_fill_c1(Device& d) {
    fill_code(d, COLOUR_LIGHT_GREY);
}
void scr_fill_c2(Device& d) {
    fill_code(d, COLOUR_MID_GREY);
}
void scr_fill_c3(Device& d) {
    fill_code(d, COLOUR_DARK_GREY);
}
void scr_fill_c4(Device& d) {
    fill_code(d, COLOUR_BLACK);
}

void scr_fill_c5(Device& d) {
    BackPlanes planes(d);
    for (int k = 0; k < PLANE_COUNT; ++k) {
        uint8_t* p = planes.plane(k);
        for (uint32_t i = 0; i < PAGE_BYTES; ++i) p[i] = uint8_t(~p[i]);
    }
}

void scr_fill(Device& d, uint16_t colour) {
    switch (uint8_t(colour)) {
        case COLOUR_WHITE:
            scr_fill_c0(d);
            break;
        case COLOUR_LIGHT_GREY:
            scr_fill_c1(d);
            break;
        case COLOUR_MID_GREY:
            scr_fill_c2(d);
            break;
        case COLOUR_DARK_GREY:
            scr_fill_c3(d);
            break;
        case COLOUR_BLACK:
            scr_fill_c4(d);
            break;
        case COLOUR_INVERT:
            scr_fill_c5(d);
            break;
        default:
            break;
    }
}

void scr_box(Device& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
    if (int16_t(y2 - y1) >> 2 >= int16_t(x2 - x1)) {
        for (int x = x1; x <= x2; ++x) scr_vline(d, int16_t(x), y1, y2, uint16_t(colour));
    } else {
        scr_hline_rows(d, x1, x2, y1, y2, int8_t(colour));
    }
}

}  // namespace devlib
