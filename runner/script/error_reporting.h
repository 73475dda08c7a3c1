#pragma once
// Error reporting of game code: the compile-error record, the action error routine (which names
// the place in the game) and the error routine (form, log file, error variables, abort).
#include <cstdint>
#include <string>
#include <string_view>

// --- compile-error record: only the first error since the last clear counts ---
void clear_compile_error();
bool compile_error_set();
const std::string& compile_error_message();
// source: the plain source text of the code object; expression: an expression code object.
void compile_error(std::string_view source, bool expression, int position,
                   std::string_view message);
// Puts a prefix in front of the recorded message, so a failure inside a called script reads
// outermost first ("In script a:\rIn script b:\r..."). Nothing happens when no error is set.
void prefix_compile_error(std::string_view prefix);

// --- the current event context (set by event dispatch and the action runner) ---
constexpr int kTimeLineEventType = 100000;
struct REventContext {
    int32_t object = -1; // object index, or time line index while a moment runs
    int32_t type = 0;    // event type, kTimeLineEventType while a time line moment runs
    int32_t number = 0;  // event number, or the moment's step
    int32_t action = 0;  // index of the running action
};
REventContext& event_context();

// Names used in located reports; the resource lists install real ones.
struct RErrorNames {
    std::string (*event_name)(int type, int number) = nullptr;
    std::string (*object_name)(int index) = nullptr;
    std::string (*timeline_name)(int index) = nullptr;
};
void set_error_names(const RErrorNames& names);

// --- what the error routine does, from the game settings ---
struct RErrorSettings {
    bool show_errors = true;
    bool log_errors = false;
    bool abort_on_all = false;
};
RErrorSettings& error_settings();

// What error reporting remembers during a run, kept in the ScriptState (script_state.h).
struct ErrorState {
    bool compile_error = false; // a compile-error message is recorded
    std::string compile_message;
    int call_lines = 0, calls_not_shown = 0; // lines of the call chain put before the message
    bool occurred = false;                   // the error variables games read
    std::string last;
    bool aborted = false;  // a fatal error ended the game: later errors are not reported
    bool log_fresh = true; // the first logged error of a run replaces an old log
    std::string form_text; // everything the error form has shown, lines separated by '\n'
    REventContext context;
    RErrorSettings settings;
};

// Called when an error ends the game (sets the pending command); installed by the run loop.
void set_fatal_error_hook(void (*hook)());
// Clears keyboard and mouse state after the form took the input; installed by input handling.
void set_clear_input_hook(void (*hook)());

void action_error(std::string_view message, bool fatal);
void error_routine(std::string_view message, bool fatal);

// Marks the run aborted and calls the fatal-error hook, as a fatal error does after its report.
void abort_game();

// The error variables readable by games.
bool& error_occurred();
std::string& error_last();
bool error_aborted();
// Resets the per-run state (aborted, error variables); the log file keeps its fresh flag.
void reset_error_state();

// The text the error form shows: every report of the run, lines separated by '\n'. The form's
// Clear button empties it.
const std::string& error_form_text();
void clear_error_form_text();
