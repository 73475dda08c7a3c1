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

int argument_number(int id) {
    for (int i = 0; i < kScriptArgumentCount; ++i)
        if (argument_variable_id(i) == id) return i;
    return -1;
}

// Chooses the executor's way to a variable node's storage.
void choose_access(CCode& code, RToken& n) {
    n.index_count = static_cast<uint8_t>(n.count() - 1);
    int target;
    if (n.kind == NK_FIXED_VARIABLE) {
        target = n.target;
    } else if (is_constant(n.child(0)) && n.child(0)->value.is_real()) {
        target = round_to_int(n.child(0)->value.real());
        n.target = target;
    } else {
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
        if (!finish_node(node)) return false;
        node->leaf = leaf_kind(*node);
        return true;
    }

  private:
    static LeafKind leaf_kind(const RToken& n) {
        if (n.kind == NK_CONSTANT) return n.value.is_real() ? LEAF_REAL : LEAF_NONE;
        if (n.kind != NK_VARIABLE && n.kind != NK_FIXED_VARIABLE) return LEAF_NONE;
        if (n.access >= VA_UNQUALIFIED && n.access <= VA_GLOBAL && n.index_count == 0 &&
            n.code >= kUserVariableBase)
            return LEAF_PLAIN;
        if (n.access >= VA_UNQUALIFIED && n.access <= VA_OTHER && n.index_count == 0 &&
            n.code >= 0 && n.code < kUserVariableBase)
            return LEAF_BUILTIN;
        if (n.access != VA_LOCAL) return LEAF_NONE;
        if (n.index_count == 0) return LEAF_LOCAL;
        for (int k = 1; k <= n.index_count; ++k)
            if (!is_scalar_leaf(n.child(static_cast<size_t>(k)))) return LEAF_NONE;
        return LEAF_ELEMENT;
    }

    bool finish_node(Ptr& node) {
        RToken& n = *node;
        n.first = n.count() > 0 ? n.child(0) : nullptr;
        n.second = n.count() > 1 ? n.child(1) : nullptr;
        switch (n.kind) {
        case NK_VAR:
            for (const Ptr& c : n.children) {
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
                Ptr only = std::move(n.children[0]);
                node = std::move(only);
            }
            return true;
        case NK_CALL:
            if (n.code >= 0 && n.code < function_count())
                n.handler = function_entry(n.code).handler;
            return true;
        case NK_FOR:
            n.fixed_count = fixed_count(n);
            return true;
        case NK_UNARY:
            if (!is_constant(n.child(0))) return true;
            {
                RValue v = n.child(0)->value;
                if (!unary_operation(m_code, n.child(0)->position, n.code, v)) return false;
                node = constant_node(n.position, v);
            }
            return true;
        case NK_BINARY:
            if (!is_constant(n.child(0)) || !is_constant(n.child(1))) return true;
            {
                RValue v = n.child(0)->value;
                if (!binary_operation(m_code, n.child(1)->position, n.code, v, n.child(1)->value))
                    return false;
                node = constant_node(n.position, v);
            }
            return true;
        default:
            return true;
        }
    }

    // Whether an assignment below n names the variable id (through any target: a computed
    // target can turn out to be the local one).
    static bool assigns(const RToken& n, int id) {
        if (n.kind == NK_ASSIGN && n.first->code == id) return true;
        for (const Ptr& c : n.children)
            if (assigns(*c, id)) return true;
        return false;
    }

    static bool fixed_count(const RToken& n) {
        const RToken* test = n.child(1);
        const RToken* step = n.child(2);
        const RToken* body = n.child(3);
        if (test->kind != NK_BINARY || test->child(0)->leaf != LEAF_LOCAL ||
            !is_scalar_leaf(test->child(1)) || step->kind != NK_ASSIGN ||
            (step->code != TK_PLUS_ASSIGN && step->code != TK_MINUS_ASSIGN) ||
            step->child(0)->leaf != LEAF_LOCAL || !is_scalar_leaf(step->child(1)))
            return false;
        const int counter = test->child(0)->code;
        if (step->child(0)->code != counter) return false;
        for (const RToken* bound : {test->child(1), step->child(1)})
            if (bound->leaf == LEAF_LOCAL &&
                (bound->code == counter || assigns(*body, bound->code)))
                return false;
        return !assigns(*body, counter);
    }

    bool variable(RToken& n) {
        RToken* target = n.child(0);
        const std::vector<int32_t>& names = m_code.local_names();
        if (is_constant(target) && target->value.is_real() &&
            target->value.real() == kTargetUnqualified &&
            std::find(names.begin(), names.end(), n.code) != names.end())
            target->value.set_real(kTargetLocal);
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
    code.local_names().clear();
    return Finisher(code).visit(root);
}
