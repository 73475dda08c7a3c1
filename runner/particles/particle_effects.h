#pragma once
// The ready-made effects (explosion, ring, ellipse, firework, smoke, rising smoke, star, spark,
// flare, cloud, rain, snow) in three sizes: ordinary particles in two systems of their own, one
// below everything and one above, with types whose parameters are set at each effect.

enum EffectKind : int {
    kEffectExplosion = 0,
    kEffectRing,
    kEffectEllipse,
    kEffectFirework,
    kEffectSmoke,
    kEffectSmokeUp,
    kEffectStar,
    kEffectSpark,
    kEffectFlare,
    kEffectCloud,
    kEffectRain,
    kEffectSnow,
};

// What the effects need to know of the running game: the room speed and the frames reached per
// second. Installed by the runtime; without it the effects take the speed factor 1.
struct REffectTimingHooks {
    int (*room_speed)() = nullptr;
    int (*frames_per_second)() = nullptr;
};
void set_effect_timing_hooks(const REffectTimingHooks& hooks);

// Lifetimes are divided and speeds multiplied by this factor, so effects look alike at any
// room speed: 1 up to 30 steps a second, else 30 over the speed the game really reaches.
double effect_speed_factor(int room_speed, int frames_per_second);

// Size 0 is small, 2 large, anything else medium; an unknown kind makes nothing.
void effect_create(bool above, int kind, double x, double y, int size, int color);
// Removes every particle of both effect systems (and is called when a room starts).
void effect_clear();
