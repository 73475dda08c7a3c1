/*
 * Registers the script functions for the colour, file and folder dialogs. Each handler converts
 * its arguments, calls the matching standard_dialogs function and returns the answer as a number
 * or string.
 */
#include "runner/dialogs/builtins_standard_dialogs.h"

#include "runner/dialogs/standard_dialogs.h"
#include "runner/script/builtin_args.h"
#include "runner/script/function_registry.h"

namespace {

// Name, handler and argument count of each built-in; file arguments go through file_arg, titles
// and filters through text_arg.
const RFunctionEntry kStandardDialogFunctions[] = {
    {"get_color", [](HANDLER_PARAMETERS) { result.set_real(get_color(int_arg(args, 0))); }, 1},
    {"get_open_filename",
     [](HANDLER_PARAMETERS) {
         result = RValue(get_open_filename(text_arg(args, 0), file_arg(args, 1)));
     },
     2},
    {"get_save_filename",
     [](HANDLER_PARAMETERS) {
         result = RValue(get_save_filename(text_arg(args, 0), file_arg(args, 1)));
     },
     2},
    {"get_directory", [](HANDLER_PARAMETERS) { result = RValue(get_directory(file_arg(args, 0))); },
     1},
    {"get_directory_alt",
     [](HANDLER_PARAMETERS) {
         result = RValue(get_directory_alt(text_arg(args, 0), file_arg(args, 1)));
     },
     2},
};

} // namespace

void register_standard_dialog_functions() {
    register_functions(kStandardDialogFunctions);
}
