#include "runner/dialogs/game_information.h"

#include "runner/dialogs/dialog_hooks.h"
#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/rich_text_view.h"
#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/loading/whole_file.h"

#include <algorithm>

namespace {

constexpr int kEscapeKey = 27;

RGameInformation& information() {
    return dialogs_state().game_information;
}

bool read_into_state(CStream& stream) {
    return read_game_information(stream, &information());
}

// One frame of the window; false once it is closed.
bool draw_window(const RGameInformation& info, RichTextView& view) {
    namespace forms = platform::forms;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const RFormRect r = game_information_rect(info, display.x, display.y);
    const bool decorated = info.border && !info.in_game_window;
    ImGui::SetNextWindowPos(ImVec2(r.x, r.y), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(r.width, r.height), ImGuiCond_Appearing);
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    bool open = true;
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                             ImGuiWindowFlags_NoScrollbar;
    if (!decorated) flags |= ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove;
    if (!info.sizeable || info.in_game_window) flags |= ImGuiWindowFlags_NoResize;
    const std::string name = info.caption + "###GameInformation";
    ImGui::Begin(name.c_str(), decorated ? &open : nullptr, flags);
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    const ImVec2 area = ImGui::GetContentRegionAvail();
    view.draw("GameInformationText", area, info.background);
    forms::record_item("GameInformation", top_left,
                       ImVec2(top_left.x + area.x, top_left.y + area.y));
    ImGui::End();
    ImGui::PopStyleVar(2);
    return open && !forms::key_pressed(kEscapeKey) && !forms::close_requested();
}

} // namespace

bool read_game_information(CStream& s, RGameInformation* info) {
    if (s.read_int() != load_step(LoadStep::help).version) return false;
    RGameInformation read;
    read.background = s.read_int();
    read.in_game_window = s.read_bool();
    read.caption = s.read_string();
    read.left = s.read_int();
    read.top = s.read_int();
    read.width = s.read_int();
    read.height = s.read_int();
    read.border = s.read_bool();
    read.sizeable = s.read_bool();
    read.on_top = s.read_bool();
    read.pause = s.read_bool();
    const CStream text = s.read_compressed();
    read.text.assign(text.bytes().begin(), text.bytes().end());
    *info = std::move(read);
    return true;
}

void install_game_information_reader() {
    set_step_reader(LoadStep::help, read_into_state);
}

RFormRect game_information_rect(const RGameInformation& info, float display_width,
                                float display_height) {
    if (info.in_game_window) return {0, 0, display_width, display_height};
    RFormRect r;
    r.width = std::clamp(float(info.width), 1.0f, std::max(display_width, 1.0f));
    r.height = std::clamp(float(info.height), 1.0f, std::max(display_height, 1.0f));
    r.x = info.left == -1 ? float(int(display_width - r.width) / 2) : float(info.left);
    r.y = info.top == -1 ? float(int(display_height - r.height) / 2) : float(info.top);
    return r;
}

void game_information_show() {
    if (platform::forms::available()) {
        const RGameInformation& info = information();
        RichTextView view;
        view.set_text(read_rich_text(info.text));
        platform::forms::run_modal([&] { return draw_window(info, view); });
    }
    dialog_clear_input();
}

bool game_information_load(const std::string& path) {
    const auto bytes = read_file(path);
    if (!bytes) return false;
    information().text.assign(bytes->begin(), bytes->end());
    return true;
}
