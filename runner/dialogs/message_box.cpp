#include "runner/dialogs/message_box.h"

#include "runner/platform/ui_imgui.h"

#include <cctype>

namespace {

constexpr float kMargin = 24; // text and outer buttons from the sides
constexpr float kTextTop = 16;
constexpr float kButtonBottom = 16; // buttons' bottoms above the box's bottom
constexpr int kReturnKey = 13, kEscapeKey = 27, kSpaceKey = 32;

// The built-in pictures: a dark blue-grey box and buttons in three shades (normal, mouse
// over, pressed); the text is white and the text of a button under the mouse light blue.
constexpr ImU32 kBoxTop = IM_COL32(70, 78, 96, 255), kBoxBottom = IM_COL32(34, 38, 50, 255);
constexpr ImU32 kBoxEdge = IM_COL32(150, 160, 180, 255);
constexpr ImU32 kButtonFace[3] = {IM_COL32(88, 98, 124, 255), IM_COL32(108, 120, 150, 255),
                                  IM_COL32(56, 62, 80, 255)};
constexpr ImU32 kTextColour = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kMouseColour = IM_COL32(160, 210, 255, 255);

// The three button positions inside a box of the given width.
float button_left(int slot, float width) {
    switch (slot) {
    case 0:
        return kMargin;
    case 1:
        return (width - float(kMessageButtonWidth)) * 0.5f;
    default:
        return width - float(kMessageButtonWidth) - kMargin;
    }
}

std::string without_ampersands(const std::string& caption) {
    std::string shown;
    for (char c : caption)
        if (c != '&') shown += c;
    return shown;
}

// One frame of the box; the result once it is closed.
bool draw_box(const RMessageBox& box, int* result) {
    namespace forms = platform::forms;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float width = float(kMessageBoxWidth);
    const float text_height =
        ImGui::CalcTextSize((box.text + " ").c_str(), nullptr, false, width - 2 * kMargin).y;
    const float height = text_height + float(kMessageButtonHeight) + 48;
    const ImVec2 origin(float(int(display.x - width) / 2), float(int(display.y - height) / 2));

    ImGui::SetNextWindowPos(origin, ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("MessageBoxForm", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 end(origin.x + width, origin.y + height);
    draw->AddRectFilledMultiColor(origin, end, kBoxTop, kBoxTop, kBoxBottom, kBoxBottom);
    draw->AddRect(origin, end, kBoxEdge);

    ImGui::SetCursorScreenPos(ImVec2(origin.x + kMargin, origin.y + kTextTop));
    ImGui::PushTextWrapPos(width - kMargin);
    ImGui::PushStyleColor(ImGuiCol_Text, kTextColour);
    ImGui::TextUnformatted(box.text.c_str());
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();

    int pressed = -1;
    for (int slot = 0; slot < 3; ++slot) {
        const std::string& caption = box.buttons[size_t(slot)];
        if (caption.empty()) continue;
        const ImVec2 min(origin.x + button_left(slot, width),
                         end.y - kButtonBottom - float(kMessageButtonHeight));
        const ImVec2 max(min.x + float(kMessageButtonWidth), min.y + float(kMessageButtonHeight));
        ImGui::SetCursorScreenPos(min);
        ImGui::PushID(slot);
        if (ImGui::InvisibleButton("button", ImVec2(max.x - min.x, max.y - min.y)))
            pressed = slot + 1;
        ImGui::PopID();
        const bool over = ImGui::IsItemHovered();
        const int face = ImGui::IsItemActive() ? 2 : over ? 1 : 0;
        draw->AddRectFilled(min, max, kButtonFace[face], 3);
        draw->AddRect(min, max, kBoxEdge, 3);
        const std::string shown = without_ampersands(caption);
        const ImVec2 size = ImGui::CalcTextSize(shown.c_str());
        draw->AddText(ImVec2(min.x + (max.x - min.x - size.x) * 0.5f,
                             min.y + (max.y - min.y - size.y) * 0.5f),
                      over ? kMouseColour : kTextColour, shown.c_str());
        forms::record_item(caption, min, max);
    }
    forms::record_item("MessageBoxForm", origin, end);
    ImGui::End();
    ImGui::PopStyleVar(2);

    // The shortcut of a button: its character typed, Ctrl or not; buttons 1, 2, 3 in turn.
    for (int slot = 0; slot < 3 && pressed < 0; ++slot) {
        char key = forms::accelerator(box.buttons[size_t(slot)]);
        if (key && forms::key_pressed(std::toupper(static_cast<unsigned char>(key))))
            pressed = slot + 1;
    }
    if (pressed < 0 && (forms::key_pressed(kEscapeKey) || forms::close_requested())) pressed = 0;
    if (pressed < 0 && (forms::key_pressed(kReturnKey) || forms::key_pressed(kSpaceKey)))
        pressed = 1;
    if (pressed < 0) return true;
    *result = pressed;
    return false;
}

} // namespace

int message_form_show(const RMessageBox& box) {
    int result = 1;
    platform::forms::run_modal([&] { return draw_box(box, &result); });
    return result;
}
