#include "runner/dialogs/splash.h"

#include "runner/dialogs/dialog_hooks.h"
#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/rich_text_view.h"
#include "runner/graphics/bitmap.h"
#include "runner/loading/whole_file.h"
#include "runner/platform/audio.h"
#include "runner/platform/video.h"
#include "runner/script/error_reporting.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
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

    // Hands over the sound whose time comes before `clock` and the lead.
    void feed(platform::VideoDecoder& video, double clock) {
        if (m_channel < 0) return;
        for (;;) {
            if (m_pending.empty() && (m_ended || !video.next_sound(&m_pending, &m_pending_time))) {
                m_ended = true;
                return;
            }
            if (m_pending_time > clock + kLead) return;
            const double end = m_pending_time + double(m_pending.size() / 2) / m_rate;
            // A device that does not play (a loopback nobody renders) must not pile sound up.
            if (end >= clock && m_audio->stream_queued(m_channel) < kMostQueued)
                m_audio->queue_stream(m_channel, m_pending);
            m_pending.clear();
        }
    }

    // The video starts again: what was read belongs to the pass before.
    void restart() {
        m_pending.clear();
        m_ended = false;
    }

  private:
    // How far ahead of the pictures sound is handed over (the stream must not run dry between
    // two frames), and how much may wait on the stream at most.
    static constexpr double kLead = 0.2, kMostQueued = 0.5;

    int m_rate;
    platform::Audio* m_audio = nullptr;
    int m_channel = -1;
    std::vector<int16_t> m_pending;
    double m_pending_time = 0;
    bool m_ended = false;
};

class VideoContent final : public PictureContent {
  public:
    VideoContent(std::unique_ptr<platform::VideoDecoder> video, bool loop)
        : m_video(std::move(video)), m_sound(*m_video), m_loop(loop) {
        m_width = m_video->width();
        m_height = m_video->height();
    }

    // Shows the newest picture whose time has come. The last picture stays for as long as the
    // one before it did; then the video starts again when looping, else the splash ends.
    bool advance(double seconds) override {
        m_clock += seconds;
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
                    const double end = m_shown_time + m_interval;
                    if (m_clock < end) break;
                    if (!m_loop || !m_video->rewind()) {
                        running = false;
                        break;
                    }
                    m_clock -= end;
                    m_shown_time = 0;
                    m_sound.restart();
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
        if (running) m_sound.feed(*m_video, m_clock);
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

// One frame of the splash; the end once it ended.
std::optional<SplashEnd> draw_splash(SplashContent& content, Timer& timer) {
    const RSplashSettings& s = settings();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const RSplashPanel panel =
        splash_panel(s, display.x, display.y, content.width(), content.height());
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
    const double seconds = double(ImGui::GetIO().DeltaTime);
    const bool running = content.advance(seconds) && timer.advance(seconds);
    content.draw(panel, s);
    forms::record_item("Splash", at, ImVec2(at.x + panel.width, at.y + panel.height));
    const bool clicked = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) &&
                         (ImGui::IsMouseClicked(ImGuiMouseButton_Left) ||
                          ImGui::IsMouseClicked(ImGuiMouseButton_Right));
    if (!s.cursor && ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows))
        ImGui::SetMouseCursor(ImGuiMouseCursor_None);
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    if (s.stop_key && forms::key_pressed(kEscapeKey)) return SplashEnd::key;
    if (s.stop_mouse && clicked) return SplashEnd::mouse;
    if (!open || forms::close_requested()) return SplashEnd::closed;
    if (!running) return SplashEnd::finished;
    return std::nullopt;
}

SplashEnd show(SplashContent& content, int delay_ms) {
    SplashEnd end = SplashEnd::unanswered;
    Timer timer(delay_ms);
    forms::run_modal([&] {
        const std::optional<SplashEnd> ended = draw_splash(content, timer);
        if (ended) end = *ended;
        return !ended;
    });
    dialog_clear_input();
    return end;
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

SplashEnd splash_show_video(const std::string& file, bool loop) {
    if (file.size() > kMaxVideoNameLength || !is_file(file))
        return fail("Video file not found (or name too long).");
    std::string reason;
    auto video = platform::open_video(file, &reason);
    if (!video) return fail("Cannot play the video: " + reason);
    VideoContent content(std::move(video), loop);
    return show(content, 0);
}

SplashEnd splash_show_image(const std::string& file, int delay_ms) {
    if (!is_file(file)) return fail("Image file not found.");
    const CBitmap32 image = CBitmap32::from_file(file, false, false, true);
    if (!image.exists())
        return fail("Cannot show the image: " + file + " is no picture it can read.");
    PictureContent content(image);
    return show(content, delay_ms);
}

SplashEnd splash_show_text(const std::string& file, int delay_ms) {
    const auto bytes = is_file(file) ? read_file(file) : std::nullopt;
    if (!bytes) return fail("Text file not found.");
    TextContent content(read_rich_text(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
    return show(content, delay_ms);
}
