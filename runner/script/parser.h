#pragma once
// The parser: recursive descent from resolved tokens into the tree that the compiler reads.
#include "runner/script/function_registry.h"
#include "runner/script/resolver.h"

#include <memory>
#include <vector>

enum NodeKind : int32_t {
    NK_EMPTY_PROGRAM = -2,
    NK_EMPTY = -1,
    NK_CONSTANT = 5,
    NK_CALL = 6,
    NK_VARIABLE = 7,       // [0] target expression, then 0..2 indexes
    NK_FIXED_VARIABLE = 8, // the target is fixed at compile time
    NK_IF = 13,
    NK_WHILE = 16,
    NK_DO = 17,
    NK_FOR = 18,
    NK_REPEAT = 20,
    NK_EXIT = 21,
    NK_BREAK = 22,
    NK_CONTINUE = 23,
    NK_WITH = 24,
    NK_RETURN = 25,
    NK_SWITCH = 26,
    NK_CASE = 27,
    NK_DEFAULT = 28,
    NK_VAR = 29,
    NK_GLOBALVAR = 30,
    NK_ASSIGN = 101,
    NK_BLOCK = 1000,
    NK_UNARY = 1010,
    NK_BINARY = 1011,
};

// How the executor reaches a variable node's storage, chosen once the tree is final.
enum VariableAccess : uint8_t {
    VA_DYNAMIC, // target computed at run time
    VA_LOCAL,   // fixed target -7: a slot of the execution's locals
    // VA_UNQUALIFIED to VA_GLOBAL reach plain variable lists; the executor tests the range.
    VA_UNQUALIFIED, // fixed target -6: global when declared global, else self
    VA_SELF,        // -1
    VA_OTHER,       // -2
    VA_GLOBAL,      // -5
    VA_ARGUMENT,    // argumentN without index through self/other/unqualified: the argument array
    VA_TARGET,      // any other fixed target
};

// A node of the tree; it owns its children.
struct RToken {
    int32_t kind = NK_EMPTY;
    int32_t code = 0;   // operator, function index or variable id
    int32_t target = 0; // fixed target (kind 8)
    int32_t position = 0;
    RValue value; // constant
    std::vector<std::unique_ptr<RToken>> children;

    // Filled after the last phase for the compiler.
    int32_t depth = 1; // height of the subtree
    int32_t slot = 0;  // local slot (VA_LOCAL) or argument number (VA_ARGUMENT)
    uint8_t access = VA_DYNAMIC;
    uint8_t index_count = 0; // variable: number of index expressions
    // A variable in an instance or the global list: where it was found last time (the lists of
    // one object's instances hold their variables in the same order).
    mutable int32_t hint = 0;

    RToken* child(size_t i) const { return children[i].get(); }
    int count() const { return static_cast<int>(children.size()); }
};

// Nesting limits: deeper source is refused with a compile error so that neither the parser
// nor the executor can run out of stack on hostile input.
constexpr int kMaxParseNesting = 200;
constexpr int kMaxTreeDepth = 1000;

bool parse_program(CCode& code, const RTokenList2& tokens, std::unique_ptr<RToken>& root);
bool parse_expression(CCode& code, const RTokenList2& tokens, std::unique_ptr<RToken>& root);
