// Area starts, lookup and listing on the store as the OS lays it out.

#include <cstring>

#include "tests/store/store_fixture.h"

namespace store_test {
namespace {

using namespace launcher;

struct StoreLookup : StoreFixture {};

TEST_F(StoreLookup, AreaStartsComeFromTheirRecordsAndTheByteAfterRecord16IsSkipped) {
    // Give every record a distinct address so the bytes read show which record it was.
    for (int k = 0; k < 20; ++k) set_record_address(k, 0x20000 + 0x100 * uint32_t(k) + 0x5);
    mem().write8(table() + 85, 0x77);  // the gap byte: never part of an address
    EXPECT_EQ(store_area_start(context(), 16), (FarPtr{0x2100, 0x5}));  // bytes 80..82
    EXPECT_EQ(store_area_start(context(), 17), (FarPtr{0x2110, 0x5}));  // bytes 86..88
    EXPECT_EQ(store_area_start(context(), 19), (FarPtr{0x2130, 0x5}));
    EXPECT_EQ(store_area_start(context(), 20), (FarPtr{0, 0}));
}

TEST_F(StoreLookup, TheTableSegmentIsReadOnceAndKeptForTheRun) {
    EXPECT_EQ(store_area_start(context(), 1), FarPtr::from_linear(platform::FILE_AREA_START));
    mem().write16(platform::STORE_TABLE_WORD, 0x1234);
    EXPECT_EQ(store_area_start(context(), 1), FarPtr::from_linear(platform::FILE_AREA_START));
}

TEST_F(StoreLookup, FindFillsTheInfoByArea) {
    ASSERT_EQ(store.put(1, "MYLCGAME", data(100)), STORE_OK);
    ASSERT_EQ(store.put(7, "PICT1", data(1024)), STORE_OK);
    // Give the file entry's extra header bytes something to show.
    mem().write8(platform::FILE_AREA_START + 11, 0xE1);
    mem().write8(platform::FILE_AREA_START + 18, 0xE8);

    StorageEntryInfo info;
    std::memset(&info, 0xCC, sizeof info);
    ASSERT_EQ(store_find(context(), 1, "MYLCGAME", &info), 124);
    const FarPtr at = FarPtr::from_linear(platform::FILE_AREA_START);
    EXPECT_EQ(info.area, 1);
    EXPECT_EQ(info.segment, at.seg);
    EXPECT_EQ(info.offset, at.off);
    EXPECT_EQ(info.data_offset, at.off + 21);
    EXPECT_EQ(info.size, 124);
    EXPECT_EQ(info.data_length, 100);
    EXPECT_EQ(std::memcmp(info.name, "MYLCGAME\0", 9), 0);
    EXPECT_EQ(info.extra[0], 0xE1);
    EXPECT_EQ(info.extra[7], 0xE8);
    EXPECT_EQ(info.extra[8], 0);
    EXPECT_EQ(info.unused0[0], 0xCC);  // bytes store_find does not fill stay as they were
    EXPECT_EQ(info.unused2, 0xCC);

    ASSERT_EQ(store_find(context(), 7, "PICT1", &info), 1038);
    EXPECT_EQ(info.area, 7);
    EXPECT_EQ(far_to_linear(info.offset, info.segment), platform::FILE_AREA_START + 124);
    EXPECT_EQ(info.data_offset, info.offset + 11);
    EXPECT_EQ(info.data_length, 1024);
    EXPECT_EQ(std::memcmp(info.name, "PICT1\0\0\0\0", 9), 0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(info.extra[i], 0);
}

TEST_F(StoreLookup, FindResultsWithAndWithoutInfo) {
    ASSERT_EQ(store.put(1, "ABCDEFGH", data(4)), STORE_OK);
    StorageEntryInfo info{};
    const struct {
        uint16_t area;
        const char* name;
        bool with_info;
        int32_t result;
    } cases[] = {
        {1, "ABCDEFGH", false, 1}, {1, "NOSUCH", false, 0},
        {1, "NOSUCH", true, -1},   {1, "ABCDEFGHIJ", true, 28},  // only 8 characters are compared
        {1, "ABCDEFG", true, -1},                                // a shorter name is another name
        {0, "SYSTEM", true, -1},                                 // area 0 is never searched
        {2, "ABCDEFGH", true, -1},                               // an empty area
    };
    for (const auto& c : cases)
        EXPECT_EQ(store_find(context(), c.area, c.name, c.with_info ? &info : nullptr), c.result)
            << c.area << " " << c.name;
}

TEST_F(StoreLookup, EmptyFileAreaFindsNothingAndListsNothing) {
    ASSERT_EQ(store.put(2, "OTHER", data(4)), STORE_OK);  // area 1's start holds area 2's entry
    StorageListRecord records[4];
    EXPECT_EQ(store_list(context(), records, 4), 0);
    EXPECT_EQ(store_find(context(), 1, "OTHER", nullptr), 0);
}

TEST_F(StoreLookup, ListGivesTheFirstMaxNamesInNameOrder) {
    for (int i = 399; i >= 0; --i) {
        char name[9];
        std::snprintf(name, sizeof name, "N%03d", i);
        ASSERT_EQ(store.put(1, name, {}), STORE_OK);
    }
    std::vector<StorageListRecord> records(350);
    std::memset(records.data(), 0xCC, records.size() * sizeof(StorageListRecord));
    ASSERT_EQ(store_list(context(), records.data(), 350), 350);
    for (int i = 0; i < 350; ++i) {
        char name[9];
        std::snprintf(name, sizeof name, "N%03d", i);
        EXPECT_EQ(std::memcmp(records[size_t(i)].name, name, 5), 0) << i;
        EXPECT_EQ(records[size_t(i)].name[5], 0);
        EXPECT_EQ(records[size_t(i)].terminator, 0);
        EXPECT_EQ(records[size_t(i)].unused[0], 0);
        EXPECT_EQ(records[size_t(i)].area, 1);
    }
}

TEST_F(StoreLookup, NameOrderComparesUnsignedBytesUpToTheSearchedTerminator) {
    ASSERT_EQ(store.put(1, "AB", {}), STORE_OK);
    const FarPtr ab = FarPtr::from_linear(platform::FILE_AREA_START);
    EXPECT_EQ(store_name_compare(mem(), ab, "AB"), 0);
    EXPECT_LT(store_name_compare(mem(), ab, "A"), 0);         // a prefix sorts first
    EXPECT_GT(store_name_compare(mem(), ab, "ABC"), 0);       // a longer name sorts after
    EXPECT_LT(store_name_compare(mem(), ab, "  DIZURO"), 0);  // blank before letters
    EXPECT_GT(store_name_compare(mem(), ab, "~RARIVI1"), 0);  // tilde after letters
    EXPECT_GT(store_name_compare(mem(), ab, "\xE0"), 0);      // bytes compare unsigned
}

TEST_F(StoreLookup, DamagedChainsEndTheWalkInsteadOfLoopingForEver) {
    ASSERT_EQ(store.put(1, "A", {}), STORE_OK);
    ASSERT_EQ(store.put(1, "B", {}), STORE_OK);
    mem().write16(platform::FILE_AREA_START, 0);  // "A" now claims to be 0 bytes long
    EXPECT_EQ(store_find(context(), 1, "B", nullptr), 0);
    StorageListRecord records[4];
    EXPECT_EQ(store_list(context(), records, 4), 0);

    // Stray bytes above the used end are not entries.
    ASSERT_EQ(store.remove(1, "A"), STORE_REFUSED);
    mem().write16(platform::FILE_AREA_START, 24);
    const uint32_t free_byte = store_first_free(context());
    mem().write16(free_byte, 24);
    mem().write8(free_byte + 2, 1);
    mem().write_block(free_byte + 3, std::vector<uint8_t>{'C', 0});
    EXPECT_EQ(store_find(context(), 1, "C", nullptr), 0);
}

}  // namespace
}  // namespace store_test
