#pragma once
// Host-side editing of a machine's file store, for tools and tests: the same store
// routines the launcher runs, on the machine's memory, so an edit leaves the store
// exactly as the launcher would. With a machine whose settings name a store image,
// machine.store().write_back() then keeps the edit:
//
//     platform::Machine machine({.store_image = "device.store"});
//     launcher::StoreEditor(machine).put(1, "MYLCGAME", chunk);
//     machine.store().write_back();

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/store.h"
#include "platform/machine/program_bus.h"

namespace launcher {

struct StoreEntryListing {
    std::string name;  // up to the first 0 of the 8 name bytes
    uint16_t size;     // whole entry, header and trailer included
    uint16_t data_length;
    uint32_t address;  // linear address of the entry start
};

class StoreEditor {
  public:
    explicit StoreEditor(platform::ProgramBus bus)
        : memory_(bus.memory()), context_{memory_, table_, heap_} {}

    // Entries of an area (0..16) in store order.
    std::vector<StoreEntryListing> list(uint8_t area);
    // Creates the entry, or resizes an existing one, and writes the given data into it.
    // STORE_OK, STORE_REFUSED (name not 1..8 characters, area not 1..15, data too long
    // for an entry) or STORE_NO_ROOM.
    int16_t put(uint8_t area, std::string_view name, std::span<const uint8_t> data);
    int16_t remove(uint8_t area, std::string_view name);
    std::optional<std::vector<uint8_t>> read(uint8_t area, std::string_view name);
    // The numbers of save slot 1..3 ("~RARIVI1".."~RARIVI3"): one float per 4 data bytes.
    std::optional<std::vector<float>> save_slot_numbers(int slot);

    StoreContext& context() { return context_; }

  private:
    platform::Memory& memory_;
    StoreTableCache table_;
    NearHeap heap_;
    StoreContext context_;
};

}  // namespace launcher
