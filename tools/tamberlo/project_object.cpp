/*
 * Moves objects, with their events and actions, between PROJECT/objects, the runner's global
 * object list and the game data. References to sprites, backgrounds and objects go through
 * take_ref and ref_json: a name when it resolves back to the same slot, a plain index otherwise,
 * and null for none. read_objects reads the files in two passes, so a parent or collision may name
 * an object from any file. An action is stored in the short {"code": ...} form when is_code_action
 * finds it equal to a plain code action, and in full otherwise.
 */
#include "tools/tamberlo/project_object.h"

#include "runner/loading/whole_file.h"
#include "runner/resources/background_list.h"
#include "runner/resources/object.h"
#include "runner/resources/sprite_list.h"
#include "tools/tamberlo/project_names.h"
#include "tools/tamberlo/resource_files.h"

#include <iterator>

using nlohmann::json;
namespace fs = std::filesystem;
using namespace project_files;

namespace project_ref {

// Each RKindNames gives a kind word for messages, a lookup by name, the name of a slot, and a test
// that a slot is filled.
const RKindNames kSprites{"sprite", find_sprite, [](int i) { return sprite_name(i); },
                          sprite_exists};
const RKindNames kBackgrounds{"background", find_background,
                              [](int i) { return background_name(i); }, background_exists};
const RKindNames kObjects{"object", find_object, object_name, object_exists};

// An absent field gives the fallback, null gives -1, and a string must name an existing resource.
// Anything else passes through Fields::take_int, so numbers get the same checks and messages as
// other integer fields; "sprite": 3 gives 3, and "sprite": null gives -1.
int take_ref(Fields& fields, const char* field, const RKindNames& kind, int fallback) {
    if (!fields.has(field)) return fallback;
    const json v = fields.take(field);
    if (v.is_null()) return -1;
    if (v.is_string()) {
        const int index = kind.find(v.get<std::string>());
        if (index < 0)
            throw FieldError{field,
                             "no " + std::string(kind.kind) + " is named " + v.get<std::string>()};
        return index;
    }
    Fields number(json{{field, v}});
    return number.take_int(field, -1);
}

json ref_json(int index, const RKindNames& kind) {
    if (index < 0) return nullptr;
    // A name is written only if looking it up gives this same slot back. Otherwise the index is
    // written, so a reread reference never resolves to a different slot.
    if (kind.exists(index) && kind.find(kind.name(index)) == index) return kind.name(index);
    return index;
}

// code_file and code exclude each other. code_file is a path relative to the JSON file's folder,
// and its whole contents become the code. With neither field, the code is empty.
std::string take_code(Fields& fields, const fs::path& json_file) {
    if (!fields.has("code_file")) return fields.take_string("code", "");
    if (fields.has("code")) throw FieldError{"code_file", "cannot be given together with code"};
    const std::string name = fields.take_string("code_file", "");
    auto bytes = read_file((json_file.parent_path() / name).string());
    if (!bytes) throw FieldError{"code_file", "cannot read " + name};
    return std::string(bytes->begin(), bytes->end());
}

} // namespace project_ref

using namespace project_ref;

namespace {

// The positions here are the event kind numbers: event_kind returns the position of a name, and
// object_json writes the name found at a kind's position.
const char* const kEventKindNames[kEventKindCount] = {
    "create", "destroy", "alarm", "step",     "collision",  "keyboard",
    "mouse",  "other",   "draw",  "keypress", "keyrelease",
};

int event_kind(const std::string& name) {
    for (int k = 0; k < kEventKindCount; ++k)
        if (name == kEventKindNames[k]) return k;
    std::string known;
    for (const char* n : kEventKindNames)
        known += std::string(known.empty() ? "" : ", ") + n;
    // The message lists every known name, as in "must be one of create, destroy, alarm, ...".
    throw FieldError{"kind", "must be one of " + known};
}

// "self", "other", an object name or an object index.
int take_applies_to(Fields& f) {
    // "self" gives -1 and "other" gives -2. Anything else is an object reference, where null also
    // gives -1, the same value as self.
    if (f.has("applies_to")) {
        const json v = f.take("applies_to");
        if (v == "self") return -1;
        if (v == "other") return -2;
        Fields again(json{{"applies_to", v}});
        return take_ref(again, "applies_to", kObjects, -1);
    }
    return -1;
}

json applies_to_json(int applies_to) {
    if (applies_to == -1) return "self";
    if (applies_to == -2) return "other";
    return ref_json(applies_to, kObjects);
}

// A missing or null field gives an empty list. Each element is checked as an integer through a
// one-field Fields.
std::vector<int32_t> take_ints(Fields& f, const char* field) {
    std::vector<int32_t> out;
    const json list = f.take(field);
    if (list.is_null()) return out;
    if (!list.is_array()) throw FieldError{field, "must be an array of integers"};
    for (const json& v : list) {
        Fields one(json{{field, v}});
        out.push_back(one.take_int(field, 0));
    }
    return out;
}

std::vector<std::string> take_strings(Fields& f, const char* field) {
    std::vector<std::string> out;
    const json list = f.take(field);
    if (list.is_null()) return out;
    if (!list.is_array()) throw FieldError{field, "must be an array of strings"};
    for (const json& v : list) {
        if (!v.is_string()) throw FieldError{field, "must be an array of strings"};
        out.push_back(v.get<std::string>());
    }
    return out;
}

// A code action is written {"code": ...}; any other action has its "kind" and every field.
CAction read_action(Fields& f, const fs::path& file) {
    // A missing "kind" is what selects the code form.
    if (!f.has("kind")) return CAction::code_action(take_code(f, file));
    CAction a;
    a.m_kind = f.take_int("kind", 0);
    a.m_library_id = f.take_int("library", 0);
    a.m_action_id = f.take_int("action", 0);
    a.m_may_be_relative = f.take_bool("may_be_relative", false);
    a.m_is_question = f.take_bool("question", false);
    a.m_has_applies_to = f.take_bool("has_applies_to", false);
    a.m_execution = f.take_int("execution", exec_nothing);
    a.m_function_name = f.take_string("function", "");
    // An unknown function name leaves m_function negative, and it is refused below only when the
    // action executes a function.
    a.m_function = resolve_function_name(a.m_function_name);
    a.m_code = f.take_string("code_text", "");
    a.m_argument_count = f.take_int("argument_count", 0);
    a.m_argument_kinds = take_ints(f, "argument_kinds");
    a.m_applies_to = take_applies_to(f);
    a.m_relative = f.take_bool("relative", false);
    a.m_argument_texts = take_strings(f, "arguments");
    a.m_not = f.take_bool("not", false);
    if (a.m_execution == exec_function && a.m_function < 0)
        throw FieldError{"function", "no function is named " + a.m_function_name};
    // The runner gives these fields a meaning only within their ranges.
    if (a.m_kind < action_normal || a.m_kind > action_code)
        throw FieldError{"kind", "must be from 0 to 7"};
    if (a.m_execution < exec_nothing || a.m_execution > exec_code)
        throw FieldError{"execution", "must be from 0 to 2"};
    // argument_count and the number of argument texts are checked separately, each against
    // kMaxActionArguments.
    if (a.m_argument_count < 0 || a.m_argument_count > kMaxActionArguments)
        throw FieldError{"argument_count",
                         "must be from 0 to " + std::to_string(kMaxActionArguments)};
    if (int(a.m_argument_texts.size()) > kMaxActionArguments)
        throw FieldError{"arguments",
                         "has more than " + std::to_string(kMaxActionArguments) + " entries"};
    return a;
}

// Compares every field with a plain code action built from the single argument text, and requires
// an empty function name, code text and argument-kind list. So only an action that read_action
// would rebuild unchanged from {"code": ...} is dumped in that form.
bool is_code_action(const CAction& a) {
    if (a.m_argument_texts.size() != 1) return false;
    const CAction plain = CAction::code_action(a.m_argument_texts[0]);
    return a.m_library_id == plain.m_library_id && a.m_action_id == plain.m_action_id &&
           a.m_kind == plain.m_kind && a.m_may_be_relative == plain.m_may_be_relative &&
           a.m_is_question == plain.m_is_question && a.m_has_applies_to == plain.m_has_applies_to &&
           a.m_execution == plain.m_execution && a.m_function_name.empty() && a.m_code.empty() &&
           a.m_argument_count == plain.m_argument_count && a.m_argument_kinds.empty() &&
           a.m_applies_to == plain.m_applies_to && a.m_relative == plain.m_relative &&
           a.m_not == plain.m_not;
}

json action_json(const CAction& a) {
    if (is_code_action(a)) return {{"code", a.m_argument_texts[0]}};
    return {{"kind", a.m_kind},
            {"library", a.m_library_id},
            {"action", a.m_action_id},
            {"may_be_relative", a.m_may_be_relative},
            {"question", a.m_is_question},
            {"has_applies_to", a.m_has_applies_to},
            {"execution", a.m_execution},
            {"function", a.m_function_name},
            {"code_text", a.m_code},
            {"argument_count", a.m_argument_count},
            {"argument_kinds", a.m_argument_kinds},
            {"applies_to", applies_to_json(a.m_applies_to)},
            {"relative", a.m_relative},
            {"arguments", a.m_argument_texts},
            {"not", a.m_not}};
}

// A collision is numbered by the other object, which must be given as "object". Every other kind
// takes "number" in 0..99999. make_event_slot returns the slot for that kind and number, and a
// slot that is already present means the same event was given twice.
void read_event(Fields& f, CObject& object, const fs::path& file) {
    const int kind = event_kind(f.take_string("kind", ""));
    int number = 0;
    if (kind == ev_collision) {
        if (f.has("number"))
            throw FieldError{"number", "a collision names its object in \"object\""};
        number = take_ref(f, "object", kObjects, -1);
        if (number < 0) throw FieldError{"object", "a collision event needs the other object"};
    } else {
        number = f.take_int("number", 0);
        if (number < 0 || number >= 100000) throw FieldError{"number", "must be from 0 to 99999"};
    }
    CEvent& event = *object.make_event_slot(kind, number);
    if (event.present()) throw FieldError{"kind", "the event is given twice"};
    take_array(f, "actions",
               [&](Fields& action, size_t) { event.actions.push_back(read_action(action, file)); });
}

// This is the second pass. The defaults are no sprite or mask, not solid, visible, depth 0, not
// persistent and no parent. References may name objects from any file, because all of them already
// exist.
void read_object(const ResourceFile& file, CObject& o) {
    Fields f(file.fields);
    f.take("name"); // taken in the first pass
    o.m_sprite = take_ref(f, "sprite", kSprites, -1);
    o.m_solid = f.take_bool("solid", false);
    o.m_visible = f.take_bool("visible", true);
    o.m_depth = f.take_int("depth", 0);
    o.m_persistent = f.take_bool("persistent", false);
    o.m_parent = take_ref(f, "parent", kObjects, -1);
    o.m_mask = take_ref(f, "mask", kSprites, -1);
    take_array(f, "events", [&](Fields& event, size_t) { read_event(event, o, file.path); });
    f.finish();
}

// Events are walked by kind and then by number, skipping slots that are not present. For a
// collision, the number is the other object's slot, written through ref_json.
json object_json(int index, const CObject& o) {
    json events = json::array();
    for (int kind = 0; kind < kEventKindCount; ++kind) {
        for (size_t number = 0; number < o.m_events[size_t(kind)].size(); ++number) {
            const CEvent& event = o.m_events[size_t(kind)][number];
            if (!event.present()) continue;
            json e = {{"kind", kEventKindNames[kind]}};
            if (kind == ev_collision)
                e["object"] = ref_json(int(number), kObjects);
            else
                e["number"] = number;
            json actions = json::array();
            for (const CAction& a : event.actions)
                actions.push_back(action_json(a));
            e["actions"] = actions;
            events.push_back(e);
        }
    }
    return {{"index", index},
            {"name", object_name(index)},
            {"sprite", ref_json(o.m_sprite, kSprites)},
            {"solid", o.m_solid},
            {"visible", o.m_visible},
            {"depth", o.m_depth},
            {"persistent", o.m_persistent},
            {"parent", ref_json(o.m_parent, kObjects)},
            {"mask", ref_json(o.m_mask, kSprites)},
            {"events", events}};
}

} // namespace

// Objects name each other (parents, collisions): every object is put in its slot with its name
// first, and the fields are read once all names are known.
bool read_objects(const fs::path& project, std::string& error) {
    object_list_clear();
    std::vector<ResourceFile> files;
    int slots = 0;
    if (!list_resource_files(project / "objects", files, slots, error)) return false;
    // Room for every slot is made by setting the highest one, slots - 1, to no object.
    if (slots > 0) object_set(slots - 1, nullptr, {});
    // Every object exists before any is read, so that events may name objects of later files.
    return read_resource_files(files, error,
                               [](const ResourceFile& file) {
                                   // First pass: each object is created empty in its slot under
                                   // its checked name, so each name check also sees the names set
                                   // before it.
                                   Fields f(file.fields);
                                   object_set(file.index, std::make_unique<CObject>(),
                                              take_resource_name(f, file.stem));
                               }) &&
           read_resource_files(files, error, [](const ResourceFile& file) {
               // Second pass: fills in the object that the first pass created in the same slot.
               read_object(file, *object_get(file.index));
           });
}

void write_objects(CStream& out) {
    write_object_list(out);
}

bool dump_objects(const fs::path& project, std::string& error) {
    // The resource's JSON holds its index and its name already.
    const auto describe = [](int i, const std::string&, json& j) {
        // The whole description replaces j, which is why the stem passed in goes unused.
        j = object_json(i, *object_get(i));
        return true;
    };
    return dump_resource_folder(
        project / "objects", object_count(), object_name,
        [](int i) { return object_get(i) != nullptr; }, describe, error);
}
