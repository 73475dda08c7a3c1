#pragma once
// The built-in functions of the standard colour, file and folder dialogs.

void register_standard_dialog_functions();
