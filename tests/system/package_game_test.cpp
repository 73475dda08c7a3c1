// Extension packages end to end: a project with a package (an outside library, a script file
// with sections, a constant, initialisation and finalisation functions) built by tamberlo and
// played headless by the runner; and the package surviving build, dump and build byte for byte.
#include "tests/games/game_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace game_run;

// Path of the built test library, supplied by the build; write_project copies it into the project
// as probe.so.
const std::string kLibrary = EXTERNAL_TEST_LIBRARY;

// Makes any missing parent folders first, and writes in binary so the CRLF line ends in the script
// text stay as given.
void write_text(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The script file: lines before the first section are ignored; line feeds are dropped.
const char* const kScriptFile = "ignored line\r\n"
                                "#define pkg_init\r\n"
                                "show_debug_message(\"init\");\r\n"
                                "#define   pkg_twice  \r\n"
                                "return argument0 * 2;\r\n"
                                "#define pkg_final\r\n"
                                "show_debug_message(\"final\");\r\n";

// The probe package has a library file with a name that has a parent part, a script file with init
// and final functions, a constant and a function with no section, and a kind 3 file with no data;
// the second package defines pkg_twice again.
const char* const kPackages = R"([
 {"name": "probe", "folder": "probe_folder", "files": [
  {"name": "..\\probe.dll", "kind": 1, "data": "probe.so", "functions": [
   {"name": " pkg_add ", "external_name": "add", "id": 0, "argument_count": 2},
   {"name": "pkg_greet", "external_name": "greet", "id": 1, "argument_count": 1,
    "argument_types": [1], "result_type": 1},
   {"name": "pkg_six", "external_name": "sum6", "id": 2, "argument_count": 6,
    "argument_types": [1, 1, 1, 1, 1, 1], "result_type": 0}
  ]},
  {"name": "probe.tbs", "kind": 2, "data": "probe.tbs", "init": "pkg_init", "final": "pkg_final",
   "functions": [
    {"name": "pkg_init", "id": 3},
    {"name": "pkg_final", "id": 4},
    {"name": "pkg_twice", "id": 5, "argument_count": 1},
    {"name": "pkg_nothing", "external_name": "no_section", "id": 6}
   ],
   "constants": [{"name": "PKG_CONST", "value": "6 * 7"}]},
  {"name": "readme.txt", "kind": 3}
 ]},
 {"name": "second", "folder": "other", "files": [
  {"name": "twice.tbs", "kind": 2, "data": "probe.tbs", "functions": [
   {"name": "pkg_twice", "id": 7, "argument_count": 1}]}
 ]}
])";

// The expected output traced: pkg_add(2,3)=5, greet gives "hello ann", PKG_CONST is 6*7=42, sum6
// gives 1*1+2*2+...+6*6=91, pkg_twice(21)=42 and pkg_nothing gives 0.
const char* const kProbeCreate =
    "show_debug_message(string(pkg_add(2, 3)) + \" \" + pkg_greet(\"ann\") + \" \" + "
    "string(PKG_CONST) + \" \" + string(pkg_six(1, 2, 3, 4, 5, 6)) + \" \" + "
    "string(pkg_twice(21)) + \" \" + string(pkg_nothing()));";

// Writes a one-room project with a single obj_probe instance, whose create event prints the probe
// line.
void write_project(const fs::path& project) {
    write_text(
        project / "game.json",
        R"({"game_id": 77, "identifier": "00112233445566778899AABBCCDDEEFF", "settings": {"show_loading_bar": false},
        "room_order": [0]})");
    write_text(project / "rooms/rm.json",
               R"({"index": 0, "instances": [{"object": "obj_probe", "x": 0, "y": 0}]})");
    nlohmann::json probe = {
        {"events", {{{"kind", "create"}, {"actions", {{{"code", kProbeCreate}}}}}}}};
    write_text(project / "objects/obj_probe.json", probe.dump());
    write_text(project / "packages/packages.json", kPackages);
    write_text(project / "packages/probe.tbs", kScriptFile);
    fs::copy_file(kLibrary, project / "packages/probe.so");
}

// Runs a command through the shell and returns std::system's raw status, which is 0 on success.
int shell(const std::string& command) {
    return std::system(command.c_str());
}

TEST(PackageGame, FunctionsConstantsAndInitFinalOrder) {
    TempDir dir;
    write_project(dir.path / "project");
    // Three frames are enough: init prints before the create event's line, and final prints when
    // the game ends.
    const GameRun r = run_project(dir, (dir.path / "project").string(), "--frames 3");
    EXPECT_EQ(r.status, 0) << r.output;
    // Types of a 6-argument function are forced to real; the section-less function does
    // nothing; the first package's pkg_twice wins.
    EXPECT_EQ(r.log, "init\n5 hello ann 42 91 42 0\nfinal\n") << r.output;
}

// Loading a saved game replaces the game's state but not the packages: their functions keep
// their ids and bindings, and neither the initialisation nor the finalisation runs again.
TEST(PackageGame, FunctionsWorkAfterASavedGameIsLoaded) {
    TempDir dir;
    write_project(dir.path / "project");
    // The first step saves, calls pkg_add, then loads; the save captured saved as 1, so the next
    // step takes the other branch and checks 4+5=9 and 8*2=16.
    const char* const step = "if (!saved) {"
                             "  saved = 1; game_save(\"package.sav\");"
                             "  show_debug_message(\"saved \" + string(pkg_add(1, 1)));"
                             "  game_load(\"package.sav\");"
                             "} else if (!checked) {"
                             "  checked = 1;"
                             "  show_debug_message(\"loaded \" + string(pkg_add(4, 5)) + \" \" +"
                             "    pkg_greet(\"bob\") + \" \" + string(pkg_twice(8)));"
                             "}";
    // The create event clears both flags before it prints the probe line.
    nlohmann::json probe = {
        {"events",
         {{{"kind", "create"},
           {"actions", {{{"code", "saved = 0; checked = 0; " + std::string(kProbeCreate)}}}}},
          {{"kind", "step"}, {"number", 0}, {"actions", {{{"code", step}}}}}}}};
    write_text(dir.path / "project/objects/obj_probe.json", probe.dump());
    const GameRun r = run_project(dir, (dir.path / "project").string(), "--frames 5");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.log, "init\n5 hello ann 42 91 42 0\nsaved 2\nloaded 9 hello bob 16\nfinal\n")
        << r.output;
}

TEST(PackageGame, MissingInitialisationFunctionEndsTheGame) {
    TempDir dir;
    write_project(dir.path / "project");
    std::string packages = kPackages;
    // Replaces exactly the 18 characters of "init": "pkg_init", so the init names a function that
    // no package defines.
    packages.replace(packages.find("\"init\": \"pkg_init\""), 18, "\"init\": \"pkg_gone\"");
    write_text(dir.path / "project/packages/packages.json", packages);
    const GameRun r = run_project(dir, (dir.path / "project").string(), "--frames 3");
    // The missing function is logged and the create event never prints, so "hello" never appears.
    EXPECT_NE(r.log.find("Could not locate initialization function pkg_gone"), std::string::npos)
        << r.log << r.output;
    EXPECT_EQ(r.log.find("hello"), std::string::npos);
}

TEST(PackageGame, CompileErrorFailsPreparation) {
    TempDir dir;
    write_project(dir.path / "project");
    // Overwrites the script with a section whose code does not parse.
    write_text(dir.path / "project/packages/probe.tbs", "#define pkg_twice\r\nreturn (;\r\n");
    const GameRun r = run_project(dir, (dir.path / "project").string(), "--frames 3");
    EXPECT_NE(r.status, 0);
    EXPECT_NE((r.log + r.output).find("COMPILATION ERROR in extension package probe"),
              std::string::npos)
        << r.log << r.output;
}

// Builds, dumps and builds again, both times with seed 5, so the two builds start from the same
// seed and must then be equal.
TEST(PackageGame, BuildDumpBuildIsByteIdentical) {
    TempDir dir;
    write_project(dir.path / "project");
    const std::string t = quoted(kTamberlo);
    const fs::path game1 = dir.path / "game1", game2 = dir.path / "game2";
    ASSERT_EQ(shell(t + " build " + quoted((dir.path / "project").string()) + " -o " +
                    quoted(game1.string()) + " --seed 5 > /dev/null"),
              0);
    ASSERT_EQ(shell(t + " dump " + quoted(game1.string()) + " " +
                    quoted((dir.path / "dumped").string()) + " > /dev/null"),
              0);
    ASSERT_EQ(shell(t + " build " + quoted((dir.path / "dumped").string()) + " -o " +
                    quoted(game2.string()) + " --seed 5 > /dev/null"),
              0);
    // Compared as a whole: a difference would print megabytes.
    EXPECT_TRUE(read_text(game1) == read_text(game2));
    // The dumped library keeps only the last part of ..\\probe.dll behind a 0_0_ prefix, and it
    // holds the library's bytes unchanged.
    EXPECT_TRUE(read_text(dir.path / "dumped/packages/0_0_probe.dll") == read_text(kLibrary));
    // A second dump, this time of the rebuilt game, must give the same packages.json.
    ASSERT_EQ(shell(t + " dump " + quoted(game2.string()) + " " +
                    quoted((dir.path / "dumped2").string()) + " > /dev/null"),
              0);
    EXPECT_EQ(read_text(dir.path / "dumped/packages/packages.json"),
              read_text(dir.path / "dumped2/packages/packages.json"));
}

} // namespace
