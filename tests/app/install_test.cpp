// nimbaro installed like any other tool: cmake --install into a temporary prefix, then
// the installed command boots the demo store it finds in that prefix, its manual page
// reads with man -l, and the bash completion completes its commands.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "nimbaro_process.h"

namespace app {
namespace {

using testing_support::read_text;
using testing_support::scratch_folder;

struct Shell {
    int status;
    std::string out;
};

Shell shell(const std::string& command, const std::string& dir) {
    const std::string out = dir + "/shell.out";
    const int raw = std::system((command + " >" + out + " 2>&1 </dev/null").c_str());
    return Shell{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_text(out)};
}

TEST(Install, InstalledCommandBootsItsOwnDemoStoreAndHasItsManualAndCompletion) {
    const std::string dir = scratch_folder("install");
    const std::string prefix = dir + "/prefix";
    const Shell installed = shell("cmake --install " NIMBARO_BINARY_DIR " --prefix " + prefix, dir);
    ASSERT_EQ(installed.status, 0) << installed.out;
    const std::string nimbaro = prefix + "/bin/nimbaro";
    const std::string data = "XDG_DATA_HOME=" + dir + "/data XDG_CONFIG_HOME=" + dir + "/config ";
    const std::string boot =
        data + nimbaro + " boot --display none --timeout 60000 --keys 'wait 3000; tap ESC'";

    const Shell first = shell(boot, dir);
    EXPECT_EQ(first.status, 0) << first.out;
    EXPECT_NE(first.out.find("from the demo store"), std::string::npos) << first.out;
    const std::string store = dir + "/data/nimbaro/store.nimbaro";
    EXPECT_NE(shell(nimbaro + " store ls " + store, dir).out.find("CAVELC"), std::string::npos);

    // The store it found is the prefix's own, not the build tree's: a marked one there
    // is the one a new user's store is made from.
    const std::string demo = prefix + "/share/nimbaro/demo.store";
    ASSERT_TRUE(std::filesystem::exists(demo));
    std::filesystem::remove(demo);
    ASSERT_EQ(shell(nimbaro + " store new " + demo, dir).status, 0);
    testing_support::write_text(dir + "/mark.lua", "g.print('mark')\n");
    ASSERT_EQ(shell(nimbaro + " store add " + demo + " MARKLC " + dir + "/mark.lua", dir).status,
              0);
    std::filesystem::remove(store);
    EXPECT_EQ(shell(boot, dir).status, 0);
    EXPECT_NE(shell(nimbaro + " store ls " + store, dir).out.find("MARKLC"), std::string::npos);

    Shell manual = shell("man -l " + prefix + "/share/man/man1/nimbaro.1", dir);
    EXPECT_EQ(manual.status, 0) << manual.out;
    // Words as man lays them out, one space apart whatever the line breaks.
    manual.out = std::regex_replace(manual.out, std::regex("\\s+"), " ");
    for (const char* part : {"NIMBARO(1)", "nimbaro run", "--watch", "--warn", "EXIT STATUS",
                             "both standard input and standard output are terminals"})
        EXPECT_NE(manual.out.find(part), std::string::npos) << part << "\n" << manual.out;

    const std::string completion = prefix + "/share/bash-completion/completions/nimbaro";
    const auto complete = [&](const std::string& words, int current) {
        return shell("bash -c 'source " + completion + "; COMP_WORDS=(" + words + "); COMP_CWORD=" +
                         std::to_string(current) + "; _nimbaro; echo \"${COMPREPLY[*]}\"'",
                     dir)
            .out;
    };
    EXPECT_EQ(complete("nimbaro st", 1), "store\n");
    EXPECT_EQ(complete("nimbaro store ad", 2), "add add-picture\n");
    EXPECT_NE(complete("nimbaro run x.lua --wa", 3).find("--watch --warn"), std::string::npos);

    for (const char* doc : {"README.md", "docs/scripting.md", "docs/pictures/ligne.png"})
        EXPECT_TRUE(std::filesystem::exists(prefix + "/share/doc/nimbaro/" + doc)) << doc;
}

}  // namespace
}  // namespace app
