#pragma once
// Objects in a project folder: PROJECT/objects/<stem>.json with the object's properties and its
// events, each a list of actions (a code action's text inline or in a file beside the JSON).
// Also the references by name that rooms share: a field naming another resource is its name
// as a string, null for none, or a slot number for a slot that has no usable name.
#include "tools/tamberlo/resource_files.h"

#include <filesystem>
#include <string>
#include <string_view>

class CStream;

bool read_objects(const std::filesystem::path& project, std::string& error);
void write_objects(CStream& out);
bool dump_objects(const std::filesystem::path& project, std::string& error);

namespace project_ref {

// How one kind of resource is found by name and named by index.
struct RKindNames {
    const char* kind; // "sprite", "object"... for messages
    int (*find)(std::string_view name);
    std::string (*name)(int index);
    bool (*exists)(int index);
};
extern const RKindNames kSprites, kBackgrounds, kObjects;

// A reference field: absent gives fallback, null -1, a string the slot of that name (an error
// when nothing has it), an integer that slot.
int take_ref(project_files::Fields& fields, const char* field, const RKindNames& kind,
             int fallback);
// The JSON form of a reference: null for a negative index, the name when it finds this very
// slot, else the number.
nlohmann::json ref_json(int index, const RKindNames& kind);

// A code text given inline ("code") or in a file beside the resource's JSON ("code_file").
std::string take_code(project_files::Fields& fields, const std::filesystem::path& json_file);

// Reads an array field, each element with its own Fields; errors name "field[i].inner".
template <typename Each>
void take_array(project_files::Fields& fields, const char* field, Each each) {
    const nlohmann::json list = fields.take(field);
    if (list.is_null()) return;
    if (!list.is_array()) throw project_files::FieldError{field, "must be an array"};
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string place = std::string(field) + "[" + std::to_string(i) + "]";
        if (!list[i].is_object()) throw project_files::FieldError{place, "must be an object"};
        try {
            project_files::Fields element(list[i]);
            each(element, i);
            element.finish();
        } catch (const project_files::FieldError& e) {
            throw project_files::FieldError{e.field.empty() ? place : place + "." + e.field,
                                            e.reason};
        }
    }
}

} // namespace project_ref
