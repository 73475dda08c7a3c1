/*
 * Reports that exec is not available yet and returns status 1.
 */
#include "tools/tamberlo/Commands.h"

#include <cstdio>

int command_exec(CommandArgs) {
    std::fputs("tamberlo exec: not available yet\n", stderr);
    return 1;
}
