// Built-in variables of the running room: its size, speed, caption and colour, and the arrays
// of its eight background layers and eight views. With no room running they read 0 and
// writes change nothing.
#include "runner/resources/background_list.h"
#include "runner/resources/room_list.h"
#include "runner/runtime/instance_variables.h"
#include "runner/script/error_reporting.h"
#include "runner/script/variables.h"

#include <climits>
#include <cmath>

namespace {

// Array variables address element 0 for an index outside 0..7.
int layer(int index) {
    // An index outside the range reads and writes layer 0 without an error; for example,
    // background_x[9] is background_x[0]. The view arrays use this same bound.
    return index >= 0 && index < kRoomBackgrounds ? index : 0;
}

// The overload is picked by the field's type, so one reader template serves real, integer and flag
// fields. A flag reads as exactly 1 or 0.
double as_real(double v) {
    return v;
}
double as_real(int32_t v) {
    return v;
}
double as_real(bool v) {
    return v ? 1 : 0;
}
// This is the write side of the same choice: real fields store the value as given, integer fields
// get it through round_to_int, and flags through variable_bool.
void assign(double& field, double v) {
    field = v;
}
void assign(int32_t& field, double v) {
    field = round_to_int(v);
}
void assign(bool& field, double v) {
    field = variable_bool(v);
}

// F is a pointer to a CRoom member, so each registration instantiates its own reader. The instance
// and index arguments are ignored because these values belong to the room, not to the caller.
template <auto F> bool read_room(CInstance*, int, RValue& out) {
    CRoom* r = current_room();
    out = RValue(r ? as_real(r->*F) : 0.0);
    return true;
}
// This returns true whether or not a room is running; with no room, the value is simply dropped.
template <auto F> bool write_room(CInstance*, int, const RValue& v) {
    if (CRoom* r = current_room()) assign(r->*F, v.real());
    return true;
}
// Works like read_room one level down: the index picks the layer through layer(), and F picks the
// field of that CBack.
template <auto F> bool read_back(CInstance*, int index, RValue& out) {
    CRoom* r = current_room();
    out = RValue(r ? as_real(r->m_backgrounds[size_t(layer(index))].*F) : 0.0);
    return true;
}
template <auto F> bool write_back(CInstance*, int index, const RValue& v) {
    if (CRoom* r = current_room()) assign(r->m_backgrounds[size_t(layer(index))].*F, v.real());
    return true;
}
// The same scheme is applied to the views: the index picks the CView and F picks its field.
template <auto F> bool read_view(CInstance*, int index, RValue& out) {
    CRoom* r = current_room();
    out = RValue(r ? as_real(r->m_views[size_t(layer(index))].*F) : 0.0);
    return true;
}
template <auto F> bool write_view(CInstance*, int index, const RValue& v) {
    if (CRoom* r = current_room()) assign(r->m_views[size_t(layer(index))].*F, v.real());
    return true;
}

// The caption is a string, so it cannot go through as_real. With no room running, it reads as an
// empty string rather than 0.
bool read_caption(CInstance*, int, RValue& out) {
    CRoom* r = current_room();
    out = RValue(r ? r->m_caption : std::string());
    return true;
}
bool write_caption(CInstance*, int, const RValue& v) {
    if (CRoom* r = current_room()) r->m_caption = v.str();
    return true;
}
// A speed of 0 or less would stop the clock: refused, the speed stays.
bool write_speed(CInstance*, int, const RValue& v) {
    // The check is made on the rounded value. It runs before the room is looked up, so a bad speed
    // is reported even with no room running.
    int32_t speed = round_to_int(v.real());
    if (speed <= 0) {
        action_error("Trying to set the room speed to a value <= 0.", false);
        return true;
    }
    if (CRoom* r = current_room()) r->m_speed = speed;
    return true;
}
// Size of the background resource a layer shows; 0 when it does not exist.
template <bool Width> bool read_back_size(CInstance*, int index, RValue& out) {
    // Width is chosen at compile time, so one template gives both background_width and
    // background_height.
    CRoom* r = current_room();
    const CBackground* b =
        r ? background_get(r->m_backgrounds[size_t(layer(index))].background) : nullptr;
    out = RValue(b ? double(Width ? b->m_width : b->m_height) : 0.0);
    return true;
}

// A variable is registered as writable exactly when it has a writer, so passing nullptr makes it
// read-only.
void reg(const char* name, BuiltInRead read, BuiltInWrite write) {
    register_builtin_variable(name, read, write, write != nullptr);
}

} // namespace

void register_room_variables() {
    // room_width and room_height have no writer and so are read-only. room_speed is written only
    // through write_speed's check.
    reg("room_width", read_room<&CRoom::m_width>, nullptr);
    reg("room_height", read_room<&CRoom::m_height>, nullptr);
    reg("room_caption", read_caption, write_caption);
    reg("room_speed", read_room<&CRoom::m_speed>, write_speed);
    reg("room_persistent", read_room<&CRoom::m_persistent>, write_room<&CRoom::m_persistent>);
    reg("background_color", read_room<&CRoom::m_colour>, write_room<&CRoom::m_colour>);
    reg("background_showcolor", read_room<&CRoom::m_show_colour>,
        write_room<&CRoom::m_show_colour>);
    // These are arrays indexed by layer. background_width and background_height are read-only
    // because they come from the background resource, not from the layer.
    reg("background_visible", read_back<&CBack::visible>, write_back<&CBack::visible>);
    reg("background_foreground", read_back<&CBack::foreground>, write_back<&CBack::foreground>);
    reg("background_index", read_back<&CBack::background>, write_back<&CBack::background>);
    reg("background_x", read_back<&CBack::x>, write_back<&CBack::x>);
    reg("background_y", read_back<&CBack::y>, write_back<&CBack::y>);
    reg("background_width", read_back_size<true>, nullptr);
    reg("background_height", read_back_size<false>, nullptr);
    reg("background_htiled", read_back<&CBack::htiled>, write_back<&CBack::htiled>);
    reg("background_vtiled", read_back<&CBack::vtiled>, write_back<&CBack::vtiled>);
    reg("background_xscale", read_back<&CBack::xscale>, write_back<&CBack::xscale>);
    reg("background_yscale", read_back<&CBack::yscale>, write_back<&CBack::yscale>);
    reg("background_hspeed", read_back<&CBack::hspeed>, write_back<&CBack::hspeed>);
    reg("background_vspeed", read_back<&CBack::vspeed>, write_back<&CBack::vspeed>);
    reg("background_blend", read_back<&CBack::blend>, write_back<&CBack::blend>);
    reg("background_alpha", read_back<&CBack::alpha>, write_back<&CBack::alpha>);
    // view_enabled is a single room flag, while the view_ entries after it are per-view arrays.
    reg("view_enabled", read_room<&CRoom::m_views_enabled>, write_room<&CRoom::m_views_enabled>);
    reg("view_visible", read_view<&CView::visible>, write_view<&CView::visible>);
    reg("view_xview", read_view<&CView::xview>, write_view<&CView::xview>);
    reg("view_yview", read_view<&CView::yview>, write_view<&CView::yview>);
    reg("view_wview", read_view<&CView::wview>, write_view<&CView::wview>);
    reg("view_hview", read_view<&CView::hview>, write_view<&CView::hview>);
    reg("view_xport", read_view<&CView::xport>, write_view<&CView::xport>);
    reg("view_yport", read_view<&CView::yport>, write_view<&CView::yport>);
    reg("view_wport", read_view<&CView::wport>, write_view<&CView::wport>);
    reg("view_hport", read_view<&CView::hport>, write_view<&CView::hport>);
    reg("view_angle", read_view<&CView::angle>, write_view<&CView::angle>);
    reg("view_hborder", read_view<&CView::hborder>, write_view<&CView::hborder>);
    reg("view_vborder", read_view<&CView::vborder>, write_view<&CView::vborder>);
    reg("view_hspeed", read_view<&CView::hspeed>, write_view<&CView::hspeed>);
    reg("view_vspeed", read_view<&CView::vspeed>, write_view<&CView::vspeed>);
    reg("view_object", read_view<&CView::object>, write_view<&CView::object>);
}
