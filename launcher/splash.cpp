#include "devlib/screen.h"
#include "launcher/launcher.h"
#include "launcher/splash_pictures.h"

namespace launcher {

namespace {
constexpr int SPLASH_ROUNDS = 399;
// One load and one refresh move 6144 bytes in words: about 2.5 ms on the device, so
// the splash lasts about two seconds and each picture stays up for half of every round.
constexpr uint64_t SPLASH_PICTURE_NS = 2'500'000;
}  // namespace

void show_splash(LauncherContext& l) {
    for (int round = 0; round < SPLASH_ROUNDS; ++round) {
        for (const auto& picture : SPLASH_PICTURES) {
            devlib::scr_load(l.device, picture);
            devlib::scr_refresh(l.device);
            l.bus.spend(SPLASH_PICTURE_NS);
        }
    }
}

}  // namespace launcher
