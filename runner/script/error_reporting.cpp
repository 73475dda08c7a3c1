#include "runner/script/error_reporting.h"

#include "runner/platform/ui.h"
#include "runner/script/script_state.h"

#include <cstdio>

namespace {

constexpr const char* kLogFileName = "game_errors.log";
constexpr size_t kSeparatorLength = 43; // the line of underscores between reports in the form
constexpr int kShownCallLines = 20;     // lines of a call chain shown before the rest is counted

// Wiring installed at start-up by the higher layers; no game state, so outside the reset.
struct ErrorHooks {
    RErrorNames names;
    void (*fatal_hook)() = nullptr;
    void (*clear_input_hook)() = nullptr;
};
ErrorHooks g_hooks;

ErrorState& state() {
    return script_state().errors;
}

// Used until the resource lists install the real names (see the event display names of
// objects): enough to tell the common events apart.
std::string fallback_event_name(int type, int number) {
    switch (type) {
    case 0:
        return "Create Event";
    case 1:
        return "Destroy Event";
    case 2:
        return "Alarm Event for alarm " + std::to_string(number);
    case 3:
        if (number == 0) return " Step Event";
        if (number == 1) return "Begin Step Event";
        if (number == 2) return "End Step Event";
        return "<unknown> Step Event";
    case 8:
        return "Draw Event";
    default:
        return "<Unknown Event>";
    }
}

std::string event_name(int type, int number) {
    const RErrorNames& names = g_hooks.names;
    return names.event_name ? names.event_name(type, number) : fallback_event_name(type, number);
}

std::string object_name(int index) {
    const RErrorNames& names = g_hooks.names;
    return names.object_name ? names.object_name(index) : "<undefined>";
}

std::string timeline_name(int index) {
    const RErrorNames& names = g_hooks.names;
    return names.timeline_name ? names.timeline_name(index) : "<undefined>";
}

// The form shows an empty line, a separator and the message's lines (split at carriage
// returns; line feeds are dropped).
void append_to_form(std::string& text, std::string_view message) {
    text += '\n';
    text.append(kSeparatorLength, '_');
    text += '\n';
    for (char c : message) {
        if (c == '\r')
            text += '\n';
        else if (c != '\n')
            text += c;
    }
}

// Code quoted in a message: a NUL byte is written as \0, since forms, logs and terminals take
// the message as a C string and would end it there.
void append_code(std::string& message, std::string_view code) {
    for (char c : code) {
        if (c == '\0')
            message += "\\0";
        else
            message += c;
    }
}

void write_log(std::string_view message) {
    ErrorState& s = state();
    FILE* f = std::fopen(kLogFileName, s.log_fresh ? "wb" : "ab");
    if (!f) return; // log failures are ignored; the next error tries to truncate again
    std::fwrite(message.data(), 1, message.size(), f);
    std::fputs("\r\n\r\n\r\n", f);
    std::fclose(f);
    s.log_fresh = false;
}

} // namespace

void clear_compile_error() {
    ErrorState& s = state();
    s.compile_error = false;
    s.compile_message.clear();
    s.call_lines = s.calls_not_shown = 0;
}

bool compile_error_set() {
    return state().compile_error;
}

const std::string& compile_error_message() {
    return state().compile_message;
}

namespace {

// 5200 as "5,200".
std::string grouped(int n) {
    std::string digits = std::to_string(n);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(size_t(i), ",");
    return digits;
}

} // namespace

void prefix_compile_error(std::string_view prefix) {
    ErrorState& s = state();
    if (!s.compile_error) return;
    std::string& m = s.compile_message;
    if (s.call_lines < kShownCallLines) {
        m.insert(0, prefix);
        ++s.call_lines;
        return;
    }
    // A deep recursion would bury the reason under thousands of lines: past the limit the reason
    // comes first, then the calls nearest to it, and the others are only counted.
    if (s.calls_not_shown == 0) {
        size_t end = 0;
        for (int i = 0; i < s.call_lines; ++i)
            end = m.find('\r', end) + 1;
        m = m.substr(end) + "\r" + m.substr(0, end);
    } else {
        m.erase(m.rfind("\u2026 "));
    }
    ++s.calls_not_shown;
    m += "\u2026 " + grouped(s.calls_not_shown) + " more";
}

void compile_error(std::string_view source, bool expression, int position,
                   std::string_view message) {
    ErrorState& s = state();
    if (s.compile_error) return; // only the first error of a compilation or execution counts
    s.compile_error = true;
    s.call_lines = s.calls_not_shown = 0;

    // Clamp to 1 .. length; an empty text therefore gives 0.
    size_t p = position < 1 ? 1 : static_cast<size_t>(position);
    if (p > source.size()) p = source.size();

    int line = 1;
    size_t line_start = 0; // index just after the last carriage return among the first p
    for (size_t i = 0; i < p; ++i) {
        if (source[i] == '\r') {
            ++line;
            line_start = i + 1;
        }
    }
    size_t column = p - line_start;
    size_t line_end = source.find('\r', line_start);
    if (line_end == std::string_view::npos) line_end = source.size();

    std::string& m = s.compile_message;
    if (expression) {
        m = "Error in expression:";
        append_code(m, source);
        m += "\r position ";
    } else {
        m = "Error in code at line " + std::to_string(line) + ":\r   ";
        append_code(m, source.substr(line_start, line_end - line_start));
        m += "\r\rat position ";
    }
    m += std::to_string(column);
    m += ": ";
    m += message;
}

REventContext& event_context() {
    return state().context;
}

void set_error_names(const RErrorNames& names) {
    g_hooks.names = names;
}

RErrorSettings& error_settings() {
    return state().settings;
}

void set_fatal_error_hook(void (*hook)()) {
    g_hooks.fatal_hook = hook;
}

void set_clear_input_hook(void (*hook)()) {
    g_hooks.clear_input_hook = hook;
}

void action_error(std::string_view message, bool fatal) {
    const REventContext& c = state().context;
    std::string text = fatal ? "FATAL ERROR in\r\n" : "ERROR in\r\n";
    text += "action number " + std::to_string(static_cast<int64_t>(c.action) + 1) + "\r\n";
    if (c.type == kTimeLineEventType) {
        text += "at time step " + std::to_string(c.number) + "\r\n";
        text += "of time line " + timeline_name(c.object) + ":\r\n\r\n";
    } else {
        text += "of " + event_name(c.type, c.number) + "\r\n";
        text += "for object " + object_name(c.object) + ":\r\n\r\n";
    }
    text += message;
    error_routine(text, fatal);
}

void error_routine(std::string_view message, bool fatal) {
    ErrorState& s = state();
    if (s.aborted) return;
    if (s.settings.abort_on_all) fatal = true;

    if (s.settings.show_errors) {
        append_to_form(s.form_text, message);
        platform::ErrorChoice choice = platform::ui().error_form(s.form_text, fatal);
        if (choice != platform::ErrorChoice::ignore) fatal = true;
    }
    if (g_hooks.clear_input_hook) g_hooks.clear_input_hook();
    if (s.settings.log_errors) write_log(message);

    s.last.assign(message);
    s.occurred = true;

    if (fatal) abort_game();
}

void abort_game() {
    state().aborted = true;
    if (g_hooks.fatal_hook) g_hooks.fatal_hook();
}

bool& error_occurred() {
    return state().occurred;
}

std::string& error_last() {
    return state().last;
}

bool error_aborted() {
    return state().aborted;
}

void reset_error_state() {
    ErrorState& s = state();
    s.aborted = false;
    s.occurred = false;
    s.last.clear();
    clear_compile_error();
}

const std::string& error_form_text() {
    return state().form_text;
}

void clear_error_form_text() {
    state().form_text.clear();
}
