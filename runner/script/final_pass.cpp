/*
 * Walks a parsed tree once in post-order and rewrites it in place. Each `var` statement appends
 * its names to the code's list of local names. Later unqualified uses of those names are
 * retargeted to the local target. Constant targets turn plain variables into fixed ones,
 * one-statement blocks collapse into their statement, and operators whose operands are all
 * constants fold into constant nodes. choose_access then picks how the executor reaches each
 * variable. Children are visited before parents and statements in order, so a name counts as local
 * only after its `var` has been passed.
 */
#include "runner/script/final_pass.h"

#include "runner/script/argument_variables.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/operators.h"
#include "runner/script/variables.h"

#include <algorithm>

namespace {

// The list of `var` names holds this many entries; more is refused.
constexpr size_t kMaxLocalNames = 10000;

using Ptr = std::unique_ptr<RToken>;

bool is_constant(const RToken* n) {
    return n->kind == NK_CONSTANT;
}

Ptr constant_node(int position, const RValue& v) {
    Ptr n = std::make_unique<RToken>();
    n->kind = NK_CONSTANT;
    n->position = position;
    n->value = v;
    return n;
}

// Linear search for which script argument, from 0 to kScriptArgumentCount - 1, this variable id
// names; -1 when it names none.
int argument_number(int id) {
    for (int i = 0; i < kScriptArgumentCount; ++i)
        if (argument_variable_id(i) == id) return i;
    return -1;
}

// Chooses the executor's way to a variable node's storage.
void choose_access(CCode& code, RToken& n) {
    // Every child after the first (the target) is an index, so a plain variable has index_count 0,
    // and only such a variable can be an argument.
    n.index_count = static_cast<uint8_t>(n.count() - 1);
    int target;
    if (n.kind == NK_FIXED_VARIABLE) {
        target = n.target;
    } else if (is_constant(n.child(0)) && n.child(0)->value.is_real()) {
        target = round_to_int(n.child(0)->value.real());
        n.target = target;
    } else {
        // A computed or string target can only be resolved at run time.
        n.access = VA_DYNAMIC;
        return;
    }
    int arg = n.index_count == 0 ? argument_number(n.code) : -1;
    switch (target) {
    case kTargetLocal:
        n.access = VA_LOCAL;
        n.slot = code.add_local_slot(n.code);
        return;
    case kTargetUnqualified:
    case kTargetSelf:
    case kTargetOther:
        // An argument variable named unqualified, through self or through other always goes to its
        // argument slot.
        if (arg >= 0) {
            n.access = VA_ARGUMENT;
            n.slot = arg;
            return;
        }
        n.access = target == kTargetSelf    ? VA_SELF
                   : target == kTargetOther ? VA_OTHER
                                            : VA_UNQUALIFIED;
        return;
    case kTargetGlobal:
        n.access = VA_GLOBAL;
        return;
    default:
        n.access = VA_TARGET;
        return;
    }
}

class Finisher {
  public:
    explicit Finisher(CCode& code) : m_code(code) {}

    // Post-order: children first, in order, so statements are seen in textual order.
    bool visit(Ptr& node) {
        for (Ptr& c : node->children)
            if (!visit(c)) return false;
        return finish_node(node);
    }

  private:
    bool finish_node(Ptr& node) {
        RToken& n = *node;
        switch (n.kind) {
        case NK_VAR:
            for (const Ptr& c : n.children) {
                // The limit is checked before each push, so across the whole code at most
                // kMaxLocalNames names are kept.
                if (m_code.local_names().size() >= kMaxLocalNames) {
                    m_code.error(c->position, "Too many local variables.");
                    return false;
                }
                m_code.local_names().push_back(c->code);
            }
            return true;
        case NK_VARIABLE:
            return variable(n);
        case NK_BLOCK:
            // A block of one statement runs as that statement (a case label stays wrapped:
            // outside the switch's own list it is an error when run).
            if (n.count() == 1 && n.child(0)->kind != NK_CASE && n.child(0)->kind != NK_DEFAULT) {
                // The child is moved out first because assigning to node destroys the block that
                // owns it.
                Ptr only = std::move(n.children[0]);
                node = std::move(only);
            }
            return true;
        case NK_UNARY:
            if (!is_constant(n.child(0))) return true;
            {
                // Folding works on a copy of the operand; a false result from the operation ends
                // the whole pass.
                RValue v = n.child(0)->value;
                if (!unary_operation(m_code, n.child(0)->position, n.code, v)) return false;
                node = constant_node(n.position, v);
            }
            return true;
        case NK_BINARY:
            if (!is_constant(n.child(0)) || !is_constant(n.child(1))) return true;
            {
                RValue v = n.child(0)->value;
                // The right operand's position is passed, so a failure is placed there.
                if (!binary_operation(m_code, n.child(1)->position, n.code, v, n.child(1)->value))
                    return false;
                node = constant_node(n.position, v);
            }
            return true;
        default:
            return true;
        }
    }

    bool variable(RToken& n) {
        RToken* target = n.child(0);
        const std::vector<int32_t>& names = m_code.local_names();
        // An unqualified name already declared with `var` earlier in the text becomes local by
        // rewriting its constant target in place.
        if (is_constant(target) && target->value.is_real() &&
            target->value.real() == kTargetUnqualified &&
            std::find(names.begin(), names.end(), n.code) != names.end())
            target->value.set_real(kTargetLocal);
        // Only an unindexed variable with a constant target becomes fixed; a string constant there
        // is refused.
        if (n.count() == 1 && is_constant(target)) {
            if (target->value.is_string()) {
                m_code.error(target->position, "Left hand side must be a real value.");
                return false;
            }
            n.kind = NK_FIXED_VARIABLE;
            n.target = round_to_int(target->value.real());
        }
        choose_access(m_code, n);
        return true;
    }

    CCode& m_code;
};

} // namespace

bool finish(CCode& code, std::unique_ptr<RToken>& root) {
    clear_compile_error();
    // Clears the names of any earlier run, so only this tree's `var` statements count.
    code.local_names().clear();
    return Finisher(code).visit(root);
}
