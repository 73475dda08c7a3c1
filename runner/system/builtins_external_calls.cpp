/*
 * Connects the external_* script functions to the outside-call layer. Each define variant turns
 * the script's type codes into a list of argument kinds and passes it to external_define, whose id
 * becomes the result. Every call variant forwards the id and the remaining arguments to
 * external_call. Each handler checks secure mode first, so nothing reaches the outside-call layer
 * while that mode is on. The define handlers set the result to -1 before any check, so every
 * refusal leaves -1.
 */
#include "runner/system/builtins_external_calls.h"

#include "runner/resources/included_files.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/system/external_calls.h"

#include <array>
#include <utility>

namespace {

using platform::OutsideKind;

// More arguments than this and the machine convention of the old platform had no room for
// pointers among them: such functions take reals only.
constexpr int kMaxArgumentsWithStrings = 4;
// external_define takes library, name, convention, result type and count before the types.
constexpr int kDefineLeadingArguments = 5;

OutsideKind kind_arg(const RValue* args, int i) {
    // Only the string type code maps to text. Every other value, including unknown codes, is
    // treated as a real.
    return int_arg(args, i) == kExternalTypeString ? OutsideKind::text : OutsideKind::real;
}

// Secure mode refuses every outside call: a game may not run code the player did not install.
bool refused_in_secure_mode() {
    // Returns false without any report when secure mode is off. Otherwise it reports and returns
    // true.
    if (!included_files_secure_mode()) return false;
    action_error("In secure mode you cannot use DLLs", false);
    return true;
}

void define(RValue* args, int convention, OutsideKind result, std::span<const OutsideKind> kinds,
            RValue& out) {
    const int id =
        external_define(string_arg(args, 0), string_arg(args, 1), convention, result, kinds);
    // A negative id is still stored as the result after the report, so the script sees the failure
    // value.
    if (id < 0) action_error("Error defining an external function.", false);
    out.set_real(id);
}

void f_external_define(HANDLER_PARAMETERS) {
    // The checks run in order: secure mode, argument count, the argument maximum, then the string
    // rule. Any failure leaves -1.
    result.set_real(-1);
    if (refused_in_secure_mode()) return;
    // The count sits at index 4, so two argument types need exactly 2 + 5 = 7 arguments. With
    // fewer than five arguments, count becomes -1 and is reported as the wrong number.
    const int count = argc >= kDefineLeadingArguments ? int_arg(args, 4) : -1;
    if (count < 0 || argc != count + kDefineLeadingArguments) {
        action_error("Wrong number of arguments to external_define()", false);
        return;
    }
    if (count > kMaxExternalArguments) {
        action_error("DLL functions can have at most 16 arguments", false);
        return;
    }
    // The array is sized for the maximum, but only the first count kinds are passed on through the
    // span.
    std::array<OutsideKind, kMaxExternalArguments> kinds{};
    bool any_string = false;
    for (int i = 0; i < count; ++i) {
        kinds[size_t(i)] = kind_arg(args, kDefineLeadingArguments + i);
        any_string |= kinds[size_t(i)] == OutsideKind::text;
    }
    // Five arguments including a string are refused, while four arguments may include strings.
    if (count > kMaxArgumentsWithStrings && any_string) {
        action_error("DLL functions with more than 4 arguments cannot have string arguments",
                     false);
        return;
    }
    define(args, int_arg(args, 2), kind_arg(args, 3), std::span(kinds.data(), size_t(count)),
           result);
}

// external_define0 .. external_define4: library, name, N argument types, result type.
template <int N> void f_external_define_typed(HANDLER_PARAMETERS) {
    // The types sit at indexes 2 to 1 + N and the result type at 2 + N, with convention 0. For N =
    // 2 that makes five arguments, matching external_define2's count in the table.
    result.set_real(-1);
    if (refused_in_secure_mode()) return;
    std::array<OutsideKind, N> kinds{};
    for (int i = 0; i < N; ++i)
        kinds[size_t(i)] = kind_arg(args, 2 + i);
    define(args, 0, kind_arg(args, 2 + N), kinds, result);
}

// external_define5 .. external_define8: library, name, result type; N real arguments.
template <int N> void f_external_define_reals(HANDLER_PARAMETERS) {
    // Every argument is a real, so only the result type is read, from index 2.
    result.set_real(-1);
    if (refused_in_secure_mode()) return;
    std::array<OutsideKind, N> kinds;
    kinds.fill(OutsideKind::real);
    define(args, 0, kind_arg(args, 2), kinds, result);
}

void f_external_call(HANDLER_PARAMETERS) {
    // With no id argument the handler returns without setting the result.
    if (refused_in_secure_mode() || argc < 1) return;
    // Skipping the first element leaves only the call's own arguments, and argc - 1 counts them.
    external_call(int_arg(args, 0), argc - 1, args + 1, result);
}

void f_external_free(HANDLER_PARAMETERS) {
    if (refused_in_secure_mode()) return;
    external_free(string_arg(args, 0));
}

// All the external_callN entries share one handler. Their fixed counts, N + 1 including the id,
// only fix the argument count the registry expects.
constexpr RFunctionEntry kExternalCallFunctions[] = {
    {"external_define", f_external_define, kAnyArgumentCount},
    {"external_call", f_external_call, kAnyArgumentCount},
    {"external_free", f_external_free, 1},
    {"external_define0", f_external_define_typed<0>, 3},
    {"external_define1", f_external_define_typed<1>, 4},
    {"external_define2", f_external_define_typed<2>, 5},
    {"external_define3", f_external_define_typed<3>, 6},
    {"external_define4", f_external_define_typed<4>, 7},
    {"external_define5", f_external_define_reals<5>, 3},
    {"external_define6", f_external_define_reals<6>, 3},
    {"external_define7", f_external_define_reals<7>, 3},
    {"external_define8", f_external_define_reals<8>, 3},
    {"external_call0", f_external_call, 1},
    {"external_call1", f_external_call, 2},
    {"external_call2", f_external_call, 3},
    {"external_call3", f_external_call, 4},
    {"external_call4", f_external_call, 5},
    {"external_call5", f_external_call, 6},
    {"external_call6", f_external_call, 7},
    {"external_call7", f_external_call, 8},
    {"external_call8", f_external_call, 9},
};

} // namespace

void register_external_call_functions() {
    // Adds every external_* entry to the function registry.
    register_functions(kExternalCallFunctions);
}
