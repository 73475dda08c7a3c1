// Arbitrary text through the parser of --input scripts: every input is either a list of events
// or refused with a message naming the line; never a crash.
#include "runner/runtime/unattended_run.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<RScriptedEvent> events;
    std::string error;
    const bool ok =
        parse_input_script(std::string(reinterpret_cast<const char*>(data), size), events, error);
    if (ok != error.empty()) std::abort(); // a refusal always says why, a success never
    return 0;
}
