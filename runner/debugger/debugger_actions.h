#pragma once
// The actions of the debugger window: the run actions that drive the step loop, the watch list,
// Execute Code, Set Speed and the information windows. Each takes the answer its box would
// ask for, so the window, the menu keys and scripted runs all come here.
#include <optional>
#include <string>
#include <string_view>

// Which run actions can be used now (after every timer tick): Run and Step while paused, Pause
// while running on, Restart and Stop while the game runs at all.
struct RRunActions {
    bool run = false, pause = false, step = false, restart = false, stop = false;
};
RRunActions run_actions_enabled();

// Each does nothing unless it is enabled. Run and Restart while paused re-enter the step loop
// from here; it returns when the game pauses again or ends.
void debugger_run();
void debugger_pause();
void debugger_step();
void debugger_restart();
void debugger_stop();

// Watches. `row` is a grid row (1 is the first watch). An answer of nullopt is a cancelled box.
void watch_add(const std::optional<std::string>& expression);
// On the empty last row this is Add with the answer of Add's box.
void watch_change(int row, const std::optional<std::string>& expression);
void watch_delete(int row);
void watch_clear();
// Appends every line of the file as a watch. Returns an error text (empty when all went well):
// a file that cannot be read, or lines holding zero bytes, which no text file has and which are
// skipped while the rest loads.
std::string watch_load(const std::string& path);
// Rewrites the file with one expression per line; an error text when it cannot be written.
std::string watch_save(const std::string& path);

// Execute Code: compiles the code as a program and runs it quietly with a blank temporary
// instance; "COMPILE ERROR" in a message box when it does not compile. A confirmed answer
// becomes the code the box starts with next time.
void execute_code_action(const std::optional<std::string>& code);
// Set Speed: a decimal integer becomes the room's speed; any other text changes nothing.
void set_speed_action(const std::optional<std::string>& text);
std::string current_speed_text();

void show_global_variables();
void show_instances();
void show_messages();
// Show Local Variables with the box's answer: an instance id, or an object name.
void show_local_variables(const std::optional<std::string>& answer);
// Saves an information window's text to a file; an error text when it cannot be written.
std::string save_info_text(const std::string& text, const std::string& path);
// Prints an information window's text under the job title "Debug Information": on the default
// printer, or, without one or in a headless run, into a PDF file in the documents folder.
// Returns what the player should be told: where the file went, or why nothing was printed;
// empty when a printer took it.
std::string print_info_text(const std::string& text);
// What the print dialog asks before printing: where the text will go.
std::string print_question();
