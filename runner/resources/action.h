#pragma once
// One action of an event: a call of an action function or a piece of code, with up to eight
// arguments. Loaded with its texts; compiling turns variable and code actions into code and each
// argument into a constant or a compiled expression, and releases the texts.
#include "runner/script/compiled_code.h"
#include "runner/script/value.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CStream;

constexpr int32_t kActionVersion = 440;
constexpr int kMaxActionArguments = 8;

enum ActionKind : int32_t {
    action_normal = 0,
    action_begin_block = 1,
    action_end_block = 2,
    action_else = 3,
    action_exit = 4,
    action_repeat = 5,
    action_variable = 6,
    action_code = 7,
};

enum ActionExecution : int32_t { // what the action does when it runs
    exec_nothing = 0,
    exec_function = 1,
    exec_code = 2,
};

// How an argument text is taken: 1 and 15 as a string, 2 as a string unless it is quoted (then
// an expression giving the string); every other kind is an expression.
constexpr int32_t kArgumentString = 1;
constexpr int32_t kArgumentMaybeString = 2;
constexpr int32_t kArgumentStringAlso = 15;

class CAction {
  public:
    // Reads the record. A version other than 440 leaves the action empty and reads nothing
    // more. The function name is resolved at once; an unknown name of a function action shows
    // "Failed to locate action function <name>" and loading goes on.
    void read(CStream& stream);
    void write(CStream& stream) const;

    // Turns the texts into what runs (see action.cpp); false after reporting the first
    // compilation error as a fatal action error.
    bool compile();

    // The code action made by object_event_add and the project tools.
    static CAction code_action(std::string text);

    int32_t m_library_id = 0;
    int32_t m_action_id = 0;
    int32_t m_kind = action_normal;
    bool m_may_be_relative = false;
    bool m_is_question = false;
    bool m_has_applies_to = false;
    int32_t m_execution = exec_nothing;
    std::string m_function_name; // as stored; kept so the action can be written again
    int32_t m_function = -1;     // function reference, -1 when the name was not found
    std::string m_code;
    int32_t m_argument_count = 0;
    std::vector<int32_t> m_argument_kinds;
    int32_t m_applies_to = -1; // -1 self, -2 other, 0 or more an object index
    bool m_relative = false;
    std::vector<std::string> m_argument_texts;
    bool m_not = false;

    // After compilation: the program of execution type 2, and per argument a constant value or
    // a compiled expression (null when the value is constant).
    std::unique_ptr<CCode> m_program;
    std::array<RValue, kMaxActionArguments> m_argument_values;
    std::array<std::unique_ptr<CCode>, kMaxActionArguments> m_argument_code;
};

// The function reference of a name as a call in code finds it: a script, an extension function
// or a built-in; -1 when there is none.
int32_t resolve_function_name(std::string_view name);
