// Builds without giflib (the web player): GIF capture says it is not there.
#include "app/frontend/gif_encoder.h"

namespace app {

Expected<std::vector<uint8_t>> encode_gif(const std::vector<platform::LcdImage>&,
                                          const std::vector<int>&, int) {
    return Fault{EXIT_FAILURE_STATUS, "GIF capture is not part of this build"};
}

}  // namespace app
