// Running programs, the command line, the environment, the clipboard and the priority.
#include "runner/loading/program.h"
#include "runner/platform/clipboard.h"
#include "runner/platform/process.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/system/builtins_files.h"
#include "runner/system/user_registry.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool execute_refused(const std::string& program) {
    return refused_in_secure_mode(true, "In Secure mode you cannot execute program " + program);
}

// The command line is split into arguments and started without a shell, so the game's text
// can never become shell syntax.
void f_execute_program(HANDLER_PARAMETERS) {
    const std::string program = string_arg(args, 0);
    if (execute_refused(program)) return;
    if (!platform::run_program(program, text_arg(args, 1), "", bool_arg(args, 2)))
        action_error("Cannot execute " + program, false);
}

void f_execute_shell(HANDLER_PARAMETERS) {
    const std::string program = string_arg(args, 0);
    if (execute_refused(program)) return;
    if (!platform::shell_open(program, text_arg(args, 1), ""))
        action_error("Cannot execute " + program, false);
}

// The game's parameters follow its own file; the runner's own options were taken out.
void f_parameter_count(HANDLER_PARAMETERS) {
    result.set_real(double(std::max<size_t>(game_parameters().size(), 1) - 1));
}

void f_parameter_string(HANDLER_PARAMETERS) {
    const int n = int_arg(args, 0);
    const auto& parameters = game_parameters();
    result.set_string(n >= 0 && size_t(n) < parameters.size() ? parameters[size_t(n)]
                                                              : std::string());
}

void f_environment_get_variable(HANDLER_PARAMETERS) {
    const char* value = std::getenv(text_arg(args, 0).c_str());
    result.set_string(std::string(value ? value : ""));
}

void f_clipboard_has_text(HANDLER_PARAMETERS) {
    set_bool(result, platform::clipboard_has_text());
}
void f_clipboard_get_text(HANDLER_PARAMETERS) {
    result.set_string(platform::clipboard_text());
}
void f_clipboard_set_text(HANDLER_PARAMETERS) {
    platform::set_clipboard_text(text_arg(args, 0));
}

// -3 .. 3 from idle to real time. Only raising is asked of the platform: 1 above normal, 2
// and 3 high (a real-time class would let a game starve the desktop). Lower values run at
// normal priority.
void f_set_program_priority(HANDLER_PARAMETERS) {
    const int priority = int_arg(args, 0);
    platform::set_priority(priority >= 2 && priority <= 3 ? 2 : priority == 1 ? 1 : 0);
}

const RFunctionEntry kProgramFunctions[] = {
    {"execute_program", f_execute_program, 3},
    {"execute_shell", f_execute_shell, 2},
    {"parameter_count", f_parameter_count, 0},
    {"parameter_string", f_parameter_string, 1},
    {"environment_get_variable", f_environment_get_variable, 1},
    {"clipboard_has_text", f_clipboard_has_text, 0},
    {"clipboard_get_text", f_clipboard_get_text, 0},
    {"clipboard_set_text", f_clipboard_set_text, 1},
    {"set_program_priority", f_set_program_priority, 1},
};

} // namespace

void register_program_functions() {
    register_functions(kProgramFunctions);
}
