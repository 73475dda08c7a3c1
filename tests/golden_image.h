#pragma once
// Golden images, shared by the test programs that draw: a picture is compared with a PNG kept
// beside the tests, or written as that PNG when UPDATE_GOLDEN=1 is set.
#include "runner/graphics/bitmap.h"

#include <string>

// Compares with the PNG at path: every channel within `tolerance`, except at most `max_bad`
// pixels (rasterisers may differ on a stray edge pixel).
void expect_golden_image(const CBitmap32& image, const std::string& path, int tolerance = 3,
                         int max_bad = 4);
