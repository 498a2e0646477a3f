#pragma once
// The work file's data serve as the interpreter's fixed buffers only when the work file
// lies where they expect it: first in a file area that begins at 0x1C20A, long enough to
// hold the last buffer. The interpreter reads the file area's start in the OS's area
// table and that entry's header and trailer (area 1, the name "  DIZURO", a size that
// reaches past the console buffer, the size repeated at the end); when any of it is
// wrong it keeps its save buffers and its console buffer in memory of its own, so no
// stored entry is overwritten.

#include "interpreter/host/host.h"

namespace interpreter {

bool work_file_in_place(const platform::Memory& memory);

// Chooses the buffers for this run: the fixed save buffers and console buffer inside the
// work file, or the interpreter's own.
void place_work_buffers(Host& host);

}  // namespace interpreter
