/*
 * Loads, saves and compiles actions. read resolves the function name at once: scripts come first,
 * then extension functions, then built-ins, so a script shadows a built-in of the same name.
 * compile rewrites variable and code actions as code, compiles the program of a code action and
 * turns each argument into a constant or a compiled expression. It then drops the texts, so it is
 * meant to run once per action.
 */
#include "runner/resources/action.h"

#include "runner/loading/stream.h"
#include "runner/platform/ui.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <algorithm>

// Script i becomes kScriptFunctionBase + i, and extension function i becomes
// kExtensionFunctionBase + i.
int32_t resolve_function_name(std::string_view name) {
    if (int i = find_script(name); i >= 0) return kScriptFunctionBase + i;
    if (int i = find_extension_function(name); i >= 0) return kExtensionFunctionBase + i;
    return function_index(name);
}

void CAction::read(CStream& s) {
    *this = CAction{};
    // Resetting first also empties the vectors, which the loops below append to.
    if (s.read_int() != kActionVersion) return;
    m_library_id = s.read_int();
    m_action_id = s.read_int();
    m_kind = s.read_int();
    m_may_be_relative = s.read_bool();
    m_is_question = s.read_bool();
    m_has_applies_to = s.read_bool();
    m_execution = s.read_int();
    m_function_name = s.read_string();
    m_function = resolve_function_name(m_function_name);
    if (m_execution == exec_function && m_function < 0)
        platform::ui().message("Failed to locate action function " + m_function_name);
    m_code = s.read_string();
    m_argument_count = s.read_int();
    // Each count is checked against the bytes left, so damaged counts end in a stream error.
    const int32_t kinds = s.read_int();
    // Each kind takes four bytes, so a count of 1000 with 200 bytes left throws before anything is
    // pushed.
    if (kinds > 0 && size_t(kinds) > s.remaining() / 4) throw StreamError("argument kinds");
    for (int32_t i = 0; i < kinds; ++i)
        m_argument_kinds.push_back(s.read_int());
    m_applies_to = s.read_int();
    m_relative = s.read_bool();
    const int32_t texts = s.read_int();
    if (texts > 0 && size_t(texts) > s.remaining() / 4) throw StreamError("argument texts");
    for (int32_t i = 0; i < texts; ++i)
        m_argument_texts.push_back(s.read_string());
    m_not = s.read_bool();
}

// The name is written rather than m_function, and it is resolved again when the action is read
// back.
void CAction::write(CStream& s) const {
    s.write_int(kActionVersion);
    s.write_int(m_library_id);
    s.write_int(m_action_id);
    s.write_int(m_kind);
    s.write_bool(m_may_be_relative);
    s.write_bool(m_is_question);
    s.write_bool(m_has_applies_to);
    s.write_int(m_execution);
    s.write_string(m_function_name);
    s.write_string(m_code);
    s.write_int(m_argument_count);
    s.write_int(int32_t(m_argument_kinds.size()));
    for (int32_t kind : m_argument_kinds)
        s.write_int(kind);
    s.write_int(m_applies_to);
    s.write_bool(m_relative);
    s.write_int(int32_t(m_argument_texts.size()));
    for (const std::string& text : m_argument_texts)
        s.write_string(text);
    s.write_bool(m_not);
}

// compile later turns the single text into the program of the action.
CAction CAction::code_action(std::string text) {
    CAction a;
    a.m_kind = action_code;
    a.m_execution = exec_code;
    a.m_argument_texts.push_back(std::move(text));
    return a;
}

namespace {

// Returns false so callers can return its result directly. The message and the compiler's text are
// joined with "\r".
bool compile_failed(const std::string& what) {
    action_error(what + "\r" + compile_error_message(), true);
    return false;
}

// Indices past the stored texts read as an empty string instead of going out of range.
const std::string& text_of(const CAction& a, size_t i) {
    static const std::string empty;
    return i < a.m_argument_texts.size() ? a.m_argument_texts[i] : empty;
}

} // namespace

bool CAction::compile() {
    if (m_kind == action_variable) {
        // With texts "score" and "10" and m_relative set, this builds "score += 10". The argument
        // count is zeroed so no arguments are compiled below.
        m_code = text_of(*this, 0) + (m_relative ? " += " : " = ") + text_of(*this, 1);
        m_kind = action_normal;
        m_argument_count = 0;
    } else if (m_kind == action_code) {
        m_code = text_of(*this, 0);
        m_kind = action_normal;
        m_argument_count = 0;
    }
    if (m_execution == exec_code) {
        m_program = std::make_unique<CCode>(m_code, false);
        if (!m_program->compile()) return compile_failed("COMPILATION ERROR in code action");
    }
    // The source text is dropped whether or not a program was made.
    m_code.clear();
    // A negative count gives 0 and 12 gives 8, which keeps the fixed arrays in range.
    const int count = std::clamp(m_argument_count, 0, kMaxActionArguments);
    for (int i = 0; i < count; ++i) {
        const std::string& text = text_of(*this, size_t(i));
        int32_t kind = size_t(i) < m_argument_kinds.size() ? m_argument_kinds[size_t(i)] : 0;
        if (kind == kArgumentMaybeString)
            kind = text.empty() || (text[0] != '\'' && text[0] != '"') ? kArgumentString : 0;
        if (kind == kArgumentString || kind == kArgumentStringAlso) {
            m_argument_values[size_t(i)] = RValue(text);
            continue;
        }
        auto code = std::make_unique<CCode>(text, true);
        if (!code->compile())
            return compile_failed("COMPILATION ERROR in argument " + std::to_string(i));
        // A constant expression is stored as its value and leaves its code slot null.
        if (code->kind() == CCode::kConstant)
            m_argument_values[size_t(i)] = code->constant();
        else
            m_argument_code[size_t(i)] = std::move(code);
    }
    m_argument_texts.clear();
    // Releases the memory the texts held.
    m_argument_texts.shrink_to_fit();
    return true;
}
