#pragma once
// Reading the LaunchBlock the launcher left in screen page 1. It is only read, never
// cleared: grey-mode drawing overwrites it later, which is why the slot table is copied
// before the script runs and never read again.

#include "interpreter/host/host.h"

namespace interpreter {

bool launch_marker_present(Host& host);
// chunk_segment:chunk_offset and chunk_length, as they lie in the block.
void read_chunk_location(Host& host);
// The 23 slot pointers (20 pictures, 3 save slots), copied word for word.
void copy_slot_tables(Host& host);

}  // namespace interpreter
