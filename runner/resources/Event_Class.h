#pragma once
// Event kinds and numbers as the whole runtime uses them, and their display names in error
// reports ("Alarm Event for alarm 3", "Keyboard Event for <Left> Key").
#include "runner/resources/Action_Class.h"

#include <cstdint>
#include <string>
#include <vector>

enum EventKind : int32_t {
    ev_create = 0,
    ev_destroy = 1,
    ev_alarm = 2,
    ev_step = 3,
    ev_collision = 4,
    ev_keyboard = 5,
    ev_mouse = 6,
    ev_other = 7,
    ev_draw = 8,
    ev_keypress = 9,
    ev_keyrelease = 10,
};
// Kinds 0..10; a stored object cannot hold more.
constexpr int kEventKindCount = 11;

// Numbers of the step kind; the other numbers are the constants registered with the language.
constexpr int32_t ev_step_normal = 0;
constexpr int32_t ev_step_begin = 1;
constexpr int32_t ev_step_end = 2;

// The actions one object performs for one event. It counts as present only when it holds at
// least one action: an empty event (a gap filler or a cleared one) behaves as a missing one.
struct CEvent {
    std::vector<CAction> actions;

    bool present() const { return !actions.empty(); }
};

// Version of the stored event record; an event of any other version stays empty.
constexpr int32_t kEventVersion = 400;

// The display name of an event, built from its kind and number.
std::string event_name(int kind, int number);
// Names of key codes in keyboard events ("<Left>", "A-key", "F1", "<unknown>").
std::string key_name(int code);
