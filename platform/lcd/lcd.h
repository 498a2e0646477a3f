#pragma once
// The LCD controller. From the port writes it knows at every moment which 1024 bytes of
// memory it shows and in which layout, and from the display service its contrast. Its
// ports and both layouts are those of platform/layout/screen.h.
// It renders the shown frame as a 128 x 64 picture, and a blended picture: what the eye
// sees of grey mode, where the frame interrupt shows two planes in turn. The blend
// averages the frame shown now with the frames shown over the last frame periods, each
// read from memory as it is now, so a refresh is seen at once.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/bus/port_bus.h"
#include "platform/layout/screen.h"
#include "platform/memory/memory.h"
#include "platform/support/bit_cast.h"

namespace platform {

// The picture the LCD shows is the screen, one page of memory.
constexpr int LCD_WIDTH = SCREEN_WIDTH;
constexpr int LCD_HEIGHT = SCREEN_HEIGHT;
constexpr uint32_t LCD_FRAME_BYTES = PAGE_BYTES;

enum class LcdLayout : uint32_t { Mono, Plane };

// One picture, a byte per pixel, 0 = white .. 255 = black, row-major from the top left.
using LcdImage = std::array<uint8_t, LCD_WIDTH * LCD_HEIGHT>;

struct LcdFrame {
    uint32_t address;
    LcdLayout layout;
    // Frames are matched at every frame interrupt: one compare of their eight bytes.
    bool operator==(const LcdFrame& other) const {
        return bit_cast<uint64_t>(*this) == bit_cast<uint64_t>(other);
    }
};
static_assert(sizeof(LcdFrame) == sizeof(uint64_t));

class Lcd : public PortDevice {
  public:
    static constexpr int BLEND_FRAMES = 2;

    explicit Lcd(const Memory& memory);

    void attach(PortBus& bus);

    uint32_t shown_address() const { return shown_.address; }
    LcdLayout layout() const { return shown_.layout; }
    uint8_t contrast_level() const { return contrast_level_; }
    void set_contrast_level(uint8_t level) { contrast_level_ = level; }
    uint8_t mode_port2() const { return port2_; }
    uint8_t mode_port4() const { return port4_; }
    uint64_t latch_count() const { return latches_; }

    // Called by the machine when a frame interrupt is delivered, before its handler runs:
    // the frame shown until now has been seen for one whole frame period.
    void on_frame_interrupt();

    // Exact picture of what the LCD shows now: 0 or 255 per pixel.
    LcdImage render_current() const;
    // In plane layout, once frame periods have passed since the layout was set: the
    // average of the frame shown now and those of the last BLEND_FRAMES - 1 periods.
    // Otherwise (mono layout, or grey mode just entered) the current frame.
    LcdImage render_blended() const;
    static LcdImage render(const Memory& memory, LcdFrame frame);
    static LcdImage render_pair(const Memory& memory, LcdFrame first, LcdFrame second);
    // The same from a frame's bytes rather than the memory's.
    static LcdImage render_bytes(std::span<const uint8_t, LCD_FRAME_BYTES> bytes, LcdLayout layout);
    static LcdImage render_pair_bytes(std::span<const uint8_t, LCD_FRAME_BYTES> a,
                                      LcdLayout a_layout,
                                      std::span<const uint8_t, LCD_FRAME_BYTES> b,
                                      LcdLayout b_layout);

    // What the blended picture is made of: the frames it reads and their bytes.
    struct BlendSource {
        std::array<LcdFrame, BLEND_FRAMES> frames{};
        int count = 0;  // 0: never looked at
        std::array<uint8_t, BLEND_FRAMES * LCD_FRAME_BYTES> bytes{};
        // The generation of the frames' bytes in the memory of that id when they last
        // matched `bytes`. A recorder keeps its sources over a restarted machine, whose
        // new memory counts from the start again.
        mutable uint64_t generation = 0;
        uint64_t memory_id = 0;
    };
    // Whether render_blended would now read what `source` holds, so give the picture it
    // gave when the source was taken: a recorder that looks at every frame asks this
    // instead of rendering. When nothing was written to the frames since they were last
    // seen the answer costs a few loads; otherwise these 2 KiB are compared.
    bool blend_source_is(const BlendSource& source) const;
    void take_blend_source(BlendSource& source) const;

    // What the blended picture is made of in a few words: which frames, unordered, and
    // the generation of their bytes. Two equal keys mean the same picture, so a recorder
    // that remembers the key of a picture it holds knows it at the next interrupt from a
    // few loads, with no bytes compared. The blend does not depend on the frames' order,
    // so grey mode's two planes, swapped at every interrupt, keep one key.
    struct BlendKey {
        uint64_t arrangement = 0;  // unique in the process to a set of frames; 0: none
        uint64_t generation = 0;
        bool operator==(const BlendKey&) const = default;
    };
    [[gnu::always_inline]] BlendKey blend_key() const {
        const uint64_t shown = frame_number(shown_);
        const uint64_t past = blend_count() == 1 ? NO_FRAME : frame_number(periods_[0]);
        // Grey mode swaps the frames at every interrupt: either order is the same set,
        // found with no branch on which one it is.
        const uint64_t as_kept = (shown ^ arranged_.first) | (past ^ arranged_.second);
        const uint64_t swapped = (shown ^ arranged_.second) | (past ^ arranged_.first);
        if (std::min(as_kept, swapped) != 0) rearrange({shown, past});
        // Frames on page boundaries, as the screen pages are, lie in four pages together.
        uint64_t generation = *untracked_writes_ + *write_counters_[0] + *write_counters_[1] +
                              *write_counters_[2] + *write_counters_[3];
        if (off_boundary_) [[unlikely]]
            for (size_t c = 4; c < write_counters_.size(); ++c) generation += *write_counters_[c];
        return {arrangement_, generation};
    }

    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;
    uint16_t in16(uint16_t port) override { return in8(port); }
    void out16(uint16_t port, uint16_t value) override;

  private:
    void latch();
    // The frames render_blended reads, the one shown now first; their count.
    int blend_frames(std::array<LcdFrame, BLEND_FRAMES>& frames) const;
    int blend_count() const {
        constexpr uint64_t PAST = BLEND_FRAMES - 1;
        return shown_.layout == LcdLayout::Plane && periods_seen_ >= PAST ? BLEND_FRAMES : 1;
    }
    // Whether the source's frames hold its bytes; if so it is seen at `generation` on.
    // Apart from the check it follows, which runs at every frame interrupt.
    [[gnu::noinline]] bool blend_bytes_are(const BlendSource& source, uint64_t generation) const;
    // The sum of the frames' generations in memory: it moves when any of them does.
    uint64_t blend_generation(const std::array<LcdFrame, BLEND_FRAMES>& frames, int count) const {
        uint64_t sum = 0;
        for (size_t f = 0; f < size_t(count); ++f)
            sum += memory_.generation(frames[f].address, LCD_FRAME_BYTES);
        return sum;
    }

    // The frames blend_key stands for, in either order; NO_FRAME for a frame not read.
    struct Arrangement {
        uint64_t first = NO_FRAME;
        uint64_t second = NO_FRAME;
    };
    static constexpr uint64_t NO_FRAME = ~uint64_t(0);  // no frame has this address
    static_assert(BLEND_FRAMES == 2, "an arrangement holds two frames");
    // A frame as one number, from its two halves: a latch has just stored the address
    // alone, and a load of the whole frame would wait for that store to leave.
    static uint64_t frame_number(const LcdFrame& frame) {
        return uint64_t(frame.address) << 32 | uint32_t(frame.layout);
    }
    // A new set of frames: a new arrangement number and the counters of their pages.
    [[gnu::noinline]] void rearrange(Arrangement now) const;

    const Memory& memory_;
    // Until a program sets it, the LCD shows screen page 0 in mono layout.
    uint8_t port2_ = LCD_MODE_MONO;
    uint8_t port4_ = LCD_LAYOUT_MONO;
    uint16_t pending_address_ = LCD_PAGE0_ADDRESS;
    LcdFrame shown_{SCREEN_LINEAR, LcdLayout::Mono};
    // The frames of the last ended frame periods, newest at periods_seen_ - 1.
    std::array<LcdFrame, BLEND_FRAMES - 1> periods_{};
    uint64_t periods_seen_ = 0;  // since the layout last changed
    uint64_t latches_ = 0;
    uint8_t contrast_level_ = 11;
    // What blend_key read last: the arrangement, its number, and the write counters whose
    // sum with the untracked writes is the generation of its frames' pages.
    static constexpr size_t FRAME_PAGES = 3;  // a frame off a page boundary touches three
    static_assert(LCD_FRAME_BYTES + Memory::WRITE_PAGE_BYTES - 1 <=
                  FRAME_PAGES * Memory::WRITE_PAGE_BYTES);
    mutable Arrangement arranged_{0, 0};  // matches no frames shown
    mutable uint64_t arrangement_ = 0;
    mutable std::array<const uint64_t*, BLEND_FRAMES * FRAME_PAGES> write_counters_{};
    mutable bool off_boundary_ = false;  // counters past the first four are used
    const uint64_t* untracked_writes_;
};

}  // namespace platform
