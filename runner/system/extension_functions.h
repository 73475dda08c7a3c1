#pragma once
// The functions of extension packages as game code sees them: preparing the packages
// (constants, library bindings through the outside-call table, compiled script sections),
// finding and calling a function by id, and the initialisation and finalisation functions run
// when the game starts and ends. The package records are in runner/resources/extension_packages.h.
#include "runner/script/value.h"

class CInstance;

// Defines the packages' constants, binds every function and compiles the script sections.
// A section that does not compile is a fatal error ("COMPILATION ERROR in extension package
// ..."); false then.
bool prepare_extension_packages();
// Runs the initialisation (or finalisation) function of every package file that names one,
// in package and file order, each with a fresh instance as self and other. The first failure
// is reported as a fatal error and stops the run; false then.
bool run_extension_initialisation();
bool run_extension_finalisation();
// Calls the function with this id (secure mode is the caller's concern); false with the error
// message recorded when the call fails.
bool call_extension_function(int id, CInstance* self, CInstance* other, const RValue* args,
                             int argc, RValue& result);
// Installs the lookups of the compiler and the executor and the package hooks of the runtime
// (preparation and initialisation; the program entry runs the finalisation after the game).
void install_extension_functions();
