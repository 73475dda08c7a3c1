#pragma once
// Helpers for tests that call built-in functions straight through the registry, so they do not
// need the compiler, and that watch what the error routines report.
#include "runner/platform/ui.h"
#include "runner/script/builtins_math.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/script_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Registers the math table once per process, whoever else registers it too.
inline void ensure_math_functions() {
    if (function_index("string_count") < 0) register_math_functions();
}

// Calls a built-in by name with the given arguments, as compiled code would.
inline RValue call_builtin(const char* name, const std::vector<RValue>& args) {
    int index = function_index(name);
    EXPECT_GE(index, 0) << name;
    if (index < 0) return RValue();
    const RFunctionEntry& entry = function_entry(index);
    if (entry.argument_count != kAnyArgumentCount) {
        EXPECT_EQ(entry.argument_count, static_cast<int>(args.size())) << name;
    }
    RValue argv[kMaxArguments];
    int argc = 0;
    for (const RValue& a : args)
        argv[argc++] = a;
    RValue result;
    entry.handler(nullptr, nullptr, argc, result, argv);
    return result;
}

// A form backend that records what it was asked and answers as told.
class RecordingUI final : public platform::UI {
  public:
    struct Form {
        std::string text;
        bool fatal;
    };
    std::vector<std::string> messages;
    std::vector<Form> forms;
    platform::ErrorChoice answer = platform::ErrorChoice::ignore;

    void message(std::string_view text) override { messages.emplace_back(text); }
    platform::ErrorChoice error_form(std::string_view text, bool fatal) override {
        forms.push_back({std::string(text), fatal});
        return answer;
    }
};

// Installs a RecordingUI over a fresh script state; restores the defaults afterwards.
class ErrorWatch : public ::testing::Test {
  protected:
    RecordingUI* ui = nullptr;

    void SetUp() override {
        auto backend = std::make_unique<RecordingUI>();
        ui = backend.get();
        platform::set_ui(std::move(backend));
        script_state().reset();
    }
    void TearDown() override {
        platform::set_ui(nullptr);
        script_state().reset();
    }
};
