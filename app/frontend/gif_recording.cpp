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

// The frames' hashes added up, so the planes' order does not count; with their layouts
// and how many there are.
uint64_t source_hash(const platform::Lcd::BlendSource& source) {
    uint64_t sum = uint64_t(source.count);
    for (size_t f = 0; f < size_t(source.count); ++f) {
        const uint8_t* bytes = &source.bytes[f * platform::LCD_FRAME_BYTES];
        const uint64_t layout = uint64_t(source.frames[f].layout) + 1;
        sum += GifFrameEncoder::hash_of_bytes(bytes, platform::LCD_FRAME_BYTES) * (2 * layout + 1);
    }
    return sum;
}

}  // namespace

void GifRecording::close_pending(uint64_t end_ns) {
    if (!pending_) return;
    // Delays are rounded on the whole timeline, so they add up to the time shown.
    const uint64_t end_cs = (end_ns - first_ns_ + NS_PER_CS / 2) / NS_PER_CS;
    uint64_t delay = std::max<uint64_t>(end_cs > written_cs_ ? end_cs - written_cs_ : 0, 1);
    written_cs_ += delay;
    for (; delay > LONGEST_DELAY_CS; delay -= LONGEST_DELAY_CS) {
        delays_.push_back(int(LONGEST_DELAY_CS));
        encoder_.add(*pending_->picture, delays_.back(), pending_->hash);
    }
    delays_.push_back(int(delay));
    encoder_.add(std::move(pending_->picture), delays_.back(), pending_->hash);
    pending_.reset();
}

void GifRecording::start_pending(const platform::LcdImage& picture, uint64_t hash,
                                 uint64_t start_ns) {
    pending_ = Frame{encoder_.picture_buffer(), start_ns, hash};
    *pending_->picture = picture;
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

// The picture the LCD gives now, rendered only when none of the last ones was made of
// the same frames and bytes.
GifRecording::SeenPicture& GifRecording::picture_now(const platform::Lcd& lcd) {
    for (SeenPicture& seen : seen_)
        if (lcd.blend_source_is(seen.source)) return seen;
    SeenPicture& fresh = seen_[next_seen_++ % SEEN_PICTURES];
    lcd.take_blend_source(fresh.source);
    fresh.picture = lcd.render_blended();
    fresh.pending_stamp = 0;
    fresh.hash = source_hash(fresh.source);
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
    const platform::LcdImage& picture = seen.picture;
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
        start_pending(picture, seen.hash, now);
        pending_is(true);
        return;
    }
    if (pending_ && picture == *pending_->picture) {
        pending_is(false);
        return;
    }
    if (pending_ && now - pending_->start_ns < SHORTEST_FRAME_CS * NS_PER_CS) {
        *pending_->picture = picture;  // too soon after the last change: the same frame
        pending_->hash = seen.hash;
        pending_is(true);
        return;
    }
    close_pending(now);
    start_pending(picture, seen.hash, now);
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
