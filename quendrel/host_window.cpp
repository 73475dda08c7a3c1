/*
 * Finds the game's window by walking the X11 window tree from the root and comparing class hints,
 * then places borderless GTK windows inside it. Each X11 lookup opens its own short-lived display
 * connection and ignores errors while it runs. Every window make_child_window creates joins
 * state().windows, and its destroy handler removes it again, so destroy_child_windows can loop
 * until the list is empty.
 */
#include "quendrel/host_window.h"

#include "quendrel/quendrel_state.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstring>
#include <vector>

namespace quendrel {

namespace {

constexpr const char* kHostClass = "TRunnerForm";
// Top-level windows, the frames of a reparenting window manager and their client windows.
constexpr int kSearchDepth = 3;

// Windows may vanish while they are looked at; such an error only means "not this one".
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// Only the class part of the hint counts. Both strings XGetClassHint allocated are freed on every
// path, and a window whose hint cannot be read is not a match.
bool has_host_class(Display* display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return false;
    const bool match = hint.res_class && std::strcmp(hint.res_class, kHostClass) == 0;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return match;
}

// Checks every child at one level before descending into any, so a match nearer the root wins.
// With depth 3 from the root it reaches the grandchildren of top-level windows. A failed
// XQueryTree gives 0.
Window search(Display* display, Window parent, int depth) {
    Window root = 0, parent_of = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &parent_of, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        if (has_host_class(display, children[i])) found = children[i];
    for (unsigned i = 0; i < count && !found && depth > 1; ++i)
        found = search(display, children[i], depth - 1);
    if (children) XFree(children);
    return found;
}

void forget_window(GtkWidget* window, gpointer) {
    std::erase(state().windows, window);
}

} // namespace

HostWindow find_host_window() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    XErrorHandler previous = XSetErrorHandler(ignore_x_error);
    const Window found = search(display, DefaultRootWindow(display), kSearchDepth);
    // Syncing before the old handler is restored makes the errors of the search arrive while they
    // are still ignored.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}

GtkWidget* make_child_window(HostWindow host, int x, int y, int width, int height) {
    // A pop-up window has no frame and is left alone by window managers, as a child should be.
    GtkWidget* window = gtk_window_new(host ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_widget_realize(window);
    GdkWindow* gdk_window = gtk_widget_get_window(window);
    if (host && GDK_IS_X11_WINDOW(gdk_window)) {
        Display* display = GDK_WINDOW_XDISPLAY(gdk_window);
        GdkDisplay* gdk_display = gdk_window_get_display(gdk_window);
        gdk_x11_display_error_trap_push(gdk_display);
        XReparentWindow(display, GDK_WINDOW_XID(gdk_window), host, x, y);
        // The trap keeps an error from a host that has gone away from reaching GTK's own error
        // handling.
        gdk_x11_display_error_trap_pop_ignored(gdk_display);
    }
    gtk_window_move(GTK_WINDOW(window), x, y);
    state().windows.push_back(window);
    g_signal_connect(window, "destroy", G_CALLBACK(forget_window), nullptr);
    return window;
}

void destroy_child_windows() {
    // Each destroy takes the window off the list.
    while (!state().windows.empty())
        gtk_widget_destroy(state().windows.back());
}

void focus_host_window(HostWindow host) {
    if (!host) return;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    XErrorHandler previous = XSetErrorHandler(ignore_x_error);
    XSetInputFocus(display, host, RevertToParent, CurrentTime);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
}

} // namespace quendrel
