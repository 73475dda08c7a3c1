/*
 * Holds the game information: it is read from the game data's help step into the shared state, or
 * its text alone is replaced from a file. Showing draws the text as rich text. It appears over the
 * game window in a modal loop, or in a separate window that runs modally when pause is set and
 * beside the game otherwise. game_information_rect places the text both over the game window and
 * in the separate window's options. The game's input is cleared after every show.
 */
#include "runner/dialogs/game_information.h"

#include "runner/dialogs/dialog_hooks.h"
#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/rich_text_view.h"
#include "runner/dialogs/separate_form.h"
#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/loading/whole_file.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kEscapeKey = 27;

RGameInformation& information() {
    return dialogs_state().game_information;
}

// Adapts the stream reader to the step-reader signature, writing into the shared state.
bool read_into_state(CStream& stream) {
    return read_game_information(stream, &information());
}

// One frame of the text area at the rectangle, with a title bar when decorated (over the game
// window); false once it is closed.
bool draw_window(const RGameInformation& info, RichTextView& view, const RFormRect& r,
                 bool decorated, bool escape, bool closed) {
    namespace forms = platform::forms;
    // A decorated window is placed and sized only when it appears, so the player can then move or
    // resize it. An undecorated one is forced to the rectangle every frame.
    ImGui::SetNextWindowPos(ImVec2(r.x, r.y), decorated ? ImGuiCond_Appearing : ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(r.width, r.height),
                             decorated ? ImGuiCond_Appearing : ImGuiCond_Always);
    ImGui::SetNextWindowFocus();
    // No padding or rounding, so the text view fills the window to its edges; both values are
    // popped after End.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    bool open = true;
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                             ImGuiWindowFlags_NoScrollbar;
    if (!decorated) flags |= ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove;
    // Resizing needs both a frame and the sizeable setting.
    if (!info.sizeable || !decorated) flags |= ImGuiWindowFlags_NoResize;
    // The part after "###" is the window's identity, so changing the caption does not make a new
    // window.
    const std::string name = info.caption + "###GameInformation";
    // The close box appears only when decorated; open then stays true unless it is clicked.
    ImGui::Begin(name.c_str(), decorated ? &open : nullptr, flags);
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    const ImVec2 area = ImGui::GetContentRegionAvail();
    view.draw("GameInformationText", area, info.background);
    forms::record_item("GameInformation", top_left,
                       ImVec2(top_left.x + area.x, top_left.y + area.y));
    ImGui::End();
    ImGui::PopStyleVar(2);
    // Closes on the close box, Escape or a close request.
    return open && !escape && !closed;
}

// The game information over the game window, which waits meanwhile.
void show_in_game_window(const RGameInformation& info, const std::shared_ptr<RichTextView>& view) {
    namespace forms = platform::forms;
    // run_modal repeats the frame until it returns false. The rectangle is recomputed each frame
    // from the display size.
    forms::run_modal([&] {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        return draw_window(info, *view, game_information_rect(info, display.x, display.y),
                           info.border && !info.in_game_window, forms::key_pressed(kEscapeKey),
                           forms::close_requested());
    });
}

} // namespace

platform::ToolWindowOptions game_information_window_options(const RGameInformation& info) {
    const platform::DisplayMode screen = platform::display_mode();
    // When the screen size is unknown (0), the information's own size stands in for the display.
    // The rectangle then keeps that size, and the window is left unplaced.
    const RFormRect r =
        game_information_rect(info, float(screen.width > 0 ? screen.width : info.width),
                              float(screen.height > 0 ? screen.height : info.height));
    platform::ToolWindowOptions o;
    o.caption = info.caption;
    o.width = std::max(int(r.width), 1);
    o.height = std::max(int(r.height), 1);
    o.bordered = info.border;
    o.resizable = info.border && info.sizeable;
    o.always_on_top = info.on_top;
    o.placed = screen.width > 0;
    o.x = int(r.x);
    o.y = int(r.y);
    return o;
}

bool read_game_information(CStream& s, RGameInformation* info) {
    // The block's version must match the help step's; otherwise it returns false and *info is
    // unchanged.
    if (s.read_int() != load_step(LoadStep::help).version) return false;
    // Fields are read in stream order into a local, so *info is replaced whole, and only on
    // success.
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
    // The text is a compressed block, kept as raw bytes for the rich-text reader.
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
    // Inside the game window the text fills the whole display.
    if (info.in_game_window) return {0, 0, display_width, display_height};
    RFormRect r;
    // Clamped to between 1 and the display size: width 800 on a 640-wide display gives 640.
    r.width = std::clamp(float(info.width), 1.0f, std::max(display_width, 1.0f));
    r.height = std::clamp(float(info.height), 1.0f, std::max(display_height, 1.0f));
    // -1 centres the window with integer halving: display 640 and width 300 give 170, and width
    // 299 also gives 170.
    r.x = info.left == -1 ? float(int(display_width - r.width) / 2) : float(info.left);
    r.y = info.top == -1 ? float(int(display_height - r.height) / 2) : float(info.top);
    return r;
}

void game_information_show() {
    namespace forms = platform::forms;
    if (forms::available()) {
        const RGameInformation& info = information();
        // Shared because the separate form's draw callback keeps it after this function returns
        // when the form runs beside the game.
        auto view = std::make_shared<RichTextView>();
        view->set_text(read_rich_text(info.text));
        std::string error;
        auto form =
            info.in_game_window
                ? nullptr
                : SeparateForm::open(
                      game_information_window_options(info),
                      [view](const RSeparateFormInput& input) {
                          const ImVec2 size = ImGui::GetIO().DisplaySize;
                          // Reads the current shared information each frame, not the info captured
                          // at opening.
                          return draw_window(information(), *view, RFormRect{0, 0, size.x, size.y},
                                             false, input.escape, input.closed);
                      },
                      &error);
        // Where no second window can be made, the text shows over the game window.
        if (!form)
            show_in_game_window(info, view);
        else if (info.pause)
            form->run_modal();
        else
            SeparateForm::run_beside_game(std::move(form), SeparateFormKind::game_information);
    }
    // Runs even when no forms are available.
    dialog_clear_input();
}

// Replaces only the text; placement and other settings are kept. If the file cannot be read, it
// returns false and leaves the text unchanged.
bool game_information_load(const std::string& path) {
    const auto bytes = read_file(path);
    if (!bytes) return false;
    information().text.assign(bytes->begin(), bytes->end());
    return true;
}
