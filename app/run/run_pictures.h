#pragma once
// The pictures a run is given (nimbaro run --picture N=IMAGE): each image becomes device
// picture PICTn in the store at every start of the script, as `store add-picture' would
// put it, so a script and the pictures it shows can be worked on together (--watch
// starts the run again when one of them changes).

#include <string>
#include <vector>

#include "app/cli/fault.h"
#include "app/store/mono_picture.h"
#include "platform/machine/machine.h"

namespace app {

struct RunPicture {
    int index = 0;  // 1..20
    std::string path;
    MonoPage page{};
};

// "3=title.png": picture 3 from title.png, not yet read. A usage fault names what is wrong.
Expected<RunPicture> parse_run_picture(const std::string& option);
// Reads the image into the picture's page; a file fault when it cannot be used.
Outcome load_run_picture(RunPicture& picture);
// Puts every picture into the store's picture area.
Outcome put_run_pictures(platform::Machine& machine, const std::vector<RunPicture>& pictures,
                         const std::string& store_name);

}  // namespace app
