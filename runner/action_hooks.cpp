#include "runner/action_hooks.h"

#include "runner/dialogs/dialog_functions.h"
#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/game_information.h"
#include "runner/dialogs/high_score_table.h"
#include "runner/dialogs/splash.h"
#include "runner/particles/particle_effects.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "runner/platform/process.h"
#include "runner/runtime/action_library.h"
#include "runner/runtime/runtime_state.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/system/user_registry.h"

#include <cctype>
#include <sstream>

namespace {

// The font of the high-score action: "name,size,bold,italic" (missing fields keep the current
// setting).
void set_high_score_font(const std::string& description) {
    RHighScoreLook& look = dialogs_state().high_scores.look;
    std::istringstream in(description);
    std::string name, size, bold, italic;
    std::getline(in, name, ',');
    std::getline(in, size, ',');
    std::getline(in, bold, ',');
    std::getline(in, italic, ',');
    if (!name.empty()) look.font_name = name;
    if (!size.empty()) look.font_size = std::atoi(size.c_str());
    if (!bold.empty() || !italic.empty())
        look.font_style =
            (std::atoi(bold.c_str()) != 0 ? 1 : 0) | (std::atoi(italic.c_str()) != 0 ? 2 : 0);
}

void show_high_scores(HANDLER_PARAMETERS) {
    RHighScoreLook& look = dialogs_state().high_scores.look;
    look.background = int_arg(args, 0);
    look.border = int_arg(args, 1) == 1;
    look.new_color = int_arg(args, 2);
    look.other_color = int_arg(args, 3);
    set_high_score_font(string_arg(args, 4));
    high_score_show(game_state().score);
}

// action_show_video(file, full, loop): full screen in the splash's panel, else in the game window.
void show_video(HANDLER_PARAMETERS) {
    RSplashSettings& splash = dialogs_state().splash;
    splash.full_screen = int_arg(args, 1) != 0;
    splash.main = !splash.full_screen;
    splash_show_video(file_arg(args, 0), int_arg(args, 2) != 0);
}

void open_web_page(HANDLER_PARAMETERS) {
    const std::string address = string_arg(args, 0);
    if (refused_in_secure_mode(true, "In secure mode you cannot open webpages.")) return;
    if (!is_web_address(address) || !platform::shell_open(address, "", ""))
        action_error("Failed to open the webpage.", false);
}

// --- the particle actions: one system, types and emitters addressed by number ---

RActionParticles& action_particles() {
    return particles_state().actions;
}

bool valid_slot(int n) {
    return n >= 0 && n < kActionParticleSlots;
}

// The actions' system, made on first use; a new system has no emitters yet.
int action_system() {
    RActionParticles& a = action_particles();
    if (!particle_system_exists(a.system)) {
        a.system = particle_system_create();
        a.emitters.fill(-1);
    }
    return a.system;
}

// Type n of the actions, made on first use; null for a number out of range.
RParticleType* action_type(int n) {
    if (!valid_slot(n)) return nullptr;
    int& id = action_particles().types[size_t(n)];
    if (!particle_type_exists(id)) id = particle_type_create();
    return particle_type_get(id);
}
int action_type_id(int n) {
    return action_type(n) ? action_particles().types[size_t(n)] : -1;
}

// Emitter n when it was created (in the system that exists now), else null.
REmitter* action_emitter(int n) {
    const RActionParticles& a = action_particles();
    if (!valid_slot(n) || !particle_system_exists(a.system)) return nullptr;
    return element_get(a.system, &RParticleSystem::emitters, a.emitters[size_t(n)]);
}

// Bursts and streams name an emitter that must exist and a type made on first use.
void emitter_action(const RValue* args, bool stream) {
    REmitter* e = action_emitter(int_arg(args, 0));
    if (!e) return action_error("The particle emitter must first be created.", false);
    const int type = action_type_id(int_arg(args, 1));
    if (type < 0) return;
    if (stream) {
        e->stream_type = type;
        e->stream_number = int_arg(args, 2);
    } else {
        emitter_burst(*particle_system_get(action_particles().system), *e, type, int_arg(args, 2));
    }
}

void set_shape_and_size(RParticleType& t, int shape, double min, double max, double increment) {
    t.shape = shape;
    t.sprite = -1;
    t.size_min = min;
    t.size_max = max;
    t.size_increment = increment;
}

void set_two_colors(int n, ParticleColorKind kind, double c1, double c2) {
    const double colors[2] = {c1, c2};
    particle_type_set_colors(action_type_id(n), kind, colors, 2);
}

// A spawned type: a number out of range spawns nothing.
void set_spawn(int n, int32_t& type, int32_t& number) {
    type = action_type_id(n);
    if (type < 0) number = 0;
}

void install_particle_hooks(ActionHooks& hooks) {
    hooks.partsyst_create = [](HANDLER_PARAMETERS) {
        particle_system_get(action_system())->depth = real_arg(args, 0);
    };
    hooks.partsyst_destroy = [](HANDLER_PARAMETERS) {
        particle_system_destroy(action_particles().system);
        action_particles().system = -1;
    };
    hooks.partsyst_clear = [](HANDLER_PARAMETERS) {
        if (RParticleSystem* s = particle_system_get(action_particles().system))
            s->particles.clear();
    };
    // A sprite that is given replaces the shape.
    hooks.parttype_create = [](HANDLER_PARAMETERS) {
        RParticleType* t = action_type(int_arg(args, 0));
        if (!t) return;
        set_shape_and_size(*t, int_arg(args, 1), real_arg(args, 3), real_arg(args, 4),
                           real_arg(args, 5));
        if (int_arg(args, 2) >= 0) {
            t->sprite = int_arg(args, 2);
            t->animate = true;
            t->stretch = t->random_subimage = false;
        }
    };
    // The old form: a shape, a size range and a colour changing from the first to the second.
    hooks.parttype_create_old = [](HANDLER_PARAMETERS) {
        RParticleType* t = action_type(int_arg(args, 0));
        if (!t) return;
        set_shape_and_size(*t, int_arg(args, 1), real_arg(args, 2), real_arg(args, 3), 0);
        set_two_colors(int_arg(args, 0), kColorTwo, real_arg(args, 4), real_arg(args, 5));
    };
    // Kind 0 mixes the two colours at random, anything else changes from one to the other.
    hooks.parttype_color = [](HANDLER_PARAMETERS) {
        const int n = int_arg(args, 0);
        if (!action_type(n)) return;
        set_two_colors(n, int_arg(args, 1) == 0 ? kColorRandomMix : kColorTwo, real_arg(args, 2),
                       real_arg(args, 3));
        const double a1 = real_arg(args, 4), a2 = real_arg(args, 5);
        particle_type_set_alpha(action_type_id(n), a1, (a1 + a2) / 2, a2);
    };
    hooks.parttype_life = [](HANDLER_PARAMETERS) {
        if (RParticleType* t = action_type(int_arg(args, 0))) {
            t->life_min = int_arg(args, 1);
            t->life_max = int_arg(args, 2);
        }
    };
    // (n, speed min, max, direction min, max, friction): friction slows the particle each step.
    hooks.parttype_speed = [](HANDLER_PARAMETERS) {
        if (RParticleType* t = action_type(int_arg(args, 0))) {
            t->speed_min = real_arg(args, 1);
            t->speed_max = real_arg(args, 2);
            t->direction_min = real_arg(args, 3);
            t->direction_max = real_arg(args, 4);
            t->speed_increment = -real_arg(args, 5);
        }
    };
    hooks.parttype_gravity = [](HANDLER_PARAMETERS) {
        if (RParticleType* t = action_type(int_arg(args, 0))) {
            t->gravity_amount = real_arg(args, 1);
            t->gravity_direction = real_arg(args, 2);
        }
    };
    // (n, step type, step number, death type, death number), the types by action number.
    hooks.parttype_secondary = [](HANDLER_PARAMETERS) {
        const int n = int_arg(args, 0);
        if (!action_type(n)) return;
        int32_t step_type, step_number = int_arg(args, 2), death_type,
                           death_number = int_arg(args, 4);
        set_spawn(int_arg(args, 1), step_type, step_number);
        set_spawn(int_arg(args, 3), death_type, death_number);
        RParticleType* t = action_type(n);
        t->step_type = step_type;
        t->step_number = step_number;
        t->death_type = death_type;
        t->death_number = death_number;
    };
    // (n, shape, xmin, xmax, ymin, ymax): a region relative to the instance when relative.
    hooks.partemit_create = [](HANDLER_PARAMETERS) {
        const int n = int_arg(args, 0);
        if (!valid_slot(n)) return;
        const int ps = action_system();
        REmitter* e = action_emitter(n);
        if (!e) {
            action_particles().emitters[size_t(n)] = element_create(ps, &RParticleSystem::emitters);
            e = action_emitter(n);
        }
        *e = REmitter();
        e->shape = int_arg(args, 1);
        e->region = {relative_x(self, real_arg(args, 2)), relative_x(self, real_arg(args, 3)),
                     relative_y(self, real_arg(args, 4)), relative_y(self, real_arg(args, 5))};
    };
    hooks.partemit_destroy = [](HANDLER_PARAMETERS) {
        const int n = int_arg(args, 0);
        if (!action_emitter(n)) return;
        element_destroy(action_particles().system, &RParticleSystem::emitters,
                        action_particles().emitters[size_t(n)]);
        action_particles().emitters[size_t(n)] = -1;
    };
    hooks.partemit_burst = [](HANDLER_PARAMETERS) { emitter_action(args, false); };
    hooks.partemit_stream = [](HANDLER_PARAMETERS) { emitter_action(args, true); };
}

} // namespace

bool is_web_address(std::string_view address) {
    std::string scheme;
    for (char c : address.substr(0, address.find(':')))
        scheme += char(std::tolower(static_cast<unsigned char>(c)));
    if (address.find(':') == std::string_view::npos) return false;
    if (scheme != "http" && scheme != "https" && scheme != "file") return false;
    // Control characters have no place in an address; the opener must not see them.
    for (char c : address)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    return true;
}

void install_action_hooks() {
    ActionHooks& hooks = action_hooks();
    hooks.message = [](HANDLER_PARAMETERS) { show_message(args[0].str()); };
    hooks.if_question = [](HANDLER_PARAMETERS) { set_bool(result, show_question(args[0].str())); };
    hooks.highscore_show = show_high_scores;
    hooks.highscore_clear = [](HANDLER_PARAMETERS) { high_score_clear(); };
    hooks.show_info = [](HANDLER_PARAMETERS) { game_information_show(); };
    hooks.show_video = show_video;
    hooks.webpage = open_web_page;
    // Below the instances when where is below 0.5.
    hooks.effect = [](HANDLER_PARAMETERS) {
        effect_create(real_arg(args, 5) >= 0.5, int_arg(args, 0), real_arg(args, 1),
                      real_arg(args, 2), int_arg(args, 3), int_arg(args, 4));
    };
    install_particle_hooks(hooks);
}
