// A run of the device through the session that nimbaro run and boot use, with a small
// stand-in program in place of the launcher and the interpreter: it draws in grey mode
// and leaves the way the interpreter does (exit path announced, back to mono mode,
// error text, halts), so screenshots, dumps, statuses and the timeout can be checked.

#include <gtest/gtest.h>

#include "app/image/grey_picture.h"
#include "app/run/device_session.h"
#include "app/run/host_files.h"
#include "devlib/fills.h"
#include "devlib/screen.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

class GreyThenError : public platform::Program {
  public:
    explicit GreyThenError(int status, int halts_before_exit = 5)
        : status_(status), halts_(halts_before_exit) {}
    std::string name() const override { return "STANDIN"; }
    int main(platform::Machine& machine, const std::vector<std::string>&) override {
        devlib::Device d{machine, mode_};
        devlib::scr_setmode(d, 1);
        devlib::scr_box(d, 0, 0, 63, 63, 4);    // left half black
        devlib::scr_box(d, 64, 0, 127, 63, 2);  // right half mid grey
        devlib::scr_refresh(d);
        for (int i = 0; i < 10; ++i) machine.hlt();
        machine.exit_path_begins();
        devlib::scr_setmode(d, 0);
        machine.dos().write("boom");
        for (int i = 0; i < halts_; ++i) machine.hlt();
        throw platform::ProgramExit{uint8_t(status_)};
    }

  private:
    devlib::ModeState mode_;
    int status_;
    int halts_;
};

CheckedRunOptions headless() {
    CheckedRunOptions o;
    o.display = DisplayKind::None;
    return o;
}

TEST(DeviceSession, ScreenshotIsThePictureBeforeTheExitPath) {
    test_support::TempFolder folder;
    CheckedRunOptions options = headless();
    options.screenshot = folder / "session_shot.pgm";
    options.dump_memory = folder / "session_dump.bin";
    DeviceSession session;
    session.make_program = [] { return std::make_unique<GreyThenError>(3); };
    testing::internal::CaptureStdout();
    const int status = run_device_session(options, session);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "boom");
    EXPECT_EQ(status, 3);

    const auto shot = read_picture(options.screenshot);
    ASSERT_TRUE(shot.ok()) << shot.fault().message;
    EXPECT_EQ(shot->luminance[10 * 128 + 10], 0);     // black
    EXPECT_EQ(shot->luminance[10 * 128 + 100], 127);  // grey mode blended: half dark
    EXPECT_EQ(shot->luminance[10 * 128 + 101], 127);

    const auto dump = read_host_file(options.dump_memory);
    ASSERT_TRUE(dump.ok());
    ASSERT_EQ(dump->size(), size_t(1) << 20);
    // At the end page 0 holds the console's "boom", the back planes still the drawing.
    const auto any_set = [&](uint32_t from, uint32_t n) {
        for (uint32_t i = from; i < from + n; ++i)
            if ((*dump)[i]) return true;
        return false;
    };
    EXPECT_TRUE(any_set(0x1A200, 1024));
    EXPECT_TRUE(any_set(0x1A600, 1024));
    EXPECT_FALSE(any_set(0x1BA00, 1024));  // page 6 never drawn
}

TEST(DeviceSession, TimeoutStopsWithStatus124AndStillSavesTheScreenshot) {
    test_support::TempFolder folder;
    CheckedRunOptions options = headless();
    options.timeout_ms = 300;
    options.screenshot = folder / "session_timeout.png";
    DeviceSession session;
    session.make_program = [] { return std::make_unique<GreyThenError>(0, 1'000'000); };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_device_session(options, session), EXIT_TIMEOUT);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("stopped by --timeout after 300 ms"),
              std::string::npos);
    EXPECT_TRUE(read_picture(options.screenshot).ok());
}

TEST(DeviceSession, RefusedStoreImageNamesTheFile) {
    test_support::TempFolder folder;
    const std::string path = folder / "session_bad.store";
    const uint8_t junk[] = {'N', 'I', 'M', 'S', 'T', 'O', 'R', 'E', 9, 9};
    ASSERT_TRUE(write_host_file(path, junk).ok());
    DeviceSession session;
    session.store_image = path;
    session.make_program = [] { return std::make_unique<GreyThenError>(0); };
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_device_session(headless(), session), EXIT_FAILURE_STATUS);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(path), std::string::npos);
}

}  // namespace
}  // namespace app
