#pragma once
// Shared set-up of the graphics tests: one headless window with the drawing device for the
// whole test program, a fixture that puts the graphics state back to its start, and the
// golden-image comparison (UPDATE_GOLDEN=1 rewrites the stored PNGs).
#include "runner/graphics/bitmap.h"
#include "runner/script/value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class GraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override;
};

// The top-left width × height pixels of the back buffer.
CBitmap32 grab(int width, int height);

// Compares with tests/graphics/golden/<name>.png: every channel within `tolerance`, except at
// most `max_bad` pixels (rasterisers may differ on a stray edge pixel).
void expect_golden(const CBitmap32& image, const std::string& name, int tolerance = 3,
                   int max_bad = 4);

// A small test picture: four coloured quadrants, opaque.
CBitmap32 quadrants(int width, int height);

// Calls a registered built-in by name with real arguments, or with any values.
RValue call(const char* name, std::initializer_list<double> args);
RValue call_values(const char* name, const std::vector<RValue>& args);
