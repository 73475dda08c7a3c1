/*
 * Builds the debugger's displayed texts from live game state. Built-in variables are read through
 * the built-in variable table at array index 0, user variables through their lists, and instances
 * from the active list, skipping destroyed ones. refresh_debugger updates the panels, the watch
 * values and each shown window's text in a fixed order. add_debugger_message appends to the
 * messages window apart from any refresh.
 */
#include "runner/debugger/debugger_refresh.h"

#include "runner/debugger/debugger_state.h"
#include "runner/debugger/value_display.h"
#include "runner/resources/object.h"
#include "runner/resources/sprite_list.h"
#include "runner/runtime/collision.h"
#include "runner/runtime/runtime_state.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/instance.h"
#include "runner/script/instance_lists.h"
#include "runner/script/variable_names.h"
#include "runner/script/variables.h"

#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

constexpr std::string_view kSeparator = "________________________________\r\n";

// A built-in variable of the instance (index 0) as the variable windows show it.
std::string builtin_line(CInstance* inst, const char* name) {
    RValue value;
    const int id = builtin_variable_id(name);
    // A name the table lacks, or a variable without a reader, leaves the default value, which is
    // then displayed as it is.
    if (id >= 0 && builtin_variable(id).read) builtin_variable(id).read(inst, 0, value);
    return variable_line(name, display_value(value));
}

void builtin_lines(std::string& text, CInstance* inst, std::initializer_list<const char*> names) {
    for (const char* name : names)
        text += builtin_line(inst, name);
}

// Every user variable of the list, its scalar under the name the name table gives its id.
void user_lines(std::string& text, const CVariableList& list) {
    for (int i = 0; i < list.count(); ++i)
        text += variable_line(variable_name(list.at(i).id), display_value(list.at(i).value));
}

double builtin_real(CInstance* inst, const char* name) {
    RValue value;
    const int id = builtin_variable_id(name);
    if (id >= 0 && builtin_variable(id).read) builtin_variable(id).read(inst, 0, value);
    // Anything that is not a real reads as 0.
    return value.is_real() ? value.real() : 0;
}

CInstance* find_watched_instance(int instance_id, std::string_view object_name_wanted) {
    for (CInstance* inst : instance_lists().active) {
        if (inst->m_destroyed) continue;
        // Returns the first live instance in active-list order that matches either the id or the
        // object name.
        if (inst->m_id == instance_id || object_name(inst->m_object_index) == object_name_wanted)
            return inst;
    }
    return nullptr;
}

void fill_local_windows() {
    // Hidden or never-made slots keep their old text.
    for (RLocalSlot& slot : debugger_state().locals)
        if (slot.window.exists && slot.window.visible)
            slot.window.text = local_variables_text(slot.instance_id, slot.object_name);
}

} // namespace

std::string global_variables_text() {
    CInstance temporary; // blank: the built-in globals ignore it
    std::string text;
    // Four sections divided by a separator line: input, room and game, files and errors, then the
    // user globals.
    builtin_lines(text, &temporary,
                  {"mouse_x", "mouse_y", "mouse_button", "mouse_lastbutton", "keyboard_key",
                   "keyboard_lastkey", "keyboard_lastchar", "keyboard_string"});
    text += kSeparator;
    builtin_lines(text, &temporary,
                  {"score", "lives", "health", "room", "room_width", "room_height", "room_speed",
                   "room_persistent", "cursor_sprite"});
    text += kSeparator;
    builtin_lines(text, &temporary,
                  {"working_directory", "temp_directory", "program_directory", "secure_mode",
                   "error_occurred", "error_last"});
    text += kSeparator;
    user_lines(text, global_variables());
    return text;
}

std::string local_variables_text(int instance_id, std::string_view object_name_wanted) {
    CInstance* inst = find_watched_instance(instance_id, object_name_wanted);
    // With no matching live instance, the window shows this one line instead.
    if (!inst) return "NO SUCH INSTANCE EXISTS";
    std::string text;
    builtin_lines(text, inst,
                  {"x", "y", "direction", "speed", "hspeed", "vspeed", "friction", "gravity",
                   "gravity_direction"});
    text += kSeparator;
    builtin_lines(text, inst,
                  {"id", "object_index", "sprite_index", "image_index", "image_single",
                   "image_speed", "mask_index", "solid", "visible", "persistent", "depth"});
    text += kSeparator;
    builtin_lines(text, inst, {"path_index", "path_position", "path_orientation", "path_scale"});
    text += kSeparator;
    user_lines(text, inst->m_variables);
    return text;
}

std::string all_instances_text() {
    std::string text = "   Id     Object Name    Sprite Name\r\n"
                       "____________________________________\r\n";
    for (CInstance* inst : instance_lists().active) {
        if (inst->m_destroyed) continue;
        const std::string object = object_name(inst->m_object_index);
        const std::string& sprite = sprite_name(inst->m_sprite_index);
        // Long names are not cut: the line grows.
        const int size =
            std::snprintf(nullptr, 0, "%6d %14s %14s", inst->m_id, object.c_str(), sprite.c_str());
        // The first snprintf only measures; the buffer gets one more byte for the terminator,
        // which pop_back then removes. Widths are minimums, so an id of 7 digits takes 7 columns.
        std::string line(size_t(size) + 1, '\0');
        std::snprintf(line.data(), line.size(), "%6d %14s %14s", inst->m_id, object.c_str(),
                      sprite.c_str());
        line.pop_back();
        text += line + "\r\n";
    }
    return text;
}

void update_mouse_panel() {
    CInstance temporary;
    const double x = builtin_real(&temporary, "mouse_x");
    const double y = builtin_real(&temporary, "mouse_y");
    std::string id;
    for (CInstance* inst : instance_lists().active)
        if (!inst->m_destroyed && collide_point(*inst, x, y, true)) id = std::to_string(inst->m_id);
    debugger_state().panels[kPanelMouse] = "mouse id: " + id;
}

void evaluate_watches() {
    for (RWatch& watch : debugger_state().watches) {
        CCode* code = watch.code.compiled(watch.expression);
        // A null result from the watch's code holder means the expression did not compile.
        if (!code) {
            watch.value = "COMPILE ERROR";
            continue;
        }
        CInstance temporary; // blank, self and other of the watch
        RValue result;
        // Each watch runs on its own fresh blank instance.
        execute_quietly(&temporary, &temporary, *code, result);
        watch.value = display_value(result);
        // A failure is shown in the grid only: nothing of it may reach a later report.
        clear_compile_error();
    }
}

void refresh_debugger() {
    RDebuggerState& d = debugger_state();
    if (!d.exists || !d.visible) return;
    // Every refresh recomputes the panels and the watch values; window texts are rebuilt only for
    // windows that exist and are shown.
    d.panels[kPanelFps] = std::to_string(d.step_rate.shown(run_state().fps)) + " fps";
    d.panels[kPanelInstances] = std::to_string(instance_lists().active.size()) + " inst";
    update_mouse_panel();
    evaluate_watches();
    if (d.globals.exists && d.globals.visible) d.globals.text = global_variables_text();
    fill_local_windows();
    if (d.instances.exists && d.instances.visible) d.instances.text = all_instances_text();
}

void add_debugger_message(std::string_view text) {
    RDebuggerState& d = debugger_state();
    if (!d.exists) return;
    // The window is made on the first message but stays hidden; its text grows with each message,
    // each followed by an empty line.
    if (!d.messages.exists) {
        d.messages.exists = true;
        d.messages.caption = "Messages";
    }
    d.messages.text.append(text);
    d.messages.text += "\r\n\r\n";
}
