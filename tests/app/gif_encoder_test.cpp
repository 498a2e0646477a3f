// The GIF writer: the same bytes giflib's encoder gives for the same frames, delays and
// scale (files made before stay the same), and what giflib's decoder reads back is the
// pictures as given.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "app/frontend/gif_encoder.h"

namespace app {
namespace {

using platform::LcdImage;

// Called by giflib for each piece it writes; UserData is the vector given to EGifOpen. The count
// returned must equal length, as giflib takes a smaller one for a failed write.
int append_to_vector(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// The frames written through giflib the way GIFs were made before our own writer.
std::vector<uint8_t> giflib_gif(const std::vector<LcdImage>& frames, const std::vector<int>& delays,
                                int scale) {
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, append_to_vector, &error);
    EXPECT_NE(gif, nullptr);
    const int width = platform::LCD_WIDTH * scale, height = platform::LCD_HEIGHT * scale;
    // Must come before the screen descriptor, since that call writes the header with the version.
    // The loop and delay extensions below belong to GIF89a.
    EGifSetGifVersion(gif, true);
    ColorMapObject* palette = GifMakeMapObject(256, nullptr);
    // Index i is grey 255 - i: 0 is white, 255 black. Picture bytes can thus go into the file
    // unchanged as palette indexes.
    for (int i = 0; i < 256; ++i)
        palette->Colors[i] =
            GifColorType{GifByteType(255 - i), GifByteType(255 - i), GifByteType(255 - i)};
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, palette), GIF_OK);
    // giflib keeps its own copy of the colour map, so this one can go before any frame is written.
    GifFreeMapObject(palette);
    static const GifByteType LOOP_NAME[] = "NETSCAPE2.0";
    static const GifByteType LOOP_FOREVER[] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    // 11 leaves out the string's closing zero, which is not part of the application block.
    EGifPutExtensionBlock(gif, 11, LOOP_NAME);
    // A sub-block id of 1, then the loop count as two bytes, low one first; zero means repeat
    // without end.
    EGifPutExtensionBlock(gif, 3, LOOP_FOREVER);
    EGifPutExtensionTrailer(gif);
    std::vector<GifPixelType> line(size_t(width), 0);
    for (size_t f = 0; f < frames.size(); ++f) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.DelayTime = delays[f];
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        // A graphics control extension applies to the image that follows it, so it has to precede
        // the image descriptor. The delay is packed low byte first: 259 becomes 3, 1.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        // Not interlaced, so lines go in from top to bottom; with no colour map of its own the
        // frame uses the global palette.
        EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = frames[f].data() + (y / scale) * platform::LCD_WIDTH;
            for (int x = 0; x < width; ++x) line[size_t(x)] = row[x / scale];
            EXPECT_EQ(EGifPutLine(gif, line.data(), width), GIF_OK);
        }
    }
    // Closing writes the final bytes and frees gif, so the vector is a complete file only after
    // this call.
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    return bytes;
}

// Pictures of `values` inks (spread over 0..255) in blocks of `block` x `block`, so
// that runs, repeats and noise are all met.
LcdImage picture_of(unsigned seed, int values, int block) {
    // The standard fixes this generator's sequence, so a seed gives the same picture on every
    // platform and a failing case can be repeated.
    std::mt19937 random(seed);
    LcdImage picture{};
    std::vector<uint8_t> inks(picture.size());
    // With 4 values the inks are 0, 85, 170 and 255; with 1 the remainder is 0 and the max keeps
    // the divisor from being zero.
    for (uint8_t& ink : inks)
        ink = uint8_t(random() % unsigned(values) * 255 / std::max(values - 1, 1));
    // With block 3, pixels 0 to 2 of rows 0 to 2 all take inks[0] and pixel 3 takes inks[1].
    // Dividing only lowers the indexes, so a picture's worth of inks is enough.
    for (int y = 0; y < platform::LCD_HEIGHT; ++y)
        for (int x = 0; x < platform::LCD_WIDTH; ++x)
            picture[size_t(y * platform::LCD_WIDTH + x)] =
                inks[size_t((y / block) * platform::LCD_WIDTH + x / block)];
    return picture;
}

struct GifCase {
    const char* what;
    int values;  // distinct inks; 1 is a uniform picture
    // Side of a block in picture pixels, before scaling; 1 gives each pixel an ink of its own.
    int block;
    int frames;
    int scale;
};

// Every scale from 1 to 8 occurs at least once; keep that when changing rows.
const GifCase GIF_CASES[] = {
    {"a single uniform frame", 1, 1, 1, 1},
    {"a uniform frame at the largest scale", 1, 1, 1, 8},
    {"random pictures of every ink, tables filled and cleared", 256, 1, 2, 1},
    {"random pictures of every ink, scaled", 256, 1, 1, 2},
    {"two inks of noise", 2, 1, 3, 1},
    {"four inks in blocks", 4, 3, 2, 2},
    {"five greys in blocks", 5, 4, 2, 3},
    {"sixteen inks", 16, 1, 1, 4},
    {"a few inks at scale 5", 3, 2, 1, 5},
    {"a few inks at scale 6", 6, 1, 1, 6},
    {"a few inks at scale 7", 7, 2, 1, 7},
    {"noise at the largest scale", 256, 1, 1, 8},
    {"many frames", 3, 8, 40, 2},
    {"sixteen inks of noise in pairs, tables filled and cleared", 16, 1, 2, 2},
    {"seventeen inks: one past the few-ink table", 17, 1, 1, 2},
    {"runs across rows, longer than any string, tables cleared", 2, 32, 3, 8},
    {"runs of three inks at scale 1", 3, 5, 2, 1},
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of GifCase;
// without it a failing case is shown as raw bytes.
void PrintTo(const GifCase& c, std::ostream* out) {
    *out << c.what;
}

class GifBytes : public testing::TestWithParam<GifCase> {};

// Equality with giflib's bytes comes first, then decoding, which compares with the source pictures
// and so does not rest on the reference writer above.
TEST_P(GifBytes, AreGiflibsAndDecodeToThePictures) {
    const GifCase& c = GetParam();
    std::vector<LcdImage> frames;
    std::vector<int> delays;
    for (int f = 0; f < c.frames; ++f) {
        frames.push_back(picture_of(unsigned(f * 7919 + c.values), c.values, c.block));
        // Frame 7 gets 259, the first delay to need the high byte; only the 40-frame case gets
        // that far.
        delays.push_back(f % 3 == 0 ? 1 : f * 37 % 700);  // past one byte too
    }
    const std::vector<uint8_t> ours = encode_gif(frames, delays, c.scale);
    const std::vector<uint8_t> theirs = giflib_gif(frames, delays, c.scale);
    // When one file is the start of the other, the offset reported is the shorter one's length.
    const auto differ = std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
    EXPECT_TRUE(ours == theirs) << c.what << ": " << ours.size() << " bytes against "
                                << theirs.size() << ", first difference at "
                                << (differ.first - ours.begin());

    // Read back through a reader of its own.
    struct Reader {
        const std::vector<uint8_t>* bytes;
        size_t at = 0;
    } reader{&ours};
    // It captures nothing, because giflib takes a plain function pointer; the position travels in
    // UserData instead. At the end of the bytes it returns fewer than asked, which giflib treats
    // as a read error.
    const auto read = [](GifFileType* gif, GifByteType* into, int length) {
        auto* r = static_cast<Reader*>(gif->UserData);
        const int n = int(std::min(size_t(length), r->bytes->size() - r->at));
        std::copy_n(r->bytes->data() + r->at, n, into);
        r->at += size_t(n);
        return n;
    };
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, read, &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    // Fatal on a mismatch, since the loop below indexes SavedImages by the expected count.
    ASSERT_EQ(gif->ImageCount, c.frames);
    const int width = platform::LCD_WIDTH * c.scale;
    for (int f = 0; f < c.frames; ++f) {
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, f, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, delays[size_t(f)]);
        // Counted rather than checked pixel by pixel, so a bad frame gives one failure and not
        // thousands.
        int wrong = 0;
        for (int y = 0; y < platform::LCD_HEIGHT * c.scale; ++y)
            for (int x = 0; x < width; ++x)
                wrong +=
                    gif->SavedImages[f].RasterBits[y * width + x] !=
                    frames[size_t(f)][size_t((y / c.scale) * platform::LCD_WIDTH + x / c.scale)];
        EXPECT_EQ(wrong, 0) << c.what << ", frame " << f;
    }
    DGifCloseFile(gif, &error);
}

// The prefix makes this suite Cases/GifBytes, distinct from the plain GifBytes test below.
INSTANTIATE_TEST_SUITE_P(Cases, GifBytes, testing::ValuesIn(GIF_CASES));

// One thread's tables serve picture after picture: what a picture of many inks left in
// them must not reach the next of fewer, or the other way round.
TEST(GifBytes, FollowTheInkCountFromFrameToFrame) {
    // The order jumps both ways across 16 and 17 inks, and 16 and 3 come twice with other counts
    // between.
    const int inks_by_frame[] = {16, 1, 3, 17, 2, 16, 4, 256, 3};
    for (const int scale : {1, 2, 3}) {
        std::vector<LcdImage> frames;
        std::vector<int> delays;
        for (const int inks : inks_by_frame) {
            // Seed and block size depend only on inks and scale, so the two 16-ink frames are the
            // same picture, as are the two 3-ink ones.
            frames.push_back(picture_of(unsigned(inks * 31 + scale), inks, inks % 3 + 1));
            delays.push_back(inks);
        }
        EXPECT_TRUE(encode_gif(frames, delays, scale) == giflib_gif(frames, delays, scale))
            << "scale " << scale;
    }
}

}  // namespace
}  // namespace app
