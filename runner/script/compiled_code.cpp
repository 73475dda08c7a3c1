/*
 * Implements CCode, which keeps its source as scrambled bytes and compiles it once through lexing,
 * resolving, parsing and a final pass into either a constant or register code for the executor.
 * Any stage reports through CCode::error into the shared compile-error record, which keeps only
 * the first message. The execute wrappers run compiled code and differ only in what they do on
 * failure. The script and extension hook structures let the resource lists supply named code to
 * the compiler and executor.
 */
#include "runner/script/compiled_code.h"

#include "runner/script/error_reporting.h"
#include "runner/script/final_pass.h"
#include "runner/script/instance.h"
#include "runner/script/lexer.h"
#include "runner/script/resolver.h"

#include <array>
#include <cstdint>

namespace {

// Source text is kept scrambled through a fixed byte permutation: an affine map modulo 256
// with an odd factor is one-to-one, so its inverse table undoes it.
struct Scrambler {
    std::array<unsigned char, 256> forward{}, inverse{};
    // Each byte b goes to forward[b], and inverse of that image is set back to b, so source()
    // restores the text byte for byte.
    Scrambler() {
        for (int b = 0; b < 256; ++b) {
            auto s = static_cast<unsigned char>((b * 167 + 91) & 0xFF);
            forward[static_cast<size_t>(b)] = s;
            inverse[s] = static_cast<unsigned char>(b);
        }
    }
};

const Scrambler& scrambler() {
    // Built on the first call, so both tables are filled before any CCode uses them.
    static const Scrambler s;
    return s;
}

RExtensionHooks g_extension_hooks;

} // namespace

CCode::CCode(std::string_view source, bool is_expression)
    : m_kind(is_expression ? kExpression : kProgram), m_scrambled(source) {
    const Scrambler& s = scrambler();
    for (char& c : m_scrambled)
        c = static_cast<char>(s.forward[static_cast<unsigned char>(c)]);
}

std::string CCode::source() const {
    const Scrambler& s = scrambler();
    std::string plain(m_scrambled);
    for (char& c : plain)
        c = static_cast<char>(s.inverse[static_cast<unsigned char>(c)]);
    return plain;
}

void CCode::error(int position, std::string_view message) const {
    if (compile_error_set()) return; // only the first error counts; skip building the text
    compile_error(source(), is_expression(), position, message);
}

bool CCode::compile() {
    // The record is cleared first so that this internal error, not an older message, is the one
    // kept.
    if (m_compiled) {
        clear_compile_error();
        error(0, "Internal Error: Recompiling compiled code.");
        return false;
    }
    clear_compile_error();
    // The lexer reads the text with three spaces appended.
    std::string text = source() + "   ";
    RTokenList1 tokens;
    RTokenList2 resolved;
    auto report = [](void* self, int position, const char* message) {
        static_cast<CCode*>(self)->error(position, message);
    };
    // Each stage returns false after reporting through error, so compilation stops at the first
    // failing stage.
    if (!tokenize(text, tokens, report, this)) return false;
    if (!resolve(*this, tokens, resolved)) return false;
    std::unique_ptr<RToken> root;
    bool parsed = m_kind == kProgram ? parse_program(*this, resolved, root)
                                     : parse_expression(*this, resolved, root);
    if (!parsed) return false;
    // Emptied before finish, so the count stored in locals below covers only this compilation.
    m_local_slots.clear();
    if (!finish(*this, root)) return false;
    // An expression that folds to one constant node is stored as its value and becomes kConstant;
    // no register code is built for it.
    if (m_kind == kExpression && root->kind == NK_CONSTANT) {
        m_constant = root->value;
        m_kind = kConstant;
    } else {
        compile_register_code(root.get(), m_kind == kExpression, m_register_code);
        m_register_code.locals = static_cast<int>(m_local_slots.size());
    }
    // On any failure above, m_root and m_compiled are never set.
    m_root = std::move(root);
    m_compiled = true;
    return true;
}

int CCode::local_slot_of(int id) const {
    for (size_t i = 0; i < m_local_slots.size(); ++i)
        if (m_local_slots[i] == id) return static_cast<int>(i);
    return -1;
}

int CCode::add_local_slot(int id) {
    // Looking up first keeps one slot per id: adding the same id twice returns the same slot.
    int slot = local_slot_of(id);
    if (slot >= 0) return slot;
    m_local_slots.push_back(id);
    return static_cast<int>(m_local_slots.size() - 1);
}

bool execute_and_report(CInstance* self, CInstance* other, CCode& code, RValue& result) {
    if (execute_code(self, other, code, result)) return true;
    // The record is cleared after its message is passed on, so the next compilation or run can
    // record its own first error.
    action_error(compile_error_message(), false);
    clear_compile_error();
    return false;
}

bool execute_quietly(CInstance* self, CInstance* other, CCode& code, RValue& result) {
    if (execute_code(self, other, code, result)) return true;
    // The caller gets the string ERROR even where the code would yield a real.
    result = RValue("ERROR");
    return false;
}

bool evaluate_expression_quietly(std::string_view text, RValue& out) {
    CCode code(text, true);
    // A failed compile returns false without running anything and leaves out unchanged.
    if (!code.compile()) return false;
    CInstance temporary; // blank, used as self and other
    return execute_quietly(&temporary, &temporary, code, out);
}

void set_script_hooks(const RScriptHooks& hooks) {
    g_script_hooks = hooks;
}
int find_script(std::string_view name) {
    // Without an installed find hook every name is unknown.
    return g_script_hooks.find ? g_script_hooks.find(name) : -1;
}

void set_extension_hooks(const RExtensionHooks& hooks) {
    g_extension_hooks = hooks;
}
const RExtensionHooks& extension_hooks() {
    return g_extension_hooks;
}
int find_extension_function(std::string_view name) {
    return g_extension_hooks.find ? g_extension_hooks.find(name) : -1;
}
