#include "app/cli/report.h"

#include <cstdio>

namespace app {

void report(const std::string& message) {
    std::fprintf(stderr, "nimbaro: %s\n", message.c_str());
}

int report_fault(const Fault& fault) {
    report(fault.message);
    return fault.status;
}

}  // namespace app
