#pragma once
// Everything the library keeps between calls: the game's window, the current browser and
// address bar with the settings a game gave them, and the answers it hands back. There is at
// most one current browser and one current address bar; creating another replaces the
// reference, and the earlier one stays on screen out of the game's reach.
#include "quendrel/download_flags.h"
#include "quendrel/host_window.h"

#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace quendrel {

// The orientation, margins and texts a game asks for, applied to every print.
struct PrintChoices {
    std::string header, footer; // kept for the game; the browser prints no header or footer
    bool landscape = false;
    double margins[4] = {0.75, 0.75, 0.75, 0.75}; // top, bottom, left, right in inches
    std::string printer;                          // "" until the print dialog names one
};

struct QuendrelState {
    // --- the game's thread ---
    HostWindow host = 0;
    bool told_no_x11 = false;
    std::string invoked_address; // InvokeAddress's answer, valid until the next call

    // --- the GTK thread ---
    std::vector<GtkWidget*> windows; // every window made and not yet destroyed, reachable or not
    GtkWidget* browser_window = nullptr;
    WebKitWebView* view = nullptr;
    std::string home;                 // the first address the browser was sent to
    GtkWidget* holder = nullptr;      // the address bar's borderless holder window
    GtkWidget* holder_area = nullptr; // where the address bar sits inside the holder
    GtkWidget* address_bar = nullptr;
    std::vector<std::string> visited; // the address bar's drop-down, newest first
    int drop_down_count = 8;          // addresses the drop-down keeps
    uint32_t download_flags = kDefaultDownloadFlags;
    bool offline = false;
    bool silent = false;
    PrintChoices print;
};

QuendrelState& state();

} // namespace quendrel
