// The input scripts of headless runs: what each line delivers, and messages that name the line
// and the word that is wrong; the typed-text line keeps its spaces.
#include <gtest/gtest.h>

#include "runner/runtime/unattended_run.h"

#include <string>
#include <vector>

namespace {

using platform::EventKind;

TEST(input_script, LinesBecomeEventsInStepOrder) {
    std::vector<RScriptedEvent> events;
    std::string error;
    // Lines are out of step order, with a blank line, a whole-line comment and a comment after
    // spaces; the parsed events are ordered by step.
    ASSERT_TRUE(parse_input_script("# comment\n\n5 press f5\n2 click left 10 -20\n"
                                   "3 focus_lost   # the window loses the focus\n4 focus_gained\n"
                                   "1 wheel -2\n",
                                   events, error))
        << error;
    struct Expected {
        int64_t step;
        EventKind kind;
    };
    // A press is split into key_down at its step and key_up one step later. A click is split into
    // mouse_down and mouse_up in the same way, and here the click's up on step 3 comes before the
    // focus_lost of that step.
    const Expected expected[] = {
        {1, EventKind::wheel},      {2, EventKind::mouse_down},   {3, EventKind::mouse_up},
        {3, EventKind::focus_lost}, {4, EventKind::focus_gained}, {5, EventKind::key_down},
        {6, EventKind::key_up},
    };
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].step, expected[i].step) << i;
        EXPECT_EQ(events[i].event.kind, expected[i].kind) << i;
    }
    EXPECT_EQ(events[0].event.wheel, -2);
    // The y position keeps its minus sign.
    EXPECT_EQ(events[1].event.y, -20);
    EXPECT_EQ(events[5].event.key, 116);
}

TEST(input_script, MistakesNameTheLineAndTheWord) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each message is checked only by its start, so longer messages may continue, for example with
    // the full list of event names after "press".
    const Case cases[] = {
        {"x press a", "line 1: \"x\" is not a step number (a whole number from 1)"},
        {"0 press a", "line 1: \"0\" is not a step number"},
        {"\n4 prss a", "line 2: \"prss\" is not an event (down, up, press"},
        {"4 press", "line 1: missing a key"},
        {"4 press nokey", "line 1: \"nokey\" is not a key"},
        {"4 click top 1 2", "line 1: \"top\" is not a mouse button (left, right, middle)"},
        {"4 click left 1", "line 1: missing a y position"},
        {"4 move 1 two", "line 1: \"two\" is not a y position"},
        {"4 wheel 99999999999", "line 1: \"99999999999\" is not a number of notches"},
        {"4 close now", "line 1: \"now\" is one word too many"},
        {"4", "line 1: missing an event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<RScriptedEvent> events;
        std::string error;
        EXPECT_FALSE(parse_input_script(c.text, events, error));
        // rfind with position 0 succeeds only when the error begins with the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(input_script, a_type_line_delivers_the_rest_of_the_line_as_text) {
    std::vector<RScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(parse_input_script("4 type  two words \r\n2 press a\n", events, error)) << error;
    ASSERT_EQ(events.size(), 3u); // sorted by step: down and up of "a", then the text
    EXPECT_EQ(events[2].step, 4);
    EXPECT_EQ(events[2].event.kind, platform::EventKind::text);
    // The trailing blank and the "\r" are not part of the text.
    EXPECT_EQ(events[2].event.text, " two words"); // one blank separates, the next is typed
    // A type line with nothing after the word, or with only blanks, fails, and so does one with a
    // bad step number.
    for (const char* bad : {"3 type", "3 type   ", "0 type x"}) {
        events.clear();
        EXPECT_FALSE(parse_input_script(bad, events, error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << bad;
    }
}

} // namespace
