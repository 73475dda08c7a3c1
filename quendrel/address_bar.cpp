/*
 * Holds one address bar: an editable GTK combo box placed in a GtkFixed inside a child holder
 * window, with the widget pointers and the visited list kept in the shared state(). Pressing Enter
 * in the entry calls invoke_address, which navigates the browser and moves the address to the
 * front of the visited list. keep_newest trims that list to the configured count, and
 * fill_drop_down rebuilds the combo's items from it. Destroy handlers null the stored pointers, so
 * the functions check them and do nothing once the widgets are gone.
 */
#include "quendrel/address_bar.h"

#include "quendrel/browser.h"
#include "quendrel/quendrel_state.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace quendrel {

namespace {

GtkEntry* bar_entry() {
    GtkWidget* bar = state().address_bar;
    // The text entry is the combo's child widget. The result is null when there is no bar.
    return bar ? GTK_ENTRY(gtk_bin_get_child(GTK_BIN(bar))) : nullptr;
}

// The drop-down shows the kept addresses, newest first.
void fill_drop_down() {
    QuendrelState& s = state();
    if (!s.address_bar) return;
    GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(s.address_bar);
    gtk_combo_box_text_remove_all(combo);
    for (const std::string& address : s.visited)
        gtk_combo_box_text_append_text(combo, address.c_str());
}

void keep_newest() {
    QuendrelState& s = state();
    // A count below 1 is treated as 1: 0 or −5 keeps only the newest address.
    const size_t limit = size_t(std::max(1, s.drop_down_count));
    if (s.visited.size() > limit) s.visited.resize(limit);
    fill_drop_down();
}

void remember(const std::string& address) {
    QuendrelState& s = state();
    // Removing an earlier copy first keeps each address once. Visiting a, b, a leaves [a, b].
    std::erase(s.visited, address);
    s.visited.insert(s.visited.begin(), address);
    keep_newest();
}

void on_activate(GtkEntry*, gpointer) {
    invoke_address();
}

void forget_bar(GtkWidget* bar, gpointer) {
    // The bar is compared first, so the destroy signal of an older bar does not clear a newer one.
    if (state().address_bar == bar) state().address_bar = nullptr;
}

void forget_holder(GtkWidget* holder, gpointer) {
    QuendrelState& s = state();
    // The same guard applies here. The fixed area goes with the holder.
    if (s.holder != holder) return;
    s.holder = nullptr;
    s.holder_area = nullptr;
}

// The theme's entries and buttons are taller than the bar's 22 pixels: their padding goes, so
// the text keeps the height there is.
void fit_bar_height(GtkWidget* bar) {
    // The static initializer builds the CSS and adds it to the screen once per process. Later bars
    // only get the class.
    static GtkCssProvider* provider = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css,
                                        ".address-bar entry, .address-bar button {"
                                        " min-height: 0; padding-top: 0; padding-bottom: 0;"
                                        " margin-top: 0; margin-bottom: 0; }",
                                        -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return css;
    }();
    (void)provider;
    // The class makes the ".address-bar" selectors match this bar's entry and button.
    gtk_style_context_add_class(gtk_widget_get_style_context(bar), "address-bar");
}

} // namespace

void create_address_bar(HostWindow host, int x, int y, int width) {
    QuendrelState& s = state();
    width = std::max(1, width);
    GtkWidget* holder = make_child_window(host, x, y, width, kAddressBarHeight);
    // The holder is resized to width × 22 after creation.
    gtk_window_resize(GTK_WINDOW(holder), width, kAddressBarHeight);
    GtkWidget* area = gtk_fixed_new();
    GtkWidget* bar = gtk_combo_box_text_new_with_entry();
    fit_bar_height(bar);
    gtk_widget_set_size_request(bar, width, kAddressBarHeight);
    gtk_fixed_put(GTK_FIXED(area), bar, 0, 0);
    gtk_container_add(GTK_CONTAINER(holder), area);
    // The text takes the width the game gives the bar, however narrow.
    GtkWidget* entry = gtk_bin_get_child(GTK_BIN(bar));
    // A width of one character lets the entry shrink to whatever width the bar is given.
    gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
    g_signal_connect(entry, "activate", G_CALLBACK(on_activate), nullptr);
    g_signal_connect(bar, "destroy", G_CALLBACK(forget_bar), nullptr);
    g_signal_connect(holder, "destroy", G_CALLBACK(forget_holder), nullptr);
    s.holder = holder;
    s.holder_area = area;
    s.address_bar = bar;
    fill_drop_down();
    gtk_widget_show_all(holder);
}

void destroy_address_bar() {
    // Destroying the bar fires forget_bar, which clears the stored pointer.
    if (state().address_bar) gtk_widget_destroy(state().address_bar);
}

void destroy_address_bar_holder() {
    if (state().holder) gtk_widget_destroy(state().holder);
}

void move_address_bar(int x, int y, int width) {
    QuendrelState& s = state();
    // Moving needs both the bar and the fixed area it sits in.
    if (!s.address_bar || !s.holder_area) return;
    gtk_fixed_move(GTK_FIXED(s.holder_area), s.address_bar, x, y);
    gtk_widget_set_size_request(s.address_bar, std::max(1, width), kAddressBarHeight);
}

void show_address_bar(bool visible) {
    if (state().address_bar) gtk_widget_set_visible(state().address_bar, visible);
}

void configure_address_bar(int drop_down_count) {
    state().drop_down_count = drop_down_count;
    keep_newest();
}

void show_address(const std::string& address) {
    if (GtkEntry* entry = bar_entry()) gtk_entry_set_text(entry, address.c_str());
}

std::string invoke_address() {
    GtkEntry* entry = bar_entry();
    if (!entry) return "";
    std::string address = gtk_entry_get_text(entry);
    // An empty text neither navigates nor enters the list.
    if (address.empty()) return address;
    navigate(address);
    remember(address);
    return address;
}

void clear_visited_addresses() {
    state().visited.clear();
    fill_drop_down();
}

} // namespace quendrel
