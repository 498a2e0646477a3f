#pragma once
// libpng's simplified interface, loaded the first time a picture is made or read: a run
// that makes none never maps the library, nor zlib under it.

#include <png.h>

#include <string>

namespace app {

#define NIMBARO_PNG_FUNCTIONS(X)        \
    X(png_image_begin_read_from_memory) \
    X(png_image_finish_read)            \
    X(png_image_free)                   \
    X(png_image_write_to_memory)

struct PngLibrary {
#define NIMBARO_PNG_POINTER(name) decltype(&::name) name = nullptr;
    NIMBARO_PNG_FUNCTIONS(NIMBARO_PNG_POINTER)
#undef NIMBARO_PNG_POINTER
};

// The functions, or null with the reason in `why`. Loaded once; the library stays.
const PngLibrary* png_library(std::string& why);

}  // namespace app
