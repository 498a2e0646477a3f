/*
 * Brings host images into the device's store in three separate steps: the option text is parsed,
 * the image is read and converted to a mono page, and the pages are put into the store through a
 * StoreEditor. Parsing does not open the image, and the page stays in the RunPicture, so the same
 * pictures can be put again without reading their files.
 */
#include "app/run/run_pictures.h"

#include <charconv>

#include "app/image/grey_picture.h"
#include "app/store/store_session.h"
#include "launcher/launcher_map.h"
#include "launcher/store.h"
#include "launcher/store_editor.h"

namespace app {

// Splits at the first equals sign, so the path may hold more of them: "3=a=b.png" is picture 3
// from "a=b.png".
Expected<RunPicture> parse_run_picture(const std::string& option) {
    const size_t equals = option.find('=');
    const auto wrong = [&](const std::string& what) {
        return usage_fault("--picture: \"" + option + "\": " + what);
    };
    if (equals == std::string::npos || equals == 0 || equals + 1 == option.size())
        return wrong("give it as N=IMAGE, N the picture number 1.." +
                     std::to_string(PICTURE_COUNT));
    RunPicture picture;
    const char* first = option.data();
    const char* last = option.data() + equals;
    const auto [end, error] = std::from_chars(first, last, picture.index);
    // The number must reach right up to the equals sign, which refuses "3x=a.png".
    if (error != std::errc() || end != last || picture.index < 1 || picture.index > PICTURE_COUNT)
        return wrong("the picture number must be 1.." + std::to_string(PICTURE_COUNT));
    picture.path = option.substr(equals + 1);
    return picture;
}

Outcome load_run_picture(RunPicture& picture) {
    auto image = read_picture(picture.path);
    if (!image) return image.fault();
    auto page = mono_page_from_picture(*image);
    if (!page) return file_fault(picture.path, page.fault().message);
    picture.page = *page;
    return done();
}

Outcome put_run_pictures(platform::Machine& machine, const std::vector<RunPicture>& pictures,
                         const std::string& store_name) {
    if (pictures.empty()) return done();
    launcher::StoreEditor editor(machine);
    for (const RunPicture& picture : pictures) {
        // Users count pictures from 1, picture_name from 0. The array must live through the put,
        // which gets a view of its characters up to the terminating zero.
        const auto name = launcher::picture_name(picture.index - 1);
        const int16_t result =
            editor.put(launcher::STORE_PICTURE_AREA, std::string_view(name.data()), picture.page);
        if (result != launcher::STORE_OK)
            return file_fault(store_name, "cannot store picture " + std::to_string(picture.index) +
                                              ": " + store_change_fault(result));
    }
    return done();
}

}  // namespace app
