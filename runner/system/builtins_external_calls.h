#pragma once
// The external_* functions of the language: defining, calling and freeing outside functions.

// Registers external_define, external_call, external_free and their fixed-size variants.
void register_external_call_functions();
