#include "scriptapi/number_entry.h"

#include "devlib/keys.h"
#include "scriptapi/console_cursor.h"

namespace scriptapi {

namespace {

bool key_down(devlib::Device& d, devlib::KeyPosition key) {
    return devlib::kbd_key(d, key.column, key.row) != 0;
}

// The first digit key found down, scanning 0 to 9, or -1.
int digit_down(devlib::Device& d) {
    for (int digit = 0; digit < 10; ++digit) {
        if (key_down(d, devlib::KEY_DIGITS[digit])) return digit;
    }
    return -1;
}

// Blanks out the width the number had, then writes it again from the same place.
void redraw(InterpreterContext& ctx, ConsoleCursor place, int blanks, int32_t value) {
    set_console_cursor(ctx.device, place.row, place.column);
    for (int i = 0; i < blanks; ++i) ctx.host.console_printf(" ");
    set_console_cursor(ctx.device, place.row, place.column);
    ctx.host.console_printf("%li", long(value));
}

}  // namespace

int32_t input_number(InterpreterContext& ctx, int32_t limit) {
    devlib::Device& d = ctx.device;
    // The echo goes where the cursor was when the entry began.
    ConsoleCursor place = read_console_cursor(d.mem());
    int32_t value = 0;
    int count = 0;
    bool held = true;

    // A confirm key still down from an earlier action must not end the entry at once.
    while (key_down(d, devlib::KEY_CONFIRM)) d.bus.hlt();

    for (;;) {
        if (key_down(d, devlib::KEY_CONFIRM)) return value;
        if (key_down(d, devlib::KEY_ESC)) return -1;
        if (count > 0 && key_down(d, devlib::KEY_DELETE)) {
            --count;
            value /= 10;
            redraw(ctx, place, count + 1, value);
            while (key_down(d, devlib::KEY_DELETE)) d.bus.hlt();
        } else {
            int digit = digit_down(d);
            if (digit < 0) {
                held = false;
            } else if (!held && int64_t(value) * 10 + digit <= limit) {
                value = value * 10 + digit;
                held = true;
                ++count;
                redraw(ctx, place, count, value);
            }
        }
        d.bus.hlt();
        d.bus.hlt();
    }
}

}  // namespace scriptapi
