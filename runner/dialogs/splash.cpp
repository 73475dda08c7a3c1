#include "runner/dialogs/splash.h"

#include "runner/dialogs/dialog_hooks.h"
#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/rich_text_view.h"
#include "runner/dialogs/separate_form.h"
#include "runner/graphics/bitmap.h"
#include "runner/loading/whole_file.h"
#include "runner/platform/audio.h"
#include "runner/platform/video.h"
#include "runner/script/error_reporting.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>

namespace {

namespace forms = platform::forms;

constexpr int kEscapeKey = 27;

RSplashSettings& settings() {
    return dialogs_state().splash;
}

// A picture on the form service, freed with its holder.
class FormTexture {
  public:
    FormTexture() = default;
    FormTexture(const FormTexture&) = delete;
    FormTexture& operator=(const FormTexture&) = delete;
    ~FormTexture() { forms::free_texture(m_texture); }

    void set(int width, int height, const uint32_t* pixels) {
        forms::free_texture(m_texture);
        m_texture = forms::create_texture(width, height, pixels);
    }
    ImTextureID get() const { return m_texture; }

  private:
    ImTextureID m_texture = nullptr;
};

// What a splash shows: one of a picture, a text or a video.
class SplashContent {
  public:
    virtual ~SplashContent() = default;
    virtual int width() const { return 0; }
    virtual int height() const { return 0; }
    // Moves on by `seconds`; false when the content ended.
    virtual bool advance(double /*seconds*/) { return true; }
    virtual void draw(const RSplashPanel& panel, const RSplashSettings& s) = 0;
};

class PictureContent : public SplashContent {
  public:
    explicit PictureContent(const CBitmap32& image)
        : m_width(image.width()), m_height(image.height()) {
        m_texture.set(image.width(), image.height(), image.pixels());
    }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    void draw(const RSplashPanel& panel, const RSplashSettings& s) override {
        draw_picture(m_texture.get(), panel, s);
    }

  protected:
    PictureContent() = default;
    void draw_picture(ImTextureID texture, const RSplashPanel& panel, const RSplashSettings& s) {
        if (!texture) return;
        const ImVec2 at = ImGui::GetCursorScreenPos();
        RPictureRect r = splash_picture_rect(panel.width, panel.height, m_width, m_height, s.scale);
        ImGui::GetWindowDrawList()->AddImage(texture, ImVec2(at.x + r.x, at.y + r.y),
                                             ImVec2(at.x + r.x + r.width, at.y + r.y + r.height));
        forms::record_item("SplashPicture", ImVec2(at.x + r.x, at.y + r.y),
                           ImVec2(at.x + r.x + r.width, at.y + r.y + r.height));
    }

    FormTexture m_texture;
    int m_width = 0, m_height = 0;
};

// The sound of a playing video, on a stream of the audio service. It is handed over a little
// ahead of the pictures' clock, so that the stream plays it in step with them: the pictures
// set the pace, and sound whose time has passed is left out.
class VideoSound {
  public:
    explicit VideoSound(platform::VideoDecoder& video) : m_rate(video.sound_rate()) {
        m_audio = m_rate > 0 && dialog_hooks().audio ? dialog_hooks().audio() : nullptr;
        m_channel = m_audio ? m_audio->open_stream(m_rate) : -1;
    }
    VideoSound(const VideoSound&) = delete;
    VideoSound& operator=(const VideoSound&) = delete;
    ~VideoSound() {
        if (m_channel >= 0) m_audio->free(m_channel);
    }

    // Hands over the sound whose time comes before `clock` and the lead. Without a stream the
    // sound is still read, so that the video lasts as long whether it is heard or not.
    void feed(platform::VideoDecoder& video, double clock) {
        if (m_rate <= 0) return;
        for (;;) {
            if (m_pending.empty() && (m_ended || !video.next_sound(&m_pending, &m_pending_time))) {
                m_ended = true;
                return;
            }
            if (m_pending_time > clock + kLead) return;
            const double end = m_pending_time + double(m_pending.size() / 2) / m_rate;
            // A device that does not play (a loopback nobody renders) must not pile sound up.
            if (m_channel >= 0 && end >= clock && m_audio->stream_queued(m_channel) < kMostQueued)
                m_audio->queue_stream(m_channel, m_pending);
            m_end = std::max(m_end, end);
            m_pending.clear();
        }
    }

    // When the sound ends, in seconds of the video; infinity while more of it is to come. A
    // block far behind the sound before it (a damaged time) counts as no more sound, so that
    // it cannot hold the video for ever.
    double end() const {
        if (m_rate <= 0 || m_ended) return m_end;
        if (!m_pending.empty() && m_pending_time > m_end + kLongestSilence) return m_end;
        return std::numeric_limits<double>::infinity();
    }

    // Whether the stream still plays sound handed over before `clock`: a device plays a little
    // behind the pictures' clock, and the video is not over before its sound was heard. A
    // device that does not play is waited for no longer than the most sound it can hold.
    bool still_playing(double clock) const {
        return m_channel >= 0 && clock < m_end + kMostQueued &&
               m_audio->stream_queued(m_channel) > 0;
    }

    // The video starts again: what was read belongs to the pass before.
    void restart() {
        m_pending.clear();
        m_ended = false;
        m_end = 0;
    }

  private:
    // How far ahead of the pictures sound is handed over (the stream must not run dry between
    // two frames), how much may wait on the stream at most, and the longest pause between two
    // blocks of sound after the last picture.
    static constexpr double kLead = 0.2, kMostQueued = 0.5, kLongestSilence = 1.0;

    int m_rate;
    platform::Audio* m_audio = nullptr;
    int m_channel = -1;
    std::vector<int16_t> m_pending;
    double m_pending_time = 0;
    double m_end = 0; // the end of the sound read so far
    bool m_ended = false;
};

class VideoContent final : public PictureContent {
  public:
    VideoContent(std::unique_ptr<platform::VideoDecoder> video, bool loop)
        : m_video(std::move(video)), m_sound(*m_video), m_loop(loop) {
        m_width = m_video->width();
        m_height = m_video->height();
    }

    // Shows the newest picture whose time has come. The video lasts until its last picture has
    // stayed for as long as the one before it and its sound has ended, whichever comes later;
    // the last picture stays meanwhile. Then it starts again when looping, else the splash
    // ends once the stream has played out.
    bool advance(double seconds) override {
        m_clock += seconds;
        m_sound.feed(*m_video, m_clock);
        bool shown = false, running = true;
        // Restarts in a row that gave no picture: a video without any must not spin.
        for (int empty_restarts = 0; empty_restarts < 2;) {
            if (!m_next) {
                std::vector<uint32_t> pixels;
                double time = 0;
                if (m_video->next_picture(&pixels, &time)) {
                    m_next = std::move(pixels);
                    m_next_time = time;
                    empty_restarts = 0;
                } else {
                    const double end = std::max(m_shown_time + m_interval, m_sound.end());
                    if (m_clock < end) break;
                    if (!m_loop || !m_video->rewind()) {
                        running = m_sound.still_playing(m_clock);
                        break;
                    }
                    m_clock -= end;
                    m_shown_time = 0;
                    m_sound.restart();
                    m_sound.feed(*m_video, m_clock);
                    ++empty_restarts;
                    continue;
                }
            }
            if (m_next_time > m_clock) break;
            if (!m_shown.empty() && m_next_time > m_shown_time)
                m_interval = m_next_time - m_shown_time;
            m_shown = std::move(*m_next);
            m_shown_time = m_next_time;
            m_next.reset();
            shown = true;
        }
        if (shown) m_texture.set(m_width, m_height, m_shown.data());
        return running;
    }

    void draw(const RSplashPanel& panel, const RSplashSettings& s) override {
        draw_picture(m_texture.get(), panel, s);
    }

  private:
    std::unique_ptr<platform::VideoDecoder> m_video;
    VideoSound m_sound;
    bool m_loop;
    double m_clock = 0, m_next_time = 0, m_shown_time = 0;
    // How long a picture stays: the distance between the last two, until two were seen.
    double m_interval = 1.0 / 25;
    std::optional<std::vector<uint32_t>> m_next;
    std::vector<uint32_t> m_shown;
};

class TextContent final : public SplashContent {
  public:
    explicit TextContent(RRichText text) { m_view.set_text(std::move(text)); }
    void draw(const RSplashPanel& panel, const RSplashSettings& s) override {
        m_view.draw("SplashText", ImVec2(panel.width, panel.height), s.color);
    }

  private:
    RichTextView m_view;
};

// A delay ends the content after its time; 0 or less never.
class Timer {
  public:
    explicit Timer(int delay_ms) : m_left(delay_ms > 0 ? delay_ms / 1000.0 : -1) {}
    bool advance(double seconds) {
        if (m_left < 0) return true;
        m_left -= seconds;
        return m_left > 1e-9;
    }

  private:
    double m_left;
};

// A splash being shown: what it shows, its delay, and how it ended once it did.
struct SplashRun {
    SplashRun(std::unique_ptr<SplashContent> shown, int delay_ms)
        : content(std::move(shown)), timer(delay_ms) {}
    std::unique_ptr<SplashContent> content;
    Timer timer;
    std::optional<SplashEnd> end;
};

// One frame of the splash in the panel, with the input of its window; the end once it ended.
std::optional<SplashEnd> draw_splash(SplashRun& run, const RSplashPanel& panel,
                                     const RSeparateFormInput& input) {
    const RSplashSettings& s = settings();
    const float title = panel.decorated ? ImGui::GetFrameHeight() : 0;
    ImGui::SetNextWindowPos(ImVec2(panel.x, panel.y - title), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(panel.width, panel.height + title), ImGuiCond_Always);
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, form_colour(s.color));
    bool open = true;
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                             ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoScrollbar;
    if (!panel.decorated) flags |= ImGuiWindowFlags_NoDecoration;
    const std::string name = s.caption + "###Splash";
    ImGui::Begin(name.c_str(), panel.decorated ? &open : nullptr, flags);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool running = run.content->advance(input.seconds) && run.timer.advance(input.seconds);
    run.content->draw(panel, s);
    forms::record_item("Splash", at, ImVec2(at.x + panel.width, at.y + panel.height));
    const bool clicked = input.clicked && ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows);
    if (!s.cursor && ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows))
        ImGui::SetMouseCursor(ImGuiMouseCursor_None);
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    if (s.stop_key && input.escape)
        run.end = SplashEnd::key;
    else if (s.stop_mouse && clicked)
        run.end = SplashEnd::mouse;
    else if (!open || input.closed)
        run.end = SplashEnd::closed;
    else if (!running)
        run.end = SplashEnd::finished;
    return run.end;
}

// The splash over the game window, which waits meanwhile.
SplashEnd show_in_game_window(SplashRun& run) {
    forms::run_modal([&] {
        const ImGuiIO& io = ImGui::GetIO();
        const RSplashPanel panel = splash_panel(settings(), io.DisplaySize.x, io.DisplaySize.y,
                                                run.content->width(), run.content->height());
        RSeparateFormInput input;
        input.seconds = double(io.DeltaTime);
        input.escape = forms::key_pressed(kEscapeKey);
        input.clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left) ||
                        ImGui::IsMouseClicked(ImGuiMouseButton_Right);
        input.closed = forms::close_requested();
        return !draw_splash(run, panel, input);
    });
    dialog_clear_input();
    return run.end.value_or(SplashEnd::unanswered);
}

// One frame of the splash filling its own window.
bool draw_in_window(SplashRun& run, const RSeparateFormInput& input) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    return !draw_splash(run, RSplashPanel{0, 0, size.x, size.y, false}, input);
}

SplashEnd show(std::unique_ptr<SplashContent> content, int delay_ms) {
    // The splash window shows one thing at a time: a new splash ends the one before.
    separate_form_close(SeparateFormKind::splash);
    auto run = std::make_shared<SplashRun>(std::move(content), delay_ms);
    const RSplashSettings& s = settings();
    if (s.main || !forms::available()) return show_in_game_window(*run);
    std::string error;
    auto form = SeparateForm::open(
        splash_window_options(s, run->content->width(), run->content->height()),
        [run](const RSeparateFormInput& input) { return draw_in_window(*run, input); }, &error);
    // Where no second window can be made, the splash shows over the game window.
    if (!form) return show_in_game_window(*run);
    if (!s.interrupt) {
        SeparateForm::run_beside_game(std::move(form), SeparateFormKind::splash);
        return SplashEnd::running;
    }
    form->run_modal();
    return run->end.value_or(SplashEnd::unanswered);
}

SplashEnd fail(std::string_view message) {
    error_routine(message, false);
    return SplashEnd::failed;
}

bool is_file(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

RPictureRect splash_picture_rect(float panel_width, float panel_height, int picture_width,
                                 int picture_height, double scale) {
    if (picture_width <= 0 || picture_height <= 0) return {};
    if (!(scale > 0))
        scale =
            std::min(double(panel_height) / picture_height, double(panel_width) / picture_width);
    RPictureRect r;
    r.width = float(std::round(picture_width * scale));
    r.height = float(std::round(picture_height * scale));
    r.x = float(int(panel_width - r.width) / 2);
    r.y = float(int(panel_height - r.height) / 2);
    return r;
}

RSplashPanel splash_panel(const RSplashSettings& s, float display_width, float display_height,
                          int picture_width, int picture_height) {
    if (s.full_screen || s.main) return {0, 0, display_width, display_height, false};
    RSplashPanel p;
    p.decorated = s.border;
    p.width = std::clamp(float(s.width), 1.0f, std::max(display_width, 1.0f));
    p.height = std::clamp(float(s.height), 1.0f, std::max(display_height, 1.0f));
    if (s.adapt && picture_width > 0 && picture_height > 0) {
        const RPictureRect r =
            splash_picture_rect(p.width, p.height, picture_width, picture_height, s.scale);
        p.width = std::max(r.width, 1.0f);
        p.height = std::max(r.height, 1.0f);
    }
    p.x = float(int(display_width - p.width) / 2);
    p.y = float(int(display_height - p.height) / 2);
    return p;
}

platform::ToolWindowOptions splash_window_options(const RSplashSettings& s, int picture_width,
                                                  int picture_height) {
    platform::ToolWindowOptions o;
    o.caption = s.caption;
    o.resizable = false;
    o.bordered = s.border && !s.full_screen;
    o.always_on_top = s.top;
    o.fullscreen = s.full_screen;
    o.share_textures = true;
    o.width = std::clamp(s.width, 1, kMaxSplashWindowSide);
    o.height = std::clamp(s.height, 1, kMaxSplashWindowSide);
    if (s.adapt && !s.full_screen && picture_width > 0 && picture_height > 0) {
        const RPictureRect r = splash_picture_rect(float(o.width), float(o.height), picture_width,
                                                   picture_height, s.scale);
        o.width = std::clamp(int(r.width), 1, kMaxSplashWindowSide);
        o.height = std::clamp(int(r.height), 1, kMaxSplashWindowSide);
    }
    const platform::DisplayMode screen = platform::display_mode();
    if (screen.width > 0 && !s.full_screen) {
        o.placed = true;
        o.x = (screen.width - o.width) / 2;
        o.y = (screen.height - o.height) / 2;
    }
    return o;
}

SplashEnd splash_show_video(const std::string& file, bool loop) {
    if (file.size() > kMaxVideoNameLength || !is_file(file))
        return fail("Video file not found (or name too long).");
    std::string reason;
    auto video = platform::open_video(file, &reason);
    if (!video) return fail("Cannot play the video: " + reason);
    return show(std::make_unique<VideoContent>(std::move(video), loop), 0);
}

SplashEnd splash_show_image(const std::string& file, int delay_ms) {
    if (!is_file(file)) return fail("Image file not found.");
    const CBitmap32 image = CBitmap32::from_file(file, false, false, true);
    if (!image.exists())
        return fail("Cannot show the image: " + file + " is no picture it can read.");
    return show(std::make_unique<PictureContent>(image), delay_ms);
}

SplashEnd splash_show_text(const std::string& file, int delay_ms) {
    const auto bytes = is_file(file) ? read_file(file) : std::nullopt;
    if (!bytes) return fail("Text file not found.");
    return show(std::make_unique<TextContent>(read_rich_text(
                    std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))),
                delay_ms);
}
