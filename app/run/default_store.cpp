/*
 * Finds or makes the user's store and returns its path. An existing store is returned as it is;
 * otherwise its folder is made and the store becomes a copy of the demo store, or an empty image
 * if no demo store is found. Failures to make the folder or the store come back as faults.
 */
#include "app/run/default_store.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/cli/report.h"
#include "app/paths/xdg.h"
#include "app/run/host_files.h"
#include "platform/store/store_image.h"

namespace app {

namespace {
std::filesystem::path executable_folder() {
    std::error_code error;
    // On Linux this link leads to the running program, whatever argv[0] or the working folder
    // says.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}
}  // namespace

// Installed, the demo store lies in the prefix's data folder (PREFIX/share/nimbaro); in
// the build tree, where the build made it.
std::string demo_store_path() {
    std::error_code error;
    // A program at /usr/bin/nimbaro gives /usr/share/nimbaro/demo.store: executable_folder() drops
    // the file name and parent_path() drops bin.
    const std::filesystem::path installed =
        executable_folder().parent_path() / "share" / "nimbaro" / "demo.store";
    if (std::filesystem::exists(installed, error)) return installed.string();
    const std::filesystem::path beside = executable_folder() / "demo.store";
    if (std::filesystem::exists(beside, error)) return beside.string();
#ifdef NIMBARO_DEMO_STORE
    // The path fixed at build time comes last, so a demo store near the program wins over it.
    if (std::filesystem::exists(NIMBARO_DEMO_STORE, error)) return NIMBARO_DEMO_STORE;
#endif
    return {};
}

Expected<std::string> ensure_default_store() {
    const std::string path = default_store_path();
    if (path.empty())
        return Fault{EXIT_FAILURE_STATUS,
                     "no place for your store: set HOME or XDG_DATA_HOME, or give --store FILE"};
    std::error_code error;
    if (std::filesystem::exists(path, error)) return path;
    // A folder that is already there is not an error for create_directories, so error is set only
    // when the folder could not be made.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error)
        return file_fault(std::filesystem::path(path).parent_path().string(),
                          "cannot make the folder: " + error.message());
    const std::string demo = demo_store_path();
    // A missing demo store does not stop the run: the user is told on standard error and gets an
    // empty store.
    if (demo.empty()) {
        std::fprintf(stderr, "nimbaro: the demo store was not found; %s starts empty\n",
                     path.c_str());
        // write_store_image reports failure by an exception, while callers here look for a Fault.
        try {
            platform::write_store_image(path, platform::empty_store_image());
        } catch (const platform::StoreImageError& e) {
            return Fault{EXIT_FAILURE_STATUS, e.what()};
        }
        return path;
    }
    auto bytes = read_host_file(demo);
    if (!bytes) return bytes.fault();
    if (const Outcome written = write_host_file(path, *bytes); !written) return written.fault();
    report("made your store " + path + " from the demo store");
    return path;
}

}  // namespace app
