/*
 * Reads time lines from a project's time_lines folder into the time line list and writes that list
 * back out as one JSON file per slot. read_timelines clears the list, reserves every slot up to
 * the last one, then builds each CTimeLine from its file's moments and their code actions.
 * dump_timelines turns each existing time line back into moments and fails if any action is not a
 * plain code action. write_timelines streams the list as it stands.
 */
#include "tools/tamberlo/project_time_line.h"

#include "runner/loading/stream.h"
#include "runner/resources/time_line.h"
#include "tools/tamberlo/project_names.h"
#include "tools/tamberlo/project_object.h"
#include "tools/tamberlo/resource_files.h"

using nlohmann::json;
namespace fs = std::filesystem;
using namespace project_files;
using namespace project_ref;

namespace {

// Takes the name, then each moment in order. A step seen before is rejected, so steps are unique
// within a time line. Each action becomes a code action from take_code's text, and finish then
// rejects any field left untaken in the top object.
std::unique_ptr<CTimeLine> timeline_from_file(const ResourceFile& file, std::string& name) {
    Fields f(file.fields);
    auto t = std::make_unique<CTimeLine>();
    name = take_resource_name(f, file.stem);
    take_array(f, "moments", [&](Fields& moment, size_t) {
        const int step = moment.take_int("step", 0);
        if (t->position_of_step(step) >= 0) throw FieldError{"step", "the moment is given twice"};
        CEvent& event = *t->moment_event(t->add_moment(step));
        take_array(moment, "actions", [&](Fields& action, size_t) {
            event.actions.push_back(CAction::code_action(take_code(action, file.path)));
        });
    });
    f.finish();
    return t;
}

// The text of a code action exactly as the project format makes it, else null: its record
// must be the one of the code action with that text.
const std::string* code_of(const CAction& a) {
    // Compares the action's serialized bytes with those of a fresh code action built from its
    // single argument text. Any difference that write records makes the bytes differ, and such an
    // action has no {"code": ...} form.
    if (a.m_argument_texts.size() != 1) return nullptr;
    CStream mine, plain;
    a.write(mine);
    CAction::code_action(a.m_argument_texts[0]).write(plain);
    return mine.bytes() == plain.bytes() ? &a.m_argument_texts[0] : nullptr;
}

} // namespace

bool read_timelines(const fs::path& project, std::string& error) {
    timeline_list_clear();
    // Setting slot slots - 1 to empty gives the list room for every slot, including empty ones at
    // the end from slots.txt. With zero slots nothing is set.
    const auto reserve = [](int slots) {
        if (slots > 0) timeline_set(slots - 1, nullptr, {});
    };
    return read_resource_folder(project / "time_lines", error, reserve,
                                [](const ResourceFile& file) {
                                    std::string name;
                                    auto timeline = timeline_from_file(file, name);
                                    timeline_set(file.index, std::move(timeline), std::move(name));
                                });
}

void write_timelines(CStream& out) {
    write_timeline_list(out);
}

bool dump_timelines(const fs::path& project, std::string& error) {
    const fs::path folder = project / "time_lines";
    // Fills one file's JSON with the moments in list order, each with its step. The first action
    // that is not code stops the whole dump, with the time line's name and step in error.
    const auto describe = [&](int i, const std::string&, json& j) {
        CTimeLine* t = timeline_get(i);
        json moments = json::array();
        for (int m = 0; m < t->moment_count(); ++m) {
            json actions = json::array();
            for (const CAction& a : t->moment_event(m)->actions) {
                const std::string* code = code_of(a);
                if (!code) {
                    error = "time line " + timeline_name(i) + ": the moment at step " +
                            std::to_string(t->moment_step(m)) + " holds an action other than code";
                    return false;
                }
                actions.push_back({{"code", *code}});
            }
            moments.push_back({{"step", t->moment_step(m)}, {"actions", actions}});
        }
        j["moments"] = moments;
        return true;
    };
    // Slots without a time line are skipped; the index written into each file keeps the gaps.
    return dump_resource_folder(
        folder, timeline_count(), timeline_name, [&](int i) { return timeline_get(i) != nullptr; },
        describe, error);
}
