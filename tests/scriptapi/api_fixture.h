#pragma once
// A Lua state with the table g over a fresh machine, and a stand-in for the interpreter's
// host services: console_printf writes through the console buffer and DOS function 0x09
// as the interpreter does, host_exit unwinds with HostExit.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "devlib/device.h"
#include "platform/machine/machine.h"
#include "scriptapi/api_context.h"
#include "scriptapi/lua_api.h"

namespace scriptapi::testing {

struct HostExit {
    int16_t code;
};

class TestHost : public ScriptHost {
  public:
    explicit TestHost(platform::Machine& machine) : machine_(machine) {}
    int console_printf(const char* format, ...) override;
    [[noreturn]] void host_exit(int16_t code) override { throw HostExit{code}; }

  private:
    platform::Machine& machine_;
};

// A script value handed to a function: nil, a boolean, a number, a string or a new table.
struct Table {
    bool operator==(const Table&) const = default;
};
struct Nil {
    bool operator==(const Nil&) const = default;
};
using Value = std::variant<Nil, bool, double, std::string, Table>;

platform::MachineSettings test_settings(std::string* console);

class ScriptApiTest : public ::testing::Test {
  protected:
    ScriptApiTest();
    ~ScriptApiTest() override;

    platform::Memory& mem() { return machine.memory(); }
    devlib::Device device() { return devlib::Device{machine, mode}; }

    // Calls g[name] with the arguments from C; returns the results, or fails the test
    // when the call raises an error.
    std::vector<Value> call(const char* name, const std::vector<Value>& args = {});
    // The error message the call raises ("" when it raises none).
    std::string call_error(const char* name, const std::vector<Value>& args = {});
    double number(const char* name, const std::vector<Value>& args = {});
    // Compiles and runs a script; returns the error it raises ("" when none).
    std::string run_error(const std::string& source);

    void enter_grey() { call("setcolor", {true}); }

    std::string console;
    platform::Machine machine;
    devlib::ModeState mode;
    devlib::PlaneSaves plane_saves;
    TestHost host{machine};
    std::array<platform::FarPtr, PICTURE_SLOT_COUNT> picture_slots{};
    std::array<platform::FarPtr, SAVE_SLOT_COUNT> save_slots{};
    uint32_t random_seed = 1;
    InterpreterContext context;
    lua_State* L = nullptr;

  private:
    int push_call(const char* name, const std::vector<Value>& args);
};

// Colour code of a back-picture pixel, read from the three planes.
int grey_pixel(const platform::Memory& mem, int x, int y);
// Bit of a mono-layout pixel of a screen page.
int mono_pixel(const platform::Memory& mem, int page, int x, int y);

}  // namespace scriptapi::testing
