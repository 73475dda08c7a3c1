/*
 * Binds every built-in instance and game variable name to a reader and, where the variable can be
 * assigned, a writer, and hands each pair to the built-in variable registry. Readers take the
 * instance, an array index and an output value, and answer false only when an instance variable is
 * read with no instance. Writers take the written value and always answer true; with no instance
 * they do nothing. Most instance variables are filled in by small templates over pointers to
 * members. Motion, sprite, mask and path writes go through the instance's own setters instead of
 * storing the member directly.
 */
#include "runner/runtime/instance_variables.h"

#include "runner/loading/game_data.h"
#include "runner/platform/paths.h"
#include "runner/platform/temp_folder.h"
#include "runner/resources/event_kinds.h"
#include "runner/resources/sprite_list.h"
#include "runner/runtime/game_control.h"
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/room_drawing.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/error_reporting.h"
#include "runner/script/variables.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>

namespace {

using Real = double CInstance::*;
using Int = int32_t CInstance::*;
using Bool = bool CInstance::*;

// Copies the member named by the pointer-to-member template argument; with no instance it answers
// false and leaves out as it was.
template <Real F> bool read_real(CInstance* i, int, RValue& out) {
    if (!i) return false;
    out = RValue(i->*F);
    return true;
}
// A missing instance is ignored and the write still reports success.
template <Real F> bool write_real(CInstance* i, int, const RValue& v) {
    if (i) i->*F = v.real();
    return true;
}
template <Int F> bool read_int(CInstance* i, int, RValue& out) {
    if (!i) return false;
    out = RValue(double(i->*F));
    return true;
}
// Integer members take the written real through round_to_int rather than truncating it.
template <Int F> bool write_int(CInstance* i, int, const RValue& v) {
    if (i) i->*F = round_to_int(v.real());
    return true;
}
// An edge of the bounding box, computed here if a change left it out of date.
template <int32_t RInstanceBox::*F> bool read_box_edge(CInstance* i, int, RValue& out) {
    if (!i) return false;
    out = RValue(double(i->bbox().*F));
    return true;
}
// Booleans read back as 1.0 or 0.0, never as the raw value that was written.
template <Bool F> bool read_bool(CInstance* i, int, RValue& out) {
    if (!i) return false;
    out = RValue(i->*F ? 1.0 : 0.0);
    return true;
}
// Goes through variable_bool rather than a nonzero test, so a small value such as 0.2 stores
// false.
template <Bool F> bool write_bool(CInstance* i, int, const RValue& v) {
    if (i) i->*F = variable_bool(v.real());
    return true;
}
// A write through one of the record's coupled setters.
template <void (CInstance::*Set)(double)> bool write_setter(CInstance* i, int, const RValue& v) {
    // Calling the setter means whatever it keeps in step with the member is updated too, which a
    // plain member write would skip.
    if (i) (i->*Set)(v.real());
    return true;
}
template <void (CInstance::*Set)(int)> bool write_int_setter(CInstance* i, int, const RValue& v) {
    if (i) (i->*Set)(round_to_int(v.real()));
    return true;
}

bool write_x(CInstance* i, int, const RValue& v) {
    // x and y both go through set_position, keeping the other coordinate, so either write reaches
    // the instance by the same path as a full move.
    if (i) i->set_position(v.real(), i->m_y);
    return true;
}
bool write_y(CInstance* i, int, const RValue& v) {
    if (i) i->set_position(i->m_x, v.real());
    return true;
}

// The alarm array: an index outside 0..11 addresses alarm 0.
int alarm_slot(int index) {
    // With 12 alarms, alarm[12] and alarm[-1] both read and write alarm 0 rather than failing.
    return index >= 0 && index < kAlarmCount ? index : 0;
}
bool read_alarm(CInstance* i, int index, RValue& out) {
    if (!i) return false;
    out = RValue(double(i->m_alarm[alarm_slot(index)]));
    return true;
}
bool write_alarm(CInstance* i, int index, const RValue& v) {
    if (i) i->m_alarm[alarm_slot(index)] = round_to_int(v.real());
    return true;
}

bool read_image_single(CInstance* i, int, RValue& out) {
    if (!i) return false;
    // Reads -1 while the image animates (any nonzero speed, even 0.5), otherwise the frame it is
    // frozen on.
    out = RValue(i->m_image_speed != 0 ? -1.0 : i->m_image_index);
    return true;
}
bool write_image_single(CInstance* i, int, const RValue& v) {
    if (!i) return true;
    // A value of 0 or more freezes the image on that frame. A negative value restarts animation at
    // speed 1 and leaves image_index where it was.
    if (v.real() >= 0) {
        i->m_image_index = v.real();
        i->m_image_speed = 0;
    } else {
        i->m_image_speed = 1;
    }
    return true;
}

// Derived from the instance's sprite; 0 when the sprite does not exist.
template <class Fn> bool read_sprite(CInstance* i, RValue& out, Fn fn) {
    if (!i) return false;
    const CSprite* s = sprite_get(i->m_sprite_index);
    // The lambdas scale sprite sizes by the instance's image scale: a 32-wide sprite with
    // image_xscale -2 reads -64 for sprite_width.
    out = RValue(s ? fn(*s, *i) : 0.0);
    return true;
}
bool read_image_number(CInstance* i, int, RValue& out) {
    return read_sprite(i, out,
                       [](const CSprite& s, const CInstance&) { return double(s.count()); });
}
bool read_sprite_width(CInstance* i, int, RValue& out) {
    return read_sprite(
        i, out, [](const CSprite& s, const CInstance& c) { return s.m_width * c.m_image_xscale; });
}
bool read_sprite_height(CInstance* i, int, RValue& out) {
    return read_sprite(
        i, out, [](const CSprite& s, const CInstance& c) { return s.m_height * c.m_image_yscale; });
}
bool read_sprite_xoffset(CInstance* i, int, RValue& out) {
    return read_sprite(i, out, [](const CSprite& s, const CInstance& c) {
        return s.m_xorigin * c.m_image_xscale;
    });
}
bool read_sprite_yoffset(CInstance* i, int, RValue& out) {
    return read_sprite(i, out, [](const CSprite& s, const CInstance& c) {
        return s.m_yorigin * c.m_image_yscale;
    });
}

void reg(const char* name, BuiltInRead read, BuiltInWrite write) {
    // The last argument records whether a writer was given, so passing nullptr makes the variable
    // read-only.
    register_builtin_variable(name, read, write, write != nullptr);
}

// --- game variables ---

template <class Fn> bool read_global(RValue& out, Fn fn) {
    // Used by the game-variable readers, which ignore both the instance and the index.
    out = RValue(fn());
    return true;
}

// A global real read through an expression; writes go to the named setter.
#define READ_GLOBAL(expr)                                                                          \
    [](CInstance*, int, RValue& out) {                                                             \
        out = RValue(double(expr));                                                                \
        return true;                                                                               \
    }
// Unlike READ_GLOBAL the expression is not converted to double, so text values reach RValue as
// they are.
#define READ_TEXT(expr)                                                                            \
    [](CInstance*, int, RValue& out) {                                                             \
        out = RValue(expr);                                                                        \
        return true;                                                                               \
    }
// The statement can use v, the written value.
#define WRITE_GLOBAL(stmt)                                                                         \
    [](CInstance*, int, const RValue& v) {                                                         \
        stmt;                                                                                      \
        return true;                                                                               \
    }

// Taking lives or health from above 0 to 0 or below performs the matching other-event for
// every instance; a write that does not cross stays quiet.
bool write_lives(CInstance*, int, const RValue& v) {
    // The written real is rounded before set_lives compares it with the old count.
    set_lives(round_to_int(v.real()));
    return true;
}
bool write_health(CInstance*, int, const RValue& v) {
    set_health(v.real());
    return true;
}

// instance_id[k] is the id of the k-th entry in the active list; with 3 active instances,
// instance_id[3] or instance_id[-1] reads noone.
bool read_instance_id(CInstance*, int index, RValue& out) {
    const auto& list = instance_lists().active;
    out = RValue(index >= 0 && size_t(index) < list.size() ? double(list[size_t(index)]->m_id)
                                                           : double(kTargetNoone));
    return true;
}

bool write_error_occurred(CInstance*, int, const RValue& v) {
    // The threshold here is 0.5 and above, so writing 0.5 sets the flag, whereas variable_bool
    // stores 0.5 as false.
    error_occurred() = v.real() >= 0.5;
    return true;
}
bool write_error_last(CInstance*, int, const RValue& v) {
    error_last() = v.str();
    return true;
}

std::tm local_now() {
    std::time_t t = std::time(nullptr);
    std::tm out{};
    // localtime_r fills the zero-initialised tm with the local calendar time for now.
    localtime_r(&t, &out);
    return out;
}

template <int std::tm::*F, int Offset> bool read_time_field(CInstance*, int, RValue& out) {
    // Offset adjusts the tm fields to the counting scripts see: tm_year counts from 1900, tm_mon
    // and tm_wday from 0.
    return read_global(out, [] { return double(local_now().*F + Offset); });
}

} // namespace

// A nullptr writer leaves object_index, id, the four bbox edges, image_number, the sprite_ sizes
// and path_index read-only. path_start changes path_index.
void register_instance_variables() {
    reg("x", read_real<&CInstance::m_x>, write_x);
    reg("y", read_real<&CInstance::m_y>, write_y);
    reg("xprevious", read_real<&CInstance::m_xprevious>, write_real<&CInstance::m_xprevious>);
    reg("yprevious", read_real<&CInstance::m_yprevious>, write_real<&CInstance::m_yprevious>);
    reg("xstart", read_real<&CInstance::m_xstart>, write_real<&CInstance::m_xstart>);
    reg("ystart", read_real<&CInstance::m_ystart>, write_real<&CInstance::m_ystart>);
    // Motion reads return the stored member, but writes go through setters so the coupled motion
    // values follow.
    reg("hspeed", read_real<&CInstance::m_hspeed>, write_setter<&CInstance::set_hspeed>);
    reg("vspeed", read_real<&CInstance::m_vspeed>, write_setter<&CInstance::set_vspeed>);
    reg("direction", read_real<&CInstance::m_direction>, write_setter<&CInstance::set_direction>);
    reg("speed", read_real<&CInstance::m_speed>, write_setter<&CInstance::set_speed>);
    reg("friction", read_real<&CInstance::m_friction>, write_real<&CInstance::m_friction>);
    reg("gravity", read_real<&CInstance::m_gravity>, write_real<&CInstance::m_gravity>);
    reg("gravity_direction", read_real<&CInstance::m_gravity_direction>,
        write_real<&CInstance::m_gravity_direction>);
    reg("object_index", read_int<&CInstance::m_object_index>, nullptr);
    reg("id", read_int<&CInstance::m_id>, nullptr);
    reg("alarm", read_alarm, write_alarm);
    reg("solid", read_bool<&CInstance::m_solid>, write_bool<&CInstance::m_solid>);
    reg("visible", read_bool<&CInstance::m_visible>, write_bool<&CInstance::m_visible>);
    reg("persistent", read_bool<&CInstance::m_persistent>, write_bool<&CInstance::m_persistent>);
    reg("depth", read_real<&CInstance::m_depth>, write_real<&CInstance::m_depth>);
    // Each read calls bbox(), which brings the box up to date first when a change has left it
    // stale.
    reg("bbox_left", read_box_edge<&RInstanceBox::left>, nullptr);
    reg("bbox_right", read_box_edge<&RInstanceBox::right>, nullptr);
    reg("bbox_top", read_box_edge<&RInstanceBox::top>, nullptr);
    reg("bbox_bottom", read_box_edge<&RInstanceBox::bottom>, nullptr);
    // sprite_index and mask_index are rounded and then set through set_sprite and set_mask, not
    // stored directly.
    reg("sprite_index", read_int<&CInstance::m_sprite_index>,
        write_int_setter<&CInstance::set_sprite>);
    reg("image_index", read_real<&CInstance::m_image_index>, write_real<&CInstance::m_image_index>);
    reg("image_single", read_image_single, write_image_single);
    reg("image_number", read_image_number, nullptr);
    reg("sprite_width", read_sprite_width, nullptr);
    reg("sprite_height", read_sprite_height, nullptr);
    reg("sprite_xoffset", read_sprite_xoffset, nullptr);
    reg("sprite_yoffset", read_sprite_yoffset, nullptr);
    reg("image_xscale", read_real<&CInstance::m_image_xscale>,
        write_setter<&CInstance::set_xscale>);
    reg("image_yscale", read_real<&CInstance::m_image_yscale>,
        write_setter<&CInstance::set_yscale>);
    reg("image_angle", read_real<&CInstance::m_image_angle>, write_setter<&CInstance::set_angle>);
    reg("image_alpha", read_real<&CInstance::m_image_alpha>, write_real<&CInstance::m_image_alpha>);
    reg("image_speed", read_real<&CInstance::m_image_speed>, write_real<&CInstance::m_image_speed>);
    reg("image_blend", read_int<&CInstance::m_image_blend>, write_int<&CInstance::m_image_blend>);
    reg("mask_index", read_int<&CInstance::m_mask_index>, write_int_setter<&CInstance::set_mask>);
    reg("path_index", read_int<&CInstance::m_path_index>, nullptr);
    reg("path_position", read_real<&CInstance::m_path_position>,
        write_setter<&CInstance::set_path_position>);
    reg("path_positionprevious", read_real<&CInstance::m_path_positionprevious>,
        write_setter<&CInstance::set_path_positionprevious>);
    reg("path_speed", read_real<&CInstance::m_path_speed>, write_real<&CInstance::m_path_speed>);
    reg("path_scale", read_real<&CInstance::m_path_scale>, write_real<&CInstance::m_path_scale>);
    reg("path_orientation", read_real<&CInstance::m_path_orientation>,
        write_real<&CInstance::m_path_orientation>);
    reg("path_endaction", read_int<&CInstance::m_path_endaction>,
        write_int<&CInstance::m_path_endaction>);
    reg("timeline_index", read_int<&CInstance::m_timeline_index>,
        write_int<&CInstance::m_timeline_index>);
    reg("timeline_position", read_real<&CInstance::m_timeline_position>,
        write_real<&CInstance::m_timeline_position>);
    reg("timeline_speed", read_real<&CInstance::m_timeline_speed>,
        write_real<&CInstance::m_timeline_speed>);
}

void register_game_variables() {
    reg("room", READ_GLOBAL(game_state().room_index),
        WRITE_GLOBAL(request_room(round_to_int(v.real()))));
    reg("room_first", READ_GLOBAL(first_room()), nullptr);
    reg("room_last", READ_GLOBAL(last_room()), nullptr);
    reg("transition_kind", READ_GLOBAL(game_state().transition_kind),
        WRITE_GLOBAL(game_state().transition_kind = round_to_int(v.real())));
    reg("transition_steps", READ_GLOBAL(transition_steps()),
        WRITE_GLOBAL(transition_steps() = std::max(1, round_to_int(v.real()))));
    reg("score", READ_GLOBAL(game_state().score),
        WRITE_GLOBAL(game_state().score = round_to_int(v.real())));
    reg("lives", READ_GLOBAL(game_state().lives), write_lives);
    reg("health", READ_GLOBAL(game_state().health), write_health);
    reg("game_id", READ_GLOBAL(game_info().game_id), nullptr);
    reg(
        "working_directory",
        [](CInstance*, int, RValue& out) {
            std::error_code ec;
            // The error_code overload does not throw; on failure current_path returns an empty
            // path, so the variable reads as empty text.
            out = RValue(std::filesystem::current_path(ec).string());
            return true;
        },
        nullptr);
    reg("temp_directory", READ_TEXT(platform::temp_folder()), nullptr);
    reg("program_directory", READ_TEXT(platform::program_directory()), nullptr);
    reg(
        "instance_count",
        [](CInstance*, int, RValue& out) {
            return read_global(out, [] { return double(instance_lists().active.size()); });
        },
        nullptr);
    reg("instance_id", read_instance_id, nullptr);
    register_room_variables();
    reg("view_current", READ_GLOBAL(view_current()), nullptr);
    reg("cursor_sprite", READ_GLOBAL(game_state().cursor_sprite),
        WRITE_GLOBAL(game_state().cursor_sprite = round_to_int(v.real())));
    // Only show_score also sets show_score_assigned; show_lives and show_health have no such mark.
    reg("show_score", READ_GLOBAL(caption_state().show_score), WRITE_GLOBAL({
            caption_state().show_score = variable_bool(v.real());
            caption_state().show_score_assigned = true;
        }));
    reg("show_lives", READ_GLOBAL(caption_state().show_lives),
        WRITE_GLOBAL(caption_state().show_lives = variable_bool(v.real())));
    reg("show_health", READ_GLOBAL(caption_state().show_health),
        WRITE_GLOBAL(caption_state().show_health = variable_bool(v.real())));
    reg("caption_score", READ_TEXT(caption_state().caption_score),
        WRITE_GLOBAL(caption_state().caption_score = v.str()));
    reg("caption_lives", READ_TEXT(caption_state().caption_lives),
        WRITE_GLOBAL(caption_state().caption_lives = v.str()));
    reg("caption_health", READ_TEXT(caption_state().caption_health),
        WRITE_GLOBAL(caption_state().caption_health = v.str()));
    reg("fps", READ_GLOBAL(run_state().fps), nullptr);
    reg(
        "current_time",
        [](CInstance*, int, RValue& out) {
            return read_global(out, [] {
                using namespace std::chrono;
                // steady_clock has no fixed epoch, so only the difference between two current_time
                // reads means anything.
                return double(
                    duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
            });
        },
        nullptr);
    reg("current_year", read_time_field<&std::tm::tm_year, 1900>, nullptr);
    // tm_mon counts from 0, so March (tm_mon 2) reads 3.
    reg("current_month", read_time_field<&std::tm::tm_mon, 1>, nullptr);
    reg("current_day", read_time_field<&std::tm::tm_mday, 0>, nullptr);
    // tm_wday is 0 for Sunday, so weekdays read 1 (Sunday) to 7 (Saturday).
    reg("current_weekday", read_time_field<&std::tm::tm_wday, 1>, nullptr);
    reg("current_hour", read_time_field<&std::tm::tm_hour, 0>, nullptr);
    reg("current_minute", read_time_field<&std::tm::tm_min, 0>, nullptr);
    reg("current_second", read_time_field<&std::tm::tm_sec, 0>, nullptr);
    reg(
        "event_type",
        [](CInstance*, int, RValue& out) {
            return read_global(out, [] { return double(event_context().type); });
        },
        nullptr);
    reg(
        "event_number",
        [](CInstance*, int, RValue& out) {
            return read_global(out, [] { return double(event_context().number); });
        },
        nullptr);
    reg(
        "event_object",
        [](CInstance*, int, RValue& out) {
            return read_global(out, [] { return double(event_context().object); });
        },
        nullptr);
    reg(
        "event_action",
        [](CInstance*, int, RValue& out) {
            return read_global(out, [] { return double(event_context().action); });
        },
        nullptr);
    reg(
        "error_occurred",
        [](CInstance*, int, RValue& out) {
            // The flag reads back as exactly 1 or 0.
            return read_global(out, [] { return error_occurred() ? 1.0 : 0.0; });
        },
        write_error_occurred);
    reg(
        "error_last",
        [](CInstance*, int, RValue& out) {
            out = RValue(error_last());
            return true;
        },
        write_error_last);
}

// The new count is stored before the event runs, so handlers see it. Going from 1 to 0 performs
// other-event 6, while 0 to -1 or 3 to 2 does not.
void set_lives(int32_t lives) {
    RGameState& g = game_state();
    const int32_t old = g.lives;
    g.lives = lives;
    if (old > 0 && g.lives <= 0) perform_event_all(ev_other, 6);
}

// The event fires only on crossing to 0 or below: 0.5 to 0 performs other-event 9, while -1 to 0
// does not because the old value was not above 0.
void set_health(double health) {
    RGameState& g = game_state();
    const double old = g.health;
    g.health = health;
    if (old > 0 && g.health <= 0) perform_event_all(ev_other, 9);
}
