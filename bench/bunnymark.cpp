// Bunnymark: 10,000 instances whose step event moves them with gravity and bounces them off the
// room's edges, drawn with the default sprite drawing, run headless by the real runner. The time
// per step is split into logic (a run with automatic drawing off) and drawing (the difference
// to a run with it on); start-up is taken out by subtracting a one-step run. The peer is the
// same bunnymark in LÖVE 11, run in the same invocation when `love` can start.
//   bench_bunnymark [bunnies] [steps]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Path of the build tool, fixed at compile time from BENCH_BINARY_DIR; runner_step calls it as
// "build <project> -o <game>".
const std::string kTamberlo = BENCH_BINARY_DIR "/tools/tamberlo/tamberlo";

// Creates the parent directories first; the stream is a temporary, so the file is closed and
// complete before any later command reads it.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A 26 x 37 grey bunny-sized image as a PNG file, which both the project reader and LÖVE read.
void write_bunny_png(const fs::path& file) {
    const int w = 26, h = 37;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        // Every pixel whose index is a multiple of 7 (0, 7, 14, ...) gets 150 and the rest 230, so
        // the image is not one flat colour.
        const uint8_t v = i % 7 ? 230 : 150;
        // Red, green and blue share the value, which makes the pixel grey.
        rgba[size_t(i) * 4 + 0] = rgba[size_t(i) * 4 + 1] = rgba[size_t(i) * 4 + 2] = v;
        rgba[size_t(i) * 4 + 3] = 255;
    }
    fs::create_directories(file.parent_path());
    // The row stride is w * 4 = 104 bytes, since the pixels are packed RGBA with no padding.
    stbi_write_png(file.string().c_str(), w, h, 4, rgba.data(), w * 4);
}

// The draw and logic projects differ only in the room code: with draw false the room turns
// automatic drawing off, so that run times the step events alone.
void write_project(const fs::path& dir, int bunnies, bool draw) {
    write(dir / "game.json",
          R"({"game_id": 777, "settings": {"show_loading_bar": false}, "room_order": [0]})");
    write_bunny_png(dir / "sprites/spr_bunny.png");
    write(dir / "sprites/spr_bunny.json", R"({"images": ["spr_bunny.png"]})");
    // The step code clamps x at 614 = 640 - 26 and y at 443 = 480 - 37, the room size minus the
    // image size. A floor bounce keeps 85% of the vertical speed, while a ceiling hit stops it.
    // The LÖVE script repeats these rules.
    write(dir / "objects/obj_bunny.json", R"({"sprite": "spr_bunny", "events": [
        {"kind": "create", "actions": [{"code": "hs = random(10); vs = random(10) - 5;"}]},
        {"kind": "step", "number": 0, "actions": [{"code":
          "x += hs; y += vs; vs += 0.75; if (x > 614) { hs = -hs; x = 614; } else if (x < 0) { hs = -hs; x = 0; } if (y > 443) { vs *= -0.85; y = 443; } else if (y < 0) { vs = 0; y = 0; }"}]}]})");
    // The pieces join into "repeat (N) instance_create(...)", for example "repeat (10000)". The
    // spawner has no sprite, so only the bunnies draw.
    write(dir / "objects/obj_spawner.json",
          R"({"events": [{"kind": "create", "actions": [{"code": "repeat ()" +
              std::to_string(bunnies) +
              R"() instance_create(random(600), random(400), obj_bunny);"}]}]})");
    // The room code is empty for the draw run. The room lists only the spawner, which creates
    // every bunny.
    write(dir / "rooms/rm_field.json",
          std::string(R"({"index": 0, "width": 640, "height": 480, "speed": 9999, "code": ")") +
              (draw ? "" : "set_automatic_draw(false);") +
              R"(", "instances": [{"object": "obj_spawner", "x": 0, "y": 0}]})");
}

// Returns wall-clock seconds including process start-up, which callers subtract. It returns -1
// when the command's exit status is not zero.
double run_seconds(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds per step of the runner, start-up taken out.
double runner_step(const fs::path& project, const fs::path& work, int steps) {
    const std::string game = (work / "game").string();
    // Both projects build into the same work/game, so each call must finish its runs before the
    // next call builds over the file.
    if (std::system(
            ("'" + kTamberlo + "' build '" + project.string() + "' -o '" + game + "'").c_str()) !=
        0)
        return -1;
    // The offscreen and dummy drivers let the game run with no display or audio device. The frame
    // count is appended after "--frames"; the shell still passes it as an argument after the
    // redirections.
    const std::string run =
        "cd '" + work.string() +
        "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null '" + game +
        "' --headless > /dev/null 2>&1 --frames ";
    const double one = run_seconds(run + "1");
    // A run of steps + 1 frames minus a 1-frame run leaves exactly `steps` steps. For example,
    // (2.5 s - 0.5 s) / 200 = 10 ms per step.
    const double many = run_seconds(run + std::to_string(steps + 1));
    return one < 0 || many < 0 ? -1 : (many - one) / steps;
}

// LÖVE prints its own seconds per frame over the measured frames.
double love_frame(const fs::path& dir, int bunnies, int steps) {
    write_bunny_png(dir / "bunny.png");
    // vsync = 0 keeps frames from waiting on a display refresh, and the audio modules are not
    // loaded.
    write(dir / "conf.lua",
          "function love.conf(t) t.window.vsync = 0 t.window.width = 640 t.window.height = 480 "
          "t.modules.audio = false t.modules.sound = false end\n");
    // Timing starts at frame 2, leaving out love.load and the first frame. It stops at frame STEPS
    // + 2, so exactly STEPS frames are measured, and prints seconds per frame on stdout.
    write(dir / "main.lua",
          "local N, STEPS = " + std::to_string(bunnies) + ", " + std::to_string(steps) + R"(
local img, b, frame, start = nil, {}, 0, 0
function love.load()
  img = love.graphics.newImage("bunny.png")
  for i = 1, N do b[i] = {x = love.math.random() * 600, y = love.math.random() * 400,
                          hs = love.math.random() * 10, vs = love.math.random() * 10 - 5} end
end
function love.update()
  frame = frame + 1
  if frame == 2 then start = love.timer.getTime() end
  if frame == STEPS + 2 then
    io.write(string.format("%.9f\n", (love.timer.getTime() - start) / STEPS)); io.flush()
    love.event.quit()
  end
  for i = 1, N do
    local p = b[i]
    p.x = p.x + p.hs; p.y = p.y + p.vs; p.vs = p.vs + 0.75
    if p.x > 614 then p.hs = -p.hs; p.x = 614 elseif p.x < 0 then p.hs = -p.hs; p.x = 0 end
    if p.y > 443 then p.vs = p.vs * -0.85; p.y = 443 elseif p.y < 0 then p.vs = 0; p.y = 0 end
  end
end
function love.draw()
  for i = 1, N do local p = b[i]; love.graphics.draw(img, p.x, p.y) end
end
)");
    const std::string out = (dir / "out.txt").string();
    // Tries an offscreen SDL driver first, then a virtual X server through xvfb-run. The timeout
    // ends either attempt after 300 s.
    for (const char* prefix :
         {"SDL_VIDEODRIVER=offscreen timeout 300 love", "timeout 300 xvfb-run -a love"}) {
        const std::string command =
            std::string(prefix) + " '" + dir.string() + "' > '" + out + "' 2>/dev/null";
        // A non-zero status (no love, a timeout, a crash) moves on to the next way of starting
        // LÖVE.
        if (std::system(command.c_str()) != 0) continue;
        std::ifstream in(out);
        double seconds = -1;
        // Only a parsed positive number counts; anything else falls through to the next prefix,
        // and finally to -1.
        if (in >> seconds && seconds > 0) return seconds;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    const int bunnies = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 200;
    // mkdtemp replaces the XXXXXX in place, so the string needs writable storage; data() gives
    // that.
    std::string base = (fs::temp_directory_path() / "bunnymark-XXXXXX").string();
    if (!mkdtemp(base.data())) return 1;
    const fs::path root = base;

    write_project(root / "draw", bunnies, true);
    write_project(root / "logic", bunnies, false);
    // The logic run comes first, then the full run; each builds its own project into root/game
    // just before running it.
    const double logic = runner_step(root / "logic", root, steps);
    const double whole = runner_step(root / "draw", root, steps);
    if (logic < 0 || whole < 0) {
        std::fprintf(stderr, "bunnymark: the runner could not run the game\n");
        fs::remove_all(root);
        return 1;
    }
    std::printf("bunnymark: %d instances, %d steps, headless\n", bunnies, steps);
    // Drawing is the full step minus the logic step. Sprites per second is bunnies / whole: 10,000
    // bunnies at 5 ms per step give 2,000,000.
    std::printf("runner: %.3f ms per step (logic %.3f ms, drawing %.3f ms), %.0f sprites/s\n",
                whole * 1e3, logic * 1e3, (whole - logic) * 1e3, bunnies / whole);
    // LÖVE runs after the runner's figures are printed, so they appear even when LÖVE waits out
    // its timeout.
    const double love = love_frame(root / "love", bunnies, steps);
    if (love < 0)
        std::printf("love: skipped (LÖVE 11 could not run here)\n");
    else
        std::printf("love: %.3f ms per frame, %.0f sprites/s; runner / love time ratio %.2f\n",
                    love * 1e3, bunnies / love, whole / love);
    fs::remove_all(root);
    return 0;
}
