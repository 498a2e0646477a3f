#include "devlib/fills.h"

#include <cstring>

#include "devlib/lines.h"
#include "devlib/planes.h"

namespace devlib {
namespace {

void fill_plane(BackPlanes& planes, int k, uint8_t value) {
    std::memset(planes.plane(k), value, PAGE_BYTES);
}

// Rows in memory order start at row 63; the pattern turns over one pixel per row, so
// odd rows take `row63` and even rows its complement.
void fill_plane_dithered(BackPlanes& planes, int k, uint8_t row63) {
    uint8_t* p = planes.plane(k);
    for (uint32_t r = 0; r < PAGE_BYTES / GREY_ROW_BYTES; ++r, p += GREY_ROW_BYTES) {
        std::memset(p, (r & 1) ? uint8_t(~row63) : row63, GREY_ROW_BYTES);
    }
}

}  // namespace

void scr_fill_c0(Device& d) {
    BackPlanes planes(d);
    for (int k = 0; k < PLANE_COUNT; ++k) fill_plane(planes, k, 0x00);
}

void scr_fill_c1(Device& d) {
    BackPlanes planes(d);
    fill_plane_dithered(planes, 0, 0xAA);
    fill_plane(planes, 1, 0x00);
    fill_plane_dithered(planes, 2, 0x55);
}

void scr_fill_c2(Device& d) {
    BackPlanes planes(d);
    fill_plane_dithered(planes, 0, 0xAA);
    fill_plane_dithered(planes, 1, 0x55);
    fill_plane_dithered(planes, 2, 0xAA);
}

void scr_fill_c3(Device& d) {
    BackPlanes planes(d);
    fill_plane_dithered(planes, 0, 0xAA);
    fill_plane(planes, 1, 0xFF);
    fill_plane_dithered(planes, 2, 0x55);
}

void scr_fill_c4(Device& d) {
    BackPlanes planes(d);
    for (int k = 0; k < PLANE_COUNT; ++k) fill_plane(planes, k, 0xFF);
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
        int16_t run_colour = int8_t(colour);
        for (int y = y1; y <= y2; ++y) scr_hline(d, x1, x2, int16_t(y), run_colour);
    }
}

}  // namespace devlib
