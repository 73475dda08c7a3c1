/*
 * Implements the colour, file and folder forms as modal ImGui windows: each public entry point
 * builds a form object and passes its draw method to forms::run_modal, which calls it once a frame
 * until it yields an answer. Both forms share a focused text line keyed by a generation number and
 * an OK/Cancel row that also listens to Return, Escape and the close button. The colour form keeps
 * its colour and its hex text in step both ways. The file form lists its folder again only when
 * the folder or filter changes, and turns OK on a folder into opening it.
 */
#include "runner/dialogs/own_dialogs.h"

#include "runner/platform/ui_imgui.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {

namespace forms = platform::forms;
namespace fs = std::filesystem;

constexpr int kReturnKey = 13, kEscapeKey = 27;
constexpr float kButtonWidth = 80;

// Centres the next window on the display and gives it the focus.
void centre_next_window(ImVec2 size) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The int casts keep the window on whole pixels: a 300-wide form on a 1024-wide display sits
    // at x = 724 / 2 = 362; ImGuiCond_Always pins it there every frame.
    ImGui::SetNextWindowPos(
        ImVec2(float(int(display.x - size.x) / 2), float(int(display.y - size.y) / 2)),
        ImGuiCond_Always);
    ImGui::SetNextWindowFocus();
}

constexpr ImGuiWindowFlags kFormFlags =
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;

// The text line of a form, which has the keyboard focus from its first frames. A text line
// that is being edited shows ImGui's own copy of its text, so a line whose text the form
// replaces gets a new generation: a new line, focused again.
void focused_line(const char* id, std::string* text, int generation, int frame) {
    // A new generation gives the line a new ID, so ImGui drops the edit buffer it kept for the old
    // one.
    ImGui::PushID(generation);
    // Focus is requested on frames 0 and 1 of a generation only; afterwards the user may move it
    // elsewhere.
    if (frame < 2) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(-1);
    forms::input_line(id, text, true);
    forms::record_item(id, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::PopID();
}

// What the OK and Cancel buttons, Return, Escape and the window's close button say.
enum class Answer { none, ok, cancel };
Answer ok_cancel_row() {
    Answer answer = Answer::none;
    if (forms::button("OK", ImVec2(kButtonWidth, 0), {}, true)) answer = Answer::ok;
    ImGui::SameLine();
    if (forms::button("Cancel", ImVec2(kButtonWidth, 0))) answer = Answer::cancel;
    // Later tests overwrite earlier ones, so in one frame Escape or a close request wins over
    // Return, and Return over either button.
    if (forms::key_pressed(kReturnKey)) answer = Answer::ok;
    if (forms::key_pressed(kEscapeKey) || forms::close_requested()) answer = Answer::cancel;
    return answer;
}

// --- colour ---

std::string hex_of(int32_t bgr) {
    // Six hex digits plus the terminator fit; bytes are written red first, so 0x0000FF gives
    // "FF0000".
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", bgr & 0xFF, (bgr >> 8) & 0xFF,
                  (bgr >> 16) & 0xFF);
    return text;
}

// "RRGGBB", with or without "#"; nothing when it is not six hex digits.
std::optional<int32_t> parse_hex(std::string text) {
    if (!text.empty() && text.front() == '#') text.erase(0, 1);
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        }))
        return std::nullopt;
    // Swaps red and blue back into the game's order: "FF8000" gives 0xFF8000, stored as 0x0080FF.
    const unsigned long rgb = std::strtoul(text.c_str(), nullptr, 16);
    return int32_t(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

struct ColorForm {
    // 0xBBGGRR, the value returned on OK.
    int32_t color;
    std::string hex;
    int frame = 0;
    // Every showing has lines of its own (see focused_line).
    int generation = ImGui::GetFrameCount();

    std::optional<Answer> draw() {
        centre_next_window(ImVec2(300, 330));
        ImGui::SetNextWindowSize(ImVec2(300, 330), ImGuiCond_Always);
        ImGui::Begin("Color###ColorDialog", nullptr, kFormFlags | ImGuiWindowFlags_NoResize);
        // The picker works on RGB floats in 0..1; byte() rounds, so 0.5 becomes 128.
        float rgb[3] = {float(color & 0xFF) / 255, float((color >> 8) & 0xFF) / 255,
                        float((color >> 16) & 0xFF) / 255};
        if (ImGui::ColorPicker3("##picker", rgb,
                                ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoSidePreview)) {
            auto byte = [](float f) { return int32_t(std::clamp(f, 0.0f, 1.0f) * 255 + 0.5f); };
            color = byte(rgb[0]) | (byte(rgb[1]) << 8) | (byte(rgb[2]) << 16);
            hex = hex_of(color);
        }
        focused_line("##hex", &hex, generation, frame++);
        // The text is parsed every frame; while it is not six hex digits the colour keeps its last
        // value.
        if (std::optional<int32_t> typed = parse_hex(hex)) color = *typed;
        const Answer answer = ok_cancel_row();
        ImGui::End();
        // No answer keeps the modal loop running.
        if (answer == Answer::none) return std::nullopt;
        return answer;
    }
};

// --- files and folders ---

struct Entry {
    std::string name;
    bool folder;
};

std::string lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class FileForm {
  public:
    // The folder dialog starts in its folder; a file dialog in the folder of the name it was
    // given (the current directory for a bare name), or in that name when it is a folder.
    explicit FileForm(const RFileDialogRequest& request) : m_request(request) {
        // The error_code overloads keep failures from throwing; a failed current_path yields an
        // empty path.
        std::error_code error;
        fs::path folder =
            request.folder.empty() ? fs::current_path(error) : fs::path(request.folder);
        fs::path name;
        if (request.kind != FileDialogKind::folder && !request.name.empty()) {
            // A relative name extends the folder ("/games" with "saves/a.sav" gives folder
            // "/games/saves", name "a.sav"); an absolute name replaces the folder.
            const fs::path given = folder / request.name;
            if (fs::is_directory(given, error)) {
                folder = given;
            } else {
                folder = given.parent_path();
                name = given.filename();
            }
        }
        m_folder = fs::absolute(folder, error).lexically_normal().string();
        // A trailing separator is dropped, except on a root such as "/".
        if (m_folder.size() > 1 && m_folder.ends_with('/')) m_folder.pop_back();
        m_name = request.kind == FileDialogKind::folder ? m_folder : name.string();
    }

    // One frame; the answer once there is one.
    std::optional<std::optional<std::string>> draw() {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        const ImVec2 size(std::min(520.0f, display.x - 16), std::min(380.0f, display.y - 16));
        centre_next_window(size);
        ImGui::SetNextWindowSize(size, ImGuiCond_Always);
        const std::string title = caption() + "###FileDialog";
        ImGui::Begin(title.c_str(), nullptr, kFormFlags | ImGuiWindowFlags_NoResize);
        refresh();
        ImGui::TextUnformatted(m_folder.c_str());
        // Room below the list for the name line and the button row, plus the filter combo when
        // there are filters.
        const float below =
            ImGui::GetFrameHeightWithSpacing() * (m_request.filters.empty() ? 2 : 3);
        ImGui::BeginChild("##entries", ImVec2(0, -below), true);
        list_entries();
        ImGui::EndChild();
        focused_line("##name", &m_name, m_generation, m_frame++);
        if (!m_request.filters.empty()) choose_filter();
        const Answer answer = ok_cancel_row();
        ImGui::End();
        // Outer empty: still open; inner empty: cancelled; inner string: the chosen path.
        if (answer == Answer::cancel) return std::optional<std::string>();
        if (answer == Answer::ok) return accept();
        return std::nullopt;
    }

  private:
    std::string caption() const {
        if (!m_request.caption.empty()) return m_request.caption;
        switch (m_request.kind) {
        case FileDialogKind::open:
            return "Open";
        case FileDialogKind::save:
            return "Save As";
        case FileDialogKind::folder:
            break;
        }
        return "Select Folder";
    }

    void refresh() {
        // Called every frame, so the folder is read again only when the folder or the filter index
        // changes; changes on disk show only after that.
        if (m_listed == m_folder + '\n' + std::to_string(m_filter)) return;
        m_listed = m_folder + '\n' + std::to_string(m_filter);
        m_entries.clear();
        std::error_code error;
        // The first error ends the listing, keeping the entries gathered so far.
        for (fs::directory_iterator it(m_folder, error), end; !error && it != end;
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (name.empty() || name.front() == '.') continue; // hidden
            // An entry whose kind cannot be read counts as a file.
            const bool folder = it->is_directory(error);
            // Folders are always listed; files are skipped in the folder dialog and, with filters,
            // when the chosen filter rejects them.
            if (!folder && (m_request.kind == FileDialogKind::folder ||
                            (!m_request.filters.empty() &&
                             !file_filter_matches(m_request.filters[size_t(m_filter)], name))))
                continue;
            m_entries.push_back({name, folder});
        }
        // Folders before files, each group in case-insensitive name order.
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            if (a.folder != b.folder) return a.folder;
            return lower(a.name) < lower(b.name);
        });
        // ".." leads the list unless the folder is a root.
        if (fs::path(m_folder).has_relative_path())
            m_entries.insert(m_entries.begin(), {"..", true});
    }

    void list_entries() {
        for (const Entry& entry : m_entries) {
            const std::string shown = entry.folder ? entry.name + "/" : entry.name;
            // Both clicks of a double click report a selection, so the first click sets the name
            // and the second opens the folder; in the folder dialog a click takes the full path.
            if (ImGui::Selectable(shown.c_str(), false, ImGuiSelectableFlags_AllowDoubleClick)) {
                if (entry.folder && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                    open_folder(entry.name);
                else
                    m_name = m_request.kind == FileDialogKind::folder
                                 ? (fs::path(m_folder) / entry.name).lexically_normal().string()
                                 : entry.name;
            }
            forms::record_item(shown, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        }
    }

    void open_folder(const std::string& name) {
        // The name line is recreated and focused again, so it shows the new text.
        ++m_generation;
        m_frame = 0;
        // Normalising turns ".." into the parent folder.
        m_folder = (fs::path(m_folder) / name).lexically_normal().string();
        if (m_folder.size() > 1 && m_folder.ends_with('/')) m_folder.pop_back();
        if (m_request.kind == FileDialogKind::folder) m_name = m_folder;
    }

    void choose_filter() {
        ImGui::SetNextItemWidth(-1);
        const char* shown = m_request.filters[size_t(m_filter)].description.c_str();
        if (ImGui::BeginCombo("##filter", shown)) {
            for (size_t i = 0; i < m_request.filters.size(); ++i)
                if (ImGui::Selectable(m_request.filters[i].description.c_str(), int(i) == m_filter))
                    m_filter = int(i);
            ImGui::EndCombo();
        }
    }

    // OK: a typed folder is opened instead of chosen, except in the folder dialog.
    std::optional<std::optional<std::string>> accept() {
        // In the folder dialog an empty line chooses the shown folder; elsewhere an empty line
        // makes OK do nothing.
        const std::string typed =
            m_name.empty() && m_request.kind == FileDialogKind::folder ? m_folder : m_name;
        if (typed.empty()) return std::nullopt;
        const fs::path target = (fs::path(m_folder) / typed).lexically_normal();
        std::error_code error;
        // A typed existing folder is opened and the line cleared, and the form stays open.
        if (m_request.kind != FileDialogKind::folder && fs::is_directory(target, error)) {
            open_folder(typed);
            m_name.clear();
            return std::nullopt;
        }
        std::string path = target.string();
        if (path.size() > 1 && path.ends_with('/')) path.pop_back();
        return std::optional<std::string>(path);
    }

    RFileDialogRequest m_request;
    std::string m_folder, m_name, m_listed;
    std::vector<Entry> m_entries;
    // Index into the request's filters, the first at start.
    int m_filter = 0;
    int m_frame = 0;
    // Starts at the frame count, so each showing's lines get IDs of their own.
    int m_generation = ImGui::GetFrameCount();
};

} // namespace

std::optional<int32_t> own_color_dialog(int32_t def) {
    // Without the forms service there is no dialog and the answer is the same as Cancel.
    if (!forms::available()) return std::nullopt;
    ColorForm form{def, hex_of(def)};
    std::optional<Answer> answer;
    forms::run_modal([&] {
        answer = form.draw();
        return !answer;
    });
    // Cancel, Escape and close give nothing; OK gives the colour last shown.
    if (answer != Answer::ok) return std::nullopt;
    return form.color;
}

std::optional<std::string> own_file_dialog(const RFileDialogRequest& request) {
    if (!forms::available()) return std::nullopt;
    FileForm form(request);
    std::optional<std::optional<std::string>> answer;
    forms::run_modal([&] {
        answer = form.draw();
        return !answer;
    });
    // run_modal may end without the form answering, which is reported as cancelled.
    return answer ? *answer : std::nullopt;
}
