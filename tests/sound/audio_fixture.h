#pragma once
// Sound tests render through OpenAL Soft's loopback device into memory and look at the signal.
#include "runner/sound/sample_list.h"
#include "runner/sound/sound_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sound_test {

constexpr int kRate = 44100;

// A 16-bit PCM WAV file of a sine tone.
inline std::vector<uint8_t> sine_wav(double frequency, double seconds, int channels = 1,
                                     double amplitude = 0.5, int rate = 22050) {
    const uint32_t frames = uint32_t(seconds * rate);
    const uint32_t data_size = frames * uint32_t(channels) * 2;
    std::vector<uint8_t> out;
    out.reserve(44 + size_t(data_size));
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    put32(36 + data_size);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(uint16_t(channels));
    put32(uint32_t(rate));
    put32(uint32_t(rate * channels * 2));
    put16(uint16_t(channels * 2));
    put16(16);
    tag("data");
    put32(data_size);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto v =
            int16_t(std::lround(32767 * amplitude * std::sin(2 * M_PI * frequency * i / rate)));
        for (int c = 0; c < channels; ++c)
            put16(uint16_t(v));
    }
    return out;
}

inline std::vector<uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::filesystem::path data_file(const char* name) {
    return std::filesystem::path(TEST_SOURCE_DIR) / "tests/sound/data" / name;
}

// Interleaved stereo frames and their levels.
struct Signal {
    std::vector<float> samples;
    int frames() const { return int(samples.size() / 2); }
    // Root mean square of a channel (0 left, 1 right, -1 both) over [from, to) seconds.
    double rms(int channel = -1, double from = 0, double to = 1e9) const {
        const int a = int(std::clamp(from * kRate, 0.0, double(frames())));
        const int b = int(std::clamp(to * kRate, 0.0, double(frames())));
        double sum = 0;
        int n = 0;
        for (int i = a; i < b; ++i)
            for (int c = 0; c < 2; ++c)
                if (channel < 0 || channel == c) {
                    sum += double(samples[size_t(2 * i + c)]) * samples[size_t(2 * i + c)];
                    ++n;
                }
        return n ? std::sqrt(sum / n) : 0;
    }
    // RMS of the difference to another signal of the same length.
    double difference(const Signal& other) const {
        double sum = 0;
        const size_t n = std::min(samples.size(), other.samples.size());
        for (size_t i = 0; i < n; ++i)
            sum += double(samples[i] - other.samples[i]) * (samples[i] - other.samples[i]);
        return n ? std::sqrt(sum / double(n)) : 0;
    }
};

inline double decibels(double ratio) {
    return 20 * std::log10(ratio);
}

// A fresh sample list on the loopback device for every test.
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        sound_device_start(platform::AudioOutput::loopback);
        ASSERT_TRUE(sound_audio().active()) << "the loopback device did not open";
        ASSERT_EQ(sound_audio().sample_rate(), kRate);
    }
    void TearDown() override { sound_state().reset(); }

    int load(const std::vector<uint8_t>& bytes, int kind = kSoundNormal) {
        const int sample = sample_load_memory(bytes, kind);
        EXPECT_GE(sample, 0);
        return sample;
    }
    // OpenAL moves a voice to new settings over the first frames it renders after a change;
    // measurements start after that.
    void settle() { render(0.01); }
    Signal render(double seconds) {
        Signal s;
        s.samples.resize(size_t(2 * int(seconds * kRate)));
        sound_audio().render(s.samples.data(), s.frames());
        return s;
    }
};

} // namespace sound_test
