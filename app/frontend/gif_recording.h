#pragma once
// A GIF of the LCD as the eye sees it: grey mode's planes blended (not their flicker),
// a frame whenever the picture changes, each shown for the virtual time until the next
// change, scaled by a whole number. Pictures are taken as the screenshot keeper takes
// them: at each frame interrupt in grey mode, at the frame rate in mono mode.
// The file is written while the run goes on, by the encoder's threads, into a file that
// takes the path's place when the recording finishes; a fault meanwhile is reported then.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/cli/fault.h"
#include "app/frontend/gif_frame_encoder.h"
#include "platform/host/host_file_stream.h"
#include "platform/machine/machine.h"

namespace app {

class GifRecording {
  public:
    static constexpr int DEFAULT_SCALE = 2;
    static constexpr int MAX_SCALE = 8;

    GifRecording(std::string path, int scale)
        : path_(std::move(path)),
          file_(path_),
          encoder_(scale, GifFrameEncoder::default_threads(),
                   [this](std::span<const uint8_t> bytes) { file_.append(bytes); }) {}

    // Asked at every frame interrupt and more: the usual answer, "nothing to do", is
    // found here in a few loads; anything else is left to look().
    [[gnu::always_inline]] void on_time(const platform::Machine& machine) {
        const uint64_t now = machine.clock().now_ns() + offset_ns_;
        if (!pending_ || now < last_seen_ns_) return look(machine);
        last_seen_ns_ = now;
        const bool new_frame = machine.frame_interrupts() != last_frame_interrupts_;
        if (!new_frame && now - last_taken_ns_ < machine.clock().frame_period_ns()) return;
        if (!shows_pending_picture(machine.lcd().blend_key())) return look(machine);
        last_frame_interrupts_ = machine.frame_interrupts();
        last_taken_ns_ = now;
    }
    // Ends the last frame now and writes the file.
    Outcome finish(const platform::Machine& machine);
    const std::string& path() const { return path_; }

    // Exposed for the tests: the delays in hundredths of a second, as written.
    const std::vector<int>& delays() const { return delays_; }

  private:
    // What a picture is made of, in a form that determines it: grey mode's two planes as
    // the bytes where either is lit and where both are, all the blend depends on, so the
    // planes' order does not count; a single frame as its layout and bytes. Either
    // stands one to one for pictures of its kind (the head: how many frames, their
    // layouts): of one kind, unequal bytes are unequal pictures.
    struct Identity {
        static constexpr size_t HEAD_BYTES = 32;  // frames and layouts; hashed in 32s
        std::array<uint8_t, HEAD_BYTES + platform::Lcd::BLEND_FRAMES * platform::LCD_FRAME_BYTES>
            bytes;
        size_t size = 0;
        bool one_to_one = false;  // false for frames blended in another layout
        std::span<const uint8_t> view() const { return {bytes.data(), size}; }
    };
    static void take_identity(const platform::Lcd::BlendSource& source, Identity& identity);
    static platform::LcdImage render(const Identity& identity);
    static bool same_picture(const Identity& a, const Identity& b);

    struct Frame {
        Identity identity;  // rendered for the encoder only if it has not met the picture
        uint64_t hash;      // the picture's number for the encoder, from its identity
        uint64_t start_ns;
    };
    // What the LCD gave lately: grey mode shows its planes in turn, so the same few
    // sources come round again and again. `pending_stamp` is pending_stamp_ when the
    // picture is known to be the pending frame's. No picture is rendered while the run
    // goes on: the identity says whether two are the same, and a frame's picture is
    // rendered from it when the frame ends, only if the encoder has not met it.
    struct SeenPicture {
        platform::Lcd::BlendSource source;  // count 0: never taken
        Identity identity;
        uint64_t pending_stamp = 0;
        uint64_t hash = 0;
    };
    void start_pending(const SeenPicture& seen, uint64_t start_ns);
    void close_pending(uint64_t end_ns);
    uint64_t timeline_ns(const platform::Machine& machine);

    std::string path_;
    std::optional<Frame> pending_;
    static constexpr size_t SEEN_PICTURES = 4;
    std::array<SeenPicture, SEEN_PICTURES> seen_;
    size_t next_seen_ = 0;
    uint64_t pending_stamp_ = 1;  // changes whenever the pending frame's picture does
    SeenPicture& picture_now(const platform::Lcd& lcd);
    // The keys at which the LCD last gave the pending frame's picture, forgotten when
    // that picture changes: an interrupt that finds one of them again has nothing to do.
    // Two, for a program that shows the picture from two sets of frames in turn.
    std::array<platform::Lcd::BlendKey, 2> pending_keys_{};
    size_t next_pending_key_ = 0;
    void remember_pending_key(const platform::Lcd::BlendKey& key);
    bool shows_pending_picture(const platform::Lcd::BlendKey& key) const {
        return key == pending_keys_[0] || key == pending_keys_[1];
    }
    [[gnu::noinline]] void look(const platform::Machine& machine);
    // Closed frames go to the encoder at once: none is kept here. The encoder writes
    // into the file, so it goes first.
    platform::HostFileStream file_;
    GifFrameEncoder encoder_;
    std::vector<int> delays_;
    uint64_t first_ns_ = 0;
    uint64_t written_cs_ = 0;  // the delays so far, so rounding never drifts
    uint64_t last_frame_interrupts_ = 0;
    uint64_t last_taken_ns_ = 0;
    uint64_t last_seen_ns_ = 0;
    uint64_t offset_ns_ = 0;
};

}  // namespace app
