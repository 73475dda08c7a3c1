#pragma once
// Bringing what the debugger window shows up to date with the game: the status panels, the
// watch values and the texts of the open information windows. The run loop refreshes after
// every step; the actions refresh on demand.
#include <string_view>

// Does nothing unless the debugger window exists and is shown. Panels (frame rate, instance
// count, mouse), then the watches, then the global-variables window, each local-variables
// window in slot order and the all-instances window, each only while it is shown.
void refresh_debugger();
// The instance-under-the-mouse panel: "mouse id: " and the id of the last live instance of
// the active list whose shape holds the mouse point, or nothing after it when none does.
void update_mouse_panel();
// Evaluates every watch once: "COMPILE ERROR" when it does not compile, "ERROR" when it fails
// to run. Nothing is reported to the game.
void evaluate_watches();
// show_debug_message in debug mode: the message and an empty line go to the messages window
// (made hidden when needed). Without a debugger window the text is dropped.
void add_debugger_message(std::string_view text);

// The texts of the information windows as they are now.
std::string global_variables_text();
std::string local_variables_text(int instance_id, std::string_view object_name);
std::string all_instances_text();
