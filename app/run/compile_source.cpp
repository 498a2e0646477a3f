/*
 * Compiles script text to chunk bytes through compile_script, and turns a failed compile into a
 * Fault that carries the compiler's message and EXIT_FAILURE_STATUS.
 */
#include "lcompile.h"

#include "app/run/script_source.h"

namespace app {

Expected<std::vector<uint8_t>> compile_source(const std::string& text,
                                              const std::string& file_name) {
    CompileResult result = compile_script(text, file_name);
    if (!result.ok()) return Fault{EXIT_FAILURE_STATUS, result.error};
    return std::move(result.chunk);
}

}  // namespace app
