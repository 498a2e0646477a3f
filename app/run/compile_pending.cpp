/*
 * Fails each compile with a fault on the file name; a program links either this definition or the
 * one that compiles.
 */
#include "app/run/script_source.h"

namespace app {

Expected<std::vector<uint8_t>> compile_source(const std::string&, const std::string& file_name) {
    return file_fault(file_name, "the script compiler is not built into this nimbaro");
}

}  // namespace app
