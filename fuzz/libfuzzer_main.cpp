// The libFuzzer side of one target; the build names its entry function in
// NIMBARO_FUZZ_ENTRY.
#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::NIMBARO_FUZZ_ENTRY(fuzz::FuzzInput(data, size));
    return 0;
}
