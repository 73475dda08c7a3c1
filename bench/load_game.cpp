// Loading speed: a generated game of 500 sprites of 8 frames 64 x 64, 200 objects and 50 rooms
// is written as the game data stores it (lists inside one compressed, scrambled block). Loading
// it (inflate, unscramble, read every list) is timed against zlib alone inflating the same
// blocks: the outer one and every sprite frame. The ratio is the figure; the goal is 1.5 or less.
#include "runner/builtins.h"
#include "runner/loading/stream.h"
#include "runner/platform/ui.h"
#include "runner/resources/object.h"
#include "runner/resources/room_list.h"
#include "runner/resources/sprite_list.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

namespace {

constexpr int kSprites = 500, kFrames = 8, kSize = 64, kObjects = 200, kRooms = 50;
constexpr int kRuns = 5;
constexpr int32_t kSeed = 1234;

// A frame that compresses like drawn art: a filled disc on a transparent field with some noise.
CBitmap32 frame(std::mt19937& random, int n) {
    CBitmap32 image(kSize, kSize);
    const uint32_t colour = 0xFF000000u | (random() & 0xFFFFFF);
    const int radius = 8 + n * 3;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int dx = x - 32, dy = y - 32;
            uint32_t p = dx * dx + dy * dy < radius * radius ? colour : 0;
            if (p && random() % 8 == 0) p ^= random() & 0x0F0F0F;
            image.pixels()[y * kSize + x] = p;
        }
    return image;
}

void make_game() {
    std::mt19937 random(7);
    for (int i = 0; i < kSprites; ++i) {
        auto s = std::make_unique<CSprite>();
        s->m_width = s->m_height = kSize;
        for (int n = 0; n < kFrames; ++n)
            s->m_images.push_back(frame(random, n));
        sprites().set(i, std::move(s), "spr_" + std::to_string(i));
    }
    for (int i = 0; i < kObjects; ++i) {
        const int index = object_add();
        CObject& o = *object_get(index);
        o.m_sprite = i % kSprites;
        o.make_event_slot(ev_create, 0)
            ->actions.push_back(CAction::code_action("hspeed = 2; vspeed = -1;"));
        o.make_event_slot(ev_step, 0)
            ->actions.push_back(CAction::code_action("if (x > room_width) x = 0;"));
        o.make_event_slot(ev_collision, (i + 1) % kObjects)
            ->actions.push_back(CAction::code_action("hspeed = -hspeed;"));
    }
    for (int i = 0; i < kRooms; ++i) {
        CRoom& r = *room_get(room_add());
        for (int n = 0; n < 40; ++n)
            r.add_instance(n % kObjects, n * 16, n * 8)->m_creation_code = "speed = 1;";
        for (int n = 0; n < 60; ++n)
            r.add_tile(RTile{double(n * 16), 0, 0, 0, 0, 16, 16, 1000});
    }
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    register_builtins();
    make_game();
    CStream lists;
    write_sprite_list(lists);
    write_object_list(lists);
    write_room_list(lists);
    scramble_positional(lists, kSeed, 0, 0);
    const std::vector<uint8_t> outer = deflate_bytes(lists.bytes());
    // The inner blocks exactly as the sprites store them.
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < kSprites; ++i)
        for (const CBitmap32& image : sprites().get(i)->m_images)
            frames.push_back(deflate_bytes(
                {reinterpret_cast<const uint8_t*>(image.pixels()), size_t(kSize * kSize * 4)}));

    double load = 1e30, floor = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        CStream data(inflate_bytes(outer));
        unscramble_positional(data, kSeed, 0, 0);
        if (!read_sprite_list(data) || !read_object_list(data) || !read_room_list(data)) {
            std::fputs("the generated game did not load\n", stderr);
            return 1;
        }
        load = std::min(load, seconds_since(start));

        start = std::chrono::steady_clock::now();
        size_t bytes = inflate_bytes(outer).size();
        for (const auto& block : frames)
            bytes += inflate_bytes(block).size();
        floor = std::min(floor, seconds_since(start));
        if (bytes == 0) return 1;
    }
    std::printf("game data: %zu bytes compressed, %d sprites x %d frames, %d objects, %d rooms\n",
                outer.size(), kSprites, kFrames, kObjects, kRooms);
    std::printf("load %.1f ms, zlib inflating the same blocks %.1f ms, ratio %.2f (goal <= 1.50)\n",
                load * 1e3, floor * 1e3, load / floor);
    return 0;
}
