#pragma once
// Running actions: one action with its applies-to and relative options, an event's action list
// as a small structured program (blocks, questions with else, repeat, exit), and the
// initialisation code of the action libraries.
#include "runner/resources/event_kinds.h"

class CInstance;
class CStream;

// Runs the list from its first action with the current event context (the action index is
// recorded in it). Returns false when an exit or a pending command stopped it.
bool execute_action_list(const CActionList& actions, CInstance* self, CInstance* other);
inline bool execute_action_list(const CEvent& event, CInstance* self, CInstance* other) {
    return execute_action_list(event.actions, self, other);
}

// Initialisation code of the action libraries: read from the game data (version 500), run at
// every game start with a temporary blank instance as self and other.
bool load_library_init_code(CStream& stream);
void run_library_init_code();
void clear_library_init_code();
