#include "runner/runtime/step_loop.h"

#include "runner/graphics/graphics_device.h"
#include "runner/loading/game_data.h"
#include "runner/loading/program.h"
#include "runner/loading/settings.h"
#include "runner/platform/clock.h"
#include "runner/platform/window.h"
#include "runner/resources/event_kinds.h"
#include "runner/resources/sprite_list.h"
#include "runner/resources/time_line.h"
#include "runner/runtime/frame_times.h"
#include "runner/runtime/game_control.h"
#include "runner/runtime/input.h"
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/room_drawing.h"
#include "runner/runtime/saved_games.h"
#include "runner/runtime/stall_watchdog.h"
#include "runner/script/executor.h"
#include "runner/script/value.h"
#include "runner/sound/sound_system.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Numbers of other events the step performs.
constexpr int kAnimationEndEvent = 7, kPathEndEvent = 8;
constexpr int kKeyF1 = 112, kKeyEscape = 27, kKeyF4 = 115, kKeyF5 = 116, kKeyF6 = 117, kKeyF9 = 120;

// Wiring of headless runs, set once from the command line; not state of a game.
void (*g_last_frame_hook)() = nullptr;
void (*g_before_step_hook)(int64_t) = nullptr;
int64_t g_step_limit = -1; // the game ends after this many steps (-1: never)

// Function keys, each only when its setting is on; the first that applies is handled.
void function_keys() {
    const RSettings& s = settings();
    int32_t& key = input_state().keyboard_lastkey;
    const RStepHooks& h = step_hooks();
    if (s.key_f1_information && key == kKeyF1) {
        key = 0;
        if (h.show_game_information) h.show_game_information();
        if (h.clear_input) h.clear_input();
    } else if (s.key_escape_ends && key == kKeyEscape) {
        key = 0;
        pending_command() = kCommandEnd;
    } else if (s.key_f4_full_screen && key == kKeyF4) {
        key = 0;
        if (h.toggle_full_screen) h.toggle_full_screen();
    } else if (s.key_f5_f6_save_load && key == kKeyF5) {
        key = 0;
        save_game(quick_save_name());
    } else if (s.key_f5_f6_save_load && key == kKeyF6) {
        key = 0;
        load_game(quick_save_name());
    } else if (s.key_f9_screenshot && key == kKeyF9) {
        key = 0;
        for (int n = 100;; ++n) {
            const std::string name = "screenshot" + std::to_string(n) + ".bmp";
            if (std::filesystem::exists(name)) continue;
            read_whole_region().save_bmp(name);
            break;
        }
    }
}

// Step events (begin, normal, end) for the objects of the event's list, each instance of
// each object's own list that is not destroyed.
void step_event(int number) {
    perform_for_event_list(ev_step, number);
}

void time_lines() {
    auto& active = instance_lists().active;
    const size_t count = active.size();
    for (size_t k = 0; k < count && k < active.size(); ++k) {
        CInstance* inst = active[k];
        if (inst->m_destroyed) continue;
        CTimeLine* line = timeline_get(inst->m_timeline_index);
        if (!line) continue;
        const int first = line->first_moment_from(inst->m_timeline_position);
        inst->m_timeline_position += inst->m_timeline_speed;
        const int last = line->first_moment_from(inst->m_timeline_position);
        const int timeline = inst->m_timeline_index;
        for (int i = first; i < last; ++i) {
            perform_timeline_moment(inst, inst, timeline, i);
            if (command_pending()) return;
        }
    }
}

void alarms() {
    for (int a = 0; a < kAlarmCount; ++a) {
        // An alarm counts down only in instances whose object has its event.
        auto rings = [a](CInstance& inst) {
            return inst.m_alarm[a] >= 0 && --inst.m_alarm[a] == 0;
        };
        if (perform_for_event_list(ev_alarm, a, rings)) return;
    }
}

void motion() {
    auto& active = instance_lists().active;
    const size_t count = active.size();
    const RStepHooks& h = step_hooks();
    for (size_t k = 0; k < count && k < active.size(); ++k) {
        CInstance* inst = active[k];
        if (inst->m_friction != 0 && inst->m_speed != 0) {
            double speed = inst->m_speed;
            double slowed = speed > 0 ? speed - inst->m_friction : speed + inst->m_friction;
            if ((speed > 0 && slowed < 0) || (speed < 0 && slowed > 0)) slowed = 0;
            inst->set_speed(slowed);
        }
        if (inst->m_gravity != 0) inst->add_motion(inst->m_gravity, inst->m_gravity_direction);
        // Most instances follow no path: no call into the path stage for them.
        if (inst->m_path_index >= 0 && h.advance_path && h.advance_path(inst))
            perform_event(inst, inst, ev_other, kPathEndEvent);
        inst->set_position(inst->m_x + inst->m_hspeed, inst->m_y + inst->m_vspeed);
    }
}

void animation() {
    // Without an object that has the event, no instance looks it up at the end of its animation
    // (a single-image sprite ends its animation every step); nothing else runs game code here.
    const bool end_events = !event_objects(ev_other, kAnimationEndEvent).empty();
    auto& active = instance_lists().active;
    const size_t count = active.size();
    for (size_t k = 0; k < count && k < active.size(); ++k) {
        CInstance* inst = active[k];
        inst->m_image_index += inst->m_image_speed;
        const CSprite* sprite = sprite_get(inst->m_sprite_index);
        const int number = sprite ? sprite->count() : 0;
        if (std::floor(inst->m_image_index) >= number) {
            inst->m_image_index -= number;
            if (end_events) perform_event(inst, inst, ev_other, kAnimationEndEvent);
        }
    }
}

void call(void (*hook)()) {
    if (hook) hook();
}

void process_messages() {
    platform::process_messages();
}

void show_frame() {
    end_scene_and_present();
    begin_scene();
}

} // namespace

RStepHooks& step_hooks() {
    static RStepHooks h;
    return h;
}

void deliver_window_event(const platform::Event& event) {
    if (step_hooks().input_event) step_hooks().input_event(event);
    // The system asks the program to end (a signal): the game ends as by game_end().
    if (event.kind == platform::EventKind::quit) pending_command() = kCommandEnd;
    if (event.kind == platform::EventKind::focus_lost) run_state().inactive = true;
    if (event.kind == platform::EventKind::focus_gained) run_state().inactive = false;
}

void set_last_frame_hook(void (*hook)()) {
    g_last_frame_hook = hook;
}

void set_before_step_hook(void (*hook)(int64_t)) {
    g_before_step_hook = hook;
}

void set_step_limit(int64_t steps) {
    g_step_limit = steps;
}

void step() {
    // A quit signal that arrived while no code ran ends the game as game_end() does; the
    // request is taken back so the game-end events can still run.
    if (game_stop_requested()) {
        clear_game_stop();
        pending_command() = kCommandEnd;
        return;
    }
    const RStepHooks& h = step_hooks();
    if (h.step_suspended && h.step_suspended()) return;
    RRunState& run = run_state();
    ++run.steps;
    call(h.service_network);

    function_keys();
    for (CInstance* inst : instance_lists().active) {
        inst->m_xprevious = inst->m_x;
        inst->m_yprevious = inst->m_y;
        inst->set_path_positionprevious(std::clamp(inst->m_path_position, 0.0, 1.0));
    }
    step_event(ev_step_begin);
    if (command_pending()) return;
    time_lines();
    if (command_pending()) return;
    alarms();
    if (command_pending()) return;
    call(h.keyboard_events);
    if (command_pending()) return;
    call(h.joystick_events);
    if (command_pending()) return;
    call(h.mouse_events);
    if (command_pending()) return;
    step_event(ev_step_normal);
    if (command_pending()) return;
    motion();
    call(h.outside_events);
    if (command_pending()) return;
    call(h.collision_events);
    if (command_pending()) return;
    step_event(ev_step_end);
    if (command_pending()) return;
    call(h.update_particles);
    purge_destroyed();
    frame_times_mark(FramePart::logic);
    if (render_state().automatic_draw) draw_room();
    frame_times_mark(FramePart::draw);
    scroll_backgrounds();
    animation();
    ++run.cursor_counter;
    call(h.after_step);
    call(h.clear_step_input);
}

bool execute_pending_command() {
    const int32_t command = pending_command();
    switch (command) {
    case kNoPendingCommand:
        return true;
    case kCommandEnd:
    case kCommandAbort:
        run_state().running = false;
        return false;
    case kCommandLoad:
        pending_command() = kNoPendingCommand;
        call(step_hooks().clear_input);
        load_game(game_state().load_file);
        return true;
    case kCommandRestart:
        game_restart();
        return true;
    default:
        room_goto(command);
        return true;
    }
}

// A turn of the loop, counted whether or not the game is frozen; scripted input of this turn
// arrives before its step.
namespace {
void begin_turn() {
    RRunState& run = run_state();
    ++run.frames;
    if (g_before_step_hook) g_before_step_hook(run.frames);
}
} // namespace

void run_game_loop() {
    // Watches the game start too: its create events can be stuck as well as any step.
    StallWatchdog watchdog(StallWatchdog::policy_for(headless(), g_step_limit >= 0));
    RRunState& run = run_state();
    if (!run.running) {
        run.running = true;
        game_start();
    }
    run.running = true;
    run.paused = false;
    if (!execute_pending_command()) run.running = false;

    platform::clock_reset();
    int64_t frame_start = platform::clock_read();
    int64_t second_mark = frame_start;
    int frames = 0;
    run.fps = 0;
    process_messages();
    while (run.running && !run.paused) {
        try {
            begin_turn();
            // A game that freezes when inactive neither steps nor draws while the window has
            // no focus; the loop goes on waiting and taking messages until the focus is back.
            const bool frozen = settings().freeze_when_inactive && run.inactive;
            if (!frozen) step();
            watchdog.step_done();
            if (g_step_limit >= 0 && run.frames >= g_step_limit && !command_pending()) {
                if (g_last_frame_hook) g_last_frame_hook();
                pending_command() = kCommandEnd;
            }
            int64_t now = platform::clock_read();
            if (now < frame_start) frame_start = now;
            CRoom* room = running_room();
            if (room && room->m_speed < 1) room->m_speed = 1;
            const int64_t frame_time = 1000000 / (room ? room->m_speed : 30);
            const int64_t delay = std::clamp<int64_t>(frame_time - (now - frame_start), 0, 1000000);
            platform::clock_wait(delay);
            // Sound moves on by the time of the whole frame (the loopback device renders it).
            sound_step(now + delay - frame_start);
            frame_start = now + delay;
            if (frame_start < second_mark) second_mark = frame_start;
            if (frame_start / 1000000 > second_mark / 1000000) {
                run.fps = frames;
                frames = 0;
                second_mark = frame_start;
            }
            ++frames;
            if (!frozen && !command_pending() && render_state().automatic_draw) {
                frame_times_mark(FramePart::logic);
                show_frame();
                frame_times_mark(FramePart::present);
                frame_times_frame_end(g_step_limit >= 0 && run.steps + 1 >= g_step_limit);
            }
            if (!execute_pending_command()) break;
            process_messages();
        } catch (...) {
            // A failing pass is dropped; the game goes on with the next one.
        }
    }
    if (!run.running) game_end();
}

void stop_game() {
    RRunState& run = run_state();
    if (run.paused) game_end();
    run.running = false;
    run.paused = false;
}

void single_step() {
    process_messages();
    begin_turn();
    step();
    if (!command_pending() && render_state().automatic_draw) show_frame();
    if (!execute_pending_command()) stop_game();
    process_messages();
}
