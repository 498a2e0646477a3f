#include "platform/lcd/lcd.h"

#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// Read for frames not shown: adds nothing to a generation.
constexpr uint64_t NO_WRITES = 0;

}  // namespace

Lcd::Lcd(const Memory& memory)
    : memory_(memory), untracked_writes_(memory.untracked_write_counter()) {
    write_counters_.fill(&NO_WRITES);
}

// Arrangements are numbered across the process, so a recorder that outlives a machine
// never takes a key of the new machine's for one of the old.
void Lcd::rearrange(Arrangement now) const {
    static std::atomic<uint64_t> last_arrangement{0};
    arranged_ = now;
    arrangement_ = last_arrangement.fetch_add(1, std::memory_order_relaxed) + 1;
    write_counters_.fill(&NO_WRITES);
    size_t next = 0;
    for (const uint64_t frame : {now.first, now.second}) {
        if (frame == NO_FRAME) continue;
        const uint32_t address = uint32_t(frame >> 32);
        const uint32_t first_page = address >> Memory::WRITE_PAGE_SHIFT;
        const uint32_t last_page = (address + LCD_FRAME_BYTES - 1) >> Memory::WRITE_PAGE_SHIFT;
        for (uint32_t page = first_page; page <= last_page; ++page)
            write_counters_[next++] = memory_.page_write_counter(page << Memory::WRITE_PAGE_SHIFT);
    }
    off_boundary_ = next > 4;
}

void Lcd::attach(PortBus& bus) {
    bus.map(this, LCD_MODE_PORT, LCD_MODE_PORT);
    bus.map(this, LCD_LAYOUT_PORT, LCD_ADDRESS_PORT);
    bus.map(this, LCD_LATCH_PORT, LCD_LATCH_PORT);
}

uint8_t Lcd::in8(uint16_t port) {
    switch (port) {
        case LCD_MODE_PORT:
            return port2_;
        case LCD_LAYOUT_PORT:
            return port4_;
        default:
            return 0xFF;
    }
}

void Lcd::out8(uint16_t port, uint8_t value) {
    switch (port) {
        case LCD_MODE_PORT: {  // grey planes or mono; any other value reads as mono
            port2_ = value;
            const LcdLayout layout = (value == LCD_MODE_GREY) ? LcdLayout::Plane : LcdLayout::Mono;
            if (layout != shown_.layout) periods_seen_ = 0;  // frames of the other layout blend not
            shown_.layout = layout;
            break;
        }
        case LCD_LAYOUT_PORT:
            port4_ = value;
            break;
        case LCD_ADDRESS_PORT:  // display address, low byte only
            pending_address_ = uint16_t((pending_address_ & 0xFF00) | value);
            break;
        case LCD_LATCH_PORT:  // show the address given on the address port
            if (value == LCD_LATCH) latch();
            break;
        default:
            break;
    }
}

void Lcd::out16(uint16_t port, uint16_t value) {
    switch (port) {
        case LCD_ADDRESS_PORT:  // display address, low 16 bits of the linear address
            pending_address_ = value;
            break;
        default:
            out8(port, uint8_t(value));
            break;
    }
}

void Lcd::latch() {
    shown_.address = LCD_ADDRESS_HIGH | pending_address_;
    ++latches_;
}

void Lcd::on_frame_interrupt() {
    periods_[periods_seen_ % periods_.size()] = shown_;
    ++periods_seen_;
}

namespace {

// The eight pixels of a byte, 0 or 255 each, the leftmost from bit 7 (pixel_mask).
using BytePixels = std::array<uint8_t, 8>;
constexpr std::array<BytePixels, 256> make_byte_pixels() {
    std::array<BytePixels, 256> table{};
    for (int b = 0; b < 256; ++b)
        for (int16_t i = 0; i < 8; ++i) table[size_t(b)][size_t(i)] = (b & pixel_mask(i)) ? 255 : 0;
    return table;
}
constexpr std::array<BytePixels, 256> BYTE_PIXELS = make_byte_pixels();

}  // namespace

// A byte holds eight pixels side by side in both layouts: the frame's bytes are read
// once and each is turned into its eight pixels at once.
LcdImage Lcd::render(const Memory& memory, LcdFrame frame) {
    std::array<uint8_t, LCD_FRAME_BYTES> bytes;
    memory.read_block(frame.address, bytes);
    return render_bytes(bytes, frame.layout);
}

LcdImage Lcd::render_bytes(std::span<const uint8_t, LCD_FRAME_BYTES> bytes, LcdLayout layout) {
    LcdImage image;
    for (int16_t y = 0; y < LCD_HEIGHT; ++y) {
        for (int16_t x = 0; x < LCD_WIDTH; x += 8) {
            const uint16_t offset =
                layout == LcdLayout::Mono ? mono_offset(x, y) : grey_offset(x, y);
            std::memcpy(&image[size_t(y * LCD_WIDTH + x)], BYTE_PIXELS[bytes[offset]].data(), 8);
        }
    }
    return image;
}

#if defined(__SSE2__)
namespace {

// The eight bytes of half a plane's row, the leftmost pixels' byte first: a row's bytes lie
// backwards from its end, so they are read as one word and turned round.
uint64_t plane_row_bytes(std::span<const uint8_t, LCD_FRAME_BYTES> plane, int y, int half) {
    uint64_t word;
    std::memcpy(&word, &plane[size_t(grey_offset(int16_t(half * 64 + 56), int16_t(y)))], 8);
    return __builtin_bswap64(word);
}

// Two planes' 64 pixels of half a row, from the bytes where both are lit and where one is:
// each byte is spread over its eight pixels, each pixel's bit tested in its own lane.
void blend_half_row(uint64_t both, uint64_t one, uint8_t* out) {
    const __m128i bit =
        _mm_set_epi8(1, 2, 4, 8, 16, 32, 64, char(0x80), 1, 2, 4, 8, 16, 32, 64, char(0x80));
    const __m128i mid_grey = _mm_set1_epi8(char(0x80));
    const auto spread = [](uint64_t bytes, __m128i quads[4]) {
        const __m128i pairs =
            _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(bytes)), _mm_cvtsi64_si128(int64_t(bytes)));
        const __m128i low = _mm_unpacklo_epi16(pairs, pairs),
                      high = _mm_unpackhi_epi16(pairs, pairs);
        quads[0] = _mm_unpacklo_epi32(low, low);
        quads[1] = _mm_unpackhi_epi32(low, low);
        quads[2] = _mm_unpacklo_epi32(high, high);
        quads[3] = _mm_unpackhi_epi32(high, high);
    };
    __m128i lit[4], half_lit[4];
    spread(both, lit);
    spread(one, half_lit);
    for (int q = 0; q < 4; ++q) {
        const __m128i full = _mm_cmpeq_epi8(_mm_and_si128(lit[q], bit), bit);
        const __m128i mid =
            _mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(half_lit[q], bit), bit), mid_grey);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * q), _mm_or_si128(full, mid));
    }
}

}  // namespace
#endif

// The average of two frames, pixel by pixel: 255 where both are lit, 128 where one is,
// 0 where none; as the sum's rounded half, eight pixels at a time. Two planes, as grey
// mode shows, take 64 pixels at a time where the processor has the vector instructions.
LcdImage Lcd::render_pair(const Memory& memory, LcdFrame first, LcdFrame second) {
    std::array<uint8_t, LCD_FRAME_BYTES> a, b;
    memory.read_block(first.address, a);
    memory.read_block(second.address, b);
    return render_pair_bytes(a, first.layout, b, second.layout);
}

LcdImage Lcd::render_pair_bytes(std::span<const uint8_t, LCD_FRAME_BYTES> a, LcdLayout a_layout,
                                std::span<const uint8_t, LCD_FRAME_BYTES> b, LcdLayout b_layout) {
    constexpr uint64_t HALF = 0x8080808080808080ull;
    LcdImage image;
#if defined(__SSE2__)
    if (a_layout == LcdLayout::Plane && b_layout == LcdLayout::Plane) {
        for (int y = 0; y < LCD_HEIGHT; ++y) {
            for (int half = 0; half < LCD_WIDTH / 64; ++half) {
                const uint64_t pa = plane_row_bytes(a, y, half);
                const uint64_t pb = plane_row_bytes(b, y, half);
                blend_half_row(pa & pb, pa ^ pb, &image[size_t(y * LCD_WIDTH + half * 64)]);
            }
        }
        return image;
    }
#endif
    for (int16_t y = 0; y < LCD_HEIGHT; ++y) {
        for (int16_t x = 0; x < LCD_WIDTH; x += 8) {
            const auto offset = [x, y](LcdLayout layout) {
                return layout == LcdLayout::Mono ? mono_offset(x, y) : grey_offset(x, y);
            };
            uint64_t pa, pb;
            std::memcpy(&pa, BYTE_PIXELS[a[offset(a_layout)]].data(), 8);
            std::memcpy(&pb, BYTE_PIXELS[b[offset(b_layout)]].data(), 8);
            const uint64_t both = (pa & pb) | ((pa ^ pb) & HALF);
            std::memcpy(&image[size_t(y * LCD_WIDTH + x)], &both, 8);
        }
    }
    return image;
}

LcdImage Lcd::render_current() const {
    return render(memory_, shown_);
}

int Lcd::blend_frames(std::array<LcdFrame, BLEND_FRAMES>& frames) const {
    frames[0] = shown_;
    const int count = blend_count();
    for (int f = 1; f < count; ++f) frames[size_t(f)] = periods_[size_t(f - 1)];
    return count;
}

LcdImage Lcd::render_blended() const {
    std::array<LcdFrame, BLEND_FRAMES> frames;
    const int count = blend_frames(frames);
    if (count == 1) return render_current();
    if (BLEND_FRAMES == 2 && count == 2) return render_pair(memory_, frames[0], frames[1]);
    std::array<uint16_t, LCD_WIDTH * LCD_HEIGHT> sum{};
    for (int f = 0; f < count; ++f) {
        const LcdImage img = render(memory_, frames[size_t(f)]);
        for (size_t i = 0; i < img.size(); ++i) sum[i] = uint16_t(sum[i] + img[i]);
    }
    LcdImage out;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint8_t((sum[i] + BLEND_FRAMES / 2) / BLEND_FRAMES);
    return out;
}

// Asked at every frame interrupt, mostly of sources made of other frames: the frames are
// compared first, the shown one alone, and the bytes only when a write may have reached
// them.
bool Lcd::blend_source_is(const BlendSource& source) const {
    if (source.frames[0] != shown_) return false;
    const int count = blend_count();
    if (count != source.count) return false;
    for (int f = 1; f < count; ++f)
        if (source.frames[size_t(f)] != periods_[size_t(f - 1)]) return false;
    // The generation is read before the bytes, so a refresh never vouches for a later write.
    const uint64_t generation = blend_generation(source.frames, count);
    if (generation == source.generation && source.memory_id == memory_.id()) return true;
    return blend_bytes_are(source, generation);
}

bool Lcd::blend_bytes_are(const BlendSource& source, uint64_t generation) const {
    const size_t count = size_t(source.count);
    std::array<uint8_t, LCD_FRAME_BYTES> now;
    for (size_t f = 0; f < count; ++f) {
        const uint32_t address = source.frames[f].address;
        const uint8_t* bytes = memory_.at(address);
        if (!memory_.contiguous(address, LCD_FRAME_BYTES)) {  // wraps at the top
            memory_.read_block(address, now);
            bytes = now.data();
        }
        if (std::memcmp(bytes, &source.bytes[f * LCD_FRAME_BYTES], LCD_FRAME_BYTES) != 0)
            return false;
    }
    source.generation = generation;  // the same bytes written again: seen as they are now
    return true;
}

void Lcd::take_blend_source(BlendSource& source) const {
    source.count = blend_frames(source.frames);
    source.generation = blend_generation(source.frames, source.count);
    source.memory_id = memory_.id();
    for (size_t f = 0; f < size_t(source.count); ++f)
        memory_.read_block(source.frames[f].address,
                           std::span(&source.bytes[f * LCD_FRAME_BYTES], LCD_FRAME_BYTES));
}

}  // namespace platform
