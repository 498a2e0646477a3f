// The web player is built without libpng: pictures come in as PBM or PGM there.

#include "app/image/grey_picture.h"

namespace app {

Expected<GreyPicture> decode_png(const std::vector<uint8_t>&) {
    return Fault{EXIT_FAILURE_STATUS, "not a PBM or PGM file (this build reads no PNG)"};
}

}  // namespace app
