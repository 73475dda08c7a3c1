// Paths: the computed points of straight and smooth paths, positions along them, the
// transformations, the stored record and list, and the path_* functions.
#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/resources/path.h"
#include "tests/resources/script_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Pt {
    double x, y, speed;
};

// Control points are added first, and kind, closed and precision are set afterwards, so the
// computed points are rebuilt after every setting.
CPath make_path(int kind, bool closed, int precision, const std::vector<Pt>& points) {
    CPath p;
    for (const Pt& q : points)
        p.add_point(q.x, q.y, q.speed);
    p.set_kind(kind);
    p.set_closed(closed);
    p.set_precision(precision);
    return p;
}

void expect_points(const CPath& p, const std::vector<Pt>& expected, const char* what) {
    const auto& got = p.path_points();
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the expected coordinates
        // are the exact results of the subdivision arithmetic.
        EXPECT_DOUBLE_EQ(got[i].x, expected[i].x) << what << " point " << i;
        EXPECT_DOUBLE_EQ(got[i].y, expected[i].y) << what << " point " << i;
        EXPECT_DOUBLE_EQ(got[i].speed, expected[i].speed) << what << " point " << i;
    }
}

TEST(resources_path, ComputedPoints) {
    struct Case {
        const char* what;
        int kind;
        bool closed;
        int precision;
        std::vector<Pt> control;
        std::vector<Pt> points;
        double length;
    };
    // A length of 0 skips the length check. Closed straight: the start is added again at the end,
    // so the length is 100 + 100 = 200. Open straight: 30, 40 gives 50. Smooth open at precision 0
    // keeps only the ends, giving sqrt(100² + 100²) ≈ 141.421.
    const Case cases[] = {
        {"closed straight returns to the start",
         0,
         true,
         4,
         {{0, 0, 100}, {100, 0, 50}},
         {{0, 0, 100}, {100, 0, 50}, {0, 0, 100}},
         200},
        {"open straight",
         0,
         false,
         4,
         {{0, 0, 100}, {30, 40, 100}},
         {{0, 0, 100}, {30, 40, 100}},
         50},
        {"empty closed straight", 0, true, 4, {}, {}, 0},
        {"smooth closed with precision 0 has no points",
         1,
         true,
         0,
         {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}},
         {},
         0},
        {"smooth open of two points is the straight line",
         1,
         false,
         4,
         {{0, 0, 100}, {30, 40, 20}},
         {{0, 0, 100}, {30, 40, 20}},
         50},
        {"smooth open with precision 0 keeps the ends",
         1,
         false,
         0,
         {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}},
         {{0, 0, 100}, {100, 100, 100}},
         141.42135623730951},
        // S = (50, 0), Q = (100, 0), E = (100, 50): the middle (S + 2Q + E) / 4.
        {"smooth open with precision 1 adds the middle of the segment",
         1,
         false,
         1,
         {{0, 0, 100}, {100, 0, 0}, {100, 100, 100}},
         {{0, 0, 100}, {87.5, 12.5, 25}, {100, 100, 100}},
         0},
        // S = (2, 0) lies within 4 pixels of Q = (4, 0): only the far half is subdivided.
        {"a control point close to the start subdivides one side only",
         1,
         false,
         2,
         {{0, 0, 0}, {4, 0, 0}, {4, 100, 0}},
         {{0, 0, 0}, {3.5, 12.5, 0}, {3.875, 28.125, 0}, {4, 100, 0}},
         0},
        {"smooth closed with precision 1: the middle of every segment, then the first again",
         1,
         true,
         1,
         {{0, 0, 1}, {200, 0, 1}, {200, 200, 1}, {0, 200, 1}},
         {{175, 25, 1}, {175, 175, 1}, {25, 175, 1}, {25, 25, 1}, {175, 25, 1}},
         600},
    };
    for (const Case& c : cases) {
        const CPath p = make_path(c.kind, c.closed, c.precision, c.control);
        expect_points(p, c.points, c.what);
        // Cases whose length is zero or unchecked are skipped here.
        if (c.length > 0) {
            EXPECT_DOUBLE_EQ(p.length(), c.length) << c.what;
        }
    }
}

TEST(resources_path, SmoothClosedPathEndsWhereItStarts) {
    const CPath p =
        make_path(1, true, 4, {{0, 0, 100}, {200, 0, 100}, {200, 200, 100}, {0, 200, 100}});
    const auto& pts = p.path_points();
    ASSERT_GT(pts.size(), 8u);
    EXPECT_DOUBLE_EQ(pts.front().x, pts.back().x);
    EXPECT_DOUBLE_EQ(pts.front().y, pts.back().y);
    // The cumulative distance never decreases, and the last one equals the length.
    for (size_t i = 1; i < pts.size(); ++i)
        EXPECT_GE(pts[i].distance, pts[i - 1].distance);
    EXPECT_DOUBLE_EQ(p.length(), pts.back().distance);
}

TEST(resources_path, PositionsAlongThePath) {
    const CPath square = make_path(0, true, 4, {{0, 0, 100}, {100, 0, 50}});
    const CPath open = make_path(0, false, 4, {{0, 0, 100}, {100, 0, 50}, {100, 100, 0}});
    const CPath empty;
    const CPath single = make_path(0, false, 4, {{7, 8, 9}});
    const CPath zero = make_path(0, false, 4, {{5, 5, 1}, {5, 5, 2}});
    const CPath repeated =
        make_path(0, false, 4, {{0, 0, 0}, {10, 0, 10}, {10, 0, 20}, {20, 0, 30}});
    struct Case {
        const char* what;
        const CPath& path;
        double t;
        Pt expected;
    };
    // The closed square runs (0, 0) to (100, 0) and back, with length 200. At t = 0.75 the
    // position is 150 along, 50 into the way back, so x = 50 and the speed is halfway between 50
    // and 100, which is 75. The open path at t = 0.75 is 150 along, 50 into the downward segment,
    // with speed halfway from 50 to 0, which is 25. An empty path gives (0, 0, 100).
    const Case cases[] = {
        {"three quarters of a closed line", square, 0.75, {50, 0, 75}},
        {"a quarter", square, 0.25, {50, 0, 75}},
        {"the turning point", square, 0.5, {100, 0, 50}},
        {"position above 1 is the end", square, 1.5, {0, 0, 100}},
        {"position below 0 is the start", square, -1, {0, 0, 100}},
        {"into the second segment", open, 0.75, {100, 50, 25}},
        {"end of an open path", open, 1, {100, 100, 0}},
        {"an empty path", empty, 0.5, {0, 0, 100}},
        {"one point", single, 0.5, {7, 8, 9}},
        {"length 0 gives the first point", zero, 0.5, {5, 5, 1}},
        {"a repeated point is passed over", repeated, 0.75, {15, 0, 25}},
        {"arriving at the repeated point", repeated, 0.5, {10, 0, 20}},
    };
    for (const Case& c : cases) {
        const RPathPoint p = c.path.position(c.t);
        EXPECT_DOUBLE_EQ(p.x, c.expected.x) << c.what;
        EXPECT_DOUBLE_EQ(p.y, c.expected.y) << c.what;
        EXPECT_DOUBLE_EQ(p.speed, c.expected.speed) << c.what;
    }
}

TEST(resources_path, EditingControlPoints) {
    CPath p = make_path(0, false, 4, {{0, 0, 1}, {10, 0, 2}});
    // Trace: the insert at 1 gives (0,0,1) (5,5,3) (10,0,2). The insert at 3 appends (20,0,4).
    // Indices 5 and -1 are ignored. change 0 gives (1,1,5), and change 4 lies past the end.
    // Deleting 2 removes (10,0,2), and index 3 then lies past the end.
    p.insert_point(1, 5, 5, 3);
    p.insert_point(3, 20, 0, 4);  // at the end
    p.insert_point(5, 99, 99, 9); // beyond: nothing
    p.insert_point(-1, 99, 99, 9);
    p.change_point(0, 1, 1, 5);
    p.change_point(4, 99, 99, 9); // beyond: nothing
    p.delete_point(2);
    p.delete_point(3); // beyond: nothing
    ASSERT_EQ(p.point_count(), 3);
    const Pt expected[] = {{1, 1, 5}, {5, 5, 3}, {20, 0, 4}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.point(i).x, expected[i].x);
        EXPECT_EQ(p.point(i).y, expected[i].y);
        EXPECT_EQ(p.point(i).speed, expected[i].speed);
    }
    EXPECT_EQ(p.point(3).speed, 1); // outside: (0, 0, 1)
    EXPECT_EQ(p.point(-1).x, 0);
    EXPECT_EQ(p.path_points().size(), 3u); // recomputed at once
    // Appending the path to itself copies its three points once and does not loop on its own
    // growing list.
    p.append(p);
    EXPECT_EQ(p.point_count(), 6);
    EXPECT_EQ(p.point(3).x, 1);
    p.clear_points();
    EXPECT_EQ(p.path_points().size(), 0u);
    EXPECT_EQ(p.length(), 0);
}

TEST(resources_path, Transformations) {
    struct Case {
        const char* what;
        void (*apply)(CPath&);
        Pt first, second; // the control points (100, 0) and (0, 20) afterwards
    };
    // Centre (50, 10).
    const Case cases[] = {
        {"reverse", [](CPath& p) { p.reverse(); }, {0, 20, 2}, {100, 0, 1}},
        {"mirror", [](CPath& p) { p.mirror(); }, {0, 0, 1}, {100, 20, 2}},
        {"flip", [](CPath& p) { p.flip(); }, {100, 20, 1}, {0, 0, 2}},
        // A point right of the centre goes above it.
        {"rotate 90", [](CPath& p) { p.rotate(90); }, {40, -40, 1}, {60, 60, 2}},
        {"scale", [](CPath& p) { p.scale(2, -1); }, {150, 20, 1}, {-50, 0, 2}},
        {"shift", [](CPath& p) { p.shift(5, -5); }, {105, -5, 1}, {5, 15, 2}},
    };
    for (const Case& c : cases) {
        CPath p = make_path(0, false, 4, {{100, 0, 1}, {0, 20, 2}});
        c.apply(p);
        const Pt got[] = {{p.point(0).x, p.point(0).y, p.point(0).speed},
                          {p.point(1).x, p.point(1).y, p.point(1).speed}};
        const Pt want[] = {c.first, c.second};
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << c.what;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << c.what;
            EXPECT_EQ(got[i].speed, want[i].speed) << c.what;
        }
        // The computed points are rebuilt after each transformation and must start at the new
        // first control point.
        EXPECT_NEAR(p.path_points()[0].x, p.point(0).x, 1e-9) << c.what << ": recomputed";
    }
    // A path without points has its centre at (0, 0).
    const RPathPoint c = CPath().centre();
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
}

TEST(resources_path, SettersClampKindAndPrecision) {
    CPath p;
    // Precision is clamped to 0..8. Any kind other than 1 becomes 0.
    p.set_precision(12);
    EXPECT_EQ(p.precision(), 8);
    p.set_precision(-3);
    EXPECT_EQ(p.precision(), 0);
    p.set_kind(1);
    EXPECT_EQ(p.kind(), 1);
    p.set_kind(2);
    EXPECT_EQ(p.kind(), 0);
}

// --- the stored record and the list ---

CStream path_list_with_one_record(const std::vector<int32_t>& header, int32_t count,
                                  const std::vector<double>& reals) {
    // Writes a list of one present path named "p": the header ints, the point count, then the
    // reals as they are given. The stream is rewound so that read_path_list starts at the head.
    CStream s;
    s.write_int(kPathListVersion);
    s.write_int(1);
    s.write_bool(true);
    s.write_string("p");
    for (int32_t v : header)
        s.write_int(v); // version, kind, closed, precision
    s.write_int(count);
    for (double r : reals)
        s.write_real(r);
    s.seek(0);
    return s;
}

TEST(resources_path, ListWritesAndReadsBackWithEmptySlots) {
    path_list_clear();
    path_set(
        0,
        std::make_unique<CPath>(make_path(1, false, 3, {{0, 0, 100}, {100, 0, 50}, {100, 100, 0}})),
        "curve");
    // Setting slot 2 extends the list to three entries and leaves slot 1 empty.
    path_set(2, std::make_unique<CPath>(make_path(0, true, 8, {{1.5, -2.25, 7}})), "loop");
    CStream s;
    write_path_list(s);
    const std::vector<uint8_t> written = s.bytes();
    path_list_clear();
    s.seek(0);
    ASSERT_TRUE(read_path_list(s));
    EXPECT_EQ(s.remaining(), 0u);
    ASSERT_EQ(path_count(), 3);
    EXPECT_FALSE(path_exists(1));
    EXPECT_EQ(path_name(1), "<undefined>");
    EXPECT_EQ(find_path("loop"), 2);
    // An empty name is never found, not even where a slot is empty.
    EXPECT_EQ(find_path(""), -1);
    const CPath* curve = path_get(0);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->kind(), 1);
    EXPECT_FALSE(curve->closed());
    EXPECT_EQ(curve->precision(), 3);
    EXPECT_EQ(curve->point(2).y, 100);
    EXPECT_GT(curve->path_points().size(), 3u); // computed right after reading
    EXPECT_EQ(path_get(2)->point(0).y, -2.25);
    CStream again;
    write_path_list(again);
    EXPECT_EQ(again.bytes(), written);
}

TEST(resources_path, DamagedRecordsFailTheList) {
    struct Case {
        const char* what;
        CStream stream;
    };
    // The version 531 is refused. A negative point count is refused, and so is a count far beyond
    // the bytes left; all three return false rather than throw.
    Case cases[] = {
        {"record version", path_list_with_one_record({531, 0, 1, 4}, 0, {})},
        {"negative point count", path_list_with_one_record({530, 0, 1, 4}, -1, {})},
        {"more points than bytes",
         path_list_with_one_record({530, 0, 1, 4}, 1000000000, {1, 2, 3})},
    };
    for (Case& c : cases)
        EXPECT_FALSE(read_path_list(c.stream)) << c.what;
    // Two points need six reals, but only five are written, and the last byte is cut as well, so
    // the read fails partway through the points.
    CStream truncated = path_list_with_one_record({530, 0, 1, 4}, 2, {1, 2, 3, 4, 5});
    truncated.bytes().resize(truncated.size() - 1);
    EXPECT_FALSE(read_path_list(truncated));
    CStream list_version;
    // A list version the reader does not take fails before any record is read.
    list_version.write_int(421);
    list_version.write_int(0);
    list_version.seek(0);
    EXPECT_FALSE(read_path_list(list_version));
}

TEST(resources_path, StoredPrecisionOutOfRangeDoesNotExplode) {
    // Far-apart points would subdivide 2^precision times per segment.
    CStream s =
        path_list_with_one_record({530, 1, 1, 1000000}, 3, {0, 0, 1, 1e300, 0, 1, 0, 1e300, 1});
    ASSERT_TRUE(read_path_list(s));
    const CPath* p = path_get(0);
    EXPECT_EQ(p->precision(), 1000000); // kept as stored
    EXPECT_LE(p->path_points().size(), 3u * 255 + 1);
}

// --- functions of the scripting language ---

class resources_path_functions : public resource_test::CodeTest {};

TEST_F(resources_path_functions, BuildAndQueryAPath) {
    // A new path is numbered 0 and named "__newpath0". It is closed by default with kind 0 and
    // precision 4, so two points give the length 200 of going there and back.
    ASSERT_TRUE(run("p = path_add(); path_add_point(p, 0, 0, 100); path_add_point(p, 100, 0, 50);"
                    "global.p = p;"));
    EXPECT_EQ(real("path_exists(global.p)"), 1);
    EXPECT_EQ(str("path_get_name(global.p)"), "__newpath0");
    EXPECT_EQ(str("path_name(global.p)"), "__newpath0");
    EXPECT_EQ(real("path_get_length(global.p)"), 200);
    EXPECT_EQ(real("path_get_closed(global.p)"), 1);
    EXPECT_EQ(real("path_get_kind(global.p)"), 0);
    EXPECT_EQ(real("path_get_precision(global.p)"), 4);
    EXPECT_EQ(real("path_get_number(global.p)"), 2);
    EXPECT_EQ(real("path_get_x(global.p, 3 / 4)"), 50);
    EXPECT_EQ(real("path_get_y(global.p, 3 / 4)"), 0);
    EXPECT_EQ(real("path_get_speed(global.p, 3 / 4)"), 75);
    EXPECT_EQ(real("path_get_point_x(global.p, 1)"), 100);
    EXPECT_EQ(real("path_get_point_speed(global.p, 1)"), 50);
    // Point index 2 lies past the end and gives the default point (0, 0, 1).
    EXPECT_EQ(real("path_get_point_speed(global.p, 2)"), 1);
    EXPECT_EQ(real("path_get_point_y(global.p, 2)"), 0);

    // Precision 12 is clamped to 8 and kind 2 becomes 0. The value 0.4 opens the path, which
    // halves the length to 100.
    ASSERT_TRUE(run("path_set_precision(global.p, 12); path_set_kind(global.p, 2);"
                    "path_set_closed(global.p, 0.4);"));
    EXPECT_EQ(real("path_get_precision(global.p)"), 8);
    EXPECT_EQ(real("path_get_kind(global.p)"), 0);
    EXPECT_EQ(real("path_get_closed(global.p)"), 0);
    EXPECT_EQ(real("path_get_length(global.p)"), 100);

    ASSERT_TRUE(run(
        "path_insert_point(global.p, 1, 50, 50, 1); path_change_point(global.p, 0, 0, 50, 2);"
        "path_delete_point(global.p, 2); path_rotate(global.p, 180); path_shift(global.p, 1, 2);"
        "path_scale(global.p, 2, 2); path_mirror(global.p); path_flip(global.p); "
        "path_reverse(global.p);"));
    EXPECT_EQ(real("path_get_number(global.p)"), 2);
    EXPECT_EQ(real("path_get_point_speed(global.p, 0)"), 1);
    ASSERT_TRUE(run("path_clear_points(global.p)"));
    EXPECT_EQ(real("path_get_number(global.p)"), 0);
}

TEST_F(resources_path_functions, MissingPathsGiveMinusOneAndNamedErrors) {
    const char* getters[] = {
        "path_get_length(3)",         "path_get_kind(3)",   "path_get_closed(3)",
        "path_get_precision(3)",      "path_get_number(3)", "path_get_point_x(3, 0)",
        "path_get_point_speed(3, 0)", "path_get_x(3, 0.5)", "path_get_speed(3, 0.5)"};
    // Every getter on a path that does not exist gives -1.
    for (const char* g : getters)
        EXPECT_EQ(real(g), -1) << g;
    EXPECT_EQ(str("path_get_name(-1)"), "<undefined>");
    EXPECT_EQ(real("path_exists(0)"), 0);
    // Changes to a missing path do nothing and report nothing.
    ASSERT_TRUE(run("path_add_point(3, 1, 1, 1); path_set_kind(3, 1); path_reverse(3)"));
    EXPECT_FALSE(error_occurred());

    struct Case {
        const char* code;
        const char* message;
        double result;
    };
    // Each failing call gives 0 and sets its own message. In the assign cases the first fails on a
    // missing source, 7 is a target past the end, and -1 is a negative target.
    const Case cases[] = {
        {"path_duplicate(5)", "Trying to duplicate non-existing path.", 0},
        {"path_delete(5)", "Trying to delete non-existing path.", 0},
        {"path_assign(0, 5)", "Error assigning a path.", 0},
        {"path_assign(7, global.a)", "Error assigning a path.", 0},
        {"path_assign(-1, global.a)", "Error assigning a path.", 0},
        {"path_append(5, global.a)", "Appending to non-existing path.", 0},
        {"path_append(global.a, 5)", "Appending a non-existing path.", 0},
    };
    ASSERT_TRUE(run("global.a = path_add();"));
    for (const Case& c : cases) {
        reset_error_state();
        EXPECT_EQ(real(c.code), c.result) << c.code;
        EXPECT_EQ(last_action_error(), c.message) << c.code;
    }
}

TEST_F(resources_path_functions, DuplicateAssignAppendAndDelete) {
    ASSERT_TRUE(run("a = path_add(); path_add_point(a, 0, 0, 100); path_add_point(a, 10, 0, 100);"
                    "path_set_kind(a, 1); path_set_precision(a, 2);"
                    "b = path_duplicate(a); global.a = a; global.b = b;"));
    // The duplicate takes the next number, 1, and a new name, and copies the kind, precision and
    // points.
    EXPECT_EQ(real("global.b"), 1);
    EXPECT_EQ(str("path_get_name(global.b)"), "__newpath1");
    EXPECT_EQ(real("path_get_kind(global.b)"), 1);
    EXPECT_EQ(real("path_get_precision(global.b)"), 2);
    EXPECT_EQ(real("path_get_number(global.b)"), 2);

    // Appending a path to itself doubles its points.
    ASSERT_TRUE(run("path_append(global.a, global.a)"));
    EXPECT_EQ(real("path_get_number(global.a)"), 4);

    // Deleting empties the slot; assigning into the empty slot makes a new path there.
    EXPECT_EQ(real("path_delete(global.b)"), 1);
    EXPECT_EQ(real("path_exists(global.b)"), 0);
    EXPECT_EQ(str("path_get_name(global.b)"), "<undefined>");
    ASSERT_TRUE(run("path_assign(global.b, global.a)"));
    EXPECT_EQ(real("path_exists(global.b)"), 1);
    EXPECT_EQ(real("path_get_number(global.b)"), 4);
    EXPECT_EQ(real("path_get_kind(global.b)"), 1);
    EXPECT_FALSE(error_occurred());

    // Assigning over an existing path keeps its name.
    path_set(2, std::make_unique<CPath>(), "named");
    ASSERT_TRUE(run("path_assign(2, global.a)"));
    EXPECT_EQ(str("path_get_name(2)"), "named");
    EXPECT_EQ(real("path_get_number(2)"), 4);
}

// Drawing a path that does not exist returns 0 and reports the message exactly as the function
// emits it.
TEST_F(resources_path_functions, DrawingAMissingPathIsReported) {
    EXPECT_EQ(real("draw_path(4, 0, 0, true)"), 0);
    EXPECT_EQ(last_action_error(), "Trying to drawn non-existing path.");
}

} // namespace
