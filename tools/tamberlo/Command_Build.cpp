#include "tools/tamberlo/Commands.h"

#include <cstdio>

int command_build(CommandArgs) {
    std::fputs("tamberlo build: not available yet\n", stderr);
    return 1;
}
