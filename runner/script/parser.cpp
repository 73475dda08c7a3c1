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
    return (k >= TK_ASSIGN && k <= TK_DIVIDE_ASSIGN) || (k >= TK_OR_ASSIGN && k <= TK_XOR_ASSIGN);
}

// Binary operators by level, loosest first; every level is left-associative.
bool is_level_operator(int level, int k) {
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
constexpr int kUnaryLevel = 7;

class Parser {
  public:
    Parser(CCode& code, const RTokenList2& tokens) : m_code(code), m_t(tokens) {}

    // program -> block-statement EOF | statement* EOF
    Ptr program() {
        if (kind() == TK_BEGIN) {
            Ptr root = statement();
            if (root && kind() != TK_EOF) return fail("Program ends before end of the code.");
            return root;
        }
        if (kind() == TK_EOF) return make(NK_EMPTY_PROGRAM, pos());
        Ptr block = make(NK_BLOCK, pos());
        while (kind() != TK_EOF)
            if (!add(block, statement())) return nullptr;
        return finish(std::move(block));
    }

    // An empty text is the real 0; tokens after the expression are ignored.
    Ptr single_expression() {
        if (kind() == TK_EOF) return make(NK_CONSTANT, pos());
        return expression();
    }

  private:
    // Counts recursion of statements and expressions while it is active.
    struct Nesting {
        explicit Nesting(int& n) : m_n(++n) {}
        ~Nesting() { --m_n; }
        int& m_n;
    };

    const RToken2& cur() const { return m_t[m_p]; }
    int kind() const { return m_t[m_p].kind; }
    int pos() const { return m_t[m_p].position; }
    // The list ends with the end token; the parser never moves past it.
    void next() {
        if (m_p + 1 < m_t.size()) ++m_p;
    }
    Ptr fail(const char* message) { return fail_at(pos(), message); }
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
        if (!child) return false;
        parent->children.push_back(std::move(child));
        return true;
    }
    // Records the subtree's height and purity; refuses trees deeper than the executor's limit
    // (long operator chains grow the tree without parser recursion).
    Ptr finish(Ptr n) {
        int depth = 0;
        bool pure = n->kind != NK_CALL;
        for (const Ptr& c : n->children) {
            depth = std::max(depth, c->depth);
            pure = pure && c->pure;
        }
        n->depth = depth + 1;
        n->pure = pure;
        if (n->depth > kMaxTreeDepth) return fail_at(n->position, "Code is nested too deeply.");
        return n;
    }
    bool too_deep() const { return m_nesting > kMaxParseNesting; }

    // expression -> level1
    Ptr expression() {
        Nesting guard(m_nesting);
        if (too_deep()) return fail("Code is nested too deeply.");
        return binary(1);
    }

    // levelN -> levelN+1 { op levelN+1 }
    Ptr binary(int level) {
        if (level == kUnaryLevel) return unary();
        Ptr left = binary(level + 1);
        while (left && is_level_operator(level, kind())) {
            Ptr n = make(NK_BINARY, pos());
            n->code = kind();
            next();
            add(n, std::move(left));
            if (!add(n, binary(level + 1))) return nullptr;
            left = finish(std::move(n));
        }
        return left;
    }

    // level7 -> [not ! + - ~] level8
    Ptr unary() {
        int k = kind();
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
            n->value = cur().value;
            next();
            return n;
        }
        case RK_FUNCTION:
            return call();
        case RK_VARIABLE:
            return variable();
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
        target->value = RValue(static_cast<double>(kTargetUnqualified));
        n->children.push_back(std::move(target));
        next();
        if (kind() == TK_LBRACKET) {
            next();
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
        next(); // '(' (resolution made it a function only because '(' follows)
        for (;;) {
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
        int wanted = argument_count(n->code);
        int given = n->count();
        if (given > kMaxArguments || (wanted != kAnyArgumentCount && wanted != given))
            return fail("Wrong number of arguments to function or script.");
        next();
        return finish(std::move(n));
    }

    Ptr statement() {
        Nesting guard(m_nesting);
        if (too_deep()) return fail("Code is nested too deeply.");
        Ptr s = statement_body();
        while (s && kind() == TK_SEMICOLON)
            next();
        return s;
    }

    Ptr statement_body() {
        const int k = kind();
        const int p = pos();
        switch (k) {
        case RK_FUNCTION:
            return call();
        case TK_BEGIN: { // block -> { statement* }
            Ptr n = make(NK_BLOCK, p);
            next();
            while (kind() != TK_END) {
                if (kind() == TK_EOF) return fail("Symbol } expected.");
                if (!add(n, statement())) return nullptr;
            }
            next();
            return finish(std::move(n));
        }
        case TK_IF: { // if -> if expression [then] statement [else statement]
            Ptr n = make(NK_IF, p);
            next();
            if (!add(n, expression())) return nullptr;
            if (kind() == TK_THEN) next();
            if (!add(n, statement())) return nullptr;
            if (kind() == TK_ELSE) {
                next();
                if (!add(n, statement())) return nullptr;
            }
            return finish(std::move(n));
        }
        case TK_WHILE:    // while -> while expression [do] statement
        case TK_WITH:     // with -> with expression [do] statement
        case TK_REPEAT: { // repeat -> repeat expression statement
            Ptr n = make(k == TK_WHILE ? NK_WHILE : k == TK_WITH ? NK_WITH : NK_REPEAT, p);
            next();
            if (!add(n, expression())) return nullptr;
            if (k != TK_REPEAT && kind() == TK_DO) next();
            if (!add(n, statement())) return nullptr;
            return finish(std::move(n));
        }
        case TK_DO: { // do -> do statement until expression
            Ptr n = make(NK_DO, p);
            next();
            if (!add(n, statement())) return nullptr;
            if (kind() != TK_UNTIL) return fail("Keyword until expected.");
            next();
            if (!add(n, expression())) return nullptr;
            return finish(std::move(n));
        }
        case TK_FOR: { // for -> for ( statement [;] expression [;] statement ) statement
            Ptr n = make(NK_FOR, p);
            next();
            if (kind() != TK_LPAREN) return fail("Symbol ( expected.");
            next();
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
        case TK_EXIT:
        case TK_BREAK:
        case TK_CONTINUE: {
            next();
            return make(k == TK_EXIT ? NK_EXIT : k == TK_BREAK ? NK_BREAK : NK_CONTINUE, p);
        }
        case TK_RETURN: { // return -> return expression
            Ptr n = make(NK_RETURN, p);
            next();
            if (!add(n, expression())) return nullptr;
            return finish(std::move(n));
        }
        case TK_SWITCH: { // switch -> switch expression { statement* }
            Ptr n = make(NK_SWITCH, p);
            next();
            if (!add(n, expression())) return nullptr;
            if (kind() != TK_BEGIN) return fail("Symbol { expected.");
            next();
            while (kind() != TK_END) {
                if (kind() == TK_EOF) return fail("Symbol } expected.");
                if (!add(n, statement())) return nullptr;
            }
            next();
            return finish(std::move(n));
        }
        case TK_CASE: { // case -> case expression :
            Ptr n = make(NK_CASE, p);
            next();
            if (!add(n, expression())) return nullptr;
            if (kind() != TK_COLON) return fail("Symbol : expected.");
            next();
            return finish(std::move(n));
        }
        case TK_DEFAULT: { // default -> default :
            next();
            if (kind() != TK_COLON) return fail("Symbol : expected.");
            next();
            return make(NK_DEFAULT, p);
        }
        case TK_VAR:
        case TK_GLOBALVAR: { // var -> var { name [,] }
            Ptr n = make(k == TK_VAR ? NK_VAR : NK_GLOBALVAR, p);
            next();
            while (kind() == RK_VARIABLE) {
                if (cur().index < kUserVariableBase)
                    return fail("Cannot redeclare a builtin variable.");
                Ptr name = make(NK_CONSTANT, pos());
                name->code = cur().index;
                n->children.push_back(std::move(name));
                next();
                if (kind() == TK_COMMA) next();
            }
            return finish(std::move(n));
        }
        case TK_SEMICOLON:
            next();
            return make(NK_EMPTY, p);
        case TK_EOF:
            return fail("Unexpected end of code reached.");
        default: { // assignment -> level8 op expression
            Ptr v = postfix();
            if (!v) return nullptr;
            if (v->kind != NK_VARIABLE) return fail("Variable name expected.");
            if (!is_assignment_operator(kind())) return fail("Assignment operator expected.");
            Ptr n = make(NK_ASSIGN, pos());
            n->code = kind();
            next();
            n->children.push_back(std::move(v));
            if (!add(n, expression())) return nullptr;
            return finish(std::move(n));
        }
        }
    }

    CCode& m_code;
    const RTokenList2& m_t;
    size_t m_p = 0;
    int m_nesting = 0;
};

} // namespace

bool parse_program(CCode& code, const RTokenList2& tokens, std::unique_ptr<RToken>& root) {
    clear_compile_error();
    root = Parser(code, tokens).program();
    return root != nullptr;
}

bool parse_expression(CCode& code, const RTokenList2& tokens, std::unique_ptr<RToken>& root) {
    clear_compile_error();
    root = Parser(code, tokens).single_expression();
    return root != nullptr;
}
