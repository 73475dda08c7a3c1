#pragma once
// Runs code of the scripting language against the resource lists: the built-in functions with
// the path, script, time line and font tables, the script hooks, and errors recorded quietly.
#include "runner/builtins.h"
#include "runner/resources/font.h"
#include "runner/resources/path.h"
#include "runner/resources/resource_kinds.h"
#include "runner/resources/resources_state.h"
#include "runner/resources/script_resource.h"
#include "runner/resources/time_line.h"
#include "runner/script/argument_variables.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/executor.h"
#include "runner/script/function_registry.h"
#include "runner/script/instance.h"

#include <gtest/gtest.h>

#include <string>

namespace resource_test {

// Registers every table once per process, whoever else registers them too.
inline void install_functions() {
    if (function_index("string") < 0) register_builtins();
    if (function_index("path_exists") < 0) register_path_functions();
    if (function_index("script_exists") < 0) register_script_functions();
    if (function_index("timeline_exists") < 0) register_timeline_functions();
    if (function_index("font_exists") < 0) register_font_functions();
    install_resource_loaders();
}

// Every resource list empty, no errors, errors recorded without a form.
class CodeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        install_functions();
        resources_state().reset();
        reset_error_state();
        error_settings() = RErrorSettings{false, false, false};
        event_context() = REventContext{};
        for (int i = 0; i < 16; ++i)
            script_arguments()[i] = RValue();
    }
    void TearDown() override {
        error_settings() = RErrorSettings{};
        reset_error_state();
    }

    // Runs a program; false (with the message in error) when it does not compile or fails.
    bool run(const std::string& text) {
        CCode code(text, false);
        RValue result;
        CInstance self;
        const bool ok = code.compile() && execute_code(&self, &self, code, result);
        error = ok ? std::string() : compile_error_message();
        return ok;
    }
    // The value of an expression; the string "FAILED" when it does not run.
    RValue eval(const std::string& text) {
        CCode code(text, true);
        RValue result;
        CInstance self;
        if (!code.compile() || !execute_code(&self, &self, code, result)) {
            error = compile_error_message();
            return RValue("FAILED");
        }
        return result;
    }
    double real(const std::string& text) { return eval(text).real(); }
    std::string str(const std::string& text) { return eval(text).str(); }
    // The message of the last action error (the text after the located heading), "" when none.
    std::string last_action_error() const {
        const std::string& last = error_last();
        const size_t p = last.rfind("\r\n\r\n");
        return p == std::string::npos ? last : last.substr(p + 4);
    }

    std::string error;
};

} // namespace resource_test
