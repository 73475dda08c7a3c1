// Registers every table of the files-and-system functions and the secure_mode variable.
#include "runner/script/variables.h"
#include "runner/system/builtins_files.h"
#include "runner/system/user_registry.h"

void register_system_functions() {
    register_file_functions();
    register_file_system_functions();
    register_registry_functions();
    register_program_functions();
    register_date_functions();
    // secure_mode is exposed to games as a variable that reads as 1 or 0 from secure_mode() at
    // each read, after all five function tables are registered.
    register_builtin_variable(
        "secure_mode",
        [](CInstance*, int, RValue& out) {
            out = RValue(secure_mode() ? 1.0 : 0.0);
            return true;
        },
        nullptr, false);
}
