// Program entry of the runner: everything else starts in loading/Runner.
#include "runner/loading/Runner.h"

int main(int argc, char** argv) { return runner_main(argc, argv); }
