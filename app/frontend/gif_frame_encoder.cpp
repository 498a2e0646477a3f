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
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u);
#endif
}

GifFrameEncoder::GifFrameEncoder(int scale, unsigned threads)
    : scale_(scale), thread_count_(threads) {}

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

namespace {

// Asked of every frame on the run's thread: four words at a time, each in a lane of its
// own, so the multiplies do not wait for each other.
uint64_t hash_of(const platform::LcdImage& picture) {
    constexpr size_t LANES = 4;
    constexpr uint64_t MIX = 0x9E3779B97F4A7C15u;
    static_assert(sizeof(platform::LcdImage) % (LANES * sizeof(uint64_t)) == 0);
    uint64_t lanes[LANES] = {1, 2, 3, 4};
    for (size_t at = 0; at < picture.size(); at += LANES * sizeof(uint64_t)) {
        uint64_t words[LANES];
        std::memcpy(words, picture.data() + at, sizeof words);
        for (size_t l = 0; l < LANES; ++l) {
            lanes[l] = (lanes[l] ^ words[l]) * MIX;
            lanes[l] ^= lanes[l] >> 29;
        }
    }
    uint64_t hash = 0;
    for (const uint64_t lane : lanes) hash = (hash ^ lane) * MIX;
    return hash ^ hash >> 32;
}

}  // namespace

size_t GifFrameEncoder::frame_of_picture(const platform::LcdImage& picture, size_t index) {
    const uint64_t hash = hash_of(picture);
    const auto [first, last] = known_by_hash_.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (*known_pictures_[it->second].picture == picture)
            return known_pictures_[it->second].frame;
    if (known_pictures_.size() < MAX_KNOWN_PICTURES) {
        known_pictures_.push_back({std::make_unique<platform::LcdImage>(picture), index});
        known_by_hash_.emplace(hash, known_pictures_.size() - 1);
    }
    return NO_FRAME;
}

void GifFrameEncoder::add(Picture picture, int delay_cs) {
    std::unique_lock lock(mutex_);
    const size_t index = frames_.size();
    frames_.emplace_back();
    delays_cs_.push_back(delay_cs);
    same_pixels_as_.push_back(frame_of_picture(*picture, index));
    if (same_pixels_as_.back() != NO_FRAME) {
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
    if (!stopping_ && !threads_.empty() && queued_ < MAX_QUEUED) {
        Job& job = queue_[(queue_head_ + queued_++) % MAX_QUEUED];
        job.picture = std::move(picture);
        job.delay_cs = delay_cs;
        job.index = index;
        if (idle_ > 0 && queued_ % WAKE_EVERY == 0) work_ready_.notify_one();
        return;
    }
    lock.unlock();
    std::vector<uint8_t> bytes;
    append_gif_frame(*picture, delay_cs, scale_, bytes);
    lock.lock();
    frames_[index] = std::move(bytes);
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
        work_ready_.wait(lock, [this] { return stopping_ || queued_ > 0; });
        --idle_;
        if (stopping_) return;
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
            if (!failure_) failure_ = std::current_exception();
            --being_made_;
            frame_done_.notify_all();
            continue;
        }
        lock.lock();
        frames_[job.index] = std::move(bytes);
        spare_pictures_.push_back(std::move(job.picture));
        --being_made_;
        frame_done_.notify_all();
    }
}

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
        frame_done_.wait(lock, [this] { return queued_ == 0 && being_made_ == 0; });
    }
    stop();
    if (failure_) std::rethrow_exception(failure_);
    // A frame's bytes are let go once the last frame that takes its pixels is written.
    const size_t count = frames_.size();
    std::vector<size_t> last_needed(count);
    size_t size = 1;
    for (size_t f = 0; f < count; ++f) {
        last_needed[f] = f;
        const size_t earlier = same_pixels_as_[f];
        if (earlier != NO_FRAME) last_needed[earlier] = f;
        size += earlier == NO_FRAME ? frames_[f].size() : frames_[earlier].size();
    }
    std::vector<uint8_t> file = gif_head(scale_);
    file.reserve(file.size() + size);
    for (size_t f = 0; f < count; ++f) {
        const size_t earlier = same_pixels_as_[f];
        if (earlier == NO_FRAME) {
            file.insert(file.end(), frames_[f].begin(), frames_[f].end());
        } else {
            const std::vector<uint8_t>& pixels = frames_[earlier];
            append_gif_frame_head(delays_cs_[f], scale_, file);
            file.insert(file.end(), pixels.begin() + ptrdiff_t(GIF_FRAME_HEAD_BYTES), pixels.end());
            if (last_needed[earlier] == f) std::vector<uint8_t>().swap(frames_[earlier]);
        }
        if (last_needed[f] == f) std::vector<uint8_t>().swap(frames_[f]);
    }
    file.push_back(GIF_TRAILER);
    return file;
}

}  // namespace app
