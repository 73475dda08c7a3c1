// tamberlo: the command-line game builder.
#include "tools/tamberlo/commands.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

struct Command {
    const char* name;
    int (*run)(CommandArgs);
    const char* usage;
};

const Command kCommands[] = {
    {"build", command_build, "build PROJECT_DIR -o GAME   write a runnable game from a project"},
    {"exec", command_exec, "exec [--project DIR] FILE|- compile and run code text once"},
    {"dump", command_dump, "dump [--force] GAME DIR     write a game back as a project"},
    {"run", command_run, "run [--debug] PROJECT_DIR ... build a project and run it at once"},
    {"registry", command_registry,
     "registry get|set|list ...  read and set values of the registry"},
};

// Asked for, the usage is the answer (standard output, success); after a mistake it goes to
// standard error with status 2.
int usage(std::FILE* to) {
    std::fputs("usage: tamberlo COMMAND ...\n", to);
    for (const Command& c : kCommands)
        std::fprintf(to, "  tamberlo %s\n", c.usage);
    return to == stdout ? 0 : 2;
}

// A command reports what it can foresee itself; anything else that escapes (a full disk, an
// allocation that fails) still ends with a message and status 1 rather than an abort.
int run_command(const Command& c, int argc, char** argv) {
    try {
        return c.run(CommandArgs(argv + 2, argc - 2));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tamberlo %s: %s\n", c.name, e.what());
    } catch (...) {
        std::fprintf(stderr, "tamberlo %s: unexpected failure\n", c.name);
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(stderr);
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "help") == 0)
        return usage(stdout);
    for (const Command& c : kCommands)
        if (std::strcmp(argv[1], c.name) == 0) return run_command(c, argc, argv);
    std::fprintf(stderr, "tamberlo: unknown command '%s'\n", argv[1]);
    return usage(stderr);
}
