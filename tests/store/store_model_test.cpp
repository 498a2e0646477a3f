// Long random sequences of store changes against a plain model of the store: after
// every call the store in memory must be exactly what the model says, and consistent.

#include <map>
#include <random>

#include "platform/store/store_image.h"
#include "tests/store/store_fixture.h"

namespace store_test {
namespace {

using namespace launcher;

// The size is that of the whole entry, overhead included, as the store counts it; data holds just
// the bytes a read gives back.
struct ModelEntry {
    uint16_t size;
    std::vector<uint8_t> data;
};
// area -> name -> entry; std::map keeps names in byte order, as the store does.
using Model = std::map<uint8_t, std::map<std::string, ModelEntry>>;

// Bytes an entry takes besides its data. An entry of 100 bytes thus carries 76 of data in area 1
// and 86 elsewhere.
uint32_t overhead(uint8_t area) {
    return area == 1 ? 24u : 14u;
}

struct StoreModel : StoreFixture {
    Model model;
    // The fixed seed makes a failing step come back on the next run with the same standard
    // library. Adding or removing a call to pick or random changes everything drawn after it.
    std::mt19937 random{20240611};

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

    // A small pool makes names repeat, so resizing and deleting often find an entry. It mixes
    // prefixes, blanks, tildes, both cases and a byte above 0x7F to test name order. No name is
    // longer than 8 characters, and fill_data relies on that, because it looks up the full name
    // while expect stores the first 8.
    std::string random_name() {
        static const char* const pool[] = {
            "A",      "AB",    "ABC", "B",        "  DIZURO", "~RARIVI1", "~RARIVI2", "PICT1",
            "PICT10", "PICT2", "Z",   "MYLCGAME", "mylcgame", "LCX",      "\xE0T",    "ABCDEFGH"};
        return pool[pick(0, int(std::size(pool)) - 1)];
    }
    uint16_t random_size() {
        switch (pick(0, 9)) {
            case 0:
                return uint16_t(pick(0, 13));  // refused
            case 1:
                return uint16_t(pick(20000, 65535));  // soon no room
            default:
                return uint16_t(pick(14, 3000));
        }
    }
    uint16_t random_mode() {
        const uint16_t modes[] = {STORE_CREATE, STORE_CREATE_OR_RESIZE, 2, STORE_DELETE};
        return modes[pick(0, 3)];
    }

    uint32_t model_used_bytes() {
        uint32_t total = 0;
        for (const auto& [area, entries] : model)
            for (const auto& [name, e] : entries) total += e.size;
        return total;
    }

    // What the call should give, changing the model when it succeeds.
    int16_t expect(uint8_t area, const std::string& name, uint16_t size, uint16_t mode) {
        // These refusals come before the area 0 case, so a bad size or an empty name is refused
        // there too. Otherwise area 0 reports success and changes nothing.
        if (mode != STORE_DELETE && size < 14) return STORE_REFUSED;
        if (name.empty() || area > 15) return STORE_REFUSED;
        if (area == 0) return STORE_OK;
        auto& entries = model[area];
        const std::string key = name.substr(0, 8);
        const auto it = entries.find(key);
        if (mode == STORE_DELETE) {
            if (it == entries.end()) return STORE_REFUSED;
            entries.erase(it);
            return STORE_OK;
        }
        if (it != entries.end() && mode == STORE_CREATE) return STORE_REFUSED;
        const uint16_t old_size = it == entries.end() ? 0 : it->second.size;
        // An unchanged size succeeds before the room check and keeps the data. A new entry cannot
        // end here, as its old size is 0 and its new size at least 14.
        if (old_size == size) return STORE_OK;
        // Where the used part would end after the change. Growing an entry from 1000 to 1500 bytes
        // needs 500 more. Ending exactly at the address in record 19 is still allowed.
        const uint32_t first_free =
            platform::STORE_BASE + platform::OS_ENTRY_BYTES + model_used_bytes() + size - old_size;
        if (first_free > record_address(19)) return STORE_NO_ROOM;
        // The entry is created only once room is certain, so a failed call leaves no trace in the
        // model.
        ModelEntry& e = entries[key];
        e.size = size;
        // Shrinking drops bytes from the end and growing adds zeros, so the store must clear the
        // bytes it adds: from 100 to 120 in area 7, data grows from 86 to 106 and the last 20 are
        // 0.
        e.data.resize(size >= overhead(area) ? size - overhead(area) : 0, 0);
        return STORE_OK;
    }

    // Puts the same random bytes in the model and the store. Without them all data would be zeros,
    // and entries moved wrongly by later changes could pass unnoticed.
    void fill_data(uint8_t area, const std::string& name) {
        ModelEntry& e = model[area][name];
        for (auto& b : e.data) b = uint8_t(random());
        StorageEntryInfo info{};
        ASSERT_NE(store_find(context(), area, name.c_str(), &info), STORE_NOT_FOUND);
        mem().write_block(far_to_linear(info.data_offset, info.segment), e.data);
    }

    void check_store_matches_model() {
        const platform::StoreImage image = machine.store().capture();
        const auto fault = platform::store_fault(image);
        ASSERT_FALSE(fault) << *fault;
        // Follows the entries from the end of the OS entry, adding each size, so each area must
        // start exactly where the one before it ends. Area 16 takes no entries, so its start must
        // equal the end of the used part.
        uint32_t at = platform::STORE_BASE + platform::OS_ENTRY_BYTES;
        for (int area = 1; area <= 16; ++area) {
            ASSERT_EQ(record_address(area), at) << "start of area " << area;
            const auto& entries = model[uint8_t(area)];
            ASSERT_EQ(count(area), entries.size()) << "count of area " << area;
            const auto listing = store.list(uint8_t(area));
            ASSERT_EQ(listing.size(), entries.size());
            size_t i = 0;
            for (const auto& [name, e] : entries) {
                const std::string stored = name.substr(0, name.find('\0'));
                ASSERT_EQ(listing[i].name, stored);
                ASSERT_EQ(listing[i].size, e.size);
                ASSERT_EQ(store.read(uint8_t(area), stored), e.data) << stored;
                at += e.size;
                ++i;
            }
        }
        ASSERT_EQ(store_first_free(context()), at);
        ASSERT_EQ(record_address(18), record_address(3));
    }
};

TEST_F(StoreModel, RandomChangesAcrossAreasKeepTheStoreAsTheModelSays) {
    std::map<int16_t, int> outcomes;
    for (int step = 0; step < 3000; ++step) {
        // Nine draws in ten stay in areas 1 to 8, so the areas fill up and push each other along;
        // the rest reach 0 to 17 to include area 0 and the refused numbers.
        const uint8_t area = uint8_t(pick(0, 9) == 0 ? pick(0, 17) : pick(1, 8));
        const std::string name = pick(0, 40) == 0 ? std::string() : random_name();
        const uint16_t size = random_size();
        const uint16_t mode = random_mode();
        const auto before = store_bytes();
        const int16_t expected = expect(area, name, size, mode);
        const int16_t got = store_update(context(), area, name.c_str(), size, mode);
        ASSERT_EQ(got, expected) << "step " << step << ": area " << int(area) << " \"" << name
                                 << "\" size " << size << " mode " << mode;
        ++outcomes[got];
        // Refusals and lack of room must be found before anything is moved, table included.
        if (got != STORE_OK) {
            ASSERT_EQ(store_bytes(), before) << "failed call changed the store";
        }
        if (got == STORE_OK && mode != STORE_DELETE && area >= 1 && area <= 15 && pick(0, 1))
            fill_data(area, name);
        check_store_matches_model();
        // A failed ASSERT inside a helper only leaves that helper, so the loop has to stop itself.
        if (HasFatalFailure()) return;
    }
    // The sequence reached every outcome often enough to mean something.
    EXPECT_GT(outcomes[STORE_OK], 1000);
    // Guards against a changed pool or range that would let the test pass while hardly reaching
    // some outcome.
    EXPECT_GT(outcomes[STORE_REFUSED], 300);
    EXPECT_GT(outcomes[STORE_NO_ROOM], 50);
}

}  // namespace
}  // namespace store_test
