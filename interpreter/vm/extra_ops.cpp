/*
 * Carries out the extra instructions on the device obtained from the Host. Showing, saving,
 * restoring and scrolling do nothing in mono mode, while clearing acts on a different target
 * there. The column for a bitmap is kept in the Host between calls, so op_setx must run before the
 * op_bitmap it is meant for.
 */
#include "interpreter/vm/extra_ops.h"

#include "devlib/blit.h"
#include "devlib/fills.h"
#include "devlib/key_table.h"
#include "devlib/keys.h"
#include "devlib/screen.h"
#include "devlib/scroll.h"
#include "interpreter/diagnostics/profile_watch.h"

namespace interpreter {

namespace {
bool grey(const Host& host) {
    return host.mode.mono == 0;
}
}  // namespace

void op_show(Host& host) {
    devlib::Device d = host.device();
    if (!grey(host)) return;
    devlib::scr_refresh(d);
    if (host.profile) host.profile->picture_shown();
}

void op_planes(Host& host, std::optional<bool> flag) {
    // An empty flag stands for an operand that was no boolean and is ignored.
    if (!grey(host) || !flag) return;
    devlib::Device d = host.device();
    if (*flag)
        devlib::scr_restoreplanes(d, host.plane_saves);
    else
        devlib::scr_saveplanes(d, host.plane_saves);
}

void op_cls(Host& host, int16_t n) {
    devlib::Device d = host.device();
    if (grey(host))
        devlib::scr_fill_c0(d);
    else if (n >= 0 && n < devlib::PAGE_COUNT)
        devlib::scr_clearpage(d, n);
}

bool op_key(Host& host, int16_t k) {
    // Key k is entry (k - 1) AND 63 of the table, so 65 tests the same key as 1; the
    // entries past the table's 50 select no line and never read as down.
    const devlib::KeyPosition key = devlib::key_position(k);
    devlib::Device d = host.device();
    return devlib::kbd_test(d, key.column, key.row) == 1;
}

void op_scrollx(Host& host, int16_t amount, int16_t colour) {
    devlib::Device d = host.device();
    // The amount keeps its low 8 bits as a signed number: 200 scrolls as -56, and 256 as 0.
    if (grey(host)) devlib::scr_scrollx(d, int8_t(amount), uint8_t(colour));
}

void op_scrolly(Host& host, int16_t amount, int16_t colour) {
    devlib::Device d = host.device();
    if (grey(host)) devlib::scr_scrolly(d, int8_t(amount), uint8_t(colour));
}

void op_setx(Host& host, int16_t x) {
    // Kept 0-based, so column 1 is stored as 0; drawing a bitmap does not advance it.
    host.bitmap_x = int16_t(x - 1);
}

void op_bitmap(Host& host, int16_t row, std::optional<std::span<const uint8_t>> bitmap) {
    if (!bitmap) return;
    devlib::Device d = host.device();
    devlib::scr_blit(d, host.bitmap_x, uint16_t(row - 1), *bitmap);
}

}  // namespace interpreter
