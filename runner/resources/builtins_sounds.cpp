// The sound resource functions of the scripting language: sound_exists ... sound_delete.
#include "runner/resources/sound_resource.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <memory>

namespace {

const RFunctionEntry kSoundResourceFunctions[] = {
    {"sound_exists", [](HANDLER_PARAMETERS) { set_bool(result, sound_exists(int_arg(args, 0))); },
     1},
    {"sound_get_name", [](HANDLER_PARAMETERS) { result.set_string(sound_name(int_arg(args, 0))); },
     1},
    {"sound_name", [](HANDLER_PARAMETERS) { result.set_string(sound_name(int_arg(args, 0))); }, 1},
    {"sound_get_kind",
     [](HANDLER_PARAMETERS) {
         // A missing sprite index gives -1 instead of a kind, so scripts can tell "no sound" from
         // any stored kind.
         const CSound* sound = sound_get(int_arg(args, 0));
         result.set_real(sound ? sound->kind : -1);
     },
     1},
    {"sound_get_preload",
     [](HANDLER_PARAMETERS) {
         const CSound* sound = sound_get(int_arg(args, 0));
         // The preload flag comes back as 1 or 0, and -1 marks a sound that does not exist.
         result.set_real(sound ? (sound->preload ? 1 : 0) : -1);
     },
     1},
    {"sound_discard",
     [](HANDLER_PARAMETERS) {
         // An index without a sound is skipped silently: unlike sound_replace and sound_delete, no
         // error is reported.
         if (CSound* sound = sound_get(int_arg(args, 0))) sound->unload();
     },
     1},
    {"sound_restore",
     [](HANDLER_PARAMETERS) {
         if (CSound* sound = sound_get(int_arg(args, 0))) sound->load();
     },
     1},
    {"sound_add",
     [](HANDLER_PARAMETERS) {
         // The new sound is owned here until it is appended, so a failed load frees it and no slot
         // is taken.
         auto sound = std::make_unique<CSound>();
         // Arguments 1 and 2 go straight to load_from_file with the file name, and its boolean
         // result decides between -1 and the new index.
         if (!sound->load_from_file(string_arg(args, 0), int_arg(args, 1), bool_arg(args, 2))) {
             result.set_real(-1);
             return;
         }
         result.set_real(sound_append_new(std::move(sound)));
     },
     3},
    {"sound_replace",
     [](HANDLER_PARAMETERS) {
         CSound* sound = sound_get(int_arg(args, 0));
         if (!sound) {
             // The error is reported as non-fatal and result is left as it came in.
             action_error("Trying to replace non-existing sound.", false);
             return;
         }
         set_bool(result,
                  sound->load_from_file(string_arg(args, 1), int_arg(args, 2), bool_arg(args, 3)));
     },
     4},
    {"sound_delete",
     [](HANDLER_PARAMETERS) {
         const int index = int_arg(args, 0);
         if (!sound_exists(index)) {
             action_error("Trying to delete non-existing sound.", false);
             result.set_real(0);
             return;
         }
         // The slot is emptied by storing a null sound with an empty second argument.
         sound_set(index, nullptr, {});
         result.set_real(1);
     },
     1},
};

} // namespace

void register_sound_resource_functions() {
    register_functions(kSoundResourceFunctions);
}
