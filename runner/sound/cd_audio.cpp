/*
 * Drives CD audio by sending media-control command strings to a replaceable interpreter and
 * parsing their text answers. Each query first opens the device and checks that media is present.
 * A timed query switches the time format to milliseconds before asking and back to tmsf after it,
 * so later track queries read track:minutes:seconds:frames. Answers are cut to a fixed buffer
 * size. An empty or digitless answer parses as 0, so without an interpreter every query gives 0 or
 * false.
 */
#include "runner/sound/cd_audio.h"

#include <algorithm>
#include <cctype>

namespace {

// The answer buffer of the cd_* functions.
constexpr size_t kCdAnswerSize = 20;

// Wiring (a test installs a fake drive), not sound state.
MciInterpreter g_interpreter;

std::string send(std::string_view command) {
    return mci_send(command, kCdAnswerSize);
}
void open() {
    send("open cdaudio");
}
std::string mode() {
    return send("status cdaudio mode");
}

// "tt:mm:ss:ff" position of cd_set_track_position and the minutes/seconds of cd_track_position.
std::string two_digits(int n) {
    std::string s = std::to_string(n);
    // Pads one digit to two: 5 gives "05", while 12 or 123 stay as they are.
    return s.size() < 2 ? "0" + s : s;
}

void play_or_seek(const std::string& position) {
    // A playing disc restarts from the new position; a stopped one only moves there and stays
    // stopped.
    if (cd_playing())
        send("play cdaudio from " + position);
    else
        send("seek cdaudio to " + position);
}

} // namespace

std::string mci_send(std::string_view command, size_t answer_size) {
    // Without an interpreter every command answers with an empty string.
    std::string answer = g_interpreter ? g_interpreter(command) : std::string();
    // Returning early keeps answer_size - 1 from wrapping around as an unsigned value when the
    // size is 0.
    if (answer_size == 0) return {};
    // With a size of 20 a 25-character answer keeps its first 19 characters, as a buffer ending in
    // a terminator would.
    if (answer.size() > answer_size - 1) answer.resize(answer_size - 1);
    return answer;
}

void set_mci_interpreter(MciInterpreter interpreter) {
    g_interpreter = std::move(interpreter);
}

// Skips everything before the first digit: "track -12x" gives -12, "abc" gives 0.
int mci_number(std::string_view answer) {
    size_t i = 0;
    while (i < answer.size() && !std::isdigit(static_cast<unsigned char>(answer[i])))
        ++i;
    if (i == answer.size()) return 0;
    // The minus sign counts only when it sits right before the first digit.
    const bool negative = i > 0 && answer[i - 1] == '-';
    long long value = 0;
    for (; i < answer.size() && std::isdigit(static_cast<unsigned char>(answer[i])); ++i)
        value = std::min(value * 10 + (answer[i] - '0'), 2147483647LL);
    return int(negative ? -value : value);
}

void cd_init() {
    send("close cdaudio");
    open();
}

bool cd_present() {
    open();
    return send("status cdaudio media present") == "true";
}

int cd_number() {
    open();
    return cd_present() ? mci_number(send("status cdaudio number of tracks")) : 0;
}

bool cd_playing() {
    open();
    return cd_present() && mode() == "playing";
}

bool cd_paused() {
    open();
    if (!cd_present()) return false;
    const std::string m = mode();
    // A stopped disc counts as paused as well.
    return m == "paused" || m == "stopped";
}

int cd_track() {
    open();
    send("set cdaudio time format tmsf wait");
    if (!cd_present()) return 0;
    // In tmsf format the first two characters are the track: "03:01:20:00" gives 3.
    return mci_number(send("status cdaudio position").substr(0, 2));
}

int cd_length() {
    open();
    // The length is asked in milliseconds, and tmsf is restored even when no disc is present.
    send("set cdaudio time format ms wait");
    int length = 0;
    if (cd_present()) length = mci_number(send("status cdaudio length wait"));
    send("set cdaudio time format tmsf wait");
    return length;
}

int cd_track_length(int track) {
    open();
    // Tracks count from 1, so 0, a negative number or one past the track count gives 0 before any
    // format change.
    if (track <= 0 || track > cd_number()) return 0;
    send("set cdaudio time format milliseconds wait");
    int length = 0;
    if (cd_present())
        length = mci_number(send("status cdaudio length track " + std::to_string(track)));
    send("set cdaudio time format tmsf wait");
    return length;
}

int cd_position() {
    open();
    send("set cdaudio time format milliseconds wait");
    int position = 0;
    if (cd_present()) position = mci_number(send("status cdaudio position"));
    send("set cdaudio time format tmsf wait");
    return position;
}

int cd_track_position() {
    open();
    send("set cdaudio time format tmsf wait");
    if (!cd_present()) return 0;
    const std::string p = send("status cdaudio position");
    const auto part = [&](size_t from) {
        return p.size() > from ? mci_number(p.substr(from, 2)) : 0;
    };
    // Only minutes and seconds count, frames are dropped: "02:03:15:40" gives 3 * 60000 + 15 *
    // 1000 = 195000, and a short answer gives 0 for the parts it lacks.
    return part(3) * 60000 + part(6) * 1000;
}

void cd_play(int first, int last) {
    if (!cd_present()) return;
    send("set cdaudio time format tmsf wait");
    // An empty range plays nothing, though the time format has already been set to tmsf.
    if (last < first) return;
    // Track numbers below 1 start from the first track.
    if (first <= 0) first = 1;
    // The end point is the start of the track after last, so first 2 and last 4 on a ten-track
    // disc send "from 2 to 5"; a last at or past the final track plays to the end of the disc.
    if (last < cd_number())
        send("play cdaudio from " + std::to_string(first) + " to " + std::to_string(last + 1));
    else
        send("play cdaudio from " + std::to_string(first));
}

void cd_stop() {
    if (cd_present()) send("stop cdaudio");
}

void cd_pause() {
    if (cd_present()) send("pause cdaudio");
}

void cd_resume() {
    if (cd_present()) send("play cdaudio");
}

void cd_set_position(int ms) {
    if (!cd_present()) return;
    send("set cdaudio time format milliseconds wait");
    play_or_seek(std::to_string(ms));
    send("set cdaudio time format tmsf");
}

void cd_set_track_position(int ms) {
    if (!cd_present()) return;
    const int track = cd_track();
    if (track <= 0) return;
    const std::string position =
        std::to_string(track) + ":" + two_digits(ms / 60000) + ":" + two_digits(ms % 60000 / 1000);
    send("set cdaudio time format tmsf wait");
    play_or_seek(position);
    send("set cdaudio time format tmsf");
}

void cd_open_door() {
    open();
    send("set cdaudio door open");
}

void cd_close_door() {
    open();
    send("set cdaudio door closed");
}
