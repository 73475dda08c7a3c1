#pragma once
// Calls the files-and-system built-ins through the function registry, as compiled game code
// does, each test in a fresh temporary working folder with a registry database of its own.
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/value.h"
#include "runner/system/builtins_files.h"
#include "runner/system/system_state.h"
#include "tests/builtin_call.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using SysArgs = BuiltinArgs;

inline RValue sys(const char* name, SysArgs args = {}) {
    return call_builtin(name, args);
}
inline double sysr(const char* name, SysArgs args = {}) {
    return sys(name, args).real();
}
inline std::string syss(const char* name, SysArgs args = {}) {
    return sys(name, args).str();
}

class SystemTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    std::filesystem::path old_dir;

    void SetUp() override {
        if (function_index("file_bin_open") < 0) register_system_functions();
        char pattern[] = "/tmp/system_test_XXXXXX";
        dir = mkdtemp(pattern);
        old_dir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        SystemState& s = system_state();
        s.reset();
        s.registry.reset();
        s.registry_failed = false;
        s.secure_mode = false;
        error_settings().show_errors = false;
        reset_error_state();
    }
    void TearDown() override {
        SystemState& s = system_state();
        s.reset();
        s.registry.reset();
        s.secure_mode = false;
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }
    // True when an error with exactly this message ending was reported since the last call.
    static bool took_error(const std::string& message) {
        const std::string& last = error_last();
        const bool hit = error_occurred() && last.size() >= message.size() &&
                         last.compare(last.size() - message.size(), message.size(), message) == 0;
        reset_error_state();
        return hit;
    }
    static bool no_error() { return !error_occurred(); }

    void write_file(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string read_file(const std::string& name) {
        std::stringstream text;
        text << std::ifstream(dir / name, std::ios::binary).rdbuf();
        return text.str();
    }
};

// The suite carries the folder's name, so that `ctest -R system` selects these tests.
using system_files = SystemTest;
