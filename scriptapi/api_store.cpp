// picture and save: screen pages to and from picture entries, numbers in save slots.
#include "platform/support/bit_cast.h"

#include "devlib/screen.h"
#include "devlib/screen_map.h"
#include "scriptapi/api_context.h"
#include "scriptapi/script_args.h"
#include "scriptapi/script_functions.h"
#include "scriptapi/slot_entry.h"

namespace scriptapi {

namespace {

constexpr uint8_t PICTURE_LOAD = 1;
constexpr uint8_t PICTURE_STORE = 2;
constexpr uint32_t SAVE_NUMBER_BYTES = 4;
constexpr uint32_t SAVE_INDEX_MASK = 255;

// The picture entry's data when it holds a whole screen page; a shorter entry is
// refused as if absent.
std::optional<platform::FarPtr> picture_page_data(InterpreterContext& ctx, uint8_t index) {
    if (index >= PICTURE_SLOT_COUNT) return std::nullopt;
    platform::FarPtr slot = ctx.picture_slots[index];
    if (slot.seg == 0) return std::nullopt;
    auto data = slot_data(ctx.device.mem(), slot, PICTURE_AREA);
    if (!data || data->length < devlib::PAGE_BYTES) return std::nullopt;
    return slot;
}

// Address of number i of a save slot, when the slot's entry holds it.
std::optional<uint32_t> save_number_address(InterpreterContext& ctx, int slot, uint32_t i) {
    auto data = slot_data(ctx.device.mem(), ctx.save_slots[slot], FILE_AREA);
    uint32_t offset = SAVE_NUMBER_BYTES * i;
    if (!data || offset + SAVE_NUMBER_BYTES > data->length) return std::nullopt;
    return data->address + offset;
}

}  // namespace

int script_picture(lua_State* L) {
    InterpreterContext& ctx = interpreter_context(L);
    int n = lua_gettop(L);
    uint8_t direction = arg_byte(L, 1), page = arg_byte(L, 2), index = arg_byte(L, 3);
    auto picture = n == 3 ? picture_page_data(ctx, index) : std::nullopt;
    if (!picture || page >= devlib::PAGE_COUNT) {
        lua_pushboolean(L, 0);
        return 1;
    }
    platform::FarPtr screen{uint16_t(devlib::SCREEN_SEG + devlib::PAGE_PARAGRAPHS * page), 0};
    if (direction == PICTURE_LOAD) devlib::scr_copy1k(ctx.device, screen, *picture);
    if (direction == PICTURE_STORE) devlib::scr_copy1k(ctx.device, *picture, screen);
    lua_pushboolean(L, 1);
    return 1;
}

// A slot whose entry is absent or too short reads 0 past its end and keeps nothing there.
int script_save(lua_State* L) {
    int n = lua_gettop(L);
    int slot = arg_int(L, 1) - 1;
    uint32_t i = uint32_t(arg_int(L, 2) - 1) & SAVE_INDEX_MASK;
    if (slot < 0 || slot >= SAVE_SLOT_COUNT || (n != 2 && n != 3)) return 0;
    InterpreterContext& ctx = interpreter_context(L);
    auto address = save_number_address(ctx, slot, i);
    platform::Memory& mem = ctx.device.mem();
    if (n == 3) {
        if (address) mem.write32(*address, platform::bit_cast<uint32_t>(arg_number(L, 3)));
        return 0;
    }
    push_number(L, address ? platform::bit_cast<float>(mem.read32(*address)) : 0.0f);
    return 1;
}

}  // namespace scriptapi
