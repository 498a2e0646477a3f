// PNG through libpng. libpng reports errors by longjmp, so the functions that call it
// keep no object with a destructor alive across the setjmp; buffers live in the caller.

#include <png.h>

#include <cstdio>
#include <cstring>

#include "app/image/grey_picture.h"

namespace app {

namespace {

// Pictures we read are device pictures or screenshots; a larger one is refused before
// libpng allocates for it.
constexpr png_uint_32 MAX_PNG_SIDE = 4096;

struct ReadCursor {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (cursor->size - cursor->at < length) png_error(png, "the file ends inside the picture");
    std::memcpy(out, cursor->data + cursor->at, length);
    cursor->at += length;
}

void write_to_vector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

// libpng's message for the caller, kept in the caller's buffer through the error pointer.
struct PngMessage {
    char text[200] = "out of memory";
};

void keep_error(png_structp png, png_const_charp message) {
    auto* kept = static_cast<PngMessage*>(png_get_error_ptr(png));
    std::snprintf(kept->text, sizeof kept->text, "%s", message);
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// Returns false with the message set on failure.
bool decode(ReadCursor& cursor, GreyPicture& out, PngMessage& message) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, keep_error, ignore_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep>* rows = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        delete rows;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_user_limits(png, MAX_PNG_SIDE, MAX_PNG_SIDE);
    png_set_read_fn(png, &cursor, read_from_memory);
    png_read_info(png, info);
    const png_byte colour = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colour & PNG_COLOR_MASK_ALPHA || png_get_valid(png, info, PNG_INFO_tRNS)) {
        // Transparent pixels count as white paper.
        png_color_16 white{0, 255, 255, 255, 255};
        png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    if (colour == PNG_COLOR_TYPE_RGB || colour == PNG_COLOR_TYPE_RGB_ALPHA ||
        colour == PNG_COLOR_TYPE_PALETTE)
        png_set_rgb_to_gray_fixed(png, 1, -1, -1);
    png_read_update_info(png, info);
    out.width = int(png_get_image_width(png, info));
    out.height = int(png_get_image_height(png, info));
    if (png_get_rowbytes(png, info) != size_t(out.width)) png_error(png, "unexpected pixel layout");
    out.luminance.assign(size_t(out.width) * size_t(out.height), 0);
    rows = new std::vector<png_bytep>(size_t(out.height));
    for (int y = 0; y < out.height; ++y) (*rows)[size_t(y)] = &out.luminance[size_t(y) * size_t(out.width)];
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    delete rows;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool encode(const GreyPicture& picture, std::vector<png_bytep>& rows, std::vector<uint8_t>& out,
            PngMessage& message) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, keep_error, ignore_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, write_to_vector, flush_nothing);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Expected<GreyPicture> decode_png(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return Fault{EXIT_FAILURE_STATUS, "not a PNG file"};
    ReadCursor cursor{bytes.data(), bytes.size(), 0};
    GreyPicture picture;
    PngMessage message;
    if (!decode(cursor, picture, message))
        return Fault{EXIT_FAILURE_STATUS, std::string("bad PNG: ") + message.text};
    return picture;
}

Expected<std::vector<uint8_t>> encode_png(const GreyPicture& picture) {
    std::vector<png_bytep> rows(size_t(picture.height));
    std::vector<uint8_t> copy = picture.luminance;
    for (int y = 0; y < picture.height; ++y) rows[size_t(y)] = &copy[size_t(y) * size_t(picture.width)];
    std::vector<uint8_t> out;
    PngMessage message;
    if (!encode(picture, rows, out, message))
        return Fault{EXIT_FAILURE_STATUS, std::string("cannot encode PNG: ") + message.text};
    return out;
}

}  // namespace app
