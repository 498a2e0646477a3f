/*
 * Turns a path into an editing session, with StoreImageError caught and handed back as a Fault.
 * Opening checks that the file exists, takes the lock if the use is Change, and only then builds
 * the machine on the image. save() writes back through that same machine while the session still
 * owns the lock.
 */
#include "app/store/store_session.h"

#include <sys/stat.h>

#include <filesystem>

#include "app/run/host_files.h"

namespace app {

Expected<std::unique_ptr<StoreSession>> StoreSession::open(const std::string& path, StoreUse use) {
    std::error_code error;
    // This overload does not throw: a path that cannot be examined counts as missing too.
    if (!std::filesystem::exists(path, error))
        return file_fault(path,
                          "no such store image (make one with \"nimbaro store new " + path + "\")");
    std::unique_ptr<platform::HostLock> lock;
    if (use == StoreUse::Change) {
        auto locked = lock_store_for_change(path);
        if (!locked) return locked.fault();
        lock = std::move(*locked);
    }
    platform::MachineSettings settings;
    settings.store_image = path;
    settings.console_sink = [](std::string_view) {};
    try {
        // The constructor is private, out of reach of make_unique.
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

Expected<std::unique_ptr<platform::HostLock>> lock_store_for_change(const std::string& path) {
    struct stat st {};
    // The null pointer is a success value: open() carries on without a lock.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        uint64_t(st.st_size) > platform::MAX_STORE_IMAGE_BYTES)
        return std::unique_ptr<platform::HostLock>();
    if (const Outcome can = check_output_path(path); !can) return can.fault();
    std::string fault;
    auto lock = platform::HostLock::take(path, fault);
    if (!lock) return file_fault(path, fault);
    return lock;
}

std::string store_change_fault(int16_t result) {
    // Any other code gets the second message, so call this only after a failure.
    if (result == launcher::STORE_NO_ROOM) return "no room left in the store";
    return "the store refused the change (names are 1 to 8 characters, entries at most "
           "65535 bytes)";
}

}  // namespace app
