/*
 * Owns the single DialogsState that every dialog shares, and resets it.
 */
#include "runner/dialogs/dialogs_state.h"

namespace {

DialogsState g_dialogs;

} // namespace

DialogsState& dialogs_state() {
    return g_dialogs;
}

void DialogsState::reset() {
    load_form_hide();
    *this = DialogsState{};
}
