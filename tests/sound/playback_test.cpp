#include "runner/sound/sample_list.h"
#include "runner/sound/sound_system.h"
#include "tests/sound/audio_fixture.h"

using namespace sound_test;

namespace {

using sound_playback = AudioTest;

// Every supported file format decodes and sounds.
TEST_F(sound_playback, EachFormatPlays) {
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"wav", sine_wav(440, 0.25)},
        {"ogg", read_file(data_file("tone.ogg"))},
        {"flac", read_file(data_file("tone.flac"))},
        {"mp3", read_file(data_file("tone.mp3"))},
        {"midi", read_file(data_file("tone.mid"))},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.bytes.empty());
        const int sample = load(f.bytes);
        sample_play(sample, false);
        EXPECT_TRUE(sample_is_playing(sample));
        EXPECT_GT(render(0.2).rms(), 0.01);
        sample_stop(sample);
        sample_free(sample);
    }
}

TEST_F(sound_playback, UndecodableDataGivesNoSample) {
    const std::vector<uint8_t> junk(1000, 0x5A);
    EXPECT_EQ(sample_load_memory(junk, kSoundNormal), -1);
    EXPECT_EQ(sample_load_memory({}, kSoundNormal), -1);
    // A truncated MIDI header is no MIDI file either.
    const std::vector<uint8_t> bad_midi = {'M', 'T', 'h', 'd', 0, 0,    0,   6,
                                           0,   0,   0,   1,   1, 0xE0, 'M', 'T'};
    EXPECT_EQ(sample_load_memory(bad_midi, kSoundNormal), -1);
}

TEST_F(sound_playback, PlaysStopsAndLoops) {
    const int once = load(sine_wav(440, 0.2));
    sample_play(once, false);
    EXPECT_GT(render(0.1).rms(), 0.1);
    sample_stop(once);
    EXPECT_FALSE(sample_is_playing(once));
    EXPECT_LT(render(0.1).rms(), 1e-4);

    // Played to its end it falls silent; looped it goes on past its length.
    sample_play(once, false);
    render(0.3);
    EXPECT_FALSE(sample_is_playing(once));
    EXPECT_LT(render(0.1).rms(), 1e-4);
    sample_play(once, true);
    const Signal looped = render(0.7);
    EXPECT_TRUE(sample_is_playing(once));
    EXPECT_GT(looped.rms(-1, 0.5, 0.7), 0.1);
}

TEST_F(sound_playback, NormalSoundsOverlapWhileMusicReplacesMusic) {
    const int a = load(sine_wav(440, 1)), b = load(sine_wav(660, 1));
    sample_play(a, false);
    const double alone = render(0.1).rms();
    sample_play(b, false);
    const double together = render(0.1).rms();
    EXPECT_TRUE(sample_is_playing(a));
    EXPECT_TRUE(sample_is_playing(b));
    EXPECT_NEAR(together / alone, std::sqrt(2.0), 0.15); // two unrelated tones add their power
    sample_stop_all();

    const int m1 = load(sine_wav(440, 1), kSoundBackground),
              m2 = load(sine_wav(660, 1), kSoundBackground);
    sample_play(m1, true);
    sample_play(m2, true);
    EXPECT_FALSE(sample_is_playing(m1));
    EXPECT_TRUE(sample_is_playing(m2));
    EXPECT_NEAR(render(0.1).rms() / alone, 1.0, 0.1);
}

TEST_F(sound_playback, VolumeLowersTheLevelByItsDecibels) {
    EXPECT_EQ(volume_millibels(0.5), -4800);
    EXPECT_EQ(volume_millibels(0), -9600);
    EXPECT_EQ(global_volume_millibels(1), 1000);
    EXPECT_EQ(global_volume_millibels(0), -10000);
    EXPECT_EQ(global_volume_millibels(5), 1000);

    const int sample = load(sine_wav(440, 1));
    sample_play(sample, true);
    const double full = render(0.1).rms();
    // Half volume is -48 dB; a quarter of the range below full is -24 dB.
    for (auto [volume, db] : {std::pair{0.5, -48.0}, std::pair{0.75, -24.0}}) {
        sample_volume(sample, 0, volume);
        settle();
        EXPECT_NEAR(decibels(render(0.1).rms() / full), db, 0.5) << volume;
    }
    sample_volume(sample, 0, 0);
    settle();
    EXPECT_LT(render(0.1).rms(), 1e-3 * full);
}

TEST_F(sound_playback, FadeMovesTheVolumeOverTime) {
    const int sample = load(sine_wav(440, 2));
    sample_play(sample, true);
    sample_volume(sample, 1000, 0.5); // to -48 dB over a second
    const Signal s = render(1.2);
    const double start = s.rms(-1, 0, 0.05), middle = s.rms(-1, 0.45, 0.55),
                 end = s.rms(-1, 1.1, 1.2);
    EXPECT_NEAR(decibels(middle / start), -24, 1.5);
    EXPECT_NEAR(decibels(end / start), -48, 1.0);
}

TEST_F(sound_playback, PanMovesEnergyBetweenChannels) {
    const int sample = load(sine_wav(440, 1));
    sample_play(sample, true);
    Signal s = render(0.1);
    EXPECT_NEAR(s.rms(0) / s.rms(1), 1.0, 0.05);
    sample_pan(sample, 1);
    settle();
    s = render(0.1);
    EXPECT_LT(s.rms(0), 0.05 * s.rms(1));
    sample_pan(sample, -1);
    settle();
    s = render(0.1);
    EXPECT_LT(s.rms(1), 0.05 * s.rms(0));
    sample_pan(sample, 0.1); // a small pan leans right but keeps both sides
    settle();
    s = render(0.1);
    EXPECT_GT(s.rms(1), s.rms(0));
    EXPECT_GT(s.rms(0), 0.3 * s.rms(1));
}

TEST_F(sound_playback, StereoSoundsPanToo) {
    const int sample = load(sine_wav(440, 1, 2));
    sample_play(sample, true);
    sample_pan(sample, 1);
    settle();
    const Signal s = render(0.1);
    EXPECT_LT(s.rms(0), 0.1 * s.rms(1));
}

TEST_F(sound_playback, GlobalVolumeScalesEverything) {
    const int sample = load(sine_wav(440, 1, 1, 0.1));
    sample_play(sample, true);
    const double normal = render(0.1).rms();
    sound_global_volume(0);
    settle();
    EXPECT_LT(render(0.1).rms(), 1e-3 * normal);
    sound_global_volume(10.0 / 11); // 0 hundredths of decibels: as loud as the sound itself
    settle();
    const double unity = render(0.1).rms();
    sound_global_volume(1); // +10 dB
    settle();
    EXPECT_NEAR(decibels(render(0.1).rms() / unity), 10, 0.5);
}

TEST_F(sound_playback, BackgroundTempoChangesTheMusicSpeed) {
    const int music = load(sine_wav(440, 0.4), kSoundBackground);
    sound_background_tempo(2);
    sample_play(music, false);
    render(0.3); // twice as fast, the 0.4 s music is over after 0.2 s
    EXPECT_FALSE(sample_is_playing(music));
}

TEST_F(sound_playback, FarThreeDimensionalSoundIsQuieter) {
    const int sample = load(sine_wav(440, 1), kSound3D);
    sample_3d_distance(sample, 1, 1000);
    sample_3d_position(sample, 0, 0, 1);
    sample_play(sample, true);
    const double near = render(0.1).rms();
    sample_3d_position(sample, 0, 0, 20);
    settle();
    EXPECT_NEAR(decibels(render(0.1).rms() / near), decibels(1.0 / 20), 1.0);
    // To the right of the listener it sounds on the right.
    sample_3d_position(sample, 5, 0, 0);
    settle();
    const Signal side = render(0.1);
    EXPECT_GT(side.rms(1), 2 * side.rms(0));
    // 3D settings leave other kinds alone.
    const int flat = load(sine_wav(440, 1));
    sample_3d_position(flat, 0, 0, 1000);
    sample_stop(sample);
    sample_play(flat, true);
    settle();
    EXPECT_NEAR(render(0.1).rms(), near, 0.05 * near);
}

TEST_F(sound_playback, ConeLowersTheSoundOutsideIt) {
    const int sample = load(sine_wav(440, 1), kSound3D);
    sample_3d_position(sample, 0, 0, 2);
    sample_play(sample, true);
    const double open = render(0.1).rms();
    // Pointing away from the listener, with -20 dB outside a narrow cone.
    sample_3d_cone(sample, 0, 0, 1, 30, 60, 0.8);
    settle();
    EXPECT_NEAR(decibels(render(0.1).rms() / open), -20, 1.0);
}

TEST_F(sound_playback, MidiRendersNotes) {
    const int sample = load(read_file(data_file("tone.mid")));
    sample_play(sample, false);
    const Signal s = render(1.5);
    EXPECT_GT(s.rms(-1, 0.05, 0.4), 0.005);
    // The note ends after half a second; its release dies away.
    EXPECT_LT(s.rms(-1, 1.3, 1.5), 0.2 * s.rms(-1, 0.05, 0.4));
}

TEST_F(sound_playback, PlayerKindPlaysItsFile) {
    const auto file = std::filesystem::temp_directory_path() / "runner_sound_player.wav";
    {
        std::ofstream out(file, std::ios::binary);
        const auto bytes = sine_wav(440, 0.5);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    EXPECT_EQ(sample_load_file((file.string() + ".missing"), kSoundMultimedia), -1);
    const int a = sample_load_file(file.string(), kSoundMultimedia);
    const int b = sample_load_file(file.string(), kSoundMultimedia);
    ASSERT_GE(a, 0);
    EXPECT_EQ(sample_kind(a), kSoundMultimedia);
    sample_play(a, false);
    EXPECT_TRUE(sample_is_playing(a));
    EXPECT_GT(render(0.1).rms(), 0.05);
    // Volume and pan leave the player's sounds alone.
    sample_volume(a, 0, 0);
    settle();
    EXPECT_GT(render(0.1).rms(), 0.05);
    sample_stop(b); // the same file: the player stops
    EXPECT_FALSE(sample_is_playing(a));
    std::filesystem::remove(file);
}

TEST_F(sound_playback, FreedSamplesLeaveTheirSlotToTheNext) {
    const int a = load(sine_wav(440, 0.1)), b = load(sine_wav(440, 0.1));
    sample_free(a);
    EXPECT_FALSE(sample_exists(a));
    sample_play(a, false); // nothing happens for a sample that does not exist
    EXPECT_FALSE(sample_is_playing(a));
    EXPECT_EQ(load(sine_wav(440, 0.1)), a);
    EXPECT_TRUE(sample_exists(b));
}

TEST(sound_null_backend, LoadsFailAndNothingBreaks) {
    auto audio = platform::make_null_audio();
    EXPECT_FALSE(audio->active());
    EXPECT_EQ(audio->load(sine_wav(440, 0.1), platform::ChannelKind::normal), -1);
    audio->play(0, true);
    EXPECT_FALSE(audio->playing(0));
    float out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    audio->render(out, 4);
    for (float v : out)
        EXPECT_EQ(v, 0);
}

} // namespace

namespace {

// A headless run hears nothing, but its sounds still end when their time has passed. The
// device opens with the first sound, not at the start: steps before it have nothing to move.
TEST(sound_main, HeadlessStepsMoveSoundsOn) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    sound_start(true);
    sound_step(300000);
    EXPECT_FALSE(sound_audio_open());
    const int sample = sample_load_memory(sine_wav(440, 0.5), kSoundNormal);
    ASSERT_GE(sample, 0);
    sample_play(sample, false);
    sound_step(300000);
    EXPECT_TRUE(sample_is_playing(sample));
    sound_step(300000);
    EXPECT_FALSE(sample_is_playing(sample));
    EXPECT_TRUE(sound_audio_open());
    sound_end();
    EXPECT_FALSE(sound_audio_open());
}

} // namespace
