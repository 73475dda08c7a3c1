/*
 * Entry points for running action lists and for library initialisation code; each one does nothing
 * and reports success.
 */
#include "runner/runtime/Event_Action.h"

bool execute_action_list(const std::vector<CAction>&, CInstance*, CInstance*) { return true; }
bool load_library_init_code(CStream&) { return true; }
void run_library_init_code() {}
void clear_library_init_code() {}
