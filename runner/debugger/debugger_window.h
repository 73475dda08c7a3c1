#pragma once
// The debugger window's life in a debug-mode run: opened beside the game before the run loop
// starts, it refreshes after every step and, while the game is paused, keeps serving its
// windows and the scripted input until the game runs again or ends.
//
// Headless runs drive it with "debug" lines of the input script (debugger_commands.h).

// Debug mode: the state exists and is shown, show_debug_message feeds the messages window
// (and still writes where it wrote), the step loop refreshes the debugger after every step,
// and the windows appear when a game window is open.
void open_debugger_window();
// Runs the game with the debugger beside it until the game ends (stopped, ended or closed).
void run_debugged_game();
// Takes the windows down and puts back show_debug_message; the state is set back.
void close_debugger_window();
// The window's timer (every 50 ms): the windows are drawn and the player's choices carried out.
void debugger_timer();
