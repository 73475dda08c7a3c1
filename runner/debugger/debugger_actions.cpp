/*
 * Carries out the debugger window's actions on the shared debugger state. run_actions_enabled
 * gates the run actions, which hand off to the step loop. Watch edits change the watch list and
 * refresh the window. File actions read or write whole files and return an error text that is
 * empty on success. Execute Code runs compiled code with a blank temporary instance as self and
 * other.
 */
#include "runner/debugger/debugger_actions.h"

#include "runner/debugger/debugger_refresh.h"
#include "runner/debugger/debugger_state.h"
#include "runner/loading/program.h"
#include "runner/loading/whole_file.h"
#include "runner/platform/text_printing.h"
#include "runner/platform/ui.h"
#include "runner/resources/room.h"
#include "runner/runtime/game_control.h"
#include "runner/runtime/runtime_state.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/instance.h"

#include <charconv>
#include <climits>

namespace {

// A whole decimal number of 32 bits with an optional sign and nothing else; blanks around it
// are allowed, as a box answer often carries them.
std::optional<int32_t> parse_integer(std::string_view text) {
    // Trims blanks and tabs from both ends, so empty or all-blank text is no number. One leading
    // '+' is dropped because from_chars takes '-' but not '+'. So ' +42 ' gives 42, while '4x',
    // '++4' or a value beyond 32 bits gives nothing, since the whole rest must be read.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void show_window(RInfoWindow& window, const char* caption) {
    // The caption is set only when the window is first made; later calls just show it again and
    // refresh.
    if (!window.exists) {
        window.exists = true;
        window.caption = caption;
    }
    window.visible = true;
    refresh_debugger();
}

std::string write_lines(const std::string& text, const std::string& path) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (write_file(path, {bytes, text.size()})) return {};
    return "Cannot write file \"" + path + "\".";
}

} // namespace

RRunActions run_actions_enabled() {
    const RRunState& run = run_state();
    RRunActions a;
    // Run and Step share one condition, as do Restart and Stop; with nothing running, every action
    // is off.
    a.run = a.step = run.running && run.paused;
    a.pause = run.running && !run.paused;
    a.restart = a.stop = run.running;
    return a;
}

void debugger_run() {
    if (run_actions_enabled().run) run_game_loop();
}

void debugger_pause() {
    if (run_actions_enabled().pause) run_state().paused = true;
}

void debugger_step() {
    if (run_actions_enabled().step) single_step();
}

void debugger_restart() {
    if (!run_actions_enabled().restart) return;
    // The restart is queued as a pending command, not done here.
    pending_command() = kCommandRestart;
    // The loop carries out the restart before its first step.
    if (run_state().paused) run_game_loop();
}

void debugger_stop() {
    if (run_actions_enabled().stop) stop_game();
}

void watch_add(const std::optional<std::string>& expression) {
    if (!expression || expression->empty()) return;
    debugger_state().watches.push_back({*expression, "", {}});
    refresh_debugger();
}

void watch_change(int row, const std::optional<std::string>& expression) {
    RDebuggerState& d = debugger_state();
    // The grid's empty last row turns a change into an add. Other rows outside 1..watches.size()
    // are ignored. A cancelled answer keeps the expression but still refreshes.
    if (d.is_empty_row(row)) return watch_add(expression);
    if (row < 1 || row > int(d.watches.size())) return;
    if (expression) d.watches[size_t(row - 1)].expression = *expression;
    refresh_debugger();
}

void watch_delete(int row) {
    RDebuggerState& d = debugger_state();
    if (row < 1 || row > int(d.watches.size())) return;
    d.watches.erase(d.watches.begin() + (row - 1));
    // Keeps the selection on a row that still exists. With three watches and row 4 (the empty row)
    // selected, deleting one leaves row_count 4, so the selection moves to row 3, the new empty
    // row.
    if (d.selected_row > d.row_count() - 1) d.selected_row = d.row_count() - 1;
}

void watch_clear() {
    debugger_state().watches.clear();
    // Row 1 is the empty row once the list is empty.
    debugger_state().selected_row = 1;
}

std::string watch_load(const std::string& path) {
    const auto bytes = read_file(path);
    if (!bytes) return "Cannot open file \"" + path + "\": " + unreadable_reason(path) + ".";
    const std::string text(bytes->begin(), bytes->end());
    int skipped = 0;
    size_t start = 0;
    // Lines end with "\r\n" or "\n"; a final line break does not start another line.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // A carriage return before the line feed is dropped, so CR LF and LF files load alike. An
        // empty line inside the text still becomes a watch with an empty expression. Loaded lines
        // are appended to the existing list.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (line.find('\0') != std::string::npos) {
            ++skipped;
            continue;
        }
        debugger_state().watches.push_back({line, "", {}});
    }
    refresh_debugger();
    if (skipped == 0) return {};
    return "The file " + path + " is damaged: " + std::to_string(skipped) +
           (skipped == 1 ? " line was" : " lines were") + " skipped.";
}

std::string watch_save(const std::string& path) {
    std::string text;
    for (const RWatch& watch : debugger_state().watches)
        text += watch.expression + "\r\n";
    return write_lines(text, path);
}

void execute_code_action(const std::optional<std::string>& code) {
    if (!code) return;
    // The answer is kept even when empty, so the box next starts blank; empty code is not
    // compiled.
    debugger_state().last_code = *code;
    if (code->empty()) return;
    CCode program(*code, false);
    if (program.compile()) {
        CInstance temporary; // blank, self and other of the code
        RValue result;
        execute_quietly(&temporary, &temporary, program, result);
    } else {
        platform::ui().message("COMPILE ERROR");
    }
    // Runs on both paths, so no compile error stays recorded after the action.
    clear_compile_error();
}

std::string current_speed_text() {
    const CRoom* room = running_room();
    return std::to_string(room ? room->m_speed : 0);
}

void set_speed_action(const std::optional<std::string>& text) {
    if (!text) return;
    const std::optional<int32_t> speed = parse_integer(*text);
    CRoom* room = running_room();
    // Any whole number is kept; the run loop raises a speed below 1 to 1.
    if (speed && room) room->m_speed = *speed;
}

void show_global_variables() {
    show_window(debugger_state().globals, "Global Variables");
}

void show_instances() {
    show_window(debugger_state().instances, "All Instances");
}

void show_messages() {
    show_window(debugger_state().messages, "Messages");
}

void show_local_variables(const std::optional<std::string>& answer) {
    if (!answer) return;
    auto& slots = debugger_state().locals;
    // Reuses the first hidden slot, so a closed window's slot is filled again. A new slot starts
    // only when every slot is shown, up to kMaxLocalWindows.
    RLocalSlot* slot = nullptr;
    for (RLocalSlot& s : slots)
        if (!s.window.visible) {
            slot = &s;
            break;
        }
    if (!slot) {
        if (slots.size() >= kMaxLocalWindows) return;
        slot = &slots.emplace_back();
        slot->window.exists = true;
    }
    // A number sets the instance id and the placeholder object name; any other text is taken as an
    // object name with id -1. The caption keeps the answer as typed.
    if (const std::optional<int32_t> id = parse_integer(*answer)) {
        slot->instance_id = *id;
        slot->object_name = kNoObjectName;
    } else {
        slot->instance_id = -1;
        slot->object_name = *answer;
    }
    slot->window.caption = "Local Variables for " + *answer;
    slot->window.visible = true;
    refresh_debugger();
}

std::string save_info_text(const std::string& text, const std::string& path) {
    return write_lines(text, path);
}

namespace {

// What an unattended run prints never reaches paper.
bool paper_wanted() {
    return !headless();
}

} // namespace

std::string print_info_text(const std::string& text) {
    const platform::PrintOutcome outcome =
        platform::print_text(text, "Debug Information", paper_wanted());
    // A printing error wins over the PDF note; an empty result means a printer took the job.
    if (!outcome.error.empty()) return outcome.error;
    if (!outcome.pdf_file.empty()) return "The information was saved as " + outcome.pdf_file + ".";
    return {};
}

std::string print_question() {
    // A headless run asks for no printer, so its question is always about a PDF.
    const std::string printer = paper_wanted() ? platform::default_printer() : "";
    if (!printer.empty()) return "Print the information on " + printer + "?";
    return "There is no printer: save the information as a PDF file in " +
           platform::documents_folder() + "?";
}
