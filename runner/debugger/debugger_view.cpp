/*
 * Draws the debugger's main tool window and its information windows with Dear ImGui, and turns
 * clicks, menu entries and short cuts into actions. One table of actions gives each action its
 * caption, hint and short cut. The menus, the tool buttons and the key scan all read that table,
 * and enabled() asks run_actions_enabled about the five run actions. DebuggerView::tick draws the
 * main window first, then brings each information window in line with the state. Only after all
 * drawing does it carry out an information-window request and then the chosen action. Actions that
 * need text from the player run a modal loop of frames inside the main window until the box is
 * answered or closed.
 */
#include "runner/debugger/debugger_view.h"

#include "runner/debugger/debugger_actions.h"
#include "runner/debugger/debugger_refresh.h"
#include "runner/debugger/debugger_state.h"
#include "runner/platform/tool_window.h"
#include "runner/platform/ui.h"
#include "runner/platform/ui_imgui.h"
#include "runner/platform/window.h"

#include <filesystem>
#include <optional>
#include <thread>

namespace {

// Action::none means nothing was chosen. Inside a menu's entry list it stands for a separator.
enum class Action {
    none,
    run,
    pause,
    step,
    restart,
    stop,
    add,
    change,
    remove,
    clear,
    load,
    save,
    execute,
    speed,
    show_global,
    show_local,
    show_instances,
    show_messages,
};

// Virtual key codes, compared through window.key_pressed like ActionInfo::key.
constexpr int kKeyDelete = 46, kKeyF4 = 115;

struct ActionInfo {
    Action action;
    const char* caption;
    const char* hint;
    const char* shortcut;
    int key;   // virtual key of the short cut, 0 for none
    bool ctrl; // with Control held
    bool alt;  // with Alt held
};

// Table order matters in two ways: shortcut() returns the first enabled entry whose key and
// modifiers match, and info() falls back to the first entry. No entry exists for Action::none.
const ActionInfo kActions[] = {
    {Action::run, "&Run", "Run or resume the game", "Ctrl+Alt+R", 'R', true, true},
    {Action::pause, "&Pause", "Pause the game", "Ctrl+Alt+P", 'P', true, true},
    {Action::step, "&Step", "Take a single step", "Ctrl+Alt+S", 'S', true, true},
    {Action::stop, "Stop", "Ends the game", "Alt+F4", kKeyF4, false, true},
    {Action::restart, "R&estart", "Restart the game", "Ctrl+Alt+N", 'N', true, true},
    {Action::add, "&Add", "Add an expression to watch", "Ctrl+A", 'A', true, false},
    {Action::remove, "&Delete", "Delete the selected watch expression", "Del", kKeyDelete, false,
     false},
    {Action::change, "C&hange", "Change the selected watch expression", "Ctrl+H", 'H', true, false},
    {Action::clear, "&Clear", "Clear all watch expressions", "Ctrl+C", 'C', true, false},
    {Action::load, "&Load ...", "Load the watch expressions from a file", "Ctrl+L", 'L', true,
     false},
    {Action::save, "Sa&ve ...", "Save the watched expressions to a file", "Ctrl+S", 'S', true,
     false},
    {Action::execute, "&Execute Code ...", "Execute a piece of code", "Ctrl+E", 'E', true, false},
    {Action::speed, "&Set Speed ...", "Set the speed of the game", "", 0, false, false},
    {Action::show_global, "Show &Global Variables", "Show the most important global variables", "",
     0, false, false},
    {Action::show_instances, "Show &Instances", "Shows all the instances", "", 0, false, false},
    {Action::show_local, "Show &Local Variables", "Show the variables local to an instance", "", 0,
     false, false},
    {Action::show_messages, "Show &Messages", "", "", 0, false, false},
};

// A linear search of the table. An action that is not listed gets the run entry, so
// info(Action::none) returns the Run caption.
const ActionInfo& info(Action action) {
    for (const ActionInfo& a : kActions)
        if (a.action == action) return a;
    return kActions[0];
}

// A caption as shown: the "&" that marks the menu key taken out.
std::string shown(const char* caption) {
    // For example, "R&estart" becomes "Restart" and "Sa&ve ..." becomes "Save ...".
    std::string text;
    for (const char* c = caption; *c; ++c)
        if (*c != '&') text += *c;
    return text;
}

// Only the five run actions depend on the run state. Watch, file and tool actions are always
// enabled, including Change and Delete when no row is selected.
bool enabled(Action action) {
    const RRunActions run = run_actions_enabled();
    switch (action) {
    case Action::run:
        return run.run;
    case Action::pause:
        return run.pause;
    case Action::step:
        return run.step;
    case Action::restart:
        return run.restart;
    case Action::stop:
        return run.stop;
    default:
        return true;
    }
}

// Draws the entries in list order. A clicked, enabled item stores its action in `chosen`; the
// short cut text is only displayed here, and shortcut() handles the keys.
void menu(const char* title, std::initializer_list<Action> entries, Action& chosen) {
    // BeginMenu returns false while the menu is closed, and EndMenu must then be skipped, as ImGui
    // requires.
    if (!ImGui::BeginMenu(shown(title).c_str())) return;
    for (Action a : entries) {
        if (a == Action::none) {
            ImGui::Separator();
            continue;
        }
        const ActionInfo& i = info(a);
        if (ImGui::MenuItem(shown(i.caption).c_str(), i.shortcut, false, enabled(a))) chosen = a;
    }
    ImGui::EndMenu();
}

// The button shows the caption without "&" and without a trailing " ...", so "Load ..." reads
// "Load". SameLine keeps the next button on the same row until the caller's NewLine.
void tool_button(Action a, const char* hint, Action& chosen) {
    const ActionInfo& i = info(a);
    ImGui::BeginDisabled(!enabled(a));
    std::string caption = shown(i.caption);
    // The size check keeps the comparison inside the string; a caption of exactly " ..." is left
    // whole.
    if (caption.size() > 4 && caption.compare(caption.size() - 4, 4, " ...") == 0)
        caption.resize(caption.size() - 4);
    if (ImGui::SmallButton(caption.c_str())) chosen = a;
    ImGui::EndDisabled();
    // AllowWhenDisabled lets a greyed button still show its hint. An empty hint shows no tooltip
    // at all.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled) && *hint)
        ImGui::SetTooltip("%s", hint);
    ImGui::SameLine();
}

// Returns the first table entry whose key and modifiers are pressed and whose action is enabled,
// or none.
Action shortcut(const platform::ToolWindow& window) {
    const ImGuiIO& io = ImGui::GetIO();
    // A text box being typed in keeps its keys (Ctrl+C copies, Del deletes a character).
    if (io.WantTextInput) return Action::none;
    for (const ActionInfo& a : kActions)
        if (a.key && window.key_pressed(a.key, a.ctrl, a.alt) && enabled(a.action)) return a.action;
    return Action::none;
}

// A window filling the tool window. Its background is the tool window's cleared one: a
// rectangle blended over the whole window costs a software renderer a fifth of the frame.
void begin_whole_window(const char* id, ImGuiWindowFlags extra) {
    // Covers the whole main viewport with no title, no move and no saved layout, so the tool
    // window itself acts as the frame.
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoBackground | extra);
}

// Row 0 is the header. Grid row r shows watches[r - 1], or a blank default RWatch when
// is_empty_row says so. The negative height leaves kStatusHeight pixels for the status bar below.
void watch_grid(Action& chosen) {
    RDebuggerState& d = debugger_state();
    constexpr float kStatusHeight = 22;
    // Plain rows, as in a string grid: a shaded band on every other row cost the software
    // renderer a sixth of the window's frame.
    const ImGuiTableFlags flags =
        ImGuiTableFlags_Resizable | ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY;
    if (!ImGui::BeginTable("WatchGrid", 2, flags, ImVec2(0, -kStatusHeight))) return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Expression", ImGuiTableColumnFlags_WidthFixed, 136);
    ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthFixed, 109);
    ImGui::TableHeadersRow();
    for (int row = 1; row < d.row_count(); ++row) {
        ImGui::TableNextRow(0, 16);
        ImGui::TableNextColumn();
        const bool empty = d.is_empty_row(row);
        const RWatch none;
        const RWatch& w = empty ? none : d.watches[size_t(row - 1)];
        // Several rows can have the same label, such as empty expressions. The row ID keeps their
        // Selectable IDs apart.
        ImGui::PushID(row);
        if (ImGui::Selectable(w.expression.c_str(), d.selected_row == row,
                              ImGuiSelectableFlags_SpanAllColumns |
                                  ImGuiSelectableFlags_AllowDoubleClick)) {
            d.selected_row = row;
            // A double click both selects the row and chooses Change, so carry_out edits the row
            // just selected.
            if (ImGui::IsMouseDoubleClicked(0)) chosen = Action::change;
        }
        ImGui::PopID();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(w.value.c_str());
    }
    ImGui::EndTable();
}

// The status bar's panels side by side, each text cut at its panel's width ("10000 fps" does
// not fit in 60 pixels and would run into the instance count).
void status_bar() {
    // Panel i starts at the sum of the widths before it: 0, 60 and 120.
    const RDebuggerState& d = debugger_state();
    const float widths[kPanelCount] = {60, 60, 200};
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float height = ImGui::GetTextLineHeightWithSpacing();
    float x = origin.x;
    for (int i = 0; i < kPanelCount; ++i) {
        ImGui::SetCursorScreenPos(ImVec2(x, origin.y));
        // The clip stops 4 pixels short of the panel edge, which leaves a gap before the next
        // panel's text.
        ImGui::PushClipRect(ImVec2(x, origin.y), ImVec2(x + widths[i] - 4, origin.y + height),
                            true);
        ImGui::TextUnformatted(d.panels[size_t(i)].c_str());
        ImGui::PopClipRect();
        x += widths[i];
    }
}

// Draws the main window and returns one action. A click or menu choice wins over a short cut
// pressed in the same frame.
Action draw_main(const platform::ToolWindow& window) {
    Action chosen = Action::none;
    begin_whole_window("##debugger", ImGuiWindowFlags_MenuBar);
    if (ImGui::BeginMenuBar()) {
        using A = Action;
        menu("&Run", {A::run, A::pause, A::step, A::none, A::restart, A::stop}, chosen);
        menu("&Watch", {A::add, A::change, A::remove, A::clear, A::none, A::load, A::save}, chosen);
        menu("&Tools",
             {A::execute, A::speed, A::none, A::show_global, A::show_local, A::show_instances,
              A::show_messages},
             chosen);
        ImGui::EndMenuBar();
    }
    for (Action a : {Action::run, Action::pause, Action::step, Action::restart})
        tool_button(a, info(a).hint, chosen);
    tool_button(Action::stop, "End the game", chosen);
    // The window is too narrow for one row: the watch buttons take a second.
    ImGui::NewLine();
    for (Action a : {Action::add, Action::change, Action::remove, Action::clear})
        tool_button(a, info(a).hint, chosen);
    ImGui::NewLine();
    watch_grid(chosen);
    status_bar();
    ImGui::End();
    // The keys are read after End, outside any ImGui window.
    const Action key = shortcut(window);
    return chosen != Action::none ? chosen : key;
}

// The modal loop of a box drawn in the debugger window: frames until it is answered, while the
// game waits as it would behind a modal box. The window's close button cancels.
template <class Draw> void modal(platform::ToolWindow& window, Draw&& draw) {
    // Each pass handles platform messages, draws one frame and sleeps. A close request breaks out
    // with `done` still false, which callers read as a cancel.
    bool done = false;
    while (!done) {
        platform::process_messages();
        if (window.take_close_request()) break;
        window.frame([&] {
            begin_whole_window("##box", 0);
            // The draw callback returns true once the box is answered, either accepted or
            // cancelled.
            done = draw();
            ImGui::End();
        });
        // About 60 frames a second: a box waiting for the player does not keep a core busy.
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

// Returns the typed text on OK or Enter. Cancel, Escape or closing the window returns nullopt.
std::optional<std::string> ask(platform::ToolWindow& window, const char* title, const char* prompt,
                               const std::string& initial) {
    std::string text = initial;
    std::optional<std::string> answer;
    bool first = true;
    modal(window, [&] {
        ImGui::TextUnformatted(title);
        ImGui::Separator();
        ImGui::TextWrapped("%s", prompt);
        // Focus is requested on the first frame only, so the text line takes the keyboard once and
        // is not refocused on every frame.
        if (first) ImGui::SetKeyboardFocusHere();
        first = false;
        ImGui::SetNextItemWidth(-1);
        const bool entered = platform::forms::input_line("##answer", &text, true) &&
                             ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter));
        // Enter accepts even when the text line does not have focus.
        if (ImGui::Button("OK") || entered ||
            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter))) {
            answer = text;
            return true;
        }
        ImGui::SameLine();
        return ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
    });
    return answer;
}

// True only when Yes is clicked. No and the close button both give false.
bool confirm(platform::ToolWindow& window, const std::string& question) {
    bool yes = false;
    modal(window, [&] {
        ImGui::TextWrapped("%s", question.c_str());
        // The assignment yields true, which ends the modal loop.
        if (ImGui::Button("Yes")) return yes = true;
        ImGui::SameLine();
        return ImGui::Button("No");
    });
    return yes;
}

// The open and save dialogs of the window: a file name, ".txt" added when it has no extension;
// opening needs an existing file, saving asks before it overwrites one.
std::optional<std::string> choose_file(platform::ToolWindow& window, bool saving) {
    // For example, "watches" becomes "watches.txt", while "list.dat" is kept as it is. An empty
    // name counts as a cancel.
    const auto name =
        ask(window, saving ? "Save As" : "Open", "File name (Text Files *.txt, All Files *.*)", "");
    if (!name || name->empty()) return std::nullopt;
    std::filesystem::path path(*name);
    if (!path.has_extension()) path += ".txt";
    // The error_code overload does not throw. A failed check reads as "does not exist".
    std::error_code ignored;
    const bool exists = std::filesystem::exists(path, ignored);
    if (!saving && !exists) {
        platform::ui().message(path.string() + "\nFile not found.");
        return std::nullopt;
    }
    if (saving && exists &&
        !confirm(window, path.string() + " already exists.\nDo you want to replace it?"))
        return std::nullopt;
    return path.string();
}

// An empty error string means success, and then no message is shown.
void report(const std::string& error) {
    if (!error.empty()) platform::ui().message(error);
}

// Answers from `ask` are passed on as optionals, so the action functions also get a cancel as
// nullopt.
void carry_out(platform::ToolWindow& w, Action a) {
    RDebuggerState& d = debugger_state();
    const char* kWatchTitle = "Provide an expression.";
    const char* kWatchPrompt = "Please type in the expression";
    switch (a) {
    case Action::run:
        return debugger_run();
    case Action::pause:
        return debugger_pause();
    case Action::step:
        return debugger_step();
    case Action::restart:
        return debugger_restart();
    case Action::stop:
        return debugger_stop();
    case Action::add:
        return watch_add(ask(w, kWatchTitle, kWatchPrompt, ""));
    case Action::change: {
        // Change starts from the selected row's expression, or from an empty text when that row is
        // blank.
        const int row = d.selected_row;
        const std::string current =
            d.is_empty_row(row) ? "" : d.watches[size_t(row - 1)].expression;
        return watch_change(row, ask(w, kWatchTitle, kWatchPrompt, current));
    }
    case Action::remove:
        return watch_delete(d.selected_row);
    case Action::clear:
        return watch_clear();
    case Action::load:
        if (const auto path = choose_file(w, false)) report(watch_load(*path));
        return;
    case Action::save:
        if (const auto path = choose_file(w, true)) report(watch_save(*path));
        return;
    case Action::execute:
        return execute_code_action(
            ask(w, "Execute some code.", "Please type in the code", d.last_code));
    case Action::speed:
        return set_speed_action(
            ask(w, "Changing Game Speed.", "Please provide the new speed", current_speed_text()));
    case Action::show_global:
        return show_global_variables();
    case Action::show_local:
        return show_local_variables(ask(w, "Showing Local Variables.",
                                        "Please provide the instance id or object name.", ""));
    case Action::show_instances:
        return show_instances();
    case Action::show_messages:
        return show_messages();
    case Action::none:
        return;
    }
}

// What the player pressed on an information window's tool bar.
enum class InfoButton { none, save, print };

// An information window's contents: the save and print buttons and the text.
InfoButton draw_info(const RInfoWindow& window) {
    // Returns the button pressed in this frame, or none. The tool bar sits above a bordered child
    // that fills the rest of the window.
    InfoButton pressed = InfoButton::none;
    begin_whole_window("##info", 0);
    if (ImGui::SmallButton("Save")) pressed = InfoButton::save;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Save the information");
    ImGui::SameLine();
    if (ImGui::SmallButton("Print")) pressed = InfoButton::print;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Print the information");
    ImGui::BeginChild("InfoMemo", ImVec2(0, 0), true, ImGuiWindowFlags_AlwaysVerticalScrollbar);
    std::string text;
    // Carriage returns are dropped so that each "\r\n" line end becomes a single '\n'.
    for (char c : window.text)
        if (c != '\r') text += c;
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    ImGui::EndChild();
    ImGui::End();
    return pressed;
}

// A button pressed on one of the information windows, with that window's text.
struct InfoRequest {
    InfoButton button = InfoButton::none;
    std::string text;
};

// Creates the tool window with the fixed size and always on top. It may return null, and sync_info
// then tries again on its next call.
std::unique_ptr<platform::ToolWindow> make_info_window(const std::string& caption) {
    platform::ToolWindowOptions o;
    o.caption = caption;
    o.width = 296;
    o.height = 518;
    o.always_on_top = true;
    return platform::ToolWindow::create(o, nullptr);
}

// Matches a tool window to an information window of the state: made on first use, shown and
// hidden with it, drawn while shown. A closed window is hidden, not destroyed. A button pressed
// on it goes into `request` with the window's text.
void sync_info(std::unique_ptr<platform::ToolWindow>& tool, RInfoWindow& window,
               InfoRequest& request) {
    // No tool window is made for a window that does not exist or has never been shown.
    if (!window.exists || (!tool && !window.visible)) return;
    if (!tool && !(tool = make_info_window(window.caption))) return;
    // A close request hides the window through the state. The tool window is kept for the next
    // time it is shown.
    if (tool->take_close_request()) window.visible = false;
    if (tool->caption() != window.caption) tool->set_caption(window.caption);
    if (tool->visible() != window.visible) tool->set_visible(window.visible);
    if (!window.visible) return;
    InfoButton pressed = InfoButton::none;
    tool->frame([&] { pressed = draw_info(window); });
    // A later window's press overwrites an earlier one, so tick handles at most one request.
    if (pressed != InfoButton::none) request = {pressed, window.text};
}

// The information window's buttons, with the debugger's save and print dialogs.
void carry_out(platform::ToolWindow& w, const InfoRequest& request) {
    // Save asks for a file through the same dialog as the watch files. Print asks print_question
    // first.
    if (request.button == InfoButton::save) {
        if (const auto path = choose_file(w, true)) report(save_info_text(request.text, *path));
    } else if (request.button == InfoButton::print) {
        if (confirm(w, print_question())) report(print_info_text(request.text));
    }
}

} // namespace

// Returns nullptr when the main tool window cannot be created.
std::unique_ptr<DebuggerView> DebuggerView::create() {
    platform::ToolWindowOptions o;
    o.caption = "Debug Information";
    o.width = o.min_width = 260;
    o.height = o.min_height = 400;
    o.always_on_top = true;
    o.placed = true;
    o.x = o.y = 10;
    std::unique_ptr<DebuggerView> view(new DebuggerView);
    view->m_main = platform::ToolWindow::create(o, nullptr);
    if (!view->m_main) return nullptr;
    view->m_main->set_visible(true);
    return view;
}

DebuggerView::~DebuggerView() = default;

// Draws everything first and acts afterwards, so a modal box opened by an action never runs inside
// a frame.
void DebuggerView::tick() {
    RDebuggerState& d = debugger_state();
    // Closing the debugger window stops the game.
    if (m_main->take_close_request()) return debugger_stop();
    update_mouse_panel();
    Action chosen = Action::none;
    m_main->frame([&] { chosen = draw_main(*m_main); });
    InfoRequest request;
    sync_info(m_globals, d.globals, request);
    sync_info(m_instances, d.instances, request);
    sync_info(m_messages, d.messages, request);
    // The i-th tool window follows the i-th locals window. Shrinking the vector destroys the tool
    // windows past the end.
    m_locals.resize(d.locals.size());
    for (size_t i = 0; i < d.locals.size(); ++i)
        sync_info(m_locals[i], d.locals[i].window, request);
    // The information request runs before the main window's choice, and both can run in the same
    // tick.
    carry_out(*m_main, request);
    carry_out(*m_main, chosen);
}
