/*
 * Maps input-script debugger commands to the debugger actions through a fixed table. Each entry
 * has a name, an argument kind and a handler that takes the rest of the line.
 * debugger_command_accepts checks a command's text against its argument kind.
 * carry_out_debugger_command runs the handler only while the debugger exists.
 * install_debugger_commands hands both functions to the input-script reader. The log command
 * writes the watches, the status, the enabled actions or a window's text to the run log.
 */
#include "runner/debugger/debugger_commands.h"

#include "runner/debugger/debugger_actions.h"
#include "runner/debugger/debugger_refresh.h"
#include "runner/debugger/debugger_state.h"
#include "runner/platform/ui.h"
#include "runner/runtime/unattended_run.h"

#include <charconv>
#include <string>

namespace {

enum class Argument { none, text, row, file, window };

struct RDebuggerCommand {
    const char* name;
    Argument argument;
    void (*run)(std::string_view text);
};

// Reads the leading digits; text that starts with anything else leaves 0, which the watch and
// window lookups reject, while '3 x' gives 3.
int row_of(std::string_view text) {
    int row = 0;
    std::from_chars(text.data(), text.data() + text.size(), row);
    return row;
}

// "ROW TEXT": the row, then the rest after one blank.
std::string after_row(std::string_view text) {
    // Without a blank the result is an empty string, not a cancelled answer, so 'watch_change 3'
    // sets row 3's expression to empty.
    const size_t blank = text.find(' ');
    return blank == std::string_view::npos ? std::string() : std::string(text.substr(blank + 1));
}

void report(const std::string& error) {
    if (!error.empty()) platform::ui().message(error);
}

void log_text_lines(const std::string& text) {
    // Window texts end their lines with "\r\n"; the log keeps one line per line.
    std::string shown = text;
    // Only trailing line breaks are removed; breaks inside the text stay.
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
        shown.pop_back();
    log_line(shown);
}

RInfoWindow* info_window(std::string_view which) {
    RDebuggerState& d = debugger_state();
    if (which == "global") return &d.globals;
    if (which == "instances") return &d.instances;
    if (which == "messages") return &d.messages;
    if (which.substr(0, 6) == "local ") {
        // N counts slots from 1: 'local 1' is the first local-variables window.
        const size_t slot = size_t(row_of(which.substr(6)));
        if (slot >= 1 && slot <= d.locals.size()) return &d.locals[slot - 1].window;
    }
    return nullptr;
}

// "log WHAT": watches, status, actions, or a window (global, instances, messages, local N).
void log_view(std::string_view what) {
    const RDebuggerState& d = debugger_state();
    if (what == "watches") {
        std::string text = "watches:";
        for (const RWatch& w : d.watches)
            text += "\r" + w.expression + " = " + w.value;
        return log_line(text);
    }
    if (what == "status")
        return log_line("status: " + d.panels[kPanelFps] + " | " + d.panels[kPanelInstances] +
                        " | " + d.panels[kPanelMouse]);
    if (what == "actions") {
        const RRunActions a = run_actions_enabled();
        return log_line(std::string("actions:") + (a.run ? " run" : "") +
                        (a.pause ? " pause" : "") + (a.step ? " step" : "") +
                        (a.restart ? " restart" : "") + (a.stop ? " stop" : ""));
    }
    const RInfoWindow* window = info_window(what);
    // An unknown name and a window never opened both log 'no such window'; a hidden window logs
    // with '(hidden)' after its caption.
    if (!window || !window->exists) return log_line(std::string(what) + ": no such window");
    log_line(window->caption + (window->visible ? "" : " (hidden)") + ":");
    log_text_lines(window->text);
}

// Hides an information window, as its close button does.
void hide_window(std::string_view which) {
    if (RInfoWindow* window = info_window(which)) window->visible = false;
}

// Looked up by exact name with a linear search. The argument kind only decides what
// debugger_command_accepts lets through; the handler gets the text unchanged.
const RDebuggerCommand kCommands[] = {
    {"run", Argument::none, [](std::string_view) { debugger_run(); }},
    {"pause", Argument::none, [](std::string_view) { debugger_pause(); }},
    {"step", Argument::none, [](std::string_view) { debugger_step(); }},
    {"restart", Argument::none, [](std::string_view) { debugger_restart(); }},
    {"stop", Argument::none, [](std::string_view) { debugger_stop(); }},
    {"watch_add", Argument::text, [](std::string_view t) { watch_add(std::string(t)); }},
    {"watch_change", Argument::row,
     [](std::string_view t) { watch_change(row_of(t), after_row(t)); }},
    {"watch_delete", Argument::row, [](std::string_view t) { watch_delete(row_of(t)); }},
    {"watch_clear", Argument::none, [](std::string_view) { watch_clear(); }},
    {"watch_load", Argument::file, [](std::string_view t) { report(watch_load(std::string(t))); }},
    {"watch_save", Argument::file, [](std::string_view t) { report(watch_save(std::string(t))); }},
    {"execute", Argument::text, [](std::string_view t) { execute_code_action(std::string(t)); }},
    {"speed", Argument::text, [](std::string_view t) { set_speed_action(std::string(t)); }},
    {"show_global", Argument::none, [](std::string_view) { show_global_variables(); }},
    {"show_local", Argument::text,
     [](std::string_view t) { show_local_variables(std::string(t)); }},
    {"show_instances", Argument::none, [](std::string_view) { show_instances(); }},
    {"show_messages", Argument::none, [](std::string_view) { show_messages(); }},
    {"hide", Argument::window, hide_window},
    {"save_info", Argument::window,
     [](std::string_view t) {
         // "save_info WINDOW FILE": the window names have no blank except "local N".
         const size_t blank = t.rfind(' ');
         // The last blank splits window from file, so 'local 2 out.txt' saves local window 2 to
         // out.txt.
         if (const RInfoWindow* w = info_window(t.substr(0, blank)))
             report(save_info_text(w->text, std::string(t.substr(blank + 1))));
     }},
    {"print_info", Argument::window,
     [](std::string_view t) {
         // An unknown window name prints nothing and reports nothing.
         if (const RInfoWindow* w = info_window(t)) report(print_info_text(w->text));
     }},
    {"log", Argument::text, log_view},
};

const RDebuggerCommand* find_command(std::string_view name) {
    for (const RDebuggerCommand& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

bool is_row(std::string_view text) {
    // Only the part before the first blank must be digits: '3 x' is a row, while '' and '-1' are
    // not.
    const std::string_view digits = text.substr(0, text.find(' '));
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

bool debugger_command_accepts(std::string_view name, std::string_view text) {
    const RDebuggerCommand* c = find_command(name);
    if (!c) return false;
    switch (c->argument) {
    case Argument::none:
        // Commands without an argument take only empty text; text commands take anything, even
        // empty text.
        return text.empty();
    case Argument::row:
        return is_row(text);
    case Argument::file:
    case Argument::window:
        return !text.empty();
    case Argument::text:
        return true;
    }
    return false;
}

void carry_out_debugger_command(std::string_view name, std::string_view text) {
    // A game that is not in debug mode has no debugger window to use.
    if (!debugger_state().exists) return;
    // An unknown name does nothing.
    if (const RDebuggerCommand* c = find_command(name)) c->run(text);
}

void install_debugger_commands() {
    RScriptedDebuggerHooks hooks;
    hooks.accepts = debugger_command_accepts;
    hooks.carry_out = carry_out_debugger_command;
    set_scripted_debugger_hooks(hooks);
}
