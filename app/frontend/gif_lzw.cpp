#include "app/frontend/gif_lzw.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace app {

namespace {

// Codes of 8-bit pixels: 0..255 the pixels themselves, then clear and end, then the
// strings the table learns, 9 bits wide at first and widened as the table grows.
constexpr int MIN_CODE_SIZE = 8;
constexpr uint32_t CLEAR_CODE = 1u << MIN_CODE_SIZE;
constexpr uint32_t END_CODE = CLEAR_CODE + 1;
constexpr uint32_t FIRST_STRING_CODE = CLEAR_CODE + 2;
constexpr int FIRST_CODE_BITS = MIN_CODE_SIZE + 1;
constexpr int MAX_CODE_BITS = 12;
// The table is cleared when it would hand out this code: the last one is never used.
constexpr uint32_t TABLE_FULL_CODE = (1u << MAX_CODE_BITS) - 1;
constexpr size_t SUB_BLOCK_BYTES = 255;

// The strings known, by (string, next pixel). A table keeps the string being grown as
// a state of its own choosing; a state of 0 says "not known", as no string code is 0.
//
// A picture of few inks (the usual: a handful of greys) numbers its inks and keeps each
// string's children side by side, 2^ink_bits of them: a string's state is where its
// children start (its code << ink_bits), so a lookup is one load at state | symbol. A
// string's children are cleared when it gets its code, so a clear is only the inks'.
struct FewInkStrings {
    static constexpr int MAX_INK_BITS = 4;
    std::array<uint16_t, size_t(1) << (MAX_CODE_BITS + MAX_INK_BITS)> child;
    int ink_bits = 0;
    int inks = 0;
    uint8_t symbol_of[256];
    uint8_t ink_of[1 << MAX_INK_BITS];

    // False when the picture has more inks than this table takes.
    bool take_inks(const platform::LcdImage& picture) {
        bool seen[256] = {};
        for (uint8_t ink : picture) seen[ink] = true;
        inks = 0;
        for (int ink = 0; ink < 256; ++ink) {
            if (!seen[ink]) continue;
            if (inks == 1 << MAX_INK_BITS) return false;
            ink_of[inks] = uint8_t(ink);
            symbol_of[ink] = uint8_t(inks++);
        }
        for (ink_bits = 0; (1 << ink_bits) < inks;) ++ink_bits;
        return true;
    }
    uint8_t symbol(uint8_t ink) const { return symbol_of[ink]; }
    uint32_t start(uint32_t symbol) const { return uint32_t(ink_of[symbol]) << ink_bits; }
    uint32_t code(uint32_t state) const { return state >> ink_bits; }
    void clear() {
        for (int s = 0; s < inks; ++s) forget_children(start(uint32_t(s)));
    }
    uint16_t* find(uint32_t state, uint32_t symbol) { return &child[state | symbol]; }
    static uint32_t known(const uint16_t* place) { return *place; }
    void add(uint16_t* place, uint32_t, uint32_t, uint32_t code) {
        *place = uint16_t(code << ink_bits);
        forget_children(*place);
    }
    void forget_children(uint32_t state) {
        std::fill_n(child.begin() + state, size_t(1) << ink_bits, uint16_t(0));
    }
};

// Any picture: open addressing over twice as many slots as strings, so lookups end
// soon, in 32 KiB. The state is the string's code; a slot is key << 12 | code, the key
// code << 8 | pixel (20 bits), and 0 when free.
struct AnyInkStrings {
    static constexpr int TABLE_BITS = 13;
    static constexpr uint32_t TABLE_MASK = (1u << TABLE_BITS) - 1;
    std::array<uint32_t, size_t(1) << TABLE_BITS> table;

    static uint8_t symbol(uint8_t ink) { return ink; }
    static uint32_t start(uint32_t pixel) { return pixel; }
    static uint32_t code(uint32_t state) { return state; }
    void clear() { table.fill(0); }
    uint32_t* find(uint32_t state, uint32_t pixel) {
        const uint32_t key = state << 8 | pixel;
        uint32_t slot = (key * 0x9E3779B1u) >> (32 - TABLE_BITS);
        while (table[slot] != 0 && table[slot] >> 12 != key) slot = (slot + 1) & TABLE_MASK;
        return &table[slot];
    }
    static uint32_t known(const uint32_t* place) { return *place & 0xFFF; }
    void add(uint32_t* place, uint32_t state, uint32_t pixel, uint32_t code) {
        *place = (state << 8 | pixel) << 12 | code;
    }
};

// Codes packed from the low bit up, written 32 bits at a time into room made beforehand.
struct CodePacker {
    uint8_t* out;
    uint64_t bits = 0;
    int filled = 0;
    int width = FIRST_CODE_BITS;

    void put(uint32_t code) {
        bits |= uint64_t(code) << filled;
        filled += width;
        if (filled >= 32) {
            const uint32_t word = uint32_t(bits);
            out[0] = uint8_t(word), out[1] = uint8_t(word >> 8);
            out[2] = uint8_t(word >> 16), out[3] = uint8_t(word >> 24);
            out += 4;
            bits >>= 32;
            filled -= 32;
        }
    }
    void flush() {
        for (; filled > 0; filled -= 8, bits >>= 8) *out++ = uint8_t(bits);
        filled = 0;
    }
};

// The picture's rows widened `scale` times, each row then given `scale` times: the
// LZW stream runs on across rows. Pixels go through the table as its symbols.
template <class Strings>
size_t compress(const platform::LcdImage& picture, int scale, Strings& strings, uint8_t* out) {
    const int width = platform::LCD_WIDTH * scale;
    uint8_t source_x[platform::LCD_WIDTH * 8];
    for (int x = 0; x < width; ++x) source_x[x] = uint8_t(x / scale);
    uint8_t line[platform::LCD_WIDTH * 8];
    CodePacker packer{out};
    uint32_t next_code = FIRST_STRING_CODE;
    strings.clear();
    packer.put(CLEAR_CODE);
    uint32_t state = strings.start(strings.symbol(picture[0]));
    bool first = true;
    for (int y = 0; y < platform::LCD_HEIGHT; ++y) {
        const uint8_t* row = picture.data() + y * platform::LCD_WIDTH;
        for (int x = 0; x < width; ++x) line[x] = strings.symbol(row[source_x[x]]);
        for (int repeat = 0; repeat < scale; ++repeat) {
            for (int x = first ? 1 : 0; x < width; ++x) {
                const uint32_t symbol = line[x];
                auto* place = strings.find(state, symbol);
                if (const uint32_t longer = Strings::known(place)) {
                    state = longer;
                    continue;
                }
                packer.put(strings.code(state));
                if (next_code < TABLE_FULL_CODE) {
                    strings.add(place, state, symbol, next_code);
                    ++next_code;
                    if (next_code > (1u << packer.width) && packer.width < MAX_CODE_BITS)
                        ++packer.width;
                } else {
                    packer.put(CLEAR_CODE);
                    strings.clear();
                    next_code = FIRST_STRING_CODE;
                    packer.width = FIRST_CODE_BITS;
                }
                state = strings.start(symbol);
            }
            first = false;
        }
    }
    packer.put(strings.code(state));
    packer.put(END_CODE);
    packer.flush();
    return size_t(packer.out - out);
}

}  // namespace

void append_gif_lzw_image(const platform::LcdImage& picture, int scale, std::vector<uint8_t>& out) {
    // At most one code per pixel, a clear every few thousand, 12 bits each, and the
    // packer's last word written whole.
    const size_t pixels = size_t(platform::LCD_WIDTH) * platform::LCD_HEIGHT * scale * scale;
    const size_t most_bytes = (pixels + pixels / 1024 + 8) * MAX_CODE_BITS / 8 + 8;
    thread_local std::vector<uint8_t> codes;
    // Left unzeroed and made only when wanted: a compression clears what it reads, so a
    // short recording touches only the pages of the table its pictures use.
    thread_local std::unique_ptr<FewInkStrings> few_inks;
    thread_local std::unique_ptr<AnyInkStrings> any_inks;
    if (codes.size() < most_bytes) codes.resize(most_bytes);
    if (!few_inks) few_inks.reset(new FewInkStrings);  // default-initialised: not zeroed
    size_t length = 0;
    if (few_inks->take_inks(picture)) {
        length = compress(picture, scale, *few_inks, codes.data());
    } else {
        if (!any_inks) any_inks.reset(new AnyInkStrings);
        length = compress(picture, scale, *any_inks, codes.data());
    }

    out.reserve(out.size() + 2 + length + length / SUB_BLOCK_BYTES + 1);
    out.push_back(MIN_CODE_SIZE);
    for (size_t at = 0; at < length; at += SUB_BLOCK_BYTES) {
        const size_t block = std::min(SUB_BLOCK_BYTES, length - at);
        out.push_back(uint8_t(block));
        out.insert(out.end(), codes.begin() + ptrdiff_t(at), codes.begin() + ptrdiff_t(at + block));
    }
    out.push_back(0);
}

}  // namespace app
