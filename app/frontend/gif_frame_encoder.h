#pragma once
// Frames of a GIF compressed while the run goes on. Each frame's data stands alone, so a
// few threads compress them side by side and the file puts them together in order. The
// run hands over the picture (a buffer it had from here, so no picture is copied on the
// way); when every thread is busy and the queue is full, it compresses that frame
// itself rather than wait or keep pictures without bound. A picture met before (an
// animation's loop, a blinking cursor) is not compressed again: its frame takes the
// pixels of the earlier one when the file is put together.
// The file goes to its output as it is made: whenever a thread has finished a frame and
// the frames from the next one to write are ready, one thread at a time writes them, so
// the run's own thread never waits for the disk and a long recording keeps in memory
// only the frames later pictures may take the pixels of. What is left when the run ends
// (all of it without threads) is written by finish.
// Threads start with the first frame and are joined by finish or the destructor.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/lcd/lcd.h"

namespace app {

class GifFrameEncoder {
  public:
    // Takes the file's bytes in order, from one thread at a time, any of the encoder's.
    using Output = std::function<void(std::span<const uint8_t>)>;
    // Without an output the bytes are kept for finish to return.
    explicit GifFrameEncoder(int scale, unsigned threads = default_threads(), Output output = {});
    ~GifFrameEncoder();
    GifFrameEncoder(const GifFrameEncoder&) = delete;
    GifFrameEncoder& operator=(const GifFrameEncoder&) = delete;

    // A buffer for a picture to add: one a thread is done with, or a new one.
    using Picture = std::unique_ptr<platform::LcdImage>;
    Picture picture_buffer();
    void add(Picture picture, int delay_cs);
    void add(const platform::LcdImage& picture, int delay_cs);
    // As add, with what the picture is known by when it is met again, for a caller that
    // has something smaller than the picture (the recorder has the LCD bytes a picture
    // was made of): `identity`, bytes that determine the picture (equal bytes, equal
    // pictures), and a number made from them. A picture met again is found only under
    // the number and bytes it was first added with; a number may stand for several.
    void add(Picture picture, int delay_cs, uint64_t picture_hash,
             std::span<const uint8_t> identity);
    // A frame, with a delay of its own, of the picture added before under this number and
    // these bytes; false, and nothing added, when none was or it is not remembered.
    bool add_again(std::span<const uint8_t> identity, uint64_t picture_hash, int delay_cs);
    // A hash of bytes whose count is a multiple of 32.
    static uint64_t hash_of_bytes(const uint8_t* bytes, size_t count);
    // The run has ended: the frames still to come are the last one or few, compressed
    // on the run's thread unless threads are already there; starting one costs more.
    void run_ended();
    // Waits for the frames still being compressed, ends the threads and writes the rest
    // of the file and its trailer on the calling thread; nothing may be added after.
    // Returns the whole file when there is no output, else nothing: it went there.
    std::vector<uint8_t> finish();

    // A few threads, fewer on a small machine, none where the build has no threads.
    static unsigned default_threads();

  private:
    struct Job {
        Picture picture;
        int delay_cs;
        size_t index;
    };
    static constexpr size_t MAX_QUEUED = 16;
    // A sleeping thread is woken for every few frames queued, not for each: waking costs
    // the run a system call.
    static constexpr size_t WAKE_EVERY = 4;
    // Frames of pictures met before are ready at once, with no thread to finish them:
    // a sleeping thread is woken to write them when this many wait.
    static constexpr size_t WRITE_EVERY = 64;

    void work();
    void stop();
    // Writes the frames ready from next_to_write_ on, unless another thread is at it;
    // called and left with the lock held, which it lets go while writing.
    void write_ready(std::unique_lock<std::mutex>& lock);
    // The earlier frame of this picture, or NO_FRAME; a new picture is remembered as
    // frame `index` while there is room. On the run's thread only, under the lock.
    static constexpr size_t NO_FRAME = ~size_t(0);
    size_t known_frame(std::span<const uint8_t> identity, uint64_t hash) const;
    size_t frame_of_picture(std::span<const uint8_t> identity, uint64_t hash, size_t index);
    // A place in the file for a frame of this delay; under the lock.
    size_t new_frame(int delay_cs);
    // Frame `index` takes the pixels of frame `earlier`: it is ready at once. Under the lock.
    void repeat(size_t index, size_t earlier);

    const int scale_;
    const unsigned thread_count_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable frame_done_;
    // The frames waiting, a ring of MAX_QUEUED made with the first.
    std::vector<Job> queue_;
    size_t queue_head_ = 0;
    size_t queued_ = 0;
    size_t idle_ = 0;  // threads waiting for work
    std::vector<Picture> spare_pictures_;
    // Each frame's bytes by its place in the file, filled in as they are made; a frame
    // of a picture met before has none, only the earlier frame and its own delay. A
    // deque, so adding a frame moves none and the writer reads them outside the lock.
    // Written frames are emptied unless `kept_`: their picture is remembered.
    std::deque<std::vector<uint8_t>> frames_;
    std::vector<size_t> same_pixels_as_;
    std::vector<int> delays_cs_;
    std::vector<uint8_t> made_;  // 1 when the frame can be written
    std::vector<uint8_t> kept_;
    // The pictures met so far, a few hundred at most (a long loop of an animation), by
    // a hash of what they are known by.
    static constexpr size_t MAX_KNOWN_PICTURES = 1024;
    struct KnownPicture {
        std::vector<uint8_t> identity;
        size_t frame;
    };
    std::vector<KnownPicture> known_pictures_;
    std::unordered_multimap<uint64_t, size_t> known_by_hash_;
    size_t being_made_ = 0;
    bool stopping_ = false;
    bool run_ended_ = false;
    std::exception_ptr failure_;  // a thread's, handed on by finish

    Output output_;
    std::vector<uint8_t> collected_;  // the file, when there is no output
    size_t next_to_write_ = 0;
    bool head_written_ = false;
    bool writing_ = false;       // a thread is in write_ready
    bool write_wanted_ = false;  // a sleeping thread was woken to write
    // The writer's own: what it took from the frames under the lock.
    struct Piece {
        std::vector<uint8_t>* bytes;  // the frame's, or the earlier frame's for a picture met again
        int delay_cs;
        bool own_head;
        bool kept;
    };
    std::vector<Piece> pieces_;
    std::vector<uint8_t> head_;
};

}  // namespace app
