/*
 * Keeps each script's text scrambled in a block, as the game data stores it, decodes it when asked
 * and compiles it into code the script holds. Loading accepts a block only if it decodes. The
 * script list then serves name lookups, compiled code and names to the script runtime through
 * hooks. compile_scripts compiles the stored scripts and reports failures through the error
 * routine.
 */
#include "runner/resources/script_resource.h"

#include "runner/loading/game_data.h"
#include "runner/resources/resources_state.h"
#include "runner/script/error_reporting.h"

// ---------------------------------------------------------------------------------------------
// The record

namespace {

// The stored block holds the text as a string primitive, scrambled over the whole block.
CStream scrambled_text(std::string_view text) {
    CStream block;
    block.write_string(text);
    // The scramble covers the string's whole encoding, so plain_text must unscramble before it
    // reads anything.
    scramble_plain(block, kScriptScrambleSeed, 0, 0);
    return block;
}

// Throws StreamError when the block holds no complete string.
std::string plain_text(const CStream& source) {
    // An empty block stands for empty text and is not unscrambled.
    if (source.size() == 0) return {};
    // Unscrambling works on a copy so that the stored block stays scrambled for write().
    CStream copy = source;
    unscramble_plain(copy, kScriptScrambleSeed, 0, 0);
    copy.seek(0);
    return copy.read_string();
}

} // namespace

CScript::CScript(std::string_view text) : m_source(scrambled_text(text)) {}

bool CScript::read(CStream& s) {
    if (s.read_int() != kScriptRecordVersion) return false;
    m_source = s.read_compressed();
    // Code compiled from the previous text is dropped, so compile() must run again.
    m_code.reset();
    // The text is decoded once here so that a damaged block fails the load, not a later
    // compilation or script_get_text.
    try {
        plain_text(m_source);
    } catch (const StreamError&) {
        return false;
    }
    return true;
}

void CScript::write(CStream& s) const {
    s.write_int(kScriptRecordVersion);
    s.write_compressed(m_source.bytes());
}

std::string CScript::text() const {
    try {
        return plain_text(m_source);
    } catch (const StreamError&) {
        // Damaged text reads as empty instead of throwing.
        return {};
    }
}

bool CScript::compile() {
    m_code = std::make_unique<CCode>(text(), false);
    if (m_code->compile()) return true;
    // On failure no code is kept, so script_code answers null for this script.
    m_code.reset();
    return false;
}

// ---------------------------------------------------------------------------------------------
// The script list

namespace {

CCode* script_code(int index) {
    const CScript* script = script_get(index);
    return script ? script->code() : nullptr;
}

} // namespace

int script_count() {
    return resources_state().scripts.count();
}
bool script_exists(int index) {
    return resources_state().scripts.exists(index);
}
CScript* script_get(int index) {
    return resources_state().scripts.get(index);
}
std::string script_name(int index) {
    return resources_state().scripts.name(index);
}

void script_set(int index, std::unique_ptr<CScript> script, std::string name) {
    resources_state().scripts.set(index, std::move(script), std::move(name));
}

void script_list_clear() {
    resources_state().scripts.clear();
}

bool read_script_list(CStream& s) {
    return resources_state().scripts.read(s);
}

void write_script_list(CStream& s) {
    resources_state().scripts.write(s);
}

void install_script_loader() {
    set_step_reader(LoadStep::scripts, read_script_list);
    RScriptHooks hooks;
    // These hooks let the script runtime resolve script names, fetch compiled code and name
    // scripts. The code is null when a slot is empty or was never compiled.
    hooks.find = [](std::string_view name) { return resources_state().scripts.find(name); };
    hooks.code = script_code;
    hooks.name = script_name;
    set_script_hooks(hooks);
}

bool compile_scripts() {
    return resources_state().scripts.each([](int index, CScript& script) {
        // The error is cleared for each script so that the reported message belongs to this script
        // only.
        clear_compile_error();
        if (script.compile()) return true;
        error_routine("COMPILATION ERROR in Script: " + script_name(index) + "\r" +
                          compile_error_message(),
                      true);
        return false;
    });
}
