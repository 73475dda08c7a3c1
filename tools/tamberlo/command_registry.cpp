// tamberlo registry: reads and sets values of the registry that games use, so that a player
// or a test can inspect what a game stored or set a preference (such as secure mode) without
// a game.
//
//   tamberlo registry get [--db FILE] KEY NAME
//   tamberlo registry set [--db FILE] [--text|--real|--integer] KEY NAME VALUE
//   tamberlo registry list [--db FILE] [KEY]
//
// KEY may start with a root (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT,
// HKEY_USERS); without one it lies under HKEY_CURRENT_USER.
#include "runner/platform/registry_store.h"
#include "tools/tamberlo/commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::RegistryKind;
using platform::RegistryRoot;
using platform::RegistryValue;

// The position of each name is its RegistryRoot value: split_root turns index i into
// RegistryRoot(i), and list prints kRootNames[int(root)].
constexpr const char* kRootNames[] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                      "HKEY_CLASSES_ROOT", "HKEY_USERS"};

// Settings gathered from the command line: the database defaults to the platform's registry file,
// the kind to text, and words keeps every non-option argument in order (KEY, NAME, VALUE).
struct Options {
    std::string database = platform::default_registry_path();
    RegistryKind kind = RegistryKind::text;
    std::vector<std::string> words;
};

struct RootAndKey {
    RegistryRoot root = RegistryRoot::current_user;
    std::string key;
};

// A root matches case-insensitively only when the name is followed by the end or a backslash, so
// "HKEY_USERSX" stays a plain key. For example, "hkey_users\Game" gives the users root and key
// "Game", and "HKEY_USERS" alone gives an empty key because min(10, 11) cuts at the end. A key
// with no root goes under current_user unchanged.
RootAndKey split_root(const std::string& text) {
    const std::string key = platform::normalise_registry_key(text);
    for (int i = 0; i < 4; ++i) {
        const std::string name = kRootNames[i];
        if (strncasecmp(key.c_str(), name.c_str(), name.size()) == 0 &&
            (key.size() == name.size() || key[name.size()] == '\\'))
            return {RegistryRoot(i), key.substr(std::min(key.size(), name.size() + 1))};
    }
    return {RegistryRoot::current_user, key};
}

// Options may appear anywhere among the words, and a later kind flag overrides an earlier one. A
// --db with nothing after it, or any other word starting with "--", makes the parse fail.
bool parse(CommandArgs args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string a = args[i];
        if (a == "--db" && i + 1 < args.size())
            o.database = args[++i];
        else if (a == "--text")
            o.kind = RegistryKind::text;
        else if (a == "--real")
            o.kind = RegistryKind::real;
        else if (a == "--integer")
            o.kind = RegistryKind::integer;
        else if (a.rfind("--", 0) == 0)
            return false;
        else
            o.words.push_back(a);
    }
    return true;
}

// %.17g gives enough digits to read the same double back, so 42 prints as "42" and 0.1 as
// "0.10000000000000001".
std::string value_text(const RegistryValue& v) {
    if (v.kind == RegistryKind::text) return v.text;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v.number);
    return buffer;
}

const char* kind_name(RegistryKind kind) {
    return kind == RegistryKind::text ? "text" : kind == RegistryKind::real ? "real" : "integer";
}

// A number must use up the whole text: "12abc" fails, and so does "1.5" with --integer, since
// strtol stops at the dot. Empty text is rejected on its own, because strtod leaves end at the
// terminator.
bool parse_value(const Options& o, const std::string& text, RegistryValue& v) {
    v.kind = o.kind;
    if (o.kind == RegistryKind::text) {
        v.text = text;
        return true;
    }
    char* end = nullptr;
    v.number = o.kind == RegistryKind::real ? std::strtod(text.c_str(), &end)
                                            : double(std::strtol(text.c_str(), &end, 10));
    return !text.empty() && *end == '\0';
}

int registry_usage() {
    std::fputs("usage: tamberlo registry get [--db FILE] KEY NAME\n"
               "       tamberlo registry set [--db FILE] [--text|--real|--integer] KEY NAME VALUE\n"
               "       tamberlo registry list [--db FILE] [KEY]\n",
               stderr);
    return 2;
}

// Each verb is accepted only with its exact word count. Anything else prints the usage and returns
// 2.
int run(platform::RegistryStore& store, const std::string& verb, const Options& o) {
    const auto& w = o.words;
    // With no words, list starts from the root of current_user with an empty key.
    const RootAndKey where = split_root(w.empty() ? std::string() : w[0]);
    if (verb == "get" && w.size() == 2) {
        const auto v = store.get(where.root, where.key, w[1]);
        if (!v) {
            std::fprintf(stderr, "tamberlo: no value %s in %s\n", w[1].c_str(), w[0].c_str());
            return 1;
        }
        std::printf("%s\n", value_text(*v).c_str());
        return 0;
    }
    if (verb == "set" && w.size() == 3) {
        RegistryValue v;
        if (!parse_value(o, w[2], v)) {
            std::fprintf(stderr, "tamberlo: not a number: %s\n", w[2].c_str());
            return 1;
        }
        if (store.set(where.root, where.key, w[1], v)) return 0;
        std::fputs("tamberlo: the registry refused the write\n", stderr);
        return 1;
    }
    if (verb == "list" && w.size() <= 1) {
        for (const auto& e : store.list(where.root, where.key))
            std::printf("%s\\%s\t%s\t%s\t%s\n", kRootNames[int(where.root)], e.key.c_str(),
                        e.name.c_str(), kind_name(e.value.kind), value_text(e.value).c_str());
        return 0;
    }
    return registry_usage();
}

} // namespace

// args[0] is the verb and the rest are parsed as options and words. The store is opened before run
// checks the verb, so an unknown verb still needs a database that opens.
int command_registry(CommandArgs args) {
    Options o;
    if (args.empty() || !parse(args.subspan(1), o)) return registry_usage();
    std::string error;
    auto store = platform::RegistryStore::open(o.database, &error);
    if (!store) {
        std::fprintf(stderr, "tamberlo: cannot open the registry %s: %s\n", o.database.c_str(),
                     error.c_str());
        return 1;
    }
    return run(*store, args[0], o);
}
