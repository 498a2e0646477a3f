// nimbaro store: make, list and change store images on the host, with the launcher's own
// store routines, so a change leaves the store exactly as the device would.
//   new FILE | ls FILE [--area N] | add FILE NAME SOURCE [--area N]
//   | add-picture FILE INDEX IMAGE | get FILE NAME [-o OUT] [--area N]
//   | rm FILE NAME [--area N] | saves FILE [SLOT] [--json] | load-saves FILE JSON

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/cli/printable.h"
#include "app/cli/report.h"
#include "app/commands.h"
#include "app/image/grey_picture.h"
#include "app/run/host_files.h"
#include "app/run/script_source.h"
#include "app/store/mono_picture.h"
#include "app/store/saves_json.h"
#include "app/store/store_session.h"
#include "launcher/launcher_map.h"
#include "platform/store/store_image.h"

namespace app {

namespace {

// One instance serves all the store subcommands. Only one of them runs, so fields are reused:
// source is a file to add, an image or a JSON file, depending on the command.
struct StoreOptions {
    std::string file;
    std::string name;
    std::string source;
    std::string output;
    int area = launcher::STORE_FILE_AREA;
    int picture = 0;
    int slot = 0;  // 0: all three
    bool force = false;
    bool json = false;
};

int store_new(const StoreOptions& o) {
    std::error_code error;
    // With an error_code, exists() does not throw; a path that cannot be examined counts as not
    // there and goes on to the next check.
    if (!o.force && std::filesystem::exists(o.file, error))
        return report_fault(file_fault(o.file, "already exists (--force replaces it)"));
    if (const Outcome can = check_output_path(o.file); !can) return report_fault(can.fault());
    std::string fault;
    // The lock stays in scope until the function returns, so it is held while the image is
    // written.
    const auto lock = platform::HostLock::take(o.file, fault);
    if (!lock) return report_fault(file_fault(o.file, fault));
    // The image writer reports failure by exception, unlike the Expected helpers around it, so the
    // exception is turned into a Fault here.
    try {
        platform::write_store_image(o.file, platform::empty_store_image());
    } catch (const platform::StoreImageError& e) {
        return report_fault(Fault{EXIT_FAILURE_STATUS, e.what()});
    }
    return 0;
}

int store_ls(const StoreOptions& o) {
    auto store = StoreSession::open(o.file, StoreUse::Read);
    if (!store) return report_fault(store.fault());
    // The name column is padded to 8 characters but never cut: a byte shown as \xNN takes four
    // columns, so such a line can run wider.
    for (const launcher::StoreEntryListing& e : (*store)->editor().list(uint8_t(o.area)))
        std::printf("%-8s %6u\n", printable_device_name(e.name).c_str(), unsigned(e.data_length));
    return 0;
}

// The shared end of "add" and "add-picture". The change is made through the editor first, and
// save() is reached only when the editor accepted it.
int store_put(const StoreOptions& o, const std::string& name, std::span<const uint8_t> data,
              int area) {
    auto store = StoreSession::open(o.file, StoreUse::Change);
    if (!store) return report_fault(store.fault());
    const int16_t result = (*store)->editor().put(uint8_t(area), name, data);
    if (result != launcher::STORE_OK)
        return report_fault(
            file_fault(o.file, "cannot store " + name + ": " + store_change_fault(result)));
    const Outcome saved = (*store)->save();
    return saved ? 0 : report_fault(saved.fault());
}

// Lua source is compiled, a chunk goes in as it is, anything else as raw data.
int store_add(const StoreOptions& o) {
    auto bytes = read_host_file(o.source);
    if (!bytes) return report_fault(bytes.fault());
    std::vector<uint8_t> data = std::move(*bytes);
    const std::string ext = std::filesystem::path(o.source).extension().string();
    // The content is tested before the extension, so a file that is already a chunk goes in as it
    // is even when named .lua. The extension must match exactly: "game.Lua" would be stored as raw
    // data.
    if (!is_device_chunk(data) && (ext == ".lua" || ext == ".LUA")) {
        auto chunk = compile_source(std::string(data.begin(), data.end()), o.source);
        if (!chunk) return report_fault(chunk.fault());
        data = std::move(*chunk);
    }
    return store_put(o, o.name, data, o.area);
}

int store_add_picture(const StoreOptions& o) {
    auto picture = read_picture(o.source);
    if (!picture) return report_fault(picture.fault());
    auto page = mono_page_from_picture(*picture);
    // The conversion only sees the pixels, so the file name is put before its message here.
    if (!page) return report_fault(file_fault(o.source, page.fault().message));
    // Picture numbers start at 1 on the command line and at 0 in picture_name(): 1 becomes 0, and
    // 20 becomes 19.
    return store_put(o, launcher::picture_name(o.picture - 1).data(), *page,
                     launcher::STORE_PICTURE_AREA);
}

int store_get(const StoreOptions& o) {
    auto store = StoreSession::open(o.file, StoreUse::Read);
    if (!store) return report_fault(store.fault());
    const auto data = (*store)->editor().read(uint8_t(o.area), o.name);
    if (!data)
        return report_fault(
            file_fault(o.file, "no entry " + o.name + " in area " + std::to_string(o.area)));
    // The output is touched only after the entry has been found, so a mistyped name does not
    // replace an existing file.
    if (!o.output.empty()) {
        if (const Outcome can = check_output_path(o.output); !can) return report_fault(can.fault());
        const Outcome written = write_host_file(o.output, *data);
        return written ? 0 : report_fault(written.fault());
    }
    // The bytes go out raw with nothing added, so a redirected copy equals the entry's data.
    std::fwrite(data->data(), 1, data->size(), stdout);
    return 0;
}

int store_rm(const StoreOptions& o) {
    auto store = StoreSession::open(o.file, StoreUse::Change);
    if (!store) return report_fault(store.fault());
    // Looking the entry up first gives a missing name the same message as in store_get, instead of
    // a store result code.
    if (!(*store)->editor().read(uint8_t(o.area), o.name))
        return report_fault(
            file_fault(o.file, "no entry " + o.name + " in area " + std::to_string(o.area)));
    const int16_t result = (*store)->editor().remove(uint8_t(o.area), o.name);
    if (result != launcher::STORE_OK)
        return report_fault(
            file_fault(o.file, "cannot remove " + o.name + ": " + store_change_fault(result)));
    const Outcome saved = (*store)->save();
    return saved ? 0 : report_fault(saved.fault());
}

// The numbers in the shortest form that reads back as the same float.
std::string number_text(float v) {
    char text[32];
#if defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION)
    // Without a format or precision, to_chars gives the shortest text that reads back the same. It
    // writes no terminating zero, so the string is built from the end pointer.
    const auto [end, error] = std::to_chars(text, text + sizeof text, v);
    return error == std::errc{} ? std::string(text, end) : std::string("nan");
#else
    // A library without floating-point to_chars (the web player's): the fewest digits
    // that read back as the same float.
    for (int digits = 1; digits <= 9; ++digits) {
        // Nine significant digits are enough for any float, and most short values stop sooner:
        // 0.1f already reads back from "0.1" at one digit.
        std::snprintf(text, sizeof text, "%.*g", digits, double(v));
        // A NaN never equals itself, so it runs through all nine rounds and keeps the text of the
        // last.
        if (std::strtof(text, nullptr) == v) break;
    }
    return text;
#endif
}

int store_saves_json(const StoreOptions& o) {
    auto store = StoreSession::open(o.file, StoreUse::Read);
    if (!store) return report_fault(store.fault());
    SaveSlots slots;
    for (int slot = 1; slot <= launcher::SAVE_SLOT_COUNT; ++slot) {
        // Slot 0 lets every slot through. With slot 2 only index 1 is filled, and the other places
        // stay as SaveSlots starts them.
        if (o.slot && slot != o.slot) continue;
        slots[size_t(slot - 1)] = (*store)->editor().save_slot_numbers(slot);
    }
    std::fputs(saves_to_json(slots).c_str(), stdout);
    return 0;
}

Expected<std::vector<uint8_t>> read_standard_input() {
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        // The limit is tested after each piece, so the buffer passes it by at most 4096 bytes
        // before the input is refused.
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > MAX_HOST_FILE_BYTES) return file_fault("-", "too large");
    }
    return bytes;
}

// Writes the slots the JSON gives, whole, as the launcher makes them; the others stay.
int store_load_saves(const StoreOptions& o) {
    // The JSON is read and parsed in full before the store is opened for change, so bad input ends
    // the command without opening it.
    auto text = o.source == "-" ? read_standard_input() : read_host_file(o.source);
    if (!text) return report_fault(text.fault());
    auto slots = saves_from_json(
        std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    if (!slots) return report_fault(file_fault(o.source, slots.fault().message));
    auto store = StoreSession::open(o.file, StoreUse::Change);
    if (!store) return report_fault(store.fault());
    for (size_t s = 0; s < slots->size(); ++s) {
        // A slot the JSON does not give is empty here and is skipped, which leaves its entry in
        // the store alone.
        if (!(*slots)[s]) continue;
        // Four bytes for each float: the 256 numbers of a slot take 1024 bytes.
        std::vector<uint8_t> bytes(launcher::SAVE_SLOT_NUMBERS * 4);
        for (size_t i = 0; i < launcher::SAVE_SLOT_NUMBERS; ++i) {
            const uint32_t bits = std::bit_cast<uint32_t>((*(*slots)[s])[i]);
            // The low byte goes first whatever the host's byte order: 1.0f has the bits 0x3F800000
            // and is stored as 00 00 80 3F.
            for (int b = 0; b < 4; ++b) bytes[4 * i + size_t(b)] = uint8_t(bits >> (8 * b));
        }
        // The name is made from the index counted from 0, so slot 1 of the JSON is s = 0.
        const auto name = launcher::save_slot_name(int(s));
        const int16_t result =
            (*store)->editor().put(launcher::STORE_FILE_AREA, name.data(), bytes);
        if (result != launcher::STORE_OK)
            return report_fault(file_fault(o.file, std::string("cannot write ") + name.data() +
                                                       ": " + store_change_fault(result)));
    }
    // One save covers all the slots; a slot that fails above returns before this point is reached.
    const Outcome saved = (*store)->save();
    return saved ? 0 : report_fault(saved.fault());
}

int store_saves(const StoreOptions& o) {
    if (o.json) return store_saves_json(o);
    auto store = StoreSession::open(o.file, StoreUse::Read);
    if (!store) return report_fault(store.fault());
    // Slot 0 walks from 1 to the slot count; a given slot sets both ends to itself, so the loop
    // runs once.
    const int first = o.slot ? o.slot : 1;
    const int last = o.slot ? o.slot : launcher::SAVE_SLOT_COUNT;
    for (int slot = first; slot <= last; ++slot) {
        const auto numbers = (*store)->editor().save_slot_numbers(slot);
        if (!numbers) {
            // A missing slot is a fault only when it was asked for by number; when all are printed
            // it is passed over.
            if (o.slot)
                return report_fault(
                    file_fault(o.file, "no save slot " + std::to_string(slot) + " yet"));
            continue;
        }
        // The heading appears only when all slots are printed, so a single slot gives nothing but
        // its numbers.
        if (!o.slot) std::printf("slot %d:\n", slot);
        for (float v : *numbers) std::printf("%s\n", number_text(v).c_str());
    }
    return 0;
}

// FILE is registered before the caller adds its own arguments. CLI11 fills positional arguments in
// the order they were added, so the store image comes first in each store command.
CLI::App* subcommand(CLI::App* store, const char* name, const char* help,
                     std::shared_ptr<StoreOptions> o) {
    CLI::App* cmd = store->add_subcommand(name, help);
    cmd->add_option("file", o->file, "store image")->required()->type_name("FILE");
    return cmd;
}

// The range check also keeps the later casts of the area to uint8_t from changing its value.
void area_option(CLI::App* cmd, StoreOptions& o) {
    cmd->add_option("--area", o.area, "store area 0..16 (default 1, the file area)")
        ->check(CLI::Range(0, 16));
}

}  // namespace

}  // namespace app

void add_store_command(CLI::App& cli, CommandRun* run) {
    using namespace app;
    // CLI11 keeps references to these fields while it parses. The callbacks made by "on" hold
    // shared copies of the pointer, which keep the fields alive after this function returns.
    auto o = std::make_shared<StoreOptions>();
    CLI::App* store = cli.add_subcommand("store", "make, list and change store images");
    store->require_subcommand(1);
    // Ties a subcommand to its action. The callback runs during the parse and only stores the
    // call; the store is not touched until nimbaro_main runs it.
    const auto on = [run, o](CLI::App* cmd, int (*action)(const StoreOptions&)) {
        cmd->callback([run, o, action] { *run = [o, action] { return action(*o); }; });
    };

    CLI::App* cmd = subcommand(store, "new", "make an empty, freshly formatted store image", o);
    cmd->add_flag("--force", o->force, "replace an existing file");
    on(cmd, store_new);

    // The variable is reused for each subcommand, so options and action must be attached before it
    // is assigned again.
    cmd = subcommand(store, "ls", "list the entries of an area: name and data bytes", o);
    area_option(cmd, *o);
    on(cmd, store_ls);

    cmd = subcommand(store, "add",
                     "put a file into the store under NAME: Lua source (.lua) is compiled, a "
                     "device chunk or any other file goes in as it is",
                     o);
    cmd->add_option("name", o->name, "entry name, 1 to 8 characters")->required();
    cmd->add_option("source", o->source, "the file to store")->required();
    area_option(cmd, *o);
    on(cmd, store_add);

    cmd = subcommand(store, "add-picture",
                     "turn a 128 x 64 image (PNG, PBM or PGM) into device picture PICTn", o);
    cmd->add_option("index", o->picture, "picture number 1..20")
        ->required()
        ->check(CLI::Range(1, PICTURE_COUNT));
    cmd->add_option("image", o->source, "the image file")->required();
    on(cmd, store_add_picture);

    cmd = subcommand(store, "get", "copy an entry's data out (to standard output by default)", o);
    cmd->add_option("name", o->name, "entry name")->required();
    cmd->add_option("-o,--output", o->output, "file to write");
    area_option(cmd, *o);
    on(cmd, store_get);

    cmd = subcommand(store, "rm", "remove an entry", o);
    cmd->add_option("name", o->name, "entry name")->required();
    area_option(cmd, *o);
    on(cmd, store_rm);

    cmd = subcommand(store, "saves", "print the 256 numbers of a save slot, one a line", o);
    // The argument is optional: left out, the slot stays 0, which the actions take as all slots. A
    // typed 0 is refused by the range.
    cmd->add_option("slot", o->slot, "save slot 1..3 (default: all three)")
        ->check(CLI::Range(1, 3));
    cmd->add_flag("--json", o->json,
                  "print the slots as JSON: {\"1\": [256 numbers], \"2\": ..., \"3\": ...}, "
                  "null for a slot that does not exist");
    on(cmd, store_saves);

    cmd = subcommand(store, "load-saves",
                     "write save slots from JSON as \"saves --json\" prints it (each slot "
                     "given must hold 256 numbers; the others stay as they are)",
                     o);
    cmd->add_option("json", o->source, "the JSON file, - for standard input")
        ->required()
        ->type_name("JSON");
    on(cmd, store_load_saves);
}
