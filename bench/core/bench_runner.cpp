// Runs one benchmark program on a device core REPEATS times and writes the
// best CPU time in seconds to stderr; the program's output goes to stdout.
// Built once per core variant, so that the driver can compare them.
#include <time.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "lcompile.h"
#include "lua_test_host.h"

namespace {

double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void safepoint(lua_State*, void* user, uint32_t instructions) {
    *static_cast<uint64_t*>(user) += instructions;  // what a machine's clock would take
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM REPEATS\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream source;
    source << in.rdbuf();
    CompileResult compiled = compile_script(source.str(), argv[1]);
    if (!compiled.ok()) {
        std::fprintf(stderr, "%s\n", compiled.error.c_str());
        return 1;
    }
    double best = 0;
    std::string output;
    for (int i = 0; i < std::atoi(argv[2]); i++) {
        LuaTestHost host;
        uint64_t instructions = 0;
        ldev_set_safepoint(host.state(), safepoint, &instructions);
        double start = cpu_seconds();
        std::string error = host.run_chunk(compiled.chunk);
        double elapsed = cpu_seconds() - start;
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        if (i == 0 || elapsed < best) best = elapsed;
        output = host.output;
    }
    std::fputs(output.c_str(), stdout);
    std::fprintf(stderr, "%.6f\n", best);
    return 0;
}
