#pragma once
// Event kinds and numbers as the whole runtime uses them, and their display names in error
// reports ("Alarm Event for alarm 3", "Keyboard Event for <Left> Key").
#include "runner/resources/action.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class CStream;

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

// The actions of an event in order. A deque: adding an action never moves the others, so a
// list that adds to itself while it runs (object_event_add) goes on reading live actions.
using CActionList = std::deque<CAction>;

// The actions one object performs for one event. It counts as present only when it holds at
// least one action: an empty event (a gap filler or a cleared one) behaves as a missing one.
struct CEvent {
    CActionList actions;

    bool present() const { return !actions.empty(); }
};

// Version of the stored event record; an event of any other version stays empty.
constexpr int32_t kEventVersion = 400;

// The stored event record: version, action count, actions. Reading an event of another version
// leaves it empty and reads nothing more of it.
void read_event(CStream& stream, CEvent& event);
void write_event(CStream& stream, const CEvent& event);

// Scripts may delete or clear the very object, event or time-line moment whose actions are
// running (object_delete, object_event_clear, timeline_moment_clear...). Every running action
// list holds an RActionListRun; storage such a change takes away is handed to
// free_when_no_actions_run and freed when the last running list ends (at once when none runs).
class RActionListRun {
  public:
    RActionListRun();
    ~RActionListRun();
    RActionListRun(const RActionListRun&) = delete;
    RActionListRun& operator=(const RActionListRun&) = delete;
};
void free_when_no_actions_run(std::shared_ptr<void> storage);

// The display name of an event, built from its kind and number.
std::string event_name(int kind, int number);
// Names of key codes in keyboard events ("<Left>", "A-key", "F1", "<unknown>").
std::string key_name(int code);
