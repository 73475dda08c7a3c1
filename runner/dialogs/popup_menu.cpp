/*
 * Splits a "|"-separated list into numbered items and shows them as a borderless modal window at a
 * point, each frame through draw_menu, until an item is clicked or its shortcut typed, or the menu
 * is dismissed by a click outside, Escape or closing. The chosen item's number is returned, or def
 * when dismissed.
 */
#include "runner/dialogs/popup_menu.h"

#include "runner/platform/ui_imgui.h"

#include <cctype>

namespace {

constexpr int kEscapeKey = 27;

std::string without_ampersands(const std::string& text) {
    std::string shown;
    for (char c : text)
        if (c != '&') shown += c;
    return shown;
}

// One frame of the menu; false once it is closed, with the choice in *chosen.
bool draw_menu(const std::vector<RMenuItem>& items, ImVec2 at, int* chosen) {
    namespace forms = platform::forms;
    ImGui::SetNextWindowPos(at, ImGuiCond_Always);
    ImGui::SetNextWindowFocus();
    ImGui::Begin("PopupMenu", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    int clicked = -1;
    for (const RMenuItem& item : items) {
        // Separators have negative numbers and get neither an ID nor a shortcut.
        if (item.number < 0) {
            ImGui::Separator();
            continue;
        }
        // The item number as ID keeps items with the same text apart.
        ImGui::PushID(item.number);
        if (ImGui::Selectable(without_ampersands(item.text).c_str())) clicked = item.number;
        ImGui::PopID();
        forms::record_item(item.text, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
    // AllowWhenBlockedByActiveItem keeps a click held on an item from counting as outside.
    const bool outside = ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
                         !ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    forms::record_item("PopupMenu", ImGui::GetWindowPos(),
                       ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
                              ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
    ImGui::End();

    // Shortcuts count only when no item was clicked; the first matching item wins.
    for (const RMenuItem& item : items) {
        const char key = item.number < 0 ? 0 : forms::accelerator(item.text);
        if (clicked < 0 && key && forms::key_pressed(std::toupper(static_cast<unsigned char>(key))))
            clicked = item.number;
    }
    if (clicked >= 0) {
        *chosen = clicked;
        return false;
    }
    // Dismissing leaves *chosen at def.
    return !(outside || forms::key_pressed(kEscapeKey) || forms::close_requested());
}

} // namespace

std::vector<RMenuItem> menu_items(std::string_view items) {
    std::vector<RMenuItem> list;
    int number = 0;
    for (size_t start = 0;;) {
        const size_t bar = items.find('|', start);
        RMenuItem item;
        // "Open|-|&Quit" gives Open 0, "-" -1 and &Quit 1; an empty list gives one empty item
        // numbered 0.
        item.text.assign(items.substr(start, bar == std::string_view::npos ? bar : bar - start));
        item.number = item.text == "-" ? -1 : number++;
        list.push_back(std::move(item));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return list;
}

int popup_menu_show(std::string_view items, int def, bool at_mouse, int x, int y) {
    const std::vector<RMenuItem> list = menu_items(items);
    int chosen = def;
    ImVec2 at{float(x), float(y)};
    bool first = true;
    platform::forms::run_modal([&] {
        // The mouse position is taken on the first frame only; when it is unknown, x and y are
        // used.
        if (first && at_mouse && ImGui::IsMousePosValid()) at = ImGui::GetIO().MousePos;
        first = false;
        return draw_menu(list, at, &chosen);
    });
    return chosen;
}
