#pragma once
// How the machine's loader recognises and starts VALDRUNE.EXE.

#include "interpreter/diagnostics/script_observer.h"
#include "platform/machine/program.h"

namespace interpreter {

// `observer`, when given, is handed to every run the format starts.
platform::ExecutableFormat interpreter_format(ScriptObserver* observer = nullptr);

}  // namespace interpreter
