#pragma once
// How the machine's loader recognises and starts VALDRUNE.EXE.

#include "platform/machine/program.h"

namespace interpreter {

platform::ExecutableFormat interpreter_format();

}  // namespace interpreter
