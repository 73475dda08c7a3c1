#include "runner/dialogs/separate_form.h"

#include "runner/dialogs/dialog_hooks.h"
#include "runner/dialogs/dialogs_state.h"
#include "runner/platform/clock.h"
#include "runner/platform/ui_imgui.h"

#include <algorithm>

namespace {

constexpr int kEscapeKey = 27;
// A form beside the game draws at most one frame in this many microseconds: the game may
// process its messages many times in a step (while it waits for the step's end).
constexpr int64_t kBesideGameFrameMicroseconds = 10000;

RFormsBesideGame& beside_game() {
    return dialogs_state().beside_game;
}

// The message processing while forms run beside the game: the game window's events, then a
// frame of each form.
void pump_with_forms() {
    platform::pump_open_window();
    separate_forms_step();
}

} // namespace

std::unique_ptr<SeparateForm> SeparateForm::open(const platform::ToolWindowOptions& options,
                                                 Draw draw, std::string* error) {
    auto window = platform::ToolWindow::create(options, error);
    if (!window) return nullptr;
    window->set_visible(true);
    return std::unique_ptr<SeparateForm>(new SeparateForm(std::move(window), std::move(draw)));
}

SeparateForm::SeparateForm(std::unique_ptr<platform::ToolWindow> window, Draw draw)
    : m_window(std::move(window)), m_draw(std::move(draw)) {}

SeparateForm::~SeparateForm() = default;

bool SeparateForm::frame(const RSeparateFormInput& elsewhere) {
    RSeparateFormInput input = elsewhere;
    input.closed |= m_window->take_close_request();
    bool open = true;
    m_window->frame([&] {
        input.escape |= m_window->key_pressed(kEscapeKey, false, false);
        input.clicked |= ImGui::IsMouseClicked(ImGuiMouseButton_Left) ||
                         ImGui::IsMouseClicked(ImGuiMouseButton_Right);
        open = m_draw(input);
    });
    return open;
}

bool SeparateForm::run_modal() {
    namespace forms = platform::forms;
    const bool answered = forms::run_modal([&] {
        // The game window's form frame runs below: its time, its close button and (headless)
        // the scripted input meant for the game window count for the form.
        RSeparateFormInput elsewhere;
        elsewhere.seconds = double(ImGui::GetIO().DeltaTime);
        elsewhere.closed = forms::close_requested();
        if (forms::headless()) {
            elsewhere.escape = forms::key_pressed(kEscapeKey);
            elsewhere.clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left) ||
                                ImGui::IsMouseClicked(ImGuiMouseButton_Right);
        }
        return frame(elsewhere);
    });
    dialog_clear_input();
    return answered;
}

void SeparateForm::run_beside_game(std::unique_ptr<SeparateForm> form, SeparateFormKind kind) {
    separate_form_close(kind);
    RFormsBesideGame& b = beside_game();
    if (b.forms.empty()) {
        platform::set_message_pump(pump_with_forms);
        b.last_frame = platform::clock_backend().now();
    }
    b.forms.push_back({kind, std::move(form)});
}

void separate_form_close(SeparateFormKind kind) {
    auto& forms = beside_game().forms;
    std::erase_if(forms, [kind](const RFormBesideGame& f) { return f.kind == kind; });
}

void separate_forms_close_all() {
    beside_game().forms.clear();
    platform::set_message_pump(nullptr);
}

void separate_forms_step() {
    RFormsBesideGame& b = beside_game();
    if (b.forms.empty()) {
        platform::set_message_pump(nullptr);
        return;
    }
    const int64_t now = platform::clock_backend().now();
    if (now >= b.last_frame && now - b.last_frame < kBesideGameFrameMicroseconds) return;
    RSeparateFormInput input;
    input.seconds = double(std::max<int64_t>(now - b.last_frame, 0)) / 1e6;
    b.last_frame = now;
    // A form that ends leaves the list before the next one draws.
    for (size_t i = 0; i < b.forms.size();) {
        if (b.forms[i].form->frame(input))
            ++i;
        else
            b.forms.erase(b.forms.begin() + long(i));
    }
}

bool separate_forms_take_input(const platform::Event& event) {
    RFormsBesideGame& b = beside_game();
    if (b.forms.empty() || !platform::forms::headless()) return false;
    switch (event.kind) {
    case platform::EventKind::key_down:
    case platform::EventKind::key_up:
    case platform::EventKind::text:
    case platform::EventKind::mouse_down:
    case platform::EventKind::mouse_up:
    case platform::EventKind::mouse_move:
    case platform::EventKind::wheel:
        b.forms.back().form->inject(event);
        return true;
    default:
        return false;
    }
}
