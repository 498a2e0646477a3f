#pragma once
// Grey-mode addressing shared by the drawing routines. The back picture is three
// planes in the grey layout of platform/layout/screen.h: the plane-0 byte of pixel
// (x, y) is grey_offset(x, y) bytes into back plane 0, planes 1 and 2 lie one and two
// plane strides further on, and pixel_mask(x) is the pixel's bit.
//
// Offsets are computed in 16 bits, as the device computes them, and indexed from the
// start of back plane 0. Even a wild coordinate then lands at most 0xFFFF + 2 plane
// strides past back plane 0, well inside device memory, so these fast paths can never
// leave the memory array.

#include <cstdint>

#include "devlib/colours.h"
#include "devlib/device.h"
#include "devlib/screen_map.h"

namespace devlib {

static_assert(BACK_PLANE0 + 0xFFFFu + 2 * PLANE_STRIDE + 2 <= platform::ADDRESS_SPACE_BYTES,
              "a 16-bit offset from back plane 0 stays inside device memory");

// Offset of the plane-0 byte of (x, y) from back plane 0, and the pixel's bit.
using platform::grey_offset;
using platform::pixel_mask;

// A pixel is odd when (x & 1) differs from (y & 1); the device takes bit 0 of
// (x & 7) + (y & 0xFF), which is the same thing.
constexpr bool is_odd_pixel(int16_t x, int16_t y) {
    return (((x & 7) + (y & 0xFF)) & 1) != 0;
}

// Row pattern of the odd pixels of row y: 0xAA on odd rows, 0x55 on even ones.
constexpr uint8_t odd_pattern(int16_t y) {
    return (y & 1) ? 0xAA : 0x55;
}

// The three back planes as one byte array indexed by plane-0 offset. A wild offset
// reaches up to 64 KiB past them, so taking the planes counts as a write anywhere; the
// object lives only for one drawing call, which never halts.
class BackPlanes {
  public:
    explicit BackPlanes(Device& d) : base_(d.mem().at(BACK_PLANE0)) {}

    uint8_t* plane(int k) { return base_ + PLANE_STRIDE * uint32_t(k); }
    uint8_t& at(int k, uint16_t offset) { return base_[offset + PLANE_STRIDE * uint32_t(k)]; }

  private:
    uint8_t* base_;
};

// Runs of whole bytes [start, start + count) of one plane, with the offset wrapping at
// 16 bits as the device's would; fn(bytes, n) gets each unbroken piece.
template <typename Fn>
void for_each_piece(uint8_t* plane, uint16_t start, uint32_t count, Fn fn) {
    uint32_t first = count;
    if (start + count > 0x10000u) first = 0x10000u - start;
    fn(plane + start, first);
    if (first < count) fn(plane, count - first);
}

// The bits of one pixel in the three planes.
struct PlaneBits {
    uint8_t p0, p1, p2;
};

// Phase A of the colour codes 0..4 (the dither table); phase B swaps the two columns.
struct PhasePair {
    PlaneBits odd, even;
};
constexpr PhasePair PHASE_A[5] = {
    // code         odd pixel    even pixel
    /* 0 white  */ {{0, 0, 0}, {0, 0, 0}},
    /* 1 light  */ {{1, 0, 0}, {0, 0, 1}},
    /* 2 mid    */ {{1, 0, 1}, {0, 1, 0}},
    /* 3 dark   */ {{1, 1, 0}, {0, 1, 1}},
    /* 4 black  */ {{1, 1, 1}, {1, 1, 1}},
};

// Writes bits into the masked position of the three planes.
inline void put_bits(BackPlanes& planes, uint16_t offset, uint8_t mask, PlaneBits bits) {
    uint8_t& b0 = planes.at(0, offset);
    uint8_t& b1 = planes.at(1, offset);
    uint8_t& b2 = planes.at(2, offset);
    uint8_t keep = uint8_t(~mask);
    b0 = uint8_t((b0 & keep) | (mask & -bits.p0));
    b1 = uint8_t((b1 & keep) | (mask & -bits.p1));
    b2 = uint8_t((b2 & keep) | (mask & -bits.p2));
}
inline void flip_bits(BackPlanes& planes, uint16_t offset, uint8_t mask) {
    planes.at(0, offset) ^= mask;
    planes.at(1, offset) ^= mask;
    planes.at(2, offset) ^= mask;
}

}  // namespace devlib
