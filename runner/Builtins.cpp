#include "runner/Builtins.h"

// Each subsystem registers its own table; the order is fixed so that function indexes are
// the same in every run.
void register_builtins() {}
