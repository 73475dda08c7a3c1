// Compiles the final tree into register code. Temporaries are allocated as a stack above the
// scratch register: an expression's operands live from their evaluation to the instruction
// that uses them. Operands that are constants, plain locals or arguments are named directly,
// without a copy into a register: nothing inside an expression but a call can write a local or
// an argument of the running code.
#include "runner/script/register_code.h"

#include "runner/script/lexer.h"
#include "runner/script/parser.h"
#include "runner/script/variables.h"

#include <algorithm>

namespace {

bool is_comparison(int op) {
    return (op >= TK_LESS && op <= TK_GREATER) || op == TK_ASSIGN;
}

uint8_t arithmetic_opcode(int op) {
    switch (op) {
    case TK_PLUS:
        return OP_ADD;
    case TK_MINUS:
        return OP_SUB;
    case TK_TIMES:
        return OP_MUL;
    case TK_DIVIDE:
        return OP_DIV;
    case TK_LESS:
        return OP_LESS;
    case TK_LESS_EQUAL:
        return OP_LESS_EQUAL;
    case TK_GREATER:
        return OP_GREATER;
    case TK_GREATER_EQUAL:
        return OP_GREATER_EQUAL;
    case TK_ASSIGN:
    case TK_EQUAL:
        return OP_EQUAL;
    case TK_NOT_EQUAL:
        return OP_NOT_EQUAL;
    case TK_MOD:
        return OP_MOD;
    case TK_DIV:
        return OP_INT_DIV;
    case TK_AND:
        return OP_AND;
    case TK_OR:
        return OP_OR;
    default:
        return OP_BINARY;
    }
}

// The place of a comparison operator in COMPARISON_OPERATORS, which orders the conditional
// jumps and the loop tests alike (`=` compares inside expressions).
uint8_t comparison_index(int op) {
    if (op == TK_ASSIGN) op = TK_EQUAL;
    uint8_t index = 0;
#define INDEX_OF(NAME, TOKEN)                                                                      \
    if (op == TOKEN) return index;                                                                 \
    ++index;
    COMPARISON_OPERATORS(INDEX_OF)
#undef INDEX_OF
    return index;
}

uint8_t compare_jump_opcode(int op) {
    return static_cast<uint8_t>(OP_COMPARE_JUMP_LESS + comparison_index(op));
}

uint8_t loop_compare_opcode(int op) {
    return static_cast<uint8_t>(OP_LOOP_LESS + comparison_index(op));
}

// The instruction that steps a local and then runs the loop test after it, or OP_END when
// there is none for this pair.
uint8_t fused_step_opcode(uint8_t step, uint8_t loop) {
#define FUSED(STEP, STEP_TOKEN, NAME, TOKEN)                                                       \
    if (step == OP_SET_LOCAL_##STEP && loop == OP_LOOP_##NAME) return OP_STEP_##STEP##_##NAME;
#define FUSED_STEPS(NAME, TOKEN) STEP_OPERATORS(FUSED, NAME, TOKEN)
    COMPARISON_OPERATORS(FUSED_STEPS)
#undef FUSED_STEPS
#undef FUSED
    return OP_END;
}

// The assignment instruction of a local scalar for a compound operator (0 for none).
uint8_t set_local_opcode(int op) {
    switch (op) {
    case 0:
        return OP_SET_LOCAL;
    case TK_PLUS:
        return OP_SET_LOCAL_ADD;
    case TK_MINUS:
        return OP_SET_LOCAL_SUB;
    default:
        return OP_SET_LOCAL_OP;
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

bool is_variable(const RToken* n) {
    return n->kind == NK_VARIABLE || n->kind == NK_FIXED_VARIABLE;
}

bool is_local_scalar(const RToken* n) {
    return is_variable(n) && n->access == VA_LOCAL && n->index_count == 0;
}

bool is_argument(const RToken* n) {
    return is_variable(n) && n->access == VA_ARGUMENT;
}

// An instance or global user variable without index whose target is fixed.
bool is_plain_scalar(const RToken* n) {
    return n->access >= VA_UNQUALIFIED && n->access <= VA_GLOBAL && n->index_count == 0 &&
           n->code >= kUserVariableBase;
}

// A built-in variable of the running instance without index (`x`, `self.speed`): read through
// its handler without any search for storage.
bool is_own_builtin(const RToken* n) {
    return n->access != VA_DYNAMIC && n->index_count == 0 &&
           (n->target == kTargetSelf || n->target == kTargetUnqualified) && n->code >= 0 &&
           n->code < kUserVariableBase && n->code < builtin_variable_count();
}

// One that a script may write through its handlers: read-only ones are left to the general
// assignment, which gives their message.
bool is_writable_own_builtin(const RToken* n) {
    if (!is_own_builtin(n)) return false;
    const RBuiltInVariable& b = builtin_variable(n->code);
    return b.writable && b.write && b.read;
}

bool has_call(const RToken* n);

// An array element at a fixed target whose indexes can be read as operands: they are checked
// together once both are known, so a second index must not run a call in between.
bool is_fixed_element(const RToken* n) {
    return n->access != VA_DYNAMIC && n->access != VA_ARGUMENT && n->index_count > 0 &&
           (n->index_count == 1 || !has_call(n->child(2)));
}

// The element shortcut of a fixed element (see RInstruction::element).
int32_t element_of(const RToken* n) {
    if (n->index_count != 1) return kNoElementShortcut;
    return n->access == VA_LOCAL ? local_record(n->slot) : kPlainElement;
}

bool has_call(const RToken* n) {
    if (n->kind == NK_CALL) return true;
    for (const auto& c : n->children)
        if (has_call(c.get())) return true;
    return false;
}

// The comparisons of a condition made only of comparisons joined by `||` and `&&`, else 0.
// Such a condition is decided by jumps: every comparison gives the real 0 or 1 or fails, so
// no operator needs its value. Both sides of `||` and `&&` are always evaluated (the language
// does not stop early), so a side that a jump passes by is evaluated all the same in a block of
// its own; each operator copies its right side once, which kMaxJumpConditionParts bounds.
constexpr int kMaxJumpConditionParts = 8;

int jump_condition_parts(const RToken* e) {
    if (e->kind != NK_BINARY) return 0;
    if (is_comparison(e->code)) return 1;
    if (e->code != TK_OR && e->code != TK_AND) return 0;
    const int left = jump_condition_parts(e->child(0));
    const int right = left ? jump_condition_parts(e->child(1)) : 0;
    return right && left + right <= kMaxJumpConditionParts ? left + right : 0;
}

class Compiler {
  public:
    explicit Compiler(RRegisterCode& out) : m_out(out) {
        m_out.code.clear();
        m_out.constants.clear();
        m_top = kScratchRegister + 1;
        m_out.registers = m_top;
    }

    void program(const RToken* root) {
        if (root->kind != NK_EMPTY_PROGRAM) statement(root);
        emit({.op = OP_END});
        passed_sides();
    }

    void expression(const RToken* root) {
        const int32_t x = operand(root);
        emit({.op = OP_RETURN, .b = x, .node = root});
    }

  private:
    struct Loop {
        bool is_switch;
        std::vector<size_t> breaks;
        std::vector<size_t> continues;
    };

    // The right side of an `||` or `&&` that a jump of its left side passed by: the jumps in
    // `entries` come to a block after the code that evaluates it, then it goes on at `target`
    // or, when that is not yet known, where the jump `same_as` goes.
    struct PassedSide {
        const RToken* side;
        std::vector<size_t> entries;
        int32_t target;
        size_t same_as;
    };
    static constexpr int32_t kTargetOfAnother = -1;

    size_t emit(const RInstruction& i) {
        m_out.code.push_back(i);
        return m_out.code.size() - 1;
    }
    int32_t here() const { return static_cast<int32_t>(m_out.code.size()); }
    void patch(size_t at, int32_t target) { m_out.code[at].c = target; }

    int32_t allocate() {
        int32_t r = m_top++;
        m_out.registers = std::max(m_out.registers, m_top);
        return r;
    }

    int32_t constant(const RValue& v) {
        if (v.is_real())
            for (size_t i = 0; i < m_out.constants.size(); ++i) {
                const RValue& k = m_out.constants[i];
                if (k.is_real() && k.str().empty() && k.real() == v.real() &&
                    std::signbit(k.real()) == std::signbit(v.real()) && v.str().empty())
                    return static_cast<int32_t>(i);
            }
        m_out.constants.push_back(v);
        return static_cast<int32_t>(m_out.constants.size() - 1);
    }

    // An expression's value as an operand: constants and plain locals by name, anything else
    // computed into a new register (left allocated for the caller to release).
    int32_t operand(const RToken* n) {
        if (n->kind == NK_CONSTANT) return make_operand(kOperandConstant, constant(n->value));
        if (is_local_scalar(n)) return make_operand(kOperandLocal, n->slot);
        if (is_argument(n)) return make_operand(kOperandArgument, n->slot);
        const int32_t r = allocate();
        into(n, r);
        return make_operand(kOperandRegister, r);
    }

    // The left operand of a binary operator: a local or argument is named directly unless a
    // call on the right could run first (and leave a local never written to be reported after
    // it, or change the variable before the operator reads it).
    int32_t left_operand(const RToken* left, const RToken* right) {
        if (!(is_local_scalar(left) || is_argument(left)) || !has_call(right)) return operand(left);
        const int32_t r = allocate();
        into(left, r);
        return make_operand(kOperandRegister, r);
    }

    void into(const RToken* n, int32_t r) {
        const int32_t saved = m_top;
        switch (n->kind) {
        case NK_CONSTANT:
            emit({.op = OP_LOAD, .a = r, .b = operand(n), .node = n});
            break;
        case NK_VARIABLE:
        case NK_FIXED_VARIABLE:
            read(n, r);
            break;
        case NK_CALL:
            call(n, r);
            break;
        case NK_UNARY:
            into(n->child(0), r);
            emit({.op = OP_UNARY,
                  .aux = static_cast<int16_t>(n->code),
                  .a = r,
                  .b = make_operand(kOperandRegister, r),
                  .node = n});
            break;
        case NK_BINARY: {
            const int32_t x = left_operand(n->child(0), n->child(1));
            const int32_t y = operand(n->child(1));
            emit({.op = arithmetic_opcode(n->code),
                  .aux = static_cast<int16_t>(n->code),
                  .a = r,
                  .b = x,
                  .c = y,
                  .node = n});
            break;
        }
        default:
            emit({.op = OP_FAIL, .flags = kInExpression, .node = n});
            break;
        }
        m_top = saved;
    }

    // Evaluates a variable's computed target and its indexes into consecutive new registers,
    // each checked as soon as it is known; returns the first (m_top when there are none).
    int32_t target_and_indexes(const RToken* n) {
        const int32_t first = m_top;
        if (n->access == VA_DYNAMIC) {
            const int32_t t = allocate();
            into(n->child(0), t);
            emit({.op = OP_TARGET, .a = t, .node = n->child(0)});
        }
        for (int k = 1; k <= n->index_count; ++k) {
            const int32_t r = allocate();
            const RToken* e = n->child(static_cast<size_t>(k));
            into(e, r);
            emit({.op = OP_INDEX, .a = r, .node = e});
        }
        return first;
    }

    void read(const RToken* n, int32_t r) {
        if (is_local_scalar(n)) {
            emit({.op = OP_GET_LOCAL, .a = r, .b = n->slot, .node = n});
        } else if (n->access == VA_ARGUMENT) {
            emit({.op = OP_GET_ARGUMENT, .a = r, .b = n->slot, .node = n});
        } else if (is_plain_scalar(n)) {
            emit({.op = OP_GET_PLAIN, .a = r, .node = n});
        } else if (is_fixed_element(n)) {
            const int32_t x = operand(n->child(1));
            const int32_t y = n->index_count == 2 ? operand(n->child(2)) : 0;
            emit({.op = OP_GET_ELEMENT,
                  .a = r,
                  .b = x,
                  .c = y,
                  .element = element_of(n),
                  .node = n});
        } else if (is_own_builtin(n)) {
            emit({.op = OP_GET_OWN_BUILTIN, .a = r, .c = m_top, .node = n});
        } else {
            const int32_t first = target_and_indexes(n);
            emit({.op = OP_GET_VAR, .a = r, .c = first, .node = n});
        }
    }

    void call(const RToken* n, int32_t result) {
        const int32_t saved = m_top;
        const int32_t first = m_top;
        for (int k = 0; k < n->count(); ++k)
            into(n->child(static_cast<size_t>(k)), allocate());
        const bool builtin = n->code < kScriptFunctionBase;
        emit({.op = builtin ? OP_CALL_BUILTIN : OP_CALL_CODE,
              .aux = static_cast<int16_t>(n->count()),
              .a = result,
              .b = first,
              .node = n,
              .handler = builtin && n->code >= 0 && n->code < function_count()
                             ? function_entry(n->code).handler
                             : nullptr});
        m_top = saved;
    }

    uint8_t result_flags() const { return m_scratch ? 0 : kWritesResult; }

    void assignment(const RToken* a) {
        const RToken* n = a->child(0);
        const int32_t saved = m_top;
        const auto op = static_cast<int16_t>(compound_operator(a->code));
        if (n->access == VA_ARGUMENT) {
            emit({.op = OP_SET_ARGUMENT,
                  .flags = result_flags(),
                  .aux = op,
                  .a = n->slot,
                  .b = operand(a->child(1)),
                  .node = a});
        } else if (is_local_scalar(n)) {
            emit({.op = set_local_opcode(op),
                  .flags = result_flags(),
                  .aux = op,
                  .a = make_operand(kOperandLocal, n->slot),
                  .b = operand(a->child(1)),
                  .node = a});
        } else if (is_plain_scalar(n)) {
            emit({.op = OP_SET_PLAIN,
                  .flags = result_flags(),
                  .aux = op,
                  .b = operand(a->child(1)),
                  .node = a});
        } else if (is_fixed_element(n) && !has_call(a->child(1))) {
            // The indexes are checked before the value is read; with no call in the value
            // nothing can tell that it was computed first.
            const int32_t x = operand(n->child(1));
            const int32_t y = n->index_count == 2 ? operand(n->child(2)) : 0;
            emit({.op = op ? OP_SET_ELEMENT_OP : OP_SET_ELEMENT,
                  .flags = result_flags(),
                  .aux = op,
                  .a = operand(a->child(1)),
                  .b = x,
                  .c = y,
                  .element = element_of(n),
                  .node = a});
        } else if (is_writable_own_builtin(n)) {
            emit({.op = OP_SET_OWN_BUILTIN,
                  .flags = result_flags(),
                  .aux = op,
                  .b = operand(a->child(1)),
                  .c = n->code,
                  .node = a});
        } else {
            const int32_t first = target_and_indexes(n);
            const int32_t value = operand(a->child(1));
            emit({.op = OP_SET_VAR,
                  .flags = result_flags(),
                  .aux = op,
                  .b = value,
                  .c = first,
                  .node = a});
        }
        m_top = saved;
    }

    // Jumps (to be patched) unless the condition holds.
    std::vector<size_t> jump_unless(const RToken* e, uint8_t flags) {
        std::vector<size_t> jumps;
        if (jump_condition_parts(e)) {
            decide(e, flags, false, jumps);
            return jumps;
        }
        const int32_t saved = m_top;
        if (e->kind == NK_BINARY && is_comparison(e->code)) {
            jumps.push_back(compare_jump(e, flags, false));
        } else if (is_variable(e) && is_fixed_element(e) && element_of(e) != kNoElementShortcut) {
            const int32_t r = allocate();
            jumps.push_back(emit({.op = OP_ELEMENT_JUMP_UNLESS,
                                  .flags = flags,
                                  .a = r,
                                  .b = operand(e->child(1)),
                                  .element = element_of(e),
                                  .node = e}));
        } else {
            jumps.push_back(
                emit({.op = OP_JUMP_UNLESS, .flags = flags, .b = operand(e), .node = e}));
        }
        m_top = saved;
        return jumps;
    }

    // A comparison's operands and its jump (to be patched) when it holds or unless it does: a
    // loop test whose turn counts as already done jumps when it holds.
    size_t compare_jump(const RToken* e, uint8_t flags, bool when_holds) {
        const int32_t saved = m_top;
        const int32_t x = left_operand(e->child(0), e->child(1));
        const int32_t y = operand(e->child(1));
        const size_t at =
            emit({.op = when_holds ? loop_compare_opcode(e->code) : compare_jump_opcode(e->code),
                  .flags = static_cast<uint8_t>(when_holds ? flags | kTurnCounted : flags),
                  .aux = static_cast<int16_t>(e->code),
                  .a = x,
                  .b = y,
                  .node = e});
        m_top = saved;
        return at;
    }

    // Jumps (added to `jumps`, to be patched) when the condition of comparisons e is
    // `jump_when`, else goes on. Where its left side alone decides an operator (true for `||`,
    // false for `&&`), the right side is evaluated out of the way before going where the whole
    // goes.
    void decide(const RToken* e, uint8_t flags, bool jump_when, std::vector<size_t>& jumps) {
        if (is_comparison(e->code)) {
            jumps.push_back(compare_jump(e, flags, jump_when));
            return;
        }
        const bool deciding = e->code == TK_OR;
        std::vector<size_t> decided;
        decide(e->child(0), flags, deciding, decided);
        const size_t first = jumps.size();
        decide(e->child(1), flags, jump_when, jumps);
        if (deciding == jump_when)
            m_passed.push_back({e->child(1), std::move(decided), kTargetOfAnother, jumps[first]});
        else
            m_passed.push_back({e->child(1), std::move(decided), here(), 0});
    }

    // The blocks of passed right sides, after the end of the code, then their way back.
    void passed_sides() {
        std::vector<std::pair<size_t, size_t>> returns; // jump, the jump it goes along with
        for (size_t k = 0; k < m_passed.size(); ++k) {
            const PassedSide side = m_passed[k]; // emitting may add more
            patch_all(side.entries, here());
            const int32_t saved = m_top;
            into(side.side, allocate());
            m_top = saved;
            const size_t back = emit({.op = OP_JUMP, .c = side.target});
            if (side.target == kTargetOfAnother) returns.push_back({back, side.same_as});
        }
        // Every other jump has its place now.
        for (auto [back, same_as] : returns)
            patch(back, m_out.code[same_as].c);
    }

    void jump_to(int32_t target) { emit({.op = OP_JUMP, .c = target}); }

    // The end of a loop turn: the turn is counted, then the condition decides whether the
    // loop goes back to `body`. A comparison of two operands that need no instruction is one
    // instruction; any other condition keeps the turn ahead of its evaluation.
    void loop_back_while(const RToken* e, uint8_t flags, const RToken* loop, int32_t body) {
        const int32_t saved = m_top;
        const bool comparison = e->kind == NK_BINARY && is_comparison(e->code);
        if (!comparison || !is_direct(e->child(0)) || !is_direct(e->child(1))) {
            emit({.op = OP_LOOP_TURN, .node = loop});
            flags |= kTurnCounted;
        }
        if (comparison) {
            const int32_t x = left_operand(e->child(0), e->child(1));
            const int32_t y = operand(e->child(1));
            const uint8_t op = loop_compare_opcode(e->code);
            fuse_step(op);
            emit({.op = op,
                  .flags = flags,
                  .aux = static_cast<int16_t>(e->code),
                  .a = x,
                  .b = y,
                  .c = body,
                  .element = loop->position,
                  .node = e});
        } else if (jump_condition_parts(e)) {
            std::vector<size_t> again;
            decide(e, flags, true, again);
            patch_all(again, body);
        } else {
            emit({.op = OP_JUMP_IF, .flags = flags, .b = operand(e), .c = body, .node = e});
        }
        m_top = saved;
    }

    // A local stepped just before a loop test (`i += 1` ending a body or a `for` step) does
    // the test too when both are simple, which saves a dispatch every turn. The test stays a
    // whole instruction after it, so jumps may still land there.
    void fuse_step(uint8_t loop) {
        if (m_out.code.empty()) return;
        RInstruction& step = m_out.code.back();
        const uint8_t fused = fused_step_opcode(step.op, loop);
        if (fused != OP_END) step.op = fused;
    }

    // An operand that is named, not computed by an instruction.
    static bool is_direct(const RToken* n) {
        return n->kind == NK_CONSTANT || is_local_scalar(n) || is_argument(n);
    }

    // Runs a loop body with its break and continue jumps patched afterwards.
    void loop_body(const RToken* body, bool is_switch, int32_t& continue_at,
                   std::vector<size_t>& breaks, std::vector<size_t>& continues) {
        m_loops.push_back({is_switch, {}, {}});
        statement(body);
        breaks = std::move(m_loops.back().breaks);
        continues = std::move(m_loops.back().continues);
        m_loops.pop_back();
        continue_at = here();
    }

    void patch_all(const std::vector<size_t>& jumps, int32_t target) {
        for (size_t at : jumps)
            patch(at, target);
    }

    void statement(const RToken* n) {
        switch (n->kind) {
        case NK_ASSIGN:
            assignment(n);
            return;
        case NK_BLOCK:
            for (const auto& s : n->children)
                statement(s.get());
            return;
        case NK_CALL:
            call(n, m_scratch ? kScratchRegister : kResultSlot);
            return;
        case NK_IF: {
            const std::vector<size_t> skip = jump_unless(n->child(0), 0);
            statement(n->child(1));
            if (n->count() > 2) {
                size_t over = emit({.op = OP_JUMP});
                patch_all(skip, here());
                statement(n->child(2));
                patch(over, here());
            } else {
                patch_all(skip, here());
            }
            return;
        }
        case NK_WHILE:
            return while_loop(n);
        case NK_DO:
            return do_loop(n);
        case NK_FOR:
            return for_loop(n);
        case NK_REPEAT:
            return repeat_loop(n);
        case NK_WITH:
            return with_statement(n);
        case NK_SWITCH:
            return switch_statement(n);
        case NK_EXIT:
            emit({.op = OP_END});
            return;
        case NK_RETURN: {
            const int32_t saved = m_top;
            emit({.op = OP_RETURN,
                  .flags = static_cast<uint8_t>(m_scratch ? kToScratch : 0),
                  .b = operand(n->child(0)),
                  .node = n->child(0)});
            m_top = saved;
            return;
        }
        case NK_BREAK:
        case NK_CONTINUE:
            return loop_jump(n->kind == NK_BREAK);
        case NK_VAR:
            return;
        case NK_GLOBALVAR:
            emit({.op = OP_GLOBALVAR, .node = n});
            return;
        default:
            emit({.op = OP_FAIL, .node = n});
            return;
        }
    }

    // break ends the innermost loop, `with` or switch; continue goes to the next turn of the
    // innermost loop or `with`. Outside them both end the code.
    void loop_jump(bool is_break) {
        for (auto it = m_loops.rbegin(); it != m_loops.rend(); ++it) {
            if (is_break) {
                it->breaks.push_back(emit({.op = OP_JUMP}));
                return;
            }
            if (!it->is_switch) {
                it->continues.push_back(emit({.op = OP_JUMP}));
                return;
            }
        }
        emit({.op = OP_END});
    }

    // A loop counts a turn and tests its condition before every run of the body; the first
    // test stands before the body and the others at its end, so that a turn takes one
    // backward jump.
    void while_loop(const RToken* n) {
        constexpr uint8_t flags = kTruthAtLeastHalf | kBooleanMessage;
        emit({.op = OP_LOOP_TURN, .node = n});
        const std::vector<size_t> leave = jump_unless(n->child(0), flags);
        const int32_t body = here();
        int32_t next;
        std::vector<size_t> breaks, continues;
        loop_body(n->child(1), false, next, breaks, continues);
        loop_back_while(n->child(0), flags, n, body);
        patch_all(leave, here());
        patch_all(breaks, here());
        patch_all(continues, next);
    }

    void do_loop(const RToken* n) {
        const int32_t top = here();
        emit({.op = OP_LOOP_TURN, .node = n});
        int32_t test;
        std::vector<size_t> breaks, continues;
        loop_body(n->child(0), false, test, breaks, continues);
        patch_all(jump_unless(n->child(1), kTruthAtLeastHalf | kBooleanMessage), top);
        patch_all(breaks, here());
        patch_all(continues, test);
    }

    void scratch_statement(const RToken* s) {
        const bool saved = m_scratch;
        m_scratch = true;
        statement(s);
        m_scratch = saved;
    }

    void for_loop(const RToken* n) {
        scratch_statement(n->child(0));
        emit({.op = OP_LOOP_TURN, .node = n});
        const std::vector<size_t> leave = jump_unless(n->child(1), kTruthAtLeastHalf);
        const int32_t body = here();
        int32_t step;
        std::vector<size_t> breaks, continues;
        loop_body(n->child(3), false, step, breaks, continues);
        scratch_statement(n->child(2));
        loop_back_while(n->child(1), kTruthAtLeastHalf, n, body);
        patch_all(leave, here());
        patch_all(breaks, here());
        patch_all(continues, step);
    }

    void repeat_loop(const RToken* n) {
        const int32_t saved = m_top;
        const int32_t counter = allocate();
        emit({.op = OP_REPEAT_BEGIN, .a = counter, .b = operand(n->child(0)), .node = n->child(0)});
        size_t leave = emit({.op = OP_REPEAT_NEXT, .a = counter});
        emit({.op = OP_LOOP_TURN, .node = n});
        const int32_t body = here();
        int32_t next;
        std::vector<size_t> breaks, continues;
        loop_body(n->child(1), false, next, breaks, continues);
        emit({.op = OP_REPEAT_LOOP, .a = counter, .c = body, .node = n});
        patch(leave, here());
        patch_all(breaks, here());
        patch_all(continues, next);
        m_top = saved;
    }

    void with_statement(const RToken* n) {
        const int32_t level = m_with_level++;
        m_out.with_depth = std::max(m_out.with_depth, m_with_level);
        const int32_t saved = m_top;
        size_t begin =
            emit({.op = OP_WITH_BEGIN, .a = level, .b = operand(n->child(0)), .node = n});
        m_top = saved;
        const int32_t body = here();
        int32_t next;
        std::vector<size_t> breaks, continues;
        loop_body(n->child(1), false, next, breaks, continues);
        emit({.op = OP_WITH_NEXT, .a = level, .c = body, .node = n});
        const int32_t end = here();
        emit({.op = OP_WITH_END, .a = level});
        patch(begin, end);
        patch_all(breaks, end);
        patch_all(continues, next);
        --m_with_level;
    }

    // The value once, then the labels in order until one is chosen: a default, or a case
    // whose value matches (later case values are not evaluated). Statements run from there to
    // the end; the labels among them are skipped.
    void switch_statement(const RToken* n) {
        const int32_t saved = m_top;
        const int32_t value = allocate();
        into(n->child(0), value);
        std::vector<std::pair<size_t, size_t>> dispatch; // jump, child
        for (int i = 1; i < n->count(); ++i) {
            const RToken* s = n->child(static_cast<size_t>(i));
            if (s->kind == NK_DEFAULT) {
                dispatch.push_back({emit({.op = OP_JUMP}), i});
                break;
            }
            if (s->kind != NK_CASE) continue;
            const int32_t inner = m_top;
            const int32_t x = operand(s->child(0));
            dispatch.push_back(
                {emit({.op = OP_CASE_JUMP, .a = value, .b = x, .node = s->child(0)}), i});
            m_top = inner;
        }
        std::vector<size_t> breaks = {emit({.op = OP_JUMP})};
        std::vector<int32_t> label_at(static_cast<size_t>(n->count()), 0);
        m_loops.push_back({true, {}, {}});
        for (int i = 1; i < n->count(); ++i) {
            const RToken* s = n->child(static_cast<size_t>(i));
            label_at[static_cast<size_t>(i)] = here();
            if (s->kind != NK_CASE && s->kind != NK_DEFAULT) statement(s);
        }
        for (size_t at : m_loops.back().breaks)
            breaks.push_back(at);
        m_loops.pop_back();
        for (auto [at, child] : dispatch)
            patch(at, label_at[child]);
        patch_all(breaks, here());
        m_top = saved;
    }

    RRegisterCode& m_out;
    std::vector<PassedSide> m_passed;
    int32_t m_top;
    int32_t m_with_level = 0;
    bool m_scratch = false;
    std::vector<Loop> m_loops;
};

} // namespace

void compile_register_code(const RToken* root, bool expression, RRegisterCode& out) {
    Compiler compiler(out);
    if (expression)
        compiler.expression(root);
    else
        compiler.program(root);
}
