/*
 * Shows the standard file, folder and colour dialogs, either through the zenity program on the
 * desktop or through the runner's own dialogs; the choice is made on the first dialog unless
 * set_standard_dialogs made it before. A filter string of alternating descriptions and
 * semicolon-separated patterns becomes a list of RFileFilter, which is turned into zenity's
 * --file-filter arguments or handed to the own file dialog inside the request. file_filter_matches
 * tests names against such a filter with case-insensitive wildcards. Each dialog clears the game's
 * input afterwards and answers an empty string, or -1 for a colour, when nothing was chosen.
 */
#include "runner/dialogs/standard_dialogs.h"

#include "runner/dialogs/dialog_hooks.h"
#include "runner/dialogs/own_dialogs.h"
#include "runner/loading/program.h"
#include "runner/platform/process.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {

// Which dialogs this run shows: wiring chosen once, not state of a game.
StandardDialogs& choice() {
    static StandardDialogs chosen = StandardDialogs::automatic;
    return chosen;
}

// Automatic is resolved on the first call, so later dialogs skip the path search: desktop only
// when the run is not headless and zenity is on the path, else own.
bool use_desktop() {
    if (choice() == StandardDialogs::automatic)
        choice() = !headless() && platform::program_on_path("zenity") ? StandardDialogs::desktop
                                                                      : StandardDialogs::own;
    return choice() == StandardDialogs::desktop;
}

// The dialogs never change the current directory for good.
class KeepCurrentDirectory {
  public:
    // When the current directory cannot be read, m_error stays set and the destructor restores
    // nothing.
    KeepCurrentDirectory() : m_path(std::filesystem::current_path(m_error)) {}
    ~KeepCurrentDirectory() {
        if (!m_error) std::filesystem::current_path(m_path, m_error);
    }

  private:
    // Declared before m_path so that it is initialised first: m_path's initialiser writes into it.
    std::error_code m_error;
    std::filesystem::path m_path;
};

std::string current_directory() {
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

// Runs zenity with the arguments; its answer without the line end, nothing when cancelled.
std::optional<std::string> zenity(std::vector<std::string> args) {
    args.insert(args.begin(), "zenity");
    std::string output;
    // Any non-zero exit status counts as no answer, the same as a cancel.
    if (platform::run_for_output(args, &output) != 0) return std::nullopt;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

// zenity answers "rgb(r,g,b)", "rgba(r,g,b,a)" or "#rrggbb".
std::optional<int32_t> parse_zenity_color(const std::string& text) {
    unsigned r = 0, g = 0, b = 0;
    // The rgba format stops after blue, so alpha is ignored; each part is capped at 255 and packed
    // as 0xBBGGRR, e.g. "rgb(255,128,0)" gives 0x0080FF.
    if (std::sscanf(text.c_str(), "rgb(%u,%u,%u)", &r, &g, &b) == 3 ||
        std::sscanf(text.c_str(), "rgba(%u,%u,%u", &r, &g, &b) == 3 ||
        std::sscanf(text.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3)
        return int32_t((std::min(b, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(r, 255u));
    return std::nullopt;
}

std::vector<std::string> zenity_filters(const std::vector<RFileFilter>& filters) {
    std::vector<std::string> args;
    for (const RFileFilter& f : filters) {
        std::string arg = "--file-filter=" + f.description + " |";
        for (const std::string& pattern : f.patterns)
            arg += " " + (pattern == "*.*" ? std::string("*") : pattern);
        args.push_back(std::move(arg));
    }
    return args;
}

std::string in_folder(const std::string& folder, std::string_view name) {
    // A name starting with '/' is absolute and ignores the folder; an empty folder means the
    // current directory.
    if (!name.empty() && name.front() == '/') return std::string(name);
    return (std::filesystem::path(folder.empty() ? current_directory() : folder) / name).string();
}

std::string file_dialog(const RFileDialogRequest& request) {
    KeepCurrentDirectory keep;
    std::optional<std::string> chosen;
    if (use_desktop()) {
        std::vector<std::string> args = {"--file-selection"};
        if (!request.caption.empty()) args.push_back("--title=" + request.caption);
        if (request.kind == FileDialogKind::save) args.push_back("--save");
        if (request.kind == FileDialogKind::folder) args.push_back("--directory");
        std::string start = in_folder(request.folder, request.name);
        // A trailing slash opens the folder itself rather than choosing it in its parent.
        if ((request.kind == FileDialogKind::folder || request.name.empty()) &&
            !start.ends_with('/'))
            start += '/';
        args.push_back("--filename=" + start);
        for (std::string& f : zenity_filters(request.filters))
            args.push_back(std::move(f));
        chosen = zenity(args);
    } else {
        chosen = own_file_dialog(request);
    }
    dialog_clear_input();
    return chosen.value_or("");
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
    // On a mismatch the match goes back to the last '*' and lets it take one more character of the
    // name: "*.t?t" against "a.txt" first gives the star nothing, fails '.' against 'a', then
    // gives it "a" and matches ".txt".
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || std::tolower(static_cast<unsigned char>(pattern[p])) ==
                                      std::tolower(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the pattern's end match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

std::vector<RFileFilter> parse_file_filter(std::string_view filter) {
    std::vector<RFileFilter> filters;
    std::vector<std::string> parts;
    // Using <= keeps an empty part after a trailing bar, so "Text|" gives the parts "Text" and "".
    for (size_t start = 0; start <= filter.size();) {
        size_t bar = filter.find('|', start);
        if (bar == std::string_view::npos) bar = filter.size();
        parts.emplace_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    // An empty filter still produced one empty part above; it yields no filters at all.
    if (filter.empty()) return filters;
    // Parts pair up as description and patterns: "Images|*.png;*.jpg|All|*.*" gives two filters,
    // and a last description without patterns gets "*".
    for (size_t i = 0; i < parts.size(); i += 2) {
        RFileFilter f;
        f.description = parts[i];
        const std::string patterns = i + 1 < parts.size() ? parts[i + 1] : "*";
        for (size_t start = 0; start <= patterns.size();) {
            size_t semicolon = patterns.find(';', start);
            if (semicolon == std::string::npos) semicolon = patterns.size();
            std::string pattern = patterns.substr(start, semicolon - start);
            while (!pattern.empty() && pattern.front() == ' ')
                pattern.erase(0, 1);
            while (!pattern.empty() && pattern.back() == ' ')
                pattern.pop_back();
            // Blanks around each pattern are trimmed and empty ones, e.g. from ";;", are dropped;
            // a filter left without any takes "*".
            if (!pattern.empty()) f.patterns.push_back(pattern);
            start = semicolon + 1;
        }
        if (f.patterns.empty()) f.patterns.push_back("*");
        filters.push_back(std::move(f));
    }
    return filters;
}

bool file_filter_matches(const RFileFilter& filter, std::string_view name) {
    for (const std::string& pattern : filter.patterns)
        // "*.*" takes names without a dot as well, as it always has on the desktop it came from.
        if (pattern == "*.*" || wildcard_match(pattern, name)) return true;
    return false;
}

int32_t get_color(int32_t def) {
    std::optional<int32_t> chosen;
    if (use_desktop()) {
        char start[32];
        // def is 0xBBGGRR but zenity takes #rrggbb, so the bytes are written in reverse: 0x0080FF
        // becomes "#ff8000".
        std::snprintf(start, sizeof start, "--color=#%02x%02x%02x", def & 0xFF, (def >> 8) & 0xFF,
                      (def >> 16) & 0xFF);
        if (std::optional<std::string> answer = zenity({"--color-selection", start}))
            chosen = parse_zenity_color(*answer);
    } else {
        chosen = own_color_dialog(def);
    }
    dialog_clear_input();
    // A cancel, or a zenity answer in none of the three known forms, gives -1.
    return chosen.value_or(-1);
}

std::string get_open_filename(std::string_view filter, std::string_view name) {
    return file_dialog(
        {FileDialogKind::open, "", parse_file_filter(filter), "", std::string(name)});
}

std::string get_save_filename(std::string_view filter, std::string_view name) {
    return file_dialog(
        {FileDialogKind::save, "", parse_file_filter(filter), "", std::string(name)});
}

std::string get_directory(std::string_view folder) {
    // The folder is passed as the name too, so in_folder starts the desktop dialog there and a
    // trailing slash opens it.
    return file_dialog({FileDialogKind::folder, "", {}, std::string(folder), std::string(folder)});
}

std::string get_directory_alt(std::string_view caption, std::string_view root) {
    return file_dialog(
        {FileDialogKind::folder, std::string(caption), {}, std::string(root), std::string(root)});
}

void set_standard_dialogs(StandardDialogs chosen) {
    choice() = chosen;
}
