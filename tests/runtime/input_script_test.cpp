// Input scripts: the typed-text line beside the key lines, and what makes a line malformed.
#include "runner/runtime/unattended_run.h"

#include <gtest/gtest.h>

namespace {

TEST(input_script, a_type_line_delivers_the_rest_of_the_line_as_text) {
    std::vector<RScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(parse_input_script("4 type  two words \r\n2 press a\n", events, error)) << error;
    ASSERT_EQ(events.size(), 3u); // sorted by step: down and up of "a", then the text
    EXPECT_EQ(events[2].step, 4);
    EXPECT_EQ(events[2].event.kind, platform::EventKind::text);
    EXPECT_EQ(events[2].event.text, " two words"); // one blank separates, the next is typed
    for (const char* bad : {"3 type", "3 type   ", "0 type x"}) {
        events.clear();
        EXPECT_FALSE(parse_input_script(bad, events, error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << bad;
    }
}

} // namespace
