/*
 * Holds the running game's high-score list in the shared dialogs state and draws the modal form
 * that shows it. Every operation goes through high_score_list, which fills the list with the
 * nobody entry and then reads the store once, so ranks missing from the store read as nobody with
 * score 0. Each change is saved straight away, and a failed save is passed to error_routine.
 * high_score_show inserts the new score with an empty name and runs the form frame by frame while
 * the player types into that row. It then writes the typed name back and saves.
 */
#include "runner/dialogs/high_score_table.h"

#include "runner/dialogs/dialog_hooks.h"
#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/form_text.h"
#include "runner/loading/game_data.h"
#include "runner/platform/ui_imgui.h"
#include "runner/script/error_reporting.h"

#include <algorithm>

namespace {

// Key codes passed to forms::key_pressed.
constexpr int kReturnKey = 13, kEscapeKey = 27, kBackspaceKey = 8;
// Rank, name and score columns: left edge and width.
constexpr float kRankLeft = 8, kRankWidth = 33, kNameLeft = 48, kScoreLeft = 264, kScoreWidth = 73;
constexpr float kEscapeLeft = 112, kEscapeTop = 376;

// set_high_score_store also goes through here, so a default registry store is made first and then
// replaced. That store opens its database only on first use, so replacing it touches no file.
std::unique_ptr<HighScoreStore>& store() {
    static std::unique_ptr<HighScoreStore> installed;
    if (!installed) installed = make_registry_high_score_store();
    return installed;
}

RHighScoreState& table() {
    return dialogs_state().high_scores;
}

void save() {
    std::string error;
    if (!store()->save(game_info().game_id, table().list, &error)) error_routine(error, false);
}

ImU32 colour(int32_t bgr) {
    // 0xBBGGRR is split into red, green and blue. For example, 0xE1FFFF gives red 0xFF, green 0xFF
    // and blue 0xE1, fully opaque.
    return IM_COL32(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF, 255);
}

// A font size in points drawn at 96 pixels to the inch.
float pixel_size(int points) {
    // For example, 12 points gives 16 pixels. Zero or negative sizes are drawn as 1 point.
    return float(std::max(points, 1)) * 4.0f / 3.0f;
}

// Text in the form's font, left-aligned at x or right-aligned to end at right.
void draw_label(ImDrawList* draw, const RHighScoreLook& look, ImVec2 at, ImU32 c,
                const std::string& text, float right = 0) {
    const float size = pixel_size(look.font_size);
    // The width is measured at the drawn size with a wrap width too large to wrap. x is then moved
    // so the text ends at right; a right of 0 keeps left alignment.
    if (right > 0) at.x = right - ImGui::GetFont()->CalcTextSizeA(size, 1e9f, 0, text.c_str()).x;
    draw_form_text(draw, size, at, c, text, form_text_style(look.font_style));
}

struct ShowState {
    int new_rank = -1; // 0-based rank whose name is typed, -1 when none
    std::string typed;
    RFormPicture background;
};

void draw_rows(ImDrawList* draw, const RHighScoreLook& look, const ShowState& show, ImVec2 origin) {
    for (int rank = 0; rank < kHighScoreRanks; ++rank) {
        const RHighScoreEntry& entry = table().list[size_t(rank)];
        const bool fresh = rank == show.new_rank;
        const ImU32 c = colour(fresh ? look.new_color : look.other_color);
        // Rank 0 sits 48 pixels below the client origin, and each further rank is 32 lower, so
        // rank 9 is at 336.
        const float top = origin.y + float(kHighScoreRowTop + kHighScoreRowStep * rank);
        draw_label(draw, look, ImVec2(0, top), c, std::to_string(rank + 1) + ".",
                   origin.x + kRankLeft + kRankWidth);
        // The new rank's row shows the typed text followed by "|" as a caret.
        const std::string name = fresh ? show.typed + "|" : entry.name;
        draw_label(draw, look, ImVec2(origin.x + kNameLeft, top), c, name);
        draw_label(draw, look, ImVec2(0, top), c, std::to_string(entry.score),
                   origin.x + kScoreLeft + kScoreWidth);
        platform::forms::record_item(
            "Rank" + std::to_string(rank + 1), ImVec2(origin.x + kNameLeft, top),
            ImVec2(origin.x + kScoreLeft + kScoreWidth, top + float(kHighScoreRowHeight)));
    }
}

// One frame of the form; false once Escape or Enter closed it.
bool draw_form(ShowState& show) {
    namespace forms = platform::forms;
    const RHighScoreLook& look = table().look;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float title = look.border ? ImGui::GetFrameHeight() : 0;
    // The form is centred, and the int cast truncates. For example, a display 1024 wide gives x =
    // (1024 - 360) / 2 = 332. The title bar height is added so the client area stays 360 by 400.
    const ImVec2 pos(float(int(display.x - kHighScoreFormWidth) / 2),
                     float(int(display.y - kHighScoreFormHeight - title) / 2));
    const ImVec2 origin(pos.x, pos.y + title);
    ImGui::SetNextWindowPos(pos, ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(kHighScoreFormWidth, kHighScoreFormHeight + title),
                             ImGuiCond_Always);
    // Focus is forced every frame so the form keeps the keyboard.
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // The "###" suffix fixes the window id, so an empty or changed caption is still the same
    // window.
    const std::string name = (look.border ? look.caption : std::string()) + "###HighScoreForm";
    ImGui::Begin(name.c_str(), nullptr,
                 (look.border ? ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse
                              : ImGuiWindowFlags_NoDecoration) |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 end(origin.x + kHighScoreFormWidth, origin.y + kHighScoreFormHeight);
    // Without a background picture, the client area is filled with the back colour.
    if (show.background.texture)
        draw->AddImage(show.background.texture, origin, end);
    else
        draw->AddRectFilled(origin, end, colour(look.back_color));
    draw_rows(draw, look, show, origin);
    draw_label(draw, look, ImVec2(origin.x + kEscapeLeft, origin.y + kEscapeTop),
               colour(look.other_color), look.escape);
    forms::record_item("HighScoreForm", origin, end);
    ImGui::End();
    ImGui::PopStyleVar();

    if (show.new_rank >= 0) {
        // Text typed this frame is appended before the Backspace check, so a Backspace in the same
        // frame removes the character just typed.
        show.typed += forms::typed_text();
        if (forms::key_pressed(kBackspaceKey) && !show.typed.empty()) {
            // Removes the last character, a whole UTF-8 sequence.
            size_t cut = show.typed.size() - 1;
            // The cut steps back over continuation bytes (10xxxxxx). For "é", bytes C3 A9, it
            // moves from A9 to C3, and resize drops both bytes.
            while (cut > 0 && (uint8_t(show.typed[cut]) & 0xC0) == 0x80)
                --cut;
            show.typed.resize(cut);
        }
    }
    // Escape, Enter and the close request all end the form in the same way, and the typed name is
    // kept in each case.
    return !(forms::key_pressed(kEscapeKey) || forms::key_pressed(kReturnKey) ||
             forms::close_requested());
}

RFormPicture background_picture(int index) {
    CBitmap32 image;
    // A negative index, no hook, a failed hook or an empty image all give a picture with no
    // texture, so the form falls back to the back colour.
    if (index < 0 || !dialog_hooks().background_image ||
        !dialog_hooks().background_image(index, &image) || !image.exists())
        return {};
    return {platform::forms::create_texture(image.width(), image.height(), image.pixels()),
            image.width(), image.height()};
}

} // namespace

void set_high_score_store(std::unique_ptr<HighScoreStore> installed) {
    store() = std::move(installed);
}

RHighScoreList& high_score_list() {
    RHighScoreState& t = table();
    if (!t.loaded) {
        high_score_fill(t.list, t.look.nobody);
        store()->load(game_info().game_id, t.list);
        t.loaded = true;
    }
    return t.list;
}

void high_score_clear() {
    // Loading first marks the list as loaded, so a later first access cannot read the stored
    // entries back over the cleared list.
    high_score_list();
    high_score_fill(table().list, table().look.nobody);
    save();
}

void high_score_add(std::string name, int32_t score) {
    // The list is saved only when the score reached a rank.
    if (high_score_insert(high_score_list(), std::move(name), score) >= 0) save();
}

RHighScoreEntry high_score_entry(int rank) {
    // An out-of-range rank is answered without loading the list.
    if (rank < 1 || rank > kHighScoreRanks) return {table().look.nobody, 0};
    return high_score_list()[size_t(rank - 1)];
}

void high_score_show(int32_t score) {
    ShowState show;
    // The entry is inserted with an empty name before the form opens, so the rows below are
    // already moved down when it is drawn. new_rank is -1 when the score found no rank.
    show.new_rank = high_score_insert(high_score_list(), std::string(), score);
    // Without a forms window no frame runs, so the entry keeps an empty name.
    if (platform::forms::available()) {
        show.background = background_picture(table().look.background);
        platform::forms::run_modal([&] { return draw_form(show); });
        platform::forms::free_texture(show.background.texture);
    }
    if (show.new_rank >= 0) {
        // The name is written back after the modal loop, whichever key or request closed it.
        table().list[size_t(show.new_rank)].name = show.typed;
        save();
    }
    // Input is cleared so keys pressed in the form do not reach the game.
    dialog_clear_input();
}
