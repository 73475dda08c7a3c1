#pragma once
// Compiled code objects: source text compiled once and executed with a self and an other.
#include "runner/script/parser.h"
#include "runner/script/register_code.h"
#include "runner/script/value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CInstance;

class CCode {
  public:
    enum Kind : int32_t { kProgram = 1, kExpression = 2, kConstant = 3 };

    CCode(std::string_view source, bool is_expression);

    // The plain source text (it is held scrambled).
    std::string source() const;
    // Compiles once; the first error is left in the compile-error record.
    bool compile();

    Kind kind() const { return m_kind; }
    bool compiled() const { return m_compiled; }
    bool is_expression() const { return m_kind != kProgram; }
    const RToken* root() const { return m_root.get(); }
    const RValue& constant() const { return m_constant; }
    // What the executor runs (empty for a constant).
    const RRegisterCode& register_code() const { return m_register_code; }

    // Reports a compile or run-time error of this code object at a 1-based position.
    void error(int position, std::string_view message) const;

    // Locals: the ids that this code reaches with a fixed local target, one slot each.
    const std::vector<int32_t>& local_slots() const { return m_local_slots; }
    int local_slot_of(int id) const;
    int add_local_slot(int id);
    // Names declared with `var` (phase 4).
    std::vector<int32_t>& local_names() { return m_local_names; }

  private:
    Kind m_kind;
    bool m_compiled = false;
    std::string m_scrambled;
    std::unique_ptr<RToken> m_root; // the instructions point into it
    RRegisterCode m_register_code;
    RValue m_constant;
    std::vector<int32_t> m_local_names;
    std::vector<int32_t> m_local_slots;
};

// Runs compiled code (see executor.cpp for the statements). The result slot receives the value
// of an expression or what the program leaves in it.
bool execute_code(CInstance* self, CInstance* other, CCode& code, RValue& result);
// On failure passes the message to the action error routine (not fatal).
bool execute_and_report(CInstance* self, CInstance* other, CCode& code, RValue& result);
// On failure sets the result to the string "ERROR" and reports nothing.
bool execute_quietly(CInstance* self, CInstance* other, CCode& code, RValue& result);

// Compiles text as an expression and executes it quietly with a temporary blank instance as
// self and other; false when it does not compile or fails to run. Used for game constants.
bool evaluate_expression_quietly(std::string_view text, RValue& out);

// Scripts are owned by the resource lists, which install these lookups; indexes are the
// script's slot (function index kScriptFunctionBase + slot). Without hooks there are none.
struct RScriptHooks {
    int (*find)(std::string_view name) = nullptr; // first script with this name, or -1
    CCode* (*code)(int index) = nullptr;          // null when the slot holds no script
    std::string (*name)(int index) = nullptr;
};
void set_script_hooks(const RScriptHooks& hooks);
// Read on every script call: defined here so that reading it is a load, not a call.
inline RScriptHooks g_script_hooks;
inline const RScriptHooks& script_hooks() {
    return g_script_hooks;
}
int find_script(std::string_view name);

// Functions of extension packages: written in the language (code) or in an outside library.
struct RExtensionHooks {
    int (*find)(std::string_view name) = nullptr; // -1 when no package has it
    CCode* (*code)(int index) = nullptr;          // null for outside-library functions
    std::string (*name)(int index) = nullptr;
    void (*call_external)(int index, int argc, RValue* args, RValue& result) = nullptr;
    bool (*secure_mode)() = nullptr;
};
void set_extension_hooks(const RExtensionHooks& hooks);
const RExtensionHooks& extension_hooks();
int find_extension_function(std::string_view name);
