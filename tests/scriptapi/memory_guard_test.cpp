// Every function of g called with hostile arguments, in both display modes: no byte of
// device memory may change outside the screen pages and what the function owns.
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "api_fixture.h"
#include "devlib/font.h"
#include "devlib/keys.h"
#include "devlib/screen_map.h"
#include "launcher/store.h"
#include "platform/memory/device_map.h"

namespace scriptapi::testing {
namespace {

using S = std::string;

struct Region {
    uint32_t first;
    uint32_t end;  // one past the last byte
};

constexpr uint32_t BIOS_DATA = 0x400;
// Memory any call may change: the screen pages, the cursor bytes the console keeps, the
// timer's tick count during halts, the contrast byte, and the frame vector a mode change
// replaces.
const std::vector<Region> ALWAYS_OWNED = {
    {devlib::SCREEN_LINEAR, devlib::SCREEN_LINEAR + devlib::PAGE_COUNT* devlib::PAGE_BYTES},
    {BIOS_DATA + platform::BIOS_CURSOR_COLUMN_OFF, BIOS_DATA + platform::BIOS_CURSOR_ROW_OFF + 1},
    {BIOS_DATA + platform::BIOS_TICK_COUNT_OFF, BIOS_DATA + platform::BIOS_TICK_COUNT_OFF + 4},
    {BIOS_DATA + platform::BIOS_CONTRAST_OFF, BIOS_DATA + platform::BIOS_CONTRAST_OFF + 1},
    {4u * platform::VECTOR_FRAME_A, 4u * platform::VECTOR_FRAME_A + 4},
};

const Value HOSTILE[] = {
    0.0,
    -1.0,
    1.0,
    6.0,
    7.0,
    8.0,
    21.0,
    22.0,
    64.0,
    65.0,
    127.0,
    128.0,
    129.0,
    200.0,
    255.0,
    256.0,
    257.0,
    32767.0,
    -32767.0,
    32768.0,
    -32768.0,
    65535.0,
    1e9,
    -1e9,
    3e9,
    1e30,
    -1e30,
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    0.5,
    -0.5,
    1e-40,
    S("12"),
    S("x"),
    S(""),
    S("0x7fff"),
    S("1e30"),
    S(3000, '\xFF'),
    S(5000, 'A'),
    S("$$$"),
    Table{},
    true,
    false,
    Nil{},
};

// Options of misc and math come first more often, so that every option meets hostile
// further arguments.
const Value OPTIONS[] = {
    S("space"), S("numcalc"), S("curseur"), S("tostr"), S("cont"),
    S("prec"),  S("scrollx"), S("scrolly"), S("map"),   S("exit"),
    S("sin"),   S("ln"),      S("exp"),     S("sqrt"),  S("racine"),
};

class MemoryGuardTest : public ScriptApiTest {
  protected:
    MemoryGuardTest() {
        mem().write_block(platform::linear(devlib::FONT_AREA_SEG, 0), devlib::FONT_TABLE);
        launcher::StoreTableCache table;
        launcher::NearHeap heap;
        launcher::StoreContext s{mem(), table, heap};
        auto create = [&](uint8_t area, const char* name, uint16_t size) {
            launcher::store_update(s, area, name, size, launcher::STORE_CREATE);
            launcher::StorageEntryInfo info{};
            launcher::store_find(s, area, name, &info);
            uint32_t data = platform::linear(info.segment, info.data_offset);
            return std::pair{platform::FarPtr{info.segment, info.data_offset},
                             Region{data, data + info.data_length}};
        };
        // Pictures of a whole page, a short one and a long one; save slots of the usual
        // size, a short one and an absent one.
        const std::pair<const char*, uint16_t> pictures[] = {
            {"PICT1", 1038}, {"PICT2", 300}, {"PICT3", 2000}, {"PICT20", 1038}};
        const int picture_index[] = {0, 1, 2, 19};
        for (int i = 0; i < 4; ++i) {
            auto [slot, data] =
                create(launcher::STORE_PICTURE_AREA, pictures[i].first, pictures[i].second);
            picture_slots[picture_index[i]] = slot;
            picture_data.push_back(data);
        }
        auto [save1, data1] = create(launcher::STORE_FILE_AREA, "~RARIVI1", 1048);
        auto [save3, data3] = create(launcher::STORE_FILE_AREA, "~RARIVI3", 124);
        save_slots = {save1, platform::FarPtr{}, save3};
        save_data = {data1, data3};
        // The first switch to grey mode gives the frame handler its address in ROM.
        set_mode(true);
        set_mode(false);
        // Esc held: number entry ends at once.
        machine.keypad().set_key(devlib::KEY_ESC.column, devlib::KEY_ESC.row, true);
    }

    // Regions the named function may change besides those of every call.
    std::vector<Region> owned_by(const std::string& name) const {
        std::vector<Region> owned = ALWAYS_OWNED;
        if (name == "copypage") {
            owned.push_back({platform::linear(devlib::SAVE_BUFFER0_SEG, 0),
                             platform::linear(devlib::SAVE_BUFFER2_SEG, 0) + devlib::PAGE_BYTES});
        }
        if (name == "print" || name == "inputnum") {
            uint32_t console_buffer = platform::linear(0x1D25, 0);
            owned.push_back({console_buffer, console_buffer + 1001});
        }
        if (name == "picture") owned.insert(owned.end(), picture_data.begin(), picture_data.end());
        if (name == "save") owned.insert(owned.end(), save_data.begin(), save_data.end());
        return owned;
    }

    // The first byte outside the owned regions that differs from the snapshot.
    std::optional<uint32_t> stray_change(const std::vector<uint8_t>& before,
                                         const std::vector<Region>& owned) const {
        auto all = mem_const().all();
        uint32_t at = 0;
        std::vector<Region> sorted = owned;
        std::sort(sorted.begin(), sorted.end(),
                  [](Region a, Region b) { return a.first < b.first; });
        sorted.push_back({platform::ADDRESS_SPACE_BYTES, platform::ADDRESS_SPACE_BYTES});
        for (const Region& r : sorted) {
            if (r.first > at && std::memcmp(&before[at], &all[at], r.first - at) != 0) {
                for (uint32_t i = at; i < r.first; ++i) {
                    if (before[i] != all[i]) return i;
                }
            }
            at = std::max(at, r.end);
        }
        return std::nullopt;
    }
    const platform::Memory& mem_const() const { return machine.memory(); }

    void set_mode(bool grey) { call("setcolor", {grey}); }

    // Calls g[name]; errors and the end of the run are allowed, a stray write is not.
    void guarded_call(const std::string& name, const std::vector<Value>& args) {
        auto all = mem_const().all();
        std::vector<uint8_t> before(all.begin(), all.end());
        try {
            call_error(name.c_str(), args);
        } catch (const HostExit&) {
        }
        std::optional<uint32_t> stray = stray_change(before, owned_by(name));
        if (stray) {
            ADD_FAILURE() << name << " with " << args.size() << " arguments changed byte 0x"
                          << std::hex << *stray << " in " << (mode.mono ? "mono" : "grey")
                          << " mode";
        }
    }

    std::vector<Region> picture_data;
    std::vector<Region> save_data;
};

const char* const FUNCTIONS[] = {
    "letter",  "copypage", "print2", "pixl",     "tstpixel", "setcolor", "ligne", "math",  "random",
    "curseur", "wait",     "fill",   "inputnum", "picture",  "save",     "misc",  "print",
};

TEST_F(MemoryGuardTest, HostileArgumentsChangeOnlyOwnedMemory) {
    std::mt19937 rng(20261222);
    auto pick = [&](const auto& values) {
        return values[std::uniform_int_distribution<size_t>(0, std::size(values) - 1)(rng)];
    };
    for (bool grey : {false, true}) {
        for (const char* name : FUNCTIONS) {
            for (int round = 0; round < 300; ++round) {
                std::vector<Value> args;
                int count = std::uniform_int_distribution<int>(0, 7)(rng);
                for (int i = 0; i < count; ++i) {
                    bool option =
                        i == 0 && (S(name) == "misc" || S(name) == "math") && round % 4 != 0;
                    args.push_back(option ? pick(OPTIONS) : pick(HOSTILE));
                }
                // A wait of 65535 halts is hostile enough once.
                if (S(name) == "wait" && round > 0 && !args.empty() &&
                    std::holds_alternative<double>(args[0]) && std::get<double>(args[0]) < 0) {
                    args[0] = 3.0;
                }
                set_mode(grey);
                guarded_call(name, args);
            }
        }
    }
}

// The calls that reach furthest: text far outside the picture, boxes and lines from
// the near edges, pages just past the last one, picture strings of every length.
TEST_F(MemoryGuardTest, EdgeCasesStayInsideTheScreen) {
    const std::pair<const char*, std::vector<Value>> calls[] = {
        {"print2", {128.0, 64.0, 1.0, S(200, '\xDB')}},
        {"print2", {22.0, 8.0, 1.0, S(300, '\xDB')}},
        {"print2", {-32767.0, -32767.0, 5.0, S(300, '\xDB')}},
        {"print2", {128.0, 64.0, 4.0, S(30, '\xDB')}},
        {"print2", {124.0, 60.0, 3.0, 123456789.0}},
        {"letter", {-32767.0, -32767.0, S(200, 'W')}},
        {"letter", {120.0, 62.0, -2147483520.0}},
        {"letter", {32767.0, 32767.0, S("WWWW")}},
        {"ligne", {0.0, 0.0, -32767.0, -32767.0, 4.0, 5.0}},
        {"ligne", {-1.0, 70.0, 300.0, -5.0, 128.0, -128.0}},
        {"ligne", {1.0, 1.0, 128.0, 64.0, 255.0, 32767.0}},
        {"ligne", {Table{}, Nil{}, S("x"), true, 7.0}},
        {"pixl", {0.0, 0.0, 255.0, 6.0}},
        {"misc", {S("map"), S(1, 'x')}},
        {"misc", {S("map"), S(3071, 'x')}},
        {"misc", {S("map"), 12.0}},
        {"misc", {S("scrollx"), -32767.0, 255.0}},
        {"misc", {S("scrolly"), 32767.0, 5.0}},
        {"picture", {2.0, 6.0, 1.0}},
        {"picture", {2.0, 6.0, 2.0}},
        {"save", {3.0, 0.0, 1e30}},
        {"save", {3.0, 26.0, 1.0}},
    };
    for (bool grey : {false, true}) {
        for (const auto& [name, args] : calls) {
            set_mode(grey);
            guarded_call(name, args);
        }
    }
}

}  // namespace
}  // namespace scriptapi::testing
