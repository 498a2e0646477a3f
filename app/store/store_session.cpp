#include "app/store/store_session.h"

#include <filesystem>

#include "app/run/host_files.h"

namespace app {

Expected<std::unique_ptr<StoreSession>> StoreSession::open(const std::string& path, StoreUse use) {
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return file_fault(path,
                          "no such store image (make one with \"nimbaro store new " + path + "\")");
    std::unique_ptr<platform::HostLock> lock;
    if (use == StoreUse::Change) {
        if (const Outcome can = check_store_writable(path); !can) return can.fault();
        std::string fault;
        lock = platform::HostLock::take(path, fault);
        if (!lock) return file_fault(path, fault);
    }
    platform::MachineSettings settings;
    settings.store_image = path;
    settings.console_sink = [](std::string_view) {};
    try {
        return std::unique_ptr<StoreSession>(
            new StoreSession(path, std::move(lock), std::move(settings)));
    } catch (const platform::StoreImageError& e) {
        return Fault{EXIT_FAILURE_STATUS, e.what()};
    }
}

Outcome StoreSession::save() {
    try {
        machine_.store().write_back();
    } catch (const platform::StoreImageError& e) {
        return Fault{EXIT_FAILURE_STATUS, e.what()};
    }
    return done();
}

std::string store_change_fault(int16_t result) {
    if (result == launcher::STORE_NO_ROOM) return "no room left in the store";
    return "the store refused the change (names are 1 to 8 characters, entries at most "
           "65535 bytes)";
}

}  // namespace app
