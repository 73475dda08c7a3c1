#include "runner/dialogs/error_form.h"

#include "runner/platform/ui_imgui.h"

#include <algorithm>

namespace {

constexpr const char* kCaption = "Error Messages";
constexpr const char* kAbort = "&Abort";
constexpr const char* kIgnore = "&Ignore";
constexpr const char* kCopy = "&Copy";
constexpr const char* kClear = "C&lear";
constexpr float kButtonWidth = 88, kButtonHeight = 24;
constexpr int kReturnKey = 13, kEscapeKey = 27;

} // namespace

platform::ErrorChoice ErrorForm::show_modal(std::string_view text, bool fatal) {
    // The error routine only ever appends to its text; a shorter text means it started over,
    // and then nothing of it has been cleared.
    if (text.size() < m_text.size() || text.substr(0, m_text.size()) != m_text) m_cleared = 0;
    m_text.assign(text);

    platform::ErrorChoice choice = platform::ErrorChoice::abort;
    int frames = 0;
    platform::forms::run_modal([&] { return draw(fatal, frames++ < 2, &choice); });
    return choice;
}

std::string_view ErrorForm::memo() const {
    return std::string_view(m_text).substr(std::min(m_cleared, m_text.size()));
}

bool ErrorForm::draw(bool fatal, bool opening, platform::ErrorChoice* choice) {
    namespace forms = platform::forms;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImVec2 size(std::min(560.0f, display.x - 16), std::min(380.0f, display.y - 16));
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    ImGui::SetNextWindowFocus();
    bool open = true;
    ImGui::Begin(kCaption, &open,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);

    // ImGui's built-in font is fixed-pitch, as the memo's font must be.
    const float buttons_height = kButtonHeight + ImGui::GetStyle().ItemSpacing.y;
    ImGui::BeginChild("ErrorMemo", ImVec2(0, -buttons_height), true,
                      ImGuiWindowFlags_HorizontalScrollbar);
    std::string_view text = memo();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    if (opening) // the newest message is at the end; the child's size is known from frame 2
        ImGui::SetScrollHereY(1.0f);
    forms::record_item("ErrorMemo", ImGui::GetWindowPos(),
                       ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
                              ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
    ImGui::EndChild();

    const ImVec2 button(kButtonWidth, kButtonHeight);
    bool abort = forms::button(kAbort, button, "Abort the execution of the game", true) ||
                 forms::shortcut_pressed(kAbort);
    bool ignore = false;
    if (!fatal) {
        ImGui::SameLine();
        ignore = forms::button(kIgnore, button, "Ignore the error and continue the game") ||
                 forms::shortcut_pressed(kIgnore);
    }
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 2 * kButtonWidth -
                    ImGui::GetStyle().ItemSpacing.x);
    if (forms::button(kCopy, button, "Copy the error messages to the clipboard") ||
        forms::shortcut_pressed(kCopy))
        forms::set_clipboard_text(memo());
    ImGui::SameLine();
    if (forms::button(kClear, button, "Clear the list of error messages") ||
        forms::shortcut_pressed(kClear))
        m_cleared = m_text.size();
    ImGui::End();

    // Return presses the default button; Escape, the close box and closing the window end the
    // form like any other way of closing it: abort.
    abort = abort || !open || forms::close_requested() || forms::key_pressed(kReturnKey) ||
            forms::key_pressed(kEscapeKey);
    if (ignore && !abort) {
        *choice = platform::ErrorChoice::ignore;
        return false;
    }
    if (abort) {
        *choice = platform::ErrorChoice::abort;
        return false;
    }
    return true;
}
