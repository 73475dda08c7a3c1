#pragma once
// The browser window: a WebKit view in a borderless window placed inside the game's window,
// its navigation, settings, printing and dialogs. Every function runs on the GTK thread and
// does nothing when there is no current browser.
#include "quendrel/host_window.h"

#include <functional>
#include <string>

namespace quendrel {

void create_browser(HostWindow host, int x, int y, int width, int height);
void destroy_browser();
void move_browser(int x, int y);
void resize_browser(int width, int height);
void show_browser(bool visible);

enum class BrowserCommand { back, forward, home, refresh, stop };
void navigate(const std::string& address);
void browser_command(BrowserCommand command);
// Applies the download-control flags and the offline and silent choices of the state.
void apply_browser_settings();

enum class BrowserDialog {
    page_setup,
    print_preview,
    save_as,
    open,
    view_source,
    properties,
    find
};
void print_page();
void show_browser_dialog(BrowserDialog dialog);
void clear_cache();

// True while the current page is still loading.
bool browser_loading();
// Writes the current page's document to file; done(true) once it is written, done(false) when
// there is no document or it cannot be written.
void save_document(const std::string& file, std::function<void(bool)> done);

} // namespace quendrel
