/*
 * Compares a drawn picture with a stored PNG, or writes the picture as that PNG when
 * UPDATE_GOLDEN=1. A pixel is bad when any of its channels is off by more than the tolerance, and
 * the check fails when more pixels than max_bad are bad.
 */
#include "tests/golden_image.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <memory>
#include <vector>

void expect_golden_image(const CBitmap32& image, const std::string& path, int tolerance,
                         int max_bad) {
    ASSERT_TRUE(image.exists());
    const char* update = std::getenv("UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < image.width() * image.height(); ++i) {
            uint32_t p = image.pixels()[i];
            // Each 32-bit pixel holds alpha in its top byte, then red, green and blue; the PNG
            // wants them as red, green, blue, alpha bytes.
            rgba.insert(rgba.end(),
                        {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        }
        ASSERT_TRUE(stbi_write_png(path.c_str(), image.width(), image.height(), 4, rgba.data(),
                                   image.width() * 4));
        // An update run writes and compares nothing.
        return;
    }
    int w = 0, h = 0, n = 0;
    stbi_uc* stored = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(stored) << "missing golden image " << path << " (run with UPDATE_GOLDEN=1)";
    // Frees the loaded image on every way out, including the size asserts below.
    std::unique_ptr<stbi_uc, void (*)(void*)> owner(stored, stbi_image_free);
    ASSERT_EQ(w, image.width());
    ASSERT_EQ(h, image.height());
    int bad = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const stbi_uc* s = stored + (size_t(y) * size_t(w) + size_t(x)) * 4;
            uint32_t p = image.pixel(x, y);
            const int got[4] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF),
                                int(p >> 24)};
            for (int c = 0; c < 4; ++c)
                if (std::abs(got[c] - int(s[c])) > tolerance) {
                    // A pixel counts once however many channels differ; the first bad pixel's
                    // place goes into the message.
                    if (bad++ == 0) first_x = x, first_y = y;
                    break;
                }
        }
    EXPECT_LE(bad, max_bad) << path << ": " << bad << " pixels differ, first at (" << first_x
                            << ", " << first_y << ")";
}
