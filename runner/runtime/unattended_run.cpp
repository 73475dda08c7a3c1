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

#include <cstdio>
#include <sstream>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

std::FILE* g_log = nullptr;
std::vector<RScriptedEvent> g_events;
size_t g_next_event = 0;
RScriptedDebuggerHooks g_debugger_hooks;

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

int button_code(const std::string& name) {
    if (name == "left") return platform::mouse_left;
    if (name == "right") return platform::mouse_right;
    if (name == "middle") return platform::mouse_middle;
    return -1;
}

void deliver(const RScriptedEvent& line) {
    if (line.command.empty())
        deliver_window_event(line.event);
    else if (g_debugger_hooks.carry_out)
        g_debugger_hooks.carry_out(line.command, line.argument);
}

// Lines of this step and earlier; once a line pauses the game, the rest wait for the debugger.
void deliver_scripted(int64_t step) {
    while (!run_state().paused && g_next_event < g_events.size() &&
           g_events[g_next_event].step <= step)
        deliver(g_events[g_next_event++]);
}

// "debug NAME TEXT": the rest of the line after the name, one blank taken off, is the text.
bool read_debugger_command(std::istringstream& words, RScriptedEvent& line) {
    if (!(words >> line.command)) return false;
    std::getline(words, line.argument);
    if (!line.argument.empty() && line.argument.front() == ' ') line.argument.erase(0, 1);
    while (!line.argument.empty() && line.argument.back() == '\r')
        line.argument.pop_back();
    return g_debugger_hooks.accepts && g_debugger_hooks.accepts(line.command, line.argument);
}

// keyboard_wait or mouse_wait in an unattended run: the next scripted event comes now, whatever
// step it was meant for; with none left no input can ever come, so the game ends rather than
// wait for ever.
void deliver_while_waiting() {
    if (g_next_event < g_events.size()) {
        deliver_window_event(g_events[g_next_event++].event);
        return;
    }
    log_text("No scripted input is left for the wait: the game ends.");
    pending_command() = kCommandEnd;
}

void take_screenshot() {
    const std::string& file = run_options().screenshot;
    if (!file.empty() && !save_region_png(file)) {
        std::fprintf(stderr, "runner: cannot write the screenshot %s\n", file.c_str());
        run_state().screenshot_failed = true;
    }
}

} // namespace

bool take_scripted_event(platform::Event* event) {
    if (g_next_event >= g_events.size()) return false;
    *event = g_events[g_next_event++].event;
    return true;
}

bool parse_input_script(const std::string& text, std::vector<RScriptedEvent>& events,
                        std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string what;
        int64_t step = 0;
        if (!(words >> step)) {
            if (words.eof() && line.find_first_not_of(" \t\r") == std::string::npos) continue;
            error = "line " + std::to_string(number) + ": expected a step number";
            return false;
        }
        std::string name;
        platform::Event e;
        e.kind = platform::EventKind::key_down;
        bool ok = step >= 1 && bool(words >> what);
        if (ok && what == "debug") {
            RScriptedEvent command{step, e, {}, {}};
            if (!read_debugger_command(words, command)) {
                error =
                    "line " + std::to_string(number) + ": not a debugger command \"" + line + "\"";
                return false;
            }
            events.push_back(std::move(command));
            continue;
        }
        if (ok && (what == "press" || what == "down" || what == "up")) {
            ok = bool(words >> name) && (e.key = key_code(name)) > 0;
            e.kind = what == "up" ? platform::EventKind::key_up : platform::EventKind::key_down;
        } else if (ok && (what == "click" || what == "mouse_down" || what == "mouse_up")) {
            ok = bool(words >> name >> e.x >> e.y) && (e.button = button_code(name)) > 0;
            e.kind = what == "mouse_up" ? platform::EventKind::mouse_up
                                        : platform::EventKind::mouse_down;
        } else if (ok && what == "move") {
            ok = bool(words >> e.x >> e.y);
            e.kind = platform::EventKind::mouse_move;
        } else if (ok && what == "wheel") {
            ok = bool(words >> e.wheel);
            e.kind = platform::EventKind::wheel;
        } else if (ok && what == "close") {
            e.kind = platform::EventKind::close;
        } else if (ok && what == "type") {
            // The rest of the line after one blank, as typed text.
            std::getline(words, e.text);
            if (!e.text.empty() && (e.text.front() == ' ' || e.text.front() == '\t'))
                e.text.erase(0, 1);
            while (!e.text.empty() && (e.text.back() == '\r' || e.text.back() == ' '))
                e.text.pop_back();
            ok = !e.text.empty();
            e.kind = platform::EventKind::text;
        } else {
            ok = false;
        }
        std::string extra;
        if (!ok || (words >> extra)) {
            error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
        events.push_back({step, e, {}, {}});
        // press and click are a down at the step and an up at the next one.
        if (what == "press") {
            e.kind = platform::EventKind::key_up;
            events.push_back({step + 1, e, {}, {}});
        } else if (what == "click") {
            e.kind = platform::EventKind::mouse_up;
            events.push_back({step + 1, e, {}, {}});
        }
    }
    std::stable_sort(
        events.begin(), events.end(),
        [](const RScriptedEvent& a, const RScriptedEvent& b) { return a.step < b.step; });
    return true;
}

void set_scripted_debugger_hooks(const RScriptedDebuggerHooks& hooks) {
    g_debugger_hooks = hooks;
}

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
    if (headless()) set_input_wait_hook(deliver_while_waiting);
    set_step_limit(o.frames);
    if (!o.screenshot.empty()) set_last_frame_hook(take_screenshot);
    if (o.frame_times) frame_times_enable();
    return true;
}
