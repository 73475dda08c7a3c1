#pragma once
// Helpers of the sprite and background tests: calling built-ins by name, small pictures, image
// files written into a private folder, and a tiny GIF writer for animated fixtures.
#include "runner/graphics/bitmap.h"
#include "runner/resources/background_list.h"
#include "runner/resources/resources_state.h"
#include "runner/resources/sprite_list.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/instance.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sprite_test {

inline void install_functions() {
    if (function_index("sprite_exists") < 0) register_sprite_functions();
    if (function_index("background_exists") < 0) register_background_functions();
    error_settings().show_errors = false;
}

// An argument written as a number or a text (a literal 0 is a number, not a null pointer).
struct Arg {
    RValue value;
    Arg(double d) : value(d) {}
    Arg(int i) : value(double(i)) {}
    Arg(const char* s) : value(s) {}
    Arg(const std::string& s) : value(s) {}
};

// Calls a registered built-in with the given arguments.
inline RValue call(const char* name, const std::vector<Arg>& args, CInstance* self = nullptr) {
    int index = function_index(name);
    EXPECT_GE(index, 0) << name;
    if (index < 0) return {};
    RValue argv[kMaxArguments];
    for (size_t i = 0; i < args.size(); ++i)
        argv[i] = args[i].value;
    RValue result;
    function_entry(index).handler(self, self, int(args.size()), result, argv);
    return result;
}

inline CBitmap32 picture(int w, int h, const std::function<uint32_t(int, int)>& argb) {
    CBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.pixel(x, y) = argb(x, y);
    return b;
}

// A fresh folder under the build tree for the files of one test.
inline std::filesystem::path test_folder(const std::string& name) {
    auto dir = std::filesystem::path(TEST_BINARY_DIR) / "sprite_tests" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void write_png(const CBitmap32& b, const std::filesystem::path& file) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < b.width() * b.height(); ++i) {
        uint32_t p = b.pixels()[i];
        rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
    }
    ASSERT_TRUE(stbi_write_png(file.c_str(), b.width(), b.height(), 4, rgba.data(), b.width() * 4));
}

// One frame of a GIF with a four-colour table: its rectangle, pixel indexes row by row, the
// disposal method and an optional transparent index.
struct GifFrameSpec {
    int left, top, width, height;
    std::vector<uint8_t> indexes;
    int disposal = 0;
    int transparent_index = -1;
};

// The LZW data holds only literal codes with a clear code before every second one, so the
// code size stays at three bits.
inline std::vector<uint8_t> gif_file(int width, int height, const uint8_t palette[12],
                                     const std::vector<GifFrameSpec>& frames) {
    std::vector<uint8_t> f = {'G',
                              'I',
                              'F',
                              '8',
                              '9',
                              'a',
                              uint8_t(width),
                              uint8_t(width >> 8),
                              uint8_t(height),
                              uint8_t(height >> 8),
                              0x81,
                              0,
                              0};
    f.insert(f.end(), palette, palette + 12);
    for (const GifFrameSpec& fr : frames) {
        bool tr = fr.transparent_index >= 0;
        f.insert(f.end(), {0x21, 0xF9, 4, uint8_t(fr.disposal << 2 | (tr ? 1 : 0)), 0, 0,
                           uint8_t(tr ? fr.transparent_index : 0), 0});
        f.insert(f.end(), {0x2C, uint8_t(fr.left), 0, uint8_t(fr.top), 0, uint8_t(fr.width), 0,
                           uint8_t(fr.height), 0, 0, 2});
        std::vector<uint8_t> data;
        uint32_t acc = 0;
        int bits = 0;
        auto put = [&](int code) {
            acc |= uint32_t(code) << bits;
            for (bits += 3; bits >= 8; bits -= 8, acc >>= 8)
                data.push_back(uint8_t(acc));
        };
        for (size_t i = 0; i < fr.indexes.size(); ++i) {
            if (i % 2 == 0) put(4); // clear
            put(fr.indexes[i]);
        }
        put(5); // end
        if (bits > 0) data.push_back(uint8_t(acc));
        for (size_t i = 0; i < data.size(); i += 255) {
            size_t n = std::min<size_t>(255, data.size() - i);
            f.push_back(uint8_t(n));
            f.insert(f.end(), data.begin() + long(i), data.begin() + long(i + n));
        }
        f.push_back(0);
    }
    f.push_back(0x3B);
    return f;
}

} // namespace sprite_test
