// The video service on small videos made by the test: pictures, their times, the end and
// rewinding, and files that are no video.
#include "runner/platform/video.h"
#include "tiny_video.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("video_test_" + name)).string();
}

// The colour channels of a 0xAARRGGBB pixel are within a small distance of 0xRRGGBB.
bool near(uint32_t pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 12) return false;
    return true;
}

TEST(video, decodes_every_picture_in_order_with_its_time_then_ends_and_rewinds) {
    const std::string path = temp_path("colours.avi");
    const std::vector<uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    std::string error;
    ASSERT_TRUE(write_tiny_video(path, 32, 16, 10, colours, &error)) << error;
    auto video = platform::open_video(path, &error);
    ASSERT_TRUE(video) << error;
    EXPECT_EQ(video->width(), 32);
    EXPECT_EQ(video->height(), 16);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::vector<uint32_t> pixels;
        double seconds = -1;
        for (size_t i = 0; i < colours.size(); ++i) {
            ASSERT_TRUE(video->next_picture(&pixels, &seconds)) << i;
            ASSERT_EQ(pixels.size(), 32u * 16u);
            EXPECT_TRUE(near(pixels[5 * 32 + 7], colours[i])) << i << std::hex << " " << pixels[0];
            EXPECT_EQ(pixels[0] >> 24, 0xFFu);
            EXPECT_NEAR(seconds, 0.1 * double(i), 1e-6);
        }
        EXPECT_FALSE(video->next_picture(&pixels, &seconds));
        EXPECT_FALSE(video->next_picture(&pixels, &seconds)); // stays at the end
        ASSERT_TRUE(video->rewind());
    }
    std::filesystem::remove(path);
}

TEST(video, a_missing_file_or_one_that_is_no_video_is_refused_with_a_reason) {
    const std::string text = temp_path("text.avi"), cut = temp_path("cut.avi");
    std::ofstream(text) << "this is no video";
    std::string error;
    ASSERT_TRUE(write_tiny_video(cut, 16, 16, 10, {0xFF0000, 0x00FF00}, &error)) << error;
    std::filesystem::resize_file(cut, 40);
    for (const std::string& path : {temp_path("missing.avi"), text, cut}) {
        error.clear();
        EXPECT_EQ(platform::open_video(path, &error), nullptr) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    std::filesystem::remove(text);
    std::filesystem::remove(cut);
}

} // namespace
