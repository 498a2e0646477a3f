/*
 * Checks a launch request and gathers what a run needs into a LaunchPlan. The arguments are read
 * and checked first, the key script is parsed next, and the program file is loaded last, so a bad
 * argument is reported before the file is read. Some faults are returned, but a seed of the wrong
 * kind or range is thrown as BadArgument, which the caller must be ready for.
 */
#include "app/dap/dap_launch.h"

#include <random>

#include "lcompile.h"

#include "app/dap/code_lines.h"
#include "app/keys/key_script.h"
#include "app/run/run_options.h"
#include "app/run/script_source.h"

namespace app::dap {

namespace {

std::array<uint8_t, 3> drawn_seed() {
    std::random_device random;
    return {uint8_t(random()), uint8_t(random()), uint8_t(random())};
}

}  // namespace

Expected<LaunchPlan> plan_launch(const Request& request) {
    const Arguments args(request);
    LaunchPlan plan;
    plan.program = args.required_text("program");
    plan.store = args.text("store", "");
    // The default is made from program, so that must be read first; it goes through the same
    // length check below.
    plan.name = args.text("name", default_script_name(plan.program));
    if (plan.name.empty() || plan.name.size() > 8)
        return usage_fault("launch: name \"" + plan.name + "\" must be 1 to 8 characters");
    plan.stop_on_entry = args.flag("stopOnEntry", false);
    plan.no_debug = args.flag("noDebug", false);
    const int64_t timeout = args.integer("timeout", 0);
    if (timeout < 0) return usage_fault("launch: timeout must not be negative");
    plan.timeout_ms = uint64_t(timeout);
    // A seed as nimbaro run takes it ("1,2,3"), or a number that gives its three bytes.
    const Json& seed = request.arguments.contains("seed") ? request.arguments["seed"] : Json();
    if (seed.is_string()) {
        auto parsed = parse_seed(seed.get<std::string>());
        if (!parsed) return Fault{parsed.fault().status, "launch: " + parsed.fault().message};
        plan.seed = *parsed;
    } else if (seed.is_number_unsigned() && seed.get<uint64_t>() <= 0xFFFFFF) {
        const auto value = seed.get<uint64_t>();
        // The high byte comes first: 66051 is 0x010203 and gives 1, 2, 3.
        plan.seed = {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    } else if (seed.is_null()) {
        // A seed left out and a null one both end here, so each such launch draws its own.
        plan.seed = drawn_seed();
    } else {
        throw BadArgument("launch: argument \"seed\" must be a string or a number 0 to 16777215");
    }
    auto keys = parse_key_script(args.text("keys", ""));
    if (!keys) return Fault{keys.fault().status, "launch: keys: " + keys.fault().message};
    plan.keys = std::move(*keys);
    auto bytes = read_script_file(plan.program);
    if (!bytes) return bytes.fault();
    // A device chunk is taken as it is; without a compile there is no listing, so code_lines is
    // not filled in.
    if (is_device_chunk(*bytes)) {
        plan.chunk = std::move(*bytes);
    } else {
        CompileResult compiled = compile_script(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
            plan.program, true);
        if (!compiled.ok()) return Fault{EXIT_FAILURE_STATUS, compiled.error};
        plan.chunk = std::move(compiled.chunk);
        plan.code_lines = code_lines(compiled.listing);
    }
    return plan;
}

}  // namespace app::dap
