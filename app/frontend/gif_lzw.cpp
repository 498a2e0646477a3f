#include "app/frontend/gif_lzw.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// The strings known, by (prefix code, next pixel): open addressing over twice as many
// slots as strings, so lookups end soon, in 32 KiB that stay in the first-level cache.
// A slot is key << 12 | code, the key prefix << 8 | pixel (20 bits); all ones is free,
// a key no string has.
constexpr int TABLE_BITS = 13;
constexpr uint32_t TABLE_MASK = (1u << TABLE_BITS) - 1;
constexpr uint32_t FREE_SLOT = ~0u;
using StringTable = std::array<uint32_t, size_t(1) << TABLE_BITS>;

inline uint32_t table_slot(uint32_t key) {
    return (key * 0x9E3779B1u) >> (32 - TABLE_BITS);
}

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
// LZW stream runs on across rows.
size_t compress(const platform::LcdImage& picture, int scale, StringTable& table, uint8_t* out) {
    const size_t width = size_t(platform::LCD_WIDTH) * size_t(scale);
    uint8_t line[platform::LCD_WIDTH * 8];
    CodePacker packer{out};
    table.fill(FREE_SLOT);
    uint32_t next_code = FIRST_STRING_CODE;
    packer.put(CLEAR_CODE);
    uint32_t prefix = picture[0];
    bool first = true;
    for (int y = 0; y < platform::LCD_HEIGHT; ++y) {
        const uint8_t* row = picture.data() + y * platform::LCD_WIDTH;
        for (int x = 0; x < platform::LCD_WIDTH; ++x)
            std::memset(line + x * scale, row[x], size_t(scale));
        for (int repeat = 0; repeat < scale; ++repeat) {
            for (size_t x = first ? 1 : 0; x < width; ++x) {
                const uint32_t pixel = line[x];
                const uint32_t key = prefix << 8 | pixel;
                uint32_t slot = table_slot(key);
                uint32_t entry;
                while ((entry = table[slot]) != FREE_SLOT && entry >> 12 != key)
                    slot = (slot + 1) & TABLE_MASK;
                if (entry != FREE_SLOT) {
                    prefix = entry & 0xFFF;
                    continue;
                }
                packer.put(prefix);
                if (next_code < TABLE_FULL_CODE) {
                    table[slot] = key << 12 | next_code;
                    ++next_code;
                    if (next_code > (1u << packer.width) && packer.width < MAX_CODE_BITS)
                        ++packer.width;
                } else {
                    packer.put(CLEAR_CODE);
                    table.fill(FREE_SLOT);
                    next_code = FIRST_STRING_CODE;
                    packer.width = FIRST_CODE_BITS;
                }
                prefix = pixel;
            }
            first = false;
        }
    }
    packer.put(prefix);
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
    thread_local StringTable table;
    if (codes.size() < most_bytes) codes.resize(most_bytes);
    const size_t length = compress(picture, scale, table, codes.data());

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
