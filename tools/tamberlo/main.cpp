// tamberlo: the command-line game builder.
#include "tools/tamberlo/commands.h"

#include <cstdio>
#include <cstring>

namespace {

struct Command {
    const char* name;
    int (*run)(CommandArgs);
    const char* usage;
};

const Command kCommands[] = {
    {"build", command_build, "build PROJECT_DIR -o GAME   write a runnable game from a project"},
    {"exec", command_exec, "exec [--project DIR] FILE|- compile and run code text once"},
    {"dump", command_dump, "dump GAME DIR               write a game back as a project"},
    {"run", command_run, "run PROJECT_DIR [OPTIONS]   build a project and run it at once"},
    {"registry", command_registry,
     "registry get|set|list ...  read and set values of the registry"},
};

int usage() {
    std::fputs("usage: tamberlo COMMAND ...\n", stderr);
    for (const Command& c : kCommands)
        std::fprintf(stderr, "  tamberlo %s\n", c.usage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    for (const Command& c : kCommands)
        if (std::strcmp(argv[1], c.name) == 0) return c.run(CommandArgs(argv + 2, argc - 2));
    return usage();
}
