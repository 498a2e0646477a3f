/*
 * Builds the Lua state and emulated machine that the script tests run on, and carries values
 * between C++ and Lua. call, call_error and number all go through push_call, which leaves either
 * the results or one error message on an otherwise empty stack; run_error compiles and runs source
 * text instead. Text printed through TestHost passes through device memory and a DOS interrupt
 * before the machine's sink appends it to console. grey_pixel and mono_pixel read the screen
 * straight from memory, independently of the script functions under test.
 */
#include "api_fixture.h"

#include <cstdarg>
#include <cstdio>

#include "devlib/screen_map.h"
#include "lcompile.h"
#include "platform/memory/device_map.h"
#include "scriptapi/script_api.h"

namespace scriptapi::testing {

namespace {
constexpr uint16_t CONSOLE_BUFFER_SEG = 0x1D25;
constexpr int CONSOLE_BUFFER_CHARS = 1000;
}  // namespace

// Returns the full formatted length even when the text was cut: 1200 characters put 1000 in the
// buffer and return 1200. Empty output or a formatting error returns 0 without an interrupt.
int TestHost::console_printf(const char* format, ...) {
    char text[CONSOLE_BUFFER_CHARS + 1];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n <= 0) return 0;
    int stored = std::min(n, CONSOLE_BUFFER_CHARS);
    uint32_t buffer = platform::linear(CONSOLE_BUFFER_SEG, 0);
    for (int i = 0; i < stored; ++i) machine_.memory().write8(buffer + i, uint8_t(text[i]));
    // DOS function 0x09 prints from DS:DX up to a '$', so this terminator must follow the last
    // stored character.
    machine_.memory().write8(buffer + stored, '$');
    platform::Registers regs;
    regs.set_ah(0x09);
    regs.ds = CONSOLE_BUFFER_SEG;
    regs.dx = 0;
    machine_.interrupt(platform::VECTOR_DOS, regs);
    return n;
}

platform::MachineSettings test_settings(std::string* console) {
    platform::MachineSettings s;
    s.seed = std::array<uint8_t, 3>{0, 0, 0};
    // The sink keeps the pointer, so the string must outlive the machine; the fixture declares
    // console before machine for that reason.
    s.console_sink = [console](std::string_view bytes) { console->append(bytes); };
    return s;
}

// Members are initialised in the order of their declaration, so the context, declared after all
// that it is built from, comes late. The Lua state is opened last, in the body, because it is
// given the context's address.
ScriptApiTest::ScriptApiTest()
    : machine(test_settings(&console)), context{devlib::Device{machine, mode},
                                                plane_saves,
                                                host,
                                                picture_slots,
                                                save_slots,
                                                random_seed} {
    plane_saves.buffers = {platform::FarPtr{devlib::SAVE_BUFFER0_SEG, 0},
                           platform::FarPtr{devlib::SAVE_BUFFER1_SEG, 0},
                           platform::FarPtr{devlib::SAVE_BUFFER2_SEG, 0}};
    L = luaL_newstate();
    set_interpreter_context(L, &context);
    open_script_api(L);
    lua_settop(L, 0);
}

ScriptApiTest::~ScriptApiTest() {
    // Runs before the members are destroyed, so the context and the machine still exist while Lua
    // shuts down.
    lua_close(L);
}

int ScriptApiTest::push_call(const char* name, const std::vector<Value>& args) {
    lua_settop(L, 0);
    lua_getglobal(L, "g");
    lua_getfield(L, -1, name);
    // Removes g from under the function, so that after the call index 1 is the first result or the
    // error message.
    lua_remove(L, 1);
    for (const Value& v : args) {
        std::visit(
            [this](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, Nil>) lua_pushnil(L);
                if constexpr (std::is_same_v<T, bool>) lua_pushboolean(L, x);
                if constexpr (std::is_same_v<T, double>) lua_pushnumber(L, lua_Number(x));
                if constexpr (std::is_same_v<T, std::string>)
                    lua_pushlstring(L, x.data(), x.size());
                if constexpr (std::is_same_v<T, Table>) lua_newtable(L);
            },
            v);
    }
    return lua_pcall(L, int(args.size()), LUA_MULTRET, 0);
}

std::vector<Value> ScriptApiTest::call(const char* name, const std::vector<Value>& args) {
    if (push_call(name, args) != 0) {
        // Records a failure but lets the test go on with an empty result list.
        ADD_FAILURE() << name << ": " << lua_tostring(L, -1);
        return {};
    }
    std::vector<Value> results;
    // The switch goes by the actual Lua type, so a numeric string stays a string. A table keeps
    // only the fact that it is one, and types not listed become Nil.
    for (int i = 1; i <= lua_gettop(L); ++i) {
        switch (lua_type(L, i)) {
            case LUA_TBOOLEAN:
                results.emplace_back(bool(lua_toboolean(L, i)));
                break;
            case LUA_TNUMBER:
                results.emplace_back(double(lua_tonumber(L, i)));
                break;
            case LUA_TSTRING:
                results.emplace_back(std::string(lua_tostring(L, i)));
                break;
            case LUA_TTABLE:
                results.emplace_back(Table{});
                break;
            default:
                results.emplace_back(Nil{});
                break;
        }
    }
    return results;
}

std::string ScriptApiTest::call_error(const char* name, const std::vector<Value>& args) {
    if (push_call(name, args) == 0) return "";
    return lua_tostring(L, -1);
}

double ScriptApiTest::number(const char* name, const std::vector<Value>& args) {
    std::vector<Value> results = call(name, args);
    if (results.size() != 1 || !std::holds_alternative<double>(results[0])) {
        ADD_FAILURE() << name << " did not return one number";
        return -12345;
    }
    return std::get<double>(results[0]);
}

std::string ScriptApiTest::run_error(const std::string& source) {
    CompileResult compiled = compile_script(source, "test");
    if (!compiled.ok()) return "compile: " + compiled.error;
    lua_settop(L, 0);
    // The chunk runs only if it loads; either failure leaves its message on top of the stack.
    if (ldev_load_chunk(L, compiled.chunk.data(), uint16_t(compiled.chunk.size()), "MAIN") != 0 ||
        lua_pcall(L, 0, 0, 0) != 0) {
        return lua_tostring(L, -1);
    }
    return "";
}

// Rows are 16 bytes, stored backwards from the end of the plane: x = 9, y = 9 is byte 1023 - 144 -
// 1 = 878, mask 0x40. The planes weigh 1, 2 and 1, so codes run from 0 to 4 and different bits can
// give the same code: 1,0,1 reads as 2, just like 0,1,0. Coordinates start at 0 and are not
// checked.
int grey_pixel(const platform::Memory& mem, int x, int y) {
    uint32_t at = devlib::BACK_PLANE0 + 1023 - 16 * y - x / 8;
    uint8_t mask = uint8_t(0x80 >> (x & 7));
    int p0 = (mem.read8(at) & mask) != 0;
    int p1 = (mem.read8(at + devlib::PLANE_STRIDE) & mask) != 0;
    int p2 = (mem.read8(at + 2 * devlib::PLANE_STRIDE) & mask) != 0;
    return p0 + 2 * p1 + p2;
}

// A page here is 16 strips of 64 bytes, each byte holding 8 neighbouring pixels of a row. For x =
// 2, y = 3 the byte is 60 + 64 * 15 = 1020 and the bit is 125 & 7 = 5.
int mono_pixel(const platform::Memory& mem, int page, int x, int y) {
    uint32_t at = devlib::page_linear(page) + (63 - y) + 64 * ((127 - x) >> 3);
    return (mem.read8(at) >> ((127 - x) & 7)) & 1;
}

}  // namespace scriptapi::testing
