/*
 * Turns the state of a paused script into the JSON lists an editor shows as a tree of variables.
 * An entry that can be opened carries a number made by VariableHandles; find turns such a number
 * back into its handle, and variables_json lists what lies under it, making further handles for
 * the tables and save slots it meets. Nested tables are thus read one level at a time. The numbers
 * are positions in one growing vector, so they hold until clear() empties it.
 */
#include "app/dap/dap_variables.h"

#include <cstdio>

namespace app::dap {

using interpreter::debug::PausedView;
using interpreter::debug::Variable;

int64_t VariableHandles::make(const Handle& handle) {
    handles_.push_back(handle);
    // The new size is the reference, so the first handle is 1 and 0 stays free to mean an entry
    // with nothing to open.
    return int64_t(handles_.size());
}

const VariableHandles::Handle* VariableHandles::find(int64_t reference) const {
    // A reference outside 1..size gives null. The pointer returned leads into the vector, so a
    // later make() may leave it dangling.
    if (reference < 1 || uint64_t(reference) > handles_.size()) return nullptr;
    return &handles_[size_t(reference - 1)];
}

Json variable_json(const Variable& variable, VariableHandles& handles) {
    Json out = {{"name", variable.name},
                {"value", variable.value},
                {"type", variable.type},
                {"variablesReference", 0}};
    if (variable.reference > 0) {
        // A new handle each time: a table listed twice gets two numbers that open the same
        // contents.
        out["variablesReference"] =
            handles.make({VariableHandles::Kind::Table, 0, variable.reference});
        out["namedVariables"] = variable.children;
    }
    return out;
}

namespace {

// `unit' brings its own leading space: 512 with " bytes" gives "512 bytes".
Json figure(const std::string& name, size_t value, const char* unit) {
    return {{"name", name},
            {"value", std::to_string(value) + unit},
            {"type", "number"},
            {"variablesReference", 0}};
}

Json device_json(const PausedView& view, VariableHandles& handles) {
    Json list = Json::array();
    const auto slots = view.save_slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        Json slot = {{"name", "save slot " + std::to_string(i + 1)},
                     {"value", slots[i] ? "256 numbers" : "none"},
                     {"type", "slot"},
                     {"variablesReference", 0}};
        // The label counts from 1 but the handle from 0: "save slot 1" opens with index 0, which
        // slot_json uses as it is. An empty slot keeps reference 0.
        if (slots[i])
            slot["variablesReference"] = handles.make({VariableHandles::Kind::SaveSlot, i, 0});
        list.push_back(std::move(slot));
    }
    const auto memory = view.memory();
    list.push_back(figure("memory in use", memory.bytes_in_use, " bytes"));
    list.push_back(figure("memory high-water mark", memory.high_water, " bytes"));
    if (memory.limit_kb) list.push_back(figure("memory limit", memory.limit_kb, " KiB"));
    list.push_back(figure("heap in use", memory.heap_used, " bytes"));
    // The named areas, for the editor's memory view.
    for (const auto& area : view.areas()) {
        char where[48];
        std::snprintf(where, sizeof where, "0x%05X, %u bytes", unsigned(area.linear),
                      unsigned(area.length));
        // memoryReference is the area's name, not its address, which appears just in the value
        // text.
        list.push_back({{"name", area.name},
                        {"value", where},
                        {"type", "memory"},
                        {"variablesReference", 0},
                        {"memoryReference", area.name}});
    }
    return list;
}

Json slot_json(const PausedView& view, size_t slot) {
    Json list = Json::array();
    const auto slots = view.save_slots();
    // An index past the slots, or a slot with nothing saved, lists as an empty array.
    if (slot >= slots.size() || !slots[slot]) return list;
    for (size_t i = 0; i < slots[slot]->size(); ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%.7g", double((*slots[slot])[i]));
        list.push_back({{"name", "[" + std::to_string(i) + "]"},
                        {"value", text},
                        {"type", "number"},
                        {"variablesReference", 0}});
    }
    return list;
}

}  // namespace

// `handle' may point into the vector inside `handles', so its fields are read before the first
// make() can move that vector. Keep this order when adding a kind.
Json variables_json(const PausedView& view, VariableHandles& handles,
                    const VariableHandles::Handle& handle) {
    using Kind = VariableHandles::Kind;
    std::vector<Variable> values;
    // The kinds that yield Variables fill `values' for the shared loop below; the device and the
    // save slots have no Variables and build their JSON themselves.
    switch (handle.kind) {
        case Kind::Locals:
            values = view.locals(handle.index);
            break;
        case Kind::Upvalues:
            values = view.upvalues(handle.index);
            break;
        case Kind::Globals:
            values = view.globals();
            break;
        case Kind::Table:
            values = view.children(handle.table);
            break;
        case Kind::Device:
            return device_json(view, handles);
        case Kind::SaveSlot:
            return slot_json(view, handle.index);
    }
    Json list = Json::array();
    for (const Variable& v : values) list.push_back(variable_json(v, handles));
    return list;
}

}  // namespace app::dap
