#!/usr/bin/env python3
"""Writes the generated files of the example games: small PNG sprites drawn as text, short WAV
sound effects, the demo's MIDI tune and the platformer's level drawn as a text map.

Run it from anywhere after changing a picture, a sound or a map below:
    python3 tests/games/make_example_assets.py
(It lives beside the play tests rather than in examples/, where every folder is a game project.)
Only the standard library is used (zlib, struct, json), so no image or audio package is needed.
"""
import json
import math
import os
import random
import struct
import zlib

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


# ---- pictures ---------------------------------------------------------------------------------

def write_png(path, rows):
    """rows: list of rows of (r, g, b, a) tuples; written as 8-bit RGBA, no interlace."""
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def picture(art, palette):
    """A picture from text: one character a pixel, '.' transparent, others from the palette."""
    lines = art.strip("\n").split("\n")
    if len({len(line) for line in lines}) != 1:
        raise ValueError("picture rows differ in length:\n" + art)
    return [[palette[ch] + (255,) if ch != "." else (0, 0, 0, 0) for ch in line] for line in lines]


PALETTE = {
    "k": (20, 20, 28), "w": (255, 255, 255), "r": (216, 48, 48), "R": (140, 24, 24),
    "b": (56, 104, 216), "B": (28, 52, 128), "s": (248, 200, 160), "y": (248, 216, 56),
    "Y": (200, 144, 24), "g": (64, 176, 72), "G": (32, 104, 40), "o": (160, 96, 48),
    "O": (104, 60, 28), "c": (96, 224, 248), "p": (200, 80, 216), "e": (144, 144, 160),
}

PLATFORMER_SPRITES = {
    # 12 x 16: the hero, a small explorer in a green hood with a yellow scarf.
    "spr_player": """
....GGGG....
...GggggG...
..GggggggG..
..GgsssssG..
..GskssksG..
..GssssssG..
...GssssG...
..yyyyyyy...
.gyyyyyyyg..
.gggggggggg.
sggggYgggggs
s.gggggggg.s
..gggggggg..
..OO....OO..
..OO....OO..
.OOO...OOO..
""",
    # 16 x 16: a brick block.
    "spr_wall": """
OOOOOOOOOOOOOOOO
ooooooOoooooooOo
ooooooOoooooooOo
ooooooOoooooooOo
OOOOOOOOOOOOOOOO
ooOoooooooOooooo
ooOoooooooOooooo
ooOoooooooOooooo
OOOOOOOOOOOOOOOO
ooooooOoooooooOo
ooooooOoooooooOo
ooooooOoooooooOo
OOOOOOOOOOOOOOOO
ooOoooooooOooooo
ooOoooooooOooooo
OOOOOOOOOOOOOOOO
""",
    # 10 x 10: a coin.
    "spr_coin": """
...YYYY...
..YyyyyY..
.YyywyyyY.
YyywyyyyyY
YyywyyyyyY
YyyyyyyyyY
YyyyyyyyyY
.YyyyyyyY.
..YyyyyY..
...YYYY...
""",
    # 16 x 32: the goal flag on its pole.
    "spr_goal": """
.ee.............
.eeggggggggg....
.eegggggggggg...
.eeggwwgggggggg.
.eegwwwwgggggggg
.eeggwwggggggggg
.eegggggggggggg.
.eeggggggggggg..
.eeGGGGGGGGG....
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
.ee.............
eeee............
eeee............
eeee............
""",
}

SHOOTER_SPRITES = {
    # 16 x 16: the player's ship, nose up.
    "spr_ship": """
.......ww.......
.......ww.......
......wccw......
......wccw......
.....wwccww.....
.....wwwwww.....
....wwwwwwww....
...bwwwwwwwwb...
..bbwwwbbwwwbb..
.bbbwwbbbbwwbbb.
bbbbwbbbbbbwbbbb
bbbbbbbbbbbbbbbb
bb..bbbbbbbb..bb
b....rr..rr....b
.....yr..ry.....
......y..y......
""",
    # 16 x 16: an enemy saucer.
    "spr_enemy": """
................
.....pppppp.....
...pppppppppp...
..ppwwppppwwpp..
..ppwkppppwkpp..
.pppppppppppppp.
pppprrpppprrpppp
pppppppppppppppp
.pRpRpRpRpRpRpR.
..pppppppppppp..
...pp......pp...
..pp........pp..
.pp..........pp.
................
................
................
""",
    # 2 x 8: the player's shot.
    "spr_bullet": """
yy
yy
ww
ww
ww
ww
yy
yy
""",
    # 6 x 6: an enemy shot.
    "spr_ebullet": """
.rrrr.
rrwwrr
rwwwwr
rwwwwr
rrwwrr
.rrrr.
""",
}


MAZE_SPRITES = {
    # 16 x 16: a stone block of the maze.
    "spr_block": """
eeeeeeeeeeeeeeee
ewwwwwwwwwwwwwwk
ewewwwwwwwwwwwek
ewwwwwwwwwwwwwwk
ewwwwwwwwwwwwwwk
ewwwwwwwwwwwwwwk
ewwwwwwwwwwwwwwk
ewwwwwwwwwwwwwwk
ewwwwwwwwwwwwwwk
ewwwwwwwwwwwwwwk
ewwwwwwwwwwwwwwk
ewwwwwwwwwwwwwwk
ewwwwwwwwwwwwwwk
ewewwwwwwwwwwwek
ewwwwwwwwwwwwwwk
kkkkkkkkkkkkkkkk
""",
    # 12 x 12: the chaser, a red ghost.
    "spr_chaser": """
....rrrr....
..rrrrrrrr..
.rrrrrrrrrr.
.rwwrrrrwwr.
rrwkrrrrwkrr
rrwkrrrrwkrr
rrrrrrrrrrrr
rrrrrrrrrrrr
rrrrrrrrrrrr
rrrrrrrrrrrr
rr.rrr.rrr.r
r...r...r...
""",
    # 12 x 12: the one being chased, a yellow ball.
    "spr_runner": """
....yyyy....
..yyyyyyyy..
.yyyyyyyyyy.
.yykyyyykyy.
yyykyyyykyyy
yyyyyyyyyyyy
yyyyyyyyyyyy
yyYyyyyyyYyy
.yyYYYYYYyy.
.yyyyyyyyyy.
..yyyyyyyy..
....yyyy....
""",
}


def write_sprites(project, sprites):
    folder = os.path.join(EXAMPLES, project, "sprites")
    os.makedirs(folder, exist_ok=True)
    for name, art in sprites.items():
        write_png(os.path.join(folder, name + ".png"), picture(art, PALETTE))


def write_starfield(path, size=64, stars=18, seed=3):
    """A dark square with a few stars, tiled behind the shooter."""
    rng = random.Random(seed)
    rows = [[(8, 8, 24, 255) for _ in range(size)] for _ in range(size)]
    for _ in range(stars):
        x, y = rng.randrange(size), rng.randrange(size)
        level = rng.choice((120, 180, 255))
        rows[y][x] = (level, level, level, 255)
    write_png(path, rows)


def write_sky(path, width=16, height=240):
    """A vertical gradient from deep blue at the top to pale blue at the bottom."""
    rows = []
    for y in range(height):
        t = y / (height - 1)
        c = (int(72 + 120 * t), int(120 + 100 * t), int(200 + 48 * t), 255)
        rows.append([c] * width)
    write_png(path, rows)


# ---- sounds -----------------------------------------------------------------------------------

RATE = 11025


def write_wav(path, samples):
    """16-bit mono PCM; samples are reals in -1..1."""
    data = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 30000)) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    with open(path, "wb") as f:
        f.write(header + fmt + b"data" + struct.pack("<I", len(data)) + data)


def tone(freqs, seconds, square=False, decay=6.0):
    """Notes one after another, each `seconds` long, fading out."""
    out, phase = [], 0.0
    for freq in freqs:
        n = int(RATE * seconds)
        for i in range(n):
            phase += 2 * math.pi * freq / RATE
            v = math.sin(phase)
            if square:
                v = 0.6 if v >= 0 else -0.6
            out.append(v * math.exp(-decay * i / n) * 0.8)
    return out


def noise_burst(seconds, seed=7):
    """An explosion: noise that gets darker (low-passed) and quieter."""
    rng = random.Random(seed)
    n, out, level = int(RATE * seconds), [], 0.0
    for i in range(n):
        t = i / n
        smoothing = 0.2 + 0.75 * t
        level = level * smoothing + rng.uniform(-1, 1) * (1 - smoothing)
        out.append(level * 2.5 * (1 - t) ** 2)
    return out


def sweep(start, end, seconds):
    """A glide of a square wave from start to end Hz: the jump and the laser."""
    n, out, phase = int(RATE * seconds), [], 0.0
    for i in range(n):
        t = i / n
        phase += 2 * math.pi * (start + (end - start) * t) / RATE
        out.append((0.5 if math.sin(phase) >= 0 else -0.5) * (1 - t))
    return out


def write_midi(path, tracks, ticks=96, tempo_us=400000):
    """A format 1 MIDI file; tracks: list of (channel, program, [(note or None, length)])."""
    def var(n):
        out = [n & 0x7F]
        n >>= 7
        while n:
            out.insert(0, 0x80 | (n & 0x7F))
            n >>= 7
        return bytes(out)

    def track(events):
        body = b"".join(events) + b"\x00\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + body

    chunks = [track([b"\x00\xff\x51\x03" + tempo_us.to_bytes(3, "big")])]
    for channel, program, notes in tracks:
        events, wait = [var(0) + bytes([0xC0 | channel, program])], 0
        for note, length in notes:
            if note is None:
                wait += length
                continue
            events.append(var(wait) + bytes([0x90 | channel, note, 96]))
            events.append(var(length) + bytes([0x80 | channel, note, 0]))
            wait = 0
        chunks.append(track(events))
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), ticks)
    with open(path, "wb") as f:
        f.write(header + b"".join(chunks))


def demo_tune():
    """Eight bars in C major: a marimba melody over a plucked bass; loops cleanly."""
    q, e = 96, 48
    melody = []
    for bar in ([72, 76, 79, 76], [74, 77, 81, 77], [72, 76, 79, 84], [83, 79, 74, 79],
                [76, 79, 84, 79], [77, 81, 86, 81], [79, 76, 72, 74], [72, None, 67, None]):
        for note in bar:
            melody.append((note, q) if note is None else (note, e))
            if note is not None:
                melody.append((None, e))
    bass = [(n, q * 2) for n in (48, 55, 50, 53, 43, 50, 48, 55, 52, 55, 53, 57, 43, 47, 48, 48)]
    return [(0, 12, melody), (1, 32, bass)]


def write_sounds(project, sounds):
    folder = os.path.join(EXAMPLES, project, "sounds")
    os.makedirs(folder, exist_ok=True)
    for name, samples in sounds.items():
        write_wav(os.path.join(folder, name + ".wav"), samples)


COIN = tone([988, 1319], 0.07, square=True, decay=2.0)


# ---- maze room --------------------------------------------------------------------------------

# One character a 16-pixel cell: # block, C chaser, R runner (both at the cell's centre).
# tests/games/maze_test.cpp expects the chaser to catch the runner who stays put: change the two
# together.
MAZE = """
####################
#C.........#.......#
#.####.###.#.#####.#
#.#......#...#.....#
#.#.####.#####.###.#
#...#..#.......#...#
###.#.##.#####.#.###
#...#....#...#.#...#
#.######.#.#.#.###.#
#........#.#...#...#
#.########.#####.#.#
#.#........#.....#.#
#.#.######.#.#####.#
#...#..........#..R#
####################
"""


def write_maze(path, text):
    rows = text.strip("\n").split("\n")
    instances = [{"object": "obj_maze", "x": 0, "y": 0}]
    names = {"#": ("obj_block", 0), "C": ("obj_chaser", 8), "R": ("obj_runner", 8)}
    for j, row in enumerate(rows):
        for i, ch in enumerate(row):
            if ch in names:
                name, offset = names[ch]
                instances.append({"object": name, "x": i * 16 + offset, "y": j * 16 + offset})
    room = {"index": 0, "caption": "Maze", "width": len(rows[0]) * 16,
            "height": len(rows) * 16, "speed": 30, "colour": 0, "instances": instances}
    with open(path, "w") as f:
        json.dump(room, f, indent=1)
        f.write("\n")


# ---- platformer rooms -------------------------------------------------------------------------

# One character a 16-pixel cell: # wall, c coin, P player, G goal flag (its foot on the floor).
# play_test.cpp plays this level with input scripts timed to its jumps and expects its coins:
# change the two together.
LEVEL = """
########################################
#                                      #
#                                  c   #
#                                 #### #
#                                      #
#                            c c       #
#                           #####      #
#                                      #
#      c      c              c         #
#                   c c c              #
#                  #######             #
#                                 c    #
# P     #          c                G  #
############   ############   ##########
############   ############   ##########
"""


def level_instances(text):
    instances = []
    rows = text.strip("\n").split("\n")
    for j, row in enumerate(rows):
        for i, ch in enumerate(row):
            x, y = i * 16, j * 16
            if ch == "#":
                instances.append({"object": "obj_wall", "x": x, "y": y})
            elif ch == "c":
                instances.append({"object": "obj_coin", "x": x + 3, "y": y + 3})
            elif ch == "P":
                instances.append({"object": "obj_player", "x": x + 2, "y": y})
            elif ch == "G":
                instances.append({"object": "obj_goal", "x": x, "y": y - 16})
    return len(rows[0]) * 16, len(rows) * 16, instances


def write_level(path, caption, text):
    width, height, instances = level_instances(text)
    room = {
        "index": 0,
        "caption": caption,
        "width": width,
        "height": height,
        "speed": 30,
        "backgrounds": [{"visible": True, "background": "bg_sky", "vtiled": False}],
        "views_enabled": True,
        "views": [{"visible": True, "wview": 320, "hview": 240, "wport": 640, "hport": 480,
                   "hborder": 128, "vborder": 96, "follow": "obj_player"}],
        "instances": instances,
    }
    with open(path, "w") as f:
        json.dump(room, f, indent=1)
        f.write("\n")


def main():
    write_sprites("platformer", PLATFORMER_SPRITES)
    os.makedirs(os.path.join(EXAMPLES, "platformer", "backgrounds"), exist_ok=True)
    write_sky(os.path.join(EXAMPLES, "platformer", "backgrounds", "bg_sky.png"))
    write_sounds("platformer", {"snd_coin": COIN, "snd_jump": sweep(300, 700, 0.12)})
    write_level(os.path.join(EXAMPLES, "platformer", "rooms", "rm_level.json"), "Platformer", LEVEL)

    write_sprites("shooter", SHOOTER_SPRITES)
    os.makedirs(os.path.join(EXAMPLES, "shooter", "backgrounds"), exist_ok=True)
    write_starfield(os.path.join(EXAMPLES, "shooter", "backgrounds", "bg_space.png"))
    write_sounds("shooter", {"snd_shoot": sweep(1400, 400, 0.09), "snd_boom": noise_burst(0.3)})

    write_sprites("maze", MAZE_SPRITES)
    os.makedirs(os.path.join(EXAMPLES, "maze", "rooms"), exist_ok=True)
    write_maze(os.path.join(EXAMPLES, "maze", "rooms", "rm_maze.json"), MAZE)

    write_sounds("demo", {"snd_coin": COIN})
    write_midi(os.path.join(EXAMPLES, "demo", "sounds", "snd_music.mid"), demo_tune())


if __name__ == "__main__":
    main()
