/*
 * Registers the language's own built-in functions: running scripts, strings and files as code,
 * reading and writing global or self variables by name, and printing debug messages.
 * execute_string and execute_file both go through execute_text, which swaps the caller's arguments
 * out, compiles and executes the text, then swaps them back, so the text sees only its own
 * arguments. The variable_* functions fold one or two indexes into one flat index before the
 * global or instance get and set calls. Debug messages go to a replaceable hook that by default
 * prints a line on standard output.
 */
#include "runner/script/builtins_language.h"

#include "runner/script/argument_variables.h"
#include "runner/script/builtin_args.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/executor.h"
#include "runner/script/function_registry.h"
#include "runner/script/variables.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace {

// Flushed after every message so it shows at once even when stdout is buffered.
void print_line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Wiring, installed once at start-up (tests collect the lines); no game state.
DebugMessageHook g_debug_hook = print_line;

// --- running code ---

void f_script_execute(HANDLER_PARAMETERS) {
    // With no argument the result stays the real 0 and nothing is reported.
    if (argc < 1) return;
    int index = int_arg(args, 0);
    const RScriptHooks& h = script_hooks();
    // A negative index, a missing code hook or one that answers false all count as a script that
    // does not exist.
    if (index < 0 || !h.code || !h.code(index)) {
        action_error("Trying to execute non-existing script.", false);
        return;
    }
    // The script gets the arguments after the index; on failure the compile error is reported and
    // cleared, and the result becomes the string ERROR.
    if (!script_call(index, self, other, result, args + 1, argc - 1)) {
        action_error(compile_error_message(), false);
        clear_compile_error();
        result = RValue("ERROR");
    }
}

// Runs text as a program with the given values as argument0.. (the rest the real 0); the
// caller's arguments are restored afterwards.
void execute_text(CInstance* self, CInstance* other, const std::string& text, const char* prefix,
                  int argc, RValue* args, RValue& result) {
    // The current block is used in place: each slot is swapped into saved, leaving a default value
    // (the real 0), and the first argc slots take the given values by move.
    RValue* arguments = script_arguments();
    RValue saved[kScriptArgumentCount];
    for (int i = 0; i < kScriptArgumentCount; ++i) {
        std::swap(saved[i], arguments[i]);
        if (i < argc) arguments[i] = std::move(args[i]);
    }
    // Whether or not this compiles, the restoring loop below still runs; a compile error is
    // reported as the prefix, a carriage return, then the message.
    CCode code(text, false);
    if (code.compile()) {
        execute_and_report(self, other, code, result);
    } else {
        action_error(std::string(prefix) + "\r" + compile_error_message(), false);
        clear_compile_error();
    }
    // Whatever the executed text left in its arguments is discarded.
    for (int i = 0; i < kScriptArgumentCount; ++i)
        arguments[i] = std::move(saved[i]);
}

void f_execute_string(HANDLER_PARAMETERS) {
    if (argc < 1) return;
    execute_text(self, other, text_arg(args, 0), "COMPILATION ERROR in string to be executed",
                 argc - 1, args + 1, result);
}

// The file's lines, each followed by a carriage return; false when it cannot be read.
bool read_lines(const std::string& name, std::string& text) {
    // Binary mode keeps line endings as they are, so \r\n, \n and a lone \r each end one line:
    // "a\r\nb\nc" becomes "a\rb\rc\r". An empty file gives empty text and a final newline adds no
    // empty line.
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string raw = buffer.str();
    text.clear();
    size_t i = 0;
    while (i < raw.size()) {
        size_t e = raw.find_first_of("\r\n", i);
        if (e == std::string::npos) e = raw.size();
        text.append(raw, i, e - i).push_back('\r');
        if (e < raw.size() && raw[e] == '\r' && e + 1 < raw.size() && raw[e + 1] == '\n') ++e;
        i = e + 1;
    }
    return true;
}

void f_execute_file(HANDLER_PARAMETERS) {
    // file_arg turns backslashes into slashes before the file is opened.
    if (argc < 1) return;
    std::string text;
    if (!read_lines(file_arg(args, 0), text)) {
        action_error("Trying to execute non-existing file.", false);
        return;
    }
    execute_text(self, other, text, "COMPILATION ERROR in file to be executed", argc - 1, args + 1,
                 result);
}

// --- variable_* ---

// The combined index of the one or two index arguments from args[first] on; false after
// reporting an index outside 0..31999.
bool variable_index(const RValue* args, int first, int dimensions, int& index) {
    // Both indexes are checked even for one dimension, where b is 0; with two, [3, 5] gives 3 *
    // 32000 + 5 = 96005.
    int a = int_arg(args, first);
    int b = dimensions == 2 ? int_arg(args, first + 1) : 0;
    if (a < 0 || a >= kArrayDimension || b < 0 || b >= kArrayDimension) {
        action_error("Array index >= 32000", false);
        return false;
    }
    index = dimensions == 2 ? a * kArrayDimension + b : a;
    return true;
}

// A global or self variable read; a miss reads the real 0.
void read_variable(bool global, CInstance* self, const std::string& name, int index,
                   RValue& result) {
    // A miss resets the result to the real 0 even if the get call wrote into it.
    int id = variable_id(name);
    bool found = global ? global_get(id, index, result) : instance_get(self, id, index, result);
    if (!found) result = RValue();
}

void write_variable(bool global, CInstance* self, const std::string& name, int index,
                    const RValue& value) {
    int id = variable_id(name);
    if (global)
        global_set(id, index, value);
    else
        instance_set(self, id, index, value); // read-only built-ins are silently ignored
}

template <bool Global> void f_exists(HANDLER_PARAMETERS) {
    RValue tmp;
    // Only index 0 is looked at, into a scratch value; the answer is 1 or 0.
    int id = variable_id(text_arg(args, 0));
    set_bool(result, Global ? global_get(id, 0, tmp) : instance_get(self, id, 0, tmp));
}
template <bool Global> void f_get(HANDLER_PARAMETERS) {
    read_variable(Global, self, text_arg(args, 0), 0, result);
}
template <bool Global, int Dimensions> void f_array_get(HANDLER_PARAMETERS) {
    int index;
    if (variable_index(args, 1, Dimensions, index))
        read_variable(Global, self, text_arg(args, 0), index, result);
}
template <bool Global> void f_set(HANDLER_PARAMETERS) {
    write_variable(Global, self, text_arg(args, 0), 0, args[1]);
}
template <bool Global, int Dimensions> void f_array_set(HANDLER_PARAMETERS) {
    int index;
    // The value follows the indexes: args[2] for one dimension, args[3] for two.
    if (variable_index(args, 1, Dimensions, index))
        write_variable(Global, self, text_arg(args, 0), index, args[1 + Dimensions]);
}

// A real is printed as string() converts it: through that built-in, looked up once (the
// registry is complete before any code runs and never changes afterwards).
void f_show_debug_message(HANDLER_PARAMETERS) {
    // Looked up on the first call only; if string is not registered, a real's string field is
    // printed as it stands.
    static const int string_function = function_index("string");
    if (args[0].is_string() || string_function < 0) {
        g_debug_hook(args[0].str());
        return;
    }
    RValue text;
    // The string handler gets this call's arguments, so the real is its argument0, and it writes
    // the text into a fresh value.
    function_entry(string_function).handler(self, other, 1, text, args);
    g_debug_hook(text.str());
}

// argument_count is the number each function takes; the three code runners take any number.
const RFunctionEntry kFunctions[] = {
    {"script_execute", f_script_execute, kAnyArgumentCount},
    {"execute_string", f_execute_string, kAnyArgumentCount},
    {"execute_file", f_execute_file, kAnyArgumentCount},
    {"variable_global_exists", f_exists<true>, 1},
    {"variable_global_get", f_get<true>, 1},
    {"variable_global_array_get", f_array_get<true, 1>, 2},
    {"variable_global_array2_get", f_array_get<true, 2>, 3},
    {"variable_global_set", f_set<true>, 2},
    {"variable_global_array_set", f_array_set<true, 1>, 3},
    {"variable_global_array2_set", f_array_set<true, 2>, 4},
    {"variable_local_exists", f_exists<false>, 1},
    {"variable_local_get", f_get<false>, 1},
    {"variable_local_array_get", f_array_get<false, 1>, 2},
    {"variable_local_array2_get", f_array_get<false, 2>, 3},
    {"variable_local_set", f_set<false>, 2},
    {"variable_local_array_set", f_array_set<false, 1>, 3},
    {"variable_local_array2_set", f_array_set<false, 2>, 4},
    {"show_debug_message", f_show_debug_message, 1},
};

} // namespace

void register_code_functions() {
    register_functions(kFunctions);
}

void set_debug_message_hook(DebugMessageHook hook) {
    // A null hook restores the default printer, so g_debug_hook is never null.
    g_debug_hook = hook ? hook : print_line;
}

DebugMessageHook debug_message_hook() {
    return g_debug_hook;
}
