/*
 * Turns the lexer's token list into resolved tokens: number and string literals become constant
 * values, and each identifier becomes a function call, a named constant or a variable id.
 * resolve() walks the tokens once, looking one token ahead to tell calls from other names, and
 * stops at the first unknown function, reporting it through the code object.
 */
#include "runner/script/resolver.h"

#include "runner/script/compiled_code.h"
#include "runner/script/constants.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/variable_names.h"

#include <string>

double number_value(std::string_view text) {
    double v = 0, scale = 1;
    bool hex = false, fraction = false;
    for (char c : text) {
        if (c == '$') {
            hex = true;
        } else if (hex) {
            // Letters are folded to lower case by setting bit 0x20, so "$1F" gives 1*16 + 15 = 31.
            int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            v = v * 16 + d;
        } else if (c == '.') {
            fraction = true;
        } else if (fraction) {
            // Each digit after the point takes the next smaller decimal place: "2.5" gives 2 +
            // 0.1*5 = 2.5.
            scale /= 10;
            v += scale * (c - '0');
        } else {
            v = v * 10 + (c - '0');
        }
    }
    return v;
}

// Scripts first, then functions of extension packages, then the built-ins.
static int find_function(std::string_view name) {
    int i = find_script(name);
    // Each source adds its own base to its index, so a script hides an extension or built-in
    // function of the same name.
    if (i >= 0) return kScriptFunctionBase + i;
    i = find_extension_function(name);
    if (i >= 0) return kExtensionFunctionBase + i;
    return function_index(name);
}

bool resolve(CCode& code, const RTokenList1& tokens, RTokenList2& out) {
    clear_compile_error();
    out.clear();
    out.reserve(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        const RToken1& t = tokens[i];
        // Keywords and operators keep the lexer's kind, with a zero index and an empty value.
        RToken2 r{t.kind, 0, RValue(), t.position};
        if (t.kind == TK_IDENTIFIER) {
            bool call = i + 1 < tokens.size() && tokens[i + 1].kind == TK_LPAREN;
            if (call) {
                int f = find_function(t.text);
                if (f < 0) {
                    code.error(t.position, "Unknown function or script: " + std::string(t.text));
                    // out still holds the tokens resolved before this one.
                    return false;
                }
                r.kind = RK_FUNCTION;
                r.index = f;
            } else if (constant_value(t.text, r.value)) {
                r.kind = RK_CONSTANT;
            } else {
                r.kind = RK_VARIABLE;
                r.index = variable_id(t.text);
            }
        } else if (t.kind == TK_NUMBER) {
            r.kind = RK_CONSTANT;
            r.value = RValue(number_value(t.text));
        } else if (t.kind == TK_STRING) {
            r.kind = RK_CONSTANT;
            r.value = RValue(t.text);
        }
        out.push_back(std::move(r));
    }
    return true;
}
