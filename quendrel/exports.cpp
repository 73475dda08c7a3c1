// The functions a game calls, by name with the C convention: reals are doubles, strings are
// pointers to zero-terminated 8-bit text. None reports an error: each returns 1 or its
// argument (IsOffline and InvokeAddress answer). Work on windows is handed to the GTK thread;
// only the calls that need an answer wait for it, and never without a time limit.
#include "quendrel/address_bar.h"
#include "quendrel/browser.h"
#include "quendrel/download_flags.h"
#include "quendrel/gtk_thread.h"
#include "quendrel/host_window.h"
#include "quendrel/quendrel_state.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#define QUENDREL_EXPORT extern "C" __attribute__((visibility("default")))

namespace quendrel {

QuendrelState& state() {
    static QuendrelState s;
    return s;
}

namespace {

// How long SaveFile lets a page finish loading, and then lets its document be written.
constexpr auto kLoadLimit = std::chrono::seconds(30);
constexpr auto kWriteLimit = std::chrono::seconds(10);
constexpr auto kLoadPoll = std::chrono::milliseconds(20);

// GTK is started by the first call that makes a window. Without an X11 display (a Wayland-only
// session, or none) the library says so once and makes nothing.
bool windows_available() {
    if (start_gtk()) return true;
    QuendrelState& s = state();
    if (!s.told_no_x11) std::fprintf(stderr, "quendrel: needs an X11 session (or XWayland)\n");
    s.told_no_x11 = true;
    return false;
}

bool flag(double value) {
    return value == 1;
}

double configure_downloads(int which, double a, double b, double c, double d) {
    const double values[4] = {a, b, c, d};
    post([which, values] {
        QuendrelState& s = state();
        s.download_flags = apply_download_config(s.download_flags, which, values);
        apply_browser_settings();
    });
    return 1;
}

double command(BrowserCommand c) {
    post([c] { browser_command(c); });
    return 1;
}

double dialog(BrowserDialog d) {
    post([d] { show_browser_dialog(d); });
    return 1;
}

double set_offline(bool offline) {
    post([offline] { state().offline = offline; });
    return 1;
}

bool page_loading() {
    auto loading = std::make_shared<std::atomic<bool>>(false);
    if (!run_and_wait([loading] { *loading = browser_loading(); })) return false;
    return *loading;
}

} // namespace

} // namespace quendrel

using namespace quendrel;

QUENDREL_EXPORT double Initialize() {
    state().host = find_host_window();
    return 1;
}

QUENDREL_EXPORT double CleanUp() {
    // Waits, so the windows are gone before the game closes its own. Earlier browsers and
    // holders that the game could no longer reach go too: a window left inside the game's
    // would be torn from under the toolkit when the game's window closes.
    run_and_wait([] {
        destroy_browser();
        destroy_address_bar_holder();
        destroy_address_bar();
        destroy_child_windows();
    });
    return 1;
}

QUENDREL_EXPORT double FocusTB() {
    focus_host_window(state().host);
    return 1;
}

QUENDREL_EXPORT double CreateBrowser(double x, double y, double width, double height) {
    if (!windows_available()) return 0;
    const HostWindow host = state().host;
    post([host, x = pixels(x), y = pixels(y), w = pixels(width), h = pixels(height)] {
        create_browser(host, x, y, w, h);
    });
    return 1;
}

QUENDREL_EXPORT double DestroyBrowser() {
    post(destroy_browser);
    return 1;
}

QUENDREL_EXPORT double MoveBrowser(double x, double y) {
    post([x = pixels(x), y = pixels(y)] { move_browser(x, y); });
    return 1;
}

QUENDREL_EXPORT double ResizeBrowser(double width, double height) {
    post([w = pixels(width), h = pixels(height)] { resize_browser(w, h); });
    return 1;
}

QUENDREL_EXPORT double BrowserVisible(double visible) {
    post([on = flag(visible)] { show_browser(on); });
    return visible;
}

QUENDREL_EXPORT const char* Go(const char* address) {
    if (address) post([a = std::string(address)] { navigate(a); });
    return address;
}

QUENDREL_EXPORT double Back() {
    return command(BrowserCommand::back);
}
QUENDREL_EXPORT double Forward() {
    return command(BrowserCommand::forward);
}
QUENDREL_EXPORT double Home() {
    return command(BrowserCommand::home);
}
// There is no search page of the library's own: it never sends the player to an address the
// game did not name.
QUENDREL_EXPORT double Search() {
    return 1;
}
QUENDREL_EXPORT double Refresh() {
    return command(BrowserCommand::refresh);
}
QUENDREL_EXPORT double Stop() {
    return command(BrowserCommand::stop);
}

QUENDREL_EXPORT double PrintSetup(const char* header, const char* footer, double orientation) {
    post([h = std::string(header ? header : ""), f = std::string(footer ? footer : ""),
          landscape = flag(orientation)] {
        PrintChoices& p = state().print;
        p.header = h;
        p.footer = f;
        p.landscape = landscape;
    });
    return 1;
}

QUENDREL_EXPORT double PrintMargins(double top, double bottom, double left, double right) {
    post([top, bottom, left, right] {
        double(&m)[4] = state().print.margins;
        m[0] = top;
        m[1] = bottom;
        m[2] = left;
        m[3] = right;
    });
    return 1;
}

QUENDREL_EXPORT double Print() {
    post(print_page);
    return 1;
}
QUENDREL_EXPORT double PageSetup() {
    return dialog(BrowserDialog::page_setup);
}
QUENDREL_EXPORT double PrintPreview() {
    return dialog(BrowserDialog::print_preview);
}
QUENDREL_EXPORT double SaveAs() {
    return dialog(BrowserDialog::save_as);
}
QUENDREL_EXPORT double Open() {
    return dialog(BrowserDialog::open);
}
QUENDREL_EXPORT double OfflineOn() {
    return set_offline(true);
}
QUENDREL_EXPORT double OfflineOff() {
    return set_offline(false);
}
// The browser has no dialog of system-wide Internet options.
QUENDREL_EXPORT double Options() {
    return 1;
}
QUENDREL_EXPORT double ViewSource() {
    return dialog(BrowserDialog::view_source);
}
QUENDREL_EXPORT double Properties() {
    return dialog(BrowserDialog::properties);
}
QUENDREL_EXPORT double Find() {
    return dialog(BrowserDialog::find);
}

QUENDREL_EXPORT double DownloadConfig1(double a, double b, double c, double d) {
    return configure_downloads(1, a, b, c, d);
}
QUENDREL_EXPORT double DownloadConfig2(double a, double b, double c, double d) {
    return configure_downloads(2, a, b, c, d);
}
QUENDREL_EXPORT double DownloadConfig3(double a, double b, double c, double d) {
    return configure_downloads(3, a, b, c, d);
}

// The browser keeps no history that can be emptied; the address bar's list is.
QUENDREL_EXPORT double ClearHistory() {
    post(clear_visited_addresses);
    return 1;
}
QUENDREL_EXPORT double ClearCache() {
    post(clear_cache);
    return 1;
}

// The system's network monitor stands for the connection state: 1 when it reports no network.
QUENDREL_EXPORT double IsOffline() {
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    return monitor && !g_network_monitor_get_network_available(monitor) ? 1 : 0;
}

QUENDREL_EXPORT double CreateAddressBar(double x, double y, double width) {
    if (!windows_available()) return 0;
    const HostWindow host = state().host;
    post([host, x = pixels(x), y = pixels(y), w = pixels(width)] {
        create_address_bar(host, x, y, w);
    });
    return 1;
}

// There is no registry of typed addresses to update: the drop-down lives as long as the game.
QUENDREL_EXPORT double AddressBarConfig(double drop_down_count, double) {
    post([count = pixels(drop_down_count)] { configure_address_bar(count); });
    return 1;
}

QUENDREL_EXPORT const char* InvokeAddress() {
    auto address = std::make_shared<std::string>();
    QuendrelState& s = state();
    s.invoked_address.clear();
    if (run_and_wait([address] { *address = invoke_address(); })) s.invoked_address = *address;
    return s.invoked_address.c_str();
}

QUENDREL_EXPORT double DestroyAddressBar() {
    post(destroy_address_bar);
    return 1;
}

QUENDREL_EXPORT double MoveAddressBar(double x, double y, double width) {
    post([x = pixels(x), y = pixels(y), w = pixels(width)] { move_address_bar(x, y, w); });
    return 1;
}

QUENDREL_EXPORT double AddressBarVisible(double visible) {
    post([on = flag(visible)] { show_address_bar(on); });
    return visible;
}

// A modal box: the game waits for OK, as it does for its own message boxes.
QUENDREL_EXPORT double Credit() {
    if (!windows_available()) return 1;
    run_and_wait(
        [] {
            GtkWidget* box = gtk_message_dialog_new(
                nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK,
                "quendrel: a web page inside the game's window, shown by WebKitGTK.");
            gtk_window_set_title(GTK_WINDOW(box), "About quendrel");
            gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
            gtk_dialog_run(GTK_DIALOG(box));
            gtk_widget_destroy(box);
        },
        std::chrono::hours(24));
    return 1;
}

QUENDREL_EXPORT double SilentMode(double silent) {
    post([on = flag(silent)] { state().silent = on; });
    return silent;
}

// Waits for the page to finish loading, then writes its document. Both waits have a limit,
// so a page that never finishes cannot hang the game.
QUENDREL_EXPORT const char* SaveFile(const char* file) {
    if (!file || !gtk_running()) return file;
    const auto give_up = std::chrono::steady_clock::now() + kLoadLimit;
    while (page_loading() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(kLoadPoll);
    run_until_finished(
        [name = std::string(file)](const std::function<void()>& finish) {
            save_document(name, [finish](bool) { finish(); });
        },
        kWriteLimit);
    return file;
}
