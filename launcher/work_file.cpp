// The work file "  DIZURO": made when missing, checked to lie first in the file area at
// the address both programs expect, and given the font.

#include "devlib/dos_calls.h"
#include "devlib/font.h"
#include "devlib/keys.h"
#include "devlib/screen.h"
#include "launcher/launcher.h"

namespace launcher {

namespace {

constexpr uint16_t PLACEMENT_WAIT_HALTS = 150;
constexpr char PLACEMENT_WARNING[] =
    "RAROVIZ n'est pas \xE0 la bonne place:1er. une erreur peut survenir.\n"
    " quittage (sauf si f1) ...";

bool overlaps(uint32_t start, uint32_t end, uint32_t other_start, uint32_t other_end) {
    return start < other_end && other_start < end;
}

// Shown when the work file is not where the fixed buffers expect it, or too short to hold
// them; ends the process unless F1 is held after the wait and going on cannot harm
// stored data.
void placement_warning(LauncherContext& l) {
    devlib::scr_setmode(l.device, 0);
    devlib::scr_clearpage(l.device, 0);
    console_home(l);
    console_write(l, PLACEMENT_WARNING);
    for (uint16_t i = 0; i < PLACEMENT_WAIT_HALTS; ++i) l.bus.hlt();
    const bool f1 = devlib::kbd_key(l.device, devlib::KEY_F1.column, devlib::KEY_F1.row) != 0;
    if (!f1 || !fixed_buffers_harmless(l)) devlib::dos_exit(l.bus, 1);
    devlib::scr_setmode(l.device, 1);
}

}  // namespace

bool work_file_placed(LauncherContext& l) {
    // The letters of the work file's name that fall on 0x1C21:0000 and 0x1C21:0001 when
    // its entry starts at 0x1C20A.
    const uint32_t check = devlib::WORK_FILE_CHECK_LINEAR;
    const platform::Memory& mem = l.bus.memory();
    return mem.read8(check) == uint8_t(devlib::WORK_FILE_CHECK_LETTERS[0]) ||
           mem.read8(check + 1) == uint8_t(devlib::WORK_FILE_CHECK_LETTERS[1]);
}

// The font area and the interpreter's buffers lie at fixed addresses. When the work file
// is elsewhere, or too short, they may hold other entries: writing there is harmless
// only when the whole range lies inside the work file's own data, or outside the used
// part of the store and its table (free memory, which an entry made later gets cleared).
bool fixed_buffers_harmless(LauncherContext& l) {
    StorageEntryInfo info{};
    // An entry shorter than its header and trailer (a damaged store) has no data at all.
    if (store_find(l.store, STORE_FILE_AREA, WORK_FILE_NAME, &info) != STORE_NOT_FOUND &&
        info.size >= FILE_ENTRY_HEADER_BYTES + ENTRY_TRAILER_BYTES) {
        const uint32_t data = far_to_linear(info.data_offset, info.segment);
        if (data <= FIXED_BUFFERS_START && FIXED_BUFFERS_END <= data + info.data_length)
            return true;
    }
    const uint32_t used_start = far_to_linear(store_area_start(l.store, platform::OS_AREA));
    const uint32_t used_end = store_first_free(l.store);
    const uint32_t table = store_table_linear(l.store);
    return !overlaps(FIXED_BUFFERS_START, FIXED_BUFFERS_END, used_start, used_end) &&
           !overlaps(FIXED_BUFFERS_START, FIXED_BUFFERS_END, table,
                     table + platform::STORE_TABLE_BYTES);
}

void copy_font(LauncherContext& l) {
    platform::Memory& mem = l.bus.memory();
    for (int c = devlib::FONT_FIRST_CODE; c <= devlib::FONT_LAST_CODE; ++c) {
        const uint32_t glyph = devlib::FONT_GLYPH_BYTES * uint32_t(c - devlib::FONT_FIRST_CODE);
        for (uint32_t i = 0; i < devlib::FONT_GLYPH_BYTES; ++i)
            mem.write8(platform::linear(devlib::FONT_AREA_SEG, uint16_t(glyph + i)),
                       devlib::FONT_TABLE[glyph + i]);
    }
}

void set_up_work_file(LauncherContext& l) {
    // An existing work file is used whatever its size; a failed creation shows in the
    // placement check. The name letters alone pass a work file too short for the fixed
    // buffers, or another first entry that shares one letter with it ("  DIARY"): the
    // font is written only where it can harm no stored data, else the placement is
    // refused as for a work file out of place.
    StorageEntryInfo info{};
    if (store_find(l.store, STORE_FILE_AREA, WORK_FILE_NAME, &info) == STORE_NOT_FOUND)
        store_update(l.store, STORE_FILE_AREA, WORK_FILE_NAME, WORK_FILE_SIZE, STORE_CREATE);
    if (!work_file_placed(l) || !fixed_buffers_harmless(l)) placement_warning(l);
    copy_font(l);
}

}  // namespace launcher
