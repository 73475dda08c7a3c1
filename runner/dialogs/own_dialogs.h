#pragma once
// The program's own colour, file and folder dialogs, drawn over the game window. Each has a
// text line that takes the focus at once (the colour as RRGGBB hex digits, the file name, the
// folder), so that typing and Return answer it; Escape, Cancel or closing the window cancel.
// File and folder dialogs list the shown folder (folders first, then the files of the chosen
// filter); a double click opens a folder, a click takes a file's name.
#include "runner/dialogs/standard_dialogs.h"

#include <optional>

std::optional<int32_t> own_color_dialog(int32_t def);

enum class FileDialogKind { open, save, folder };
struct RFileDialogRequest {
    FileDialogKind kind = FileDialogKind::open;
    std::string caption;
    std::vector<RFileFilter> filters; // none: every file
    std::string folder;               // shown first; empty: the current directory
    std::string name;                 // the text line's first text
};
// The full path chosen; nothing when cancelled.
std::optional<std::string> own_file_dialog(const RFileDialogRequest& request);
