/*
 * Checks the screen page calls by filling an emulated device's memory with recognisable bytes,
 * making the call and reading the memory back. mark_pages gives each screen page its own
 * pattern(n), so a later read_page shows both where a copy came from and whether a page that had
 * to stay untouched was written. The expected values take pages 0, 2 and 4 as the front planes and
 * 1, 3 and 5 as the back planes; page 6 belongs to neither.
 */
#include <numeric>

#include "devlib/screen.h"
#include "tests/screen/device_fixture.h"

namespace devlib::test {
namespace {

using platform::FarPtr;
using Page = std::vector<uint8_t>;

// A page of bytes no other page shares: byte i of page `seed` is i * 7 + seed * 31.
Page pattern(int seed) {
    Page p(PAGE_BYTES);
    // The sum is cut to its low byte: pages 0, 1 and 2 start with 0, 31 and 62, page 9 with 279 -
    // 256 = 23.
    for (uint32_t i = 0; i < PAGE_BYTES; ++i) p[i] = uint8_t(i * 7 + uint32_t(seed) * 31);
    return p;
}

Page read_page(const platform::Memory& mem, uint32_t address) {
    Page p(PAGE_BYTES);
    mem.read_block(address, p);
    return p;
}

void mark_pages(platform::Memory& mem) {
    for (int n = 0; n < PAGE_COUNT; ++n) mem.write_block(page_linear(n), pattern(n));
}

TEST(ScrRefresh, CopiesEachBackPlaneToItsFrontPlane) {
    Rig rig;
    mark_pages(rig.mem());
    Device d = rig.device();
    scr_refresh(d);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(read_page(rig.mem(), front_plane(k)), pattern(2 * k + 1)) << "plane " << k;
        EXPECT_EQ(read_page(rig.mem(), back_plane(k)), pattern(2 * k + 1));
    }
    EXPECT_EQ(read_page(rig.mem(), page_linear(6)), pattern(6));
}

TEST(ScrLoad, PutsThePictureInTheBackPlanesFromHostBytesOrDeviceMemory) {
    std::vector<uint8_t> picture(GREY_PICTURE_BYTES);
    std::iota(picture.begin(), picture.end(), uint8_t(5));
    const auto plane = [&](int k) {
        return Page(picture.begin() + PAGE_BYTES * k, picture.begin() + PAGE_BYTES * (k + 1));
    };
    for (bool from_memory : {false, true}) {
        Rig rig;
        mark_pages(rig.mem());
        Device d = rig.device();
        if (from_memory) {
            // A picture in the device's store, its data at an odd offset.
            const FarPtr source{0x3000, 0x0007};
            rig.mem().write_block(source.linear(), picture);
            scr_load(d, source);
        } else {
            // The span has a fixed extent, so the size given must equal GREY_PICTURE_BYTES, the
            // length picture was created with.
            scr_load(d,
                     std::span<const uint8_t, GREY_PICTURE_BYTES>(picture.data(), picture.size()));
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(read_page(rig.mem(), back_plane(k)), plane(k)) << "plane " << k;
            // A load stops at the back planes: the front ones keep their even-page marks.
            EXPECT_EQ(read_page(rig.mem(), front_plane(k)), pattern(2 * k)) << "front " << k;
        }
        EXPECT_EQ(read_page(rig.mem(), page_linear(6)), pattern(6));
    }
}

TEST(ScrClearpage, ZeroesOnlyTheNamedPage) {
    for (int16_t n = 0; n < PAGE_COUNT; ++n) {
        // A fresh rig for each n, since a page zeroed in an earlier round would no longer match
        // its pattern.
        Rig rig;
        mark_pages(rig.mem());
        Device d = rig.device();
        scr_clearpage(d, n);
        for (int m = 0; m < PAGE_COUNT; ++m)
            EXPECT_EQ(read_page(rig.mem(), page_linear(m)),
                      m == n ? Page(PAGE_BYTES, 0) : pattern(m))
                << "cleared " << n << ", page " << m;
    }
}

TEST(ScrCopypage, CopiesOnePageOverAnother) {
    struct Case {
        int16_t source, destination;
    };
    // To and from page 6, from a back plane to its own front plane, and a page onto itself, which
    // must survive the copy.
    for (const Case c : {Case{0, 6}, Case{6, 0}, Case{3, 2}, Case{4, 4}}) {
        Rig rig;
        mark_pages(rig.mem());
        Device d = rig.device();
        scr_copypage(d, c.source, c.destination);
        for (int m = 0; m < PAGE_COUNT; ++m)
            EXPECT_EQ(read_page(rig.mem(), page_linear(m)),
                      pattern(m == c.destination ? c.source : m))
                << c.source << " -> " << c.destination << ", page " << m;
    }
}

TEST(ScrSaveplanes, RestoreGivesBackExactlyThePlanesSaved) {
    Rig rig;
    PlaneSaves saves;
    saves.buffers = {FarPtr{SAVE_BUFFER0_SEG, 0}, FarPtr{SAVE_BUFFER1_SEG, 0},
                     FarPtr{SAVE_BUFFER2_SEG, 0}};
    mark_pages(rig.mem());
    Device d = rig.device();

    scr_saveplanes(d, saves);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(read_page(rig.mem(), saves.buffers[k].linear()), pattern(2 * k + 1));

    // Overwrites the back planes so that the restore has to write them; the loop below also proves
    // that the other pages kept their marks.
    for (int k = 0; k < 3; ++k) rig.mem().fill(back_plane(k), PAGE_BYTES, 0xEE);
    scr_restoreplanes(d, saves);
    for (int n = 0; n < PAGE_COUNT; ++n)
        EXPECT_EQ(read_page(rig.mem(), page_linear(n)), pattern(n)) << "page " << n;
}

TEST(ScrCopy1k, CopiesBetweenAnyTwoFarAddresses) {
    Rig rig;
    rig.mem().write_block(0x12345, pattern(9));
    Device d = rig.device();
    // The source 0x1234:0x0005 is linear 0x12345, where the pattern was written; the destination
    // is 0x20003.
    scr_copy1k(d, FarPtr{0x2000, 0x0003}, FarPtr{0x1234, 0x0005});
    EXPECT_EQ(read_page(rig.mem(), 0x20003), pattern(9));
    // The bytes just before and just after the destination stay 0, so exactly PAGE_BYTES were
    // written.
    EXPECT_EQ(rig.mem().read8(0x20002), 0);
    EXPECT_EQ(rig.mem().read8(0x20003 + PAGE_BYTES), 0);
}

}  // namespace
}  // namespace devlib::test
