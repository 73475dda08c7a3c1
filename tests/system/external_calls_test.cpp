// Outside calls from game code against the test library: every argument count, mixed kinds,
// both result kinds, the refusals with their messages, freed libraries and the name lookup.
#include "runner/resources/included_files.h"
#include "runner/system/external_calls.h"
#include "runner/system/system_state.h"
#include "tests/script/core_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace core_test;

const std::string kLibrary = EXTERNAL_TEST_LIBRARY;
// The same file as games name it: ".dll" stands for the ".so" of the same base name.
const std::string kLibraryAsDll = kLibrary.substr(0, kLibrary.size() - 3) + ".dll";

class ExternalCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_world();
        system_state().reset();
        set_included_files_secure_mode(false);
    }
    void TearDown() override {
        system_state().reset();
        set_included_files_secure_mode(false);
    }
    // Runs code with `lib` set to the library's name as a game writes it.
    RunResult run_with_library(const std::string& code) {
        return run("lib = \"" + kLibraryAsDll + "\";\n" + code);
    }
    double call_count() {
        RunResult r =
            run_with_library("f = external_define(lib, \"call_count\", dll_cdecl, ty_real, "
                             "0); return external_call(f);");
        return r.result.real();
    }
};

// sumN(1, 2, ..., N) = 1*1 + 2*2 + ... + N*N.
double weighted(int n) {
    double total = 0;
    for (int k = 1; k <= n; ++k)
        total += double(k) * k;
    return total;
}

// Through the table itself: game code reaches at most 11 argument types in external_define
// and 15 values in external_call, since a call in the language takes at most 16 values.
TEST_F(ExternalCalls, EveryArgumentCountFromZeroToSixteen) {
    std::vector<platform::OutsideKind> kinds;
    const int zero =
        external_define(kLibraryAsDll, "answer", 0, platform::OutsideKind::real, kinds);
    RValue result;
    external_call(zero, 0, nullptr, result);
    EXPECT_EQ(result.real(), 42);
    std::vector<RValue> values;
    for (int n = 1; n <= kMaxExternalArguments; ++n) {
        kinds.push_back(platform::OutsideKind::real);
        values.emplace_back(double(n));
        const int id = external_define(kLibraryAsDll, "sum" + std::to_string(n), n % 2,
                                       platform::OutsideKind::real, kinds);
        ASSERT_GE(id, 0) << n;
        external_call(id, n, values.data(), result);
        EXPECT_EQ(result.real(), weighted(n)) << n << " arguments";
    }
    // The longest definition that game code can write.
    RunResult r = run_with_library(
        "f = external_define(lib, \"sum11\", dll_cdecl, ty_real, 11, ty_real, ty_real, ty_real, "
        "ty_real, ty_real, ty_real, ty_real, ty_real, ty_real, ty_real, ty_real);"
        "return external_call(f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.result.real(), weighted(11));
}

TEST_F(ExternalCalls, FixedSizeVariantsMatchTheGeneralForm) {
    struct Case {
        const char* code;
        double expected;
    };
    const Case cases[] = {
        {"f = external_define0(lib, \"answer\", ty_real); return external_call0(f);", 42},
        {"f = external_define2(lib, \"add\", ty_real, ty_real, ty_real);"
         "return external_call2(f, 1.5, 2.25);",
         3.75},
        {"f = external_define4(lib, \"mixed\", ty_string, ty_real, ty_string, ty_real, ty_real);"
         "return external_call4(f, \"abc\", 4, \"hi\", 7);",
         3000 + 400 + 20 + 7},
        {"f = external_define8(lib, \"sum8\", ty_real);"
         "return external_call8(f, 1, 2, 3, 4, 5, 6, 7, 8);",
         weighted(8)},
        {"f = external_define5(lib, \"sum5\", ty_real); return external_call(f, 1, 2, 3, 4, 5);",
         weighted(5)},
    };
    for (const Case& c : cases) {
        RunResult r = run_with_library(c.code);
        ASSERT_TRUE(r.ok) << c.code << ": " << r.error;
        EXPECT_EQ(r.result.real(), c.expected) << c.code;
    }
}

TEST_F(ExternalCalls, StringArgumentsAndResults) {
    // A string parameter reads the value's text and a real parameter its real, whatever the
    // value's kind: a real given for a text passes "".
    RunResult r = run_with_library(
        "g = external_define(lib, \"greet\", dll_stdcall, ty_string, 1, ty_string);"
        "a = external_call(g, \"ann\"); b = external_call(g, \"bob\");"
        "l = external_define(lib, \"text_length\", dll_cdecl, ty_real, 1, ty_string);"
        "j = external_define(lib, \"join\", dll_cdecl, ty_string, 3, ty_real, ty_string, "
        "ty_string);"
        "n = external_define(lib, \"no_text\", dll_cdecl, ty_string, 0);"
        "return a + \"|\" + b + \"|\" + string(external_call(l, 5)) + \"|\" +"
        "  external_call(j, 2.5, \"x\", \"y\") + \"|\" + external_call(n);");
    ASSERT_TRUE(r.ok) << r.error;
    // The library reuses one buffer: a is kept only because results are copied at once.
    EXPECT_EQ(r.result.str(), "hello ann|hello bob|0|2.5:x+y|");
}

TEST_F(ExternalCalls, RefusedDefinitionsReportAndGiveMinusOne) {
    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"return external_define(lib, \"sum5\", dll_cdecl, ty_real, 5, ty_real, ty_real, ty_real,"
         " ty_real, ty_string);",
         "DLL functions with more than 4 arguments cannot have string arguments"},
        {"return external_define(lib, \"add\", dll_cdecl, ty_real, 2, ty_real);",
         "Wrong number of arguments to external_define()"},
        {"return external_define(lib, \"add\", dll_cdecl, ty_real);",
         "Wrong number of arguments to external_define()"},
        {"return external_define(lib, \"no_such_function\", dll_cdecl, ty_real, 0);",
         "Error defining an external function."},
        {"return external_define(\"no_such_library.dll\", \"f\", dll_cdecl, ty_real, 0);",
         "Error defining an external function."},
    };
    for (const Case& c : cases) {
        error_last().clear();
        RunResult r = run_with_library(c.code);
        ASSERT_TRUE(r.ok) << c.code << ": " << r.error;
        EXPECT_EQ(r.result.real(), -1) << c.code;
        EXPECT_NE(error_last().find(c.message), std::string::npos)
            << c.code << ": " << error_last();
    }
}

TEST_F(ExternalCalls, WrongCountOrUnknownIdCallsNothing) {
    // The library stays loaded across tests, so its count is compared, not taken as zero.
    const double calls_before = call_count();
    RunResult r = run_with_library(
        "f = external_define(lib, \"add\", dll_cdecl, ty_real, 2, ty_real, ty_real);"
        "return string(external_call(f, 1)) + string(external_call(f + 100, 1, 2)) +"
        "string(external_call(-1, 1, 2)) + string(external_call(f, 1, 2, 3));");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.result.str(), "0000");
    EXPECT_EQ(call_count(), calls_before);
}

TEST_F(ExternalCalls, FreedLibraryGivesZeroUntilDefinedAgain) {
    RunResult r = run_with_library(
        "a = external_define(lib, \"add\", dll_cdecl, ty_real, 2, ty_real, ty_real);"
        "b = external_define(lib, \"add\", dll_cdecl, ty_real, 2, ty_real, ty_real);"
        "before = string(external_call(a, 1, 2)) + string(external_call(b, 3, 4));"
        "external_free(string_upper(lib));"
        "after = string(external_call(a, 1, 2)) + string(external_call(b, 3, 4));"
        "c = external_define(lib, \"add\", dll_cdecl, ty_real, 2, ty_real, ty_real);"
        "return before + \"|\" + after + \"|\" + string(external_call(c, 5, 6)) + \"|\" + "
        "string(a != b);");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.result.str(), "37|00|11|1");
}

TEST_F(ExternalCalls, SecureModeRefusesEveryFunction) {
    set_included_files_secure_mode(true);
    for (const char* code : {"return external_define(lib, \"answer\", 0, 0, 0);",
                             "return external_define0(lib, \"answer\", 0);",
                             "external_free(lib); return 7;", "return external_call(0);"}) {
        error_last().clear();
        RunResult r = run_with_library(code);
        ASSERT_TRUE(r.ok) << code << ": " << r.error;
        EXPECT_NE(error_last().find("In secure mode you cannot use DLLs"), std::string::npos)
            << code;
    }
    EXPECT_TRUE(system_state().external_functions.empty());
    EXPECT_TRUE(system_state().loaded_libraries.empty());
}

TEST_F(ExternalCalls, AThousandDefinitionsShareOneLoad) {
    RunResult r = run_with_library(
        "for (i = 0; i < 1000; i += 1) last = external_define(lib, \"add\", dll_cdecl, ty_real, "
        "2, ty_real, ty_real);"
        "return external_call(last, 20, 22) + last;");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.result.real(), 42 + 999);
    EXPECT_EQ(system_state().loaded_libraries.size(), 1u);
}

// A bare name is found beside the game, in the working folder, then on the library path.
TEST(ExternalLibraryLookup, CandidatesInOrder) {
    const auto files = library_candidates("sub\\Plug.DLL");
    ASSERT_GE(files.size(), 3u);
    EXPECT_EQ(files[files.size() - 3], "./sub/Plug.DLL");
    EXPECT_EQ(files[files.size() - 2], "./sub/Plug.so");
    EXPECT_EQ(files.back(), "./sub/libPlug.so");
    const auto bare = library_candidates("plug.dll");
    ASSERT_GE(bare.size(), 2u);
    // the library path search: both shared-library forms, never the ".dll" name itself
    EXPECT_EQ(std::vector<std::string>(bare.end() - 2, bare.end()),
              (std::vector<std::string>{"plug.so", "libplug.so"}));
    EXPECT_EQ(library_candidates("/opt/x.dll"),
              (std::vector<std::string>{"/opt/x.dll", "/opt/x.so", "/opt/libx.so"}));
    EXPECT_EQ(library_candidates("plug.so").back(), "plug.so");
    EXPECT_TRUE(library_candidates("").empty());
}

TEST_F(ExternalCalls, DllNameFoundInTheWorkingFolder) {
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(kLibrary).parent_path());
    RunResult r = run("f = external_define(\"EXTERNAL_TEST_LIBRARY.dll\", \"answer\", 0, 0, 0);"
                      "g = external_define(\"external_test_library.dll\", \"answer\", 0, 0, 0);"
                      "return string(f) + string(external_call(g));");
    std::filesystem::current_path(saved);
    ASSERT_TRUE(r.ok) << r.error;
    // The file system tells case apart: only the name spelt as the file is found.
    EXPECT_EQ(r.result.str(), "-142");
}

} // namespace
