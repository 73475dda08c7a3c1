// The instance_* and event_* functions of the language.
#include "runner/resources/object.h"
#include "runner/resources/sprite_list.h"
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/instance_search.h"
#include "runner/runtime/motion.h"

#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/variables.h"

#include <string>

namespace {

// Calls fn for every live instance a script number names: self, other, all, an instance id or
// the family of an object. The count is taken at the start.
template <class Fn> void for_each_target(CInstance* self, CInstance* other, int target, Fn fn) {
    auto each = [&](const std::vector<CInstance*>& list) {
        // n is fixed before the loop, so instances appended by fn are not visited. The i <
        // list.size() check also stops the loop if the list shrinks.
        size_t n = list.size();
        // Destroyed instances are skipped, and fn returning false ends the walk early.
        for (size_t i = 0; i < n && i < list.size(); ++i)
            if (!list[i]->m_destroyed && !fn(list[i])) return;
    };
    // Self and other are each called once, without consulting any list.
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

// instance_change of one instance: the new one takes the caller's state and id, then the
// settings of the new object; the caller is marked destroyed.
void change_instance(CInstance* self, int object, bool events) {
    if (!object_exists(object)) {
        action_error("Asking to change into non-existing object: " + std::to_string(object), false);
        return;
    }
    if (!self || self->m_destroyed) return;
    // The destroy event runs on the old instance before the new one is appended.
    if (events) perform_event(self, self, ev_destroy, 0);
    CInstance* changed = instance_append(object, self->m_x, self->m_y);
    // copy_from overwrites everything, including the destroyed flag the caller may carry, so the
    // flag is reset on the next line.
    changed->copy_from(*self);
    changed->m_destroyed = false;
    changed->set_object(object); // the lists already hold it under the new object
    // The caller is only flagged, and removing it is left to the code that handles m_destroyed.
    self->m_destroyed = true;
    // The create event runs on the new instance, now under the new object.
    if (events) perform_event(changed, changed, ev_create, 0);
}

// instance_copy: a new instance with the caller's state under its own new id.
double copy_instance(const CInstance& self, bool events) {
    CInstance* copy = instance_append(self.m_object_index, self.m_x, self.m_y);
    // The new id is saved because copy_from would replace it with the caller's; it is put back
    // right after.
    const int id = copy->m_id;
    copy->copy_from(self);
    copy->m_id = id;
    copy->m_destroyed = false;
    if (events) perform_event(copy, copy, ev_create, 0);
    return id;
}

// Outside the rectangle (edges included): by the bounding box for an instance with a sprite
// or a mask, by its position otherwise.
bool outside(const CInstance* i, double left, double top, double width, double height) {
    // right and bottom are inclusive, so with left 0 and width 10 a box whose right edge is 0 or
    // whose left edge is 10 still counts as inside.
    double right = left + width, bottom = top + height;
    // Either a sprite or a mask alone is enough to test by bounding box.
    if (i->m_sprite_index >= 0 || i->m_mask_index >= 0) {
        const RInstanceBox& box = i->bbox();
        return box.right < left || box.left > right || box.bottom < top || box.top > bottom;
    }
    return i->m_x < left || i->m_x > right || i->m_y < top || i->m_y > bottom;
}

// The region arguments (x, y, width, height, inside) of instance_(de)activate_region: the
// instances of `list` inside or outside the region.
template <class Fn>
void each_by_region(const std::vector<CInstance*>& list, const RValue* args, Fn fn) {
    // fn receives an instance when its outside result differs from inside. With inside true these
    // are the instances in the region; with false, those outside it. The region arguments are read
    // again for each instance.
    const bool inside = bool_arg(args, 4);
    for (CInstance* i : list)
        if (outside(i, real_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                    real_arg(args, 3)) != inside)
            fn(i);
}

void deactivate_object(CInstance* self, CInstance* other, int target) {
    auto flag = [](CInstance* i) {
        i->m_deactivate = true;
        return true;
    };
    // Self or other is flagged directly, whichever list it is in.
    if (target == kTargetSelf || target == kTargetOther) {
        CInstance* i = target == kTargetSelf ? self : other;
        if (i) i->m_deactivate = true;
    } else if (target == kTargetAll) {
        for (CInstance* i : instance_lists().active)
            flag(i);
    } else if (target >= kFirstInstanceId) {
        // Matches by id within the active list only, unlike for_each_target, which uses
        // find_instance.
        for (CInstance* i : instance_lists().active)
            if (i->m_id == target) flag(i);
    } else {
        for (CInstance* i : instance_lists().family_of(target))
            flag(i);
    }
    // Flagging only marks instances; the lists change once, in apply_deactivation, after all are
    // marked.
    apply_deactivation();
}

void activate_object(CInstance* self, CInstance* other, int target) {
    // Only inactive instances are examined. An object number matches instances of that object and
    // of any object that has it as an ancestor.
    for (CInstance* i : instance_lists().inactive) {
        bool match =
            target == kTargetAll || (target >= kFirstInstanceId && i->m_id == target) ||
            (target == kTargetSelf && i == self) || (target == kTargetOther && i == other) ||
            (target >= 0 && target < kFirstInstanceId &&
             (i->m_object_index == target || object_is_ancestor(i->m_object_index, target)));
        // Non-matching inactive instances keep their flag as it is.
        if (match) i->m_deactivate = false;
    }
    apply_deactivation();
}

void event_inherited(CInstance* self, CInstance* other) {
    // The event now running supplies the type, the number and the object whose code is executing.
    const REventContext c = event_context();
    // For a time line event, -1 is looked up instead of the context's object.
    CObject* obj = object_get(c.type == kTimeLineEventType ? -1 : c.object);
    // Nothing runs when there is no object or its parent does not exist.
    if (!obj || !object_exists(obj->m_parent)) return;
    // The same event type and number runs with the parent's code, for the same self and other.
    perform_event(self, other, obj->m_parent, c.type, c.number);
}

const RFunctionEntry kInstanceFunctions[] = {
    {"instance_create",
     [](HANDLER_PARAMETERS) {
         // The arguments are x, y and then the object number.
         result = RValue(
             id_or_noone(instance_create(real_arg(args, 0), real_arg(args, 1), int_arg(args, 2))));
     },
     3},
    {"instance_copy",
     [](HANDLER_PARAMETERS) {
         // Without self nothing is copied and result is left as it was.
         if (self) result = RValue(copy_instance(*self, bool_arg(args, 0)));
     },
     1},
    {"instance_change",
     [](HANDLER_PARAMETERS) { change_instance(self, int_arg(args, 0), bool_arg(args, 1)); }, 2},
    {"instance_destroy", [](HANDLER_PARAMETERS) { instance_destroy(self); }, 0},
    {"instance_sprite",
     [](HANDLER_PARAMETERS) {
         const int sprite = int_arg(args, 0);
         // The sprite is checked before self, so a bad sprite is reported even when no instance is
         // running the code.
         if (!sprite_exists(sprite))
             return action_error(
                 "Setting instance to non-existing sprite: " + std::to_string(sprite), false);
         if (self) self->set_sprite(sprite);
     },
     1},
    {"instance_exists",
     [](HANDLER_PARAMETERS) {
         bool found = false;
         // Returning false stops the walk at the first live match.
         for_each_target(self, other, int_arg(args, 0), [&](CInstance*) {
             found = true;
             return false;
         });
         set_bool(result, found);
     },
     1},
    {"instance_number",
     [](HANDLER_PARAMETERS) {
         int count = 0;
         for_each_target(self, other, int_arg(args, 0), [&](CInstance*) {
             ++count;
             return true;
         });
         result = RValue(double(count));
     },
     1},
    {"instance_find",
     [](HANDLER_PARAMETERS) {
         // n counts down on each live instance, and the one seen when n reaches 0 is kept, so n =
         // 2 finds the third. A negative n stops at the first instance with nothing found, as does
         // a target with fewer than n + 1 instances.
         int n = int_arg(args, 1);
         CInstance* found = nullptr;
         for_each_target(self, other, int_arg(args, 0), [&](CInstance* i) {
             if (n-- == 0) found = i;
             return n >= 0;
         });
         result = RValue(id_or_noone(found));
     },
     2},
    {"instance_deactivate_all",
     [](HANDLER_PARAMETERS) {
         // Every active instance is flagged, and then self is unflagged if argument 0 asks to keep
         // it, all before apply_deactivation moves anything.
         for (CInstance* i : instance_lists().active)
             i->m_deactivate = true;
         if (bool_arg(args, 0) && self) self->m_deactivate = false;
         apply_deactivation();
     },
     1},
    {"instance_deactivate_object",
     [](HANDLER_PARAMETERS) { deactivate_object(self, other, int_arg(args, 0)); }, 1},
    {"instance_deactivate_region",
     [](HANDLER_PARAMETERS) {
         each_by_region(instance_lists().active, args,
                        [](CInstance* i) { i->m_deactivate = true; });
         // Argument 5 says whether self stays active.
         if (bool_arg(args, 5) && self) self->m_deactivate = false;
         apply_deactivation();
     },
     6},
    {"instance_activate_all",
     [](HANDLER_PARAMETERS) {
         // Every inactive instance is unflagged, so apply_deactivation brings them all back.
         for (CInstance* i : instance_lists().inactive)
             i->m_deactivate = false;
         apply_deactivation();
     },
     0},
    {"instance_activate_object",
     [](HANDLER_PARAMETERS) { activate_object(self, other, int_arg(args, 0)); }, 1},
    {"instance_activate_region",
     [](HANDLER_PARAMETERS) {
         // Argument 4 chooses inside or outside; there is no argument to exclude self here.
         each_by_region(instance_lists().inactive, args,
                        [](CInstance* i) { i->m_deactivate = false; });
         apply_deactivation();
     },
     5},
    {"event_perform",
     [](HANDLER_PARAMETERS) { perform_event(self, other, int_arg(args, 0), int_arg(args, 1)); }, 2},
    {"event_perform_object",
     [](HANDLER_PARAMETERS) {
         perform_event(self, other, int_arg(args, 0), int_arg(args, 1), int_arg(args, 2));
     },
     3},
    {"event_user",
     [](HANDLER_PARAMETERS) { perform_event(self, other, ev_other, 10 + int_arg(args, 0)); }, 1},
    {"event_inherited", [](HANDLER_PARAMETERS) { event_inherited(self, other); }, 0},
};

} // namespace

// This one call also registers the motion functions, after the object tree is installed and the
// instance functions are registered.
void register_game_functions() {
    install_object_tree();
    register_functions(kInstanceFunctions);
    register_motion_functions();
}
