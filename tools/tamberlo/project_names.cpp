#include "tools/tamberlo/project_names.h"

#include "runner/resources/resource_kinds.h"
#include "runner/resources/room_list.h"
#include "runner/script/compiled_code.h"
#include "runner/script/constants.h"
#include "runner/script/function_registry.h"
#include "runner/script/lexer.h"
#include "runner/script/variables.h"
#include "tools/tamberlo/project_kinds.h"
#include "tools/tamberlo/project_reader.h"

using namespace project_files;

namespace {

// A word of the language (if, while, div...) is cut into a token of its own kind.
bool is_keyword(const std::string& name) {
    const std::string text = name + "   "; // the lexer reads past the end of a token
    RTokenList1 tokens;
    return tokenize(
               text, tokens, [](void*, int, const char*) {}, nullptr) &&
           !tokens.empty() && tokens[0].kind != TK_IDENTIFIER;
}

// Code names a resource by its name; the compiler looks a name up as a built-in variable before
// it looks for resources and constants, and calls built-in functions by name.
std::string builtin_kind(const std::string& name) {
    if (builtin_variable_id(name) >= 0) return "built-in variable";
    if (function_index(name) >= 0) return "built-in function";
    RValue value;
    if (constant_value(name, value)) return "built-in constant";
    return "";
}

// A value that calls no function only reads constants and variables, so evaluating it here does
// nothing else; one with calls is compiled but not run, as building a project must never run it.
bool calls_functions(const std::string& text) {
    const std::string padded = text + "   ";
    RTokenList1 tokens;
    if (!tokenize(
            padded, tokens, [](void*, int, const char*) {}, nullptr))
        return false;
    for (const RToken1& t : tokens)
        if (t.kind == TK_LPAREN) return true;
    return false;
}

std::string constant_problem(const std::string& value_text, bool evaluate) {
    if (evaluate) {
        RValue value;
        return evaluate_expression_quietly(value_text, value) ? "" : "cannot be evaluated";
    }
    CCode code(value_text, true);
    return code.compile() ? "" : "is not a valid expression";
}

// Each constant that was evaluated is defined, since later ones may use it as they do when the
// game starts; after one that was only compiled, the later ones are only compiled too.
bool check_constants(const std::string& file, const RSettings& s, std::string& error) {
    bool evaluate = true;
    for (size_t i = 0; i < s.constant_names.size(); ++i) {
        const std::string field = file + ": constants[" + std::to_string(i) + "]";
        const std::string& name = s.constant_names[i];
        if (!is_game_constant_name(name)) {
            error = field + ".name: " + name + " is not a name (a letter or _, then letters, " +
                    "digits and _)";
            return false;
        }
        const std::string& value = s.constant_values[i];
        evaluate = evaluate && !calls_functions(value);
        if (const std::string problem = constant_problem(value, evaluate); !problem.empty()) {
            error = field + ".value: " + problem;
            return false;
        }
        if (evaluate) define_game_constant(name, value);
    }
    return true;
}

bool resolve_room_order(const std::string& file, RGameProject& project, std::string& error) {
    for (size_t i = 0; i < project.room_order.size(); ++i) {
        const std::string field = file + ": room_order[" + std::to_string(i) + "]: ";
        const std::string& name =
            i < project.room_order_names.size() ? project.room_order_names[i] : "";
        if (!name.empty()) {
            project.room_order[i] = find_room(name);
            if (project.room_order[i] < 0) {
                error = field + "no room is named " + name;
                return false;
            }
        } else if (project.room_order[i] < 0) {
            error = field + "must be a room slot from 0 or a room's name";
            return false;
        }
    }
    return true;
}

} // namespace

std::string resource_name_problem(const std::string& name) {
    if (!is_identifier(name))
        return name + " is not a name (a letter or _, then letters, digits and _)";
    if (is_keyword(name)) return name + " is a word of the language";
    int index = 0;
    if (find_resource_index(name, index)) return name + " is already the name of another resource";
    if (const std::string kind = builtin_kind(name); !kind.empty())
        return name + " is the name of a " + kind;
    return "";
}

std::string take_resource_name(Fields& fields, const std::string& stem) {
    std::string name = fields.take_string("name", stem);
    if (const std::string problem = resource_name_problem(name); !problem.empty())
        throw FieldError{"name", problem};
    return name;
}

bool read_checked_project(const std::string& folder, RGameProject& project, std::string& error) {
    install_resource_loaders();
    const std::string file = folder + "/game.json";
    return read_project(folder, project, error) && read_project_resources(folder, error) &&
           check_constants(file, project.settings, error) &&
           resolve_room_order(file, project, error);
}
