// The video service on small videos made by the test: pictures, their times, the end and
// rewinding, and files that are no video.
#include "runner/platform/video.h"
#include "tiny_video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The sound of a video comes out as stereo blocks in time with the pictures: a tone under the
// second picture only, with every picture still there.
TEST(video, decodes_its_sound_as_stereo_blocks_with_their_times) {
    const std::string path = temp_path("sound.avi");
    std::string error;
    ASSERT_TRUE(
        write_tiny_video(path, 16, 16, 10, {0xFF0000, 0x0000FF, 0xFF0000}, &error, {0, 441, 0}))
        << error;
    auto video = platform::open_video(path, &error);
    ASSERT_TRUE(video) << error;
    EXPECT_EQ(video->sound_rate(), kTinyVideoSoundRate);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::vector<uint32_t> pixels;
        double seconds = 0;
        int pictures = 0;
        while (video->next_picture(&pixels, &seconds))
            ++pictures;
        EXPECT_EQ(pictures, 3);
        // The loudest sample of each tenth of a second, and the frames of sound in all.
        double loudest[3] = {};
        size_t frames = 0;
        std::vector<int16_t> block;
        while (video->next_sound(&block, &seconds)) {
            ASSERT_EQ(block.size() % 2, 0u);
            for (size_t i = 0; i < block.size(); i += 2) {
                EXPECT_EQ(block[i], block[i + 1]); // the mono track on both sides
                const int tenth = int((seconds + double(i / 2) / kTinyVideoSoundRate) * 10);
                if (tenth >= 0 && tenth < 3)
                    loudest[tenth] = std::max(loudest[tenth], std::abs(double(block[i])));
            }
            frames += block.size() / 2;
        }
        EXPECT_EQ(frames, size_t(3 * kTinyVideoSoundRate / 10));
        EXPECT_LT(loudest[0], 10);
        EXPECT_GT(loudest[1], 10000); // 16000, put on both sides at -3 dB each
        EXPECT_LT(loudest[1], 16001);
        EXPECT_LT(loudest[2], 10);
        ASSERT_TRUE(video->rewind());
    }
    std::filesystem::remove(path);
}

// Finding that the pictures ended reads the rest of the file; sound that goes on long after
// the last picture, in many small packets, must all still be there to decode.
TEST(video, sound_long_after_the_last_picture_is_kept_whole) {
    const std::string path = temp_path("tail.avi");
    std::vector<double> tones(150, 441); // 6 s of tone under two pictures of 0.04 s
    std::string error;
    ASSERT_TRUE(write_tiny_video(path, 16, 16, 25, {0xFF0000, 0x0000FF}, &error, tones, 64))
        << error;
    auto video = platform::open_video(path, &error);
    ASSERT_TRUE(video) << error;
    std::vector<uint32_t> pixels;
    double seconds = 0;
    int pictures = 0;
    while (video->next_picture(&pixels, &seconds))
        ++pictures;
    EXPECT_EQ(pictures, 2);
    std::vector<int16_t> block;
    size_t frames = 0;
    int gaps = 0; // blocks that do not start where the one before ended
    while (video->next_sound(&block, &seconds)) {
        gaps += std::abs(seconds - double(frames) / kTinyVideoSoundRate) > 1e-6;
        frames += block.size() / 2;
    }
    EXPECT_EQ(gaps, 0);
    EXPECT_EQ(frames, size_t(6 * kTinyVideoSoundRate));
    std::filesystem::remove(path);
}

TEST(video, without_a_sound_track_it_has_no_sound) {
    const std::string path = temp_path("silent.avi");
    std::string error;
    ASSERT_TRUE(write_tiny_video(path, 16, 16, 10, {0xFF0000}, &error)) << error;
    auto video = platform::open_video(path, &error);
    ASSERT_TRUE(video) << error;
    EXPECT_EQ(video->sound_rate(), 0);
    std::vector<int16_t> block;
    double seconds = 0;
    EXPECT_FALSE(video->next_sound(&block, &seconds));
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
