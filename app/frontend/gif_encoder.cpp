#include "app/frontend/gif_encoder.h"
#include "app/image/runtime_library.h"

#include <gif_lib.h>

#include <algorithm>
#include <string>

namespace app {

namespace {

// giflib, loaded when the first GIF is made: runs without --gif never map it.
// clang-format off
#define NIMBARO_GIF_FUNCTIONS(X) \
    X(EGifCloseFile)             \
    X(EGifGCBToExtension)        \
    X(EGifOpen)                  \
    X(EGifPutExtension)          \
    X(EGifPutExtensionBlock)     \
    X(EGifPutExtensionLeader)    \
    X(EGifPutExtensionTrailer)   \
    X(EGifPutImageDesc)          \
    X(EGifPutLine)               \
    X(EGifPutScreenDesc)         \
    X(EGifSetGifVersion)         \
    X(GifErrorString)            \
    X(GifFreeMapObject)          \
    X(GifMakeMapObject)
// clang-format on

struct GifLibrary {
#define NIMBARO_GIF_POINTER(name) decltype(&::name) name = nullptr;
    NIMBARO_GIF_FUNCTIONS(NIMBARO_GIF_POINTER)
#undef NIMBARO_GIF_POINTER
};

constexpr const char* GIF_LIBRARY = "libgif.so.7";

// The functions, or null with the reason in `why`. Loaded once; the library stays.
const GifLibrary* gif_library(std::string& why) {
    static GifLibrary functions;
    static const std::string failure =
        load_runtime_library(GIF_LIBRARY, [](const SymbolLookup& symbol) {
#define NIMBARO_GIF_RESOLVE(name) \
    functions.name = reinterpret_cast<decltype(&::name)>(symbol(#name));
            NIMBARO_GIF_FUNCTIONS(NIMBARO_GIF_RESOLVE)
#undef NIMBARO_GIF_RESOLVE
        });
    if (!failure.empty()) {
        why = failure;
        return nullptr;
    }
    return &functions;
}

int append_bytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

}  // namespace

// The picture's bytes are its ink, 0 white .. 255 black: a palette of 256 greys, entry i
// the shade of ink i, takes them as they are.
Expected<std::vector<uint8_t>> encode_gif(const std::vector<platform::LcdImage>& frames,
                                          const std::vector<int>& delays, int scale) {
    std::string missing;
    const GifLibrary* lib = gif_library(missing);
    if (!lib) return Fault{EXIT_FAILURE_STATUS, "cannot make the GIF: " + missing};
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = lib->EGifOpen(&bytes, append_bytes, &error);
    if (!gif) return Fault{EXIT_FAILURE_STATUS, lib->GifErrorString(error)};
    const int width = platform::LCD_WIDTH * scale, height = platform::LCD_HEIGHT * scale;
    lib->EGifSetGifVersion(gif, true);  // 89a: frame delays and the loop
    ColorMapObject* palette = lib->GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i)
        palette->Colors[i] =
            GifColorType{GifByteType(255 - i), GifByteType(255 - i), GifByteType(255 - i)};
    bool ok = lib->EGifPutScreenDesc(gif, width, height, 8, 0, palette) == GIF_OK;
    lib->GifFreeMapObject(palette);
    // Shown in a loop, as animations are shared.
    static const GifByteType LOOP_NAME[] = "NETSCAPE2.0";
    static const GifByteType LOOP_FOREVER[] = {1, 0, 0};
    ok = ok && lib->EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         lib->EGifPutExtensionBlock(gif, 11, LOOP_NAME) == GIF_OK &&
         lib->EGifPutExtensionBlock(gif, 3, LOOP_FOREVER) == GIF_OK &&
         lib->EGifPutExtensionTrailer(gif) == GIF_OK;
    std::vector<GifPixelType> line(size_t(width), 0);
    for (size_t f = 0; ok && f < frames.size(); ++f) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.DelayTime = delays[f];
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        lib->EGifGCBToExtension(&control, extension);
        ok = lib->EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             lib->EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        // Each LCD row, widened once, is every one of its `scale` lines.
        for (int y = 0; ok && y < height; ++y) {
            if (y % scale == 0) {
                const uint8_t* row = frames[f].data() + (y / scale) * platform::LCD_WIDTH;
                GifPixelType* out = line.data();
                for (int x = 0; x < platform::LCD_WIDTH; ++x, out += scale)
                    std::fill(out, out + scale, row[x]);
            }
            ok = lib->EGifPutLine(gif, line.data(), width) == GIF_OK;
        }
    }
    const std::string why = lib->GifErrorString(gif->Error) ? lib->GifErrorString(gif->Error) : "";
    if (lib->EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    if (!ok) return Fault{EXIT_FAILURE_STATUS, "cannot make the GIF: " + why};
    return bytes;
}

}  // namespace app
