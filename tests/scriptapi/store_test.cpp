// picture and save through slot pointers into entries of the file store.
#include <bit>
#include <vector>

#include "api_fixture.h"
#include "devlib/screen_map.h"
#include "launcher/store.h"

namespace scriptapi::testing {
namespace {

using S = std::string;

class StoreTest : public ScriptApiTest {
  protected:
    // Creates the entry as the launcher does and gives its slot pointer.
    platform::FarPtr create(uint8_t area, const char* name, uint16_t size) {
        // The table cache and heap belong to the fixture, so all entries a test creates go through
        // the same store state.
        launcher::StoreContext s{mem(), table, heap};
        EXPECT_EQ(launcher::store_update(s, area, name, size, launcher::STORE_CREATE),
                  launcher::STORE_OK);
        launcher::StorageEntryInfo info{};
        // The find must report the size asked for. It also fills in the segment and offset of the
        // data, which become the slot pointer.
        EXPECT_EQ(launcher::store_find(s, area, name, &info), size);
        return {info.segment, info.data_offset};
    }
    platform::FarPtr picture(const char* name, uint16_t data_bytes = 1024) {
        // A picture entry takes 14 bytes beyond its data, so a full page needs 1038.
        return create(launcher::STORE_PICTURE_AREA, name, uint16_t(data_bytes + 14));
    }
    platform::FarPtr save_slot(const char* name, uint16_t data_bytes = 1024) {
        // A save entry takes 24 bytes beyond its data: 1048 for 256 numbers of 4 bytes.
        return create(launcher::STORE_FILE_AREA, name, uint16_t(data_bytes + 24));
    }
    std::vector<uint8_t> bytes(uint32_t address, uint32_t count) {
        std::vector<uint8_t> out(count);
        mem().read_block(address, out);
        return out;
    }
    std::vector<uint8_t> page(int n) { return bytes(devlib::page_linear(n), devlib::PAGE_BYTES); }
    void draw_on_page0() {
        // The 40 pixels run from (1, 1) to (118, 40), inside the 128 by 64 picture.
        for (int i = 0; i < 40; ++i) call("pixl", {double(3 * i + 1), double(i + 1), 1.0});
    }

    launcher::StoreTableCache table;
    launcher::NearHeap heap;
};

TEST_F(StoreTest, PictureStoresAndLoadsScreenPages) {
    picture_slots[0] = picture("PICT1");
    picture_slots[19] = picture("PICT20");
    draw_on_page0();
    std::vector<uint8_t> drawn = page(0);
    // Direction 2 stores a page into a slot and direction 1 loads it back; the page comes before
    // the slot.
    EXPECT_EQ(call("picture", {2.0, 0.0, 0.0}), std::vector<Value>{true});
    EXPECT_EQ(bytes(picture_slots[0].linear(), 1024), drawn);
    // Blanking the page first makes sure the match below comes from the load.
    mem().fill(devlib::page_linear(0), 1024, 0);
    EXPECT_EQ(call("picture", {1.0, 0.0, 0.0}), std::vector<Value>{true});
    EXPECT_EQ(page(0), drawn);

    // Slot 19 is the last one, and page 3 shows that the target need not be page 0.
    mem().fill(picture_slots[19].linear(), 1024, 0x5A);
    EXPECT_EQ(call("picture", {1.0, 3.0, 19.0}), std::vector<Value>{true});
    EXPECT_EQ(page(3), std::vector<uint8_t>(1024, 0x5A));

    // Another direction copies nothing and still answers true.
    mem().fill(devlib::page_linear(0), 1024, 0);
    EXPECT_EQ(call("picture", {3.0, 0.0, 0.0}), std::vector<Value>{true});
    EXPECT_EQ(page(0), std::vector<uint8_t>(1024, 0));
}

TEST_F(StoreTest, PictureRefusesWithFalse) {
    picture_slots[0] = picture("PICT1");
    picture_slots[5] = picture("PICT6", 500);  // shorter than a screen page
    platform::FarPtr bad = picture("PICT7");
    // The data starts 11 bytes into the entry, and the last two of its 1038 bytes repeat the size,
    // so this address is 1025 bytes past the slot pointer.
    mem().write16(bad.linear() - 11 + 1038 - 2, 1000);  // trailer no longer repeats the size
    picture_slots[6] = bad;
    picture_slots[7] = platform::FarPtr{0x2000, 5};  // no entry there
    // In turn: a page past the last, a slot past the last, an unset slot, too few and too many
    // arguments, a negative page, the short entry in both directions, the damaged trailer, the
    // pointer to no entry and a negative slot.
    const std::vector<Value> refused[] = {
        {1.0, 7.0, 0.0},      {1.0, 0.0, 20.0}, {1.0, 0.0, 4.0},  {1.0, 0.0},
        {1.0, 0.0, 0.0, 0.0}, {1.0, -1.0, 0.0}, {1.0, 0.0, 5.0},  {2.0, 0.0, 5.0},
        {2.0, 0.0, 6.0},      {2.0, 0.0, 7.0},  {1.0, 0.0, -1.0},
    };
    mem().fill(devlib::page_linear(0), 1024, 0x77);
    // Taken after the trailer is damaged, so the later comparison shows only what the refused
    // calls changed.
    std::vector<uint8_t> store = bytes(0x1BE00, 0x10000);
    for (const auto& args : refused) EXPECT_EQ(call("picture", args), std::vector<Value>{false});
    EXPECT_EQ(bytes(0x1BE00, 0x10000), store);
    EXPECT_EQ(page(0), std::vector<uint8_t>(1024, 0x77));
}

TEST_F(StoreTest, GreyPictureLoadsGoToThePlaneOfThePage) {
    picture_slots[2] = picture("PICT3");
    mem().fill(picture_slots[2].linear(), 1024, 0xFF);
    enter_grey();
    call("picture", {1.0, 1.0, 2.0});
    EXPECT_EQ(grey_pixel(mem(), 10, 10), 1);  // back plane 0 only
    // Page 0 is loaded in grey mode too, and its bytes are compared directly because grey_pixel
    // reads the back planes.
    call("picture", {1.0, 0.0, 2.0});
    EXPECT_EQ(page(0), std::vector<uint8_t>(1024, 0xFF));
}

TEST_F(StoreTest, SaveKeepsSinglePrecisionNumbersBySlotAndIndex) {
    save_slots = {save_slot("~RARIVI1"), save_slot("~RARIVI2"), save_slot("~RARIVI3")};
    // Three arguments store a number and give no result; two read it back. Number 1 sits in the
    // first four data bytes as a single-precision float.
    EXPECT_TRUE(call("save", {1.0, 1.0, 3.5}).empty());
    EXPECT_EQ(number("save", {1.0, 1.0}), 3.5);
    EXPECT_EQ(mem().read32(save_slots[0].linear()), std::bit_cast<uint32_t>(3.5f));
    EXPECT_EQ(number("save", {2.0, 1.0}), 0);

    struct Case {
        Value stored;
        double read_back;
    };
    // 16777217 is 2^24 + 1, which a float cannot hold, so it reads back as 16777216.
    const Case cases[] = {
        {16777217.0, 16777216.0}, {S("2.5"), 2.5}, {S("abc"), 0}, {Table{}, 0},
        {-0.1, double(-0.1f)},
    };
    for (const Case& c : cases) {
        // All cases share number 10, so the 0 read after "abc" must have replaced the earlier 2.5.
        call("save", {3.0, 10.0, c.stored});
        EXPECT_EQ(number("save", {3.0, 10.0}), c.read_back);
    }
    // Indexes count modulo 256: 0 is number 256, 257 is number 1.
    call("save", {1.0, 256.0, 7.0});
    EXPECT_EQ(number("save", {1.0, 0.0}), 7);
    call("save", {1.0, 257.0, 8.0});
    EXPECT_EQ(number("save", {1.0, 1.0}), 8);
    // Number 256 lies at byte 1020, the last four of the 1024.
    EXPECT_EQ(mem().read32(save_slots[0].linear() + 4 * 255), std::bit_cast<uint32_t>(7.0f));
}

TEST_F(StoreTest, SaveWithABadSlotOrCountDoesNothing) {
    // The second slot is absent, and the third holds 100 bytes, enough for numbers 1 to 25.
    save_slots = {save_slot("~RARIVI1"), platform::FarPtr{}, save_slot("~RARIVI3", 100)};
    std::vector<uint8_t> store = bytes(0x1BE00, 0x10000);
    const std::vector<Value> calls[] = {
        {4.0, 1.0, 1.0},   {0.0, 1.0, 1.0}, {-1.0, 1.0, 1.0}, {1.0}, {1.0, 1.0, 1.0, 1.0}, {},
        {2.0, 1.0, 9.0},   // absent slot: nothing kept
        {3.0, 26.0, 9.0},  // number 25 would lie past the 100 data bytes
        {3.0, 200.0, 9.0},
    };
    for (const auto& args : calls) EXPECT_TRUE(call("save", args).empty());
    EXPECT_EQ(bytes(0x1BE00, 0x10000), store);
    // Reading from a slot number outside 1 to 3 gives no result, while an absent slot or a number
    // past the data reads as 0.
    EXPECT_TRUE(call("save", {4.0, 1.0}).empty());
    EXPECT_EQ(number("save", {2.0, 1.0}), 0);
    EXPECT_EQ(number("save", {3.0, 26.0}), 0);
    // Number 25 takes bytes 96 to 99.
    call("save", {3.0, 25.0, 9.0});  // the last number that fits
    EXPECT_EQ(number("save", {3.0, 25.0}), 9);
}

}  // namespace
}  // namespace scriptapi::testing
