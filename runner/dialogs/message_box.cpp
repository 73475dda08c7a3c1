#include "runner/dialogs/message_box.h"

#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/form_text.h"
#include "runner/platform/ui_imgui.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr float kMargin = 24; // text, input line and outer buttons from the sides
constexpr float kTextTop = 16;
constexpr float kGap = 16; // buttons' bottoms above the box's bottom; input line above them
constexpr int kReturnKey = 13, kEscapeKey = 27, kSpaceKey = 32, kControlKey = 17;
// The forms' built-in face is drawn at this size when a font asks for its default size.
constexpr float kDefaultFontSize = 11;

// The built-in pictures: a dark blue-grey box and buttons in three shades (normal, mouse
// over, pressed).
constexpr ImU32 kBoxTop = IM_COL32(70, 78, 96, 255), kBoxBottom = IM_COL32(34, 38, 50, 255);
constexpr ImU32 kBoxEdge = IM_COL32(150, 160, 180, 255);
constexpr ImU32 kButtonFace[3] = {IM_COL32(88, 98, 124, 255), IM_COL32(108, 120, 150, 255),
                                  IM_COL32(56, 62, 80, 255)};

// The look's pictures on the form service while one box is shown.
struct BoxPictures {
    RFormPicture background;
    std::array<RFormPicture, 3> buttons;
};

RFormPicture upload(const CBitmap32& bitmap) {
    if (!bitmap.exists()) return {};
    return {platform::forms::create_texture(bitmap.width(), bitmap.height(), bitmap.pixels()),
            bitmap.width(), bitmap.height()};
}

// A game colour (0xBBGGRR) with the box's translucency.
ImU32 colour(int32_t bgr, int alpha) {
    return IM_COL32(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF, alpha);
}

ImU32 faded(ImU32 c, int alpha) {
    return (c & ~IM_COL32_A_MASK) | (ImU32(alpha) << IM_COL32_A_SHIFT);
}

float font_size(const RMessageFont& font) {
    return ImGui::GetFontSize() * float(font.size) / kDefaultFontSize;
}

void draw_text(ImDrawList* draw, const RMessageFont& font, ImVec2 at, ImU32 c, const char* text,
               float wrap = 0) {
    draw_form_text(draw, font_size(font), at, c, text, form_text_style(font.style), wrap);
}

ImVec2 text_size(const RMessageFont& font, const std::string& text, float wrap = -1) {
    return ImGui::GetFont()->CalcTextSizeA(font_size(font), 1e9f, wrap, text.c_str());
}

std::string without_ampersands(const std::string& caption) {
    std::string shown;
    for (char c : caption)
        if (c != '&') shown += c;
    return shown;
}

// Where everything sits, in client coordinates, as laid out for one showing.
struct BoxLayout {
    float width = 0, height = 0;
    float button_width = kMessageButtonWidth, button_height = kMessageButtonHeight;
    float input_top = 0, input_height = 0;
    float buttons_top = 0;

    float button_left(int slot) const {
        if (slot == 0) return kMargin;
        if (slot == 1) return float(int(width - button_width) / 2);
        return width - button_width - kMargin;
    }
};

BoxLayout lay_out(const RMessageBox& box, const RMessageLook& look) {
    BoxLayout l;
    if (look.buttons[0].exists()) {
        l.button_width = float(look.buttons[0].width());
        l.button_height = float(look.buttons[0].height());
    }
    l.width = look.width > -1            ? float(look.width)
              : look.background.exists() ? float(look.background.width())
                                         : float(kMessageBoxWidth);
    const float text_height =
        text_size(look.text_font, box.text + " ", std::max(1.0f, l.width - 2 * kMargin)).y;
    l.input_height = box.input ? ImGui::GetFrameHeight() : 0;
    l.height = look.height > -1
                   ? float(look.height)
                   : text_height + l.button_height + 48 + (box.input ? l.input_height + kGap : 0);
    l.buttons_top = l.height - kGap - l.button_height;
    l.input_top = l.buttons_top - kGap - l.input_height;
    return l;
}

// One button; its number when it was clicked, else 0.
int draw_button(ImDrawList* draw, const RMessageBox& box, const RMessageLook& look,
                const BoxPictures& pictures, const BoxLayout& l, ImVec2 origin, int slot) {
    const std::string& caption = box.buttons[size_t(slot)];
    if (caption.empty()) return 0;
    const ImVec2 min(origin.x + l.button_left(slot), origin.y + l.buttons_top);
    const ImVec2 max(min.x + l.button_width, min.y + l.button_height);
    ImGui::SetCursorScreenPos(min);
    ImGui::PushID(slot);
    const bool clicked = ImGui::InvisibleButton("button", ImVec2(max.x - min.x, max.y - min.y));
    ImGui::PopID();
    const bool over = ImGui::IsItemHovered();
    const int face = ImGui::IsItemActive() ? 2 : over ? 1 : 0;
    if (pictures.buttons[0].texture) {
        draw->AddImage(pictures.buttons[size_t(face)].texture, min, max, ImVec2(0, 0), ImVec2(1, 1),
                       faded(IM_COL32_WHITE, look.alpha));
    } else {
        draw->AddRectFilled(min, max, faded(kButtonFace[face], look.alpha), 3);
        draw->AddRect(min, max, faded(kBoxEdge, look.alpha), 3);
    }
    const std::string shown = without_ampersands(caption);
    const ImVec2 size = text_size(look.button_font, shown);
    draw_text(draw, look.button_font,
              ImVec2(min.x + float(int(max.x - min.x - size.x) / 2),
                     min.y + float(int(max.y - min.y - size.y) / 2)),
              colour(over ? look.mouse_color : look.button_font.color, look.alpha), shown.c_str());
    platform::forms::record_item(caption, min, max);
    return clicked ? slot + 1 : 0;
}

// The input line takes the focus (its text all selected) as the box opens. Its id changes
// with every box (the frame the box opened in), so that a text box left active by the previous
// box does not carry its text over.
void draw_input(RMessageBox& box, const RMessageLook& look, const BoxLayout& l, ImVec2 origin,
                int frame, int opened) {
    ImGui::SetCursorScreenPos(ImVec2(origin.x + kMargin, origin.y + l.input_top));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, colour(look.input_color, look.alpha));
    ImGui::PushStyleColor(ImGuiCol_Text, colour(look.input_font.color, look.alpha));
    ImGui::SetNextItemWidth(l.width - 2 * kMargin);
    if (frame < 2) ImGui::SetKeyboardFocusHere();
    ImGui::PushID(opened);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const int first_vertex = draw->VtxBuffer.Size;
    platform::forms::input_line("##input", &box.typed, true);
    if (form_text_style(look.input_font.style).italic)
        lean_glyphs(draw, first_vertex,
                    ImGui::GetItemRectMin().y + ImGui::GetStyle().FramePadding.y,
                    ImGui::GetFontSize());
    ImGui::PopID();
    ImGui::PopStyleColor(2);
    platform::forms::record_item("MessageInput", ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

// The button a key chose, 0 when none: a typed shortcut (ignoring case), with Ctrl held its
// upper-case key code too; buttons 1, 2, 3 in turn. The forms host reports typed letters by
// their key codes, which are the upper-case characters, so both rules meet in one test.
int shortcut_button(const RMessageBox& box) {
    namespace forms = platform::forms;
    for (int slot = 0; slot < 3; ++slot) {
        const char key = forms::accelerator(box.buttons[size_t(slot)]);
        if (key && forms::key_pressed(std::toupper(static_cast<unsigned char>(key))) &&
            (!box.input || forms::key_down(kControlKey)))
            return slot + 1;
    }
    return 0;
}

// One frame of the box; false once it is closed, with the result in *result.
bool draw_box(RMessageBox& box, const BoxPictures& pictures, int frame, int opened, int* result) {
    namespace forms = platform::forms;
    const RMessageLook& look = dialogs_state().message_look;
    const BoxLayout l = lay_out(box, look);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float title = look.show_caption ? ImGui::GetFrameHeight() : 0;
    const ImVec2 window_pos(
        look.left == -1 ? float(int(display.x - l.width) / 2) : float(look.left),
        look.top == -1 ? float(int(display.y - l.height - title) / 2) : float(look.top));
    const ImVec2 origin(window_pos.x, window_pos.y + title);

    ImGui::SetNextWindowPos(window_pos, ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(l.width, l.height + title), ImGuiCond_Always);
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, look.show_caption ? 1.0f : 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, float(look.alpha) / 255.0f);
    const std::string name =
        (look.show_caption ? look.caption : std::string()) + "###MessageBoxForm";
    ImGui::Begin(name.c_str(), nullptr,
                 (look.show_caption ? ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse
                                    : ImGuiWindowFlags_NoDecoration) |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 end(origin.x + l.width, origin.y + l.height);
    if (pictures.background.texture) {
        draw->AddImage(pictures.background.texture, origin, end, ImVec2(0, 0), ImVec2(1, 1),
                       faded(IM_COL32_WHITE, look.alpha));
    } else {
        const ImU32 top = faded(kBoxTop, look.alpha), bottom = faded(kBoxBottom, look.alpha);
        draw->AddRectFilledMultiColor(origin, end, top, top, bottom, bottom);
        draw->AddRect(origin, end, faded(kBoxEdge, look.alpha));
    }
    draw_text(draw, look.text_font, ImVec2(origin.x + kMargin, origin.y + kTextTop),
              colour(look.text_font.color, look.alpha), (box.text + " ").c_str(),
              std::max(1.0f, l.width - 2 * kMargin));
    if (box.input) draw_input(box, look, l, origin, frame, opened);
    int pressed = 0;
    for (int slot = 0; slot < 3; ++slot)
        pressed = std::max(pressed, draw_button(draw, box, look, pictures, l, origin, slot));
    forms::record_item("MessageBoxForm", origin, end);
    ImGui::End();
    ImGui::PopStyleVar(3);

    if (!pressed) pressed = shortcut_button(box);
    if (!pressed && (forms::key_pressed(kEscapeKey) || forms::close_requested())) pressed = -1;
    if (!pressed &&
        (forms::key_pressed(kReturnKey) || (!box.input && forms::key_pressed(kSpaceKey))))
        pressed = 1;
    if (!pressed) return true;
    *result = std::max(pressed, 0);
    return false;
}

} // namespace

std::string message_text(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '#') {
            shown += '#';
            ++i;
        } else {
            // A carriage return (alone or before a line feed) breaks the line too.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            shown += text[i] == '#' || text[i] == '\r' ? '\n' : text[i];
        }
    }
    return shown;
}

int message_form_show(RMessageBox& box) {
    const RMessageLook& look = dialogs_state().message_look;
    BoxPictures pictures;
    if (platform::forms::available()) {
        pictures.background = upload(look.background);
        for (size_t i = 0; i < 3; ++i)
            pictures.buttons[i] = upload(look.buttons[i]);
    }
    int result = 1;
    int frames = 0, opened = 0;
    platform::forms::run_modal([&] {
        if (frames == 0) opened = ImGui::GetFrameCount();
        return draw_box(box, pictures, frames++, opened, &result);
    });
    platform::forms::free_texture(pictures.background.texture);
    for (RFormPicture& picture : pictures.buttons)
        platform::forms::free_texture(picture.texture);
    return result;
}
