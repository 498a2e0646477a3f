#pragma once
// The editor's variablesReference numbers for one stop: a frame's locals and upvalues,
// the globals, the device's figures and save slots, and each table opened. They are
// made as the editor asks and forgotten when the run goes on, as the debugger's own
// table references are.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/dap/dap_messages.h"
#include "interpreter/debug/debugger.h"

namespace app::dap {

class VariableHandles {
  public:
    enum class Kind { Locals, Upvalues, Globals, Device, SaveSlot, Table };
    struct Handle {
        Kind kind = Kind::Locals;
        size_t index = 0;  // the frame, or the save slot
        uint32_t table = 0;
    };
    int64_t make(const Handle& handle);
    const Handle* find(int64_t reference) const;
    void clear() { handles_.clear(); }

  private:
    std::vector<Handle> handles_;
};

Json variable_json(const interpreter::debug::Variable& variable, VariableHandles& handles);
// The variables under a handle, as the variables response lists them.
Json variables_json(const interpreter::debug::PausedView& view, VariableHandles& handles,
                    const VariableHandles::Handle& handle);

}  // namespace app::dap
