// Feeds arbitrary strings to the ds_*_read functions. The first byte picks the kind and whether
// the rest is used as the text itself or hex-encoded first (so that the decoder sees structured
// streams, not only conversion errors). A string that is accepted must write back to the same
// text, and the decoded structure must survive its own operations.
#include "runner/datastructures/builtins_data_structures.h"
#include "runner/datastructures/datastructures_state.h"
#include "runner/loading/stream.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

RValue call(const char* name, std::initializer_list<RValue> args) {
    RValue argv[kMaxArguments];
    int argc = 0;
    for (const RValue& a : args)
        argv[argc++] = a;
    RValue result;
    function_entry(function_index(name)).handler(nullptr, nullptr, argc, result, argv);
    return result;
}

// Per kind: its prefix and a few operations that walk the decoded content.
struct Kind {
    const char* prefix;
    const char* create;
    std::initializer_list<RValue> create_args;
    const char* probes[3];
};

const Kind kKinds[] = {
    {"ds_stack", "ds_stack_create", {}, {"ds_stack_pop", "ds_stack_top", "ds_stack_size"}},
    {"ds_queue", "ds_queue_create", {}, {"ds_queue_dequeue", "ds_queue_tail", "ds_queue_head"}},
    {"ds_list", "ds_list_create", {}, {"ds_list_shuffle", "ds_list_size", "ds_list_size"}},
    {"ds_map", "ds_map_create", {}, {"ds_map_find_first", "ds_map_find_last", "ds_map_size"}},
    {"ds_priority",
     "ds_priority_create",
     {},
     {"ds_priority_delete_min", "ds_priority_delete_max", "ds_priority_size"}},
    {"ds_grid",
     "ds_grid_create",
     {RValue(1.0), RValue(1.0)},
     {"ds_grid_shuffle", "ds_grid_width", "ds_grid_height"}},
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    register_data_structure_functions();
    error_settings().show_errors = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Kind& kind = kKinds[data[0] % 6];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 0x80) text = CStream(std::vector<uint8_t>(data + 1, data + size)).to_hex();

    datastructures_state().reset();
    reset_error_state();
    const std::string prefix = kind.prefix;
    call(kind.create, kind.create_args);
    call((prefix + "_read").c_str(), {0.0, text});
    const std::string written = call((prefix + "_write").c_str(), {0.0}).str();

    // Whatever the structure holds now reads back into a second one without an error and
    // writes the same text.
    reset_error_state();
    call(kind.create, kind.create_args);
    call((prefix + "_read").c_str(), {1.0, written});
    if (error_occurred() || call((prefix + "_write").c_str(), {1.0}).str() != written) std::abort();

    if (prefix == "ds_map") {
        call("ds_map_add", {0.0, RValue(3.0), RValue("x")});
        call("ds_map_delete", {0.0, RValue(3.0)});
        call("ds_map_find_next", {0.0, RValue("m")});
    }
    for (const char* probe : kind.probes)
        call(probe, {0.0});
    return 0;
}
