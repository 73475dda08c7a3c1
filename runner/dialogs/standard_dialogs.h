#pragma once
// The standard colour, file and folder dialogs of get_color, get_open_filename,
// get_save_filename, get_directory and get_directory_alt. On a desktop with zenity installed
// they are the desktop's own dialogs, run as a separate program (its arguments passed as an
// argument vector, never through a shell); otherwise, and always on a headless window, they
// are the program's own forms (own_dialogs.h), which a headless run answers from its scripted
// input or cancels. The current directory is the same afterwards.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One choice of a file filter: "Pictures|*.png;*.bmp|All files|*.*" holds two.
struct RFileFilter {
    std::string description;
    std::vector<std::string> patterns; // "*.png"; "*.*" and "*" take every name
};
// The description and pattern pairs of a filter; a missing last pattern takes every name.
std::vector<RFileFilter> parse_file_filter(std::string_view filter);
// True when the file name (not its folder) matches one of the filter's patterns ("*" and "?"
// wildcards, letters in any case).
bool file_filter_matches(const RFileFilter& filter, std::string_view name);

// 0xBBGGRR; -1 when cancelled.
int32_t get_color(int32_t def);
// The full name of the file chosen; "" when cancelled.
std::string get_open_filename(std::string_view filter, std::string_view name);
std::string get_save_filename(std::string_view filter, std::string_view name);
// The folder chosen; "" when cancelled.
std::string get_directory(std::string_view folder);
std::string get_directory_alt(std::string_view caption, std::string_view root);

// Which dialogs are shown: the desktop's (zenity) or the program's own forms. Chosen by itself
// the first time; tests choose the own forms.
enum class StandardDialogs { automatic, desktop, own };
void set_standard_dialogs(StandardDialogs choice);
