// A store image file as `nimbaro store` and `nimbaro boot` read it, then the launcher's
// store routines on the store it holds: list, get, put (add, add-picture), remove, the
// save slots, the launcher's own set-up and menu. An image is refused whole or installed;
// on an installed store every change leaves a store that can be written back and read
// again as it was.
//
// Input: the image (its length follows from the used-byte count of its header), then
// operation bytes; without any, a fixed round of every routine runs. The image's
// CRC-32 is set right first, so the mutations reach the checks behind it.
#include <zlib.h>

#include <set>
#include <string>
#include <vector>

#include "app/keys/device_keys.h"
#include "app/run/device_programs.h"
#include "fuzz/device_run.h"
#include "fuzz/fuzz_targets.h"
#include "launcher/launcher_map.h"
#include "launcher/store.h"
#include "launcher/store_editor.h"
#include "platform/store/store_image.h"

namespace fuzz {

namespace {

constexpr size_t IMAGE_USED_LENGTH_AT = 16;
constexpr size_t IMAGE_FIXED_BYTES = 8 + 2 + 2 + 4 + 4 + platform::STORE_TABLE_BYTES + 4;
constexpr size_t IMAGE_CRC_BYTES = 4;

// The operation bytes, read one at a time; past their end every byte reads 0.
struct Operations {
    FuzzInput bytes;
    size_t at = 0;
    bool done() const { return at >= bytes.size(); }
    uint8_t next() { return at < bytes.size() ? bytes[at++] : 0; }
    uint16_t next16() { return uint16_t(next() | (next() << 8)); }
};

uint32_t get32(const uint8_t* p) {
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The image with its checksum made to match, and the operation bytes behind it.
std::vector<uint8_t> image_with_crc(FuzzInput input, FuzzInput& operations) {
    std::vector<uint8_t> image(input.begin(), input.end());
    operations = {};
    if (input.size() < IMAGE_USED_LENGTH_AT + 4) return image;
    const uint64_t length = IMAGE_FIXED_BYTES + uint64_t(get32(&input[IMAGE_USED_LENGTH_AT]));
    if (length > input.size()) return image;
    image.resize(size_t(length));
    operations = input.subspan(size_t(length));
    const size_t covered = image.size() - IMAGE_CRC_BYTES;
    const uint32_t crc = uint32_t(crc32(crc32(0L, Z_NULL, 0), image.data(), uInt(covered)));
    for (size_t i = 0; i < IMAGE_CRC_BYTES; ++i) image[covered + i] = uint8_t(crc >> (8 * i));
    return image;
}

class StoreRound {
  public:
    explicit StoreRound(std::unique_ptr<platform::Machine> machine)
        : machine_(std::move(machine)), editor_(*machine_) {}

    // Every entry listed is found and read at its listed length, but for what find
    // rightly passes over: the system area 0, an empty name, a name met before in the
    // area (find stops at the first).
    void list(uint8_t area) {
        std::set<std::string> seen;
        for (const launcher::StoreEntryListing& e : editor_.list(area)) {
            if (area == 0 || e.name.empty() || !seen.insert(e.name).second) continue;
            const auto data = editor_.read(area, e.name);
            const std::string where = " (area " + std::to_string(area) + ", \"" + e.name + "\")";
            if (!data) throw FuzzFinding("a listed entry that cannot be read" + where);
            if (data->size() != e.data_length)
                throw FuzzFinding("an entry read at another length" + where);
        }
    }
    // The name of the n-th entry of the area, or one made of the next bytes (1..9 of
    // them, so some are too long or hold a zero).
    std::string name(uint8_t area, Operations& ops) {
        const uint8_t pick = ops.next();
        if (pick < 0x80) {
            const auto entries = editor_.list(area);
            if (!entries.empty()) return entries[pick % entries.size()].name;
        }
        std::string made(size_t(1 + pick % 9), '\0');
        for (char& c : made) c = char(ops.next());
        return made;
    }
    void get(uint8_t area, const std::string& name) { (void)editor_.read(area, name); }
    void put(uint8_t area, const std::string& name, size_t length, uint8_t fill) {
        const std::vector<uint8_t> data(length, fill);
        const int16_t result = editor_.put(area, name, data);
        changed();
        if (result == launcher::STORE_OK)
            fuzz_check(editor_.read(area, name) == data, "an entry put that reads back otherwise");
    }
    void remove(uint8_t area, const std::string& name) {
        const int16_t result = editor_.remove(area, name);
        changed();
        if (result == launcher::STORE_OK)
            fuzz_check(!editor_.read(area, name), "an entry removed that is still found");
    }
    void add_picture(int index, uint8_t fill) {
        put(launcher::STORE_PICTURE_AREA, launcher::picture_name(index % 20).data(), 1024, fill);
    }
    void saves(int slot) { (void)editor_.save_slot_numbers(slot); }
    // The launcher's work-file set-up, save slots and hand-off for a script; the exec
    // finds no interpreter here and fails as on a device without the file.
    void launch(const std::string& name) {
        run_until_done(*machine_, app::make_direct_launch(name), app::launcher_argv());
        changed();
    }
    // The launcher with its menu: some keys, then Esc.
    void boot(Operations& ops) {
        static constexpr std::array<uint8_t, 4> MENU_KEYS = {38, 39, 5, 6};  // down, up, confirm, 1
        uint64_t at_ms = 3000;
        const int presses = ops.next() % 4;
        for (int i = 0; i < presses; ++i) {
            tap(MENU_KEYS[ops.next() % MENU_KEYS.size()], at_ms);
            at_ms += 300;
        }
        tap(36, at_ms);  // Esc
        run_until_done(*machine_, app::make_launcher(), app::launcher_argv());
        changed();
    }

  private:
    void tap(int numbered_key, uint64_t at_ms) {
        const app::MatrixKey k = app::numbered_key(numbered_key);
        const uint64_t now = machine_->clock().now_ns();
        machine_->keypad().schedule({now + at_ms * 1'000'000, k.column, k.row, true});
        machine_->keypad().schedule({now + (at_ms + 100) * 1'000'000, k.column, k.row, false});
    }
    // What the store routines leave must be a store the image file can hold and give back.
    void changed() {
        check_store_sound(*machine_);
        const platform::StoreImage now = machine_->store().capture();
        const platform::StoreImage again =
            platform::decode_store_image(platform::encode_store_image(now), "written.store");
        fuzz_check(again == now, "a store that reads back otherwise from its image");
    }

    std::unique_ptr<platform::Machine> machine_;
    launcher::StoreEditor editor_;
};

void run_operations(StoreRound& store, Operations ops) {
    while (!ops.done()) {
        const uint8_t op = ops.next();
        const uint8_t area = uint8_t(ops.next() % platform::STORE_AREA_COUNT);
        switch (op % 8) {
            case 0:
                store.list(area);
                break;
            case 1:
                store.get(area, store.name(area, ops));
                break;
            case 2: {
                const std::string name = store.name(area, ops);
                store.put(area, name, ops.next16(), ops.next());
                break;
            }
            case 3:
                store.remove(area, store.name(area, ops));
                break;
            case 4:
                store.add_picture(ops.next(), ops.next());
                break;
            case 5:
                store.saves(ops.next() % 5);
                break;
            case 6:
                store.launch(store.name(launcher::STORE_FILE_AREA, ops));
                break;
            case 7:
                store.boot(ops);
                break;
        }
    }
}

// Without operation bytes: every routine once, on every area.
void run_every_routine(StoreRound& store) {
    for (uint8_t area = 0; area < platform::STORE_AREA_COUNT; ++area) store.list(area);
    for (int slot = 0; slot <= 4; ++slot) store.saves(slot);
    store.add_picture(0, 0x5A);
    store.put(launcher::STORE_FILE_AREA, "FUZZLC", 100, 0x1B);
    store.put(launcher::STORE_FILE_AREA, "FUZZLC", 4000, 0x1B);
    store.remove(launcher::STORE_FILE_AREA, "FUZZLC");
    store.put(15, "LAST", 10, 1);
    store.launch("FUZZLC");
}

}  // namespace

void fuzz_store_image(FuzzInput input) {
    FuzzInput operations;
    const std::vector<uint8_t> bytes = image_with_crc(input, operations);
    std::unique_ptr<platform::Machine> machine = fuzz_machine();
    try {
        machine->store().install(platform::decode_store_image(bytes, "fuzz.store"));
    } catch (const platform::StoreImageError& e) {
        fuzz_check(std::string(e.what()).starts_with("fuzz.store: "),
                   "a refused image whose message does not name the file");
        return;
    }
    StoreRound store(std::move(machine));
    if (operations.empty())
        run_every_routine(store);
    else
        run_operations(store, Operations{operations});
}

}  // namespace fuzz
