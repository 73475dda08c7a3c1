/*
 * Drives one embedded WebKit view in a child window. state() holds the window and view pointers,
 * and forget_browser clears them when the window is destroyed. Signal handlers drop non-local
 * navigation while offline, hold back page dialogs in silent mode, copy the page title into the
 * window title and show each committed address in the address bar. Printing builds its settings
 * and page setup from state().print and writes dialog choices back there, so later prints reuse
 * them. All views share one web context, which the cache clearing also uses.
 */
#include "quendrel/browser.h"

#include "quendrel/address_bar.h"
#include "quendrel/quendrel_state.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <memory>

namespace quendrel {

namespace {

GtkWindow* browser_parent() {
    QuendrelState& s = state();
    // The result is null when there is no browser window, which the move, resize and dialog-parent
    // calls rely on.
    return s.browser_window ? GTK_WINDOW(s.browser_window) : nullptr;
}

bool local_address(const char* uri) {
    // This is a prefix test only, so "file:", "about:" and "data:" addresses count as local,
    // whatever follows.
    return g_str_has_prefix(uri, "file:") || g_str_has_prefix(uri, "about:") ||
           g_str_has_prefix(uri, "data:");
}

// Offline, the browser opens local pages only: nothing goes out to the network.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    // Returning FALSE leaves the decision to WebKit's default. Only navigation actions are
    // inspected; other decision types always pass.
    if (!state().offline || type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && local_address(uri)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// In silent mode the page's own alert, confirm and prompt boxes are answered with their
// defaults without being shown.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer) {
    // Returning FALSE lets WebKit show the dialog itself.
    return state().silent;
}

// The window carries the page's title, so other programs (and the tests) can read it.
void on_title_changed(WebKitWebView* view, GParamSpec*, gpointer) {
    QuendrelState& s = state();
    const char* title = webkit_web_view_get_title(view);
    // Only the current view changes the title, and a missing title becomes an empty one.
    if (s.browser_window && view == s.view)
        gtk_window_set_title(GTK_WINDOW(s.browser_window), title ? title : "");
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    // Only the committed stage of a load counts, and only for the current view.
    if (event != WEBKIT_LOAD_COMMITTED || view != state().view) return;
    const char* uri = webkit_web_view_get_uri(view);
    if (uri) show_address(uri);
}

void forget_browser(GtkWidget* window, gpointer) {
    QuendrelState& s = state();
    // The destroy of an older window leaves the pointers of a newer one alone.
    if (s.browser_window != window) return;
    s.browser_window = nullptr;
    s.view = nullptr;
}

// The system's default printer, "" when there is none (a file is not a printer here).
std::string default_printer() {
    std::string name;
    // The final TRUE waits until enumeration ends. The callback returns TRUE to stop at the first
    // printer that is the default and not virtual; otherwise name stays "".
    gtk_enumerate_printers(
        [](GtkPrinter* printer, gpointer data) -> gboolean {
            if (!gtk_printer_is_default(printer) || gtk_printer_is_virtual(printer)) return FALSE;
            *static_cast<std::string*>(data) = gtk_printer_get_name(printer);
            return TRUE;
        },
        &name, nullptr, TRUE);
    return name;
}

GtkPrintSettings* print_settings() {
    const PrintChoices& choices = state().print;
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_orientation(settings, choices.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                                   : GTK_PAGE_ORIENTATION_PORTRAIT);
    // A printer chosen earlier overrides the default lookup.
    const std::string printer = choices.printer.empty() ? default_printer() : choices.printer;
    if (!printer.empty()) {
        gtk_print_settings_set_printer(settings, printer.c_str());
        return settings;
    }
    // Without a printer the page goes to a PDF file in the documents folder.
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    // When there is no documents folder, the file goes into the home folder.
    gchar* file = g_build_filename(folder ? folder : g_get_home_dir(), "printed page.pdf", nullptr);
    gchar* uri = g_filename_to_uri(file, nullptr, nullptr);
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    // The output URI is set only when the path converts. Both strings are freed on every path.
    if (uri) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    g_free(file);
    return settings;
}

GtkPageSetup* page_setup() {
    const PrintChoices& choices = state().print;
    GtkPageSetup* setup = gtk_page_setup_new();
    gtk_page_setup_set_orientation(setup, choices.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                            : GTK_PAGE_ORIENTATION_PORTRAIT);
    // Indices 0..3 of margins are top, bottom, left and right, in inches, the same order that
    // keep_page_setup writes back.
    gtk_page_setup_set_top_margin(setup, choices.margins[0], GTK_UNIT_INCH);
    gtk_page_setup_set_bottom_margin(setup, choices.margins[1], GTK_UNIT_INCH);
    gtk_page_setup_set_left_margin(setup, choices.margins[2], GTK_UNIT_INCH);
    gtk_page_setup_set_right_margin(setup, choices.margins[3], GTK_UNIT_INCH);
    return setup;
}

// The page setup a dialog returned becomes the game's choice for later prints.
void keep_page_setup(GtkPageSetup* setup) {
    PrintChoices& choices = state().print;
    choices.landscape = gtk_page_setup_get_orientation(setup) == GTK_PAGE_ORIENTATION_LANDSCAPE;
    choices.margins[0] = gtk_page_setup_get_top_margin(setup, GTK_UNIT_INCH);
    choices.margins[1] = gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_INCH);
    choices.margins[2] = gtk_page_setup_get_left_margin(setup, GTK_UNIT_INCH);
    choices.margins[3] = gtk_page_setup_get_right_margin(setup, GTK_UNIT_INCH);
}

WebKitPrintOperation* print_operation() {
    // The caller must have a view: print_page and show_browser_dialog check state().view first.
    WebKitPrintOperation* operation = webkit_print_operation_new(state().view);
    GtkPrintSettings* settings = print_settings();
    GtkPageSetup* setup = page_setup();
    webkit_print_operation_set_print_settings(operation, settings);
    webkit_print_operation_set_page_setup(operation, setup);
    g_object_unref(settings);
    g_object_unref(setup);
    // The operation lives until printing has finished.
    g_signal_connect(operation, "finished", G_CALLBACK(g_object_unref), nullptr);
    return operation;
}

void run_page_setup() {
    GtkPrintSettings* settings = print_settings();
    GtkPageSetup* old_setup = page_setup();
    // The dialog returns a new page setup, which is kept and then released along with the two
    // passed in.
    GtkPageSetup* chosen = gtk_print_run_page_setup_dialog(browser_parent(), old_setup, settings);
    keep_page_setup(chosen);
    g_object_unref(chosen);
    g_object_unref(old_setup);
    g_object_unref(settings);
}

void run_print_dialog() {
    WebKitPrintOperation* operation = print_operation();
    if (webkit_print_operation_run_dialog(operation, browser_parent()) ==
        WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
        // After Print, the chosen printer and page setup become the stored choices. The operation
        // itself is released by the "finished" handler.
        GtkPrintSettings* chosen = webkit_print_operation_get_print_settings(operation);
        const char* printer = gtk_print_settings_get_printer(chosen);
        state().print.printer = printer ? printer : "";
        keep_page_setup(webkit_print_operation_get_page_setup(operation));
    } else {
        g_object_unref(operation); // no print ran, so "finished" will not come
    }
}

// A file dialog's choice, "" when it was cancelled.
std::string choose_file(GtkFileChooserAction action, const char* title, const char* accept) {
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title, browser_parent(), action, "_Cancel", GTK_RESPONSE_CANCEL,
                                    accept, GTK_RESPONSE_ACCEPT, nullptr);
    // Overwrite confirmation applies to saving only.
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE)
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
    std::string file;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        // The filename can be null, and then the result stays "".
        gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        if (name) file = name;
        g_free(name);
    }
    gtk_widget_destroy(dialog);
    return file;
}

// Fetches the bytes of the current page's document and hands them to done (null when there is
// no document or it cannot be read).
void with_document(std::function<void(GBytes*)> done) {
    WebKitWebResource* resource =
        state().view ? webkit_web_view_get_main_resource(state().view) : nullptr;
    if (!resource) {
        done(nullptr);
        return;
    }
    // The callback runs later, so done is moved to the heap. Its pointer travels as user data, and
    // the unique_ptr in the callback deletes it once done has run.
    auto* pending = new std::function<void(GBytes*)>(std::move(done));
    webkit_web_resource_get_data(
        resource, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(GBytes*)>> callback(
                static_cast<std::function<void(GBytes*)>*>(data));
            gsize length = 0;
            guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result,
                                                                &length, nullptr);
            // g_bytes_new_take takes over the buffer, and the unref after done frees it. done must
            // take its own reference to keep the bytes.
            GBytes* document = bytes ? g_bytes_new_take(bytes, length) : nullptr;
            (*callback)(document);
            if (document) g_bytes_unref(document);
        },
        pending);
}

void show_text_window(const char* title, GBytes* text) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
    gtk_text_view_set_monospace(GTK_TEXT_VIEW(view), TRUE);
    gsize length = 0;
    // Without bytes the window shows empty text.
    const char* data = text ? static_cast<const char*>(g_bytes_get_data(text, &length)) : "";
    // The text view takes UTF-8 only; other bytes are shown as replacement characters.
    gchar* valid = g_utf8_make_valid(data ? data : "", gssize(length));
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), valid, -1);
    g_free(valid);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    gtk_container_add(GTK_CONTAINER(window), scrolled);
    gtk_widget_show_all(window);
}

void show_properties() {
    WebKitWebView* view = state().view;
    // Reached only through show_browser_dialog, which checks the view. A missing title, address or
    // type shows as empty.
    const char* title = webkit_web_view_get_title(view);
    const char* uri = webkit_web_view_get_uri(view);
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    const char* type = response ? webkit_uri_response_get_mime_type(response) : nullptr;
    GtkWidget* box = gtk_message_dialog_new(browser_parent(), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                            GTK_BUTTONS_OK, "Title: %s\nAddress: %s\nType: %s",
                                            title ? title : "", uri ? uri : "", type ? type : "");
    gtk_window_set_title(GTK_WINDOW(box), "Properties");
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

void show_find() {
    GtkWidget* dialog =
        gtk_dialog_new_with_buttons("Find", browser_parent(), GTK_DIALOG_MODAL, "_Close",
                                    GTK_RESPONSE_CLOSE, "_Find", GTK_RESPONSE_ACCEPT, nullptr);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), entry);
    gtk_widget_show_all(dialog);
    // Each Find press searches again while the dialog stays open. The loop ends on Close, on
    // closing the dialog or when the view is gone.
    while (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT && state().view)
        webkit_find_controller_search(
            webkit_web_view_get_find_controller(state().view), gtk_entry_get_text(GTK_ENTRY(entry)),
            WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND, G_MAXUINT);
    gtk_widget_destroy(dialog);
}

// The browsers share one context of the library's own, made on first use and never freed. The
// toolkit's default context would be released by the process's exit handlers on the game's
// thread, which the browser engine refuses with an abort.
WebKitWebContext* browser_context() {
    static WebKitWebContext* context = webkit_web_context_new();
    return context;
}

} // namespace

// The stored window and view are replaced by the new ones. An earlier browser window is not
// destroyed here.
void create_browser(HostWindow host, int x, int y, int width, int height) {
    QuendrelState& s = state();
    GtkWidget* window = make_child_window(host, x, y, width, height);
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(browser_context()));
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
    g_signal_connect(view, "notify::title", G_CALLBACK(on_title_changed), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(forget_browser), nullptr);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    s.browser_window = window;
    s.view = view;
    // Both calls read state(), so they come after the new window and view are stored:
    // apply_browser_settings needs state().view and resize_browser needs browser_parent().
    apply_browser_settings();
    resize_browser(width, height);
    gtk_widget_show_all(window);
}

void destroy_browser() {
    if (state().browser_window) gtk_widget_destroy(state().browser_window);
}

void move_browser(int x, int y) {
    if (browser_parent()) gtk_window_move(browser_parent(), x, y);
}

void resize_browser(int width, int height) {
    if (!browser_parent()) return;
    // GTK windows are at least one pixel each way.
    gtk_window_resize(browser_parent(), std::max(1, width), std::max(1, height));
}

void show_browser(bool visible) {
    if (state().browser_window) gtk_widget_set_visible(state().browser_window, visible);
}

void navigate(const std::string& address) {
    QuendrelState& s = state();
    // An empty address does nothing, so "home" with no home set does nothing too.
    if (!s.view || address.empty()) return;
    // The first address navigated to becomes home; later ones leave it unchanged.
    if (s.home.empty()) s.home = address;
    webkit_web_view_load_uri(s.view, address.c_str());
}

void browser_command(BrowserCommand command) {
    WebKitWebView* view = state().view;
    if (!view) return;
    switch (command) {
    case BrowserCommand::back:
        webkit_web_view_go_back(view);
        break;
    case BrowserCommand::forward:
        webkit_web_view_go_forward(view);
        break;
    case BrowserCommand::home:
        navigate(state().home);
        break;
    case BrowserCommand::refresh:
        webkit_web_view_reload(view);
        break;
    case BrowserCommand::stop:
        webkit_web_view_stop_loading(view);
        break;
    }
}

void apply_browser_settings() {
    if (!state().view) return;
    // content_settings turns the download flags into three switches, one each for images, scripts
    // and media.
    const BrowserContentSettings content = content_settings(state().download_flags);
    WebKitSettings* settings = webkit_web_view_get_settings(state().view);
    webkit_settings_set_auto_load_images(settings, content.images);
    webkit_settings_set_enable_javascript(settings, content.scripts);
    webkit_settings_set_enable_media(settings, content.media);
}

void print_page() {
    // This prints directly, without a dialog, using the stored choices.
    if (state().view) webkit_print_operation_print(print_operation());
}

void show_browser_dialog(BrowserDialog dialog) {
    if (!state().view) return;
    switch (dialog) {
    case BrowserDialog::page_setup:
        run_page_setup();
        break;
    case BrowserDialog::print_preview:
        run_print_dialog();
        break;
    case BrowserDialog::save_as:
        if (std::string file = choose_file(GTK_FILE_CHOOSER_ACTION_SAVE, "Save As", "_Save");
            !file.empty())
            save_document(file, [](bool) {});
        break;
    case BrowserDialog::open:
        if (std::string file = choose_file(GTK_FILE_CHOOSER_ACTION_OPEN, "Open", "_Open");
            !file.empty()) {
            // The chosen path becomes a file: URI, which offline mode lets through.
            gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
            if (uri) navigate(uri);
            g_free(uri);
        }
        break;
    case BrowserDialog::view_source:
        // The source window opens once the document's bytes have arrived.
        with_document([](GBytes* document) { show_text_window("Source", document); });
        break;
    case BrowserDialog::properties:
        show_properties();
        break;
    case BrowserDialog::find:
        show_find();
        break;
    }
}

void clear_cache() {
    WebKitWebsiteDataManager* manager =
        webkit_web_context_get_website_data_manager(browser_context());
    // Only the memory and disk caches are cleared. A timespan of 0 clears entries of any age.
    webkit_website_data_manager_clear(
        manager,
        WebKitWebsiteDataTypes(WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE),
        0, nullptr, nullptr, nullptr);
}

bool browser_loading() {
    // This is true only while a view exists and is loading.
    return state().view && webkit_web_view_is_loading(state().view);
}

void save_document(const std::string& file, std::function<void(bool)> done) {
    // The file name is copied into the lambda because the write happens after the call returns.
    with_document([file, done = std::move(done)](GBytes* document) {
        if (!document) {
            done(false);
            return;
        }
        gsize length = 0;
        const auto* data = static_cast<const gchar*>(g_bytes_get_data(document, &length));
        // The whole document is written in one call, and done gets its success.
        done(g_file_set_contents(file.c_str(), data ? data : "", gssize(length), nullptr));
    });
}

} // namespace quendrel
