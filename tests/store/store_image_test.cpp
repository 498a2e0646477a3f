// Store images: what is saved loads back the same, a damaged image is refused whole,
// and the machine writes the store back only when a process changed it.

#include "platform/store/store_image.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/store/crc32.h"
#include "tests/store/store_fixture.h"

namespace store_test {
namespace {

namespace fs = std::filesystem;
using store_test::TempFolder;
using namespace launcher;
using platform::StoreImage;
using platform::StoreImageError;

// Reads through stream buffer iterators because they do not skip whitespace bytes, which formatted
// reading would drop. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}
// The stream is a temporary, so it is flushed and closed at the end of the statement, and the file
// is complete when the caller reads it.
void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Adds a temporary folder and an image path to the store fixture. The image path is built from the
// folder, so the folder must stay declared first.
struct StoreImageTest : StoreFixture {
    TempFolder folder;
    fs::path image_path = folder.path / "device.store";

    // Two entries in area 1 and one in area 7, so that both header sizes and several empty areas
    // are in the image. In area 1 the entries take 300 + 24 = 324 and 1024 + 24 = 1048 bytes. The
    // tests below rely on "MYLCGAME" being the first of the two and on area 1 holding exactly two.
    StoreImage sample() {
        EXPECT_EQ(store.put(1, "MYLCGAME", data(300)), STORE_OK);
        EXPECT_EQ(store.put(1, "~RARIVI1", data(1024, 9)), STORE_OK);
        EXPECT_EQ(store.put(7, "PICT1", data(1024, 3)), STORE_OK);
        return machine.store().capture();
    }
    // Writes the bytes to the image path and returns the reader's complaint. An image that loads
    // gives "accepted", which contains none of the expected faults, so the caller's check fails.
    // An exception of another type is not caught and fails the test by itself.
    std::string refusal(const std::vector<uint8_t>& bytes) {
        write_file(image_path, bytes);
        try {
            platform::read_store_image(image_path);
        } catch (const StoreImageError& e) {
            return e.what();
        }
        return "accepted";
    }
};

// Images written by earlier builds carry the common CRC-32; it must stay that one.
TEST(StoreImageChecksum, IsTheCommonCrc32) {
    const auto crc = [](std::string_view text) {
        return platform::crc32_of(
            std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    };
    // The second value is the well-known check value of CRC-32 for the digits 1 to 9.
    EXPECT_EQ(crc(""), 0u);
    EXPECT_EQ(crc("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST_F(StoreImageTest, ASavedStoreLoadsBackByteForByte) {
    const StoreImage image = sample();
    platform::write_store_image(image_path, image);
    EXPECT_EQ(platform::read_store_image(image_path), image);

    // A second machine gets the image through its settings, as at a normal start, and must end up
    // with the same store. The 1024 bytes of "~RARIVI1" read as 256 numbers of four bytes each.
    std::string console2;
    platform::MachineSettings settings = quiet_settings(&console2);
    settings.store_image = image_path;
    platform::Machine other(settings);
    StoreEditor other_store(other);
    EXPECT_EQ(other_store.read(1, "MYLCGAME"), data(300));
    EXPECT_EQ(other_store.save_slot_numbers(1)->size(), 256u);
    EXPECT_EQ(other.store().capture(), image);
    // Nothing but the image is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
}

TEST_F(StoreImageTest, DamagedFilesAreRefusedNamingTheFileAndTheFault) {
    const std::vector<uint8_t> good = platform::encode_store_image(sample());
    // Each change works on its own copy of the good image, so a case holds one fault only. A wrong
    // magic or version must be reported as such and not as a checksum mismatch.
    const auto damaged = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* fault;
    } cases[] = {
        {"empty file", {}, "truncated"},
        {"cut short", damaged([](auto& b) { b.resize(b.size() - 10); }), "truncated"},
        {"bytes after the end", damaged([](auto& b) { b.push_back(0); }), "follow the end"},
        {"bad magic", damaged([](auto& b) { b[0] = 'X'; }), "bad magic"},
        {"other version", damaged([](auto& b) { b[8] = 2; }), "version 2"},
        {"flipped data bit", damaged([](auto& b) { b[500] ^= 0x10; }), "checksum"},
        {"flipped checksum bit", damaged([](auto& b) { b.back() ^= 1; }), "checksum"},
    };
    for (const auto& c : cases) {
        const std::string message = refusal(c.bytes);
        EXPECT_NE(message.find(image_path.string() + ": "), std::string::npos) << c.what;
        EXPECT_NE(message.find(c.fault), std::string::npos) << c.what << ": " << message;
    }
}

// The changes are made before encoding, so the checksum matches the damaged content and only the
// consistency check can refuse it.
TEST_F(StoreImageTest, InconsistentStoresAreRefusedEvenWithAGoodChecksum) {
    const StoreImage good = sample();
    // Turns a linear address into an index in the used bytes, which begin at the store's base. In
    // an entry the size is in bytes 0 and 1, low byte first, the area number in byte 2, and the
    // name starts at byte 3.
    const auto entry = [&](uint32_t linear) { return linear - good.base; };
    const uint32_t first = platform::FILE_AREA_START;  // "MYLCGAME", 324 bytes
    const struct {
        const char* what;
        std::function<void(StoreImage&)> change;
        const char* fault;
    } cases[] = {
        {"count above the chain", [](StoreImage& i) { platform::set_table_count(i.table, 1, 3); },
         "counts 3 entries but its chain holds 2"},
        {"areas out of order",
         [](StoreImage& i) { platform::set_table_address(i.table, 5, platform::FILE_AREA_START); },
         "area 5 starts at 0x1C20A, before"},
        {"area past the used part",
         [](StoreImage& i) { platform::set_table_address(i.table, 16, 0x30000); },
         "past the end of the used part"},
        {"entry running past the used end",
         [&](StoreImage& i) {
             // Makes the size 0xFFF0, or 65520, far more than the 324 + 1048 = 1372 bytes that
             // area 1 holds.
             i.used[entry(first)] = 0xF0;
             i.used[entry(first) + 1] = 0xFF;
         },
         "runs past the area's end"},
        {"entry smaller than its header",
         [&](StoreImage& i) {
             // 20 bytes cannot hold the 24 bytes an area 1 entry needs before any data.
             i.used[entry(first)] = 20;
             i.used[entry(first) + 1] = 0;
         },
         "less than the 24"},
        {"trailer disagrees", [&](StoreImage& i) { i.used[entry(first) + 324 - 1] = 9; },
         "trailer"},
        {"names out of order", [&](StoreImage& i) { i.used[entry(first) + 3] = 0xFF; },
         "out of name order"},
        {"wrong area byte", [&](StoreImage& i) { i.used[entry(first) + 2] = 2; },
         "carries area number 2"},
        {"mirror differs", [](StoreImage& i) { platform::set_table_address(i.table, 18, 0x20000); },
         "record 18"},
        {"limit past the interpreter's file",
         [](StoreImage& i) { platform::set_table_address(i.table, 19, 0x50000); },
         "lies past 0x40600"},
        {"used end disagrees with the bytes", [](StoreImage& i) { i.used.pop_back(); }, "used end"},
        {"store below the table",
         [](StoreImage& i) {
             // The base and record 0 are lowered together, so the two still agree and the fault
             // named is the low address.
             i.base = 0x1BE00;
             platform::set_table_address(i.table, 0, 0x1BE00);
         },
         "below 0x1BE70"},
    };
    // Starts again from the good image for each case, so the changes do not add up.
    for (const auto& c : cases) {
        StoreImage image = good;
        c.change(image);
        const std::string message = refusal(platform::encode_store_image(image));
        EXPECT_NE(message.find(image_path.string() + ": inconsistent store: "), std::string::npos)
            << c.what << ": " << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << c.what << ": " << message;
    }
}

// The refused image is of an empty store, so even a partial load would wipe out the sample's
// entries and show in the comparison. The path must not be kept either, or a later write back
// could go to the refused file.
TEST_F(StoreImageTest, ARefusedImageLeavesTheStoreInMemoryAsItWas) {
    sample();
    const auto before = store_bytes();
    std::vector<uint8_t> bad = platform::encode_store_image(platform::empty_store_image());
    bad[30] ^= 1;
    write_file(image_path, bad);
    EXPECT_THROW(machine.store().attach(image_path), StoreImageError);
    EXPECT_EQ(store_bytes(), before);
    EXPECT_FALSE(machine.store().image_path());
}

TEST_F(StoreImageTest, AnInconsistentStoreIsNotWrittenOverAGoodImage) {
    platform::write_store_image(image_path, sample());
    const auto saved = file_bytes(image_path);
    machine.store().attach(image_path);
    // A size of 0 breaks the chain of area 1. The check has to come before the file is opened for
    // writing, since the old image must still be there byte for byte.
    mem().write16(platform::FILE_AREA_START, 0);  // a program wrecked an entry header
    EXPECT_THROW(machine.store().write_back(), StoreImageError);
    EXPECT_EQ(file_bytes(image_path), saved);
}

// A small program that either adds one entry of five bytes to area 1 or leaves the store alone, so
// the same machine can be run both ways.
struct StoreChanger : platform::Program {
    bool change;
    explicit StoreChanger(bool c) : change(c) {}
    std::string name() const override { return "changer"; }
    int main(platform::Machine& m, const std::vector<std::string>&) override {
        if (change) StoreEditor(m).put(1, "NEWGAME", std::vector<uint8_t>(5, 5));
        return 0;
    }
};

TEST_F(StoreImageTest, TheMachineWritesTheStoreBackWhenAProcessChangedIt) {
    platform::write_store_image(image_path, platform::empty_store_image());
    std::string console2;
    platform::MachineSettings settings = quiet_settings(&console2);
    settings.store_image = image_path;
    // The image is read while the machine is built, so the file can be removed afterwards without
    // losing the store.
    platform::Machine m(settings);

    fs::remove(image_path);  // so a write shows
    m.run(std::make_unique<StoreChanger>(false), {"C:\\CHANGER.EXE"});
    EXPECT_FALSE(fs::exists(image_path));

    m.run(std::make_unique<StoreChanger>(true), {"C:\\CHANGER.EXE"});
    ASSERT_TRUE(fs::exists(image_path));
    const StoreImage saved = platform::read_store_image(image_path);
    EXPECT_EQ(saved, m.store().capture());
    // The file holds the OS entry and the new one, 24 bytes of overhead plus 5 of data, and no
    // unused space.
    EXPECT_EQ(saved.used.size(), platform::OS_ENTRY_BYTES + 24 + 5);
}

}  // namespace
}  // namespace store_test
