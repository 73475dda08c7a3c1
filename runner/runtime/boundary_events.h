#pragma once
// The "other" events that depend on where instances are (outside the room, on its boundary,
// outside a view or on its boundary) and on the window's close button.

// The outside and boundary stage of the step: room first, then each visible view.
void outside_events();
// The window's close button was pressed: the window stays; the game gets Escape or its
// close-button event.
void close_button_request();
