// Whole-picture operations: block copies and fills of 1024-byte pages. The screen pages
// lie at fixed addresses well inside memory, so they are copied as host blocks; blocks
// named by a caller's far pointer go through the memory's copy, which wraps at 1 MiB.

#include <cstring>

#include "devlib/screen.h"

namespace devlib {

void scr_refresh(Device& d) {
    platform::Memory& memory = d.mem();
    const platform::Memory& source = memory;
    for (int k = 0; k < 3; ++k)
        std::memcpy(memory.writable(front_plane(k), PAGE_BYTES), source.at(back_plane(k)),
                    PAGE_BYTES);
}

void scr_load(Device& d, std::span<const uint8_t, GREY_PICTURE_BYTES> picture) {
    for (int k = 0; k < 3; ++k)
        std::memcpy(d.mem().writable(back_plane(k), PAGE_BYTES), picture.data() + PAGE_BYTES * k,
                    PAGE_BYTES);
}

void scr_load(Device& d, platform::FarPtr picture) {
    const uint32_t source = picture.linear();
    for (int k = 0; k < 3; ++k) d.mem().copy(back_plane(k), source + PAGE_BYTES * k, PAGE_BYTES);
}

void scr_clearpage(Device& d, int16_t page) {
    d.mem().fill(page_linear(page), PAGE_BYTES, 0);
}

void scr_copy1k(Device& d, platform::FarPtr destination, platform::FarPtr source) {
    d.mem().copy(destination.linear(), source.linear(), PAGE_BYTES);
}

void scr_copypage(Device& d, int16_t source_page, int16_t destination_page) {
    d.mem().copy(page_linear(destination_page), page_linear(source_page), PAGE_BYTES);
}

void scr_saveplanes(Device& d, const PlaneSaves& saves) {
    if (saves.own) {
        for (int k = 0; k < 3; ++k) d.mem().read_block(back_plane(k), (*saves.own)[k]);
        return;
    }
    for (int k = 0; k < 3; ++k)
        scr_copy1k(d, saves.buffers[k], platform::FarPtr::from_linear(back_plane(k)));
}

void scr_restoreplanes(Device& d, const PlaneSaves& saves) {
    if (saves.own) {
        for (int k = 0; k < 3; ++k) d.mem().write_block(back_plane(k), (*saves.own)[k]);
        return;
    }
    for (int k = 0; k < 3; ++k)
        scr_copy1k(d, platform::FarPtr::from_linear(back_plane(k)), saves.buffers[k]);
}

}  // namespace devlib
