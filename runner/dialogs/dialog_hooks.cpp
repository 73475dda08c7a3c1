#include "runner/dialogs/dialog_hooks.h"

namespace {

// Wiring installed once by the program, not state of a game: outside the dialogs' reset.
RDialogHooks& installed() {
    static RDialogHooks hooks;
    return hooks;
}

} // namespace

void set_dialog_hooks(const RDialogHooks& hooks) {
    installed() = hooks;
}

const RDialogHooks& dialog_hooks() {
    return installed();
}

void dialog_clear_input() {
    if (installed().clear_input) installed().clear_input();
}
