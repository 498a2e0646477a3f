// Image files as `nimbaro store add-picture` reads them: PNG of any kind, PBM and PGM
// (plain and raw). A file is refused with a message or gives a picture whose pixels are
// all there; one of the device's size becomes a screen page.
#include <vector>

#include "app/image/grey_picture.h"
#include "app/store/mono_picture.h"
#include "fuzz/fuzz_targets.h"

namespace fuzz {

void fuzz_picture_import(FuzzInput input) {
    const std::vector<uint8_t> bytes(input.begin(), input.end());
    const auto picture = app::decode_picture(bytes);
    if (!picture) {
        fuzz_check(!picture.fault().message.empty(), "a picture refused without a reason");
        return;
    }
    fuzz_check(picture->width > 0 && picture->width <= app::MAX_PICTURE_SIDE &&
                   picture->height > 0 && picture->height <= app::MAX_PICTURE_SIDE,
               "a picture of a size that is refused");
    fuzz_check(picture->luminance.size() == size_t(picture->width) * size_t(picture->height),
               "a picture without one byte per pixel");
    (void)app::mono_page_from_picture(*picture);
}

}  // namespace fuzz
