// The collision_*, place_*, position_*, distance_to_* functions and instance_place,
// instance_position, instance_nearest and instance_furthest of the language.
#include "runner/resources/object.h"
#include "runner/runtime/collision.h"
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/instance_search.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Answers of distance_to_object when nothing was measured, and of every instance that does
// not count (self, missing, destroyed).
constexpr double kFarAway = 1000000;
// instance_nearest starts from this squared distance, so instances further than 100000
// pixels are never found.
constexpr double kNearestStart = 1e10;

// place_meeting and position_meeting name self and other by -1 and -2.
int32_t self_or_other(int32_t obj, const CInstance* self, const CInstance* other) {
    // kTargetSelf and kTargetOther become the id of that instance, or kTargetNoone when there is
    // none. Every other number passes through unchanged.
    if (obj == kTargetSelf) return self ? self->m_id : kTargetNoone;
    if (obj == kTargetOther) return other ? other->m_id : kTargetNoone;
    return obj;
}

// collision_* of the language: the first instance of obj (arguments from `first`: obj, prec,
// notme) for which the shape test holds.
template <class Test>
double first_colliding(CInstance* self, const RValue* args, int first, Test test) {
    // The argument after obj selects the precise test. The one after that, notme, puts self into
    // skip so the search passes it by. When notme is off, skip is null, which no visited instance
    // equals.
    const bool precise = bool_arg(args, first + 1);
    const CInstance* skip = bool_arg(args, first + 2) ? self : nullptr;
    // The search ends at the first instance the predicate accepts. No match gives kTargetNoone
    // through id_or_noone.
    return id_or_noone(find_in_target(
        int_arg(args, first), [&](CInstance* i) { return i != skip && test(*i, precise); }));
}

// The first instance of obj whose shape holds the point, always tested precisely.
CInstance* instance_at(double x, double y, int32_t obj) {
    return find_in_target(obj, [x, y](CInstance* i) { return collide_point(*i, x, y, true); });
}

double distance_to_point(const CInstance& a, double px, double py) {
    // Signed distance from p to the interval low..high, zero inside it. With low 10 and high 20, p
    // 5 gives -5 and p 25 gives 5. The sign vanishes once squared.
    auto gap = [](double p, double low, double high) {
        return p < low ? p - low : p > high ? p - high : 0.0;
    };
    const RInstanceBox& box = a.bbox();
    const double dx = gap(px, box.left, box.right);
    const double dy = gap(py, box.top, box.bottom);
    // Distance from the point to the nearest edge of the bounding box, zero when the point lies
    // inside. Gaps dx 3 and dy 4 give 5.
    return std::sqrt(dx * dx + dy * dy);
}

double distance_to_object(const CInstance& a, int32_t obj, const CInstance* other) {
    // Only other is resolved here. Any other number goes to find_in_target as given.
    if (obj == kTargetOther) obj = other ? other->m_id : kTargetNoone;
    double best = kFarAway;
    find_in_target(obj, [&](CInstance* b) {
        // a is skipped, so measuring to a's own object does not always answer zero.
        if (b == &a) return false;
        auto gap = [](double a_low, double a_high, double b_low, double b_high) {
            // The gap between two intervals, zero when they overlap or touch. a 0..10 and b 15..20
            // give 5, and swapping them also gives 5.
            return a_high < b_low ? b_low - a_high : b_high < a_low ? b_high - a_low : 0.0;
        };
        const RInstanceBox &ab = a.bbox(), &bb = b->bbox();
        const double dx = gap(ab.left, ab.right, bb.left, bb.right);
        const double dy = gap(ab.top, ab.bottom, bb.top, bb.bottom);
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
        // Returning false keeps the search going, so every match is measured. With no match, best
        // stays kFarAway.
        return false;
    });
    return best;
}

// instance_nearest and instance_furthest: the first instance whose squared distance from the
// point beats the best so far (`better`), starting from `start`.
template <class Better>
double extreme_instance(double x, double y, int32_t obj, double start, Better better) {
    // An instance id is not searched and gives kTargetNoone at once. Only numbers below
    // kFirstInstanceId are looked at.
    if (obj >= kFirstInstanceId) return kTargetNoone;
    double best = start;
    const CInstance* found = nullptr;
    find_in_target(obj, [&](CInstance* i) {
        // Measured from the instance's position, not its box. Squared distances order the same as
        // plain ones, so no root is needed.
        const double dx = i->m_x - x, dy = i->m_y - y, d = dx * dx + dy * dy;
        // The strict comparisons keep the earlier instance on a tie. Starting furthest from -1
        // lets any distance, even zero, win.
        if (better(d, best)) best = d, found = i;
        return false;
    });
    return id_or_noone(found);
}

// Every live active instance whose shape contains the point, visited in order (count taken
// at the start: instances the visit creates are not visited).
template <class Fn> void each_at_point(double x, double y, Fn fn) {
    const std::vector<CInstance*>& active = instance_lists().active;
    const size_t count = active.size();
    // Testing against active.size() as well stops the loop if destroying or changing an instance
    // shrinks the list during the visit.
    for (size_t k = 0; k < count && k < active.size(); ++k) {
        CInstance* i = active[k];
        if (collide_point(*i, x, y, true)) fn(i);
    }
}

// position_change changes each instance as the language's own instance_change does.
void change_instance(CInstance* inst, int32_t obj, bool events) {
    // Looked up by name once, on the first call. A negative index, meaning no such function, makes
    // every change do nothing.
    static const int index = function_index("instance_change");
    if (index < 0) return;
    RValue args[kMaxArguments];
    args[0] = RValue(double(obj));
    args[1] = RValue(events ? 1.0 : 0.0);
    RValue result;
    // The instance is passed as both self and other, with argument count 2. The result is
    // discarded.
    function_entry(index).handler(inst, inst, 2, result, args);
}

const RFunctionEntry kCollisionFunctions[] = {
    {"collision_point",
     [](HANDLER_PARAMETERS) {
         const double x = real_arg(args, 0), y = real_arg(args, 1);
         result = RValue(first_colliding(
             self, args, 2, [=](const CInstance& i, bool p) { return collide_point(i, x, y, p); }));
     },
     5},
    {"collision_rectangle",
     [](HANDLER_PARAMETERS) {
         const double x1 = real_arg(args, 0), y1 = real_arg(args, 1), x2 = real_arg(args, 2),
                      y2 = real_arg(args, 3);
         result = RValue(first_colliding(self, args, 4, [=](const CInstance& i, bool p) {
             return collide_rectangle(i, x1, y1, x2, y2, p);
         }));
     },
     7},
    {"collision_circle",
     [](HANDLER_PARAMETERS) {
         const double x = real_arg(args, 0), y = real_arg(args, 1), r = real_arg(args, 2);
         result = RValue(first_colliding(self, args, 3, [=](const CInstance& i, bool p) {
             return collide_ellipse(i, x - r, y - r, x + r, y + r, p);
         }));
     },
     6},
    {"collision_ellipse",
     [](HANDLER_PARAMETERS) {
         const double x1 = real_arg(args, 0), y1 = real_arg(args, 1), x2 = real_arg(args, 2),
                      y2 = real_arg(args, 3);
         result = RValue(first_colliding(self, args, 4, [=](const CInstance& i, bool p) {
             return collide_ellipse(i, x1, y1, x2, y2, p);
         }));
     },
     7},
    {"collision_line",
     [](HANDLER_PARAMETERS) {
         const double x1 = real_arg(args, 0), y1 = real_arg(args, 1), x2 = real_arg(args, 2),
                      y2 = real_arg(args, 3);
         result = RValue(first_colliding(self, args, 4, [=](const CInstance& i, bool p) {
             return collide_line(i, x1, y1, x2, y2, p);
         }));
     },
     7},
    {"place_free",
     [](HANDLER_PARAMETERS) {
         // Without self, place_free and place_empty answer true, while place_meeting answers
         // false.
         set_bool(result, !self || place_free(*self, real_arg(args, 0), real_arg(args, 1)));
     },
     2},
    {"place_empty",
     [](HANDLER_PARAMETERS) {
         set_bool(result, !self || place_empty(*self, real_arg(args, 0), real_arg(args, 1)));
     },
     2},
    {"place_meeting",
     [](HANDLER_PARAMETERS) {
         const int32_t obj = self_or_other(int_arg(args, 2), self, other);
         set_bool(result, self && place_meeting(*self, real_arg(args, 0), real_arg(args, 1), obj));
     },
     3},
    {"instance_place",
     [](HANDLER_PARAMETERS) {
         // Without self the answer is kTargetNoone rather than a search.
         result = RValue(self ? id_or_noone(instance_place(*self, real_arg(args, 0),
                                                           real_arg(args, 1), int_arg(args, 2)))
                              : double(kTargetNoone));
     },
     3},
    {"position_empty",
     [](HANDLER_PARAMETERS) {
         // kTargetAll: the point counts as empty only when no instance at all covers it.
         set_bool(result, !instance_at(real_arg(args, 0), real_arg(args, 1), kTargetAll));
     },
     2},
    {"position_meeting",
     [](HANDLER_PARAMETERS) {
         const int32_t obj = self_or_other(int_arg(args, 2), self, other);
         set_bool(result, instance_at(real_arg(args, 0), real_arg(args, 1), obj) != nullptr);
     },
     3},
    {"instance_position",
     [](HANDLER_PARAMETERS) {
         result = RValue(
             id_or_noone(instance_at(real_arg(args, 0), real_arg(args, 1), int_arg(args, 2))));
     },
     3},
    {"distance_to_point",
     [](HANDLER_PARAMETERS) {
         // Without self, result is left as it was.
         if (self) result = RValue(distance_to_point(*self, real_arg(args, 0), real_arg(args, 1)));
     },
     2},
    {"distance_to_object",
     [](HANDLER_PARAMETERS) {
         // Without self the answer is kFarAway, the same as when nothing is measured.
         result = RValue(self ? distance_to_object(*self, int_arg(args, 0), other) : kFarAway);
     },
     1},
    {"instance_nearest",
     [](HANDLER_PARAMETERS) {
         result = RValue(extreme_instance(real_arg(args, 0), real_arg(args, 1), int_arg(args, 2),
                                          kNearestStart,
                                          [](double d, double best) { return d < best; }));
     },
     3},
    {"instance_furthest",
     [](HANDLER_PARAMETERS) {
         result = RValue(extreme_instance(real_arg(args, 0), real_arg(args, 1), int_arg(args, 2),
                                          -1, [](double d, double best) { return d > best; }));
     },
     3},
    {"position_destroy",
     [](HANDLER_PARAMETERS) {
         // Only active instances covering the point at the moment of the call are destroyed.
         each_at_point(real_arg(args, 0), real_arg(args, 1),
                       [](CInstance* i) { instance_destroy(i); });
     },
     2},
    {"position_change",
     [](HANDLER_PARAMETERS) {
         const int32_t obj = int_arg(args, 2);
         // The object is checked once, before any instance is visited. A missing object reports an
         // error and changes no instance.
         if (!object_exists(obj)) {
             action_error("Asking to change into non-existing object: " + std::to_string(obj),
                          false);
             return;
         }
         const bool events = bool_arg(args, 3);
         each_at_point(real_arg(args, 0), real_arg(args, 1),
                       [=](CInstance* i) { change_instance(i, obj, events); });
     },
     4},
};

} // namespace

void register_collision_functions() {
    register_functions(kCollisionFunctions);
    // Registering these functions also installs the collision stage of the step, which calls
    // handle_collision_events with true.
    step_hooks().collision_events = [] { handle_collision_events(true); };
}
