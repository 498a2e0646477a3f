/*
 * Opens a shared library and lets the caller's function fetch symbols through a lookup that notes
 * failures.
 */
#include "app/image/runtime_library.h"

#include <dlfcn.h>

namespace app {

std::string load_runtime_library(const char* name,
                                 const std::function<void(const SymbolLookup&)>& resolve) {
    // The handle is never closed, so pointers found through it stay valid.
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        return std::string("cannot load ") + name + ": " + (error ? error : "");
    }
    std::string failure;
    resolve([&](const char* symbol) -> void* {
        void* found = dlsym(library, symbol);
        // Only the first missing symbol is reported; later lookups still run.
        if (!found && failure.empty()) failure = std::string(name) + " lacks " + symbol;
        return found;
    });
    return failure;
}

}  // namespace app
