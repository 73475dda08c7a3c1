#include "runner/platform/clock.h"
#include "runner/platform/window.h"

#include <gtest/gtest.h>

namespace {

struct platform_clock : ::testing::Test {
    int pumped = 0;
    void SetUp() override {
        platform::set_message_pump([this] { ++pumped; });
    }
    void TearDown() override {
        platform::set_message_pump(nullptr);
        platform::set_clock_backend(nullptr);
    }
};

// A clock that runs backwards and never moves forward by sleeping: a wait that did not
// notice would never end.
class BackwardsClock final : public platform::Clock {
  public:
    int64_t now() override { return m_now -= 1000; }
    void sleep(int64_t) override {}
    bool is_virtual() const override { return false; }

  private:
    int64_t m_now = 1000000;
};

} // namespace

TEST_F(platform_clock, VirtualClockAdvancesByExactlyTheWaitedTime) {
    platform::set_clock_backend(platform::make_virtual_clock());
    platform::clock_reset();
    EXPECT_EQ(platform::clock_read(), 0);
    // An hour passes at once: a sleeping wait would time the test out.
    platform::clock_wait(3600LL * 1000000);
    EXPECT_EQ(platform::clock_read(), 3600LL * 1000000);
    platform::clock_wait(1500); // short waits take the polling path only
    EXPECT_EQ(platform::clock_read(), 3600LL * 1000000 + 1500);
    platform::clock_wait(0);
    platform::clock_wait(-5);
    EXPECT_EQ(platform::clock_read(), 3600LL * 1000000 + 1500);
    EXPECT_GT(pumped, 0);
    platform::clock_reset();
    EXPECT_EQ(platform::clock_read(), 0);
}

TEST_F(platform_clock, RealWaitLastsAtLeastTheTimeAndProcessesMessages) {
    platform::clock_reset();
    const int64_t before = platform::clock_read();
    platform::clock_wait(3000);
    EXPECT_GE(platform::clock_read() - before, 3000);
    EXPECT_GT(pumped, 0);
}

TEST_F(platform_clock, WaitEndsWhenTheClockRunsBackwards) {
    platform::set_clock_backend(std::make_unique<BackwardsClock>());
    platform::clock_wait(500);
    EXPECT_EQ(pumped, 1);
}
