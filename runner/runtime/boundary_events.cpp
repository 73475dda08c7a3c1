#include "runner/runtime/boundary_events.h"

#include "runner/loading/settings.h"
#include "runner/resources/event_kinds.h"
#include "runner/resources/room.h"
#include "runner/resources/sprite_list.h"
#include "runner/runtime/game_control.h"
#include "runner/runtime/input.h"
#include "runner/runtime/instance_lists.h"

namespace {

constexpr int kEscape = 27;
constexpr int kOutside = 0, kBoundary = 1, kOutsideView = 40, kBoundaryView = 50;
constexpr int kCloseButton = 30;

struct RArea {
    double left, top, right, bottom;
};

bool has_shape(const CInstance& inst) {
    return sprite_exists(inst.m_sprite_index) || sprite_exists(inst.m_mask_index);
}

// Inside while any of it is in the area (edges included); a shapeless instance by its position.
bool inside(const CInstance& inst, const RArea& a) {
    if (!has_shape(inst))
        return inst.m_x >= a.left && inst.m_x <= a.right && inst.m_y >= a.top &&
               inst.m_y <= a.bottom;
    const RInstanceBox& box = inst.bbox();
    return box.right >= a.left && box.left <= a.right && box.bottom >= a.top && box.top <= a.bottom;
}

// Clear of the boundary while all of it is in the area.
bool clear(const CInstance& inst, const RArea& a) {
    if (!has_shape(inst)) return inside(inst, a);
    const RInstanceBox& box = inst.bbox();
    return box.left >= a.left && box.right <= a.right && box.top >= a.top && box.bottom <= a.bottom;
}

// Performs other-event `number` for the instances of its event list that fail the test.
template <class Test> void perform_unless(int number, const RArea& area, Test test) {
    perform_for_event_list(ev_other, number,
                           [&area, test](const CInstance& inst) { return !test(inst, area); });
}

RArea view_area(const CView& v) {
    return {double(v.xview), double(v.yview), double(v.xview) + v.wview, double(v.yview) + v.hview};
}

} // namespace

void outside_events() {
    const CRoom* room = running_room();
    if (!room) return;
    const RArea whole{0, 0, double(room->m_width), double(room->m_height)};
    perform_unless(kOutside, whole, inside);
    perform_unless(kBoundary, whole, clear);
    if (!room->m_views_enabled) return;
    for (int v = 0; v < kRoomViews; ++v)
        if (room->m_views[size_t(v)].visible)
            perform_unless(kOutsideView + v, view_area(room->m_views[size_t(v)]), inside);
    for (int v = 0; v < kRoomViews; ++v)
        if (room->m_views[size_t(v)].visible)
            perform_unless(kBoundaryView + v, view_area(room->m_views[size_t(v)]), clear);
}

void close_button_request() {
    if (!settings().close_as_escape) {
        perform_event_all(ev_other, kCloseButton);
        return;
    }
    // Escape as if pressed, so the step's Escape key handling applies.
    RInputState& s = input_state();
    s.key_held[kEscape] = true;
    s.keyboard_key = s.keyboard_lastkey = kEscape;
}
