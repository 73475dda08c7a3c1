#include "runner/script/executor.h"

#include "runner/script/argument_variables.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/instance_lists.h"
#include "runner/script/operators.h"
#include "runner/script/script_state.h"
#include "runner/script/variables.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Limits

// Calls nest through the C++ stack (a script call runs the callee's tree inside the caller's
// evaluation). Rather than guess a depth, every call checks how much stack is left and fails
// cleanly while a reserve remains for the deepest tree a single code object may have.
uintptr_t compute_stack_limit() {
    pthread_attr_t attr;
    void* base = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    size_t reserve = std::max<size_t>(size / 4, size_t(1) << 20);
    if (size <= reserve) return 0;
    return reinterpret_cast<uintptr_t>(base) + reserve;
}

// Constant-initialised, so reading it costs no per-thread set-up check on every call.
constinit thread_local uintptr_t t_stack_limit = UINTPTR_MAX; // not yet computed

bool stack_exhausted() {
    if (t_stack_limit == UINTPTR_MAX) t_stack_limit = compute_stack_limit();
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < t_stack_limit;
}

// ---------------------------------------------------------------------------------------------
// Execution context

struct Context {
    CInstance* self;
    CInstance* other;
    CCode* code;
    RValue* result;
    RVariable* locals; // one per local slot of the code object; id -1 until first written
    std::unique_ptr<CVariableList> extra_locals; // locals reached through a computed target
};

// Locals of one execution: a few on the stack, more on the heap.
class LocalFrame {
  public:
    explicit LocalFrame(size_t n) {
        m_slots = n <= kInline ? m_inline : (m_heap = std::make_unique<RVariable[]>(n)).get();
        for (size_t i = 0; i < n; ++i)
            m_slots[i].id = -1;
    }
    RVariable* slots() { return m_slots; }

  private:
    static constexpr size_t kInline = 4;
    RVariable m_inline[kInline];
    std::unique_ptr<RVariable[]> m_heap;
    RVariable* m_slots;
};

bool fail(Context& c, int position, std::string_view message) {
    c.code->error(position, message);
    return false;
}

// Wiring installed by the runtime, not state.
void (*g_check_in_hook)() = nullptr;

// Out of line and cold: the loop turn only tests the attention word.
[[gnu::noinline, gnu::cold]] bool needs_attention(Context& c, int position) {
    std::atomic<int>& request = script_state().interrupt.value;
    if ((request.fetch_and(~kCheckIn) & kCheckIn) && g_check_in_hook) g_check_in_hook();
    if (request.load() & kStopGame) {
        end_stopped_game();
        return !fail(c, position, kGameStoppedMessage);
    }
    StepBudget& budget = script_state().step_budget;
    if (!budget.active) return false;
    if (budget.steps_left > 0) {
        --budget.steps_left;
        return false;
    }
    return !fail(c, position, "Step budget exhausted.");
}

bool out_of_steps(Context& c, int position) {
    if (script_state().interrupt.value.load(std::memory_order_relaxed) == kNoInterrupt) [[likely]]
        return false;
    return needs_attention(c, position);
}

bool eval(const RToken* n, Context& c, RValue& out);
const RValue* eval_ref(const RToken* n, Context& c, RValue& tmp);
int exec(const RToken* n, Context& c);
int exec_assign(const RToken* n, Context& c);
int eval_real(const RToken* n, Context& c, double& out);

// Runs a statement; the commonest kind is called straight from the statements that hold others.
[[gnu::always_inline]] inline int run(const RToken* s, Context& c) {
    return s->kind == NK_ASSIGN ? exec_assign(s, c) : exec(s, c);
}

// ---------------------------------------------------------------------------------------------
// Variables

RVariable* other_local_variable(Context& c, const RToken* n, bool create);

// The execution's local with this id; created when `create` is set. A node with a fixed
// local target names its slot; the rest goes out of line.
inline RVariable* local_variable(Context& c, const RToken* n, bool create) {
    if (n->access == VA_LOCAL) {
        RVariable& v = c.locals[n->slot];
        if (v.id >= 0) return &v;
    }
    return other_local_variable(c, n, create);
}

RVariable* other_local_variable(Context& c, const RToken* n, bool create) {
    int id = n->code;
    int slot = n->access == VA_LOCAL ? n->slot : c.code->local_slot_of(id);
    if (slot >= 0) {
        RVariable& v = c.locals[slot];
        if (v.id < 0) {
            if (!create) return nullptr;
            v.id = id;
        }
        return &v;
    }
    if (!c.extra_locals) {
        if (!create) return nullptr;
        c.extra_locals = std::make_unique<CVariableList>();
    }
    return create ? &c.extra_locals->ensure(id) : c.extra_locals->find(id);
}

// An element to write: the scalar and existing elements of the first row inline, the rest
// (growing the rows) through the variable's own accessor.
inline RValue& element_for_write(RVariable& v, int index) {
    if (index > 0 && index < kArrayDimension && !v.rows.empty() &&
        static_cast<size_t>(index) < v.rows[0].size())
        return v.rows[0][static_cast<size_t>(index)];
    return v.element_for_write(index);
}

// The list behind a target whose variables are plain storage (not a built-in handler and not
// a target of several instances); null otherwise.
inline CVariableList* plain_list(Context& c, int target, int id) {
    if (id < kUserVariableBase && target != kTargetGlobal) return nullptr;
    switch (target) {
    case kTargetUnqualified:
        if (is_declared_global(id)) return &global_variables();
        return &c.self->m_variables;
    case kTargetGlobal:
        return &global_variables();
    case kTargetSelf:
        return &c.self->m_variables;
    case kTargetOther:
        return &c.other->m_variables;
    default:
        return nullptr;
    }
}

// The stored scalar of an instance or global variable with a fixed target (unqualified, self,
// other or global; VA_UNQUALIFIED to VA_GLOBAL), or null for any other node and for a variable
// that does not exist yet.
inline const RValue* plain_scalar(const RToken* n, Context& c) {
    if (n->index_count != 0 || n->access < VA_UNQUALIFIED || n->access > VA_GLOBAL) return nullptr;
    CVariableList* list = plain_list(c, n->target, n->code);
    RVariable* v = list ? list->find(n->code, n->hint) : nullptr;
    return v ? &v->value : nullptr;
}

// The instance whose built-in variable id a fixed target names (self or other), or null.
inline CInstance* builtin_owner(Context& c, int target, int id) {
    if (id < 0 || id >= builtin_variable_count()) return nullptr;
    if (target == kTargetSelf || target == kTargetUnqualified) return c.self;
    return target == kTargetOther ? c.other : nullptr;
}

// A built-in variable of self or other without index, read through its handler into tmp; null
// for any other node and when the handler refuses (the general way then reports it).
inline const RValue* builtin_scalar(const RToken* n, Context& c, RValue& tmp) {
    if (n->index_count != 0 || n->access < VA_UNQUALIFIED || n->access > VA_OTHER) return nullptr;
    CInstance* inst = builtin_owner(c, n->target, n->code);
    return inst && builtin_variable(n->code).read(inst, 0, tmp) ? &tmp : nullptr;
}

bool dynamic_target(const RToken* n, Context& c, int& target);

inline bool variable_target(const RToken* n, Context& c, int& target) {
    if (n->access != VA_DYNAMIC) {
        target = n->target;
        return true;
    }
    return dynamic_target(n, c, target);
}

bool dynamic_target(const RToken* n, Context& c, int& target) {
    RValue tmp;
    const RToken* t = n->child(0);
    const RValue* v = eval_ref(t, c, tmp);
    if (!v) return false;
    if (!v->is_real()) return fail(c, t->position, "Wrong type of variable index");
    target = round_to_int(v->real());
    return true;
}

// An existing local scalar (a LEAF_LOCAL node), or null.
[[gnu::always_inline]] inline const RValue* local_scalar(const RToken* n, Context& c) {
    const RVariable& v = c.locals[n->slot];
    return v.id >= 0 ? &v.value : nullptr;
}

[[gnu::always_inline]] inline bool local_real(const RToken* n, Context& c, double& out) {
    const RVariable& v = c.locals[n->slot];
    if (v.id < 0 || !v.value.is_real()) return false;
    out = v.value.real();
    return true;
}

// A real constant or an existing local holding a real (a scalar leaf), read without a call;
// false leaves the node to eval_real.
[[gnu::always_inline]] inline bool scalar_real(const RToken* n, Context& c, double& out) {
    if (n->leaf == LEAF_LOCAL) return local_real(n, c, out);
    if (n->leaf != LEAF_REAL) return false;
    out = n->value.real();
    return true;
}

// A scalar leaf holding a real that rounds into 0 .. kArrayDimension - 1 (NaN fails too).
// In that range rounding needs no clamping.
[[gnu::always_inline]] inline bool small_index(const RToken* e, Context& c, int& i) {
    double d;
    if (!scalar_real(e, c, d) || !(d >= 0 && d < kArrayDimension - 0.5)) return false;
    i = static_cast<int>(round_half_even_below_2_51(d));
    return true;
}

bool general_array_index(const RToken* n, Context& c, int& index);

// The combined index of one or two index expressions that are constants or locals holding a
// real in range, read inline; false when any is something else (nothing is reported).
[[gnu::always_inline]] inline bool leaf_index(const RToken* n, Context& c, int& index) {
    if (n->index_count == 1) return small_index(n->second, c, index);
    int i, j;
    if (n->index_count != 2 || !small_index(n->second, c, i) || !small_index(n->child(2), c, j))
        return false;
    index = i * kArrayDimension + j;
    return true;
}

// The combined index of a variable node's index expressions. Leaf indexes are read inline;
// anything else (including every error) goes the general way, which may read them again.
[[gnu::always_inline]] inline bool array_index(const RToken* n, Context& c, int& index) {
    return leaf_index(n, c, index) || general_array_index(n, c, index);
}

// An existing element of an existing local array (a LEAF_ELEMENT node) when its indexes are
// in range; null otherwise.
[[gnu::always_inline]] inline RValue* local_element(const RToken* n, Context& c) {
    RVariable& v = c.locals[n->slot];
    int index;
    if (v.id < 0 || !leaf_index(n, c, index)) return nullptr;
    if (index < kArrayDimension) { // the first row, the common case
        if (index == 0) return &v.value;
        if (v.rows.empty() || static_cast<size_t>(index) >= v.rows[0].size()) return nullptr;
        return &v.rows[0][static_cast<size_t>(index)];
    }
    return const_cast<RValue*>(v.element(index));
}

// An instance or global variable (a LEAF_PLAIN node) holding a real; out of line, as its way
// to the list is longer than the other leaves'. The leaf kind has checked the node's shape.
[[gnu::noinline]] bool plain_real(const RToken* n, Context& c, double& out) {
    CVariableList* list;
    switch (n->access) {
    case VA_UNQUALIFIED:
        list = is_declared_global(n->code) ? &global_variables() : &c.self->m_variables;
        break;
    case VA_SELF:
        list = &c.self->m_variables;
        break;
    case VA_OTHER:
        list = &c.other->m_variables;
        break;
    default:
        list = &global_variables();
        break;
    }
    const RVariable* v = list->find(n->code, n->hint);
    if (!v || !v->value.is_real()) return false;
    out = v->value.real();
    return true;
}

// A built-in variable (a LEAF_BUILTIN node) holding a real, read through its handler; out of
// line like plain_real.
[[gnu::noinline]] bool builtin_real(const RToken* n, Context& c, double& out) {
    RValue tmp;
    const RValue* v = builtin_scalar(n, c, tmp);
    if (!v || !v->is_real()) return false;
    out = v->real();
    return true;
}

// Any leaf holding a real: a scalar leaf or an existing element of a local array with scalar
// leaves as indexes (a[i], g[i, j]); false leaves the node to eval_real.
[[gnu::always_inline]] inline bool leaf_real(const RToken* n, Context& c, double& out) {
    if (n->leaf == LEAF_NONE) return false; // operators and calls leave at once
    if (n->leaf == LEAF_LOCAL) return local_real(n, c, out);
    if (n->leaf == LEAF_REAL) {
        out = n->value.real();
        return true;
    }
    if (n->leaf == LEAF_ELEMENT) {
        const RValue* e = local_element(n, c);
        if (!e || !e->is_real()) return false;
        out = e->real();
        return true;
    }
    return n->leaf == LEAF_PLAIN ? plain_real(n, c, out) : builtin_real(n, c, out);
}

bool general_array_index(const RToken* n, Context& c, int& index) {
    index = 0;
    for (int k = 1; k <= n->index_count; ++k) {
        const RToken* e = n->child(static_cast<size_t>(k));
        double d;
        int fast = scalar_real(e, c, d) ? 1 : e->pure ? eval_real(e, c, d) : 0;
        if (fast < 0) return false;
        if (fast == 0) {
            RValue tmp;
            const RValue* v = eval_ref(e, c, tmp);
            if (!v) return false;
            if (!v->is_real()) return fail(c, e->position, "Wrong type of array index");
            d = v->real();
        }
        int i = round_to_int(d);
        if (i < 0) return fail(c, e->position, "Negative array index");
        if (i >= kArrayDimension) return fail(c, e->position, "Array index >= 32000");
        index = k == 1 ? i : index * kArrayDimension + i;
    }
    return true;
}

const RValue* instance_read(CInstance* inst, int id, int index, RValue& tmp) {
    if (id >= kUserVariableBase) return inst->m_variables.lookup(id, index);
    if (id < 0 || id >= builtin_variable_count()) return nullptr;
    return builtin_variable(id).read(inst, index, tmp) ? &tmp : nullptr;
}

// The stored value by target rules, or null when it cannot be read.
const RValue* read_at(const RToken* n, Context& c, int target, int index, RValue& tmp) {
    const int id = n->code;
    switch (target) {
    case kTargetLocal: {
        const RVariable* v = local_variable(c, n, false);
        return v ? v->element(index) : nullptr;
    }
    case kTargetNoone:
        return nullptr;
    case kTargetUnqualified:
        if (is_declared_global(id)) return global_variables().lookup(id, index);
        return instance_read(c.self, id, index, tmp);
    case kTargetGlobal:
        return global_variables().lookup(id, index);
    case kTargetOther:
        return instance_read(c.other, id, index, tmp);
    case kTargetSelf:
        return instance_read(c.self, id, index, tmp);
    default:
        return target_get(target, id, index, tmp) ? &tmp : nullptr;
    }
}

bool unknown_variable(Context& c, const RToken* n, int index, int position) {
    std::string message = "Unknown variable " + variable_name(n->code);
    if (index != 0) message += " or array index out of bounds";
    return fail(c, position, message);
}

// A miss reads the real 0 when uninitialised variables are 0, else it is an error.
const RValue* read_missing(Context& c, const RToken* n, int index, int position, RValue& tmp) {
    if (uninitialised_variables_are_zero()) {
        tmp = RValue();
        return &tmp;
    }
    unknown_variable(c, n, index, position);
    return nullptr;
}

// Reads a variable node: a pointer to the stored value when it is plain storage (valid until
// something writes a variable), else tmp.
const RValue* read_variable(const RToken* n, Context& c, RValue& tmp) {
    if (n->access == VA_LOCAL && n->index_count == 0) { // the hot case: a plain local
        const RVariable& v = c.locals[n->slot];
        if (v.id >= 0) return &v.value;
    } else if (n->access == VA_ARGUMENT) {
        return &script_arguments()[n->slot];
    }
    int target, index = 0;
    if (!variable_target(n, c, target)) return nullptr;
    if (n->index_count && !array_index(n, c, index)) return nullptr;
    const RValue* v;
    if (CVariableList* list = plain_list(c, target, n->code)) {
        const RVariable* found = list->find(n->code, n->hint);
        v = found ? found->element(index) : nullptr;
    } else {
        v = read_at(n, c, target, index, tmp);
    }
    return v ? v : read_missing(c, n, index, n->position, tmp);
}

bool store_at(const RToken* n, Context& c, int target, int index, const RValue& value) {
    const int id = n->code;
    switch (target) {
    case kTargetLocal:
        local_variable(c, n, true)->element_for_write(index) = value;
        return true;
    case kTargetUnqualified:
        if (is_declared_global(id)) {
            global_set(id, index, value);
            return true;
        }
        return instance_set(c.self, id, index, value);
    case kTargetGlobal:
        global_set(id, index, value);
        return true;
    case kTargetOther:
        return instance_set(c.other, id, index, value);
    case kTargetSelf:
        return instance_set(c.self, id, index, value);
    case kTargetNoone:
        return false;
    default:
        return target_set(target, id, index, value);
    }
}

int compound_operator(int assignment) {
    switch (assignment) {
    case TK_PLUS_ASSIGN:
        return TK_PLUS;
    case TK_MINUS_ASSIGN:
        return TK_MINUS;
    case TK_TIMES_ASSIGN:
        return TK_TIMES;
    case TK_DIVIDE_ASSIGN:
        return TK_DIVIDE;
    case TK_OR_ASSIGN:
        return TK_BIT_OR;
    case TK_AND_ASSIGN:
        return TK_BIT_AND;
    case TK_XOR_ASSIGN:
        return TK_BIT_XOR;
    default:
        return 0;
    }
}

// Applies a compound operator to the stored value in place (unchanged on failure).
bool apply_compound(Context& c, int position, int op, RValue& current, const RValue& value) {
    double d;
    if (current.is_real() && value.is_real() && binary_reals(op, current.real(), value.real(), d)) {
        current.set_real(d);
        return true;
    }
    return binary_operation(*c.code, position, op, current, value);
}

// The hot case of an assignment: a real computed from a pure expression into a local. False
// (0) when the general path must do it (a string, a zero divisor, a compound operator on a
// missing element); pure values may be evaluated again there. 1 when done, -1 on an error.
int assign_local_real(const RToken* a, Context& c, int op, int index) {
    const RToken* n = a->first;
    double d;
    if (!leaf_real(a->second, c, d)) {
        int k = eval_real(a->second, c, d);
        if (k != 1) return k;
    }
    RVariable* local = local_variable(c, n, !op);
    if (!local) return 0;
    RValue* dst =
        op ? const_cast<RValue*>(local->element(index)) : &element_for_write(*local, index);
    if (!dst) return 0;
    if (!op) {
        *dst = RValue(d); // a fresh real carries no text
    } else {
        double result;
        if (!dst->is_real() || !binary_reals(op, dst->real(), d, result)) return 0;
        dst->set_real(result);
    }
    *c.result = *dst;
    return 1;
}

// The hottest statement: an existing local scalar, or an existing element at leaf indexes,
// gets a leaf holding a real (i = j, a[i] = 0, g[i, j] += k). False leaves the statement to
// assign, unchanged: leaves have no side effects, so it reads them again.
[[gnu::always_inline]] inline bool assign_leaf(const RToken* a, Context& c) {
    const RToken* n = a->first;
    RValue* dst;
    if (n->leaf == LEAF_LOCAL) {
        RVariable& v = c.locals[n->slot];
        if (v.id < 0) return false;
        dst = &v.value;
    } else if (n->leaf != LEAF_ELEMENT || !(dst = local_element(n, c))) {
        return false;
    }
    double d; // constants and locals are the usual values: asked for first
    if (!scalar_real(a->second, c, d) && !leaf_real(a->second, c, d)) return false;
    if (a->code == TK_ASSIGN) {
        dst->reset_real(d);
    } else {
        double r;
        if (!dst->is_real() || !binary_reals(compound_operator(a->code), dst->real(), d, r))
            return false;
        dst->set_real(r);
    }
    *c.result = *dst;
    return true;
}

// The same for instance and global variables: a real computed from a pure value into plain
// storage (same results as assign_local_real).
// The list is chosen first: evaluating a pure value cannot change which it is.
int assign_plain_real(const RToken* a, Context& c, int target, int op, int index) {
    const int id = a->first->code;
    CVariableList* list = plain_list(c, target, id);
    if (!list) return 0;
    double d;
    if (!leaf_real(a->second, c, d)) {
        int k = eval_real(a->second, c, d);
        if (k != 1) return k;
    }
    RVariable* v = list->find(id, a->first->hint);
    if (!op) {
        RValue& dst = (v ? *v : list->ensure(id)).element_for_write(index);
        dst.reset_real(d);
        *c.result = dst;
        return 1;
    }
    RValue* dst = v ? const_cast<RValue*>(v->element(index)) : nullptr;
    double result;
    if (!dst || !dst->is_real() || !binary_reals(op, dst->real(), d, result)) return 0;
    dst->set_real(result);
    *c.result = *dst;
    return 1;
}

// The same for a built-in variable of self or other (x += 1, speed = 4), through its handlers.
int assign_builtin_real(const RToken* a, Context& c, int target, int op, int index) {
    const int id = a->first->code;
    CInstance* inst = builtin_owner(c, target, id);
    if (!inst) return 0;
    const RBuiltInVariable& var = builtin_variable(id);
    if (!var.writable || !var.write) return 0;
    double d;
    if (!leaf_real(a->second, c, d)) {
        int k = eval_real(a->second, c, d);
        if (k != 1) return k;
    }
    if (op) {
        RValue current;
        if (!var.read || !var.read(inst, index, current) || !current.is_real() ||
            !binary_reals(op, current.real(), d, d))
            return 0;
    }
    RValue value(d);
    if (!var.write(inst, index, value)) return 0; // the general path reports it
    *c.result = std::move(value);
    return 1;
}

// argumentN through self, other or unqualified.
[[gnu::noinline]] bool assign_argument(const RToken* a, Context& c, int op) {
    RValue value;
    if (!eval(a->second, c, value)) return false;
    RValue& arg = script_arguments()[a->first->slot];
    if (op && !apply_compound(c, a->position, op, arg, value)) return false;
    if (!op) arg = std::move(value);
    *c.result = arg;
    return true;
}

bool assign_general(const RToken* a, Context& c, int op, int target, int index);

// assignment -> variable op value: target and index first, then the value, then the store.
// Reals from pure values take the short paths; the rest is assign_general.
[[gnu::noinline]] bool assign(const RToken* a, Context& c) {
    const RToken* n = a->first;
    const int op = compound_operator(a->code);
    if (n->access == VA_ARGUMENT) return assign_argument(a, c, op);
    int target, index = 0;
    if (!variable_target(n, c, target)) return false;
    if (n->index_count && !array_index(n, c, index)) return false;
    if (a->second->pure) {
        int done = target == kTargetLocal ? assign_local_real(a, c, op, index)
                   : n->code < kUserVariableBase && target != kTargetGlobal
                       ? assign_builtin_real(a, c, target, op, index)
                       : assign_plain_real(a, c, target, op, index);
        if (done != 0) return done == 1;
    }
    return assign_general(a, c, op, target, index);
}

[[gnu::noinline]] bool assign_general(const RToken* a, Context& c, int op, int target, int index) {
    const RToken* n = a->first;
    RValue value;
    if (!eval(a->second, c, value)) return false;

    RVariable* local = nullptr;
    CVariableList* list = nullptr;
    if (target == kTargetLocal)
        local = local_variable(c, n, op == 0);
    else
        list = plain_list(c, target, n->code);
    if (local || list) { // plain storage: write in place
        if (!op) {
            RVariable& v = local ? *local : list->ensure(n->code);
            RValue& dst = v.element_for_write(index);
            dst = std::move(value);
            *c.result = dst;
            return true;
        }
        RVariable* v = local ? local : list->find(n->code);
        const RValue* found = v ? v->element(index) : nullptr;
        if (!found) {
            if (!uninitialised_variables_are_zero())
                return unknown_variable(c, n, index, a->position);
            if (!v) v = local ? local_variable(c, n, true) : &list->ensure(n->code);
        }
        RValue& dst = v->element_for_write(index);
        if (!apply_compound(c, a->position, op, dst, value)) return false;
        *c.result = dst;
        return true;
    }
    if (target == kTargetLocal) { // compound on a local never written
        if (!uninitialised_variables_are_zero()) return unknown_variable(c, n, index, a->position);
        local = local_variable(c, n, true);
        RValue& dst = local->element_for_write(index);
        if (!apply_compound(c, a->position, op, dst, value)) return false;
        *c.result = dst;
        return true;
    }
    if (op) {
        RValue tmp;
        const RValue* cur = read_at(n, c, target, index, tmp);
        if (!cur && !(cur = read_missing(c, n, index, a->position, tmp))) return false;
        RValue current = *cur;
        if (!apply_compound(c, a->position, op, current, value)) return false;
        value = std::move(current);
    }
    if (!store_at(n, c, target, index, value))
        return fail(c, a->position, "Cannot assign to the variable");
    *c.result = std::move(value);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Calls

bool call_code(CCode& code, const std::string& prefix, CInstance* self, CInstance* other,
               RValue& result, RValue* args, int count) {
    RValue* arguments = script_arguments();
    RValue saved[kScriptArgumentCount];
    for (int i = 0; i < kScriptArgumentCount; ++i) {
        std::swap(saved[i], arguments[i]); // leaves the real 0 behind
        if (i < count) arguments[i] = std::move(args[i]);
    }
    bool ok = execute_code(self, other, code, result);
    if (!ok) prefix_compile_error(prefix);
    for (int i = 0; i < kScriptArgumentCount; ++i)
        arguments[i] = std::move(saved[i]);
    return ok;
}

bool call_extension(const RToken* n, Context& c, RValue& out, RValue* args, int argc) {
    const RExtensionHooks& h = extension_hooks();
    int index = n->code - kExtensionFunctionBase;
    if (h.secure_mode && h.secure_mode())
        return fail(c, n->position, "In secure mode you cannot use extension packages.");
    CCode* code = h.code ? h.code(index) : nullptr;
    if (code) {
        std::string prefix = "In extension function " + (h.name ? h.name(index) : "") + ":\r";
        return call_code(*code, prefix, c.self, c.other, out, args, argc);
    }
    if (h.call_external) h.call_external(index, argc, args, out);
    return true;
}

// Argument slots of calls in progress, a block of sixteen per nesting level, reused so that a
// call neither builds nor destroys sixteen values. Blocks are kept fresh (every slot the real
// 0, as handlers may look past the arguments they were given): a call clears the slots it used
// when it ends. Process-wide like the script arguments: scripts run on one thread. Scratch
// memory rather than state: between calls every block holds only zeros, so there is nothing
// here for ScriptState::reset() to undo.
class ArgumentFrame {
  public:
    explicit ArgumentFrame(int used) : m_used(used) {
        if (s_depth == s_blocks.size()) s_blocks.push_back(std::make_unique<Block>());
        m_args = s_blocks[s_depth++]->data();
    }
    ~ArgumentFrame() {
        for (int i = 0; i < m_used; ++i)
            m_args[i].reset_real(0);
        --s_depth;
    }
    ArgumentFrame(const ArgumentFrame&) = delete;
    ArgumentFrame& operator=(const ArgumentFrame&) = delete;
    RValue* args() { return m_args; }

  private:
    using Block = std::array<RValue, kMaxArguments>;
    static inline std::vector<std::unique_ptr<Block>> s_blocks;
    static inline size_t s_depth = 0;
    RValue* m_args;
    int m_used;
};

// call -> function(arguments); a script called as a statement writes the code's own result
// slot, so a script that writes nothing leaves it as it was.
[[gnu::noinline]] bool call_code_function(const RToken* n, Context& c, RValue& out, bool statement,
                                          RValue* args, int argc) {
    if (!statement) out = RValue();
    const int f = n->code;
    if (f < kExtensionFunctionBase)
        return script_call(f - kScriptFunctionBase, c.self, c.other, out, args, argc);
    return call_extension(n, c, out, args, argc);
}

bool call(const RToken* n, Context& c, RValue& out, bool statement) {
    if (out_of_steps(c, n->position)) return false;
    if (stack_exhausted()) return fail(c, n->position, "Calls nested too deeply.");
    const int argc = n->count();
    ArgumentFrame frame(argc);
    RValue* args = frame.args();
    for (int i = 0; i < argc; ++i) {
        const RToken* e = n->child(static_cast<size_t>(i));
        const RValue* local = e->leaf == LEAF_LOCAL ? local_scalar(e, c) : nullptr;
        if (local)
            args[i] = *local;
        else if (!eval(e, c, args[i]))
            return false;
    }
    if (n->code >= kScriptFunctionBase) return call_code_function(n, c, out, statement, args, argc);
    out = RValue();
    n->handler(c.self, c.other, argc, out, args); // the compiler looked it up
    return true;
}

// ---------------------------------------------------------------------------------------------
// Expressions

// A variable node as a real (see eval_real): locals and plain scalars read in place, anything
// else through read_variable.
[[gnu::noinline]] int eval_real_read(const RToken* n, Context& c, double& out) {
    RValue tmp;
    const RValue* v = builtin_scalar(n, c, tmp);
    if (!v) v = read_variable(n, c, tmp);
    if (!v) return -1;
    if (!v->is_real()) return 0;
    out = v->real();
    return 1;
}

[[gnu::noinline]] int eval_real_variable(const RToken* n, Context& c, double& out) {
    const RValue* v;
    if (n->access == VA_LOCAL) {
        int index = 0;
        if (n->index_count && !array_index(n, c, index)) return -1;
        const RVariable& local = c.locals[n->slot];
        v = local.id >= 0 ? local.element(index) : nullptr;
    } else {
        v = plain_scalar(n, c);
    }
    if (!v) return eval_real_read(n, c, out);
    if (!v->is_real()) return 0;
    out = v->real();
    return 1;
}

[[gnu::noinline]] int eval_real_unary(const RToken* n, Context& c, double& out) {
    int r = eval_real(n->first, c, out);
    if (r != 1) return r;
    switch (n->code) {
    case TK_NOT:
        out = out < 0.5 ? 1.0 : 0.0;
        break;
    case TK_MINUS:
        out = -out;
        break;
    case TK_BIT_NOT:
        out = static_cast<double>(~round_to_int64(out));
        break;
    default:
        break;
    }
    return 1;
}

// Evaluates a pure subtree as long as every value in it is a real: 1 with the result, 0 when
// a string (or a zero divisor) turns up and the general path must redo it, -1 on an error.
// Pure subtrees have no side effects, so redoing them is safe.
// The kinds are sparse numbers: the common ones are tested first rather than searched for.
int eval_real(const RToken* n, Context& c, double& out) {
    if (n->kind == NK_BINARY) {
        double l, r;
        if (!leaf_real(n->first, c, l)) {
            int k = eval_real(n->first, c, l);
            if (k != 1) return k;
        }
        if (!leaf_real(n->second, c, r)) {
            int k = eval_real(n->second, c, r);
            if (k != 1) return k;
        }
        return binary_reals(n->code, l, r, out) ? 1 : 0;
    }
    if (n->kind == NK_VARIABLE || n->kind == NK_FIXED_VARIABLE)
        return eval_real_variable(n, c, out);
    if (n->kind == NK_CONSTANT) {
        if (!n->value.is_real()) return 0;
        out = n->value.real();
        return 1;
    }
    return n->kind == NK_UNARY ? eval_real_unary(n, c, out) : 0;
}

const RValue* eval_ref(const RToken* n, Context& c, RValue& tmp) {
    if (n->leaf == LEAF_LOCAL)
        if (const RValue* v = local_scalar(n, c)) return v;
    switch (n->kind) {
    case NK_CONSTANT:
        return &n->value;
    case NK_VARIABLE:
    case NK_FIXED_VARIABLE:
        return read_variable(n, c, tmp);
    default:
        return eval(n, c, tmp) ? &tmp : nullptr;
    }
}

[[gnu::noinline]] bool eval_variable(const RToken* n, Context& c, RValue& out) {
    const RValue* v = read_variable(n, c, out);
    if (!v) return false;
    if (v != &out) out = *v;
    return true;
}

[[gnu::noinline]] bool eval_unary(const RToken* n, Context& c, RValue& out) {
    const RToken* e = n->first;
    if (!eval(e, c, out)) return false;
    return unary_operation(*c.code, e->position, n->code, out);
}

[[gnu::noinline]] bool eval_binary(const RToken* n, Context& c, RValue& out) {
    if (n->pure) {
        double d;
        int k = eval_real(n, c, d);
        if (k == 1) {
            out.set_real(d);
            return true;
        }
        if (k < 0) return false;
    }
    const RToken* left = n->first;
    const RToken* right = n->second;
    RValue tl, tr;
    const RValue* l = eval_ref(left, c, tl);
    if (!l) return false;
    // A call on the right may write the variable that l points into: copy it first.
    if (!right->pure && l != &tl) {
        tl = *l;
        l = &tl;
    }
    const RValue* r = eval_ref(right, c, tr);
    if (!r) return false;
    double d;
    if (l->is_real() && r->is_real() && binary_reals(n->code, l->real(), r->real(), d)) {
        out.set_real(d);
        return true;
    }
    if (l == &tl)
        out = std::move(tl);
    else
        out = *l;
    return binary_operation(*c.code, right->position, n->code, out, *r);
}

// Dispatch, with the leaves inline; every other kind has its own routine so that evaluating
// a leaf or a call costs no saved registers.
bool eval(const RToken* n, Context& c, RValue& out) {
    if (n->leaf == LEAF_LOCAL) {
        if (const RValue* v = local_scalar(n, c)) {
            out = *v;
            return true;
        }
    }
    switch (n->kind) {
    case NK_CONSTANT:
        out = n->value;
        return true;
    case NK_VARIABLE:
    case NK_FIXED_VARIABLE:
        return eval_variable(n, c, out);
    case NK_CALL:
        return call(n, c, out, false);
    case NK_UNARY:
        return eval_unary(n, c, out);
    case NK_BINARY:
        return eval_binary(n, c, out);
    default:
        return fail(c, n->position, "(Sub-)expression expected.");
    }
}

// ---------------------------------------------------------------------------------------------
// Statements

bool general_condition(const RToken* e, Context& c, const char* message, double& value);

// Evaluates a condition; false (after reporting `message`) when it is a string. A leaf, or
// two leaves and an operator, are decided inline.
[[gnu::always_inline]] inline bool condition(const RToken* e, Context& c, const char* message,
                                             double& value) {
    double l, r;
    if (e->kind == NK_BINARY) {
        if (leaf_real(e->first, c, l) && leaf_real(e->second, c, r) &&
            binary_reals(e->code, l, r, value))
            return true;
    } else if (leaf_real(e, c, value)) {
        return true;
    }
    return general_condition(e, c, message, value);
}

bool general_condition(const RToken* e, Context& c, const char* message, double& value) {
    if (e->pure) {
        int k = eval_real(e, c, value);
        if (k != 0) return k == 1;
    }
    RValue tmp;
    const RValue* v = eval_ref(e, c, tmp);
    if (!v) return false;
    if (!v->is_real()) return fail(c, e->position, message);
    value = v->real();
    return true;
}

// Runs a statement with a temporary result slot (the initial and step statements of `for`).
int exec_with_slot(const RToken* s, Context& c, RValue& slot) {
    RValue* saved = c.result;
    c.result = &slot;
    int r = exec(s, c);
    c.result = saved;
    return r;
}

// The usual step of a `for` loop, a local scalar holding a real moved by a leaf (i += 1,
// j -= k), done inline; false leaves it to exec_with_slot. Nothing reads the result slot of
// a step, so it is not written.
inline bool simple_step(const RToken* s, Context& c) {
    if (s->kind != NK_ASSIGN) return false;
    if (s->code != TK_PLUS_ASSIGN && s->code != TK_MINUS_ASSIGN) return false;
    const RToken* n = s->first;
    double d;
    if (n->leaf != LEAF_LOCAL || !leaf_real(s->second, c, d)) return false;
    RVariable& v = c.locals[n->slot];
    if (v.id < 0 || !v.value.is_real()) return false;
    v.value.set_real(s->code == TK_PLUS_ASSIGN ? v.value.real() + d : v.value.real() - d);
    return true;
}

// The instances a `with` statement visits for target t, looked up afresh on every turn
// because the body may change the lists.
const std::vector<CInstance*>& with_list(int t) {
    const CInstanceLists& lists = instance_lists();
    return t == kTargetAll ? lists.active : lists.family_of(t);
}

int with_body(const RToken* body, Context& c, CInstance* self, CInstance* other) {
    CInstance* saved_self = c.self;
    CInstance* saved_other = c.other;
    c.self = self;
    c.other = other;
    int r = run(body, c);
    c.self = saved_self;
    c.other = saved_other;
    return r;
}

[[gnu::noinline]] int exec_with(const RToken* n, Context& c) {
    RValue tmp;
    const RToken* e = n->child(0);
    const RValue* v = eval_ref(e, c, tmp);
    if (!v) return kStatementError;
    if (!v->is_real()) return fail(c, e->position, "Object id expected"), kStatementError;
    const int t = round_to_int(v->real());
    const RToken* body = n->child(1);
    CInstance* single = nullptr;
    switch (t) {
    case kTargetSelf:
    case kTargetUnqualified:
        single = c.self;
        break;
    case kTargetOther:
        single = c.other;
        break;
    case kTargetNoone:
        return kStatementNormal;
    case kTargetGlobal:
        return fail(c, e->position, "Cannot use global in with statement."), kStatementError;
    case kTargetLocal:
        return fail(c, e->position, "Cannot use local in with statement."), kStatementError;
    default:
        if (t >= kFirstInstanceId) {
            single = find_instance(t, true);
            if (!single) return kStatementNormal;
        }
    }
    if (single) {
        int r = with_body(body, c, single, c.self);
        return r == kStatementBreak || r == kStatementContinue ? kStatementNormal : r;
    }
    const size_t count = with_list(t).size();
    for (size_t i = 0; i < count; ++i) {
        const std::vector<CInstance*>& list = with_list(t);
        if (i >= list.size()) break;
        CInstance* inst = list[i];
        if (inst->m_destroyed) continue;
        if (out_of_steps(c, n->position)) return kStatementError;
        int r = with_body(body, c, inst, c.self);
        if (r == kStatementBreak) return kStatementNormal;
        if (r == kStatementError || r == kStatementExit) return r;
    }
    return kStatementNormal;
}

[[gnu::noinline]] int exec_switch(const RToken* n, Context& c) {
    RValue value;
    if (!eval(n->child(0), c, value)) return kStatementError;
    const int count = n->count();
    int selected = -1;
    for (int i = 1; i < count && selected < 0; ++i) {
        const RToken* s = n->child(static_cast<size_t>(i));
        if (s->kind == NK_DEFAULT) {
            selected = i;
        } else if (s->kind == NK_CASE) {
            RValue tmp;
            const RValue* v = eval_ref(s->child(0), c, tmp);
            if (!v) return kStatementError;
            bool match = v->is_real() ? value.is_real() && v->real() == value.real()
                                      : value.is_string() && v->str() == value.str();
            if (match) selected = i;
        }
    }
    if (selected < 0) return kStatementNormal;
    for (int i = selected + 1; i < count; ++i) {
        const RToken* s = n->child(static_cast<size_t>(i));
        if (s->kind == NK_CASE || s->kind == NK_DEFAULT) continue;
        int r = exec(s, c);
        if (r == kStatementBreak) return kStatementNormal;
        if (r != kStatementNormal) return r;
    }
    return kStatementNormal;
}

// Loop control shared by every loop: 0 and continue go on, break ends the loop normally,
// error and exit end it with their result. Returns true when the loop must stop.
bool loop_ends(int r, int& result) {
    if (r == kStatementNormal || r == kStatementContinue) return false;
    result = r == kStatementBreak ? kStatementNormal : r;
    return true;
}

[[gnu::noinline]] int exec_assign(const RToken* n, Context& c) {
    return assign_leaf(n, c) || assign(n, c) ? kStatementNormal : kStatementError;
}

[[gnu::noinline]] int exec_block(const RToken* n, Context& c) {
    for (const auto& s : n->children) {
        int r = run(s.get(), c);
        if (r != kStatementNormal) return r;
    }
    return kStatementNormal;
}

[[gnu::noinline]] int exec_if(const RToken* n, Context& c) {
    double v;
    if (!condition(n->first, c, "Expression expected", v)) return kStatementError;
    if (v > 0.5) return run(n->second, c);
    return n->count() > 2 ? run(n->child(2), c) : kStatementNormal;
}

[[gnu::noinline]] int exec_while(const RToken* n, Context& c) {
    int result;
    for (;;) {
        double v;
        if (out_of_steps(c, n->position)) return kStatementError;
        if (!condition(n->first, c, "Boolean expression expected", v)) return kStatementError;
        if (v < 0.5) return kStatementNormal;
        if (loop_ends(run(n->second, c), result)) return result;
    }
}

[[gnu::noinline]] int exec_do(const RToken* n, Context& c) {
    int result;
    for (;;) {
        double v;
        if (out_of_steps(c, n->position)) return kStatementError;
        if (loop_ends(run(n->first, c), result)) return result;
        if (!condition(n->second, c, "Boolean expression expected", v)) return kStatementError;
        if (v >= 0.5) return kStatementNormal;
    }
}

// The counting loop, `for (...; i < limit; i += step)`: a local compared with a scalar leaf,
// a local moved by a scalar leaf. The shape is checked once per loop, so a turn only checks
// values; any surprise (a string, a local not yet written, a zero divisor) hands that part of
// the turn to the general routines, which report what is wrong.
bool counting_shape(const RToken* test, const RToken* step) {
    return test->kind == NK_BINARY && test->first->leaf == LEAF_LOCAL &&
           is_scalar_leaf(test->second) && step->kind == NK_ASSIGN &&
           (step->code == TK_PLUS_ASSIGN || step->code == TK_MINUS_ASSIGN) &&
           step->first->leaf == LEAF_LOCAL && is_scalar_leaf(step->second);
}

// A counting loop whose body cannot change its counter, limit or step (RToken::fixed_count),
// once they hold reals: only the step writes the counter, so it stays a real, and the limit
// and step keep the values read at the start.
template <int Op>
int exec_fixed_count(const RToken* n, Context& c, RValue& counter, double bound, double by) {
    const RToken* body = n->child(3);
    int result;
    for (;;) {
        double v;
        if (out_of_steps(c, n->position)) return kStatementError;
        binary_reals(Op, counter.real(), bound, v); // a comparison of reals always succeeds
        if (v < 0.5) return kStatementNormal;
        if (loop_ends(run(body, c), result)) return result;
        counter.set_real(counter.real() + by);
    }
}

// Op is the test's operator when fixed here (the usual comparisons, which then compile to one
// instruction), 0 for any operator.
template <int Op>
[[gnu::noinline]] int exec_counting_for(const RToken* n, Context& c, RValue& slot) {
    const RToken* test = n->second;
    const RToken* step = n->child(2);
    const RToken* body = n->child(3);
    const RVariable& counter = c.locals[test->first->slot];
    RVariable& moved = c.locals[step->first->slot];
    const RToken* limit = test->second;
    const RToken* by = step->second;
    const int op = Op ? Op : test->code;
    const double sign = step->code == TK_PLUS_ASSIGN ? 1.0 : -1.0; // a - d is a + (-d) exactly
    if constexpr (Op != 0) {
        double bound, d;
        if (n->fixed_count && counter.id >= 0 && counter.value.is_real() &&
            scalar_real(limit, c, bound) && scalar_real(by, c, d))
            return exec_fixed_count<Op>(n, c, moved.value, bound, sign * d);
    }
    int result;
    for (;;) {
        double v, bound, d;
        if (out_of_steps(c, n->position)) return kStatementError;
        // Each branch decides on its own, so a fixed comparison needs no value in between.
        if (counter.id >= 0 && counter.value.is_real() && scalar_real(limit, c, bound) &&
            binary_reals(op, counter.value.real(), bound, v)) {
            if (v < 0.5) return kStatementNormal;
        } else {
            if (!condition(test, c, "Expression expected", v)) return kStatementError;
            if (v < 0.5) return kStatementNormal;
        }
        if (loop_ends(run(body, c), result)) return result;
        if (moved.id >= 0 && moved.value.is_real() && scalar_real(by, c, d)) {
            moved.value.set_real(moved.value.real() + sign * d);
            continue;
        }
        result = exec_with_slot(step, c, slot);
        if (result != kStatementNormal) return result;
    }
}

[[gnu::noinline]] int exec_for(const RToken* n, Context& c) {
    RValue slot;
    int result = exec_with_slot(n->first, c, slot);
    if (result != kStatementNormal) return result;
    const RToken* test = n->second;
    const RToken* step = n->child(2);
    const RToken* body = n->child(3);
    if (counting_shape(test, step)) {
        switch (test->code) {
        case TK_LESS:
            return exec_counting_for<TK_LESS>(n, c, slot);
        case TK_LESS_EQUAL:
            return exec_counting_for<TK_LESS_EQUAL>(n, c, slot);
        case TK_GREATER:
            return exec_counting_for<TK_GREATER>(n, c, slot);
        case TK_GREATER_EQUAL:
            return exec_counting_for<TK_GREATER_EQUAL>(n, c, slot);
        default:
            return exec_counting_for<0>(n, c, slot);
        }
    }
    for (;;) {
        double v;
        if (out_of_steps(c, n->position)) return kStatementError;
        if (!condition(test, c, "Expression expected", v)) return kStatementError;
        if (v < 0.5) return kStatementNormal;
        if (loop_ends(run(body, c), result)) return result;
        if (simple_step(step, c)) continue;
        result = exec_with_slot(step, c, slot);
        if (result != kStatementNormal) return result;
    }
}

[[gnu::noinline]] int exec_repeat(const RToken* n, Context& c) {
    RValue tmp;
    const RToken* e = n->first;
    const RValue* v = eval_ref(e, c, tmp);
    if (!v) return kStatementError;
    if (!v->is_real())
        return fail(c, e->position, "Repeat count must be a number"), kStatementError;
    int result;
    for (int64_t i = round_to_int64(v->real()); i > 0; --i) {
        if (out_of_steps(c, n->position)) return kStatementError;
        if (loop_ends(run(n->second, c), result)) return result;
    }
    return kStatementNormal;
}

[[gnu::noinline]] int exec_globalvar(const RToken* n) {
    for (const auto& name : n->children)
        declare_global(name->code);
    return kStatementNormal;
}

[[gnu::noinline]] int exec_misplaced(const RToken* n, Context& c) {
    fail(c, n->position,
         n->kind == NK_CASE      ? "Case statement only allowed inside switch statement."
         : n->kind == NK_DEFAULT ? "Default statement only allowed inside switch statement."
                                 : "Statement expected.");
    return kStatementError;
}

// Dispatch only: every statement has its own routine, so running one costs no more than the
// routine it needs (this function saves no registers of its own). The kinds are sparse
// numbers, so the commonest are tested first rather than left to a search.
int exec(const RToken* n, Context& c) {
    if (n->kind == NK_ASSIGN) return exec_assign(n, c);
    if (n->kind == NK_BLOCK) return exec_block(n, c);
    if (n->kind == NK_IF) return exec_if(n, c);
    switch (n->kind) {
    case NK_FOR:
        return exec_for(n, c);
    case NK_WHILE:
        return exec_while(n, c);
    case NK_CALL:
        return call(n, c, *c.result, true) ? kStatementNormal : kStatementError;
    case NK_DO:
        return exec_do(n, c);
    case NK_REPEAT:
        return exec_repeat(n, c);
    case NK_WITH:
        return exec_with(n, c);
    case NK_SWITCH:
        return exec_switch(n, c);
    case NK_EXIT:
        return kStatementExit;
    case NK_RETURN:
        return eval(n->first, c, *c.result) ? kStatementExit : kStatementError;
    case NK_BREAK:
        return kStatementBreak;
    case NK_CONTINUE:
        return kStatementContinue;
    case NK_VAR:
        return kStatementNormal;
    case NK_GLOBALVAR:
        return exec_globalvar(n);
    default:
        return exec_misplaced(n, c);
    }
}

} // namespace

bool execute_code(CInstance* self, CInstance* other, CCode& code, RValue& result) {
    clear_compile_error();
    if (!code.compiled()) {
        code.error(0, "Internal Error: Executing non-compiled code.");
        return false;
    }
    if (code.kind() == CCode::kConstant) {
        result = code.constant();
        return true;
    }
    if (!self || !other) {
        code.error(0, "Internal Error: Executing code for nil instance.");
        return false;
    }
    LocalFrame frame(code.local_slots().size());
    Context c{self, other, &code, &result, frame.slots(), nullptr};
    const RToken* root = code.root();
    if (code.kind() == CCode::kExpression) return eval(root, c, result);
    if (root->kind == NK_EMPTY_PROGRAM) return true;
    return exec(root, c) != kStatementError;
}

bool script_call(int index, CInstance* self, CInstance* other, RValue& result, RValue* args,
                 int count) {
    const RScriptHooks& h = script_hooks();
    CCode* code = h.code ? h.code(index) : nullptr;
    std::string name = h.name ? h.name(index) : std::string();
    if (!code) {
        clear_compile_error();
        compile_error("", false, 0, "Trying to execute non-existing script.");
        return false;
    }
    return call_code(*code, "In script " + name + ":\r", self, other, result, args, count);
}

void set_step_budget(int64_t steps) {
    StepBudget& budget = script_state().step_budget;
    budget.active = steps >= 0;
    budget.steps_left = steps;
    std::atomic<int>& word = script_state().interrupt.value;
    if (budget.active)
        word.fetch_or(kBudgetActive);
    else
        word.fetch_and(~kBudgetActive);
}

void request_game_stop() {
    script_state().interrupt.value.fetch_or(kStopGame);
}

void request_check_in() {
    script_state().interrupt.value.fetch_or(kCheckIn);
}

bool game_stop_requested() {
    return script_state().interrupt.value.load(std::memory_order_relaxed) & kStopGame;
}

void clear_game_stop() {
    script_state().interrupt.value.fetch_and(~kStopGame);
}

void set_check_in_hook(void (*hook)()) {
    g_check_in_hook = hook;
}

void end_stopped_game() {
    if (error_aborted()) return;
    std::fprintf(stderr, "%.*s\n", int(kGameStoppedMessage.size()), kGameStoppedMessage.data());
    error_last().assign(kGameStoppedMessage);
    error_occurred() = true;
    abort_game();
}
