#include "runner/runtime/action_runner.h"

#include "runner/loading/stream.h"
#include "runner/runtime/instance_lists.h"
#include "runner/script/argument_variables.h"
#include "runner/script/error_reporting.h"
#include "runner/script/executor.h"
#include "runner/script/function_registry.h"
#include "runner/script/variables.h"

#include <array>
#include <cmath>
#include <string>

namespace {

// A function action passes at most this many values to its function.
constexpr int kMaxFunctionActionArguments = 7;
constexpr int32_t kLibraryInitVersion = 500;

// "Stop": past every list. Positions are indexes into the action list.
constexpr size_t kStop = static_cast<size_t>(-1);

bool command_pending() {
    return pending_command() != kNoPendingCommand;
}

// The value of argument i: the constant copied, or the expression executed and reported.
void argument_value(const CAction& a, int i, CInstance* self, CInstance* other, RValue& out) {
    if (CCode* code = a.m_argument_code[size_t(i)].get()) {
        out = RValue();
        execute_and_report(self, other, *code, out);
    } else {
        out = a.m_argument_values[size_t(i)];
    }
}

// Calls the function of a function action: a built-in, a script or an extension function.
void call_action_function(const CAction& a, CInstance* self, CInstance* other, RValue* args,
                          int argc, RValue& result) {
    int f = a.m_function;
    if (f < 0) return; // the name was not found at load: the action does nothing
    if (f < kScriptFunctionBase) {
        if (f < function_count()) function_entry(f).handler(self, other, argc, result, args);
        return;
    }
    if (f < kExtensionFunctionBase) {
        if (!script_call(f - kScriptFunctionBase, self, other, result, args, argc)) {
            action_error(compile_error_message(), false);
            clear_compile_error();
        }
        return;
    }
    const RExtensionHooks& h = extension_hooks();
    int index = f - kExtensionFunctionBase;
    if (h.secure_mode && h.secure_mode()) {
        action_error("In secure mode you cannot use extension packages.", false);
        return;
    }
    if (h.call_external && !(h.code && h.code(index))) h.call_external(index, argc, args, result);
}

// Runs a code action's program; true when its result counts as true (at least 0.5).
bool run_program(const CAction& a, CInstance* self, CInstance* other) {
    RValue result;
    if (a.m_program) execute_and_report(self, other, *a.m_program, result);
    return result.real() >= 0.5;
}

// run_program with the action's arguments in the argument variables, the caller's values put
// back afterwards.
bool run_program_with_arguments(const CAction& a, int count, CInstance* self, CInstance* other) {
    RValue* arguments = script_arguments();
    std::array<RValue, kMaxActionArguments> saved;
    for (int i = 0; i < count; ++i)
        saved[size_t(i)] = arguments[i];
    for (int i = 0; i < count; ++i)
        argument_value(a, i, self, other, arguments[i]);
    const bool answer = run_program(a, self, other);
    for (int i = 0; i < count; ++i)
        arguments[i] = std::move(saved[size_t(i)]);
    return answer;
}

// Executes one action for self and other; returns whether the result counts as true (at
// least 0.5), before any inversion.
bool execute_one(const CAction& a, CInstance* self, CInstance* other) {
    argument_relative() = a.m_may_be_relative && a.m_relative;
    int count = std::min(a.m_argument_count, kMaxActionArguments);
    if (a.m_execution == exec_function) {
        std::array<RValue, kMaxArguments> args;
        int argc = std::min(count, kMaxFunctionActionArguments);
        for (int i = 0; i < argc; ++i)
            argument_value(a, i, self, other, args[size_t(i)]);
        RValue result;
        call_action_function(a, self, other, args.data(), argc, result);
        return result.real() >= 0.5;
    }
    if (a.m_execution == exec_code) {
        const bool saved_relative = argument_relative();
        // Most code actions pass no arguments: then there is nothing of the caller's to keep.
        const bool answer = count == 0 ? run_program(a, self, other)
                                       : run_program_with_arguments(a, count, self, other);
        argument_relative() = saved_relative;
        return answer;
    }
    return false;
}

// Executes the action with its applies-to option. For a question on an object every instance
// must answer true (none at all counts as true); `not` inverts the combined answer.
bool execute_applied(const CAction& a, CInstance* self, CInstance* other) {
    int target = a.m_has_applies_to ? a.m_applies_to : kTargetSelf;
    bool answer = true;
    if (target == kTargetSelf) {
        answer = execute_one(a, self, other);
    } else if (target == kTargetOther) {
        answer = other && execute_one(a, other, self); // no other instance: nothing runs
    } else if (target >= 0) {
        // Every instance of the object's family, count taken at the start.
        const std::vector<CInstance*>& family = instance_lists().family_of(target);
        size_t n = family.size();
        for (size_t i = 0; i < n && i < family.size() && !command_pending(); ++i) {
            CInstance* inst = family[i];
            if (inst->m_destroyed) continue;
            if (!execute_one(a, inst, other) && a.m_is_question) {
                answer = false;
                break;
            }
        }
    }
    return answer != a.m_not;
}

size_t skip(const CActionList& list, size_t i);
size_t execute(const CActionList& list, size_t i, CInstance* self, CInstance* other);

// Skips from i to the end block matching a begin block before i; returns the position after it.
size_t skip_block(const CActionList& list, size_t i) {
    while (i < list.size() && list[i].m_kind != action_end_block)
        i = skip(list, i);
    return i < list.size() ? i + 1 : list.size();
}

size_t skip(const CActionList& list, size_t i) {
    if (i >= list.size()) return kStop;
    const CAction& a = list[i];
    if (a.m_kind == action_begin_block) return skip_block(list, i + 1);
    if (a.m_kind == action_repeat) return skip(list, i + 1);
    if (a.m_is_question) {
        size_t next = skip(list, i + 1);
        if (next < list.size() && list[next].m_kind == action_else) next = skip(list, next + 1);
        return next;
    }
    return i + 1;
}

size_t execute(const CActionList& list, size_t i, CInstance* self, CInstance* other) {
    if (i >= list.size() || command_pending()) return kStop;
    event_context().action = int32_t(i);
    const CAction& a = list[i];
    switch (a.m_kind) {
    case action_begin_block: {
        size_t p = i + 1;
        while (p < list.size() && list[p].m_kind != action_end_block) {
            p = execute(list, p, self, other);
            if (p == kStop) return kStop;
        }
        return p < list.size() ? p + 1 : list.size();
    }
    case action_repeat: {
        RValue count;
        if (a.m_argument_count > 0) argument_value(a, 0, self, other, count);
        double times = std::nearbyint(count.real());
        for (double t = 0; t < times; ++t)
            if (execute(list, i + 1, self, other) == kStop) return kStop;
        return skip(list, i + 1);
    }
    case action_exit:
        return kStop;
    default:
        break;
    }
    if (!a.m_is_question) {
        execute_applied(a, self, other);
        return i + 1;
    }
    bool answer = a.m_execution != exec_nothing && execute_applied(a, self, other);
    size_t p = answer ? execute(list, i + 1, self, other) : skip(list, i + 1);
    if (p == kStop) return kStop;
    if (p < list.size() && list[p].m_kind == action_else) {
        event_context().action = int32_t(p);
        p = answer ? skip(list, p + 1) : execute(list, p + 1, self, other);
    }
    return p;
}

} // namespace

bool execute_action_list(const CActionList& actions, CInstance* self, CInstance* other) {
    RActionListRun running; // what the actions delete stays alive until the list ends
    size_t i = 0;
    while (i < actions.size()) {
        i = execute(actions, i, self, other);
        if (i == kStop) return false;
    }
    return true;
}

bool load_library_init_code(CStream& stream) {
    runtime_state().library_init_code.clear();
    if (stream.read_int() != kLibraryInitVersion) return false;
    int32_t count = stream.read_int();
    if (count < 0) return false;
    for (int32_t i = 0; i < count; ++i)
        runtime_state().library_init_code.push_back(stream.read_string());
    return true;
}

void run_library_init_code() {
    for (const std::string& text : runtime_state().library_init_code) {
        if (text.empty()) continue;
        CCode code(text, false);
        clear_compile_error();
        if (!code.compile()) {
            std::string message = compile_error_message();
            clear_compile_error();
            error_routine("COMPILATION ERROR in library initialization code\r" + message, true);
            continue;
        }
        CInstance temporary; // blank, used as self and other
        RValue result;
        execute_and_report(&temporary, &temporary, code, result);
    }
}

void clear_library_init_code() {
    runtime_state().library_init_code.clear();
}
