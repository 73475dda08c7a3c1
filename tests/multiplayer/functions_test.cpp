// The mplay_* functions as games call them: what they answer without a connection or session,
// and two copies in one process talking through the language.
#include "peers.h"
#include "runner/builtins.h"
#include "runner/multiplayer/multiplayer_state.h"
#include "runner/script/compiled_code.h"
#include "runner/script/executor.h"
#include "runner/script/instance.h"

#include <gtest/gtest.h>

namespace {

// Compiles the text and runs it with a fresh CInstance as both self and other; failures are
// reported, but a result is still returned.
RValue run(const std::string& text) {
    CCode code(text, false);
    EXPECT_TRUE(code.compile()) << text;
    CInstance self;
    RValue result;
    EXPECT_TRUE(execute_code(&self, &self, code, result)) << text;
    return result;
}

class Functions : public ::testing::Test {
  protected:
    // Builtins are registered once for the whole suite.
    static void SetUpTestSuite() { register_builtins(); }
    void SetUp() override {
        peers::set_test_game();
        // Reset before and after each test so that a connection or session never carries over.
        multiplayer_state().reset();
    }
    void TearDown() override { multiplayer_state().reset(); }
};

TEST_F(Functions, AnswersWithoutConnectionOrSession) {
    struct Case {
        const char* code;
        double real;
    } cases[] = {
        {"return mplay_init_ipx()", 0},
        {"return mplay_init_modem('', '')", 0},
        {"return mplay_init_serial(1, 9600, 0, 0, 0)", 0},
        {"return mplay_connect_status()", 0},
        {"return mplay_session_create('s', 0, 'p')", 0},
        {"return mplay_session_find()", 0},
        {"return mplay_session_join(0, 'p')", 0},
        {"return mplay_session_status()", 0},
        {"return mplay_player_find()", 0},
        {"return mplay_player_id(0)", 0},
        {"return mplay_data_write(3, 1)", 0},
        {"return mplay_data_read(3)", 0},
        {"return mplay_message_send(0, 1, 1)", 0},
        {"return mplay_message_send_guaranteed('bob', 1, 1)", 0},
        {"return mplay_message_receive(0)", 0},
        {"return mplay_message_count(0)", 0},
        {"return mplay_message_id()", 0},
    };
    // With no connection, every number-returning function answers 0.
    for (const Case& c : cases)
        EXPECT_EQ(run(c.code).real(), c.real) << c.code;
    EXPECT_EQ(run("return mplay_session_name(0)").str(), "");
    EXPECT_EQ(run("return mplay_player_name(0)").str(), "");
    // With no message received, the sender's name reads as "(unknown)".
    EXPECT_EQ(run("return mplay_message_name()").str(), "(unknown)");
}

TEST_F(Functions, ConnectOnceThenTheOtherKindsAreRefusedToo) {
    // After one tcpip init, the status is 2, and any further init of either kind is refused until
    // mplay_end brings the status back to 0.
    EXPECT_EQ(run("return mplay_init_tcpip('127.0.0.1:2345')").real(), 1);
    EXPECT_EQ(run("return mplay_connect_status()").real(), 2);
    EXPECT_EQ(run("return mplay_init_tcpip('127.0.0.1')").real(), 0);
    EXPECT_EQ(run("return mplay_init_ipx()").real(), 0);
    run("mplay_end()");
    EXPECT_EQ(run("return mplay_connect_status()").real(), 0);
}

TEST_F(Functions, TwoCopiesTalkThroughTheLanguage) {
    const std::string address = peers::loopback(peers::free_port());
    Multiplayer guest;
    MultiplayerState& state = multiplayer_state();
    EXPECT_EQ(run("mplay_init_tcpip('" + address +
                  "'); return mplay_session_create('arena', 2, "
                  "'hana')")
                  .real(),
              1);
    state.active = &guest;
    run("mplay_init_tcpip('" + address + "')");
    // The host's own state is serviced while the guest joins, since both run on this thread.
    const bool joined = peers::join_while_serviced(guest, "gus", {&state.own});
    ASSERT_TRUE(joined);
    EXPECT_EQ(run("return mplay_session_status()").real(), 2);
    EXPECT_EQ(run("mplay_player_find(); return mplay_player_name(1)").str(), "hana");
    EXPECT_EQ(run("return mplay_message_send_guaranteed('hana', 7, 'hi')").real(), 1);
    EXPECT_EQ(run("return mplay_data_write(4, 'shared')").real(), 1);
    state.active = &state.own;
    // Both sides are pumped until the guest's message and its shared data have reached the host.
    ASSERT_TRUE(peers::pump_until({&state.own, &guest}, [&] {
        return run("return mplay_message_count(0)").real() == 1 &&
               run("return mplay_data_read(4)").str() == "shared";
    }));
    EXPECT_EQ(run("return mplay_message_receive('gus')").real(), 1);
    EXPECT_EQ(run("return mplay_message_value()").str(), "hi");
    EXPECT_EQ(run("return mplay_message_id()").real(), 7);
    EXPECT_EQ(run("return mplay_message_name()").str(), "gus");
    EXPECT_EQ(run("return mplay_message_player()").real(), guest.found_player_id(0));
    // A data index this large is refused with 0.
    EXPECT_EQ(run("return mplay_data_write(1000001, 1)").real(), 0);
    guest.end();
}

} // namespace
