#pragma once
// The built-in functions of the program's dialogs: message boxes and their look, input boxes,
// pop-up menus and the high-score table.
void register_dialog_functions();
