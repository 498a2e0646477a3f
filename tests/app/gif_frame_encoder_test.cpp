// Frames compressed on threads while the run goes on make the file the one-go writer
// makes, in the order they came, however many threads there are and whether the queue
// overflowed into the caller's own thread, and with pictures met again; a recording
// dropped half way ends its threads.

#include <gtest/gtest.h>

#include <random>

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

TEST(GifFrameEncoder, MakesTheOneGoFileWithAnyNumberOfThreads) {
    const std::vector<LcdImage> frames = varied_frames(60);  // more than the queue holds
    std::vector<int> delays;
    for (size_t f = 0; f < frames.size(); ++f) delays.push_back(int(f * 11 % 300 + 1));
    const std::vector<uint8_t> one_go = encode_gif(frames, delays, 2);
    for (unsigned threads : {0u, 1u, 3u}) {
        GifFrameEncoder encoder(2, threads);
        for (size_t f = 0; f < frames.size(); ++f) encoder.add(frames[f], delays[f]);
        EXPECT_TRUE(encoder.finish() == one_go) << threads << " threads";
    }
}

// An animation's loop: pictures met again, right after (a long picture cut in frames) or
// many frames later, each with a delay of its own, the earlier one still being made.
TEST(GifFrameEncoder, PicturesMetAgainMakeTheOneGoFile) {
    const std::vector<LcdImage> loop = varied_frames(7);
    std::vector<LcdImage> frames;
    std::vector<int> delays;
    for (int f = 0; f < 50; ++f) {
        frames.push_back(loop[size_t(f * f % 7)]);
        delays.push_back(f * 13 % 500 + 1);
    }
    const std::vector<uint8_t> one_go = encode_gif(frames, delays, 3);
    for (unsigned threads : {0u, 1u, 3u}) {
        GifFrameEncoder encoder(3, threads);
        for (size_t f = 0; f < frames.size(); ++f) encoder.add(frames[f], delays[f]);
        EXPECT_TRUE(encoder.finish() == one_go) << threads << " threads";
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
