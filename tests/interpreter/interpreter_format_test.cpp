// DOS exec starts VALDRUNE.EXE as the interpreter.
#include "interpreter/main/interpreter_format.h"

#include <filesystem>
#include <fstream>

#include "interpreter/image/image_marker.h"
#include "run_fixture.h"
#include "tests/support/temp_folder.h"

namespace interpreter {
namespace {

// Each signature is spoiled on its own in a fresh copy of the image, so a check that skipped one
// of the three would still accept that copy and fail here.
TEST(InterpreterImage, RecognisedByItsThreeSignatures) {
    const std::vector<uint8_t> image = make_interpreter_image();
    EXPECT_EQ(image.size(), RXE_FILE_BYTES);
    EXPECT_TRUE(is_interpreter_image(image));
    for (uint32_t offset : {0u, RXE_STUB_OFFSET, RXE_TRAILER_OFFSET}) {
        std::vector<uint8_t> damaged = image;
        // Flipping one bit changes the byte whatever it held, and taking the second byte shows
        // that a match on the first byte of a signature is not enough.
        damaged[offset + 1] ^= 0x20;
        EXPECT_FALSE(is_interpreter_image(damaged)) << offset;
    }
    // The image ends two bytes after the trailer's start, so the length has to be checked before
    // the trailer is compared; the empty span asks the same of the first signature.
    EXPECT_FALSE(is_interpreter_image(std::span(image).first(RXE_TRAILER_OFFSET + 2)));
    EXPECT_FALSE(is_interpreter_image({}));
}

// A program that does what the launcher does last: exec the interpreter.
class Starter : public platform::Program {
  public:
    std::string name() const override { return "STARTER"; }
    int main(platform::Machine& machine, const std::vector<std::string>&) override {
        return machine.dos().exec("X:\\VALDRUNE.EXE", {"X:\\VALDRUNE.EXE"});
    }
};

class InterpreterExec : public testing::InterpreterRun {
  protected:
    // The base SetUp runs first, because it records the vectors and contrast that
    // expect_device_as_found compares with later. The drive and the format must both be in place
    // before the run, or exec could not find the file or know how to start it.
    void SetUp() override {
        InterpreterRun::SetUp();
        folder = scratch.path;
        const std::vector<uint8_t> image = make_interpreter_image();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the drive is set to the folder.
        std::ofstream(folder / "valdrune.exe", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        machine.dos().set_drive('X', folder);
        machine.add_format(interpreter_format());
    }
    test_support::TempFolder scratch;
    std::filesystem::path folder;
};

TEST_F(InterpreterExec, ExecReplacesTheStarterWithTheInterpreter) {
    launch("lib.error('started', 0)");
    const int status = machine.run(std::make_unique<Starter>(), {"STARTER"});
    EXPECT_EQ(console, "started");
    expect_device_as_found(status, {0x90, 0x91});
}

}  // namespace
}  // namespace interpreter
