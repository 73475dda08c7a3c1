#include "tools/tamberlo/Project_Kinds.h"

// Each kind adds its header here.

const std::vector<RProjectKind>& project_kinds()
{
    // One line per kind, in load order:
    //   {LoadStep::<kind>s, "<kind>s", read_<kind>s, write_<kind>s, dump_<kind>s},
    static const std::vector<RProjectKind> kinds = {
    };
    return kinds;
}

const RProjectKind* project_kind(LoadStep step)
{
    for (const RProjectKind& kind : project_kinds())
        if (kind.step == step) return &kind;
    return nullptr;
}

bool read_project_resources(const std::filesystem::path& project, std::string& error)
{
    for (const RProjectKind& kind : project_kinds())
        if (!kind.read(project, error)) return false;
    return true;
}

bool dump_project_resources(const std::filesystem::path& project, std::string& error)
{
    for (const RProjectKind& kind : project_kinds())
        if (!kind.dump(project, error)) return false;
    return true;
}
