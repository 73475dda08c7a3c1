// The addresses action_webpage hands to the desktop's opener.
#include "runner/action_hooks.h"

#include <gtest/gtest.h>

// Only addresses with an http, https or file scheme, in any letter case, are accepted; bare paths,
// options, other schemes, no scheme, empty text and text with a line break are all refused.
TEST(web_address, only_http_https_and_file_addresses_are_opened) {
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"http://example.org/", true},
        {"HTTPS://example.org/a?b=c", true},
        {"file:///home/player/readme.html", true},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"smb://server/share", false},
        {"example.org", false},
        {"", false},
        {"http://example.org/\nsecond line", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_web_address(c.address), c.opened) << c.address;
}
