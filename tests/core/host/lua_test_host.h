// A minimal host that runs compiled programs on the device core in tests and
// benchmarks: the stock base, table and string functions (the base ones
// collected in `lib', as scripts see them) and a `g.print' that appends to
// `output'. The device's own libraries replace this in the interpreter.
#ifndef lua_test_host_h
#define lua_test_host_h

#include <cstdint>
#include <string>
#include <vector>

#include "ldevice.h"

class LuaTestHost {
  public:
    LuaTestHost();
    ~LuaTestHost();
    LuaTestHost(const LuaTestHost&) = delete;
    LuaTestHost& operator=(const LuaTestHost&) = delete;

    lua_State* state() const { return L_; }

    // Loads the chunk as "MAIN" and calls it protected. Returns "" on success,
    // else the error text (load or run).
    std::string run_chunk(const std::vector<uint8_t>& chunk);

    // Compiles `source' (as FILE) and runs it; a compile error is returned as is.
    std::string run_source(const std::string& source, const std::string& file = "test.lua");

    std::string output;   // what g.print wrote, one line per call
    std::string console;  // what the core wrote to the console

  private:
    lua_State* L_;
};

#endif
