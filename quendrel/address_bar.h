#pragma once
// The address bar: an editable drop-down of addresses in a small borderless holder window
// inside the game's window. Enter in it, or InvokeAddress, sends the browser to its address.
// Every function runs on the GTK thread and does nothing when there is no current bar.
#include "quendrel/host_window.h"

#include <string>

namespace quendrel {

// The height of the holder and of the bar in it, in pixels.
constexpr int kAddressBarHeight = 22;

// A new holder of width × 22 at (x, y) with a bar filling it; an earlier holder stays.
void create_address_bar(HostWindow host, int x, int y, int width);
// Frees the bar; its holder stays on screen, empty.
void destroy_address_bar();
// Frees the holder (and the bar in it).
void destroy_address_bar_holder();
// Moves the bar inside its holder and gives it this width.
void move_address_bar(int x, int y, int width);
void show_address_bar(bool visible);
// How many addresses the drop-down keeps (at least one).
void configure_address_bar(int drop_down_count);
// Puts address into the bar's text (as the browser goes to it).
void show_address(const std::string& address);
// Sends the browser to the bar's address, adds it to the drop-down and returns it.
std::string invoke_address();
// Empties the drop-down.
void clear_visited_addresses();

} // namespace quendrel
