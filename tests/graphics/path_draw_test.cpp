// draw_path on the device: the path as a line strip through its positions, in the draw colour,
// moved so that it starts at (x, y) unless absolute.
#include "tests/graphics/graphics_fixture.h"

#include "runner/graphics/drawing.h"
#include "runner/resources/path.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

class graphics_path : public GraphicsTest {
  protected:
    // The path functions live with the paths; the graphics tests register only their own.
    static void SetUpTestSuite() {
        static const bool registered = (register_path_functions(), true);
        (void)registered;
    }
    void TearDown() override { path_list_clear(); }

    static void add_path(int index, std::initializer_list<std::pair<double, double>> points) {
        auto path = std::make_unique<CPath>();
        path->set_kind(kPathStraight);
        path->set_closed(false);
        for (const auto& [x, y] : points)
            path->add_point(x, y, 100);
        path_set(index, std::move(path), "path");
    }
};

struct Pixel {
    int x, y;
};

TEST_F(graphics_path, DrawnAlongItsPositionsAbsoluteOrFromTheGivenStart) {
    // An L: right along y = 10, then down along x = 50. Its chord (10, 10)-(50, 40) passes
    // through (30, 25), which a strip through the positions never touches.
    add_path(0, {{10, 10}, {50, 10}, {50, 40}});
    const struct {
        double x, y, absolute;
        std::vector<Pixel> lit, dark;
    } cases[] = {
        {0, 0, 1, {{30, 10}, {20, 10}, {50, 25}, {50, 35}}, {{30, 25}, {130, 70}}},
        {300, 300, 1, {{30, 10}, {50, 25}}, {{130, 70}}}, // (x, y) ignored when absolute
        {110, 60, 0, {{130, 60}, {150, 75}, {150, 85}}, {{30, 10}, {50, 25}, {130, 75}}},
    };
    for (const auto& c : cases) {
        draw_clear(0);
        draw_set_color(0xFF00FF); // magenta reads the same as BGR and RGB
        call("draw_path", {0, c.x, c.y, c.absolute});
        const CBitmap32 b = grab(200, 100);
        for (const Pixel& p : c.lit)
            EXPECT_EQ(b.pixel(p.x, p.y) & 0xFFFFFF, 0xFF00FFu)
                << c.x << "," << c.y << " at " << p.x << "," << p.y;
        for (const Pixel& p : c.dark)
            EXPECT_EQ(b.pixel(p.x, p.y) & 0xFFFFFF, 0u)
                << c.x << "," << c.y << " at " << p.x << "," << p.y;
    }
}

TEST_F(graphics_path, TooShortOrEmptyPathsDrawNothing) {
    add_path(0, {{5, 5}, {6, 5}}); // length 1: no whole segment of 4 pixels
    add_path(1, {});
    add_path(2, {{8, 8}});
    draw_set_color(0xFFFFFF);
    for (double index : {0, 1, 2})
        call("draw_path", {index, 0, 0, 1});
    const CBitmap32 b = grab(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(b.pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
}

} // namespace
