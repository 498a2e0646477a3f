#include "app/image/png_library.h"

#include <dlfcn.h>

namespace app {

namespace {

// The library's name as its version gives it: libpng16.so.16 for 1.6.
#define NIMBARO_PNG_TEXT(x) #x
#define NIMBARO_PNG_NAME(n) "libpng" NIMBARO_PNG_TEXT(n) ".so." NIMBARO_PNG_TEXT(n)
constexpr const char* PNG_LIBRARY = NIMBARO_PNG_NAME(PNG_LIBPNG_VER_SONUM);

}  // namespace

const PngLibrary* png_library(std::string& why) {
    static PngLibrary functions;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        void* library = dlopen(PNG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* error = dlerror();
            failure = std::string("cannot load ") + PNG_LIBRARY + ": " + (error ? error : "");
        }
#define NIMBARO_PNG_RESOLVE(name)                                                    \
    if (library && failure.empty()) {                                                \
        functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
        if (!functions.name) failure = std::string(PNG_LIBRARY) + " lacks " #name;   \
    }
        NIMBARO_PNG_FUNCTIONS(NIMBARO_PNG_RESOLVE)
#undef NIMBARO_PNG_RESOLVE
    }
    if (!failure.empty()) {
        why = failure;
        return nullptr;
    }
    return &functions;
}

}  // namespace app
