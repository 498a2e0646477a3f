#pragma once
// Moving the whole grey back picture: rotations of every row by 0..7 pixels, rows moved
// down or up with wrap-around, and the two scrolls built on them that can paint the
// uncovered edge.

#include <cstdint>

#include "devlib/device.h"

namespace devlib {

// Every row of the three back planes rotated k pixels left or right (k 0..7; only its
// low three bits are used). Pixels leaving one edge come in at the other.
void scr_rotleft(Device& d, uint16_t k);
void scr_rotright(Device& d, uint16_t k);

// The picture moved k rows down or up, rows leaving one edge coming in at the other.
void scr_rowsdown(Device& d, uint16_t k);
void scr_rowsup(Device& d, uint16_t k);

// Grey mode only (nothing in mono mode). The sign of n gives the direction (negative:
// left or up), its low three bits the distance, so 8 scrolls nowhere and 9 by one.
// With colour 0..5 the uncovered columns or rows are painted with it; above 5 they keep
// the pixels that wrapped round, which makes the scroll a rotation.
void scr_scrollx(Device& d, int8_t n, uint8_t colour);
void scr_scrolly(Device& d, int8_t n, uint8_t colour);

}  // namespace devlib
