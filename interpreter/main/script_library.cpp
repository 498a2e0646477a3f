// The script API's link to this run: its InterpreterContext refers to the run's data,
// and its host services are the interpreter's console output and exit.
#include "interpreter/main/script_library.h"

#include <cstdarg>
#include <memory>
#include <optional>

#include "interpreter/diagnostics/call_stack.h"
#include "interpreter/host/console.h"
#include "interpreter/host/host_exit.h"
#include "scriptapi/api_context.h"
#include "scriptapi/argument_warnings.h"
#include "scriptapi/random.h"
#include "scriptapi/script_api.h"

namespace interpreter {

namespace {
class HostServices : public scriptapi::ScriptHost {
  public:
    explicit HostServices(Host& host) : host_(host) {}
    int console_printf(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        const int n = console_vprintf(host_, format, args);
        va_end(args);
        return n;
    }
    [[noreturn]] void host_exit(int16_t code) override { interpreter::host_exit(host_, code); }

  private:
    Host& host_;
};

// Hands what a script function absorbed to the observer, with the Lua function that
// called it.
class ObservedArguments : public scriptapi::ArgumentWarnings {
  public:
    explicit ObservedArguments(ScriptObserver& observer) : observer_(observer) {}
    void absorbed(lua_State* L, const char* function, const std::string& code,
                  const std::string& what) override {
        AbsorbedArgument argument{function, code, what, {}};
        innermost_lua_frame(L, argument.where);
        observer_.argument_absorbed(argument);
    }

  private:
    ScriptObserver& observer_;
};

}  // namespace

struct ScriptApiLink {
    explicit ScriptApiLink(Host& host)
        : services(host), context{host.device(),      host.plane_saves, services,
                                  host.picture_slots, host.save_slots,  host.random_seed} {
        if (host.observer && host.observer->wants_argument_warnings()) {
            warnings.emplace(*host.observer);
            context.warnings = &*warnings;
        }
    }
    HostServices services;
    scriptapi::InterpreterContext context;
    std::optional<ObservedArguments> warnings;
};

namespace {
void free_link(ScriptApiLink* link) {
    delete link;
}

// An error outside any protected call: the message, then the program ends.
int host_panic(lua_State* L) {
    scriptapi::ScriptHost& services = scriptapi::interpreter_context(L).host;
    services.console_printf("%s", ldev_panic_text(L).c_str());
    services.host_exit(0);
    return 0;  // not reached: host_exit ends the program
}
}  // namespace

void seed_script_random(Host& host) {
    scriptapi::rand_seed(host.random_seed, host.bus);
}

lua_State* host_newstate(Host& host) {
    lua_State* L = host.new_state ? host.new_state() : luaL_newstate();
    if (!L) return nullptr;
    host.lua = L;
    host.script_api = {new ScriptApiLink(host), free_link};
    scriptapi::set_interpreter_context(L, &host.script_api->context);
    lua_atpanic(L, host_panic);
    return L;
}

int open_script_library(lua_State* L) {
    return scriptapi::open_script_api(L);
}

}  // namespace interpreter
