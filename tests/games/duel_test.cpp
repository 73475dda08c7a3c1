// The two-player example: two runners on this machine meet on 127.0.0.1. The first hosts, the
// second (started once the first says it hosts) joins, moves its ship, and leaves; the host
// saw the guest's ship where it stopped and ends once its rival has gone.
#include "game_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using namespace game_run;

const std::string kDuel = TEST_SOURCE_DIR "/examples/duel";

fs::path write_input(const TempDir& dir, const std::string& lines) {
    const fs::path file = dir.path / "input.txt";
    std::ofstream(file) << lines;
    return file;
}

TEST(Duel, TwoRunnersMeetAndSeeEachOthersShip) {
    TempDir host_dir, guest_dir;
    const fs::path host_input = write_input(host_dir, "1 down 39\n");   // right, to x 312
    const fs::path guest_input = write_input(guest_dir, "1 down 40\n"); // down, to y 232
    GameRun host;
    std::thread host_thread([&] {
        host =
            run_project(host_dir, kDuel, "--frames 1000000 --input " + quoted(host_input.string()));
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (read_text(host_dir.path / "game.log").find("player 1") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const GameRun guest =
        run_project(guest_dir, kDuel, "--frames 200 --input " + quoted(guest_input.string()));
    host_thread.join();
    EXPECT_EQ(guest.status, 0) << guest.output;
    EXPECT_NE(guest.log.find("player 2"), std::string::npos) << guest.log;
    EXPECT_NE(guest.log.find("rival at 312,120"), std::string::npos) << guest.log;
    EXPECT_EQ(host.status, 0) << host.output;
    EXPECT_NE(host.log.find("end: player 1"), std::string::npos) << host.log;
    EXPECT_NE(host.log.find("rival at 272,232"), std::string::npos) << host.log;
}

} // namespace
