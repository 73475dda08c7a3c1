/*
 * Builds the syntax tree from a resolved token list by recursive descent, one method per grammar
 * rule. The methods read tokens through cur, kind and pos and advance only with next. Every node
 * is made by make, gets its children through add, and is closed by finish, which records its
 * height and refuses trees that are too deep. A failure reports one message to the CCode and
 * returns null, which each caller passes straight up, so the first error ends the parse.
 * Statements and expressions share one recursion counter.
 */
#include "runner/script/parser.h"

#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/variable_names.h"
#include "runner/script/variables.h"

#include <algorithm>

namespace {

using Ptr = std::unique_ptr<RToken>;

bool is_assignment_operator(int k) {
    // Covers =, :=, +=, -=, *= and /= (101 to 105) and |=, &= and ^= (114 to 116); the codes
    // between the two ranges are punctuation.
    return (k >= TK_ASSIGN && k <= TK_DIVIDE_ASSIGN) || (k >= TK_OR_ASSIGN && k <= TK_XOR_ASSIGN);
}

// Binary operators by level, loosest first; every level is left-associative.
bool is_level_operator(int level, int k) {
    // Level 2 includes TK_ASSIGN, so a = b inside an expression is a comparison; level 3 is |, &
    // and ^; level 6 spans *, /, div and mod.
    switch (level) {
    case 1:
        return k == TK_AND || k == TK_OR || k == TK_XOR;
    case 2:
        return k == TK_ASSIGN || (k >= TK_LESS && k <= TK_GREATER);
    case 3:
        return k >= TK_BIT_OR && k <= TK_BIT_XOR;
    case 4:
        return k == TK_SHIFT_LEFT || k == TK_SHIFT_RIGHT;
    case 5:
        return k == TK_PLUS || k == TK_MINUS;
    case 6:
        return k >= TK_TIMES && k <= TK_MOD;
    default:
        return false;
    }
}
// binary stops descending at this level and hands over to unary.
constexpr int kUnaryLevel = 7;

class Parser {
  public:
    Parser(CCode& code, const RTokenList2& tokens) : m_code(code), m_t(tokens) {}

    // program -> block-statement EOF | statement* EOF
    Ptr program() {
        // A program that opens with a brace must be that one block; any token left after its
        // closing brace is an error.
        if (kind() == TK_BEGIN) {
            Ptr root = statement();
            if (root && kind() != TK_EOF) return fail("Program ends before end of the code.");
            return root;
        }
        if (kind() == TK_EOF) return make(NK_EMPTY_PROGRAM, pos());
        // Otherwise the statements are gathered into an implicit block placed at the first token.
        Ptr block = make(NK_BLOCK, pos());
        while (kind() != TK_EOF)
            if (!add(block, statement())) return nullptr;
        return finish(std::move(block));
    }

    // An empty text is the real 0; tokens after the expression are ignored.
    Ptr single_expression() {
        // Nothing is parsed, so empty text reports no error.
        if (kind() == TK_EOF) return make(NK_CONSTANT, pos());
        return expression();
    }

  private:
    // Counts recursion of statements and expressions while it is active.
    struct Nesting {
        // The counter rises on construction and falls on destruction, so every return path of the
        // guarded method restores it.
        explicit Nesting(int& n) : m_n(++n) {}
        ~Nesting() { --m_n; }
        int& m_n;
    };

    const RToken2& cur() const { return m_t[m_p]; }
    int kind() const { return m_t[m_p].kind; }
    int pos() const { return m_t[m_p].position; }
    // The list ends with the end token; the parser never moves past it.
    void next() {
        // Staying on the last token means lookahead at the end keeps seeing TK_EOF instead of
        // leaving the list; the list must not be empty.
        if (m_p + 1 < m_t.size()) ++m_p;
    }
    Ptr fail(const char* message) { return fail_at(pos(), message); }
    // Always returns null, so a rule can write return fail(...) in one step.
    Ptr fail_at(int position, const char* message) {
        m_code.error(position, message);
        return nullptr;
    }
    Ptr make(int node_kind, int position) {
        Ptr n = std::make_unique<RToken>();
        n->kind = node_kind;
        n->position = position;
        return n;
    }
    bool add(Ptr& parent, Ptr child) {
        // A null child means an error was already reported; the false result makes the caller drop
        // the parent too.
        if (!child) return false;
        parent->children.push_back(std::move(child));
        return true;
    }
    // Records the subtree's height; refuses trees deeper than the compiler's limit (long
    // operator chains grow the tree without parser recursion).
    Ptr finish(Ptr n) {
        // Height is one more than the tallest child, and a leaf gets 1; a + b, with two leaves,
        // gets 2.
        int depth = 0;
        for (const Ptr& c : n->children)
            depth = std::max(depth, c->depth);
        n->depth = depth + 1;
        if (n->depth > kMaxTreeDepth) return fail_at(n->position, "Code is nested too deeply.");
        return n;
    }
    bool too_deep() const { return m_nesting > kMaxParseNesting; }

    // expression -> level1
    Ptr expression() {
        // The guard is built before the check, so the count includes this call.
        Nesting guard(m_nesting);
        if (too_deep()) return fail("Code is nested too deeply.");
        return binary(1);
    }

    // levelN -> levelN+1 { op levelN+1 }
    Ptr binary(int level) {
        if (level == kUnaryLevel) return unary();
        Ptr left = binary(level + 1);
        // The loop makes each level left-associative: a - b - c becomes (a - b) - c, each new node
        // taking the tree so far as its first child and sitting at the operator's position.
        while (left && is_level_operator(level, kind())) {
            Ptr n = make(NK_BINARY, pos());
            n->code = kind();
            next();
            add(n, std::move(left));
            if (!add(n, binary(level + 1))) return nullptr;
            // finish can refuse an over-deep chain, and the null then ends the loop.
            left = finish(std::move(n));
        }
        return left;
    }

    // level7 -> [not ! + - ~] level8
    Ptr unary() {
        int k = kind();
        // Only one prefix operator is taken and its operand is a postfix, so - - x is refused at
        // the second minus; not binds tighter than comparison, so not a = b is (not a) = b.
        if (k != TK_NOT && k != TK_PLUS && k != TK_MINUS && k != TK_BIT_NOT) return postfix();
        Ptr n = make(NK_UNARY, pos());
        n->code = k;
        next();
        if (!add(n, postfix())) return nullptr;
        return finish(std::move(n));
    }

    // level8 -> primary { . variable }
    Ptr postfix() {
        Ptr left = primary();
        while (left && kind() == TK_DOT) {
            next();
            // variable makes a node whose first child is the unqualified target; that child is
            // replaced here by the expression left of the dot, so a.b.c puts a inside b inside c.
            if (kind() != RK_VARIABLE) return fail("Variable name expected.");
            Ptr v = variable();
            if (!v) return nullptr;
            v->children[0] = std::move(left);
            left = finish(std::move(v));
        }
        return left;
    }

    // primary -> constant | call | variable | ( expression )
    Ptr primary() {
        switch (kind()) {
        case RK_CONSTANT: {
            Ptr n = make(NK_CONSTANT, pos());
            // A constant node copies the value that resolution stored in the token.
            n->value = cur().value;
            next();
            return n;
        }
        case RK_FUNCTION:
            return call();
        case RK_VARIABLE:
            return variable();
        // Parentheses make no node of their own; the inner expression is returned directly.
        case TK_LPAREN: {
            next();
            Ptr e = expression();
            if (!e) return nullptr;
            if (kind() != TK_RPAREN) return fail("Symbol ) expected.");
            next();
            return e;
        }
        default:
            return fail("Unexpected symbol in expression.");
        }
    }

    // variable -> name [ '[' expression [, expression] ']' ]
    Ptr variable() {
        Ptr n = make(NK_VARIABLE, pos());
        n->code = cur().index;
        Ptr target = make(NK_CONSTANT, pos());
        // Every variable node starts with this target child, so index expressions begin at child
        // 1.
        target->value = RValue(static_cast<double>(kTargetUnqualified));
        n->children.push_back(std::move(target));
        next();
        if (kind() == TK_LBRACKET) {
            next();
            // Empty brackets, as in x[], add no index.
            if (kind() == TK_RBRACKET) {
                next();
            } else {
                for (;;) {
                    if (!add(n, expression())) return nullptr;
                    if (kind() == TK_COMMA) {
                        next();
                    } else if (kind() == TK_RBRACKET) {
                        next();
                        break;
                    } else if (kind() == TK_EOF) {
                        return fail("Symbol ] expected.");
                    } else {
                        return fail("Symbol , or ] expected.");
                    }
                }
                // Counting the target child, more than three children means more than two indices;
                // the check runs after the closing bracket, so x[1,2,3] is parsed in full before
                // it is refused.
                if (n->children.size() > 3)
                    return fail("Only 1- and 2-dimensional arrays are supported.");
            }
        }
        return finish(std::move(n));
    }

    // call -> function ( [ expression { , expression } [,] ] )
    Ptr call() {
        Ptr n = make(NK_CALL, pos());
        n->code = cur().index;
        next(); // the name
        // Past the name and the opening parenthesis, each of the next steps assumes the token
        // kinds that resolution guarantees.
        next(); // '(' (resolution made it a function only because '(' follows)
        for (;;) {
            // After a comma the loop tests for ) again, which allows one trailing comma, as in
            // f(a,).
            if (kind() == TK_RPAREN) break;
            if (!add(n, expression())) return nullptr;
            if (kind() == TK_COMMA)
                next();
            else if (kind() == TK_RPAREN)
                break;
            else if (kind() == TK_EOF)
                return fail("Symbol ) expected.");
            else
                return fail("Symbol , or ) expected.");
        }
        // The registry's count for the function index must match exactly unless it is
        // kAnyArgumentCount; no call may exceed kMaxArguments. The error sits at the closing
        // parenthesis.
        int wanted = argument_count(n->code);
        int given = n->count();
        if (given > kMaxArguments || (wanted != kAnyArgumentCount && wanted != given))
            return fail("Wrong number of arguments to function or script.");
        // Steps past ) only after the count has been accepted.
        next();
        return finish(std::move(n));
    }

    // statement -> statement_body { ; }
    Ptr statement() {
        Nesting guard(m_nesting);
        if (too_deep()) return fail("Code is nested too deeply.");
        Ptr s = statement_body();
        // Semicolons after a statement are consumed here, so they become empty statements only
        // where a statement begins with one.
        while (s && kind() == TK_SEMICOLON)
            next();
        return s;
    }

    // statement_body -> call | block | if | while | with | repeat | do | for | exit | break
    //                 | continue | return | switch | case | default | var | globalvar | ;
    //                 | assignment
    Ptr statement_body() {
        const int k = kind();
        // The position is taken before dispatch, so each statement node sits at its first token.
        const int p = pos();
        switch (k) {
        case RK_FUNCTION:
            return call();
        case TK_BEGIN:
            return block_statement(p);
        case TK_IF:
            return if_statement(p);
        case TK_WHILE:
            return loop_statement(NK_WHILE, p, true);
        case TK_WITH:
            return loop_statement(NK_WITH, p, true);
        case TK_REPEAT:
            return loop_statement(NK_REPEAT, p, false);
        case TK_DO:
            return do_statement(p);
        case TK_FOR:
            return for_statement(p);
        case TK_EXIT:
            return jump_statement(NK_EXIT, p);
        case TK_BREAK:
            return jump_statement(NK_BREAK, p);
        case TK_CONTINUE:
            return jump_statement(NK_CONTINUE, p);
        case TK_RETURN:
            return return_statement(p);
        case TK_SWITCH:
            return switch_statement(p);
        case TK_CASE:
            return case_label(p);
        case TK_DEFAULT:
            return default_label(p);
        case TK_VAR:
            return declaration(NK_VAR, p);
        case TK_GLOBALVAR:
            return declaration(NK_GLOBALVAR, p);
        case TK_SEMICOLON:
            next();
            return make(NK_EMPTY, p);
        case TK_EOF:
            return fail("Unexpected end of code reached.");
        default:
            // Any other token must start an assignment, which reports the wrong start itself.
            return assignment();
        }
    }

    // Adds statements to n up to the closing brace and steps past it.
    Ptr statements_until_end(Ptr n) {
        while (kind() != TK_END) {
            // Without this test an unclosed block would loop forever on the end token, which next
            // never passes.
            if (kind() == TK_EOF) return fail("Symbol } expected.");
            if (!add(n, statement())) return nullptr;
        }
        next();
        return finish(std::move(n));
    }

    // block_statement -> "{" statement* "}"
    Ptr block_statement(int p) {
        next();
        return statements_until_end(make(NK_BLOCK, p));
    }

    // if_statement -> "if" expression ["then"] statement ["else" statement]
    Ptr if_statement(int p) {
        Ptr n = make(NK_IF, p);
        next();
        if (!add(n, expression())) return nullptr;
        // then is optional.
        if (kind() == TK_THEN) next();
        if (!add(n, statement())) return nullptr;
        if (kind() == TK_ELSE) {
            next();
            if (!add(n, statement())) return nullptr;
        }
        return finish(std::move(n));
    }

    // while_statement -> "while" expression ["do"] statement
    // with_statement -> "with" expression ["do"] statement
    // repeat_statement -> "repeat" expression statement
    Ptr loop_statement(int node_kind, int p, bool optional_do) {
        Ptr n = make(node_kind, p);
        next();
        if (!add(n, expression())) return nullptr;
        // while and with may take do; repeat may not, so a do after a repeat count starts a do
        // statement.
        if (optional_do && kind() == TK_DO) next();
        if (!add(n, statement())) return nullptr;
        return finish(std::move(n));
    }

    // do_statement -> "do" statement "until" expression
    Ptr do_statement(int p) {
        Ptr n = make(NK_DO, p);
        next();
        if (!add(n, statement())) return nullptr;
        if (kind() != TK_UNTIL) return fail("Keyword until expected.");
        next();
        if (!add(n, expression())) return nullptr;
        return finish(std::move(n));
    }

    // for_statement -> "for" "(" statement [";"] expression [";"] statement ")" statement
    Ptr for_statement(int p) {
        Ptr n = make(NK_FOR, p);
        next();
        if (kind() != TK_LPAREN) return fail("Symbol ( expected.");
        next();
        // The start and step are full statements and the test is an expression; statement already
        // consumes semicolons, so the optional ones here matter only after the test.
        if (!add(n, statement())) return nullptr;
        if (kind() == TK_SEMICOLON) next();
        if (!add(n, expression())) return nullptr;
        if (kind() == TK_SEMICOLON) next();
        if (!add(n, statement())) return nullptr;
        if (kind() != TK_RPAREN) return fail("Symbol ) expected.");
        next();
        if (!add(n, statement())) return nullptr;
        return finish(std::move(n));
    }

    // jump_statement -> "exit" | "break" | "continue"
    Ptr jump_statement(int node_kind, int p) {
        next();
        return make(node_kind, p);
    }

    // return_statement -> "return" expression
    Ptr return_statement(int p) {
        Ptr n = make(NK_RETURN, p);
        next();
        if (!add(n, expression())) return nullptr;
        return finish(std::move(n));
    }

    // switch_statement -> "switch" expression "{" statement* "}"
    Ptr switch_statement(int p) {
        Ptr n = make(NK_SWITCH, p);
        next();
        if (!add(n, expression())) return nullptr;
        if (kind() != TK_BEGIN) return fail("Symbol { expected.");
        next();
        // The body is ordinary statements: case and default labels become sibling children after
        // the switch expression, not nested groups.
        return statements_until_end(std::move(n));
    }

    // case_label -> "case" expression ":"
    Ptr case_label(int p) {
        Ptr n = make(NK_CASE, p);
        next();
        if (!add(n, expression())) return nullptr;
        if (kind() != TK_COLON) return fail("Symbol : expected.");
        next();
        return finish(std::move(n));
    }

    // default_label -> "default" ":"
    Ptr default_label(int p) {
        next();
        if (kind() != TK_COLON) return fail("Symbol : expected.");
        next();
        // default makes a node without children.
        return make(NK_DEFAULT, p);
    }

    // declaration -> ("var" | "globalvar") { name [","] }
    Ptr declaration(int node_kind, int p) {
        Ptr n = make(node_kind, p);
        next();
        // Names are taken while variable tokens follow and commas are optional, so var a b
        // declares two names; var alone makes a node with no children.
        while (kind() == RK_VARIABLE) {
            // Indices below kUserVariableBase belong to built-in variables.
            if (cur().index < kUserVariableBase)
                return fail("Cannot redeclare a builtin variable.");
            Ptr name = make(NK_CONSTANT, pos());
            // Each name is a constant node carrying the variable index in code.
            name->code = cur().index;
            n->children.push_back(std::move(name));
            next();
            if (kind() == TK_COMMA) next();
        }
        return finish(std::move(n));
    }

    // assignment -> level8 assignment_operator expression
    Ptr assignment() {
        // The target is parsed as a postfix so a.b = 1 works; a constant such as 5 = 3 passes
        // postfix and is refused by the kind check.
        Ptr v = postfix();
        if (!v) return nullptr;
        if (v->kind != NK_VARIABLE) return fail("Variable name expected.");
        if (!is_assignment_operator(kind())) return fail("Assignment operator expected.");
        // The assignment node sits at the operator and keeps its kind in code.
        Ptr n = make(NK_ASSIGN, pos());
        n->code = kind();
        next();
        n->children.push_back(std::move(v));
        if (!add(n, expression())) return nullptr;
        return finish(std::move(n));
    }

    CCode& m_code;
    const RTokenList2& m_t;
    // Index of the current token in m_t.
    size_t m_p = 0;
    // Current depth of statement and expression recursion.
    int m_nesting = 0;
};

} // namespace

bool parse_program(CCode& code, const RTokenList2& tokens, std::unique_ptr<RToken>& root) {
    // Each parse starts by clearing the recorded compile error.
    clear_compile_error();
    root = Parser(code, tokens).program();
    return root != nullptr;
}

bool parse_expression(CCode& code, const RTokenList2& tokens, std::unique_ptr<RToken>& root) {
    clear_compile_error();
    // Only one expression is parsed, and tokens after it are not checked.
    root = Parser(code, tokens).single_expression();
    return root != nullptr;
}
