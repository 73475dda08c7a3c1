/*
 * One process-wide loading record; reset assigns a default-constructed copy over it.
 */
#include "runner/loading/loading_state.h"

namespace {

LoadingState g_loading;

} // namespace

LoadingState& loading_state() {
    return g_loading;
}

void LoadingState::reset() {
    *this = LoadingState{};
}
