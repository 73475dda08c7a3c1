#pragma once
// The writer of game data: the exact inverse of the runner's reader. A game is the runner image,
// zero padding up to the game data offset, then the game data.
#include "runner/loading/game_data.h"
#include "runner/loading/settings.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CStream;

// Everything a game consists of that the writer knows how to write so far.
struct RGameProject {
    bool debug_mode = false;
    RSettings settings;
    std::string d3dx_name = "D3DX8.dll";
    int32_t game_id = 0;
    std::array<uint8_t, kGameIdentifierSize> identifier{};
    std::vector<int32_t> room_order = {0};
    // Entries of game.json's room order given by name (empty for a slot), until they are
    // resolved to slots once the rooms are read.
    std::vector<std::string> room_order_names;
    // The text of the game information window: rich text, or plain text when it does not
    // begin with "{\rtf".
    std::string game_information;
};

// Writes the game data (header, settings, graphics library block, scrambled resource data).
// random_seed picks the scramble seed and the filler, so the same seed gives the same bytes.
// The stream is returned at position 0.
CStream write_game_data(const RGameProject& project, uint32_t random_seed);
// The same around resource data given from its reserved word on (tests write damaged lists).
CStream write_game_data(const RGameProject& project, const CStream& resources,
                        uint32_t random_seed);

// The unscrambled resource data from the reserved word on: game id, identifier and every load
// step in order: the global list of each kind tamberlo knows (project_kinds), an empty list
// for the others.
void write_resources(CStream& data, const RGameProject& project);

// True for the start of a program image (the executable header the runner image carries).
bool is_program_image(std::span<const uint8_t> bytes);
// True when the file at path is a game: a program image with game data at the fixed offset.
bool is_game_file(const std::string& path);

// Writes runner image + padding + game data to output and makes it executable. On failure
// returns false with a message in error.
bool write_game(const std::string& runner_image, const std::string& output,
                const RGameProject& project, uint32_t random_seed, std::string& error);
