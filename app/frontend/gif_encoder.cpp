#include "app/frontend/gif_encoder.h"

#include <gif_lib.h>

namespace app {

namespace {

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
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, append_bytes, &error);
    if (!gif) return Fault{EXIT_FAILURE_STATUS, GifErrorString(error)};
    const int width = platform::LCD_WIDTH * scale, height = platform::LCD_HEIGHT * scale;
    EGifSetGifVersion(gif, true);  // 89a: frame delays and the loop
    ColorMapObject* palette = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i)
        palette->Colors[i] =
            GifColorType{GifByteType(255 - i), GifByteType(255 - i), GifByteType(255 - i)};
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, palette) == GIF_OK;
    GifFreeMapObject(palette);
    // Shown in a loop, as animations are shared.
    static const GifByteType LOOP_NAME[] = "NETSCAPE2.0";
    static const GifByteType LOOP_FOREVER[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, LOOP_NAME) == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, LOOP_FOREVER) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
    std::vector<GifPixelType> line(size_t(width), 0);
    for (size_t f = 0; ok && f < frames.size(); ++f) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.DelayTime = delays[f];
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < height; ++y) {
            const uint8_t* row = frames[f].data() + (y / scale) * platform::LCD_WIDTH;
            for (int x = 0; x < width; ++x) line[size_t(x)] = row[x / scale];
            ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
        }
    }
    const std::string why = GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "";
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    if (!ok) return Fault{EXIT_FAILURE_STATUS, "cannot make the GIF: " + why};
    return bytes;
}

}  // namespace app
