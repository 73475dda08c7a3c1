/*
 * Turns event kinds and numbers into display names for error reports, reads and writes the stored
 * event record, and keeps storage alive while action lists run. event_name picks a text for each
 * kind; for numbered kinds it asks key_name, mouse_name, other_name, step_name or object_name for
 * the number's part. RActionListRun and free_when_no_actions_run share two things in
 * resources_state: the count of running lists and the storage waiting to be freed. A run that
 * deletes its own object, event or moment hands that storage on instead of destroying it.
 */
#include "runner/resources/event_kinds.h"

#include "runner/loading/stream.h"
#include "runner/resources/object.h"
#include "runner/resources/resources_state.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Codes with fixed names. key_name searches this table before its range rules, so a listed code
// never gets a ranged name.
const std::pair<int, const char*> kKeyNames[] = {
    {0, "<no key>"},   {1, "<any key>"},  {8, "<Backspace>"}, {9, "<Tab>"},
    {13, "<Enter>"},   {16, "<Shift>"},   {17, "<Ctrl>"},     {18, "<Alt>"},
    {27, "<Escape>"},  {32, "<Space>"},   {33, "<Page Up>"},  {34, "<Page Down>"},
    {35, "<End>"},     {36, "<Home>"},    {37, "<Left>"},     {38, "<Up>"},
    {39, "<Right>"},   {40, "<Down>"},    {45, "<Insert>"},   {46, "<Delete>"},
    {106, "Keypad *"}, {107, "Keypad +"}, {109, "Keypad -"},  {110, "Keypad ."},
    {111, "Keypad /"},
};

// Mouse event numbers 0..61; nullptr marks the numbers without a name (12 and 13 included).
const char* const kMouseNames[] = {
    "Left Button",
    "Right Button",
    "Middle Button",
    "No Button",
    "Left Pressed",
    "Right Pressed",
    "Middle Pressed",
    "Left Released",
    "Right Released",
    "Middle Released",
    "Mouse Enter",
    "Mouse Leave",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Joystick 1 Left",
    "Joystick 1 Right",
    "Joystick 1 Up",
    "Joystick 1 Down",
    nullptr,
    "Joystick 1 Button 1",
    "Joystick 1 Button 2",
    "Joystick 1 Button 3",
    "Joystick 1 Button 4",
    "Joystick 1 Button 5",
    "Joystick 1 Button 6",
    "Joystick 1 Button 7",
    "Joystick 1 Button 8",
    nullptr,
    nullptr,
    "Joystick 2 Left",
    "Joystick 2 Right",
    "Joystick 2 Up",
    "Joystick 2 Down",
    nullptr,
    "Joystick 2 Button 1",
    "Joystick 2 Button 2",
    "Joystick 2 Button 3",
    "Joystick 2 Button 4",
    "Joystick 2 Button 5",
    "Joystick 2 Button 6",
    "Joystick 2 Button 7",
    "Joystick 2 Button 8",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Glob Left Button",
    "Glob Right Button",
    "Glob Middle Button",
    "Glob Left Pressed",
    "Glob Right Pressed",
    "Glob Middle Pressed",
    "Glob Left Released",
    "Glob Right Released",
    "Glob Middle Released",
    nullptr,
    "Mouse Wheel Up",
    "Mouse Wheel Down",
};
// Keeps the table at exactly 62 entries, so mouse_name's bound check covers the numbers 0..61.
static_assert(std::size(kMouseNames) == 62);

// Names of the other-event numbers 0..9, in order.
const char* const kOtherNames[] = {
    "Outside Room", "Intersect Boundary", "Game Start",    "Game End",    "Room Start",
    "Room End",     "No More Lives",      "Animation End", "End Of Path", "No More Health",
};

// Numbers outside the table, and the null gaps, give "<unknown>".
std::string mouse_name(int number) {
    if (number < 0 || number >= int(std::size(kMouseNames)) || !kMouseNames[number])
        return "<unknown>";
    return kMouseNames[number];
}

// The table covers 0..9. Ranged numbers count from the start of their range: 12 gives "User
// Defined 2", 41 gives "Outside View 1" and 57 gives "Boundary View 7". Numbers such as 26..29 or
// 31..39 give "<unknown>".
std::string other_name(int number) {
    if (number >= 0 && number < int(std::size(kOtherNames))) return kOtherNames[number];
    if (number >= 10 && number <= 25) return "User Defined " + std::to_string(number - 10);
    if (number == 30) return "Close Button";
    if (number >= 40 && number <= 47) return "Outside View " + std::to_string(number - 40);
    if (number >= 50 && number <= 57) return "Boundary View " + std::to_string(number - 50);
    return "<unknown>";
}

// The normal step adds no word of its own; begin gives "Begin Step Event".
std::string step_name(int number) {
    switch (number) {
    case ev_step_normal:
        return "";
    case ev_step_begin:
        return "Begin";
    case ev_step_end:
        return "End";
    default:
        return "<unknown>";
    }
}

} // namespace

// After the table, digits 48..57 and letters 65..90 become their character, so 65 gives "A-key".
// Codes 96..105 become "Keypad 0".."Keypad 9". Codes 112..123 become "F1".."F12", since 112 − 111
// = 1.
std::string key_name(int code) {
    for (const auto& [key, name] : kKeyNames)
        if (key == code) return name;
    if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90))
        return std::string(1, char(code)) + "-key";
    if (code >= 96 && code <= 105) return "Keypad " + std::to_string(code - 96);
    if (code >= 112 && code <= 123) return "F" + std::to_string(code - 111);
    return "<unknown>";
}

// Each kind fixes the wording and the number only fills its part. Kind 2 with number 3 gives
// "Alarm Event for alarm 3", and a collision names the object whose index is the number.
std::string event_name(int kind, int number) {
    switch (kind) {
    case ev_create:
        return "Create Event";
    case ev_destroy:
        return "Destroy Event";
    case ev_alarm:
        return "Alarm Event for alarm " + std::to_string(number);
    case ev_step:
        return step_name(number) + " Step Event";
    case ev_collision:
        return "Collision Event with object " + object_name(number);
    case ev_keyboard:
        return "Keyboard Event for " + key_name(number) + " Key";
    case ev_mouse:
        return "Mouse Event for " + mouse_name(number);
    case ev_other:
        return "Other Event: " + other_name(number);
    case ev_draw:
        return "Draw Event";
    case ev_keypress:
        return "Key Press Event for " + key_name(number) + " Key";
    case ev_keyrelease:
        return "Key Release Event for " + key_name(number) + " Key";
    default:
        return "<Unknown Event>";
    }
}

void read_event(CStream& s, CEvent& event) {
    // Cleared first, so a record of another version leaves the event empty, and present() then
    // treats it as missing.
    event.actions.clear();
    if (s.read_int() != kEventVersion) return;
    const int32_t count = s.read_int();
    // An action record takes at least its version word.
    if (count > 0 && size_t(count) > s.remaining() / 4) throw StreamError("action count");
    // A negative count reads as no actions. A count past remaining/4 has been thrown already,
    // before resize could allocate it: 40 bytes left allow at most 10 actions.
    event.actions.resize(size_t(std::max(count, 0)));
    for (CAction& action : event.actions)
        action.read(s);
}

void write_event(CStream& s, const CEvent& event) {
    // Writes the same layout read_event expects: version, count, then each action's own record.
    s.write_int(kEventVersion);
    s.write_int(int32_t(event.actions.size()));
    for (const CAction& action : event.actions)
        action.write(s);
}

RActionListRun::RActionListRun() {
    // Runs nest, so this is a count rather than a flag.
    ++resources_state().running_action_lists;
}

RActionListRun::~RActionListRun() {
    // Only the last running list to end frees anything; inner lists return here and leave the
    // pending storage alone.
    if (--resources_state().running_action_lists > 0) return;
    // Freeing may run destructors that change the list; take it out first.
    std::vector<std::shared_ptr<void>> freed;
    freed.swap(resources_state().freed_when_no_actions_run);
}

void free_when_no_actions_run(std::shared_ptr<void> storage) {
    ResourcesState& state = resources_state();
    // When no list runs, the storage is not kept. The parameter's reference goes on return, so
    // storage held only by it is freed then.
    if (state.running_action_lists > 0)
        state.freed_when_no_actions_run.push_back(std::move(storage));
}
