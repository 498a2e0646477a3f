#pragma once
// Tells the run's observer where the script spends its device time, while the chunk
// runs: at each safe point the instructions charged since the last one, to the Lua
// function and line running then; after each halt the time the halt waited, to the
// line that called the script function that waited. It reads the state, never changes
// it, and only while it exists: without an observer that asks for it the safe point
// tests one pointer and nothing more. It also samples the memory the state holds, at
// the safe points and as time moves, for the run's figures.

#include <cstdint>

#include "interpreter/diagnostics/script_observer.h"
#include "interpreter/host/lua_api.h"
#include "platform/machine/program_bus.h"

namespace interpreter {

struct Host;

class ScriptProfileWatch : public platform::TimeWatch {
  public:
    // Does nothing unless the host's observer wants a profile or the run's figures.
    ScriptProfileWatch(Host& host, lua_State* L);
    ~ScriptProfileWatch() override;
    ScriptProfileWatch(const ScriptProfileWatch&) = delete;
    ScriptProfileWatch& operator=(const ScriptProfileWatch&) = delete;

    // From the safe point, before the instructions' time is spent.
    void instructions_charged(uint64_t ns);
    // The script showed a grey picture.
    void picture_shown() {
        if (stats_) observer_->picture_shown();
    }

    // Virtual time moved (before the front end hears of it).
    void on_time(uint64_t now_ns) override;

  private:
    void report(uint64_t instruction_ns, uint64_t wait_ns);
    void sample_memory();

    Host& host_;
    lua_State* L_;
    ScriptObserver* observer_ = nullptr;
    bool profile_ = false;
    bool stats_ = false;
    platform::TimeWatch* passed_on_ = nullptr;  // the watch it replaced, if any
    uint64_t accounted_until_ns_ = 0;           // virtual time already told to the observer
    bool sampled_ = false;                      // the memory the observer was last told of
    size_t sampled_bytes_ = 0;
    size_t sampled_limit_ = 0;
};

}  // namespace interpreter
