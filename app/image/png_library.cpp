/*
 * Loads libpng at run time and fills a table of its functions, once for the process; later calls
 * return the same table or the same failure.
 */
#include "app/image/png_library.h"

#include "app/image/runtime_library.h"

namespace app {

namespace {

// The library's name as its version gives it: libpng16.so.16 for 1.6.
#define NIMBARO_PNG_TEXT(x) #x
// The extra macro level makes the version macro expand to its number before # turns it into text.
#define NIMBARO_PNG_NAME(n) "libpng" NIMBARO_PNG_TEXT(n) ".so." NIMBARO_PNG_TEXT(n)
constexpr const char* PNG_LIBRARY = NIMBARO_PNG_NAME(PNG_LIBPNG_VER_SONUM);

}  // namespace

const PngLibrary* png_library(std::string& why) {
    static PngLibrary functions;
    // The static's initialiser fills functions as a side effect, so functions must be declared
    // first.
    static const std::string failure =
        load_runtime_library(PNG_LIBRARY, [](const SymbolLookup& symbol) {
#define NIMBARO_PNG_RESOLVE(name) \
    functions.name = reinterpret_cast<decltype(&::name)>(symbol(#name));
            NIMBARO_PNG_FUNCTIONS(NIMBARO_PNG_RESOLVE)
#undef NIMBARO_PNG_RESOLVE
        });
    if (!failure.empty()) {
        why = failure;
        return nullptr;
    }
    return &functions;
}

}  // namespace app
