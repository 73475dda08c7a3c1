/*
 * Reads path resources from PROJECT/paths into the runner's path list, writes that list to a
 * stream, and dumps it back as one JSON file per path. Reading clears the list and lets
 * read_resource_folder reserve slots. It then builds each path with path_from_file and stores it
 * at the file's slot. Dumping describes only the slots that hold a path.
 */
#include "tools/tamberlo/project_path.h"

#include "runner/resources/path.h"
#include "tools/tamberlo/project_names.h"
#include "tools/tamberlo/resource_files.h"

using nlohmann::json;
namespace fs = std::filesystem;
using namespace project_files;

namespace {

// Speed factor of a point given as [x, y].
constexpr double kDefaultPointSpeed = 100;

double point_number(const json& v) {
    // Any non-number inside a point gets the same message as a malformed point, so the user sees
    // the shape that is expected.
    if (!v.is_number()) throw FieldError{"points", "must be an array of [x, y] or [x, y, speed]"};
    return v.get<double>();
}

std::unique_ptr<CPath> path_from_file(const ResourceFile& file, std::string& name) {
    Fields f(file.fields);
    auto p = std::make_unique<CPath>();
    name = take_resource_name(f, file.stem);
    const int kind = f.take_int("kind", kPathStraight);
    if (kind != kPathStraight && kind != kPathSmooth)
        throw FieldError{"kind", "must be 0 (straight) or 1 (smooth)"};
    // The defaults for precision and closed come from a freshly made CPath, so an absent field
    // keeps what the class starts with.
    const int precision = f.take_int("precision", p->precision());
    if (precision < 0 || precision > kPathMaxPrecision)
        throw FieldError{"precision", "must be from 0 to " + std::to_string(kPathMaxPrecision)};
    p->set_kind(kind);
    p->set_precision(precision);
    p->set_closed(f.take_bool("closed", p->closed()));
    const json points = f.take("points");
    if (!points.is_null() && !points.is_array()) throw FieldError{"points", "must be an array"};
    // A missing points field gives a path with no points. [10, 20] adds a point at 10,20 with
    // speed 100.
    for (const json& point : points.is_null() ? json::array() : points) {
        if (!point.is_array() || point.size() < 2 || point.size() > 3)
            throw FieldError{"points", "must be an array of [x, y] or [x, y, speed]"};
        p->add_point(point_number(point[0]), point_number(point[1]),
                     point.size() == 3 ? point_number(point[2]) : kDefaultPointSpeed);
    }
    f.finish();
    return p;
}

} // namespace

bool read_paths(const fs::path& project, std::string& error) {
    path_list_clear();
    const auto reserve = [](int slots) {
        // Only the last slot, index slots - 1, is set, to an empty entry; for 5 slots that is
        // index 4. A count of zero or less reserves nothing.
        if (slots > 0) path_set(slots - 1, nullptr, {});
    };
    return read_resource_folder(project / "paths", error, reserve, [](const ResourceFile& file) {
        std::string name;
        auto path = path_from_file(file, name);
        path_set(file.index, std::move(path), std::move(name));
    });
}

void write_paths(CStream& out) {
    write_path_list(out);
}

bool dump_paths(const fs::path& project, std::string& error) {
    const fs::path folder = project / "paths";
    const auto describe = [&](int i, const std::string&, json& j) {
        const CPath* p = path_get(i);
        j["kind"] = p->kind();
        j["closed"] = p->closed();
        j["precision"] = p->precision();
        json points = json::array();
        // Each point is written as all three numbers, so reading it back never falls to the
        // default speed.
        for (int n = 0; n < p->point_count(); ++n) {
            const RPathPoint q = p->point(n);
            points.push_back({q.x, q.y, q.speed});
        }
        j["points"] = points;
        return true;
    };
    return dump_resource_folder(
        folder, path_count(), path_name, [&](int i) { return path_get(i) != nullptr; }, describe,
        error);
}
