/*
 * Defines the global script state; reset() assigns it a fresh default.
 */
#include "runner/script/script_state.h"

ScriptState g_script_state;

void ScriptState::reset() {
    *this = ScriptState();
}
