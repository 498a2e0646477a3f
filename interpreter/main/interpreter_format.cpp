#include "interpreter/main/interpreter_format.h"

#include "interpreter/image/image_marker.h"
#include "interpreter/main/interpreter.h"

namespace interpreter {

platform::ExecutableFormat interpreter_format(ScriptObserver* observer) {
    return platform::ExecutableFormat{
        INTERPRETER_NAME, [](std::span<const uint8_t> file) { return is_interpreter_image(file); },
        [observer] {
            return std::unique_ptr<platform::Program>(
                std::make_unique<Interpreter>(nullptr, observer));
        },
        RXE_BASE_SEGMENT,  // the device keeps the file where its code runs in place
    };
}

}  // namespace interpreter
