// A store with no room left for the launcher's work file: the launcher shows its own
// placement warning and ends with status 1; nimbaro says why.

#include <gtest/gtest.h>

#include <algorithm>

#include "nimbaro_process.h"

namespace app {
namespace {

using testing_support::run_nimbaro;
using testing_support::scratch_folder;

// Fills a fresh store with entries, the large first, until not even a small one fits.
std::string full_store(const std::string& dir) {
    const std::string store = dir + "/full.store";
    EXPECT_EQ(run_nimbaro("store new " + store).status, 0);
    int n = 0;
    for (const int size : {30000, 4000, 500, 40}) {
        testing_support::write_text(dir + "/filler", std::string(size_t(size), 'x'));
        while (
            run_nimbaro("store add " + store + " FILL" + std::to_string(n) + " " + dir + "/filler")
                .status == 0)
            ++n;
    }
    return store;
}

TEST(StoreFull, BootSaysTheWorkFileFindsNoRoom) {
    const std::string dir = scratch_folder("store-full");
    const std::string store = full_store(dir);
    const auto r = run_nimbaro("boot --store " + store + " --display none --timeout 60000");
    EXPECT_EQ(r.status, 1) << r.err;
    // The device's own warning, as it is, then nimbaro's one line.
    EXPECT_NE(r.out.find("RAROVIZ n'est pas \xE0 la bonne place"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("nimbaro: the store is full: the launcher's work file \"  DIZURO\" "
                         "needs 5400 bytes and "),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
}  // namespace app
