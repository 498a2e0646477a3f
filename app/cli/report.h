#pragma once
// nimbaro's messages to the user, on standard error, "nimbaro: " first.

#include <string>

#include "app/cli/fault.h"

namespace app {

void report(const std::string& message);
// Reports the fault and gives its exit status.
int report_fault(const Fault& fault);

}  // namespace app
