// Frames compressed on threads while the run goes on make the file the one-go writer
// makes, in the order they came, however many threads there are and whether the queue
// overflowed into the caller's own thread, and with pictures met again, whether the file
// is taken whole at the end or written as it is made; a recording dropped half way ends
// its threads.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "app/frontend/gif_encoder.h"
#include "app/frontend/gif_frame_encoder.h"

namespace app {
namespace {

using platform::LcdImage;

// Frames unlike each other, some noisy (slow to compress) and some plain (quick), so
// threads finish out of order.
std::vector<LcdImage> varied_frames(int count) {
    std::mt19937 random(7);
    std::vector<LcdImage> frames(size_t(count), LcdImage{});
    for (int f = 0; f < count; ++f) {
        const unsigned inks = f % 5 == 0 ? 256 : unsigned(f % 4 + 1);
        for (uint8_t& pixel : frames[size_t(f)])
            pixel = uint8_t(f % 3 == 0 ? random() % inks : (f * 29) % 256);
    }
    return frames;
}

// The file as an output takes it, and whether a piece came from a thread other than
// the one that adds the frames.
struct StreamedFile {
    std::mutex mutex;
    std::vector<uint8_t> bytes;
    bool off_the_adding_thread = false;
    const std::thread::id adder = std::this_thread::get_id();

    GifFrameEncoder::Output output() {
        return [this](std::span<const uint8_t> piece) {
            std::lock_guard lock(mutex);
            bytes.insert(bytes.end(), piece.begin(), piece.end());
            if (std::this_thread::get_id() != adder) off_the_adding_thread = true;
        };
    }
    bool written_by_a_thread() {
        std::lock_guard lock(mutex);
        return off_the_adding_thread;
    }
};

// With threads, the first frames reach the output while more could still come, from one
// of the threads; without, all of it at finish. Either way it is the one-go file.
void expect_the_one_go_file(const std::vector<LcdImage>& frames, const std::vector<int>& delays,
                            int scale) {
    const std::vector<uint8_t> one_go = encode_gif(frames, delays, scale);
    for (unsigned threads : {0u, 1u, 3u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        GifFrameEncoder whole(scale, threads);
        for (size_t f = 0; f < frames.size(); ++f) whole.add(frames[f], delays[f]);
        EXPECT_TRUE(whole.finish() == one_go);

        StreamedFile streamed;
        GifFrameEncoder encoder(scale, threads, streamed.output());
        for (size_t f = 0; f < frames.size(); ++f) encoder.add(frames[f], delays[f]);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (threads > 0 && !streamed.written_by_a_thread() &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(streamed.written_by_a_thread(), threads > 0);
        EXPECT_TRUE(encoder.finish().empty());
        EXPECT_TRUE(streamed.bytes == one_go);
    }
}

TEST(GifFrameEncoder, MakesTheOneGoFileWithAnyNumberOfThreads) {
    const std::vector<LcdImage> frames = varied_frames(60);  // more than the queue holds
    std::vector<int> delays;
    for (size_t f = 0; f < frames.size(); ++f) delays.push_back(int(f * 11 % 300 + 1));
    expect_the_one_go_file(frames, delays, 2);
}

// An animation's loop: pictures met again, right after (a long picture cut in frames) or
// many frames later, each with a delay of its own, the earlier one still being made.
TEST(GifFrameEncoder, PicturesMetAgainMakeTheOneGoFile) {
    const std::vector<LcdImage> loop = varied_frames(7);
    std::vector<LcdImage> frames;
    std::vector<int> delays;
    // Long enough that frames of pictures met again, ready at once, pile up between the
    // frames a thread makes.
    for (int f = 0; f < 300; ++f) {
        frames.push_back(loop[size_t(f * f % 7)]);
        delays.push_back(f * 13 % 500 + 1);
    }
    expect_the_one_go_file(frames, delays, 3);
}

// The recorder's way: pictures known by a few bytes of what they are made of, a frame
// of one met before added by those bytes alone, and a picture known by two sets of
// bytes (two ways of making it) compressed under each.
TEST(GifFrameEncoder, PicturesKnownByTheirMakingMakeTheOneGoFile) {
    const std::vector<LcdImage> loop = varied_frames(5);
    for (unsigned threads : {0u, 1u, 3u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::vector<LcdImage> frames;
        std::vector<int> delays;
        GifFrameEncoder encoder(2, threads);
        int added_again = 0;
        for (int f = 0; f < 120; ++f) {
            const size_t picture = size_t(f * 3 % 5);
            // Two makings of the last picture of the loop: the picture is the same.
            const size_t making = picture == 4 && f % 2 ? 5 : picture;
            std::array<uint8_t, 32> identity{};
            identity.fill(uint8_t(making));
            const uint64_t hash = GifFrameEncoder::hash_of_bytes(identity.data(), identity.size());
            frames.push_back(loop[picture]);
            delays.push_back(f % 7 + 1);
            if (encoder.add_again(identity, hash, delays.back())) {
                ++added_again;
                continue;
            }
            auto copy = encoder.picture_buffer();
            *copy = loop[picture];
            encoder.add(std::move(copy), delays.back(), hash, identity);
        }
        EXPECT_EQ(added_again, 120 - 6);
        EXPECT_TRUE(encoder.finish() == encode_gif(frames, delays, 2));
    }
}

TEST(GifFrameEncoder, DroppedWithFramesQueuedEndsItsThreads) {
    const std::vector<LcdImage> frames = varied_frames(40);
    for (int round = 0; round < 5; ++round) {
        GifFrameEncoder encoder(8, 3);
        for (const LcdImage& frame : frames) encoder.add(frame, 5);
    }  // the destructor returns: every thread was told to stop and joined
}

}  // namespace
}  // namespace app
