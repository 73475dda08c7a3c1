#pragma once
// Runs code text through the compiler and the executor and collects what it printed.
#include "runner/builtins.h"
#include "runner/runtime/instance_lists.h"
#include "runner/script/argument_variables.h"
#include "runner/script/builtins_language.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/executor.h"
#include "runner/script/function_registry.h"
#include "runner/script/instance.h"
#include "runner/script/script_state.h"
#include "runner/script/variables.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace core_test {

inline std::vector<std::string>& printed() {
    static std::vector<std::string> lines;
    return lines;
}

// Scripts known to the compiler in these tests, by slot.
struct TestScripts {
    std::vector<std::string> names;
    std::vector<std::unique_ptr<CCode>> codes;
};
inline TestScripts& test_scripts() {
    static TestScripts s;
    return s;
}

inline void install_once() {
    static bool done = false;
    if (done) return;
    done = true;
    register_builtins();
    set_debug_message_hook([](std::string_view t) { printed().emplace_back(t); });
    RScriptHooks hooks;
    hooks.find = [](std::string_view name) {
        const auto& n = test_scripts().names;
        for (size_t i = 0; i < n.size(); ++i)
            if (n[i] == name) return static_cast<int>(i);
        return -1;
    };
    hooks.code = [](int i) -> CCode* {
        auto& c = test_scripts().codes;
        return i >= 0 && static_cast<size_t>(i) < c.size() ? c[static_cast<size_t>(i)].get()
                                                           : nullptr;
    };
    hooks.name = [](int i) { return test_scripts().names[static_cast<size_t>(i)]; };
    set_script_hooks(hooks);
}

// Defines scripts (all names first, so they may call each other), then compiles them.
inline bool define_scripts(const std::map<std::string, std::string>& scripts) {
    TestScripts& s = test_scripts();
    s.names.clear();
    s.codes.clear();
    for (const auto& [name, text] : scripts) {
        s.names.push_back(name);
        s.codes.push_back(std::make_unique<CCode>(text, false));
    }
    for (auto& c : s.codes)
        if (!c->compile()) return false;
    return true;
}

struct RunResult {
    bool compiled = false;
    bool ok = false;
    std::string output; // printed lines joined by '|'
    std::string error;  // the located message
    RValue result;
};

// A fresh game: no globals, no instances, errors recorded without a form.
inline void reset_world() {
    install_once();
    script_state().reset();
    error_settings() = RErrorSettings{false, false, false};
    test_scripts() = TestScripts();
    instance_lists_clear();
    set_object_tree({});
    printed().clear();
}

inline RunResult run(const std::string& text, CInstance* self = nullptr) {
    RunResult r;
    CCode code(text, false);
    r.compiled = code.compile();
    if (r.compiled) {
        CInstance temporary;
        CInstance* s = self ? self : &temporary;
        r.ok = execute_code(s, s, code, r.result);
    }
    if (!r.ok) r.error = compile_error_message();
    for (const std::string& line : printed())
        r.output += (r.output.empty() ? "" : "|") + line;
    printed().clear();
    return r;
}

// The message after the located prefix ("... at position N: message").
inline std::string message_of(const std::string& located) {
    size_t p = located.find(": ", located.rfind("position "));
    return p == std::string::npos ? located : located.substr(p + 2);
}

} // namespace core_test
