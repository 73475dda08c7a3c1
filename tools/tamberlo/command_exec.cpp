// tamberlo exec [--project DIR] FILE|-: compiles code text as a program and runs it once with a
// fresh temporary instance as self and other. With a project, its resources are loaded first,
// so the code can name them, use the game's constants and call its scripts. show_debug_message
// prints to standard output; a compile or run-time error prints its located message to standard
// error and exits 1. Errors that built-in functions report go through the headless error form,
// which prints them to standard error and lets the code go on (Ignore); they also make the exit
// status 1.
#include "tools/tamberlo/commands.h"

#include "runner/builtins.h"
#include "runner/loading/whole_file.h"
#include "runner/platform/ui.h"
#include "runner/resources/event_kinds.h"
#include "runner/resources/object.h"
#include "runner/resources/resource_kinds.h"
#include "runner/resources/script_resource.h"
#include "runner/resources/time_line.h"
#include "runner/script/compiled_code.h"
#include "runner/script/constants.h"
#include "runner/script/error_reporting.h"
#include "runner/script/instance.h"
#include "tools/tamberlo/project_kinds.h"
#include "tools/tamberlo/project_names.h"
#include "tools/tamberlo/project_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Standard input is read through C stdio: the C++ streams would cost every start of the
// program their set-up, used or not.
bool read_standard_input(std::string& text) {
    char block[8192];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, stdin)) > 0)
        text.append(block, got);
    return !std::ferror(stdin);
}

bool read_source(const std::string& name, std::string& text) {
    if (name == "-") return read_standard_input(text);
    auto bytes = read_file(name);
    if (!bytes) return false;
    text.assign(bytes->begin(), bytes->end());
    return true;
}

// Messages use carriage returns as line breaks; a terminal wants line feeds.
void print_error(const std::string& message) {
    std::string text = message;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') continue;
        if (i + 1 < text.size() && text[i + 1] == '\n')
            text.erase(i, 1);
        else
            text[i] = '\n';
    }
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

// The code run by exec belongs to no object: reports name it "(exec)". Events of the project's
// objects that it sets off keep their own names.
void name_exec_code() {
    set_error_names(RErrorNames{
        event_name,
        [](int index) { return index < 0 ? std::string("(exec)") : object_name(index); },
        timeline_name});
}

// The project's resources, its constants and its compiled scripts.
bool load_project(const std::string& folder) {
    RGameProject project;
    std::string error;
    if (!read_checked_project(folder, project, error)) {
        std::fprintf(stderr, "tamberlo exec: %s\n", error.c_str());
        return false;
    }
    const RSettings& s = project.settings;
    for (size_t i = 0; i < s.constant_names.size(); ++i)
        if (!define_game_constant(s.constant_names[i], s.constant_values[i])) return false;
    return compile_scripts(); // a failure is reported by the error routine
}

} // namespace

int command_exec(CommandArgs args) {
    std::string project;
    if (args.size() == 3 && std::string_view(args[0]) == "--project") {
        project = args[1];
        args = args.subspan(2);
    }
    if (args.size() != 1) {
        std::fputs("usage: tamberlo exec [--project DIR] FILE|-\n", stderr);
        return 2;
    }
    std::string text;
    if (!read_source(args[0], text)) {
        if (std::string_view(args[0]) == "-")
            std::fprintf(stderr, "tamberlo exec: standard input cannot be read: %s\n",
                         std::strerror(errno));
        else
            std::fprintf(stderr, "tamberlo exec: %s %s\n", args[0],
                         unreadable_reason(args[0]).c_str());
        return 1;
    }
    register_builtins();
    if (!project.empty() && !load_project(project)) return 1;
    name_exec_code();
    platform::set_ui(platform::make_headless_ui(platform::ErrorChoice::ignore));
    CCode code(text, false);
    if (!code.compile()) {
        print_error(compile_error_message());
        return 1;
    }
    CInstance instance;
    RValue result;
    if (!execute_code(&instance, &instance, code, result)) {
        print_error(compile_error_message());
        return 1;
    }
    return error_occurred() ? 1 : 0;
}
