#include "app/frontend/gif_recording.h"

#include <algorithm>
#include <cstring>

#include "app/run/host_files.h"

namespace app {

namespace {

constexpr uint64_t NS_PER_CS = 10'000'000;
// Viewers show shorter delays as a tenth of a second, so changes closer together than
// this are one frame: the later picture replaces the earlier.
constexpr uint64_t SHORTEST_FRAME_CS = 2;
// A delay is 16 bits: a picture shown longer is that many frames of it.
constexpr uint64_t LONGEST_DELAY_CS = 0xFFFF;

}  // namespace

void GifRecording::take_identity(const platform::Lcd::BlendSource& source, Identity& identity) {
    constexpr size_t FRAME = platform::LCD_FRAME_BYTES;
    uint8_t* head = identity.bytes.data();
    uint8_t* body = head + Identity::HEAD_BYTES;
    std::memset(head, 0, Identity::HEAD_BYTES);
    head[0] = uint8_t(source.count);
    for (size_t f = 0; f < size_t(source.count); ++f)
        head[1 + f] = uint8_t(uint8_t(source.frames[f].layout) + 1);
    const bool planes = source.count == 2 &&
                        source.frames[0].layout == platform::LcdLayout::Plane &&
                        source.frames[1].layout == platform::LcdLayout::Plane;
    identity.one_to_one = planes || source.count == 1;
    identity.size = Identity::HEAD_BYTES + size_t(source.count) * FRAME;
    if (planes) {
        const uint8_t* a = source.bytes.data();
        const uint8_t* b = a + FRAME;
        for (size_t i = 0; i < FRAME; i += sizeof(uint64_t)) {
            uint64_t wa, wb;
            std::memcpy(&wa, a + i, sizeof wa);
            std::memcpy(&wb, b + i, sizeof wb);
            const uint64_t either = wa | wb, both = wa & wb;
            std::memcpy(body + i, &either, sizeof either);
            std::memcpy(body + FRAME + i, &both, sizeof both);
        }
        return;
    }
    std::memcpy(body, source.bytes.data(), size_t(source.count) * FRAME);
}

platform::LcdImage GifRecording::render(const Identity& identity) {
    using platform::Lcd;
    using platform::LcdLayout;
    constexpr size_t FRAME = platform::LCD_FRAME_BYTES;
    const uint8_t* head = identity.bytes.data();
    const std::span<const uint8_t, FRAME> first(head + Identity::HEAD_BYTES, FRAME);
    // Grey planes blend alike as they are and as where either is lit and where both are.
    const auto layout = [&](size_t f) { return LcdLayout(head[1 + f] - 1); };
    if (head[0] == 1) return Lcd::render_bytes(first, layout(0));
    return Lcd::render_pair_bytes(
        first, layout(0), std::span<const uint8_t, FRAME>(first.data() + FRAME, FRAME), layout(1));
}

bool GifRecording::same_picture(const Identity& a, const Identity& b) {
    if (std::equal(a.view().begin(), a.view().end(), b.view().begin(), b.view().end())) return true;
    const bool same_kind =
        std::equal(a.bytes.begin(), a.bytes.begin() + Identity::HEAD_BYTES, b.bytes.begin());
    if (same_kind && a.one_to_one) return false;
    return render(a) == render(b);  // the layout changed: pictures of two kinds
}

void GifRecording::close_pending(uint64_t end_ns) {
    if (!pending_) return;
    // Delays are rounded on the whole timeline, so they add up to the time shown.
    const uint64_t end_cs = (end_ns - first_ns_ + NS_PER_CS / 2) / NS_PER_CS;
    uint64_t delay = std::max<uint64_t>(end_cs > written_cs_ ? end_cs - written_cs_ : 0, 1);
    written_cs_ += delay;
    const Frame& frame = *pending_;
    const auto add = [&](int delay_cs) {
        delays_.push_back(delay_cs);
        if (encoder_.add_again(frame.identity.view(), frame.hash, delay_cs)) return;
        GifFrameEncoder::Picture picture = encoder_.picture_buffer();
        *picture = render(frame.identity);
        encoder_.add(std::move(picture), delay_cs, frame.hash, frame.identity.view());
    };
    for (; delay > LONGEST_DELAY_CS; delay -= LONGEST_DELAY_CS) add(int(LONGEST_DELAY_CS));
    add(int(delay));
    pending_.reset();
}

void GifRecording::start_pending(const SeenPicture& seen, uint64_t start_ns) {
    pending_.emplace(Frame{seen.identity, seen.hash, start_ns});
}

// A machine started again (F5, --watch) begins its time at 0: the recording's timeline
// goes on from where it was.
uint64_t GifRecording::timeline_ns(const platform::Machine& machine) {
    uint64_t now = machine.clock().now_ns() + offset_ns_;
    if (now < last_seen_ns_) {
        offset_ns_ += last_seen_ns_ - now;
        now = last_seen_ns_;
        last_taken_ns_ = 0;
        last_frame_interrupts_ = ~uint64_t(0);
    }
    last_seen_ns_ = now;
    return now;
}

// What the LCD gives now: one of the last sources when it is made of the same frames
// and bytes, or else taken afresh with its identity.
GifRecording::SeenPicture& GifRecording::picture_now(const platform::Lcd& lcd) {
    for (SeenPicture& seen : seen_)
        if (lcd.blend_source_is(seen.source)) return seen;
    SeenPicture& fresh = seen_[next_seen_++ % SEEN_PICTURES];
    lcd.take_blend_source(fresh.source);
    take_identity(fresh.source, fresh.identity);
    fresh.pending_stamp = 0;
    fresh.hash = GifFrameEncoder::hash_of_bytes(fresh.identity.bytes.data(), fresh.identity.size);
    return fresh;
}

void GifRecording::remember_pending_key(const platform::Lcd::BlendKey& key) {
    pending_keys_[next_pending_key_++ % pending_keys_.size()] = key;
}

// on_time's own checks again, as a restarted machine may have reset the time, and then
// the picture now found among those seen or rendered.
void GifRecording::look(const platform::Machine& machine) {
    const uint64_t now = timeline_ns(machine);
    const bool new_frame = machine.frame_interrupts() != last_frame_interrupts_;
    const bool frame_time_passed = now - last_taken_ns_ >= machine.clock().frame_period_ns();
    if (pending_ && !new_frame && !frame_time_passed) return;
    last_frame_interrupts_ = machine.frame_interrupts();
    last_taken_ns_ = now;
    // The usual interrupt: the LCD shows what it showed two interrupts ago, unwritten.
    const platform::Lcd::BlendKey key = machine.lcd().blend_key();
    if (pending_ && shows_pending_picture(key)) return;
    SeenPicture& seen = picture_now(machine.lcd());
    if (pending_ && seen.pending_stamp == pending_stamp_) return remember_pending_key(key);
    // From here on the pending frame's picture is the one the LCD gives now.
    const auto pending_is = [&](bool changed) {
        if (changed) {
            ++pending_stamp_;
            pending_keys_ = {};
        }
        seen.pending_stamp = pending_stamp_;
        remember_pending_key(key);
    };
    if (!pending_ && delays_.empty()) {
        first_ns_ = now;
        start_pending(seen, now);
        pending_is(true);
        return;
    }
    if (pending_ && same_picture(seen.identity, pending_->identity)) {
        pending_is(false);
        return;
    }
    if (pending_ && now - pending_->start_ns < SHORTEST_FRAME_CS * NS_PER_CS) {
        // Too soon after the last change: the same frame, with the later picture.
        pending_->identity = seen.identity;
        pending_->hash = seen.hash;
        pending_is(true);
        return;
    }
    close_pending(now);
    start_pending(seen, now);
    pending_is(true);
}

Outcome GifRecording::finish(const platform::Machine& machine) {
    if (!pending_ && delays_.empty()) on_time(machine);
    const uint64_t now = timeline_ns(machine);
    encoder_.run_ended();
    close_pending(std::max(now, pending_ ? pending_->start_ns + NS_PER_CS : 0));
    encoder_.finish();
    return finish_host_stream(path_, file_);
}

}  // namespace app
