/*
 * Reads game.json and its side files into an RGameProject, and writes one back. read_project
 * resets the project, parses the file and passes the top level to read_game_json, which routes
 * each key to its reader. Every problem is thrown as a ProjectError and becomes one "file: field:
 * what" message. Settings are driven by three tables, for flags, ranged integers and BMP images,
 * that both reading and settings_json walk. A setting added to a table is therefore both accepted
 * and written. write_project produces the same layout, writing images and the game information as
 * files beside game.json.
 */
#include "tools/tamberlo/project_reader.h"

#include "runner/dialogs/rich_text.h"
#include "runner/loading/stream.h"
#include "runner/loading/whole_file.h"
#include "tools/tamberlo/resource_files.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

using nlohmann::json;

namespace {

// A problem in the project, reported as "file: field: what".
struct ProjectError {
    std::string field;
    std::string what;
};

// Each entry pairs a JSON key with the RSettings member it sets. settings_json writes every entry,
// so a written project lists all flags.
const std::pair<const char*, bool RSettings::*> kBoolSettings[] = {
    {"full_screen", &RSettings::full_screen},
    {"interpolate", &RSettings::interpolate},
    {"no_border", &RSettings::no_border},
    {"show_cursor", &RSettings::show_cursor},
    {"sizeable", &RSettings::sizeable},
    {"stay_on_top", &RSettings::stay_on_top},
    {"set_resolution", &RSettings::set_resolution},
    {"no_buttons", &RSettings::no_buttons},
    {"synchronization", &RSettings::synchronization},
    {"key_f4_full_screen", &RSettings::key_f4_full_screen},
    {"key_f1_information", &RSettings::key_f1_information},
    {"key_escape_ends", &RSettings::key_escape_ends},
    {"key_f5_f6_save_load", &RSettings::key_f5_f6_save_load},
    {"key_f9_screenshot", &RSettings::key_f9_screenshot},
    {"close_as_escape", &RSettings::close_as_escape},
    {"freeze_when_inactive", &RSettings::freeze_when_inactive},
    {"show_loading_bar", &RSettings::show_loading_bar},
    {"loading_transparent", &RSettings::loading_transparent},
    {"scale_bar_image", &RSettings::scale_bar_image},
    {"show_errors", &RSettings::show_errors},
    {"log_errors", &RSettings::log_errors},
    {"abort_on_all_errors", &RSettings::abort_on_all_errors},
    {"uninitialised_are_zero", &RSettings::uninitialised_are_zero},
};

// Whole-number settings with the ranges the runner gives a meaning to; a value outside is
// refused at build time rather than left to misbehave when the game starts.
struct IntSetting {
    const char* name;
    int32_t RSettings::*member;
    int32_t low, high;
};
// Both bounds are inclusive. For example, outside_colour accepts any value from 0 to 0xFFFFFF, and
// loading_alpha from 0 to 255.
const IntSetting kIntSettings[] = {
    {"scale", &RSettings::scale, -1, 1000}, // percent; 0 fills the window, -1 keeps the ratio
    {"outside_colour", &RSettings::outside_colour, 0, 0xFFFFFF},
    {"colour_depth", &RSettings::colour_depth, 0, 2},
    {"resolution", &RSettings::resolution, 0, 6},
    {"frequency", &RSettings::frequency, 0, 5},
    {"priority", &RSettings::priority, 0, 2},
    {"loading_alpha", &RSettings::loading_alpha, 0, 255},
};

// Pictures are BMP files in the project folder, named relative to it.
const std::pair<const char*, std::vector<uint8_t> RSettings::*> kImageSettings[] = {
    {"bar_back_image", &RSettings::bar_back_image},
    {"bar_front_image", &RSettings::bar_front_image},
    {"loading_image", &RSettings::loading_image},
};

bool as_bool(const json& value, const std::string& field) {
    if (!value.is_boolean()) throw ProjectError{field, "must be true or false"};
    return value.get<bool>();
}

int32_t as_int(const json& value, const std::string& field) {
    if (!value.is_number_integer()) throw ProjectError{field, "must be an integer"};
    // Unsigned and signed JSON integers are tested apart. A large unsigned value read as int64_t
    // could come out negative and slip past the signed test, so it is compared as uint64_t against
    // INT32_MAX.
    if (value.is_number_unsigned()
            ? value.get<uint64_t>() > uint64_t(INT32_MAX)
            : value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX)
        throw ProjectError{field, "does not fit in 32 bits"};
    // Once the range test has passed, reading as int64_t and narrowing keeps the value unchanged.
    return int32_t(value.get<int64_t>());
}

const std::string& as_string(const json& value, const std::string& field) {
    if (!value.is_string()) throw ProjectError{field, "must be a string"};
    return value.get_ref<const std::string&>();
}

const json& as_object(const json& value, const std::string& field) {
    if (!value.is_object()) throw ProjectError{field, "must be an object"};
    return value;
}

const json& as_array(const json& value, const std::string& field) {
    if (!value.is_array()) throw ProjectError{field, "must be an array"};
    return value;
}

std::vector<uint8_t> read_bmp(const std::string& folder, const std::string& name,
                              const std::string& field) {
    auto bytes = read_file(folder + "/" + name);
    if (!bytes) throw ProjectError{field, "cannot read " + name};
    // Only the 14-byte BMP file header length and its "BM" signature are checked; the bytes are
    // then stored as read.
    if (bytes->size() < 14 || (*bytes)[0] != 'B' || (*bytes)[1] != 'M')
        throw ProjectError{field, name + " is not a BMP file"};
    return *bytes;
}

template <typename Table>
bool set_from(const Table& table, const std::string& key, auto&& convert, RSettings& settings) {
    // The first table entry whose name equals the key wins. convert runs only then, so a value of
    // the wrong type is reported only for keys that belong to this table.
    for (const auto& [name, member] : table)
        if (key == name) {
            settings.*member = convert();
            return true;
        }
    return false;
}

bool set_int_setting(const std::string& key, const json& value, const std::string& field,
                     RSettings& settings) {
    for (const IntSetting& setting : kIntSettings) {
        if (key != setting.name) continue;
        // The type is checked only once the key has matched, then the table's inclusive range. A
        // scale of 1001 is refused as "must be from -1 to 1000".
        const int32_t v = as_int(value, field);
        if (v < setting.low || v > setting.high)
            throw ProjectError{field, "must be from " + std::to_string(setting.low) + " to " +
                                          std::to_string(setting.high)};
        settings.*setting.member = v;
        return true;
    }
    return false;
}

void read_settings_object(const json& object, const std::string& folder, RSettings& settings) {
    // Named rather than a structured binding: lambdas below capture them, which not every
    // compiler in use allows for bindings yet.
    for (const auto& item : as_object(object, "settings").items()) {
        const std::string& key = item.key();
        const json& value = item.value();
        const std::string field = "settings." + key;
        // A key is tried as a flag, then as a ranged integer, then as an image. || stops at the
        // first table that knows the key, and a key that none of them knows is refused.
        if (set_from(
                kBoolSettings, key, [&] { return as_bool(value, field); }, settings) ||
            set_int_setting(key, value, field, settings) ||
            set_from(
                kImageSettings, key,
                [&] { return read_bmp(folder, as_string(value, field), field); }, settings))
            continue;
        throw ProjectError{field, "is not a setting"};
    }
}

void read_constants(const json& list, RSettings& settings) {
    size_t index = 0;
    // index numbers the entries for messages, so the third entry reports as constants[2].
    for (const json& entry : as_array(list, "constants")) {
        const std::string field = "constants[" + std::to_string(index++) + "]";
        as_object(entry, field);
        // Unknown keys are refused before the presence test, so a misspelt "name" is reported by
        // its own spelling.
        for (const auto& [key, value] : entry.items())
            if (key != "name" && key != "value")
                throw ProjectError{field + "." + key, "is not a field"};
        if (!entry.contains("name") || !entry.contains("value"))
            throw ProjectError{field, "needs a name and a value"};
        // Names and values go to two parallel vectors, pushed one after the other for each entry.
        // Names are not checked for duplicates.
        settings.constant_names.push_back(as_string(entry["name"], field + ".name"));
        settings.constant_values.push_back(as_string(entry["value"], field + ".value"));
    }
}

std::array<uint8_t, kGameIdentifierSize> read_identifier(const std::string& text) {
    CStream bytes;
    // The length is checked before decoding, at two hex digits per byte, so the decoded bytes fill
    // the array exactly.
    if (text.size() != 2 * kGameIdentifierSize)
        throw ProjectError{"identifier", "must be 32 hex digits"};
    try {
        // from_hex reports bad digits by throwing StreamError, which gets the same message as a
        // wrong length.
        bytes.from_hex(text);
    } catch (const StreamError&) {
        throw ProjectError{"identifier", "must be 32 hex digits"};
    }
    std::array<uint8_t, kGameIdentifierSize> identifier{};
    std::copy(bytes.bytes().begin(), bytes.bytes().end(), identifier.begin());
    return identifier;
}

std::array<uint8_t, kGameIdentifierSize> random_identifier() {
    std::random_device device;
    std::array<uint8_t, kGameIdentifierSize> identifier;
    // Each byte keeps the low 8 bits of one draw from random_device.
    for (uint8_t& b : identifier)
        b = uint8_t(device());
    return identifier;
}

// The game information's text from a file in the project folder. A damaged rich text would
// show only in part when the player opens the window, so it is refused here with what is wrong.
std::string read_game_information(const std::string& folder, const std::string& name,
                                  const std::string& field) {
    auto bytes = read_file(folder + "/" + name);
    if (!bytes) throw ProjectError{field, "cannot read " + name};
    std::string text(bytes->begin(), bytes->end());
    // Only the damage report of read_rich_text is used; the text returned is the file's bytes
    // unchanged.
    const std::string damage = read_rich_text(text).damage;
    if (!damage.empty()) throw ProjectError{field, name + ": " + damage};
    return text;
}

void read_game_json(const json& root, const std::string& folder, RGameProject& project) {
    bool has_identifier = false;
    // A key with no branch below is refused. game_id and debug_mode are type-checked but have no
    // range.
    for (const auto& [key, value] : as_object(root, "(top level)").items()) {
        if (key == "game_id")
            project.game_id = as_int(value, key);
        else if (key == "identifier") {
            project.identifier = read_identifier(as_string(value, key));
            has_identifier = true;
        } else if (key == "debug_mode")
            project.debug_mode = as_bool(value, key);
        else if (key == "settings")
            read_settings_object(value, folder, project.settings);
        else if (key == "constants")
            read_constants(value, project.settings);
        else if (key == "game_information")
            project.game_information = read_game_information(folder, as_string(value, key), key);
        else if (key == "room_order") {
            project.room_order.clear();
            for (const json& room : as_array(value, key)) {
                const std::string field =
                    key + "[" + std::to_string(project.room_order.size()) + "]";
                // A string entry keeps its name with -1 in room_order, and an integer keeps an
                // empty name, so the two vectors stay in step by index. ["start", 3] gives names
                // {"start", ""} and order {-1, 3}.
                const bool named = room.is_string();
                project.room_order_names.push_back(named ? room.get<std::string>() : "");
                project.room_order.push_back(named ? -1 : as_int(room, field));
            }
            // An empty array is refused, so a room_order that is present always names a first
            // room.
            if (project.room_order.empty()) throw ProjectError{key, "needs at least one room"};
        } else
            throw ProjectError{key, "is not a field"};
    }
    // The identifier is drawn only when the key is absent, so such a project gets a different one
    // on each read; write_project always stores it.
    if (!has_identifier) project.identifier = random_identifier();
}

} // namespace

bool read_project(const std::string& folder, RGameProject& project, std::string& error) {
    const std::string file = folder + "/game.json";
    // The project is reset first, so after a failure the caller holds defaults plus whatever was
    // read before the error, never an older project.
    project = RGameProject{};
    auto text = read_file(file);
    if (!text) {
        // When game.json can't be read, the message names the file if the folder exists, and
        // otherwise the folder itself.
        error = is_folder(folder)
                    ? file + ": " + unreadable_reason(file)
                    : "the project folder " + folder + " " + unreadable_reason(folder);
        return false;
    }
    json document;
    try {
        document = json::parse(text->begin(), text->end());
    } catch (const json::exception& e) { // bad syntax, or a number too large for a double
        error = file + ": " + project_files::json_syntax_error(e);
        return false;
    }
    try {
        read_game_json(document, folder, project);
        return true;
    } catch (const ProjectError& e) {
        error = file + ": " + e.field + ": " + e.what;
    }
    return false;
}

namespace {

json settings_json(const RSettings& settings, const std::string& folder) {
    json out = json::object();
    for (const auto& [name, member] : kBoolSettings)
        out[name] = settings.*member;
    for (const IntSetting& setting : kIntSettings)
        out[setting.name] = settings.*setting.member;
    for (const auto& [name, member] : kImageSettings) {
        const std::vector<uint8_t>& bmp = settings.*member;
        // Empty images are left out, so reading back leaves those members at their defaults. Each
        // other image is written as <setting>.bmp beside game.json.
        if (bmp.empty()) continue;
        const std::string file = std::string(name) + ".bmp";
        if (!write_file(folder + "/" + file, bmp)) throw ProjectError{name, "cannot write " + file};
        out[name] = file;
    }
    return out;
}

} // namespace

bool write_project(const std::string& folder, const RGameProject& project, std::string& error) {
    try {
        json root = json::object();
        root["game_id"] = project.game_id;
        CStream identifier(
            std::vector<uint8_t>(project.identifier.begin(), project.identifier.end()));
        root["identifier"] = identifier.to_hex();
        root["debug_mode"] = project.debug_mode;
        root["settings"] = settings_json(project.settings, folder);
        json constants = json::array();
        for (size_t i = 0; i < project.settings.constant_names.size(); ++i)
            constants.push_back({{"name", project.settings.constant_names[i]},
                                 {"value", project.settings.constant_values[i]}});
        root["constants"] = constants;
        // Only the numeric room_order is written; room_order_names is not written here.
        root["room_order"] = project.room_order;
        if (!project.game_information.empty()) {
            const std::string& text = project.game_information;
            const std::string file =
                text.starts_with("{\\rtf") ? "game_information.rtf" : "game_information.txt";
            if (!write_file(folder + "/" + file, std::vector<uint8_t>(text.begin(), text.end())))
                throw ProjectError{"game_information", "cannot write " + file};
            root["game_information"] = file;
        }
        // The image and information files are written before game.json, so if this dump or the
        // write below fails they stay in the folder.
        const std::string text = root.dump(2) + "\n";
        if (!write_file(folder + "/game.json", std::vector<uint8_t>(text.begin(), text.end())))
            throw ProjectError{"game.json", "cannot write the file"};
        return true;
    } catch (const ProjectError& e) {
        error = folder + ": " + e.field + ": " + e.what;
    } catch (const json::exception& e) { // a text that is not UTF-8 cannot go into JSON
        error = folder + "/game.json: " + e.what();
    }
    return false;
}
