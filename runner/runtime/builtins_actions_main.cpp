// The main actions: creating, changing and destroying instances, sprites and their look, rooms,
// alarms, time lines, sleeping, the game itself, sounds and replacing resources from files.
#include "runner/graphics/graphics_device.h"
#include "runner/loading/game_data.h"
#include "runner/resources/background_list.h"
#include "runner/resources/event_kinds.h"
#include "runner/resources/object.h"
#include "runner/resources/sound_resource.h"
#include "runner/resources/sprite_list.h"
#include "runner/runtime/action_library.h"
#include "runner/runtime/game_control.h"
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/room_drawing.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/random.h"

#include <filesystem>
#include <string>

namespace {

// Wraps an action body so it runs only with a self instance; without one the action does nothing
// and leaves the result as it was.
#define ON_SELF(body)                                                                              \
    [](HANDLER_PARAMETERS) {                                                                       \
        if (self) body                                                                             \
    }

// Appends an instance of obj at the (relative) place; the caller sets it up before its create
// event runs. Null, after reporting, when obj names no object.
CInstance* append_for_action(CInstance* self, int obj, double x, double y) {
    // The check comes first, so a bad object number is reported with the number and no instance is
    // appended.
    if (!object_exists(obj)) {
        action_error("Creating instance for non-existing object: " + std::to_string(obj), false);
        return nullptr;
    }
    return instance_append(obj, relative_x(self, x), relative_y(self, y));
}

// The create event runs with the new instance as both self and other, right after it is appended.
void create_object(CInstance* self, int obj, double x, double y) {
    if (CInstance* inst = append_for_action(self, obj, x, y))
        perform_event(inst, inst, ev_create, 0);
}

void create_random(CInstance* self, const RValue* args) {
    int objects[4];
    // any records whether one of the four object arguments exists; without it the retry loop below
    // would never end.
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        objects[i] = int_arg(args, i);
        any = any || object_exists(objects[i]);
    }
    if (!any) return;
    int pick = 0;
    // Each round draws one of the four slots and retries until it names an existing object: with
    // only slots 0 and 3 naming objects, draws of 1 or 2 repeat.
    do
        pick = objects[random_draw_integer(4)];
    while (!object_exists(pick));
    // Arguments 4 and 5 are the place of the new instance.
    create_object(self, pick, real_arg(args, 4), real_arg(args, 5));
}

// The sprite with the existence check of instance_sprite; false when it was refused.
bool set_sprite_checked(CInstance* self, CInstance* other, const RValue& sprite) {
    static BuiltinCall instance_sprite("instance_sprite");
    // A missing sprite goes to instance_sprite only so that it reports the error; the instance is
    // left unchanged.
    if (!sprite_exists(int_arg(&sprite, 0))) {
        instance_sprite(self, other, {sprite}); // reports the missing sprite
        return false;
    }
    // Callers reach here through ON_SELF, so self is not null.
    self->set_sprite(int_arg(&sprite, 0));
    return true;
}

// request is one of the room requests; every room action passes 0 as the index of its transition
// argument.
void go_to_room(const RValue* args, int transition_arg, void (*request)()) {
    // The transition kind is stored before the request is made.
    game_state().transition_kind = int_arg(args, transition_arg);
    request();
}

void set_alarm(CInstance& self, int steps, int alarm) {
    const int current = self.get_alarm(alarm);
    // A relative action adds to the alarm only while it is 0 or more: 10 plus 5 steps gives 15,
    // while a negative alarm is replaced by the 5.
    self.set_alarm(alarm, action_relative() && current >= 0 ? current + steps : steps);
}

// The replacing actions keep every setting of the resource and take only the new images or
// sound; they refuse a missing resource or file before touching anything.
bool replace_allowed(bool exists, const std::string& file) {
    // A missing resource is refused first, so the file is not examined for it.
    if (!exists) {
        action_error("Trying to replace non-existing resource.", false);
        return false;
    }
    // The error_code overload keeps a bad path from throwing; a directory or a missing file fails
    // the same way.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        action_error("File does not exist.", false);
        return false;
    }
    return true;
}

void replace_sprite(CInstance* self, CInstance* other, const RValue* args) {
    static BuiltinCall replace("sprite_replace");
    const CSprite* s = sprite_get(int_arg(args, 0));
    // Nothing is touched until both the sprite and the file are found.
    if (!replace_allowed(s != nullptr, file_arg(args, 1))) return;
    // Argument 2 goes through as given; the precise, transparent, smooth, preload and origin
    // values are the sprite's current ones.
    replace(self, other,
            {args[0], RValue(file_arg(args, 1)), args[2], RValue(s->m_precise ? 1.0 : 0.0),
             RValue(s->m_transparent ? 1.0 : 0.0), RValue(s->m_smooth ? 1.0 : 0.0),
             RValue(s->m_preload ? 1.0 : 0.0), RValue(double(s->m_xorigin)),
             RValue(double(s->m_yorigin))});
}

void replace_background(CInstance* self, CInstance* other, const RValue* args) {
    static BuiltinCall replace("background_replace");
    const CBackground* b = background_get(int_arg(args, 0));
    if (!replace_allowed(b != nullptr, file_arg(args, 1))) return;
    // Transparent, smooth and preload come from the current background.
    replace(self, other,
            {args[0], RValue(file_arg(args, 1)), RValue(b->m_transparent ? 1.0 : 0.0),
             RValue(b->m_smooth ? 1.0 : 0.0), RValue(b->m_preload ? 1.0 : 0.0)});
}

void replace_sound(const RValue* args) {
    CSound* s = sound_get(int_arg(args, 0));
    if (!replace_allowed(s != nullptr, file_arg(args, 1))) return;
    // The sound is reloaded in place, keeping its kind and preload setting.
    s->load_from_file(file_arg(args, 1), s->kind, s->preload);
}

void play_sound(const RValue* args) {
    // Argument 1 chooses looping over a single play.
    static BuiltinCall play("sound_play"), loop("sound_loop");
    if (!sound_exists(int_arg(args, 0)))
        return action_error("Trying to play non-existing sound.", false);
    (bool_arg(args, 1) ? loop : play)(nullptr, nullptr, {args[0]});
}

void stop_sound(const RValue* args) {
    static BuiltinCall stop("sound_stop");
    // As in play_sound, a missing sound is reported and nothing is stopped.
    if (!sound_exists(int_arg(args, 0)))
        return action_error("Trying to stop non-existing sound.", false);
    stop(nullptr, nullptr, {args[0]});
}

const RFunctionEntry kMainActions[] = {
    {"action_create_object",
     [](HANDLER_PARAMETERS) {
         create_object(self, int_arg(args, 0), real_arg(args, 1), real_arg(args, 2));
     },
     3},
    {"action_create_object_motion",
     [](HANDLER_PARAMETERS) {
         // append_for_action leaves the create event to this handler.
         CInstance* inst =
             append_for_action(self, int_arg(args, 0), real_arg(args, 1), real_arg(args, 2));
         // An unknown object has already been reported by append_for_action.
         if (!inst) return;
         // Speed and direction are set before the create event, so that event sees them and may
         // change them.
         inst->set_speed(real_arg(args, 3));
         inst->set_direction(real_arg(args, 4));
         perform_event(inst, inst, ev_create, 0);
     },
     5},
    {"action_create_object_random", [](HANDLER_PARAMETERS) { create_random(self, args); }, 6},
    {"action_change_object",
     [](HANDLER_PARAMETERS) {
         static BuiltinCall change("instance_change");
         // Any second argument of 1 or more passes 1, otherwise 0.
         change(self, other, {args[0], RValue(int_arg(args, 1) > 0.5 ? 1.0 : 0.0)});
     },
     2},
    {"action_kill_object", ON_SELF({ instance_destroy(self); }), 0},
    {"action_kill_position",
     [](HANDLER_PARAMETERS) {
         static BuiltinCall destroy("position_destroy");
         // The place is relative and goes to position_destroy with self and other.
         destroy(self, other,
                 {RValue(relative_x(self, real_arg(args, 0))),
                  RValue(relative_y(self, real_arg(args, 1)))});
     },
     2},
    {"action_set_sprite", ON_SELF({
         if (!set_sprite_checked(self, other, args[0]) || real_arg(args, 1) <= 0) return;
         self->set_xscale(real_arg(args, 1));
         self->set_yscale(real_arg(args, 1));
     }),
     2},
    {"action_sprite_set", ON_SELF({
         if (!set_sprite_checked(self, other, args[0])) return;
         if (real_arg(args, 1) >= 0) self->m_image_index = real_arg(args, 1);
         self->m_image_speed = real_arg(args, 2);
     }),
     3},
    {"action_sprite_transform", ON_SELF({
         const int mirror = int_arg(args, 3);
         self->set_xscale(real_arg(args, 0));
         self->set_yscale(real_arg(args, 1));
         self->set_angle(real_arg(args, 2));
         if (mirror == 1 || mirror == 3) self->set_xscale(-self->m_image_xscale);
         if (mirror == 2 || mirror == 3) self->set_yscale(-self->m_image_yscale);
     }),
     4},
    {"action_sprite_color", ON_SELF({
         self->m_image_blend = int_arg(args, 0);
         self->m_image_alpha = real_arg(args, 1);
     }),
     2},
    {"action_another_room",
     [](HANDLER_PARAMETERS) {
         // The transition kind is set before the room is requested, as go_to_room does for the
         // other room actions.
         game_state().transition_kind = int_arg(args, 1);
         request_room(int_arg(args, 0));
     },
     2},
    {"action_current_room",
     [](HANDLER_PARAMETERS) { go_to_room(args, 0, [] { request_room(game_state().room_index); }); },
     1},
    {"action_previous_room", [](HANDLER_PARAMETERS) { go_to_room(args, 0, request_room_previous); },
     1},
    {"action_next_room", [](HANDLER_PARAMETERS) { go_to_room(args, 0, request_room_next); }, 1},
    {"action_if_previous_room",
     [](HANDLER_PARAMETERS) { set_bool(result, game_state().room_index != first_room()); }, 0},
    {"action_if_next_room",
     [](HANDLER_PARAMETERS) { set_bool(result, game_state().room_index != last_room()); }, 0},
    {"action_set_alarm", ON_SELF({ set_alarm(*self, int_arg(args, 0), int_arg(args, 1)); }), 2},
    {"action_sleep",
     [](HANDLER_PARAMETERS) {
         static BuiltinCall sleep("sleep");
         // With argument 1 true, draw_room, end_scene_and_present and begin_scene run in that
         // order, so the shown frame holds the current room and drawing after the sleep has a
         // scene open.
         if (bool_arg(args, 1)) {
             draw_room();
             end_scene_and_present();
             begin_scene();
         }
         // Argument 0 goes to the sleep built-in unchanged.
         sleep(self, other, {args[0]});
     },
     2},
    {"action_set_timeline", ON_SELF({
         self->m_timeline_index = int_arg(args, 0);
         self->m_timeline_position = int_arg(args, 1);
     }),
     2},
    {"action_set_timeline_position", ON_SELF({
         self->m_timeline_position =
             relative_value(self->m_timeline_position, double(int_arg(args, 0)));
     }),
     1},
    ACTION_FORWARD("action_end_game", "game_end", 0),
    ACTION_FORWARD("action_restart_game", "game_restart", 0),
    ACTION_FORWARD("action_save_game", "game_save", 1),
    ACTION_FORWARD("action_load_game", "game_load", 1),
    {"action_replace_sprite", [](HANDLER_PARAMETERS) { replace_sprite(self, other, args); }, 3},
    {"action_replace_background", [](HANDLER_PARAMETERS) { replace_background(self, other, args); },
     2},
    {"action_replace_sound", [](HANDLER_PARAMETERS) { replace_sound(args); }, 2},
    {"action_sound", [](HANDLER_PARAMETERS) { play_sound(args); }, 2},
    {"action_end_sound", [](HANDLER_PARAMETERS) { stop_sound(args); }, 1},
    ACTION_FORWARD("action_if_sound", "sound_isplaying", 1),
    ACTION_FORWARD("action_execute_script", "script_execute", 6),
    ACTION_FORWARD("action_inherited", "event_inherited", 0),
    ACTION_FORWARD("action_snapshot", "screen_save", 1),
    ACTION_FORWARD("action_cd_play", "cd_play", 2),
    ACTION_FORWARD("action_cd_stop", "cd_stop", 0),
    ACTION_FORWARD("action_cd_pause", "cd_pause", 0),
    ACTION_FORWARD("action_cd_resume", "cd_resume", 0),
    ACTION_FORWARD("action_cd_present", "cd_present", 0),
    ACTION_FORWARD("action_cd_playing", "cd_playing", 0),
};

} // namespace

void register_main_actions() {
    register_functions(kMainActions);
}
