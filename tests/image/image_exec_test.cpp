// DOS exec of VALDRUNE.EXE from a drive folder: the file lands at 0x40600, the stub
// hooks its services and the interpreter starts in place with its data segment.
#include <cerrno>
#include <fstream>
#include <functional>
#include <optional>

#include "image_fixture.h"
#include "interpreter/main/interpreter.h"
#include "interpreter/main/interpreter_format.h"
#include "tests/store/store_fixture.h"

namespace image_test {
namespace {

using platform::FarPtr;

// What the launcher does last: exec the interpreter.
struct Starter : platform::Program {
    std::string name() const override { return "STARTER"; }
    int main(platform::Machine& machine, const std::vector<std::string>&) override {
        // The result of exec becomes the starter's own, which is how a test sees a refused load as
        // the return value of run_starter.
        return machine.dos().exec("X:\\VALDRUNE.EXE", {"X:\\VALDRUNE.EXE"});
    }
};

// What the running interpreter shows at its first halt.
struct Seen {
    std::vector<uint8_t> kept_file;
    uint16_t data_segment = 0;
    FarPtr frame_handler_site{};
    bool services_hooked = false;
    uint16_t table_entry_0 = 0;
};

struct FirstHalt : platform::FrontEnd {
    std::optional<Seen> seen;
    void on_time(platform::Machine& m) override {
        auto* running = dynamic_cast<interpreter::Interpreter*>(m.current_program());
        // The cast gives null while another program, such as the starter, is current, and host()
        // is tested before it is dereferenced below. Once seen is set, later calls leave the first
        // snapshot alone.
        if (seen || !running || !running->host()) return;
        Seen s;
        // The vector is sized first because read_block fills the span it is given.
        s.kept_file.resize(interpreter::RXE_FILE_BYTES);
        m.memory().read_block(0x40600, s.kept_file);
        s.data_segment = running->host()->data_segment;
        s.frame_handler_site = running->host()->mode.data_segment_site;
        s.services_hooked =
            m.cpu().is_native(m.cpu().vector(0x90)) && m.cpu().is_native(m.cpu().vector(0x91));
        // Offset 0x16 of the load module is entry 0 of the segment table, which relocation has
        // raised by the load segment: 0x0026 + 0x0810 = 0x0836.
        s.table_entry_0 =
            m.memory().read16(platform::linear(m.process_start()->load_segment, 0x16));
        seen = s;
    }
};

struct ImageExec : ::testing::Test {
    store_test::TempFolder drive;
    std::string console;
    // The settings take a pointer to console, so console is declared before the machine and
    // outlives it.
    platform::Machine machine{store_test::quiet_settings(&console)};
    FirstHalt first_halt;
    const std::vector<uint8_t> file = interpreter::make_interpreter_image();

    void SetUp() override {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any exec reads the file.
        std::ofstream(drive.path / "VALDRUNE.EXE", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        machine.dos().set_drive('X', drive.path);
        machine.set_front_end(&first_halt);
        // This is 60 seconds in nanoseconds.
        machine.set_deadline_ns(60'000'000'000);
    }
    int run_starter() { return machine.run(std::make_unique<Starter>(), {"STARTER"}); }
};

TEST_F(ImageExec, InterpreterStartsInPlaceWithItsDataSegment) {
    // The format has to be registered before the run, since it is what tells DOS to keep this file
    // in place.
    machine.add_format(interpreter::interpreter_format());
    run_starter();
    ASSERT_TRUE(first_halt.seen) << console;
    const Seen& s = *first_halt.seen;
    EXPECT_EQ(s.kept_file, file);
    EXPECT_TRUE(s.services_hooked);
    EXPECT_EQ(s.table_entry_0, 0x0836);
    EXPECT_EQ(s.data_segment, 0x0836);
    // The site is linear 0x40670, which is file offset 0x70: the code image starts at offset 0x30
    // and the site lies 0x40 into it.
    EXPECT_EQ(s.frame_handler_site, FarPtr(0x4063, 0x0040));
}

TEST_F(ImageExec, InterpreterRunWithoutItsFileHasNoDataSegmentToLoad) {
    const FarPtr vector_before = machine.cpu().vector(0x90);
    // The program object is run directly, with no exec of the file, so no stub hooks the vectors
    // and both the data segment and the handler site keep their empty values.
    machine.run(std::make_unique<interpreter::Interpreter>(), {"X:\\VALDRUNE.EXE"});
    ASSERT_TRUE(first_halt.seen);
    EXPECT_EQ(first_halt.seen->data_segment, 0);
    EXPECT_EQ(first_halt.seen->frame_handler_site, FarPtr{});
    EXPECT_EQ(machine.cpu().vector(0x90), vector_before);
}

// A file that would have to lie over the store is refused before anything is written.
TEST_F(ImageExec, FileThatWouldOverlapTheStoreIsRefused) {
    platform::ExecutableFormat low = interpreter::interpreter_format();
    // Only this copy of the format is changed. Segment 0x4000 puts the file at linear 0x40000,
    // which is 0x600 bytes lower than its usual place.
    low.in_place_segment = 0x4000;
    machine.add_format(low);
    EXPECT_EQ(run_starter(), ENOMEM);
    EXPECT_FALSE(first_halt.seen);
    // A load would have left the file's first word, 0x5A4D, here.
    EXPECT_EQ(machine.memory().read16(0x40000), 0);
}

}  // namespace
}  // namespace image_test
