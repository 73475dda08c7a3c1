/*
 * Shared parts of the action library: the hook table, calls to other built-ins by name, the
 * relative option and the comparison used by questions. BuiltinCall resolves its function index on
 * the first call and caches the result. A name that is not registered is cached as -1, so each
 * later call returns an empty value at once.
 */
#include "runner/runtime/action_library.h"

#include "runner/script/argument_variables.h"
#include "runner/script/instance.h"

#include <algorithm>
#include <array>

ActionHooks& action_hooks() {
    static ActionHooks hooks;
    return hooks;
}

RValue BuiltinCall::operator()(CInstance* self, CInstance* other, const RValue* args, int count) {
    if (m_index == -2) m_index = function_index(m_name);
    RValue result;
    if (m_index < 0) return result;
    std::array<RValue, kMaxArguments> values;
    // A negative count becomes 0 and extra arguments are dropped, so copy_n stays inside the fixed
    // array.
    count = std::clamp(count, 0, kMaxArguments);
    std::copy_n(args, count, values.begin());
    function_entry(m_index).handler(self, other, count, result, values.data());
    return result;
}

bool action_relative() {
    return argument_relative();
}

double relative_x(const CInstance* self, double x) {
    // Without an instance, x stays absolute even when the action is relative.
    return action_relative() && self ? self->m_x + x : x;
}

double relative_y(const CInstance* self, double y) {
    return action_relative() && self ? self->m_y + y : y;
}

double relative_value(double current, double value) {
    return action_relative() ? current + value : value;
}

bool compare_by_op(double a, double b, int op) {
    if (op == 1) return a < b;
    if (op == 2) return a > b;
    // Any op other than 1 or 2 tests equality; for example, compare_by_op(3, 3, 7) is true.
    return a == b;
}

void register_action_functions() {
    register_motion_actions();
    register_main_actions();
    register_control_actions();
    register_drawing_actions();
    register_other_actions();
}
