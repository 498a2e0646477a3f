#include "platform/lcd/lcd.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace platform {
namespace {

struct PixelCase {
    LcdLayout layout;
    int x, y;
    uint32_t offset;
    uint8_t mask;
};

TEST(Lcd, RendersEachLayoutFromItsOwnBytes) {
    const PixelCase cases[] = {
        {LcdLayout::Mono, 0, 0, 1023, 0x80},         {LcdLayout::Mono, 127, 63, 0, 0x01},
        {LcdLayout::Mono, 9, 2, 64 * 14 + 61, 0x40}, {LcdLayout::Plane, 0, 0, 1023, 0x80},
        {LcdLayout::Plane, 127, 63, 0, 0x01},        {LcdLayout::Plane, 9, 2, 1023 - 33, 0x40},
    };
    for (const PixelCase& c : cases) {
        Memory mem;
        mem.write8(0x1A200 + c.offset, c.mask);
        const LcdImage image = Lcd::render(mem, LcdFrame{0x1A200, c.layout});
        for (int i = 0; i < LCD_WIDTH * LCD_HEIGHT; ++i)
            ASSERT_EQ(image[size_t(i)], i == c.y * LCD_WIDTH + c.x ? 255 : 0)
                << "pixel " << c.x << "," << c.y << " layout " << int(c.layout);
    }
}

// Every pixel of a frame of varied bytes, in both layouts, is the bit its formula names.
TEST(Lcd, RendersEveryPixelOfAFrameFromItsBit) {
    Memory mem;
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < 1024; ++i) {
        seed = seed * 1103515245u + 12345u;
        mem.write8(0x1A200 + i, uint8_t(seed >> 16));
    }
    for (const LcdLayout layout : {LcdLayout::Mono, LcdLayout::Plane}) {
        const LcdImage image = Lcd::render(mem, LcdFrame{0x1A200, layout});
        for (int y = 0; y < LCD_HEIGHT; ++y)
            for (int x = 0; x < LCD_WIDTH; ++x) {
                const uint32_t offset = layout == LcdLayout::Mono
                                            ? uint32_t(64 * (15 - x / 8) + (63 - y))
                                            : uint32_t(1023 - 16 * y - x / 8);
                const bool dark = mem.read8(0x1A200 + offset) & (0x80 >> (x % 8));
                ASSERT_EQ(image[size_t(y * LCD_WIDTH + x)], dark ? 255 : 0)
                    << "pixel " << x << "," << y << " layout " << int(layout);
            }
    }
}

// Drives the LCD through its ports as grey mode does.
struct GreyLcd {
    Memory mem;
    Lcd lcd{mem};
    void show(uint16_t address) {
        lcd.out16(0x05, address);
        lcd.out8(0x07, 1);
    }
    void frame(uint16_t address) {
        lcd.on_frame_interrupt();
        show(address);
    }
};

TEST(Lcd, BlendsThePlaneShownNowWithThePlaneOfTheLastPeriod) {
    GreyLcd g;
    g.mem.fill(0x1A200, 1024, 0xFF);  // front plane 0 black, front plane 1 white
    g.lcd.out8(0x04, 2);
    g.lcd.out8(0x02, 0xDB);
    // Just entered: no period of this layout has passed, the current frame is all there is.
    EXPECT_EQ(g.lcd.render_blended(), g.lcd.render_current());
    g.frame(0xA200);
    g.frame(0xAA00);
    const LcdImage blended = g.lcd.render_blended();
    EXPECT_EQ(blended[0], 128);
    EXPECT_EQ(blended[LCD_WIDTH * LCD_HEIGHT - 1], 128);
    // A recorder that compares what the blend is made of sees a change of either plane's
    // bytes, and of the planes shown, and nothing else.
    Lcd::BlendSource source;
    EXPECT_FALSE(g.lcd.blend_source_is(source));
    g.lcd.take_blend_source(source);
    EXPECT_TRUE(g.lcd.blend_source_is(source));
    g.mem.write8(0x1A200 + 1023, 0x7F);  // the plane of the last period
    EXPECT_FALSE(g.lcd.blend_source_is(source));
    g.lcd.take_blend_source(source);
    g.mem.write8(0x1AA00, 1);  // the plane shown now
    EXPECT_FALSE(g.lcd.blend_source_is(source));
    g.lcd.take_blend_source(source);
    g.mem.write8(0x1A600, 1);  // a back plane, not shown
    EXPECT_TRUE(g.lcd.blend_source_is(source));
    g.frame(0xA200);
    EXPECT_FALSE(g.lcd.blend_source_is(source));
    // Back in mono layout the picture is seen as it is.
    g.lcd.out8(0x02, 0xC3);
    g.show(0xA200);
    EXPECT_EQ(g.lcd.render_blended(), g.lcd.render_current());
}

// Over noise in both planes, every pixel of the blend is the rounded half of the two
// frames' pixels: both lit, one, none.
TEST(Lcd, BlendIsThePixelAverageOfTheTwoFrames) {
    GreyLcd g;
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < 2048; ++i) {
        seed = seed * 1103515245u + 12345u;
        g.mem.write8(0x1A200 + i, uint8_t(seed >> 16));
    }
    g.lcd.out8(0x04, 2);
    g.lcd.out8(0x02, 0xDB);
    g.frame(0xA200);
    g.frame(0xA600);
    const LcdImage blended = g.lcd.render_blended();
    const LcdImage now = Lcd::render(g.mem, LcdFrame{0x1A600, LcdLayout::Plane});
    const LcdImage last = Lcd::render(g.mem, LcdFrame{0x1A200, LcdLayout::Plane});
    for (size_t i = 0; i < blended.size(); ++i)
        ASSERT_EQ(blended[i], (now[i] + last[i] + 1) / 2) << "pixel " << i;
}

// Every way memory is written, into a plane the blend shows or beside them: the LCD sees
// the picture change exactly when a shown byte changes, and a write beside the shown
// pages leaves their generation alone, so telling it costs no comparison.
TEST(Lcd, BlendSourceSeesEveryWriteThatChangesAShownByte) {
    constexpr uint32_t NOW = 0x1AA00, LAST = 0x1A200;  // front planes 1 (white) and 0 (black)
    static constexpr uint8_t ONES[4] = {1, 1, 1, 1};
    struct Case {
        const char* what;
        void (*write)(Memory&);
        bool changes;  // a shown byte changes
        bool beside;   // no page of a shown plane is written
    };
    const Case cases[] = {
        {"write8", [](Memory& m) { m.write8(NOW + 5, 1); }, true, false},
        {"write16 over the last plane's end", [](Memory& m) { m.write16(LAST + 1023, 0); }, true,
         false},
        {"write32", [](Memory& m) { m.write32(LAST + 600, 0); }, true, false},
        {"write_block", [](Memory& m) { m.write_block(NOW + 512, ONES); }, true, false},
        {"fill", [](Memory& m) { m.fill(NOW + 1000, 24, 0xFF); }, true, false},
        {"fill with zero", [](Memory& m) { m.fill(LAST + 100, 10, 0); }, true, false},
        {"copy", [](Memory& m) { m.copy(NOW, LAST, 16); }, true, false},
        {"ranged pointer", [](Memory& m) { m.writable(NOW + 3, 1)[0] = 1; }, true, false},
        {"raw pointer", [](Memory& m) { m.at(NOW)[5] = 1; }, true, false},
        {"raw span", [](Memory& m) { m.all()[LAST] = 0; }, true, false},
        {"write8 of the same byte", [](Memory& m) { m.write8(NOW, 0); }, false, false},
        {"fill with zero over zeros", [](Memory& m) { m.fill(NOW, 1024, 0); }, false, false},
        {"copy of the same bytes", [](Memory& m) { m.copy(LAST + 1, LAST, 1023); }, false, false},
        {"write8 just before the planes", [](Memory& m) { m.write8(LAST - 1, 1); }, false, true},
        {"back plane between them", [](Memory& m) { m.write_block(0x1A600, ONES); }, false, true},
        {"BIOS tick", [](Memory& m) { m.write32(0x46C, 12345); }, false, true},
        {"write16 across the top", [](Memory& m) { m.write16(0xFFFFF, 0xFFFF); }, false, true},
        {"ranged pointer beside", [](Memory& m) { m.writable(0x1A600, 1024)[1023] = 1; }, false,
         true},
    };
    for (const Case& c : cases) {
        GreyLcd g;
        g.mem.fill(LAST, 1024, 0xFF);
        g.lcd.out8(0x04, 2);
        g.lcd.out8(0x02, 0xDB);
        g.frame(uint16_t(LAST));
        g.frame(uint16_t(NOW));
        Lcd::BlendSource source;
        g.lcd.take_blend_source(source);
        const auto generations = [&] {
            return std::pair(g.mem.generation(NOW, 1024), g.mem.generation(LAST, 1024));
        };
        const auto before = generations();
        c.write(g.mem);
        EXPECT_EQ(g.lcd.blend_source_is(source), !c.changes) << c.what;
        EXPECT_EQ(g.lcd.blend_source_is(source), !c.changes) << c.what << ", asked again";
        if (c.beside) {
            EXPECT_EQ(generations(), before) << c.what;
        }
        // A source seen again after the same bytes were written still sees the next change.
        g.mem.write8(NOW + 700, 0x10);
        EXPECT_FALSE(g.lcd.blend_source_is(source)) << c.what << ", then a change";
    }
}

// The key a recorder keeps: the same while grey mode swaps its two planes and nothing
// is written to them, new with any write to a page they lie in (a plane off a page
// boundary lies in three), with other frames shown, and on another machine.
TEST(Lcd, BlendKeyStaysOverSwappedPlanesAndMovesWithWhatTheyShow) {
    constexpr uint16_t A = 0xA200, B = 0xAB00;  // B starts 256 bytes into a write page
    struct Case {
        const char* what;
        void (*change)(GreyLcd&);
        bool moves;
    };
    const Case cases[] = {
        {"nothing", [](GreyLcd&) {}, false},
        {"the planes swapped again", [](GreyLcd& g) { g.frame(B); }, false},
        {"a write beside the planes", [](GreyLcd& g) { g.mem.write8(0x1A600, 1); }, false},
        {"a plane's first byte", [](GreyLcd& g) { g.mem.write8(0x1A200, 1); }, true},
        {"the last byte of the third page", [](GreyLcd& g) { g.mem.write8(0x1AB00 + 1023, 1); },
         true},
        {"an untracked write", [](GreyLcd& g) { g.mem.at(0x100)[0] = 1; }, true},
        {"another frame shown", [](GreyLcd& g) { g.frame(0xA600); }, true},
        {"mono layout", [](GreyLcd& g) { g.lcd.out8(0x02, 0); }, true},
    };
    for (const Case& c : cases) {
        GreyLcd g;
        g.lcd.out8(0x04, 2);
        g.lcd.out8(0x02, 0xDB);
        g.frame(A);
        g.frame(B);
        const Lcd::BlendKey key = g.lcd.blend_key();
        g.frame(A);
        EXPECT_EQ(g.lcd.blend_key(), key) << c.what << ": the planes swapped";
        c.change(g);
        EXPECT_EQ(g.lcd.blend_key() != key, c.moves) << c.what;
    }
    GreyLcd first, second;
    EXPECT_NE(first.lcd.blend_key(), second.lcd.blend_key()) << "two machines";
}

// A restarted machine's memory, in the same place as the one before, counts its writes
// from the start again: a source is trusted by its counts only on the memory it was
// taken from.
TEST(Lcd, BlendSourceOfAnEarlierMemoryIsComparedByItsBytes) {
    std::optional<GreyLcd> machine;
    machine.emplace();
    machine->mem.fill(0x1A200, 1024, 0xFF);
    Lcd::BlendSource source;
    machine->lcd.take_blend_source(source);
    EXPECT_TRUE(machine->lcd.blend_source_is(source));
    machine.emplace();
    machine->mem.fill(0x1A200, 1024, 0xF0);
    EXPECT_FALSE(machine->lcd.blend_source_is(source));
}

}  // namespace
}  // namespace platform
