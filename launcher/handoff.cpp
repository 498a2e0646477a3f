// The hand-off: save slots made to exist first (creating an entry moves everything
// behind it, pictures included), then the chosen script, the LaunchBlock and the slot
// pointers, all describing the store as the interpreter will find it.

#include "devlib/dos_calls.h"
#include "devlib/screen.h"
#include "launcher/launcher.h"
#include "launcher/run_program.h"

namespace launcher {

namespace {

constexpr uint32_t NOT_FOUND_DELAY = 2000;

uint32_t block(uint16_t offset) {
    return platform::linear(devlib::LAUNCH_BLOCK_SEG, offset);
}

void write_slot(platform::Memory& mem, uint16_t offset, FarPtr p) {
    mem.write16(block(offset), p.seg);  // segment word first
    mem.write16(block(offset + 2), p.off);
}

// The slot pointer of a file-area entry, or 0, 0 when it is missing.
FarPtr find_slot(LauncherContext& l, uint8_t area, const char* name) {
    StorageEntryInfo info{};
    if (store_find(l.store, area, name, &info) == STORE_NOT_FOUND) return FarPtr{0, 0};
    return slot_pointer(info,
                        area == STORE_FILE_AREA ? FILE_ENTRY_HEADER_BYTES : ENTRY_HEADER_BYTES);
}

}  // namespace

FarPtr slot_pointer(const StorageEntryInfo& info, uint16_t header_bytes) {
    uint16_t segment = uint16_t(info.segment + header_bytes / 16);
    uint16_t offset = uint16_t(info.offset + header_bytes % 16);
    while (offset > 16) {
        offset -= 16;
        ++segment;
    }
    return FarPtr{segment, offset};
}

void create_save_slots(LauncherContext& l) {
    // A slot that cannot be created (the store is full) is published as absent.
    for (int s = 0; s < SAVE_SLOT_COUNT; ++s) {
        const auto name = save_slot_name(s);
        StorageEntryInfo info{};
        if (store_find(l.store, STORE_FILE_AREA, name.data(), &info) == STORE_NOT_FOUND)
            store_update(l.store, STORE_FILE_AREA, name.data(), SAVE_SLOT_SIZE, STORE_CREATE);
    }
}

void publish_slots(LauncherContext& l) {
    platform::Memory& mem = l.bus.memory();
    for (int k = 0; k < PICTURE_SLOT_COUNT; ++k)
        write_slot(mem, uint16_t(devlib::LAUNCH_PICTURE_SLOTS_OFF + devlib::SLOT_POINTER_BYTES * k),
                   find_slot(l, STORE_PICTURE_AREA, picture_name(k).data()));
    // Unlike a found entry's, a missing slot's pointer is 0, 0: never an address outside
    // a save slot's data.
    for (int s = 0; s < SAVE_SLOT_COUNT; ++s)
        write_slot(mem, uint16_t(devlib::LAUNCH_SAVE_SLOTS_OFF + devlib::SLOT_POINTER_BYTES * s),
                   find_slot(l, STORE_FILE_AREA, save_slot_name(s).data()));
}

void launch(LauncherContext& l) {
    LauncherState& s = l.state;
    platform::Memory& mem = l.bus.memory();
    devlib::scr_setmode(l.device, 0);
    create_save_slots(l);

    const char* name = s.lookup_names[size_t(s.menu_top + s.menu_selection - 1)].data();
    StorageEntryInfo info{};
    if (store_find(l.store, STORE_FILE_AREA, name, &info) == STORE_NOT_FOUND) {
        devlib::scr_clearpage(l.device, 0);
        console_home(l);
        console_write(l, std::string(name) + " not found. Exit");
        busy_delay(l, NOT_FOUND_DELAY);
        devlib::dos_exit(l.bus, 1);
    }
    const FarPtr chunk = slot_pointer(info, FILE_ENTRY_HEADER_BYTES);

    devlib::scr_clearpage(l.device, 1);
    devlib::scr_clearpage(l.device, 0);
    console_home(l);
    console_write(l, "execution:");
    mem.write16(block(devlib::LAUNCH_MARKER_OFF), devlib::LAUNCH_MARKER);
    mem.write16(block(devlib::LAUNCH_CHUNK_SEGMENT_OFF), chunk.seg);
    mem.write16(block(devlib::LAUNCH_CHUNK_OFFSET_OFF), chunk.off);
    mem.write16(block(devlib::LAUNCH_CHUNK_LENGTH_OFF), info.data_length);
    publish_slots(l);
    run_program(l.bus, s.interpreter_path.data());
}

}  // namespace launcher
