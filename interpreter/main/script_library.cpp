// The script API's link to this run: its InterpreterContext refers to the run's data,
// and its host services are the interpreter's console output and exit.
#include "interpreter/main/script_library.h"

#include <cstdarg>
#include <memory>

#include "interpreter/host/console.h"
#include "interpreter/host/host_exit.h"
#include "scriptapi/api_context.h"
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

struct ScriptApiLink {
    explicit ScriptApiLink(Host& host)
        : services(host),
          context{host.device(), services, host.picture_slots, host.save_slots, host.random_seed} {}
    HostServices services;
    scriptapi::InterpreterContext context;
};
}  // namespace

void seed_script_random(Host& host) {
    scriptapi::rand_seed(host.random_seed, host.machine);
}

int open_script_library(lua_State* L, Host& host) {
    auto link = std::make_shared<ScriptApiLink>(host);
    scriptapi::set_interpreter_context(L, &link->context);
    host.script_api = link;
    return scriptapi::open_script_api(L);
}

}  // namespace interpreter
