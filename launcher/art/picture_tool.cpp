// Build tool: turns 128 x 64 grey PNG images into three-plane grey pictures, the
// 3072-byte layout scr_load takes, and writes them as a C++ array.
//
//   picture_tool OUT.cpp NAMESPACE SYMBOL IN.png...
//
// Each pixel's grey becomes the nearest of the five colour codes (white 0 .. black 4),
// written with the device's dither: a pixel is odd when (x & 1) differs from (y & 1).

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/image/grey_picture.h"
#include "devlib/planes.h"

namespace {

constexpr int WIDTH = devlib::SCREEN_WIDTH;
constexpr int HEIGHT = devlib::SCREEN_HEIGHT;
constexpr size_t PICTURE_BYTES = devlib::GREY_PICTURE_BYTES;

// The image's grey pixels, read with the front end's PNG decoder.
bool read_grey(const char* path, std::vector<uint8_t>& grey) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "%s: cannot be read\n", path);
        return false;
    }
    auto picture = app::decode_png(bytes);
    if (!picture) {
        std::fprintf(stderr, "%s: %s\n", path, picture.fault().message.c_str());
        return false;
    }
    if (picture->width != WIDTH || picture->height != HEIGHT) {
        std::fprintf(stderr, "%s: %dx%d, a picture is %dx%d\n", path, picture->width,
                     picture->height, WIDTH, HEIGHT);
        return false;
    }
    grey = std::move(picture->luminance);
    return true;
}

// 255 is white (code 0), 0 black (code 4); the three greys between.
uint8_t colour_code(uint8_t grey) {
    return uint8_t((255 - grey + 32) / 64);
}

std::array<uint8_t, PICTURE_BYTES> grey_picture(const std::vector<uint8_t>& grey) {
    std::array<uint8_t, PICTURE_BYTES> picture{};
    for (int16_t y = 0; y < HEIGHT; ++y) {
        for (int16_t x = 0; x < WIDTH; ++x) {
            const devlib::PhasePair& pair =
                devlib::PHASE_A[colour_code(grey[size_t(y) * WIDTH + size_t(x)])];
            const devlib::PlaneBits bits = devlib::is_odd_pixel(x, y) ? pair.odd : pair.even;
            const uint16_t at = devlib::grey_offset(x, y);
            const uint8_t mask = devlib::pixel_mask(x);
            if (bits.p0) picture[at] |= mask;
            if (bits.p1) picture[devlib::PAGE_BYTES + at] |= mask;
            if (bits.p2) picture[2 * devlib::PAGE_BYTES + at] |= mask;
        }
    }
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s OUT.cpp NAMESPACE SYMBOL IN.png...\n", argv[0]);
        return 2;
    }
    std::vector<std::array<uint8_t, PICTURE_BYTES>> pictures;
    for (int i = 4; i < argc; ++i) {
        std::vector<uint8_t> grey;
        if (!read_grey(argv[i], grey)) return 1;
        pictures.push_back(grey_picture(grey));
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made by picture_tool from the launcher's art; do not edit.\n");
    std::fprintf(out, "#include <array>\n#include <cstdint>\n\nnamespace %s {\n\n", argv[2]);
    std::fprintf(out, "extern const std::array<std::array<uint8_t, %zu>, %zu> %s;\n", PICTURE_BYTES,
                 pictures.size(), argv[3]);
    std::fprintf(out, "const std::array<std::array<uint8_t, %zu>, %zu> %s = {{\n", PICTURE_BYTES,
                 pictures.size(), argv[3]);
    for (const auto& p : pictures) {
        std::fprintf(out, "    {{");
        for (size_t i = 0; i < p.size(); ++i)
            std::fprintf(out, "%s0x%02X,", i % 16 == 0 ? "\n        " : " ", p[i]);
        std::fprintf(out, "\n    }},\n");
    }
    std::fprintf(out, "}};\n\n}  // namespace %s\n", argv[2]);
    return std::fclose(out) == 0 ? 0 : 1;
}
