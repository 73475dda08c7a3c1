// The script functions of the scripting language: script_exists, script_get_name, script_name
// and script_get_text (script_execute belongs to the language's own functions).
#include "runner/resources/script_resource.h"
#include "runner/script/builtin_args.h"
#include "runner/script/function_registry.h"

namespace {

const RFunctionEntry kScriptFunctions[] = {
    {"script_exists", [](HANDLER_PARAMETERS) { set_bool(result, script_exists(int_arg(args, 0))); },
     1},
    {"script_get_name",
     [](HANDLER_PARAMETERS) { result.set_string(script_name(int_arg(args, 0))); }, 1},
    {"script_name", [](HANDLER_PARAMETERS) { result.set_string(script_name(int_arg(args, 0))); },
     1},
    {"script_get_text",
     [](HANDLER_PARAMETERS) {
         const CScript* script = script_get(int_arg(args, 0));
         result.set_string(script ? script->text() : std::string());
     },
     1},
};

} // namespace

void register_script_functions() {
    register_functions(kScriptFunctions);
}
