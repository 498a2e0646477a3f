// Every input a fuzz target has ever failed on is kept in fuzz/regressions/TARGET/ and
// replayed here through the target's own entry function, so a fault once found stays
// fixed in the normal suite (and under the sanitizers). The seed corpus is replayed too:
// it holds the ordinary inputs each target starts from, and must pass as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"

namespace fuzz {
// Test names and messages show the target by its name.
void PrintTo(const FuzzTarget& target, std::ostream* out) {
    *out << target.name;
}
}  // namespace fuzz

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs_in(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, error))
        if (e.is_regular_file() && e.path().filename().string().front() != '.')
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs every input of a folder; returns how many there were.
size_t replay(const fuzz::FuzzTarget& target, const fs::path& folder) {
    const std::vector<fs::path> files = inputs_in(folder);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::vector<uint8_t> input = bytes_of(file);
        try {
            target.entry(input);
        } catch (const std::exception& e) {
            ADD_FAILURE() << file.string() << ": " << e.what();
        }
    }
    return files.size();
}

class FuzzReplay : public ::testing::TestWithParam<fuzz::FuzzTarget> {
  protected:
    fs::path folder(const char* kind) const {
        return fs::path(NIMBARO_FUZZ_DIR) / kind / std::string(GetParam().name);
    }
};

TEST_P(FuzzReplay, SavedFindingsStayFixed) {
    replay(GetParam(), folder("regressions"));
}

TEST_P(FuzzReplay, SeedCorpusRunsClean) {
    EXPECT_GT(replay(GetParam(), folder("corpus")), 0u) << "no seed corpus for the target";
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(fuzz::FUZZ_TARGETS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
