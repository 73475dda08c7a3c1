// The instance_*, event_*, motion_*, move_*, path_start/path_end and mp_linear_* functions of
// the language.
#include "runner/resources/object.h"
#include "runner/resources/sprite_list.h"
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/motion.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/variables.h"

#include <cmath>
#include <string>

namespace {

// Lambda with the handler signature. The argument count is unnamed because these handlers index
// args directly.
#define GAME_HANDLER [](CInstance * self, CInstance * other, int, RValue& result, RValue* args)

// Rounds to the nearest integer in the current rounding mode. Under the default mode 2.5 gives 2
// and 3.5 gives 4.
int int_arg(const RValue* args, int i) {
    return static_cast<int>(std::nearbyint(args[i].real()));
}
// Any value from 0.5 up is true. So 0.4 is false and 0.5 is true.
bool flag_arg(const RValue* args, int i) {
    return args[i].real() >= 0.5;
}

// Calls fn for every live instance a script number names: self, other, all, an instance id or
// the family of an object. The count is taken at the start.
template <class Fn> void for_each_target(CInstance* self, CInstance* other, int target, Fn fn) {
    // n is the size when the walk starts, and the second bound guards against the list shrinking.
    // Destroyed instances are skipped, and fn returning false ends the walk.
    auto each = [&](const std::vector<CInstance*>& list) {
        size_t n = list.size();
        for (size_t i = 0; i < n && i < list.size(); ++i)
            if (!list[i]->m_destroyed && !fn(list[i])) return;
    };
    // Self and other count only when present and not destroyed. kTargetAll walks the active list.
    // An instance id is looked up by find_instance. Any other non-negative number walks the family
    // of that object. Other negative numbers visit nothing.
    if (target == kTargetSelf) {
        if (self && !self->m_destroyed) fn(self);
    } else if (target == kTargetOther) {
        if (other && !other->m_destroyed) fn(other);
    } else if (target == kTargetAll) {
        each(instance_lists().active);
    } else if (target >= kFirstInstanceId) {
        if (CInstance* inst = find_instance(target, true)) fn(inst);
    } else if (target >= 0) {
        each(instance_lists().family_of(target));
    }
}

double id_or_noone(const CInstance* inst) {
    return inst ? inst->m_id : kTargetNoone;
}

// instance_change of one instance: the new one takes the caller's state and id, then the
// settings of the new object; the caller is marked destroyed.
void change_instance(CInstance* self, int object, bool events) {
    // The object is checked even before self. A bad object reports an error whether or not there
    // is an instance.
    if (!object_exists(object)) {
        action_error("Asking to change into non-existing object: " + std::to_string(object), false);
        return;
    }
    if (!self || self->m_destroyed) return;
    // The destroy event runs on the old instance before the new one exists. The create event runs
    // only after the copy is complete.
    if (events) perform_event(self, self, ev_destroy, 0);
    CInstance* changed = instance_append(object, self->m_x, self->m_y);
    // copy_from brings over the caller's state, including its id and destroyed flag. The flag is
    // then cleared so the new instance lives on.
    changed->copy_from(*self);
    changed->m_destroyed = false;
    changed->set_object(object); // the lists already hold it under the new object
    // Only marked here. The old instance is not removed from the lists by this function.
    self->m_destroyed = true;
    if (events) perform_event(changed, changed, ev_create, 0);
}

// Outside the rectangle (edges included): by the bounding box for an instance with a sprite
// or a mask, by its position otherwise.
bool outside(const CInstance* i, double left, double top, double width, double height) {
    // The edges belong to the rectangle. With left 0 and width 100, x 100 is inside and x 100.5 is
    // outside.
    double right = left + width, bottom = top + height;
    // With a sprite or a mask, the instance is outside only when its whole box misses the
    // rectangle. Otherwise only the position point counts.
    if (i->m_sprite_index >= 0 || i->m_mask_index >= 0)
        return i->m_bbox_right < left || i->m_bbox_left > right || i->m_bbox_bottom < top ||
               i->m_bbox_top > bottom;
    return i->m_x < left || i->m_x > right || i->m_y < top || i->m_y > bottom;
}

// Only sets the flags. The caller applies them, and notme then clears self's flag again.
void deactivate_all(CInstance* self, bool notme) {
    for (CInstance* i : instance_lists().active)
        i->m_deactivate = true;
    if (notme && self) self->m_deactivate = false;
}

void deactivate_object(CInstance* self, CInstance* other, int target) {
    auto flag = [](CInstance* i) {
        i->m_deactivate = true;
        return true;
    };
    // Self and other are flagged without checking whether they are active or destroyed.
    if (target == kTargetSelf || target == kTargetOther) {
        CInstance* i = target == kTargetSelf ? self : other;
        if (i) i->m_deactivate = true;
    } else if (target == kTargetAll) {
        for (CInstance* i : instance_lists().active)
            flag(i);
    } else if (target >= kFirstInstanceId) {
        // An id is found by scanning the active list rather than through find_instance, so an
        // inactive instance is not touched.
        for (CInstance* i : instance_lists().active)
            if (i->m_id == target) flag(i);
    } else {
        for (CInstance* i : instance_lists().family_of(target))
            flag(i);
    }
    // The flags take effect only through apply_deactivation, so each path above must reach this
    // call.
    apply_deactivation();
}

void activate_object(CInstance* self, CInstance* other, int target) {
    // Only inactive instances are tested. Self and other match by pointer, and an object number
    // matches its own instances and those of its descendants.
    for (CInstance* i : instance_lists().inactive) {
        bool match =
            target == kTargetAll || (target >= kFirstInstanceId && i->m_id == target) ||
            (target == kTargetSelf && i == self) || (target == kTargetOther && i == other) ||
            (target >= 0 && target < kFirstInstanceId &&
             (i->m_object_index == target || object_is_ancestor(i->m_object_index, target)));
        if (match) i->m_deactivate = false;
    }
    // As with deactivation, the cleared flags take effect only here.
    apply_deactivation();
}

void event_inherited(CInstance* self, CInstance* other) {
    // Runs the parent object's handler for the event now running, with the same type, number, self
    // and other. A time line event looks up object -1 instead of the context's object.
    const REventContext c = event_context();
    CObject* obj = object_get(c.type == kTimeLineEventType ? -1 : c.object);
    // Nothing runs when the object is not found or has no existing parent.
    if (!obj || !object_exists(obj->m_parent)) return;
    perform_event(self, other, obj->m_parent, c.type, c.number);
}

// instance_copy saves the new instance's id before copy_from and restores it afterwards, so the
// copy keeps its own id. The region actions flag instances whose outside() differs from the inside
// flag: with inside true they flag instances inside the rectangle, and with it false, those
// outside. Only the deactivating form takes a sixth, notme argument. event_user n runs other event
// 10 + n.
const RFunctionEntry kGameFunctions[] = {
    {"instance_create", GAME_HANDLER{result = RValue(id_or_noone(instance_create(
                                         args[0].real(), args[1].real(), int_arg(args, 2))));
} // namespace
, 3
}
, {"instance_copy", GAME_HANDLER{if (!self) return;
CInstance* copy = instance_append(self->m_object_index, self->m_x, self->m_y);
int id = copy->m_id;
copy->copy_from(*self);
copy->m_id = id;
copy->m_destroyed = false;
if (flag_arg(args, 0)) perform_event(copy, copy, ev_create, 0);
result = RValue(double(id));
}
, 1
}
, {"instance_change", GAME_HANDLER{change_instance(self, int_arg(args, 0), flag_arg(args, 1));
}
, 2
}
, {"instance_destroy", GAME_HANDLER{instance_destroy(self);
}
, 0
}
, {"instance_sprite", GAME_HANDLER{int sprite = int_arg(args, 0);
if (!sprite_exists(sprite))
    return action_error("Setting instance to non-existing sprite: " + std::to_string(sprite),
                        false);
if (self) self->set_sprite(sprite);
}
, 1
}
, {"instance_exists", GAME_HANDLER{bool found = false;
for_each_target(self, other, int_arg(args, 0), [&](CInstance*) {
    // Returning false stops at the first live match.
    found = true;
    return false;
});
result = RValue(found ? 1.0 : 0.0);
}
, 1
}
, {"instance_number", GAME_HANDLER{int count = 0;
for_each_target(self, other, int_arg(args, 0), [&](CInstance*) {
    // Returning true keeps the walk going, so every live match is counted.
    ++count;
    return true;
});
result = RValue(double(count));
}
, 1
}
, {"instance_find", GAME_HANDLER{int n = int_arg(args, 1);
CInstance* found = nullptr;
for_each_target(self, other, int_arg(args, 0), [&](CInstance* i) {
    // n counts down, so n 0 takes the first match and n 2 the third: the third visit sees n 0,
    // records the instance and returns false to stop. A negative n stops at the first visit
    // without a match, giving kTargetNoone.
    if (n-- == 0) found = i;
    return n >= 0;
});
result = RValue(id_or_noone(found));
}
, 2
}
, {"instance_deactivate_all", GAME_HANDLER{deactivate_all(self, flag_arg(args, 0));
apply_deactivation();
}
, 1
}
, {"instance_deactivate_object", GAME_HANDLER{deactivate_object(self, other, int_arg(args, 0));
}
, 1
}
, {"instance_deactivate_region", GAME_HANDLER{bool inside = flag_arg(args, 4);
for (CInstance* i : instance_lists().active)
    if (outside(i, args[0].real(), args[1].real(), args[2].real(), args[3].real()) != inside)
        i->m_deactivate = true;
if (flag_arg(args, 5) && self) self->m_deactivate = false;
apply_deactivation();
}
, 6
}
, {"instance_activate_all", GAME_HANDLER{for (CInstance * i
                                              : instance_lists().inactive) i->m_deactivate = false;
apply_deactivation();
}
, 0
}
, {"instance_activate_object", GAME_HANDLER{activate_object(self, other, int_arg(args, 0));
}
, 1
}
, {"instance_activate_region", GAME_HANDLER{bool inside = flag_arg(args, 4);
for (CInstance* i : instance_lists().inactive)
    if (outside(i, args[0].real(), args[1].real(), args[2].real(), args[3].real()) != inside)
        i->m_deactivate = false;
apply_deactivation();
}
, 5
}
, {"event_perform", GAME_HANDLER{perform_event(self, other, int_arg(args, 0), int_arg(args, 1));
}
, 2
}
, {"event_perform_object",
   GAME_HANDLER{perform_event(self, other, int_arg(args, 0), int_arg(args, 1), int_arg(args, 2));
}
, 3
}
, {"event_user", GAME_HANDLER{perform_event(self, other, ev_other, 10 + int_arg(args, 0));
}
, 1
}
, {"event_inherited", GAME_HANDLER{event_inherited(self, other);
}
, 0
}
,
}
;

// The motion functions act on self; code run without an instance moves nothing.
#define MOTION_HANDLER(body)                                                                       \
    [](CInstance* self, CInstance*, int, RValue& result, RValue* args) {                           \
        (void)result, (void)args;                                                                  \
        if (self) body                                                                             \
    }

// Turns the motion functions' boolean answers into the 1 or 0 returned to scripts.
double as_real(bool b) {
    return b ? 1 : 0;
}
// Read as is, with no rounding, unlike int_arg.
double real_arg(const RValue* args, int i) {
    return args[i].real();
}
// A free test that checks against one object, whose number is rounded through int_arg.
RFreeTest object_test(const RValue* args, int i) {
    return {RFreeTest::object, int_arg(args, i)};
}

// motion_add takes direction and then speed, but add_motion receives them as speed and then
// direction. move_contact moves into contact when the solid free test passes at the current
// position, and moves out otherwise. Either way it passes -1 as the second argument. move_bounce
// uses the solid test, like move_bounce_solid. The _object planners test against the given object
// instead of solid or all.
const RFunctionEntry kMotionFunctions[] = {
    {"motion_set", MOTION_HANDLER({
         self->set_direction(real_arg(args, 0));
         self->set_speed(real_arg(args, 1));
     }),
     2},
    {"motion_add", MOTION_HANDLER({ self->add_motion(real_arg(args, 1), real_arg(args, 0)); }), 2},
    {"move_towards_point", MOTION_HANDLER({
         move_towards_point(*self, real_arg(args, 0), real_arg(args, 1), real_arg(args, 2));
     }),
     3},
    {"move_random", MOTION_HANDLER({ move_random(*self, real_arg(args, 0), real_arg(args, 1)); }),
     2},
    {"move_snap", MOTION_HANDLER({ move_snap(*self, real_arg(args, 0), real_arg(args, 1)); }), 2},
    {"place_snapped", MOTION_HANDLER({
         result = RValue(as_real(place_snapped(*self, real_arg(args, 0), real_arg(args, 1))));
     }),
     2},
    {"move_contact_solid", MOTION_HANDLER({
         move_contact(*self, real_arg(args, 0), real_arg(args, 1), free_test_for(false));
     }),
     2},
    {"move_contact_all", MOTION_HANDLER({
         move_contact(*self, real_arg(args, 0), real_arg(args, 1), free_test_for(true));
     }),
     2},
    {"move_contact", MOTION_HANDLER({
         const RFreeTest solid = free_test_for(false);
         if (solid(*self, self->m_x, self->m_y))
             move_contact(*self, real_arg(args, 0), -1, solid);
         else
             move_outside(*self, real_arg(args, 0), -1, solid);
     }),
     1},
    {"move_outside_solid", MOTION_HANDLER({
         move_outside(*self, real_arg(args, 0), real_arg(args, 1), free_test_for(false));
     }),
     2},
    {"move_outside_all", MOTION_HANDLER({
         move_outside(*self, real_arg(args, 0), real_arg(args, 1), free_test_for(true));
     }),
     2},
    {"move_bounce_solid",
     MOTION_HANDLER({ move_bounce(*self, flag_arg(args, 0), free_test_for(false)); }), 1},
    {"move_bounce_all",
     MOTION_HANDLER({ move_bounce(*self, flag_arg(args, 0), free_test_for(true)); }), 1},
    {"move_bounce",
     MOTION_HANDLER({ move_bounce(*self, flag_arg(args, 0), free_test_for(false)); }), 1},
    {"move_wrap",
     MOTION_HANDLER({ move_wrap(*self, flag_arg(args, 0), flag_arg(args, 1), real_arg(args, 2)); }),
     3},
    {"path_start", MOTION_HANDLER({
         path_start(*self, int_arg(args, 0), real_arg(args, 1), int_arg(args, 2),
                    flag_arg(args, 3));
     }),
     4},
    {"path_end", MOTION_HANDLER({ self->m_path_index = -1; }), 0},
    {"mp_linear_step", MOTION_HANDLER({
         result =
             RValue(as_real(mp_linear_step(*self, real_arg(args, 0), real_arg(args, 1),
                                           real_arg(args, 2), free_test_for(flag_arg(args, 3)))));
     }),
     4},
    {"mp_linear_step_object", MOTION_HANDLER({
         result = RValue(as_real(mp_linear_step(*self, real_arg(args, 0), real_arg(args, 1),
                                                real_arg(args, 2), object_test(args, 3))));
     }),
     4},
    {"mp_linear_path", MOTION_HANDLER({
         result = RValue(
             as_real(mp_linear_path(*self, int_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                                    real_arg(args, 3), free_test_for(flag_arg(args, 4)))));
     }),
     5},
    {"mp_linear_path_object", MOTION_HANDLER({
         result = RValue(
             as_real(mp_linear_path(*self, int_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                                    real_arg(args, 3), object_test(args, 4))));
     }),
     5},
};

#undef MOTION_HANDLER

} // namespace

void register_game_functions() {
    // The object tree is installed before any of these functions is registered.
    install_object_tree();
    // The instance and event functions are registered before the motion functions.
    register_functions(kGameFunctions);
    register_functions(kMotionFunctions);
    // The path stage of the step moves every instance along its path.
    step_hooks().advance_path = [](CInstance* inst) { return path_advance(*inst); };
}
