/*
 * Turns Windows-style command lines into argument vectors and starts programs with posix_spawnp,
 * never through a shell. shell_open and run_program both start programs through spawn, and a
 * program nobody waits for is reaped by a detached thread. run_program's wait and run_for_output's
 * pipe reading both pause 50 ms at a time and call process_messages, so the window keeps
 * answering. on_quit_signal stores the handler that on_signal calls for SIGINT and SIGTERM.
 */
#include "runner/platform/process.h"

#include "runner/platform/window.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

// Passed to posix_spawnp so each started program inherits this process's environment.
extern char** environ;

namespace platform {

namespace {

// Interval between two looks at a program being waited for.
constexpr useconds_t wait_poll_microseconds = 50000;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The arguments as the null-terminated array posix_spawn takes; valid while args is.
std::vector<char*> argv_of(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers point into the strings of args, so args must outlive every use of argv.
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Starts argv[0] (searched on PATH when it has no slash) in `folder`; 0 when it failed.
pid_t spawn(const std::vector<std::string>& args, std::string_view folder) {
    if (args.empty() || args[0].empty()) return 0;
    std::vector<char*> argv = argv_of(args);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string dir(folder);
    // The child enters the folder before the program starts, so this process's own working folder
    // is left unchanged.
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number, not -1, so any nonzero value means failure.
    return failed ? 0 : pid;
}

// A program nobody waits for is still reaped when it ends, so that it leaves no zombie.
void reap_later(pid_t pid) {
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool is_program_file(const std::string& path) {
    struct stat info;
    // stat follows links; S_ISREG rules out folders, which can also pass the X_OK test.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

} // namespace

// For example, x\\"y z" gives one argument, x\y z: the two backslashes before the quote become
// one, and the quote opens a quoted stretch that keeps the blank.
std::vector<std::string> split_command_line(std::string_view line) {
    std::vector<std::string> args;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && is_blank(line[i]))
            ++i;
        // An empty or all-blank line gives no arguments.
        if (i >= line.size()) return args;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || !is_blank(line[i]))) {
            size_t slashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++slashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                arg.append(slashes / 2, '\\');
                if (slashes % 2)
                    arg += '"';
                else
                    quoted = !quoted;
                ++i;
            } else {
                arg.append(slashes, '\\');
                // Backslashes not followed by a quote are kept, including any at the end of the
                // line; a blank outside quotes ends the argument here.
                if (i < line.size() && (quoted || !is_blank(line[i]))) arg += line[i++];
            }
        }
        // A bare "" toggles quoting twice and pushes an empty argument.
        args.push_back(std::move(arg));
    }
}

bool shell_open(std::string_view file, std::string_view parameters, std::string_view folder) {
    std::string path(file);
    if (path.empty()) return false;
    // A relative program name is looked up from the working folder it will run in.
    std::string in_folder =
        path[0] == '/' || folder.empty() ? path : std::string(folder) + "/" + path;
    std::vector<std::string> args;
    if (is_program_file(in_folder)) {
        // A name without "/" gets "./", so posix_spawnp looks for it in the folder the child
        // enters instead of searching PATH.
        args.push_back(path.find('/') == std::string::npos ? "./" + path : path);
        for (std::string& arg : split_command_line(parameters))
            args.push_back(std::move(arg));
    } else {
        // The parameters are dropped here.
        args = {"xdg-open", path};
    }
    pid_t pid = spawn(args, folder);
    if (!pid) return false;
    reap_later(pid);
    return true;
}

bool run_program(std::string_view program, std::string_view parameters, std::string_view folder,
                 bool wait) {
    std::string command(program);
    // The program text is split as well, so a program path containing blanks must be quoted to
    // stay one argument.
    command += ' ';
    command += parameters;
    pid_t pid = spawn(split_command_line(command), folder);
    if (!pid) return false;
    if (!wait) {
        reap_later(pid);
        return true;
    }
    for (;;) {
        pid_t done = waitpid(pid, nullptr, WNOHANG);
        // WNOHANG returns 0 while the child runs. Any error other than EINTR also ends the wait,
        // and it still counts as success.
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        process_messages();
        usleep(wait_poll_microseconds);
    }
}

int run_for_output(const std::vector<std::string>& args, std::string* output) {
    output->clear();
    if (args.empty() || args[0].empty()) return -1;
    int pipe_ends[2];
    // With O_CLOEXEC, neither pipe end survives into the program; the copy dup2 makes as its
    // standard output does not carry the flag.
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return -1;
    std::vector<char*> argv = argv_of(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The write end is closed here so that read reports end of file once the child closes its
    // output; otherwise the loop would never end.
    close(pipe_ends[1]);
    if (failed) {
        close(pipe_ends[0]);
        return -1;
    }
    // Reads until the program closes its output, keeping the window answering meanwhile.
    for (;;) {
        pollfd ready{pipe_ends[0], POLLIN, 0};
        // 50000 µs / 1000 gives a 50 ms poll timeout.
        const int n = poll(&ready, 1, int(wait_poll_microseconds / 1000));
        if (n < 0 && errno != EINTR) break;
        // A timeout, or a poll interrupted by a signal, only gives the window its turn before
        // polling again.
        if (n <= 0) {
            process_messages();
            continue;
        }
        char buffer[4096];
        const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output->append(buffer, size_t(got));
    }
    close(pipe_ends[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child ended by a signal gives -1, which no exit status in 0..255 can be confused with.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool program_on_path(std::string_view name) {
    const char* path = std::getenv("PATH");
    // Names containing "/" are refused rather than checked as paths.
    if (!path || name.empty() || name.find('/') != std::string_view::npos) return false;
    std::string_view folders(path);
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // Empty entries, as in "a::b", are skipped.
        if (!folder.empty() && is_program_file(std::string(folder) + "/" + std::string(name)))
            return true;
        if (colon == std::string_view::npos) break;
        folders.remove_prefix(colon + 1);
    }
    return false;
}

void set_priority(int level) {
    // A lower nice value means a higher priority, so the levels map to 0, -5 and -10.
    static const int nice_by_level[] = {0, -5, -10};
    if (level < 0 || level > 2) return;
    // Linux applies the nice value to the calling thread, the one that runs the game.
    setpriority(PRIO_PROCESS, 0, nice_by_level[level]);
}

} // namespace platform

namespace platform {

namespace {
// Read inside the signal handler: installed once at start-up, wiring rather than state.
void (*g_quit_handler)() = nullptr;

void on_signal(int) {
    if (g_quit_handler) g_quit_handler();
}
} // namespace

void on_quit_signal(void (*handler)()) {
    // The handler is stored before the signals are installed, so a signal that arrives at once
    // already finds it.
    g_quit_handler = handler;
    struct sigaction action {};
    action.sa_handler = on_signal;
    // sa_flags stays 0, without SA_RESTART, so a signal interrupts blocking calls with EINTR,
    // which the wait and read loops above retry. Ctrl-C then calls the handler instead of ending
    // the process.
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace platform
