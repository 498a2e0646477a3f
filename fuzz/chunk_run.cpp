// Any bytes as a script file: the interpreter's loader and checker must refuse what is
// not a sound chunk, and whatever they accept runs inside its own objects, with the
// script API, until it returns, fails, or its virtual time is up. Nothing a script does
// leaves the store unfit to be written back.
#include "fuzz/device_run.h"
#include "fuzz/fuzz_targets.h"

namespace fuzz {

void fuzz_chunk_run(FuzzInput input) {
    if (const auto machine = run_chunk_on_device(input)) check_store_sound(*machine);
}

}  // namespace fuzz
