#pragma once
// Built-in functions that act on the language itself: script_execute, execute_string,
// execute_file, the variable_* family, and show_debug_message.
#include <string_view>

void register_code_functions();

// Where show_debug_message writes its text (one call per message, without a line end). The
// default writes a line to standard output; the runner redirects it to its log.
using DebugMessageHook = void (*)(std::string_view text);
void set_debug_message_hook(DebugMessageHook hook);
// The hook in use, so that a new one can pass the text on to it.
DebugMessageHook debug_message_hook();
