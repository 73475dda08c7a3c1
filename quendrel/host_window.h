#pragma once
// The game's window, found on the X11 display by its class "TRunnerForm", and the placing of
// the library's own windows inside it.
#include <cstdint>

typedef struct _GtkWidget GtkWidget;

namespace quendrel {

// An X11 window id; 0 for none.
using HostWindow = unsigned long;

// The first window of class "TRunnerForm" among the top-level windows (and the frames a window
// manager puts around them); 0 when there is none or no X11 display.
HostWindow find_host_window();
// A borderless GTK window made a child of host at (x, y) with the given size, or a top-level
// window there when host is 0. It is realised but not yet shown. GTK thread only.
GtkWidget* make_child_window(HostWindow host, int x, int y, int width, int height);
// Destroys every window make_child_window made that still exists, including those the game
// can no longer reach, so none outlives the game's window. GTK thread only.
void destroy_child_windows();
// Gives the keyboard focus to host (nothing for 0).
void focus_host_window(HostWindow host);

} // namespace quendrel
