#pragma once
// Scripts: named texts of code that other code calls like functions. A script keeps its source
// as stored (scrambled) and its compiled code; the text is unscrambled into a temporary copy
// only when it is needed. The compiler finds scripts through the hooks installed here; a call
// runs through the executor's script_call (arguments saved and restored, errors prefixed).
#include "runner/loading/stream.h"
#include "runner/resources/slot_list.h"
#include "runner/script/compiled_code.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

constexpr int32_t kScriptRecordVersion = 400;
constexpr int32_t kScriptListVersion = 400;

class CScript {
  public:
    CScript() = default;
    // A script holding this source text, stored as the game data stores it.
    explicit CScript(std::string_view text);

    // Reads the record (version 400, one compressed block); false for a bad record.
    bool read(CStream& stream);
    void write(CStream& stream) const;

    // The plain source text; empty when the script holds no source.
    std::string text() const;
    // Compiles the source as a program and keeps the code; the first error is left in the
    // compile-error record.
    bool compile();
    // Null until the script compiled.
    CCode* code() const { return m_code.get(); }

  private:
    CStream m_source; // the inflated block: a string primitive, scrambled
    std::unique_ptr<CCode> m_code;
};

// The script list's part of the slot list (see slot_list.h).
template <> struct ResourceKind<CScript> {
    static constexpr int32_t kListVersion = kScriptListVersion;
    static constexpr bool kKeepsTrailingSlots = false;
};

// --- the script list: one script and one name per slot; scripts are never added at run time ---
int script_count();
bool script_exists(int index);
CScript* script_get(int index);     // null when the slot holds no script
std::string script_name(int index); // "<undefined>" when absent
// Finding a script by name is find_script() of the compiler (through the hooks installed below).
void script_set(int index, std::unique_ptr<CScript> script, std::string name);
void script_list_clear();

bool read_script_list(CStream& stream);
void write_script_list(CStream& stream);
// Installs read_script_list as the reader of the scripts load step, and the hooks through which
// the compiler and the executor find scripts.
void install_script_loader();

// Compiles every script in index order. The first that fails is reported as a fatal error
// "COMPILATION ERROR in Script: <name>" + "\r" + the compiler's message; returns false then.
bool compile_scripts();

// script_exists, script_get_name, script_name, script_get_text (script_execute belongs to the
// language's own functions); builtins_scripts.cpp.
void register_script_functions();
