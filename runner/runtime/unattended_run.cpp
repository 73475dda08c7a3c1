/*
 * Sets up unattended runs from the run options: a log that receives debug messages and the text of
 * every form, an input script parsed into events tagged with steps, a screenshot after the last
 * step, and frame timing. install_run_options runs first and installs the hooks. After that, the
 * step loop calls deliver_scripted before each turn, while waits and pauses take events out of
 * step order through deliver_while_waiting, deliver_paused_input and take_scripted_event. All of
 * these share g_events and the cursor g_next_event, so a line taken by one path is never delivered
 * again by another.
 */
#include "runner/runtime/unattended_run.h"

#include "runner/graphics/graphics_device.h"
#include "runner/loading/program.h"
#include "runner/loading/whole_file.h"
#include "runner/platform/ui.h"
#include "runner/runtime/frame_times.h"
#include "runner/runtime/input.h"
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/builtins_language.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

// Null when no log was asked for; log_text then does nothing.
std::FILE* g_log = nullptr;
// Sorted by step once parsing has finished; g_next_event is the index of the first line not yet
// delivered and only grows, except when install_run_options resets it.
std::vector<RScriptedEvent> g_events;
size_t g_next_event = 0;
// With no accepts hook, every debug line is rejected while parsing; with no carry_out, a debugger
// line is dropped when delivered.
RScriptedDebuggerHooks g_debugger_hooks;

// "a\r\nb\rc" becomes three log lines; each message is flushed at once, so nothing waits in the
// buffer.
void log_text(std::string_view text) {
    if (!g_log) return;
    // Reports use "\r" and "\r\n" inside one message; the log keeps one line per line.
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            line += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += text[i];
        }
    }
    std::fprintf(g_log, "%s\n", line.c_str());
    std::fflush(g_log);
}

// Everything the forms show also goes to the log. The error form shows all reports so far;
// only the part added since its last showing is new.
class LoggingUI : public platform::UI {
  public:
    explicit LoggingUI(std::unique_ptr<platform::UI> inner) : m_inner(std::move(inner)) {}
    void message(std::string_view text) override {
        log_text(text);
        m_inner->message(text);
    }
    // If the form showed 40 characters before and now holds 90, only characters 40 to 89 are
    // logged, after the separator characters at their front are dropped; a shorter text is logged
    // in full.
    platform::ErrorChoice error_form(std::string_view text, bool fatal) override {
        if (text.size() < m_shown) m_shown = 0; // the form was cleared
        std::string_view added = text.substr(m_shown);
        // Reports are separated in the form by a line of underscores: not part of a report.
        while (!added.empty() &&
               (added.front() == '\n' || added.front() == '\r' || added.front() == '_'))
            added.remove_prefix(1);
        log_text(added);
        m_shown = text.size();
        return m_inner->error_form(text, fatal);
    }

  private:
    std::unique_ptr<platform::UI> m_inner;
    size_t m_shown = 0;
};

// Names are matched without regard to case. A single letter or digit gives its upper-case
// character code ("a" gives 65, "5" gives 53). Any other whole decimal number from 1 to 255 is
// taken as the code itself ("65" gives 65). Anything else gives -1.
int key_code(const std::string& name) {
    static const struct {
        const char* name;
        int code;
    } kNames[] = {
        {"left", 37},     {"up", 38},     {"right", 39}, {"down", 40},    {"space", 32},
        {"enter", 13},    {"escape", 27}, {"shift", 16}, {"control", 17}, {"alt", 18},
        {"backspace", 8}, {"tab", 9},     {"f1", 112},   {"f2", 113},     {"f3", 114},
        {"f4", 115},      {"f5", 116},    {"f6", 117},   {"f7", 118},     {"f8", 119},
        {"f9", 120},      {"f10", 121},   {"f11", 122},  {"f12", 123},
    };
    std::string lower;
    for (char c : name)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& k : kNames)
        if (lower == k.name) return k.code;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    char* end = nullptr;
    const long code = std::strtol(name.c_str(), &end, 10);
    if (!name.empty() && *end == 0 && code > 0 && code < 256) return int(code);
    return -1;
}

// Only these exact lower-case names are known; everything else gives -1.
int button_code(const std::string& name) {
    if (name == "left") return platform::mouse_left;
    if (name == "right") return platform::mouse_right;
    if (name == "middle") return platform::mouse_middle;
    return -1;
}

// A line with a command goes to the debugger; any other line goes through deliver_window_event,
// the same way as real window input.
void deliver(const RScriptedEvent& line) {
    if (line.command.empty())
        deliver_window_event(line.event);
    else if (g_debugger_hooks.carry_out)
        g_debugger_hooks.carry_out(line.command, line.argument);
}

// Lines of this step and earlier; once a line pauses the game, the rest wait for the debugger.
void deliver_scripted(int64_t step) {
    // Stops at the first line of a later step, because the list is sorted. The paused test is
    // repeated before each line, so a debug line that pauses the game holds back the lines after
    // it.
    while (!run_state().paused && g_next_event < g_events.size() &&
           g_events[g_next_event].step <= step)
        deliver(g_events[g_next_event++]);
}

// keyboard_wait or mouse_wait in an unattended run: the next scripted event comes now, whatever
// step it was meant for; with none left no input can ever come, so the game ends rather than
// wait for ever.
void deliver_while_waiting() {
    // The step a line carries is ignored here: waiting takes whatever line is next.
    if (g_next_event < g_events.size()) {
        deliver_window_event(g_events[g_next_event++].event);
        return;
    }
    log_text("No scripted input is left for the wait: the game ends.");
    pending_command() = kCommandEnd;
}

// A failed write only prints a message and sets a flag; the game still ends as planned.
void take_screenshot() {
    const std::string& file = run_options().screenshot;
    if (!file.empty() && !save_region_png(file)) {
        std::fprintf(stderr, "runner: cannot write the screenshot %s\n", file.c_str());
        run_state().screenshot_failed = true;
    }
}

} // namespace

// With no line left it returns false and leaves *event as it was.
bool take_scripted_event(platform::Event* event) {
    if (g_next_event >= g_events.size()) return false;
    *event = g_events[g_next_event++].event;
    return true;
}

namespace {

// What is wrong with a line of an input script, naming the word.
struct ScriptProblem {
    std::string text;
};

// One line of an input script cut into words.
class ScriptLine {
  public:
    // m_ends holds the index just past each word: "  12 type hi" gives the words "12", "type" and
    // "hi" with ends 4, 9 and 12.
    explicit ScriptLine(const std::string& line) : m_line(line) {
        const auto blank = [&](size_t i) { return std::isspace((unsigned char)line[i]) != 0; };
        for (size_t i = 0; i < line.size();) {
            if (blank(i)) {
                ++i;
                continue;
            }
            const size_t start = i;
            while (i < line.size() && !blank(i))
                ++i;
            m_words.push_back(line.substr(start, i - start));
            m_ends.push_back(i);
        }
    }
    bool blank() const { return m_words.empty(); }
    bool done() const { return m_next == m_words.size(); }

    // The next word, which `what` describes when it is missing.
    std::string word(const std::string& what) {
        // Every problem is thrown as a ScriptProblem, which parse_input_script turns into the
        // error of the line.
        if (done()) throw ScriptProblem{"missing " + what};
        return m_words[m_next++];
    }
    int64_t number(const std::string& what, int64_t low,
                   int64_t high = std::numeric_limits<int64_t>::max()) {
        const std::string w = word(what);
        char* end = nullptr;
        errno = 0;
        // Rejects an empty word, trailing characters, a value that overflows long long (errno is
        // set) and anything outside [low, high]; for example, a step of "0" fails because low is
        // 1.
        const long long n = std::strtoll(w.c_str(), &end, 10);
        if (end == w.c_str() || *end != 0 || errno != 0 || n < low || n > high)
            throw ScriptProblem{"\"" + w + "\" is not " + what};
        return n;
    }
    void finish() {
        if (!done()) throw ScriptProblem{"\"" + m_words[m_next] + "\" is one word too many"};
    }
    // The rest of the line as it stands after the one blank that ends the last word read, less
    // blanks at its end: typed text and debugger arguments keep their inner and leading spaces.
    std::string rest() {
        // For "3 type  hello world " after the words "3" and "type", the word ends at 6, so from
        // is 7 and the result is " hello world". After rest, finish always succeeds because every
        // word counts as read.
        const size_t from = m_next == 0 ? 0 : m_ends[m_next - 1] + 1;
        std::string text = from < m_line.size() ? m_line.substr(from) : std::string();
        while (!text.empty() && std::isspace((unsigned char)text.back()))
            text.pop_back();
        m_next = m_words.size();
        return text;
    }

  private:
    std::string m_line;
    std::vector<std::string> m_words;
    std::vector<size_t> m_ends; // where each word ends in the line
    size_t m_next = 0;
};

// "STEP debug NAME TEXT": a command the debugger window checks and carries out.
RScriptedEvent read_debugger_command(ScriptLine& words, int64_t step) {
    // The word after "debug" is the command and the rest of the line is its argument. accepts is
    // asked while parsing, so a bad command fails before the game runs.
    RScriptedEvent line{step, {}, words.word("a debugger command"), {}};
    line.argument = words.rest();
    if (!g_debugger_hooks.accepts || !g_debugger_hooks.accepts(line.command, line.argument))
        throw ScriptProblem{"not a debugger command \"" + line.command + "\""};
    return line;
}

platform::Event read_event(ScriptLine& words, const std::string& what) {
    using platform::EventKind;
    platform::Event e;
    auto number = [&](const char* name) {
        return int(
            words.number(name, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    // A key must come out positive; key_code gives -1 for an unknown name.
    if (what == "press" || what == "down" || what == "up") {
        const std::string name = words.word("a key");
        if ((e.key = key_code(name)) <= 0) throw ScriptProblem{"\"" + name + "\" is not a key"};
        e.kind = what == "up" ? EventKind::key_up : EventKind::key_down;
    } else if (what == "click" || what == "mouse_down" || what == "mouse_up") {
        const std::string name = words.word("a mouse button");
        if ((e.button = button_code(name)) <= 0)
            throw ScriptProblem{"\"" + name + "\" is not a mouse button (left, right, middle)"};
        e.x = number("an x position");
        e.y = number("a y position");
        e.kind = what == "mouse_up" ? EventKind::mouse_up : EventKind::mouse_down;
    } else if (what == "move") {
        e.x = number("an x position");
        e.y = number("a y position");
        e.kind = EventKind::mouse_move;
    } else if (what == "wheel") {
        e.wheel = number("a number of notches");
        e.kind = EventKind::wheel;
    } else if (what == "type") {
        e.text = words.rest();
        if (e.text.empty()) throw ScriptProblem{"missing the text to type"};
        e.kind = EventKind::text;
    } else if (what == "close" || what == "focus_lost" || what == "focus_gained") {
        e.kind = what == "close"        ? EventKind::close
                 : what == "focus_lost" ? EventKind::focus_lost
                                        : EventKind::focus_gained;
    } else {
        throw ScriptProblem{"\"" + what +
                            "\" is not an event (down, up, press, mouse_down, mouse_up, "
                            "click, move, wheel, type, close, focus_lost, focus_gained, debug)"};
    }
    // No event takes more words than it read, so one more word is an error.
    words.finish();
    return e;
}

} // namespace

// A '#' starts a comment anywhere in a line, even inside typed text: "4 type a#b" types "a".
// Errors give line numbers counted from 1. The first bad line ends parsing with false, and the
// events pushed before it stay in the vector.
bool parse_input_script(const std::string& text, std::vector<RScriptedEvent>& events,
                        std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        ScriptLine words(line);
        if (words.blank()) continue;
        try {
            const int64_t step = words.number("a step number (a whole number from 1)", 1);
            const std::string what = words.word("an event");
            if (what == "debug") {
                events.push_back(read_debugger_command(words, step));
                continue;
            }
            platform::Event e = read_event(words, what);
            events.push_back({step, e});
            // press and click are a down at the step and an up at the next one.
            if (what == "press") {
                e.kind = platform::EventKind::key_up;
                events.push_back({step + 1, e});
            } else if (what == "click") {
                e.kind = platform::EventKind::mouse_up;
                events.push_back({step + 1, e});
            }
        } catch (const ScriptProblem& problem) {
            error = "line " + std::to_string(number) + ": " + problem.text;
            return false;
        }
    }
    // The sort is stable, so the file order holds within a step. For "6 down a" written before "5
    // press a", the order becomes down at 5, "6 down a", then up at 6.
    std::stable_sort(
        events.begin(), events.end(),
        [](const RScriptedEvent& a, const RScriptedEvent& b) { return a.step < b.step; });
    return true;
}

void set_scripted_debugger_hooks(const RScriptedDebuggerHooks& hooks) {
    g_debugger_hooks = hooks;
}

// While paused, each call delivers one line whatever its step. When no line is left, only a
// headless run is stopped.
void deliver_paused_input() {
    if (g_next_event < g_events.size()) {
        deliver(g_events[g_next_event++]);
        return;
    }
    if (!headless()) return;
    log_text("No scripted input is left while the game is paused: the game ends.");
    stop_game();
}

void log_line(std::string_view text) {
    log_text(text);
}

// Reorders each pixel into red, green, blue and alpha bytes for the PNG writer. It returns false
// for an empty region or a failed write.
bool save_region_png(const std::string& path) {
    const CBitmap32 image = read_whole_region();
    if (image.width() <= 0 || image.height() <= 0) return false;
    std::vector<uint8_t> rgba(size_t(image.width()) * size_t(image.height()) * 4);
    const uint32_t* pixels = image.pixels();
    for (size_t i = 0; i < rgba.size() / 4; ++i) {
        const uint32_t p = pixels[i]; // 0xAARRGGBB
        rgba[i * 4 + 0] = uint8_t(p >> 16);
        rgba[i * 4 + 1] = uint8_t(p >> 8);
        rgba[i * 4 + 2] = uint8_t(p);
        rgba[i * 4 + 3] = 255; // the frame as shown: the window has no transparency
    }
    return stbi_write_png(path.c_str(), image.width(), image.height(), 4, rgba.data(),
                          image.width() * 4) != 0;
}

// The log comes first, so the UI is wrapped before anything shows a form. A script that cannot be
// read or parsed prints why and returns false. Only a script parsed without error installs
// deliver_scripted.
bool install_run_options(std::unique_ptr<platform::UI>& ui) {
    const RRunOptions& o = run_options();
    if (!o.log.empty()) {
        g_log = std::fopen(o.log.c_str(), "w");
        if (!g_log) {
            std::fprintf(stderr, "runner: cannot write the log %s\n", o.log.c_str());
            return false;
        }
        set_debug_message_hook(log_text);
        ui = std::make_unique<LoggingUI>(std::move(ui));
    }
    if (!o.input.empty()) {
        auto bytes = read_file(o.input);
        std::string error;
        // Cleared before parsing, so a second call starts from an empty list at the first line.
        g_events.clear();
        g_next_event = 0;
        if (!bytes)
            error = unreadable_reason(o.input);
        else if (parse_input_script(std::string(bytes->begin(), bytes->end()), g_events, error))
            set_before_step_hook(deliver_scripted);
        if (!error.empty()) {
            std::fprintf(stderr, "runner: input script %s: %s\n", o.input.c_str(), error.c_str());
            return false;
        }
    }
    // The wait hook is installed only for headless runs.
    if (headless()) set_input_wait_hook(deliver_while_waiting);
    // o.frames becomes the step limit; per the step loop, -1 means the game never ends for this
    // reason.
    set_step_limit(o.frames);
    if (!o.screenshot.empty()) set_last_frame_hook(take_screenshot);
    if (o.frame_times) frame_times_enable();
    return true;
}
