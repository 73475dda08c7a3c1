#include "runner/resources/script_resource.h"

#include "runner/loading/game_data.h"
#include "runner/resources/slot_list.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

// ---------------------------------------------------------------------------------------------
// The record

namespace {

// The stored block holds the text as a string primitive, scrambled over the whole block.
CStream scrambled_text(std::string_view text) {
    CStream block;
    block.write_string(text);
    scramble_plain(block, kScriptScrambleSeed, 0, 0);
    return block;
}

// Throws StreamError when the block holds no complete string.
std::string plain_text(const CStream& source) {
    if (source.size() == 0) return {};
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
        return {};
    }
}

bool CScript::compile() {
    m_code = std::make_unique<CCode>(text(), false);
    if (m_code->compile()) return true;
    m_code.reset();
    return false;
}

// ---------------------------------------------------------------------------------------------
// The script list

namespace {

CResourceList<CScript> g_scripts;

CCode* script_code(int index) {
    const CScript* script = g_scripts.get(index);
    return script ? script->code() : nullptr;
}

} // namespace

int script_count() {
    return g_scripts.count();
}
bool script_exists(int index) {
    return g_scripts.exists(index);
}
CScript* script_get(int index) {
    return g_scripts.get(index);
}
std::string script_name(int index) {
    return g_scripts.name(index);
}

void script_set(int index, std::unique_ptr<CScript> script, std::string name) {
    if (index >= 0) g_scripts.set(index, std::move(script), std::move(name));
}

void script_list_clear() {
    g_scripts.clear();
}

bool read_script_list(CStream& s) {
    script_list_clear();
    return read_resource_list(s, kScriptListVersion,
                              [](CStream& record, int32_t index, std::string name) {
                                  auto script = std::make_unique<CScript>();
                                  if (!script->read(record)) return false;
                                  g_scripts.set(index, std::move(script), std::move(name));
                                  return true;
                              });
}

void write_script_list(CStream& s) {
    s.write_int(kScriptListVersion);
    s.write_int(script_count());
    for (int i = 0; i < script_count(); ++i) {
        const CScript* script = script_get(i);
        s.write_bool(script != nullptr);
        if (!script) continue;
        s.write_string(script_name(i));
        script->write(s);
    }
}

void install_script_loader() {
    set_step_reader(LoadStep::scripts, read_script_list);
    RScriptHooks hooks;
    hooks.find = [](std::string_view name) { return g_scripts.find(name); };
    hooks.code = script_code;
    hooks.name = script_name;
    set_script_hooks(hooks);
}

bool compile_scripts() {
    for (int i = 0; i < script_count(); ++i) {
        CScript* script = script_get(i);
        if (!script) continue;
        clear_compile_error();
        if (script->compile()) continue;
        error_routine("COMPILATION ERROR in Script: " + script_name(i) + "\r" +
                          compile_error_message(),
                      true);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Functions of the scripting language

namespace {

int index_arg(const RValue* args) {
    return round_to_int(args[0].real());
}

#define HANDLER [](CInstance*, CInstance*, int, RValue& result, RValue* args)

const RFunctionEntry kScriptFunctions[] = {
    {"script_exists", HANDLER{result.set_real(script_exists(index_arg(args)) ? 1 : 0);
} // namespace
, 1
}
, {"script_get_name", HANDLER{result.set_string(script_name(index_arg(args)));
}
, 1
}
, {"script_name", HANDLER{result.set_string(script_name(index_arg(args)));
}
, 1
}
, {"script_get_text", HANDLER{const CScript* script = script_get(index_arg(args));
result.set_string(script ? script->text() : std::string());
}
, 1
}
,
}
;

#undef HANDLER

} // namespace

void register_script_functions() {
    register_functions(kScriptFunctions);
}
