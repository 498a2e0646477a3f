/*
 * Creates the keyboard debugger when the options ask for it, sets it up, and connects it to the
 * script report and the device session.
 */
#include "app/debugger/debug_setup.h"

#include <sstream>

namespace app {

namespace {
std::vector<std::string> lines_of(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(read_named_source(path));
    for (std::string line; std::getline(in, line);) {
        // Files with CR LF line ends would otherwise keep a CR at the end of each line shown in
        // the panel.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}
}  // namespace

std::unique_ptr<KeyDebugger> debugger_for(const CheckedRunOptions& options, ScriptReport& report,
                                          DeviceSession& session, const std::string& source_file) {
    if (!options.debug) return nullptr;
    auto debugger = std::make_unique<KeyDebugger>();
    debugger->debugger().set_breakpoints(options.breakpoints);
    debugger->debugger().set_break_on_error(true);
    if (!source_file.empty()) debugger->debugger().set_source(source_file, lines_of(source_file));
    // The report and the session get plain pointers, while the caller owns the debugger and must
    // keep it alive as long as they use it.
    report.debug_with(&debugger->debugger());
    session.debugger = debugger.get();
    return debugger;
}

}  // namespace app
