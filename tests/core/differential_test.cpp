// The same programs on the distribution's stock lua5.1 and on the device
// core: their output must agree wherever the number rules agree (these
// programs print only whole numbers below 2^24).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lua_test_host.h"

namespace {

// Stock Lua gets the device's global layout from its own globals.
const char* const STOCK_PRELUDE =
    "lib = {assert=assert, collectgarbage=collectgarbage, error=error, next=next, pcall=pcall,"
    " rawequal=rawequal, tonumber=tonumber, tostring=tostring, type=type, unpack=unpack,"
    " ipairs=ipairs, pairs=pairs, select=select, setmetatable=setmetatable,"
    " getmetatable=getmetatable}; g = {print=print}";

std::string run_stock(const std::string& path) {
    std::string command = "lua5.1 -e '" + std::string(STOCK_PRELUDE) + "' " + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "(cannot run lua5.1)";
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

bool have_stock_lua() {
    return std::system("lua5.1 -v >/dev/null 2>&1") == 0;
}

TEST(Differential, ProgramsPrintWhatStockLuaPrints) {
    if (!have_stock_lua()) GTEST_SKIP() << "lua5.1 is not installed";
    int programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(NIMBARO_CORE_PROGRAMS)) {
        if (entry.path().extension() != ".lua") continue;
        programs++;
        std::ifstream in(entry.path());
        std::stringstream source;
        source << in.rdbuf();
        LuaTestHost host;
        std::string error = host.run_source(source.str(), entry.path().filename().string());
        EXPECT_EQ(error, "") << entry.path();
        EXPECT_EQ(host.output, run_stock(entry.path().string())) << entry.path();
    }
    EXPECT_GE(programs, 4);
}

}  // namespace
