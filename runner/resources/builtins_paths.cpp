// The path functions of the scripting language: path_* and draw_path.
#include "runner/graphics/drawing.h"
#include "runner/resources/path.h"
#include "runner/resources/resource_fields.h"
#include "runner/resources/slot_list.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A path line strip longer than this many points would not show more on any screen; the limit
// keeps a path of absurd length from stalling the frame.
constexpr int kMaxDrawnPathPoints = 1 << 20;

// Changes do nothing to a path that does not exist.
template <typename Change> void change(const RValue* args, Change apply) {
    // The change is applied in place to the path at argument 0. Its other arguments are read
    // inside each lambda.
    if (CPath* path = path_get(int_arg(args, 0))) apply(*path);
}

// The path is sampled at positions 0 to 1 in n equal steps, and the points are drawn as one line
// strip.
void draw_path(int index, double x, double y, bool absolute) {
    const CPath* path = path_get(index);
    if (!path) {
        action_error("Trying to drawn non-existing path.", false);
        return;
    }
    const RPathPoint start = path->position(0);
    // When not absolute, every point is shifted so the path's start lands on (x, y). For example,
    // a start at (10, 20) drawn at (100, 100) gives dx and dy of 90 and 80.
    const double dx = absolute ? 0 : x - start.x, dy = absolute ? 0 : y - start.y;
    // There is about one segment per 4 units of length. For example, a path of length 100 gives n
    // = 25, so 26 points are drawn.
    const int n = std::min(round_to_int(path->length() / 4), kMaxDrawnPathPoints);
    // A path whose length rounds to no segments draws nothing, which also keeps the later division
    // by n from using 0.
    if (n <= 0) return;
    std::vector<double> xy;
    // Each of the n + 1 points takes two doubles, x then y.
    xy.reserve(2 * size_t(n + 1));
    for (int k = 0; k <= n; ++k) {
        const RPathPoint p = path->position(double(k) / n);
        xy.push_back(p.x + dx);
        xy.push_back(p.y + dy);
    }
    // The line strip is drawn with the colour from draw_vertex_argb.
    draw_polyline(xy.data(), n + 1, draw_vertex_argb());
}

// FIELD_GETTER here also takes CPath methods such as length and point_count. A missing path is
// handled by get_field.
const RFunctionEntry kPathFunctions[] = {
    {"path_exists", [](HANDLER_PARAMETERS) { set_bool(result, path_exists(int_arg(args, 0))); }, 1},
    {"path_get_name", [](HANDLER_PARAMETERS) { result.set_string(path_name(int_arg(args, 0))); },
     1},
    {"path_name", [](HANDLER_PARAMETERS) { result.set_string(path_name(int_arg(args, 0))); }, 1},
    FIELD_GETTER("path_get_length", path_get, &CPath::length),
    FIELD_GETTER("path_get_kind", path_get, &CPath::kind),
    FIELD_GETTER("path_get_closed", path_get, &CPath::closed),
    FIELD_GETTER("path_get_precision", path_get, &CPath::precision),
    FIELD_GETTER("path_get_number", path_get, &CPath::point_count),
    {"path_get_point_x",
     [](HANDLER_PARAMETERS) {
         // The point is read by index from argument 1, and p.point handles that index.
         get_field(result, path_get(int_arg(args, 0)),
                   [&](const CPath& p) { return p.point(int_arg(args, 1)).x; });
     },
     2},
    {"path_get_point_y",
     [](HANDLER_PARAMETERS) {
         get_field(result, path_get(int_arg(args, 0)),
                   [&](const CPath& p) { return p.point(int_arg(args, 1)).y; });
     },
     2},
    {"path_get_point_speed",
     [](HANDLER_PARAMETERS) {
         get_field(result, path_get(int_arg(args, 0)),
                   [&](const CPath& p) { return p.point(int_arg(args, 1)).speed; });
     },
     2},
    {"path_get_x",
     [](HANDLER_PARAMETERS) {
         // position takes a real along the path and returns a sampled point, while
         // path_get_point_* read a stored point by index.
         get_field(result, path_get(int_arg(args, 0)),
                   [&](const CPath& p) { return p.position(real_arg(args, 1)).x; });
     },
     2},
    {"path_get_y",
     [](HANDLER_PARAMETERS) {
         get_field(result, path_get(int_arg(args, 0)),
                   [&](const CPath& p) { return p.position(real_arg(args, 1)).y; });
     },
     2},
    {"path_get_speed",
     [](HANDLER_PARAMETERS) {
         get_field(result, path_get(int_arg(args, 0)),
                   [&](const CPath& p) { return p.position(real_arg(args, 1)).speed; });
     },
     2},
    {"path_set_kind",
     [](HANDLER_PARAMETERS) { change(args, [&](CPath& p) { p.set_kind(int_arg(args, 1)); }); }, 2},
    {"path_set_closed",
     [](HANDLER_PARAMETERS) { change(args, [&](CPath& p) { p.set_closed(bool_arg(args, 1)); }); },
     2},
    {"path_set_precision",
     [](HANDLER_PARAMETERS) { change(args, [&](CPath& p) { p.set_precision(int_arg(args, 1)); }); },
     2},
    {"path_add",
     [](HANDLER_PARAMETERS) { result.set_real(path_append_new(std::make_unique<CPath>())); }, 0},
    {"path_duplicate",
     [](HANDLER_PARAMETERS) {
         const CPath* source = path_get(int_arg(args, 0));
         if (!source) {
             action_error("Trying to duplicate non-existing path.", false);
             return;
         }
         // The copy is made with CPath's copy constructor and appended, so it gets a new index.
         result.set_real(path_append_new(std::make_unique<CPath>(*source)));
     },
     1},
    {"path_assign",
     [](HANDLER_PARAMETERS) {
         // The index must lie inside path_count(). An existing target is assigned in place, and an
         // empty slot inside the list gets a copy under a new_name for that index.
         const int index = int_arg(args, 0);
         const CPath* source = path_get(int_arg(args, 1));
         if (!source || index < 0 || index >= path_count()) {
             action_error("Error assigning a path.", false);
             return;
         }
         if (CPath* target = path_get(index)) {
             target->assign(*source);
             return;
         }
         path_set(index, std::make_unique<CPath>(*source), CResourceList<CPath>::new_name(index));
     },
     2},
    {"path_append",
     [](HANDLER_PARAMETERS) {
         // The target is checked first, so when both paths are missing only the target is
         // reported.
         CPath* target = path_get(int_arg(args, 0));
         const CPath* source = path_get(int_arg(args, 1));
         if (!target)
             action_error("Appending to non-existing path.", false);
         else if (!source)
             action_error("Appending a non-existing path.", false);
         else
             target->append(*source);
     },
     2},
    {"path_delete",
     [](HANDLER_PARAMETERS) {
         const int index = int_arg(args, 0);
         if (!path_exists(index)) {
             action_error("Trying to delete non-existing path.", false);
             return;
         }
         // The slot is emptied with null and an empty name, and the result becomes 1.
         path_set(index, nullptr, {});
         result.set_real(1);
     },
     1},
    {"path_add_point",
     [](HANDLER_PARAMETERS) {
         change(args, [&](CPath& p) {
             p.add_point(real_arg(args, 1), real_arg(args, 2), real_arg(args, 3));
         });
     },
     4},
    {"path_insert_point",
     [](HANDLER_PARAMETERS) {
         change(args, [&](CPath& p) {
             p.insert_point(int_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                            real_arg(args, 4));
         });
     },
     5},
    {"path_change_point",
     [](HANDLER_PARAMETERS) {
         change(args, [&](CPath& p) {
             p.change_point(int_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                            real_arg(args, 4));
         });
     },
     5},
    {"path_delete_point",
     [](HANDLER_PARAMETERS) { change(args, [&](CPath& p) { p.delete_point(int_arg(args, 1)); }); },
     2},
    {"path_clear_points",
     [](HANDLER_PARAMETERS) { change(args, [](CPath& p) { p.clear_points(); }); }, 1},
    {"path_reverse", [](HANDLER_PARAMETERS) { change(args, [](CPath& p) { p.reverse(); }); }, 1},
    {"path_mirror", [](HANDLER_PARAMETERS) { change(args, [](CPath& p) { p.mirror(); }); }, 1},
    {"path_flip", [](HANDLER_PARAMETERS) { change(args, [](CPath& p) { p.flip(); }); }, 1},
    {"path_rotate",
     [](HANDLER_PARAMETERS) { change(args, [&](CPath& p) { p.rotate(real_arg(args, 1)); }); }, 2},
    {"path_scale",
     [](HANDLER_PARAMETERS) {
         change(args, [&](CPath& p) { p.scale(real_arg(args, 1), real_arg(args, 2)); });
     },
     3},
    {"path_shift",
     [](HANDLER_PARAMETERS) {
         change(args, [&](CPath& p) { p.shift(real_arg(args, 1), real_arg(args, 2)); });
     },
     3},
    {"draw_path",
     [](HANDLER_PARAMETERS) {
         // The arguments are path, x, y and absolute. The last is read with bool_arg.
         draw_path(int_arg(args, 0), real_arg(args, 1), real_arg(args, 2), bool_arg(args, 3));
     },
     4},
};

} // namespace

// register_path_functions registers the single path table.
void register_path_functions() {
    register_functions(kPathFunctions);
}
