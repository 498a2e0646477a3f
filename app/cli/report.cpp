#include "app/cli/report.h"

#include <cstdio>

#include "app/cli/printable.h"

namespace app {

void report(const std::string& message) {
    // Messages name files and entries, whose bytes are not ours to send to a terminal.
    std::fprintf(stderr, "nimbaro: %s\n", printable(message).c_str());
}

int report_fault(const Fault& fault) {
    report(fault.message);
    return fault.status;
}

}  // namespace app
