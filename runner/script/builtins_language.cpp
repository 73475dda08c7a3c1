#include "runner/script/builtins_language.h"

#include "runner/script/argument_variables.h"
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

void print_line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

DebugMessageHook g_debug_hook = print_line;

// --- running code ---

void f_script_execute(CInstance* self, CInstance* other, int argc, RValue& result, RValue* args) {
    if (argc < 1) return;
    int index = round_to_int(args[0].real());
    const RScriptHooks& h = script_hooks();
    if (index < 0 || !h.code || !h.code(index)) {
        action_error("Trying to execute non-existing script.", false);
        return;
    }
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
    RValue* arguments = script_arguments();
    RValue saved[kScriptArgumentCount];
    for (int i = 0; i < kScriptArgumentCount; ++i) {
        std::swap(saved[i], arguments[i]);
        if (i < argc) arguments[i] = std::move(args[i]);
    }
    CCode code(text, false);
    if (code.compile()) {
        execute_and_report(self, other, code, result);
    } else {
        action_error(std::string(prefix) + "\r" + compile_error_message(), false);
        clear_compile_error();
    }
    for (int i = 0; i < kScriptArgumentCount; ++i)
        arguments[i] = std::move(saved[i]);
}

void f_execute_string(CInstance* self, CInstance* other, int argc, RValue& result, RValue* args) {
    if (argc < 1) return;
    execute_text(self, other, args[0].str(), "COMPILATION ERROR in string to be executed", argc - 1,
                 args + 1, result);
}

// The file's lines, each followed by a carriage return; false when it cannot be read.
bool read_lines(std::string name, std::string& text) {
    for (char& ch : name)
        if (ch == '\\') ch = '/'; // games written for Windows use either separator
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

void f_execute_file(CInstance* self, CInstance* other, int argc, RValue& result, RValue* args) {
    if (argc < 1) return;
    std::string text;
    if (!read_lines(args[0].str(), text)) {
        action_error("Trying to execute non-existing file.", false);
        return;
    }
    execute_text(self, other, text, "COMPILATION ERROR in file to be executed", argc - 1, args + 1,
                 result);
}

// --- variable_* ---

// The combined index of (i) or (i, j); false after reporting an index outside 0..31999.
bool variable_index(const RValue* i, const RValue* j, int& index) {
    int a = round_to_int(i->real());
    int b = j ? round_to_int(j->real()) : 0;
    if (a < 0 || a >= kArrayDimension || b < 0 || b >= kArrayDimension) {
        action_error("Array index >= 32000", false);
        return false;
    }
    index = j ? a * kArrayDimension + b : a;
    return true;
}

// A global or self variable read; a miss reads the real 0.
void read_variable(bool global, CInstance* self, const RValue& name, int index, RValue& result) {
    int id = variable_id(name.str());
    bool found = global ? global_get(id, index, result) : instance_get(self, id, index, result);
    if (!found) result = RValue();
}

void write_variable(bool global, CInstance* self, const RValue& name, int index,
                    const RValue& value) {
    int id = variable_id(name.str());
    if (global)
        global_set(id, index, value);
    else
        instance_set(self, id, index, value); // read-only built-ins are silently ignored
}

template <bool Global> void f_exists(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    RValue tmp;
    int id = variable_id(a[0].str());
    bool found = Global ? global_get(id, 0, tmp) : instance_get(self, id, 0, tmp);
    result.set_real(found ? 1 : 0);
}
template <bool Global> void f_get(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    read_variable(Global, self, a[0], 0, result);
}
template <bool Global>
void f_array_get(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    int index;
    if (variable_index(&a[1], nullptr, index)) read_variable(Global, self, a[0], index, result);
}
template <bool Global>
void f_array2_get(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    int index;
    if (variable_index(&a[1], &a[2], index)) read_variable(Global, self, a[0], index, result);
}
template <bool Global> void f_set(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    write_variable(Global, self, a[0], 0, a[1]);
}
template <bool Global> void f_array_set(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    int index;
    if (variable_index(&a[1], nullptr, index)) write_variable(Global, self, a[0], index, a[2]);
}
template <bool Global> void f_array2_set(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    int index;
    if (variable_index(&a[1], &a[2], index)) write_variable(Global, self, a[0], index, a[3]);
}

// A real is printed as string() converts it: through that built-in, looked up once.
void f_show_debug_message(CInstance* self, CInstance* other, int, RValue&, RValue* args) {
    static const int string_function = function_index("string");
    if (args[0].is_string() || string_function < 0) {
        g_debug_hook(args[0].str());
        return;
    }
    RValue text;
    function_entry(string_function).handler(self, other, 1, text, args);
    g_debug_hook(text.str());
}

const RFunctionEntry kFunctions[] = {
    {"script_execute", f_script_execute, kAnyArgumentCount},
    {"execute_string", f_execute_string, kAnyArgumentCount},
    {"execute_file", f_execute_file, kAnyArgumentCount},
    {"variable_global_exists", f_exists<true>, 1},
    {"variable_global_get", f_get<true>, 1},
    {"variable_global_array_get", f_array_get<true>, 2},
    {"variable_global_array2_get", f_array2_get<true>, 3},
    {"variable_global_set", f_set<true>, 2},
    {"variable_global_array_set", f_array_set<true>, 3},
    {"variable_global_array2_set", f_array2_set<true>, 4},
    {"variable_local_exists", f_exists<false>, 1},
    {"variable_local_get", f_get<false>, 1},
    {"variable_local_array_get", f_array_get<false>, 2},
    {"variable_local_array2_get", f_array2_get<false>, 3},
    {"variable_local_set", f_set<false>, 2},
    {"variable_local_array_set", f_array_set<false>, 3},
    {"variable_local_array2_set", f_array2_set<false>, 4},
    {"show_debug_message", f_show_debug_message, 1},
};

} // namespace

void register_code_functions() {
    register_functions(kFunctions);
}

void set_debug_message_hook(DebugMessageHook hook) {
    g_debug_hook = hook ? hook : print_line;
}
