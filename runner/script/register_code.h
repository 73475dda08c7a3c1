#pragma once
// The flat register code that the executor runs: the tree of a code object compiled once into
// a list of instructions whose operands are registers of one frame, locals or constants.
#include "runner/script/function_registry.h"
#include "runner/script/value.h"

#include <cstdint>
#include <memory>
#include <vector>

struct RToken;

// The comparison operators, each with a conditional jump and a loop test of its own, so that
// the executor never chooses the operator while it runs: X(name, token, extra...), where the
// extra arguments are passed through to X.
#define COMPARISON_OPERATORS(X, ...)                                                               \
    X(LESS, TK_LESS __VA_OPT__(, ) __VA_ARGS__)                                                    \
    X(LESS_EQUAL, TK_LESS_EQUAL __VA_OPT__(, ) __VA_ARGS__)                                        \
    X(GREATER, TK_GREATER __VA_OPT__(, ) __VA_ARGS__)                                              \
    X(GREATER_EQUAL, TK_GREATER_EQUAL __VA_OPT__(, ) __VA_ARGS__)                                  \
    X(EQUAL, TK_EQUAL __VA_OPT__(, ) __VA_ARGS__)                                                  \
    X(NOT_EQUAL, TK_NOT_EQUAL __VA_OPT__(, ) __VA_ARGS__)

// The compound operators a local counter steps by, fused with the loop test after it.
#define STEP_OPERATORS(X, COMPARISON, COMPARISON_TOKEN, ...)                                       \
    X(ADD, TK_PLUS, COMPARISON, COMPARISON_TOKEN __VA_OPT__(, ) __VA_ARGS__)                       \
    X(SUB, TK_MINUS, COMPARISON, COMPARISON_TOKEN __VA_OPT__(, ) __VA_ARGS__)

// The opcodes of one comparison group, each handed to X by its full name.
#define OPCODE_COMPARE_JUMP(NAME, TOKEN, X) X(OP_COMPARE_JUMP_##NAME)
#define OPCODE_LOOP_COMPARE(NAME, TOKEN, X) X(OP_LOOP_##NAME)
#define OPCODE_STEP(STEP, STEP_TOKEN, NAME, TOKEN, X) X(OP_STEP_##STEP##_##NAME)
#define OPCODE_STEPS(NAME, TOKEN, X) STEP_OPERATORS(OPCODE_STEP, NAME, TOKEN, X)

// Every opcode, once: X(name). The Opcode enum and the executor's table of handlers are both
// made from this list, so that they cannot disagree on a number. The comparison groups keep the
// order of COMPARISON_OPERATORS, which the compiler counts on to pick one by index.
#define OPCODES(X)                                                                                 \
    /* Values into register a. */                                                                  \
    X(OP_LOAD)      /* a = operand b */                                                            \
    X(OP_GET_LOCAL) /* a = local slot b (node: the variable) */                                    \
    X(OP_GET_ARGUMENT)                                                                             \
    X(OP_GET_PLAIN)       /* an instance or global user variable without index, fixed target */    \
    X(OP_GET_ELEMENT)     /* an array element at a fixed target, indexes in operands b and c */    \
    X(OP_GET_OWN_BUILTIN) /* a built-in variable of the running instance without index (node) */   \
    X(OP_GET_VAR)         /* any variable: its computed target and its indexes in registers        \
                             from c */                                                             \
    X(OP_TARGET)          /* register a, a variable's computed target, checked and rounded */      \
    X(OP_INDEX)           /* register a, an array index, checked and rounded */                    \
    X(OP_UNARY)           /* a = op b */                                                           \
    /* a = operand b op operand c, a guarded real case with the general operator behind it. */     \
    X(OP_ADD)                                                                                      \
    X(OP_SUB)                                                                                      \
    X(OP_MUL)                                                                                      \
    X(OP_DIV)                                                                                      \
    X(OP_LESS)                                                                                     \
    X(OP_LESS_EQUAL)                                                                               \
    X(OP_GREATER)                                                                                  \
    X(OP_GREATER_EQUAL)                                                                            \
    X(OP_EQUAL)                                                                                    \
    X(OP_NOT_EQUAL)                                                                                \
    X(OP_MOD)                                                                                      \
    X(OP_INT_DIV)                                                                                  \
    X(OP_AND)                                                                                      \
    X(OP_OR)                                                                                       \
    X(OP_BINARY) /* any other operator (op) */                                                     \
    /* Calls: arguments in registers b .. b + argc - 1, the result in register a (or the code's    \
       result slot when a is kResultSlot). */                                                      \
    X(OP_CALL_BUILTIN)                                                                             \
    X(OP_CALL_CODE)                                                                                \
    /* Assignments: value operand b into the variable of the node (op: 0 or the operator of a      \
       compound assignment); c: the first target/index register for OP_SET_VAR. */                 \
    X(OP_SET_LOCAL)     /* local operand a = operand b */                                          \
    X(OP_SET_LOCAL_ADD) /* local operand a += operand b */                                         \
    X(OP_SET_LOCAL_SUB) /* local operand a -= operand b */                                         \
    X(OP_SET_LOCAL_OP)  /* local operand a op= operand b, any other compound operator */           \
    /* OP_SET_LOCAL_ADD or _SUB fused with the OP_LOOP_<comparison> that follows it: after the     \
       step, the loop's test of the next instruction is done here when its operands are reals      \
       (the executor then skips it), else the next instruction runs as usual. */                   \
    COMPARISON_OPERATORS(OPCODE_STEPS, X)                                                          \
    X(OP_SET_PLAIN)      /* an instance or global user variable without index, fixed target */     \
    X(OP_SET_ELEMENT)    /* value operand a into an element at a fixed target, indexes b and c */  \
    X(OP_SET_ELEMENT_OP) /* the same with a compound operator */                                   \
    X(OP_SET_ARGUMENT)                                                                             \
    X(OP_SET_VAR)                                                                                  \
    /* Value operand b into writable built-in variable c of the running instance, no index (op:    \
       0 or the compound operator); a non-real goes the way of OP_SET_VAR. */                      \
    X(OP_SET_OWN_BUILTIN)                                                                          \
    /* Control. */                                                                                 \
    X(OP_JUMP)        /* to c */                                                                   \
    X(OP_JUMP_UNLESS) /* to c unless operand b counts as true (see the condition flags) */         \
    /* OP_JUMP_UNLESS of an array element with one index at a fixed target, read as by             \
       OP_GET_ELEMENT (index operand b, the element shortcut) into register a. */                  \
    X(OP_ELEMENT_JUMP_UNLESS)                                                                      \
    X(OP_JUMP_IF) /* to c when operand b counts as true */                                         \
    /* OP_COMPARE_JUMP_<comparison>: to c unless operand a <comparison> operand b. */              \
    COMPARISON_OPERATORS(OPCODE_COMPARE_JUMP, X)                                                   \
    /* OP_LOOP_<comparison>: a loop's next turn in one instruction: the turn (as OP_LOOP_TURN,     \
       unless kTurnCounted), then back to c when operand a <comparison> operand b holds. */        \
    COMPARISON_OPERATORS(OPCODE_LOOP_COMPARE, X)                                                   \
    X(OP_LOOP_TURN)    /* a loop turn: stops when the game stops or the step budget is spent */    \
    X(OP_REPEAT_BEGIN) /* register a = the count of operand b */                                   \
    X(OP_REPEAT_NEXT)  /* to c unless register a, counted down, is still above 0 */                \
    X(OP_REPEAT_LOOP)  /* register a counted down while above 0, then a loop turn and back to c */ \
    X(OP_WITH_BEGIN)   /* with state a, target in operand b; to c when nothing is visited */       \
    X(OP_WITH_NEXT)    /* with state a: to c (the body) with the next instance, else on */         \
    X(OP_WITH_END)     /* with state a: back to the outer self and other */                        \
    X(OP_CASE_JUMP)    /* to c when operand b (a case value) matches register a */                 \
    X(OP_GLOBALVAR)    /* declares the names of the node */                                        \
    X(OP_RETURN)       /* the code's result slot = operand b; ends */                              \
    X(OP_END)          /* ends */                                                                  \
    X(OP_FAIL)         /* reports the node's message (misplaced or unknown statements) */

#define OPCODE_ENUMERATOR(NAME) NAME,
enum Opcode : uint8_t { OPCODES(OPCODE_ENUMERATOR) };
#undef OPCODE_ENUMERATOR

#define OPCODE_ONE(NAME) +1
constexpr int kOpcodeCount = 0 OPCODES(OPCODE_ONE);
#undef OPCODE_ONE

// Flags of the conditional jumps: loops want at least a half for true, an `if` more than a
// half; loops report a string as "Boolean expression expected", the rest "Expression expected".
constexpr uint8_t kTruthAtLeastHalf = 2;
constexpr uint8_t kBooleanMessage = 4;
// A `return` inside the first or step statement of a `for` writes a scratch register.
constexpr uint8_t kToScratch = 8;
// An OP_FAIL inside an expression.
constexpr uint8_t kInExpression = 16;
// An OP_LOOP_<comparison> whose turn an OP_LOOP_TURN before its operands counted already.
constexpr uint8_t kTurnCounted = 32;

// Operands: the byte offset of the value from the start of its kind's array (registers,
// constants and arguments are values; a local's value sits inside its variable record) with
// the kind in the low two bits, which are free as records and values are 16-byte multiples.
// The executor keeps one base address per kind with the kind taken off, so reading an operand
// is a mask, a load of the base and an add, whatever its kind.
enum OperandKind : int32_t {
    kOperandRegister = 0,
    kOperandConstant = 1,
    kOperandLocal = 2,
    kOperandArgument = 3, // argumentN of the running code
};
constexpr int32_t kOperandKindMask = 3;
inline int32_t make_operand(OperandKind kind, int32_t index) {
    const int32_t stride = kind == kOperandLocal ? sizeof(RVariable) : sizeof(RValue);
    static_assert(sizeof(RVariable) % 4 == 0 && sizeof(RValue) % 4 == 0);
    return index * stride | kind;
}

// The byte offset of local slot n's variable record among the execution's locals.
inline int32_t local_record(int32_t slot) {
    return slot * static_cast<int32_t>(sizeof(RVariable));
}

constexpr int32_t kNoElementShortcut = -1;
constexpr int32_t kPlainElement = -2;

// A call's result written to the code's result slot (a call statement).
constexpr int32_t kResultSlot = -1;

struct RInstruction {
    uint8_t op = OP_END;
    uint8_t flags = 0; // kWritesResult and the condition flags
    int16_t aux = 0;   // operator token (comparisons keep theirs for messages), argument count
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    // An element instruction with one index: the byte offset of its local variable's record
    // from the first one (local_record), kPlainElement for an instance or global user
    // variable, else kNoElementShortcut. Decided once here so that the executor's inline case
    // reads no tree node for the common element.
    // OP_LOOP_<comparison>: the loop's position, where a stop in its turn is reported.
    int32_t element = -1;
    const RToken* node = nullptr; // positions, names, variable ids and fixed targets
    FunctionHandler handler = nullptr;
};

// An assignment statement writes its value to the code's result slot too (not inside the first
// and step statements of a `for`).
constexpr uint8_t kWritesResult = 1;
// Register 0 is scratch: what statements there would write to the result slot goes there.
constexpr int32_t kScratchRegister = 0;

struct RRegisterCode {
    std::vector<RInstruction> code;
    std::vector<RValue> constants;
    int registers = 0;
    int locals = 0;     // local slots of the code object
    int with_depth = 0; // nested `with` statements
};

// Compiles the final tree of a code object (a program, or an expression whose value the code
// returns). The instructions point into the tree, which must outlive them.
void compile_register_code(const RToken* root, bool expression, RRegisterCode& out);
