/*
 * Lays out the text as a PDF and then either hands it to the default printer or saves it as a
 * file. Printing writes the PDF to a uniquely named temporary file, passes that to `lp` and
 * deletes the file afterwards. Saving puts it in the documents folder under a name no existing
 * file has. The documents folder comes from the environment variable first, then from
 * user-dirs.dirs, then the home folder, then the current folder.
 */
#include "runner/platform/text_printing.h"

#include "runner/platform/process.h"
#include "runner/platform/temp_folder.h"
#include "runner/platform/text_pdf.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in the user's user-dirs.dirs.
std::string documents_from_user_dirs(const std::string& home) {
    // The XDG default applies when XDG_CONFIG_HOME is unset or empty; an unreadable file simply
    // yields no lines, so "" is returned.
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::ifstream dirs(config + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    for (std::string line; std::getline(dirs, line);) {
        // The empty-line case stops at the compare, so back() is only reached on lines at least as
        // long as the key.
        if (line.compare(0, key.size(), key) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Only a leading $HOME is expanded: with HOME=/home/u, "$HOME/Documents" becomes
        // /home/u/Documents.
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        return value;
    }
    return {};
}

bool is_folder(const std::string& path) {
    std::error_code ignored;
    return !path.empty() && fs::is_directory(path, ignored);
}

bool write_whole(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    out.close();
    // The stream is checked after close, so a failed final flush also counts as a failed write.
    return bool(out);
}

// "<title>.pdf" in the folder, or the first of "<title> (2).pdf", ... that is free. A title
// holding "/" would name another folder: it is replaced.
fs::path free_file_name(const fs::path& folder, std::string title) {
    for (char& c : title)
        if (c == '/') c = '_';
    std::error_code ignored;
    fs::path path = folder / (title + ".pdf");
    // If "Notes.pdf" and "Notes (2).pdf" both exist, the result is "Notes (3).pdf".
    for (int n = 2; fs::exists(path, ignored); ++n)
        path = folder / (title + " (" + std::to_string(n) + ").pdf");
    return path;
}

PrintOutcome print_on(const std::string& printer, const std::string& pdf, std::string_view title) {
    PrintOutcome outcome;
    const std::string job = unique_temp_file_name(".pdf");
    if (job.empty() || !write_whole(job, pdf)) {
        outcome.error = "Cannot write the print job.";
        return outcome;
    }
    std::string ignored;
    // "--" keeps a job path from being read as an option, and lp's output is discarded.
    if (run_for_output({"lp", "-d", printer, "-t", std::string(title), "--", job}, &ignored) == 0)
        outcome.printer = printer;
    else
        outcome.error = "The printer " + printer + " did not take the job.";
    std::error_code removed;
    // The temporary job is removed whether or not lp accepted it.
    fs::remove(job, removed);
    return outcome;
}

} // namespace

std::string default_printer() {
    if (!program_on_path("lpstat") || !program_on_path("lp")) return {};
    std::string output;
    if (run_for_output({"lpstat", "-d"}, &output) != 0) return {};
    // "system default destination: NAME"; anything else says there is none.
    const std::string key = "destination: ";
    const size_t at = output.find(key);
    if (at == std::string::npos) return {};
    std::string name = output.substr(at + key.size());
    // The name ends at the first line break; without one, the whole remainder is taken.
    return name.substr(0, name.find_first_of("\r\n"));
}

std::string documents_folder() {
    const std::string home = environment("HOME");
    std::string documents = environment("XDG_DOCUMENTS_DIR");
    if (!is_folder(documents)) documents = documents_from_user_dirs(home);
    if (is_folder(documents)) return documents;
    return is_folder(home) ? home : ".";
}

PrintOutcome print_text(std::string_view text, std::string_view title, bool use_printer) {
    const std::string pdf = text_pdf(text, title);
    if (use_printer)
        if (const std::string printer = default_printer(); !printer.empty())
            return print_on(printer, pdf, title);
    PrintOutcome outcome;
    const fs::path file = free_file_name(documents_folder(), std::string(title));
    if (write_whole(file, pdf))
        outcome.pdf_file = file.string();
    else
        outcome.error = "Cannot write file \"" + file.string() + "\".";
    return outcome;
}

} // namespace platform
