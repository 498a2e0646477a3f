#include "app/frontend/gif_lzw.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// A picture of few inks (the usual: a handful of greys) numbers its k inks 0..k-1 and
// keeps each string's children side by side: a string's state is code * k, so a lookup
// is one load at state + symbol and the table of a grey picture is a few KiB.
//
// Scaled pictures are mostly runs of pairs, so each child also carries its own child by
// the same symbol: two equal pixels are then taken in one load. A string's children are
// cleared when it gets its code, so a clear is only the inks'.
//
// Runs of one ink are taken whole: the strings of one ink repeated are known from one
// pixel up to the longest (a string's prefixes are all known), so a run starting a
// string ends at the longer of the run and that longest, found without a lookup.
struct FewInkStrings {
    static constexpr int MAX_INKS = 16;
    static constexpr uint32_t CHILD_MASK = 0xFFFF;
    static constexpr int TWICE_SHIFT = 16;
    // Low half: the child's state; high half: the child's child by the same symbol.
    std::array<uint32_t, size_t(MAX_INKS) << MAX_CODE_BITS> child;
    // By code: the state of the string one pixel shorter, and the last pixel's symbol.
    std::array<uint16_t, size_t(1) << MAX_CODE_BITS> parent;
    std::array<uint8_t, size_t(1) << MAX_CODE_BITS> last;
    uint32_t inks = 0;
    uint64_t reciprocal = 0;  // 2^32 / inks rounded up: a state's code without a divide
    uint8_t symbol_of[256];
    uint8_t ink_of[MAX_INKS];
    // By symbol: the state of the symbol repeated `length` times, for every length up to
    // the longest known. By code: the length when the string is one symbol repeated
    // (run_symbol_of_code the symbol), else 0.
    std::array<std::array<uint16_t, size_t(1) << MAX_CODE_BITS>, MAX_INKS> run_state;
    std::array<uint16_t, MAX_INKS> longest_run;
    std::array<uint16_t, size_t(1) << MAX_CODE_BITS> run_length_of_code;
    std::array<uint8_t, size_t(1) << MAX_CODE_BITS> run_symbol_of_code;

    // False when the picture has more inks than this table takes.
    bool take_inks(const platform::LcdImage& picture) {
        bool seen[256] = {};
        mark_inks(picture, seen);
        inks = 0;
        for (int ink = 0; ink < 256; ++ink) {
            if (!seen[ink]) continue;
            if (inks == MAX_INKS) return false;
            ink_of[inks] = uint8_t(ink);
            symbol_of[ink] = uint8_t(inks++);
        }
        reciprocal = ((uint64_t(1) << 32) + inks - 1) / inks;
        return true;
    }
    // Grey mode's pictures have three inks: sixteen pixels at a time are checked against
    // the few met so far, and only a block with another ink is read pixel by pixel.
    static void mark_inks(const platform::LcdImage& picture, bool (&seen)[256]) {
        size_t at = 0;
#if defined(__SSE2__)
        constexpr int FEW = 4;
        __m128i met[FEW];
        int count = 0;
        for (; at + 16 <= picture.size(); at += 16) {
            const __m128i pixels =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture.data() + at));
            __m128i known = _mm_setzero_si128();
            for (int i = 0; i < count; ++i)
                known = _mm_or_si128(known, _mm_cmpeq_epi8(pixels, met[i]));
            if (_mm_movemask_epi8(known) == 0xFFFF) continue;
            for (size_t p = at; p < at + 16; ++p) {
                const uint8_t ink = picture[p];
                if (seen[ink]) continue;
                seen[ink] = true;
                if (count < FEW) met[count++] = _mm_set1_epi8(char(ink));
            }
        }
#endif
        for (; at < picture.size(); ++at) seen[picture[at]] = true;
    }
    uint32_t start(uint32_t symbol) const {
        return uint32_t(ink_of[symbol]) * inks;
    }
    // Exact for every state below 2^16: the rounding error stays under 1 / inks.
    uint32_t code(uint32_t state) const {
        return uint32_t((state * reciprocal) >> 32);
    }
    void clear() {
        for (uint32_t s = 0; s < inks; ++s) {
            forget_children(start(s));
            run_state[s][1] = uint16_t(start(s));
            longest_run[s] = 1;
            run_length_of_code[ink_of[s]] = 1;
            run_symbol_of_code[ink_of[s]] = uint8_t(s);
        }
    }
    void forget_children(uint32_t state) {
        std::fill_n(child.begin() + state, inks, 0u);
    }
    // `state` + `symbol` was not known: it is now, as string `code`.
    void add(uint32_t state, uint32_t symbol, uint32_t code) {
        const uint32_t longer = code * inks;
        child[state + symbol] = longer;
        forget_children(longer);
        parent[code] = uint16_t(state);
        last[code] = uint8_t(symbol);
        // The string grown was itself its parent's child by this symbol: the parent now
        // knows the pair.
        const uint32_t grown = this->code(state);
        if (grown >= FIRST_STRING_CODE && last[grown] == symbol)
            child[parent[grown] + symbol] |= longer << TWICE_SHIFT;
        // A run one longer than the longest known: it was not known, so the run grown
        // is that longest.
        run_length_of_code[code] = 0;
        if (run_length_of_code[grown] != 0 && run_symbol_of_code[grown] == symbol) {
            const uint16_t length = uint16_t(longest_run[symbol] + 1);
            run_state[symbol][length] = uint16_t(longer);
            longest_run[symbol] = length;
            run_length_of_code[code] = length;
            run_symbol_of_code[code] = uint8_t(symbol);
        }
    }
    // From a string of `symbol` repeated `length` times, with `more` of it to come: the
    // longest known string of the run, and how many of those pixels it took.
    uint32_t take_run(uint32_t symbol, uint32_t length, uint32_t more, uint32_t& state) const {
        const uint32_t reach = std::min<uint32_t>(length + more, longest_run[symbol]);
        if (reach <= length) return 0;
        state = run_state[symbol][reach];
        return reach - length;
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

// The string that just ended is sent; the table then grows by it and the pixel after it
// (`add` given the new string's code), or, full, starts again after a clear code.
template <class Strings, class Add>
[[gnu::always_inline]] inline void end_string(CodePacker& packer, Strings& strings, uint32_t state,
                                              uint32_t& next_code, Add add) {
    packer.put(strings.code(state));
    if (next_code < TABLE_FULL_CODE) {
        add(next_code);
        ++next_code;
        if (next_code > (1u << packer.width) && packer.width < MAX_CODE_BITS) ++packer.width;
    } else {
        packer.put(CLEAR_CODE);
        strings.clear();
        next_code = FIRST_STRING_CODE;
        packer.width = FIRST_CODE_BITS;
    }
}

// The last string, the end code and the bits still held: the stream's length in bytes.
template <class Strings>
size_t end_stream(CodePacker& packer, const Strings& strings, uint32_t state, const uint8_t* out) {
    packer.put(strings.code(state));
    packer.put(END_CODE);
    packer.flush();
    return size_t(packer.out - out);
}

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
                end_string(packer, strings, state, next_code,
                           [&](uint32_t code) { strings.add(place, state, symbol, code); });
                state = strings.start(symbol);
            }
            first = false;
        }
    }
    return end_stream(packer, strings, state, out);
}

// A row of a picture of few inks as the compressor reads it: each pixel's symbol, given
// `scale` times, marked (NEXT_IS_SAME) where the pixel after it in the widened row is the
// same; and, by source pixel, a bit set where the next source pixel has its ink.
constexpr uint8_t NEXT_IS_SAME = 0x80;
struct WidenedRow {
    uint8_t line[platform::LCD_WIDTH * 8];
    uint64_t same_next[2];

    // How many pixels after line[x] have its ink.
    uint32_t run_after(int x, int scale) const {
        const int source = x / scale;
        return uint32_t(scale - 1 - (x - source * scale) + same_sources_after(source) * scale);
    }
    // The set bits from `source` on, up to the first clear one; the last pixel's is clear.
    int same_sources_after(int source) const {
        int run = 0;
        if (source < 64) {
            const uint64_t clear = ~(same_next[0] >> source);
            const int ones = clear != 0 ? __builtin_ctzll(clear) : 64;
            if (ones < 64 - source) return ones;
            run = 64 - source;
            source = 64;
        }
        const uint64_t clear = ~(same_next[1] >> (source - 64));
        return run + (clear != 0 ? __builtin_ctzll(clear) : 64);
    }
};

template <int FixedScale>
void widen_row(const uint8_t* row, int scale, const FewInkStrings& strings, WidenedRow& out) {
    constexpr int W = platform::LCD_WIDTH;
    out.same_next[0] = out.same_next[1] = 0;
    int x = 0;
#if defined(__SSE2__)
    // Sixteen pixels at a time where the picture has a handful of inks (grey mode's three)
    // and the scale is one or two: a compare per ink gives the symbols, one more the marks.
    // The last sixteen are left to the loop below, which reads no pixel past the row.
    if ((FixedScale == 1 || FixedScale == 2) && strings.inks <= 4) {
        const __m128i mark = _mm_set1_epi8(char(NEXT_IS_SAME));
        for (; x + 16 < W; x += 16) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 1));
            __m128i symbols = _mm_setzero_si128();
            for (uint32_t s = 1; s < strings.inks; ++s)
                symbols = _mm_or_si128(
                    symbols,
                    _mm_and_si128(_mm_cmpeq_epi8(pixels, _mm_set1_epi8(char(strings.ink_of[s]))),
                                  _mm_set1_epi8(char(s))));
            const __m128i same = _mm_cmpeq_epi8(pixels, next);
            const uint64_t bits = uint32_t(_mm_movemask_epi8(same));
            out.same_next[x / 64] |= bits << (x % 64);
            const __m128i last = _mm_or_si128(symbols, _mm_and_si128(same, mark));
            if (FixedScale == 1) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out.line + x), last);
            } else {
                const __m128i first = _mm_or_si128(symbols, mark);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out.line + 2 * x),
                                 _mm_unpacklo_epi8(first, last));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out.line + 2 * x + 16),
                                 _mm_unpackhi_epi8(first, last));
            }
        }
    }
#endif
    uint8_t* at = out.line + x * scale;
    for (; x < W; ++x) {
        const uint8_t symbol = strings.symbol_of[row[x]];
        const bool same_next = x + 1 < W && row[x + 1] == row[x];
        if (same_next) out.same_next[x / 64] |= uint64_t(1) << (x % 64);
        for (int r = 1; r < scale; ++r) *at++ = uint8_t(symbol | NEXT_IS_SAME);
        *at++ = uint8_t(same_next ? symbol | NEXT_IS_SAME : symbol);
    }
}

// As compress, for a picture of few inks: where the next two pixels are the same and the
// string grown by both is known, both are taken at once, and a run of one ink that starts
// a string or a line is taken whole as far as a string of it is known. Greedy LZW takes
// the longest known string either way, so the codes are the same. FixedScale is the
// scale when the compiler may know it (0 when not): widening a row then costs a few
// stores a pixel.
template <int FixedScale>
size_t compress_few_inks(const platform::LcdImage& picture, int runtime_scale,
                         FewInkStrings& strings, uint8_t* out) {
    const int scale = FixedScale != 0 ? FixedScale : runtime_scale;
    const int width = platform::LCD_WIDTH * scale;
    WidenedRow widened;
    const uint8_t* line = widened.line;
    const auto run_after = [&](int x) { return widened.run_after(x, scale); };
    CodePacker packer{out};
    uint32_t next_code = FIRST_STRING_CODE;
    strings.clear();
    packer.put(CLEAR_CODE);
    uint32_t state = 0;
    bool first = true;
    for (int y = 0; y < platform::LCD_HEIGHT; ++y) {
        widen_row<FixedScale>(picture.data() + y * platform::LCD_WIDTH, scale, strings, widened);
        for (int repeat = 0; repeat < scale; ++repeat) {
            int x = 0;
            const uint32_t line_symbol = line[0] & ~NEXT_IS_SAME;
            if (first) {
                state = strings.start(line_symbol);
                x = 1 + int(strings.take_run(line_symbol, 1, run_after(0), state));
                first = false;
            } else if (const uint32_t code = strings.code(state);
                       strings.run_length_of_code[code] != 0 &&
                       strings.run_symbol_of_code[code] == line_symbol) {
                // The string ending the last line is a run that goes on here.
                x = int(strings.take_run(line_symbol, strings.run_length_of_code[code],
                                         1 + run_after(0), state));
            }
            for (; x < width; ++x) {
                const uint32_t marked = line[x];
                const uint32_t symbol = marked & ~NEXT_IS_SAME;
                const uint32_t known = strings.child[state + symbol];
                if (known != 0) {
                    // A branch, not a select: the pair is the usual way, and guessing it
                    // lets the next pixels be read before this lookup ends.
                    const uint32_t twice = known >> FewInkStrings::TWICE_SHIFT;
                    if ((marked & NEXT_IS_SAME) != 0 && twice != 0) [[likely]] {
                        state = twice;
                        ++x;
                    } else {
                        state = known & FewInkStrings::CHILD_MASK;
                    }
                    continue;
                }
                end_string(packer, strings, state, next_code,
                           [&](uint32_t code) { strings.add(state, symbol, code); });
                state = strings.start(symbol);
                if ((marked & NEXT_IS_SAME) != 0)
                    x += int(strings.take_run(symbol, 1, run_after(x), state));
            }
        }
    }
    return end_stream(packer, strings, state, out);
}

}  // namespace

void append_gif_lzw_image(const platform::LcdImage& picture, int scale, std::vector<uint8_t>& out) {
    // At most one code per pixel, a clear every few thousand, 12 bits each, and the
    // packer's last word written whole.
    const size_t pixels = size_t(platform::LCD_WIDTH) * platform::LCD_HEIGHT * scale * scale;
    const size_t most_bytes = (pixels + pixels / 1024 + 8) * MAX_CODE_BITS / 8 + 8;
    // Left unzeroed and made only when wanted: a compression clears what it reads and
    // writes the codes it gives, so a short recording touches only the pages it uses.
    thread_local std::unique_ptr<uint8_t[]> codes;
    thread_local size_t codes_room = 0;
    thread_local std::unique_ptr<FewInkStrings> few_inks;
    thread_local std::unique_ptr<AnyInkStrings> any_inks;
    if (codes_room < most_bytes) {
        codes.reset(new uint8_t[most_bytes]);  // default-initialised: not zeroed
        codes_room = most_bytes;
    }
    if (!few_inks) few_inks.reset(new FewInkStrings);  // default-initialised: not zeroed
    size_t length = 0;
    if (few_inks->take_inks(picture)) {
        length = scale == 2   ? compress_few_inks<2>(picture, scale, *few_inks, codes.get())
                 : scale == 1 ? compress_few_inks<1>(picture, scale, *few_inks, codes.get())
                              : compress_few_inks<0>(picture, scale, *few_inks, codes.get());
    } else {
        if (!any_inks) any_inks.reset(new AnyInkStrings);
        length = compress(picture, scale, *any_inks, codes.get());
    }

    out.reserve(out.size() + 2 + length + length / SUB_BLOCK_BYTES + 1);
    out.push_back(MIN_CODE_SIZE);
    for (size_t at = 0; at < length; at += SUB_BLOCK_BYTES) {
        const size_t block = std::min(SUB_BLOCK_BYTES, length - at);
        out.push_back(uint8_t(block));
        out.insert(out.end(), codes.get() + at, codes.get() + at + block);
    }
    out.push_back(0);
}

}  // namespace app
