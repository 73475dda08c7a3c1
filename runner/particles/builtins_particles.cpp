/*
 * Registers the script built-ins for particle types, particle systems, the elements of a system
 * (emitters, attractors, destroyers, deflectors, changers) and effects. Each table entry pairs a
 * script name with a handler and its argument count. Handlers read arguments by position: argument
 * 0 is the type or system id and, for elements, argument 1 is the element id. They then either
 * call the particle_*, element_* and effect_* functions or change fields through on_type,
 * on_system and on_element, which look the object up and skip the change when it is missing.
 * register_particle_functions hands all four tables to the registry.
 */
#include "runner/particles/builtins_particles.h"

#include "runner/particles/particle_drawing.h"
#include "runner/particles/particle_effects.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "runner/script/builtin_args.h"
#include "runner/script/function_registry.h"

namespace {

// Functions on a type, system or element that does not exist do nothing.
template <typename F> void on_type(const RValue* args, F change) {
    // The lookup yields null for an unknown id; then change is never called and the built-in
    // leaves its result untouched.
    if (RParticleType* t = particle_type_get(int_arg(args, 0))) change(*t);
}
template <typename F> void on_system(const RValue* args, F change) {
    if (RParticleSystem* s = particle_system_get(int_arg(args, 0))) change(*s);
}
// List is a pointer to one element vector of RParticleSystem, such as &RParticleSystem::emitters,
// so one template serves every element kind; argument 0 picks the system and argument 1 the
// element within it.
template <auto List, typename F> void on_element(const RValue* args, F change) {
    if (auto* e = element_get(int_arg(args, 0), List, int_arg(args, 1))) change(*e);
}

// Reads four reals starting at args[first], in the order xmin, xmax, ymin, ymax; the region
// built-ins pass first = 2 because arguments 0 and 1 are the system and element ids.
void read_region(const RValue* args, int first, RParticleRegion& r) {
    r.xmin = real_arg(args, first);
    r.xmax = real_arg(args, first + 1);
    r.ymin = real_arg(args, first + 2);
    r.ymax = real_arg(args, first + 3);
}

// Four reals after the id: minimum, maximum, increment and wiggle of one quantity.
void read_range(const RValue* args, double& min, double& max, double& increment, double& wiggle) {
    // The positions are fixed at 1 to 4, so this suits only built-ins whose argument 0 is a type
    // id: part_type_speed(t, 1, 3, 0, 0.5) sets speed_min 1, speed_max 3, increment 0 and wiggle
    // 0.5.
    min = real_arg(args, 1);
    max = real_arg(args, 2);
    increment = real_arg(args, 3);
    wiggle = real_arg(args, 4);
}

void set_colors(const RValue* args, ParticleColorKind kind, int count) {
    // Unused slots stay zero; count is at most 6 in every call here, from 1 for part_type_color1
    // to 6 for the rgb and hsv forms, whose six reals come from arguments 1 to 6.
    double values[6] = {};
    for (int i = 0; i < count; ++i)
        values[i] = real_arg(args, i + 1);
    particle_type_set_colors(int_arg(args, 0), kind, values, count);
}

// Shared by part_type_alpha3 and part_type_alpha, so both pass arguments 1 to 3 straight to
// particle_type_set_alpha.
void alpha3(HANDLER_PARAMETERS) {
    particle_type_set_alpha(int_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                            real_arg(args, 3));
}
// Shared by part_type_color3 and part_type_color; both read three reals and pass them with
// kColorThree.
void color3(HANDLER_PARAMETERS) {
    set_colors(args, kColorThree, 3);
}

// The five functions every element kind has: create, destroy, destroy all, exists, clear.
template <auto List> void element_create_handler(HANDLER_PARAMETERS) {
    // The value element_create returns becomes the script result.
    result.set_real(element_create(int_arg(args, 0), List));
}
template <auto List> void element_destroy_handler(HANDLER_PARAMETERS) {
    element_destroy(int_arg(args, 0), List, int_arg(args, 1));
}
template <auto List> void element_destroy_all_handler(HANDLER_PARAMETERS) {
    element_destroy_all(int_arg(args, 0), List);
}
template <auto List> void element_exists_handler(HANDLER_PARAMETERS) {
    // Reports whether element_get finds the element, the same lookup on_element relies on before
    // changing anything.
    set_bool(result, element_get(int_arg(args, 0), List, int_arg(args, 1)) != nullptr);
}
template <auto List> void element_clear_handler(HANDLER_PARAMETERS) {
    element_clear(int_arg(args, 0), List, int_arg(args, 1));
}
// Expands to five table entries for one element kind: create and destroy_all take only the system
// id, while the other three also take the element id.
#define ELEMENT_FUNCTIONS(kind, list)                                                              \
    {"part_" kind "_create", element_create_handler<&RParticleSystem::list>, 1},                   \
        {"part_" kind "_destroy", element_destroy_handler<&RParticleSystem::list>, 2},             \
        {"part_" kind "_destroy_all", element_destroy_all_handler<&RParticleSystem::list>, 1},     \
        {"part_" kind "_exists", element_exists_handler<&RParticleSystem::list>, 2}, {             \
        "part_" kind "_clear", element_clear_handler<&RParticleSystem::list>, 2                    \
    }

const RFunctionEntry kParticleTypeFunctions[] = {
    {"part_type_create", [](HANDLER_PARAMETERS) { result.set_real(particle_type_create()); }, 0},
    {"part_type_destroy", [](HANDLER_PARAMETERS) { particle_type_destroy(int_arg(args, 0)); }, 1},
    {"part_type_exists",
     [](HANDLER_PARAMETERS) { set_bool(result, particle_type_exists(int_arg(args, 0))); }, 1},
    {"part_type_clear", [](HANDLER_PARAMETERS) { particle_type_clear(int_arg(args, 0)); }, 1},
    {"part_type_shape",
     [](HANDLER_PARAMETERS) {
         // Setting a shape also overwrites sprite with -1, so a shape chosen after
         // part_type_sprite replaces that sprite setting.
         on_type(args, [&](RParticleType& t) {
             t.shape = int_arg(args, 1);
             t.sprite = -1;
         });
     },
     2},
    {"part_type_sprite",
     [](HANDLER_PARAMETERS) {
         // Arguments 2 to 4 are read as booleans for animate, stretch and random_subimage.
         on_type(args, [&](RParticleType& t) {
             t.sprite = int_arg(args, 1);
             t.animate = bool_arg(args, 2);
             t.stretch = bool_arg(args, 3);
             t.random_subimage = bool_arg(args, 4);
         });
     },
     5},
    {"part_type_size",
     [](HANDLER_PARAMETERS) {
         on_type(args, [&](RParticleType& t) {
             read_range(args, t.size_min, t.size_max, t.size_increment, t.size_wiggle);
         });
     },
     5},
    {"part_type_scale",
     [](HANDLER_PARAMETERS) {
         on_type(args, [&](RParticleType& t) {
             t.xscale = real_arg(args, 1);
             t.yscale = real_arg(args, 2);
         });
     },
     3},
    {"part_type_life",
     [](HANDLER_PARAMETERS) {
         on_type(args, [&](RParticleType& t) {
             t.life_min = int_arg(args, 1);
             t.life_max = int_arg(args, 2);
         });
     },
     3},
    {"part_type_step",
     [](HANDLER_PARAMETERS) {
         on_type(args, [&](RParticleType& t) {
             t.step_number = int_arg(args, 1);
             t.step_type = int_arg(args, 2);
         });
     },
     3},
    {"part_type_death",
     [](HANDLER_PARAMETERS) {
         on_type(args, [&](RParticleType& t) {
             t.death_number = int_arg(args, 1);
             t.death_type = int_arg(args, 2);
         });
     },
     3},
    {"part_type_speed",
     [](HANDLER_PARAMETERS) {
         on_type(args, [&](RParticleType& t) {
             read_range(args, t.speed_min, t.speed_max, t.speed_increment, t.speed_wiggle);
         });
     },
     5},
    {"part_type_direction",
     [](HANDLER_PARAMETERS) {
         on_type(args, [&](RParticleType& t) {
             read_range(args, t.direction_min, t.direction_max, t.direction_increment,
                        t.direction_wiggle);
         });
     },
     5},
    {"part_type_orientation",
     [](HANDLER_PARAMETERS) {
         // After the four angle reals, argument 5 fills angle_relative, which is why this entry
         // takes six arguments while size, speed and direction take five.
         on_type(args, [&](RParticleType& t) {
             read_range(args, t.angle_min, t.angle_max, t.angle_increment, t.angle_wiggle);
             t.angle_relative = bool_arg(args, 5);
         });
     },
     6},
    {"part_type_gravity",
     [](HANDLER_PARAMETERS) {
         on_type(args, [&](RParticleType& t) {
             t.gravity_amount = real_arg(args, 1);
             t.gravity_direction = real_arg(args, 2);
         });
     },
     3},
    {"part_type_color_mix", [](HANDLER_PARAMETERS) { set_colors(args, kColorRandomMix, 2); }, 3},
    {"part_type_color_rgb", [](HANDLER_PARAMETERS) { set_colors(args, kColorRandomRgb, 6); }, 7},
    {"part_type_color_hsv", [](HANDLER_PARAMETERS) { set_colors(args, kColorRandomHsv, 6); }, 7},
    {"part_type_color1", [](HANDLER_PARAMETERS) { set_colors(args, kColorOne, 1); }, 2},
    {"part_type_color2", [](HANDLER_PARAMETERS) { set_colors(args, kColorTwo, 2); }, 3},
    {"part_type_color3", color3, 4},
    {"part_type_color", color3, 4},
    {"part_type_alpha1",
     [](HANDLER_PARAMETERS) {
         // The single alpha is passed three times.
         const double a = real_arg(args, 1);
         particle_type_set_alpha(int_arg(args, 0), a, a, a);
     },
     2},
    {"part_type_alpha2",
     [](HANDLER_PARAMETERS) {
         // The middle value is the mean of the two given: part_type_alpha2(t, 1, 0) passes 1, 0.5
         // and 0.
         const double a1 = real_arg(args, 1), a2 = real_arg(args, 2);
         particle_type_set_alpha(int_arg(args, 0), a1, (a1 + a2) / 2, a2);
     },
     3},
    {"part_type_alpha3", alpha3, 4},
    {"part_type_alpha", alpha3, 4},
    {"part_type_blend",
     [](HANDLER_PARAMETERS) {
         on_type(args, [&](RParticleType& t) { t.additive = bool_arg(args, 1); });
     },
     2},
};

const RFunctionEntry kParticleSystemFunctions[] = {
    {"part_system_create", [](HANDLER_PARAMETERS) { result.set_real(particle_system_create()); },
     0},
    {"part_system_destroy", [](HANDLER_PARAMETERS) { particle_system_destroy(int_arg(args, 0)); },
     1},
    {"part_system_exists",
     [](HANDLER_PARAMETERS) { set_bool(result, particle_system_exists(int_arg(args, 0))); }, 1},
    {"part_system_clear", [](HANDLER_PARAMETERS) { particle_system_clear(int_arg(args, 0)); }, 1},
    {"part_system_draw_order",
     [](HANDLER_PARAMETERS) {
         // The script flag is stored in old_to_new.
         on_system(args, [&](RParticleSystem& s) { s.old_to_new = bool_arg(args, 1); });
     },
     2},
    {"part_system_depth",
     [](HANDLER_PARAMETERS) {
         on_system(args, [&](RParticleSystem& s) { s.depth = real_arg(args, 1); });
     },
     2},
    {"part_system_position",
     [](HANDLER_PARAMETERS) {
         on_system(args, [&](RParticleSystem& s) {
             s.x = real_arg(args, 1);
             s.y = real_arg(args, 2);
         });
     },
     3},
    {"part_system_automatic_update",
     [](HANDLER_PARAMETERS) {
         on_system(args, [&](RParticleSystem& s) { s.automatic_update = bool_arg(args, 1); });
     },
     2},
    {"part_system_automatic_draw",
     [](HANDLER_PARAMETERS) {
         on_system(args, [&](RParticleSystem& s) { s.automatic_draw = bool_arg(args, 1); });
     },
     2},
    {"part_system_update", [](HANDLER_PARAMETERS) { particle_system_update(int_arg(args, 0)); }, 1},
    {"part_system_drawit", [](HANDLER_PARAMETERS) { particle_system_draw(int_arg(args, 0)); }, 1},
    {"part_particles_create",
     [](HANDLER_PARAMETERS) {
         // Arguments are the system, x, y, then arguments 3 and 4 passed on in order.
         particles_create(int_arg(args, 0), real_arg(args, 1), real_arg(args, 2), int_arg(args, 3),
                          int_arg(args, 4));
     },
     5},
    {"part_particles_create_color",
     [](HANDLER_PARAMETERS) {
         // Arguments 4 and 5 are passed in swapped order, so the script's last argument reaches
         // particles_create as its fifth parameter; keep the swap if either signature changes.
         particles_create(int_arg(args, 0), real_arg(args, 1), real_arg(args, 2), int_arg(args, 3),
                          int_arg(args, 5), int_arg(args, 4));
     },
     6},
    {"part_particles_clear",
     [](HANDLER_PARAMETERS) { on_system(args, [](RParticleSystem& s) { s.particles.clear(); }); },
     1},
    {"part_particles_count",
     [](HANDLER_PARAMETERS) { result.set_real(particle_count(int_arg(args, 0))); }, 1},
};

const RFunctionEntry kParticleElementFunctions[] = {
    ELEMENT_FUNCTIONS("emitter", emitters),
    {"part_emitter_region",
     [](HANDLER_PARAMETERS) {
         // Arguments 2 to 5 fill the region, 6 the shape and 7 the distribution, hence eight
         // arguments in all.
         on_element<&RParticleSystem::emitters>(args, [&](REmitter& e) {
             read_region(args, 2, e.region);
             e.shape = int_arg(args, 6);
             e.distribution = int_arg(args, 7);
         });
     },
     8},
    {"part_emitter_burst",
     [](HANDLER_PARAMETERS) {
         // The system and the emitter are looked up separately; the burst runs only when
         // element_get finds the emitter, and it then uses the system pointer taken first, passing
         // arguments 2 and 3 on.
         RParticleSystem* s = particle_system_get(int_arg(args, 0));
         if (const REmitter* e =
                 element_get(int_arg(args, 0), &RParticleSystem::emitters, int_arg(args, 1)))
             emitter_burst(*s, *e, int_arg(args, 2), int_arg(args, 3));
     },
     4},
    {"part_emitter_stream",
     [](HANDLER_PARAMETERS) {
         // Arguments 2 and 3 go to stream_type and stream_number.
         on_element<&RParticleSystem::emitters>(args, [&](REmitter& e) {
             e.stream_type = int_arg(args, 2);
             e.stream_number = int_arg(args, 3);
         });
     },
     4},
    ELEMENT_FUNCTIONS("attractor", attractors),
    {"part_attractor_position",
     [](HANDLER_PARAMETERS) {
         on_element<&RParticleSystem::attractors>(args, [&](RAttractor& a) {
             a.x = real_arg(args, 2);
             a.y = real_arg(args, 3);
         });
     },
     4},
    {"part_attractor_force",
     [](HANDLER_PARAMETERS) {
         // Force, dist, kind and the additive flag come from arguments 2 to 5.
         on_element<&RParticleSystem::attractors>(args, [&](RAttractor& a) {
             a.force = real_arg(args, 2);
             a.dist = real_arg(args, 3);
             a.kind = int_arg(args, 4);
             a.additive = bool_arg(args, 5);
         });
     },
     6},
    ELEMENT_FUNCTIONS("destroyer", destroyers),
    {"part_destroyer_region",
     [](HANDLER_PARAMETERS) {
         // Same layout as the emitter region without the distribution, so seven arguments.
         on_element<&RParticleSystem::destroyers>(args, [&](RDestroyer& d) {
             read_region(args, 2, d.region);
             d.shape = int_arg(args, 6);
         });
     },
     7},
    ELEMENT_FUNCTIONS("deflector", deflectors),
    {"part_deflector_region",
     [](HANDLER_PARAMETERS) {
         // Only the region is set, so six arguments.
         on_element<&RParticleSystem::deflectors>(
             args, [&](RDeflector& d) { read_region(args, 2, d.region); });
     },
     6},
    {"part_deflector_kind",
     [](HANDLER_PARAMETERS) {
         on_element<&RParticleSystem::deflectors>(
             args, [&](RDeflector& d) { d.kind = int_arg(args, 2); });
     },
     3},
    {"part_deflector_friction",
     [](HANDLER_PARAMETERS) {
         on_element<&RParticleSystem::deflectors>(
             args, [&](RDeflector& d) { d.friction = real_arg(args, 2); });
     },
     3},
    ELEMENT_FUNCTIONS("changer", changers),
    {"part_changer_region",
     [](HANDLER_PARAMETERS) {
         on_element<&RParticleSystem::changers>(args, [&](RChanger& c) {
             read_region(args, 2, c.region);
             c.shape = int_arg(args, 6);
         });
     },
     7},
    {"part_changer_types",
     [](HANDLER_PARAMETERS) {
         // type1 and type2 come from arguments 2 and 3.
         on_element<&RParticleSystem::changers>(args, [&](RChanger& c) {
             c.type1 = int_arg(args, 2);
             c.type2 = int_arg(args, 3);
         });
     },
     4},
    {"part_changer_kind",
     [](HANDLER_PARAMETERS) {
         on_element<&RParticleSystem::changers>(args,
                                                [&](RChanger& c) { c.kind = int_arg(args, 2); });
     },
     3},
};

// Shared by both effect built-ins, which differ only in the above flag; the five script arguments
// are passed on in order.
void effect(const RValue* args, bool above) {
    effect_create(above, int_arg(args, 0), real_arg(args, 1), real_arg(args, 2), int_arg(args, 3),
                  int_arg(args, 4));
}

const RFunctionEntry kEffectFunctions[] = {
    {"effect_create_below", [](HANDLER_PARAMETERS) { effect(args, false); }, 5},
    {"effect_create_above", [](HANDLER_PARAMETERS) { effect(args, true); }, 5},
    {"effect_clear", [](HANDLER_PARAMETERS) { effect_clear(); }, 0},
};

} // namespace

// Hands each table to register_functions in turn, so this one call registers every entry above,
// including the two names that share color3 and the two that share alpha3.
void register_particle_functions() {
    register_functions(kParticleTypeFunctions);
    register_functions(kParticleSystemFunctions);
    register_functions(kParticleElementFunctions);
    register_functions(kEffectFunctions);
}
