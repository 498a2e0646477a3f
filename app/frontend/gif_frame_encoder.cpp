/*
 * Encodes GIF frames on a few worker threads and hands the bytes to output_ in the order the
 * frames were added. Adding reserves an index; the frame is then queued for work(), encoded by the
 * caller, or recorded as a repeat of an earlier picture. write_ready() sends out the next unbroken
 * run of finished frames. mutex_ guards the shared state but is released while workers encode and
 * output_ runs. finish() comes last: it drains the queue, joins the threads, and rethrows a stored
 * failure or writes the trailer.
 */
#include "app/frontend/gif_frame_encoder.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "app/frontend/gif_encoder.h"

namespace app {

unsigned GifFrameEncoder::default_threads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 0;
#else
    // One core is the run's; a frame at scale 2 takes a thread about a tenth of a
    // millisecond, so three keep up with the fastest headless run.
    const unsigned cores = std::thread::hardware_concurrency();
    // 8 cores give 3 threads and 2 give 1; a count of 0, meaning unknown, gives 1 as well.
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u);
#endif
}

GifFrameEncoder::GifFrameEncoder(int scale, unsigned threads, Output output)
    : scale_(scale), thread_count_(threads), output_(std::move(output)) {
    if (!output_)
        output_ = [this](std::span<const uint8_t> bytes) {
            collected_.insert(collected_.end(), bytes.begin(), bytes.end());
        };
}

// Frames still queued are dropped and no trailer is written; a complete file needs finish, after
// which no threads are left to join.
GifFrameEncoder::~GifFrameEncoder() {
    stop();
}

GifFrameEncoder::Picture GifFrameEncoder::picture_buffer() {
    {
        std::lock_guard lock(mutex_);
        if (!spare_pictures_.empty()) {
            Picture spare = std::move(spare_pictures_.back());
            spare_pictures_.pop_back();
            return spare;
        }
    }
    return std::make_unique<platform::LcdImage>();
}

void GifFrameEncoder::add(const platform::LcdImage& picture, int delay_cs) {
    Picture copy = picture_buffer();
    *copy = picture;
    add(std::move(copy), delay_cs);
}

void GifFrameEncoder::add(Picture picture, int delay_cs) {
    const uint64_t hash = hash_of_bytes(picture->data(), picture->size());
    // Taken before the move: the pixels keep their address when their owner changes, so they can
    // still serve as the identity.
    const platform::LcdImage& bytes = *picture;
    add(std::move(picture), delay_cs, hash, bytes);
}

// Asked of every frame on the run's thread: four words at a time, each in a lane of its
// own, so the multiplies do not wait for each other.
uint64_t GifFrameEncoder::hash_of_bytes(const uint8_t* bytes, size_t count) {
    constexpr size_t LANES = 4;
    constexpr uint64_t MIX = 0x9E3779B97F4A7C15u;
    uint64_t lanes[LANES] = {1, 2, 3, 4};
    // Only whole blocks of 32 bytes count: of 100 bytes the last 4 are left out. Pictures that
    // differ just there share a hash, which known_frame allows for.
    for (size_t at = 0; at + LANES * sizeof(uint64_t) <= count; at += LANES * sizeof(uint64_t)) {
        uint64_t words[LANES];
        std::memcpy(words, bytes + at, sizeof words);
        for (size_t l = 0; l < LANES; ++l) {
            lanes[l] = (lanes[l] ^ words[l]) * MIX;
            lanes[l] ^= lanes[l] >> 29;
        }
    }
    uint64_t hash = 0;
    for (const uint64_t lane : lanes) hash = (hash ^ lane) * MIX;
    return hash ^ hash >> 32;
}

// The hash only narrows the search; the full bytes decide, so a collision cannot pick the wrong
// picture. The caller holds mutex_.
size_t GifFrameEncoder::known_frame(std::span<const uint8_t> identity, uint64_t hash) const {
    const auto [first, last] = known_by_hash_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const KnownPicture& known = known_pictures_[it->second];
        if (std::equal(identity.begin(), identity.end(), known.identity.begin(),
                       known.identity.end()))
            return known.frame;
    }
    return NO_FRAME;
}

// Returns the frame that already has these pixels, or NO_FRAME when index must be encoded. Once
// MAX_KNOWN_PICTURES are remembered, further new pictures are encoded again each time they come.
size_t GifFrameEncoder::frame_of_picture(std::span<const uint8_t> identity, uint64_t hash,
                                         size_t index) {
    const size_t earlier = known_frame(identity, hash);
    if (earlier == NO_FRAME && known_pictures_.size() < MAX_KNOWN_PICTURES) {
        known_pictures_.push_back({std::vector<uint8_t>(identity.begin(), identity.end()), index});
        known_by_hash_.emplace(hash, known_pictures_.size() - 1);
        kept_[index] = 1;
    }
    return earlier;
}

size_t GifFrameEncoder::new_frame(int delay_cs) {
    const size_t index = frames_.size();
    frames_.emplace_back();
    delays_cs_.push_back(delay_cs);
    made_.push_back(0);
    kept_.push_back(0);
    same_pixels_as_.push_back(NO_FRAME);
    return index;
}

// A repeat counts as made at once, even while the earlier frame is still being encoded: the writer
// goes in order and cannot reach index before earlier is done.
void GifFrameEncoder::repeat(size_t index, size_t earlier) {
    same_pixels_as_[index] = earlier;
    made_[index] = 1;
    // An animation's loop, once every picture of it is made, keeps no thread busy.
    if (idle_ > 0 && !writing_ && !write_wanted_ && made_[next_to_write_] &&
        index - next_to_write_ + 1 >= WRITE_EVERY) {
        write_wanted_ = true;
        work_ready_.notify_one();
    }
}

// On false no frame has been added, and the caller still has to pass the picture to add.
bool GifFrameEncoder::add_again(std::span<const uint8_t> identity, uint64_t picture_hash,
                                int delay_cs) {
    std::lock_guard lock(mutex_);
    const size_t earlier = known_frame(identity, picture_hash);
    if (earlier == NO_FRAME) return false;
    repeat(new_frame(delay_cs), earlier);
    return true;
}

void GifFrameEncoder::add(Picture picture, int delay_cs, uint64_t picture_hash,
                          std::span<const uint8_t> identity) {
    std::unique_lock lock(mutex_);
    const size_t index = new_frame(delay_cs);
    // identity may point into picture itself, so it is compared and copied here, before the buffer
    // moves on to the queue.
    if (const size_t earlier = frame_of_picture(identity, picture_hash, index);
        earlier != NO_FRAME) {
        repeat(index, earlier);
        spare_pictures_.push_back(std::move(picture));
        return;
    }
    // Another thread whenever the queue outgrows those there are.
    if (!stopping_ && !run_ended_ && threads_.size() < thread_count_ &&
        queued_ >= threads_.size()) {
        if (queue_.empty()) queue_.resize(MAX_QUEUED);
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {  // no more threads: those there are do it
        }
    }
    // With a full queue, or no thread at all, the caller encodes the frame itself, which bounds
    // the pictures waiting.
    if (!stopping_ && !threads_.empty() && queued_ < MAX_QUEUED) {
        Job& job = queue_[(queue_head_ + queued_++) % MAX_QUEUED];
        job.picture = std::move(picture);
        job.delay_cs = delay_cs;
        job.index = index;
        // Waking is batched; a smaller remainder waits until a busy thread comes round or finish
        // wakes them all.
        if (idle_ > 0 && queued_ % WAKE_EVERY == 0) work_ready_.notify_one();
        return;
    }
    lock.unlock();
    std::vector<uint8_t> bytes;
    append_gif_frame(*picture, delay_cs, scale_, bytes);
    lock.lock();
    frames_[index] = std::move(bytes);
    made_[index] = 1;  // written by the next thread to finish a frame, or by finish
    spare_pictures_.push_back(std::move(picture));
}

void GifFrameEncoder::run_ended() {
    std::lock_guard lock(mutex_);
    run_ended_ = true;
}

void GifFrameEncoder::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        work_ready_.wait(lock, [this] { return stopping_ || queued_ > 0 || write_wanted_; });
        --idle_;
        // Checked before the queue, so stopping abandons queued jobs; finish therefore waits for
        // an empty queue first.
        if (stopping_) return;
        if (queued_ == 0) {
            write_wanted_ = false;
            write_ready(lock);
            frame_done_.notify_all();
            continue;
        }
        Job job = std::move(queue_[queue_head_]);
        queue_head_ = (queue_head_ + 1) % MAX_QUEUED;
        --queued_;
        ++being_made_;
        lock.unlock();
        std::vector<uint8_t> bytes;
        try {
            append_gif_frame(*job.picture, job.delay_cs, scale_, bytes);
        } catch (...) {  // out of memory: finish reports it on the run's thread
            lock.lock();
            // The first failure is kept. This frame stays unmade, so the writer cannot get past
            // it.
            if (!failure_) failure_ = std::current_exception();
            --being_made_;
            frame_done_.notify_all();
            continue;
        }
        lock.lock();
        frames_[job.index] = std::move(bytes);
        made_[job.index] = 1;
        spare_pictures_.push_back(std::move(job.picture));
        --being_made_;
        write_ready(lock);
        frame_done_.notify_all();
    }
}

void GifFrameEncoder::write_ready(std::unique_lock<std::mutex>& lock) {
    // One writer at a time keeps the output in order. Returning while another writes loses
    // nothing: that writer looks again under the lock before it stops and finds the frames made
    // meanwhile.
    if (writing_ || failure_) return;
    writing_ = true;
    for (;;) {
        pieces_.clear();
        // With frames 0, 1 and 3 made, the batch is 0 and 1; frame 3 waits for 2.
        for (; next_to_write_ < frames_.size() && made_[next_to_write_]; ++next_to_write_) {
            const size_t f = next_to_write_;
            const size_t earlier = same_pixels_as_[f];
            if (earlier == NO_FRAME)
                pieces_.push_back({&frames_[f], delays_cs_[f], true, kept_[f] != 0});
            else
                pieces_.push_back({&frames_[earlier], delays_cs_[f], false, true});
        }
        if (pieces_.empty()) break;
        const bool head = !head_written_;
        head_written_ = true;
        // Frames can be added while output_ runs. pieces_ points into frames_, whose elements must
        // therefore stay where they are as it grows.
        lock.unlock();
        try {
            if (head) output_(gif_head(scale_));
            for (const Piece& piece : pieces_) {
                if (piece.own_head) {
                    output_(*piece.bytes);
                } else {
                    // A repeat needs a head with its own delay; the earlier frame's bytes follow
                    // without the 18 of their own head.
                    head_.clear();
                    append_gif_frame_head(piece.delay_cs, scale_, head_);
                    output_(head_);
                    output_(std::span(*piece.bytes).subspan(GIF_FRAME_HEAD_BYTES));
                }
                // No later frame takes these pixels: only the writer holds them now.
                if (!piece.kept) std::vector<uint8_t>().swap(*piece.bytes);
            }
        } catch (...) {  // out of memory: finish reports it
            lock.lock();
            if (!failure_) failure_ = std::current_exception();
            break;
        }
        lock.lock();
    }
    writing_ = false;
}

// The flag is set under the lock so that a thread about to wait cannot miss it. Joining happens
// outside, because the workers need the lock to leave.
void GifFrameEncoder::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

std::vector<uint8_t> GifFrameEncoder::finish() {
    {
        std::unique_lock lock(mutex_);
        work_ready_.notify_all();  // the last few frames, fewer than wake a thread
        frame_done_.wait(lock, [this] { return queued_ == 0 && being_made_ == 0 && !writing_; });
    }
    stop();
    {
        // Every frame is made: the rest goes out from here.
        std::unique_lock lock(mutex_);
        // This covers frames the caller encoded after the last writer stopped and, with no
        // threads, all of them.
        write_ready(lock);
    }
    // Comes before the trailer, so a failed file is not closed as if complete.
    if (failure_) std::rethrow_exception(failure_);
    if (!head_written_) output_(gif_head(scale_));
    head_written_ = true;
    const uint8_t trailer = GIF_TRAILER;
    output_(std::span(&trailer, 1));
    return std::move(collected_);
}

}  // namespace app
