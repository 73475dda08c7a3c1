#include "runner/platform/audio_decode.h"

#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {
namespace {

// A decoded sound is kept whole in memory; this bounds what one file may take (10 minutes of
// stereo at 48 kHz), so a damaged header cannot ask for gigabytes.
constexpr int64_t kMaxFrames = 48000LL * 600;
constexpr int kMidiRate = 44100;
// Notes still sound after the last MIDI event; this much of their release is kept.
constexpr int kMidiTailFrames = kMidiRate / 2;

// --- libsndfile reading from memory ---

struct MemoryFile {
    std::span<const uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t mem_length(void* user) {
    return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t mem_seek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t size = sf_count_t(f->bytes.size());
    sf_count_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? size : 0;
    f->position = std::clamp<sf_count_t>(base + offset, 0, size);
    return f->position;
}

sf_count_t mem_read(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t left = sf_count_t(f->bytes.size()) - f->position;
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
    std::memcpy(out, f->bytes.data() + f->position, size_t(n));
    f->position += n;
    return n;
}

sf_count_t mem_write(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t mem_tell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

bool decode_sndfile(std::span<const uint8_t> bytes, PcmSound& out) {
    SF_VIRTUAL_IO io{mem_length, mem_seek, mem_read, mem_write, mem_tell};
    MemoryFile file{bytes};
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sf) return false;
    bool ok = info.channels >= 1 && info.channels <= 2 && info.samplerate > 0;
    if (ok) {
        out.channels = info.channels;
        out.rate = info.samplerate;
        // The frame count of a stream format is only an estimate: read in blocks until the end.
        std::vector<int16_t> block(size_t(4096 * info.channels));
        int64_t frames = 0;
        while (frames < kMaxFrames) {
            const sf_count_t n = sf_readf_short(sf, block.data(), 4096);
            if (n <= 0) break;
            out.samples.insert(out.samples.end(), block.begin(), block.begin() + n * info.channels);
            frames += n;
        }
        ok = frames > 0;
    }
    sf_close(sf);
    return ok;
}

// --- FluidSynth ---

const char* soundfont_path() {
    // The General MIDI font of the distribution; RUNNER_SOUNDFONT names another one.
    if (const char* own = std::getenv("RUNNER_SOUNDFONT"); own && *own) return own;
    static const char* const candidates[] = {
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    };
    for (const char* path : candidates) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) return path;
    }
    return nullptr;
}

void quiet_log(int, const char*, void*) {}

bool decode_midi(std::span<const uint8_t> bytes, PcmSound& out) {
    const char* font = soundfont_path();
    if (!font) return false;
    for (int level = 0; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function(level, quiet_log, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kMidiRate);
    // Rendered offline: the player's clock must follow the rendered samples, not the wall clock.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    // FluidSynth's own default (0.2) leaves General MIDI music far quieter than sampled sounds.
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_player_t* player = synth ? new_fluid_player(synth) : nullptr;
    bool ok = player && fluid_synth_sfload(synth, font, 1) != FLUID_FAILED &&
              fluid_player_add_mem(player, bytes.data(), bytes.size()) == FLUID_OK &&
              fluid_player_play(player) == FLUID_OK;
    if (ok) {
        out.channels = 2;
        out.rate = kMidiRate;
        constexpr int kBlock = 1024;
        int16_t block[kBlock * 2];
        int64_t frames = 0, tail = 0;
        while (frames < kMaxFrames && tail < kMidiTailFrames) {
            if (fluid_player_get_status(player) != FLUID_PLAYER_PLAYING) tail += kBlock;
            fluid_synth_write_s16(synth, kBlock, block, 0, 2, block, 1, 2);
            out.samples.insert(out.samples.end(), block, block + kBlock * 2);
            frames += kBlock;
        }
    }
    if (player) {
        fluid_player_stop(player);
        delete_fluid_player(player);
    }
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return ok && !out.samples.empty();
}

uint32_t big_endian(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | p[i];
    return v;
}

bool is_midi(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "MThd", 4) == 0;
}

// FluidSynth takes any bytes and only finds out while playing that they are damaged, which then
// sounds like silence: the header and the chunks of every track must be whole.
bool midi_complete(std::span<const uint8_t> bytes) {
    if (bytes.size() < 14) return false;
    const uint32_t header = big_endian(&bytes[4], 4);
    const uint32_t tracks = big_endian(&bytes[10], 2);
    if (header < 6 || tracks == 0) return false;
    size_t at = 8 + size_t(header);
    for (uint32_t t = 0; t < tracks; ++t) {
        if (at > bytes.size() || bytes.size() - at < 8 || std::memcmp(&bytes[at], "MTrk", 4) != 0)
            return false;
        const size_t length = big_endian(&bytes[at + 4], 4);
        if (bytes.size() - at - 8 < length) return false;
        at += 8 + length;
    }
    return true;
}

} // namespace

bool decode_sound(std::span<const uint8_t> bytes, PcmSound& out) {
    out = PcmSound{};
    if (bytes.empty()) return false;
    if (is_midi(bytes)) return midi_complete(bytes) && decode_midi(bytes, out);
    return decode_sndfile(bytes, out);
}

} // namespace platform
