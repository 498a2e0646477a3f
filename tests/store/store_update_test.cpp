// Creating, resizing and removing entries, and the table bookkeeping that goes with it.

#include <cstring>

#include "tests/store/store_fixture.h"

namespace store_test {
namespace {

using namespace launcher;
using platform::FILE_AREA_START;

struct StoreUpdate : StoreFixture {
    std::vector<uint32_t> records() {
        std::vector<uint32_t> r;
        for (int k = 0; k < 20; ++k) r.push_back(record_address(k));
        return r;
    }
    std::vector<uint8_t> bytes(uint32_t at, uint32_t n) {
        std::vector<uint8_t> b(n);
        mem().read_block(at, b);
        return b;
    }
};

TEST_F(StoreUpdate, CreatingAfterTheLastEntryShiftsEveryLaterAreaAndTheUsedEnd) {
    ASSERT_EQ(store.put(1, "MYLCGAME", data(10)), STORE_OK);
    ASSERT_EQ(store.put(7, "PICT1", data(1024)), STORE_OK);
    const auto before = records();
    ASSERT_EQ(store_update(context(), 1, "~RARIVI1", 1048, STORE_CREATE), STORE_OK);

    const auto after = records();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    for (int k = 2; k <= 17; ++k) EXPECT_EQ(after[size_t(k)], before[size_t(k)] + 1048) << k;
    EXPECT_EQ(after[19], before[19]);
    EXPECT_EQ(after[18], after[3]);
    EXPECT_EQ(count(1), 2);

    const uint32_t e = FILE_AREA_START + 34;  // after MYLCGAME
    std::vector<uint8_t> expected(1048, 0);
    expected[0] = 0x18;
    expected[1] = 0x04;
    expected[2] = 1;
    std::memcpy(&expected[3], "~RARIVI1", 8);
    expected[1046] = 0x18;
    expected[1047] = 0x04;
    EXPECT_EQ(bytes(e, 1048), expected);
    EXPECT_EQ(store.read(7, "PICT1"), data(1024));  // the picture moved with its area
}

TEST_F(StoreUpdate, CreatingANameThatSortsFirstTakesTheAreasOldStart) {
    ASSERT_EQ(store.put(1, "MYLCGAME", data(10)), STORE_OK);
    ASSERT_EQ(store_update(context(), 1, "  DIZURO", 5400, STORE_CREATE), STORE_OK);
    EXPECT_EQ(record_address(1), FILE_AREA_START);
    EXPECT_EQ(mem().read16(FILE_AREA_START), 5400);
    EXPECT_EQ(mem().read8(FILE_AREA_START + 3 + 3), 'I');  // the letters at 0x1C210, 0x1C211
    EXPECT_EQ(mem().read8(FILE_AREA_START + 3 + 4), 'Z');
    EXPECT_EQ(store.read(1, "MYLCGAME"), data(10));
}

TEST_F(StoreUpdate, CreatingInAnEmptyAreaPlacesTheEntryAtItsStart) {
    ASSERT_EQ(store.put(1, "MYLCGAME", data(10)), STORE_OK);
    ASSERT_EQ(store.put(9, "LATER", data(3)), STORE_OK);
    const uint32_t start7 = record_address(7);
    ASSERT_EQ(store_update(context(), 7, "PICT2", 1038, STORE_CREATE), STORE_OK);
    EXPECT_EQ(record_address(7), start7);
    EXPECT_EQ(mem().read8(start7 + 2), 7);
    EXPECT_EQ(record_address(8), start7 + 1038);
    EXPECT_EQ(store.read(9, "LATER"), data(3));
}

TEST_F(StoreUpdate, AWordCarryRaisesTheHighByteBySixteen) {
    // Area 1 filled up to 0x1FC00, so area 2 starts at word 0xFC00, high byte 0x10.
    ASSERT_EQ(store.put(1, "FILLER", data(0x1FC00 - FILE_AREA_START - 24)), STORE_OK);
    const uint32_t record2 = table() + 10;
    ASSERT_EQ(mem().read16(record2), 0xFC00);
    ASSERT_EQ(mem().read8(record2 + 2), 0x10);
    ASSERT_EQ(store_update(context(), 1, "~RARIVI1", 1048, STORE_CREATE), STORE_OK);
    EXPECT_EQ(mem().read16(record2), 0x0018);
    EXPECT_EQ(mem().read8(record2 + 2), 0x20);
    EXPECT_EQ(record_address(2), 0x20018u);

    // And a borrow takes it back.
    ASSERT_EQ(store_update(context(), 1, "~RARIVI1", 0, STORE_DELETE), STORE_OK);
    EXPECT_EQ(mem().read16(record2), 0xFC00);
    EXPECT_EQ(mem().read8(record2 + 2), 0x10);
}

TEST_F(StoreUpdate, ResizingToTheCurrentSizeMovesNothingAndLeavesRecord18) {
    ASSERT_EQ(store.put(1, "MYLCGAME", data(10)), STORE_OK);
    set_record_address(18, 0x12345);
    const auto before = store_bytes();
    EXPECT_EQ(store_update(context(), 1, "MYLCGAME", 34, STORE_CREATE_OR_RESIZE), STORE_OK);
    EXPECT_EQ(store_bytes(), before);
}

TEST_F(StoreUpdate, GrowingKeepsTheDataAndAppendsZerosShrinkingKeepsTheFirstBytes) {
    ASSERT_EQ(store.put(1, "A", data(10)), STORE_OK);
    ASSERT_EQ(store.put(1, "B", data(6, 0x80)), STORE_OK);
    ASSERT_EQ(store_update(context(), 1, "A", 24 + 20, STORE_CREATE_OR_RESIZE), STORE_OK);
    std::vector<uint8_t> grown = data(10);
    grown.resize(20, 0);
    EXPECT_EQ(store.read(1, "A"), grown);
    EXPECT_EQ(mem().read16(FILE_AREA_START + 44 - 2), 44);  // fresh trailer
    EXPECT_EQ(store.read(1, "B"), data(6, 0x80));

    ASSERT_EQ(store_update(context(), 1, "A", 24 + 4, STORE_CREATE_OR_RESIZE), STORE_OK);
    EXPECT_EQ(store.read(1, "A"), data(4));
    EXPECT_EQ(mem().read8(FILE_AREA_START + 28 - 3), 0);
    EXPECT_EQ(mem().read16(FILE_AREA_START + 28 - 2), 28);
    EXPECT_EQ(store.read(1, "B"), data(6, 0x80));
    // The bytes the shrink left behind above the used end are zero.
    const uint32_t free_byte = store_first_free(context());
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(mem().read8(free_byte + i), 0);
}

TEST_F(StoreUpdate, RemovingMovesTheRestDownAndClearsWhatWasFreed) {
    ASSERT_EQ(store.put(1, "A", data(10)), STORE_OK);
    ASSERT_EQ(store.put(1, "B", data(6, 0x80)), STORE_OK);
    ASSERT_EQ(store.put(7, "PICT1", data(1024)), STORE_OK);
    const auto before = records();
    ASSERT_EQ(store_update(context(), 1, "A", 0, STORE_DELETE), STORE_OK);
    EXPECT_EQ(count(1), 1);
    for (int k = 2; k <= 17; ++k) EXPECT_EQ(records()[size_t(k)], before[size_t(k)] - 34);
    EXPECT_EQ(store.read(1, "B"), data(6, 0x80));
    EXPECT_EQ(store.read(7, "PICT1"), data(1024));
    EXPECT_EQ(bytes(store_first_free(context()), 34), std::vector<uint8_t>(34, 0));
}

TEST_F(StoreUpdate, TheRoomCheckAllowsExactlyReachingTheLimit) {
    const uint32_t first_free = store_first_free(context());
    set_record_address(19, first_free + 100);
    const auto before = store_bytes();
    EXPECT_EQ(store_update(context(), 1, "BIG", 101, STORE_CREATE), STORE_NO_ROOM);
    EXPECT_EQ(store_bytes(), before);
    EXPECT_EQ(store_update(context(), 1, "BIG", 100, STORE_CREATE), STORE_OK);
    EXPECT_EQ(store_first_free(context()), first_free + 100);
}

TEST_F(StoreUpdate, RefusalsChangeNothing) {
    ASSERT_EQ(store.put(1, "HERE", data(10)), STORE_OK);
    const struct {
        const char* what;
        uint8_t area;
        const char* name;
        uint16_t size;
        uint16_t mode;
        int16_t result;
    } cases[] = {
        {"size below 14", 1, "NEW", 13, STORE_CREATE, STORE_REFUSED},
        {"size below 14, resize", 1, "HERE", 13, STORE_CREATE_OR_RESIZE, STORE_REFUSED},
        {"empty name", 1, "", 100, STORE_CREATE, STORE_REFUSED},
        {"area above 15", 16, "NEW", 100, STORE_CREATE, STORE_REFUSED},
        {"area 0 does nothing", 0, "NEW", 100, STORE_CREATE, STORE_OK},
        {"name exists", 1, "HERE", 100, STORE_CREATE, STORE_REFUSED},
        {"remove a missing name", 1, "NOSUCH", 0, STORE_DELETE, STORE_REFUSED},
        {"remove from an empty area", 5, "NOSUCH", 0, STORE_DELETE, STORE_REFUSED},
        {"no room", 1, "NEW", 0xFFFF, STORE_CREATE, STORE_NO_ROOM},
    };
    set_record_address(19, store_first_free(context()) + 1000);
    const auto before = store_bytes();
    for (const auto& c : cases) {
        EXPECT_EQ(store_update(context(), c.area, c.name, c.size, c.mode), c.result) << c.what;
        EXPECT_EQ(store_bytes(), before) << c.what;
    }
}

TEST_F(StoreUpdate, AnAreaWhoseCountDisagreesWithItsChainIsRefusedUntouched) {
    ASSERT_EQ(store.put(1, "A", {}), STORE_OK);
    ASSERT_EQ(store.put(1, "B", {}), STORE_OK);
    const uint32_t count_at = table() + 5 + 3;
    for (uint16_t wrong : {uint16_t(1), uint16_t(3), uint16_t(0)}) {
        mem().write16(count_at, wrong);
        const auto before = store_bytes();
        EXPECT_EQ(store_update(context(), 1, "C", 24, STORE_CREATE), STORE_REFUSED) << wrong;
        EXPECT_EQ(store_update(context(), 1, "A", 0, STORE_DELETE), STORE_REFUSED) << wrong;
        EXPECT_EQ(store_bytes(), before) << wrong;
    }
}

TEST_F(StoreUpdate, NoHeapForThePointerListIsNoRoom) {
    ASSERT_EQ(store.put(1, "A", {}), STORE_OK);
    NearHeap small(8);  // room for two far pointers: one entry and the end
    StoreTableCache cache;
    StoreContext tight{mem(), cache, small};
    ASSERT_EQ(store.put(1, "B", {}), STORE_OK);
    const auto with_b = store_bytes();
    EXPECT_EQ(store_update(tight, 1, "C", 24, STORE_CREATE), STORE_NO_ROOM);  // needs 12 bytes
    EXPECT_EQ(store_bytes(), with_b);
    EXPECT_EQ(small.free_bytes(), 8u);  // freed on the way out
    EXPECT_EQ(store_update(tight, 1, "B", 0, STORE_DELETE), STORE_NO_ROOM);
    EXPECT_EQ(store_bytes(), with_b);
}

TEST_F(StoreUpdate, AnEntryLongerThanOneClearChunkIsClearedWhole) {
    // Leave stale bytes where the entry will lie, above the used end.
    const uint32_t first_free = store_first_free(context());
    mem().fill(first_free, 0xFFFF, 0xAB);
    ASSERT_EQ(store_update(context(), 2, "HUGE", 0xFFFF, STORE_CREATE), STORE_OK);
    const auto d = store.read(2, "HUGE");
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, std::vector<uint8_t>(0xFFFF - 14, 0));
}

}  // namespace
}  // namespace store_test
