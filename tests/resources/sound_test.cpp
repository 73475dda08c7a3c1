/*
 * Tests the sound list against a loopback audio device: records written and read back byte for
 * byte, when a sound's sample is made, how data that will not decode is played from a temporary
 * file, and the script functions that add, replace, delete and query sounds. SetUp points the
 * audio back ends at null drivers before it starts the device. TearDown resets the resource state
 * before it stops the device. The WAV data comes from wav_bytes, used as in-memory sound data and,
 * through write_wav, as a file on disk for sound_add and sound_replace.
 */
#include "runner/loading/stream.h"
#include "runner/platform/temp_folder.h"
#include "runner/resources/sound_resource.h"
#include "runner/sound/sample_list.h"
#include "tests/resources/script_fixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A short 16-bit mono WAV file of silence-free noise.
std::vector<uint8_t> wav_bytes() {
    // 2205 frames at 22050 frames per second make a tenth of a second; at 2 bytes per mono 16-bit
    // frame the data chunk holds 4410 bytes.
    const uint32_t frames = 2205, size = frames * 2;
    std::vector<uint8_t> out;
    // Appends v as n little-endian bytes, lowest first, as RIFF stores numbers; put(16, 2) adds
    // 0x10 then 0x00.
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk header and body
    // (8 + 16) and the data header (8), hence 36 plus the sample bytes.
    put(36 + size, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The fmt fields in order are body length 16, format 1 (PCM), 1 channel, 22050 frames per
    // second, byte rate 22050 × 2 = 44100, block align 2 and 16 bits per sample.
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(22050, 4);
    put(44100, 4);
    put(2, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(size, 4);
    for (uint32_t i = 0; i < frames; ++i)
        put(uint16_t(int16_t(8000 * std::sin(i * 0.1))), 2);
    return out;
}

// Fixed effects, volume, pan and names let round trips be checked field by field; has_data follows
// the data, so an empty vector gives a sound without data.
CSound make_sound(int32_t kind, std::vector<uint8_t> data, bool preload = true) {
    CSound s;
    s.kind = kind;
    s.file_type = ".wav";
    s.file_name = "beep.wav";
    s.has_data = !data.empty();
    s.data = std::move(data);
    s.effects = 2;
    s.volume = 0.8;
    s.pan = -0.25;
    s.preload = preload;
    return s;
}

// The sound list on a loopback device, the sound functions registered.
class resources_sound : public resource_test::CodeTest {
  protected:
    void SetUp() override {
        CodeTest::SetUp();
        // Set before the device starts, these select the null OpenAL Soft driver and the dummy SDL
        // driver, so no audio hardware is needed.
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The undecodable-data test expects temporary files under platform::temp_folder(), so a
        // folder is made when none exists yet.
        if (platform::temp_folder().empty()) {
            ASSERT_TRUE(platform::make_temp_folder());
        }
        sound_device_start(platform::AudioOutput::loopback);
    }
    void TearDown() override {
        resources_state().reset(); // gives the samples back while the device runs
        sound_device_stop();
        CodeTest::TearDown();
    }

    fs::path write_wav(const char* name) {
        // The process id prefix keeps files from test processes running in parallel apart in the
        // shared system temp directory.
        const fs::path p = fs::temp_directory_path() / (std::to_string(getpid()) + name);
        const auto bytes = wav_bytes();
        // The temporary ofstream is flushed and closed at the end of the statement, so the file is
        // complete when the path is returned.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
};

TEST_F(resources_sound, RecordAndListRoundTrip) {
    // Slots 0 and 2 are filled and slot 1 is left empty, so the list must keep a gap; the music
    // has no data and preload off.
    sound_set(0, std::make_unique<CSound>(make_sound(kSoundNormal, wav_bytes())), "snd_beep");
    sound_set(2, std::make_unique<CSound>(make_sound(kSoundBackground, {}, false)), "snd_music");
    CStream out;
    write_sound_list(out);

    // Clearing first shows that everything checked below comes from the stream.
    sound_list_clear();
    CStream in(out.bytes());
    ASSERT_TRUE(read_sound_list(in));
    EXPECT_EQ(in.remaining(), 0u);
    // The count of 3 includes the empty slot 1, which reads back as not existing.
    ASSERT_EQ(sound_count(), 3);
    EXPECT_FALSE(sound_exists(1));
    EXPECT_EQ(sound_name(1), "<undefined>");
    EXPECT_EQ(find_sound("snd_music"), 2);
    const CSound* beep = sound_get(0);
    EXPECT_EQ(beep->data, wav_bytes());
    EXPECT_EQ(beep->effects, 2);
    EXPECT_DOUBLE_EQ(beep->pan, -0.25);
    EXPECT_EQ(beep->sample, -1); // reading makes no samples
    EXPECT_FALSE(sound_get(2)->has_data);
    EXPECT_FALSE(sound_get(2)->preload);
    CStream again;
    write_sound_list(again);
    // Writing the read list again must give the same bytes, so no field is lost or changed.
    EXPECT_EQ(again.bytes(), out.bytes());

    CStream bad(out.bytes());
    bad.seek(8 + 4 + 4 + 8); // the version of the first record, after its flag and name
    // Overwrites that word with a value the reader refuses, so reading the whole list fails.
    bad.write_int(601);
    bad.seek(0);
    EXPECT_FALSE(read_sound_list(bad));
}

TEST_F(resources_sound, PreloadDecidesWhenTheSampleIsMade) {
    // Sound "a" preloads and "b" does not; prepare_sounds makes a sample only for the preloaded
    // one.
    sound_set(0, std::make_unique<CSound>(make_sound(kSoundNormal, wav_bytes(), true)), "a");
    sound_set(1, std::make_unique<CSound>(make_sound(kSoundNormal, wav_bytes(), false)), "b");
    prepare_sounds();
    EXPECT_GE(sound_get(0)->sample, 0);
    EXPECT_EQ(sound_get(1)->sample, -1);
    // The first play loads it.
    EXPECT_TRUE(run("sound_play(1)"));
    EXPECT_GE(sound_get(1)->sample, 0);
    EXPECT_EQ(real("sound_isplaying(1)"), 1);
    EXPECT_TRUE(sound_get(1)->has_data); // playable sounds keep their data for a later restore
    // Discarding frees the sample but keeps the data, which restore then uses to make the sample
    // again.
    EXPECT_TRUE(run("sound_discard(1)"));
    EXPECT_EQ(sound_get(1)->sample, -1);
    EXPECT_TRUE(run("sound_restore(1)"));
    EXPECT_GE(sound_get(1)->sample, 0);
}

TEST_F(resources_sound, DataThatCannotBeDecodedPlaysFromATemporaryFile) {
    // 64 bytes of 0x42 are not a WAV, so prepare_sounds turns the sound into kSoundMultimedia,
    // writes its data to a file in the temp folder, drops the in-memory data and plays from the
    // file.
    const std::vector<uint8_t> junk(64, 0x42);
    sound_set(0, std::make_unique<CSound>(make_sound(kSoundNormal, junk)), "odd");
    CSound unsafe = make_sound(kSoundNormal, junk);
    // A file_type holding path parts must still put the temporary file directly in the temp
    // folder; the test expects the extension .snd in its place.
    unsafe.file_type = "/../../escape";
    sound_set(1, std::make_unique<CSound>(unsafe), "unsafe");
    prepare_sounds();
    const CSound* odd = sound_get(0);
    EXPECT_EQ(odd->kind, kSoundMultimedia);
    EXPECT_EQ(real("sound_get_kind(0)"), 3);
    EXPECT_FALSE(odd->has_data);
    ASSERT_FALSE(odd->temporary_file.empty());
    EXPECT_EQ(fs::path(odd->temporary_file).extension(), ".wav");
    EXPECT_EQ(fs::path(odd->temporary_file).parent_path(), fs::path(platform::temp_folder()));
    EXPECT_GE(odd->sample, 0);
    EXPECT_EQ(sample_kind(odd->sample), kSoundMultimedia);
    // An extension from the game data that is not plain stays inside the temp folder.
    const fs::path escaped = sound_get(1)->temporary_file;
    EXPECT_EQ(escaped.parent_path(), fs::path(platform::temp_folder()));
    EXPECT_EQ(escaped.extension(), ".snd");
}

TEST_F(resources_sound, AddReplaceDelete) {
    const fs::path file = write_wav("added.wav");
    // A path that does not exist gives -1 and adds no slot.
    EXPECT_EQ(real("sound_add('/no/such/file.wav', 0, 1)"), -1);
    EXPECT_EQ(sound_count(), 0);
    // The arguments are file, kind and preload; the first added sound takes slot 0 and is named
    // after it, and file_name keeps only the name without its folder.
    EXPECT_EQ(real("sound_add('" + file.string() + "', 1, 0)"), 0);
    EXPECT_EQ(sound_name(0), "__newsound0");
    EXPECT_EQ(sound_get(0)->file_type, ".wav");
    EXPECT_EQ(sound_get(0)->file_name, file.filename().string());
    EXPECT_EQ(real("sound_get_kind(0)"), 1);
    EXPECT_EQ(real("sound_get_preload(0)"), 0);
    EXPECT_EQ(sound_get(0)->sample, -1);

    // Replacing with kind 2 and preload 1 makes the sample at once and returns 1.
    EXPECT_EQ(real("sound_replace(0, '" + file.string() + "', 2, 1)"), 1);
    EXPECT_EQ(real("sound_get_kind(0)"), 2);
    EXPECT_GE(sound_get(0)->sample, 0);
    // A missing file and a slot that does not exist both return 0; only the second is checked for
    // its message.
    EXPECT_EQ(real("sound_replace(0, '/no/such/file.wav', 0, 1)"), 0);
    EXPECT_EQ(real("sound_replace(5, '" + file.string() + "', 0, 1)"), 0);
    EXPECT_EQ(last_action_error(), "Trying to replace non-existing sound.");

    // Saved so that the test can check deleting the sound also frees its sample.
    const int sample = sound_get(0)->sample;
    EXPECT_EQ(real("sound_delete(0)"), 1);
    EXPECT_FALSE(sound_exists(0));
    EXPECT_FALSE(sample_exists(sample));
    EXPECT_EQ(real("sound_delete(0)"), 0);
    EXPECT_EQ(last_action_error(), "Trying to delete non-existing sound.");
    fs::remove(file);
}

TEST_F(resources_sound, MissingSounds) {
    // Queries on a missing sound return defaults (0, "<undefined>", -1) and set no error message.
    EXPECT_EQ(real("sound_exists(3)"), 0);
    EXPECT_EQ(str("sound_get_name(3)"), "<undefined>");
    EXPECT_EQ(real("sound_get_kind(3)"), -1);
    EXPECT_EQ(real("sound_get_preload(3)"), -1);
    EXPECT_EQ(real("sound_isplaying(3)"), 0);
    EXPECT_EQ(last_action_error(), "");
    for (const char* call : {"sound_play(3)", "sound_volume(3, 0.5)", "sound_effect_set(3, 2)",
                             "sound_3d_set_sound_position(3, 1, 2, 3)"}) {
        // Cleared before each call so the message checked belongs to this call alone.
        reset_error_state();
        EXPECT_TRUE(run(call)) << call;
        EXPECT_EQ(last_action_error(), "Sound does not exist.") << call;
    }
}

} // namespace
