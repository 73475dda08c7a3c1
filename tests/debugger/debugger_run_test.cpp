// Whole games in debug mode run headless, the debugger driven by "debug" lines of the input
// script; what its windows show is read from the log ("debug log ...").
#include <gtest/gtest.h>

#include "tests/games/game_run.h"

#include <filesystem>
#include <fstream>

using namespace game_run;

namespace {

// TEST_SOURCE_DIR is a string literal joined with this one at compile time.
const std::string kGame = TEST_SOURCE_DIR "/tests/debugger/watched";

// Runs the debug-mode test game with this input script for at most `frames` steps.
GameRun run_script(const TempDir& dir, const std::string& script, int frames = 30,
                   const std::string& game = kGame) {
    // The script is written to input.txt in the test's folder; each line starts with the step it
    // runs at, and run_project receives the frame limit and that file.
    const std::string input = (dir.path / "input.txt").string();
    std::ofstream(input) << script;
    return run_project(dir, game,
                       "--frames " + std::to_string(frames) + " --input " + quoted(input));
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// While paused, the available actions are run, step, restart and stop, and two logs of the watches
// show the same total; a single step raises global.total from 3 to 4. After the restart, a running
// game offers pause, restart and stop instead of run and step.
TEST(debugger_run, PauseStepRestartAndStopDriveTheStepLoop) {
    TempDir dir;
    const GameRun r = run_script(dir, "1 debug watch_add global.total\n"
                                      "3 debug pause\n"
                                      "3 debug log watches\n"
                                      "3 debug log actions\n"
                                      "3 debug log watches\n" // paused: no step ran
                                      "3 debug step\n"
                                      "3 debug log watches\n" // exactly one step more
                                      "3 debug restart\n"
                                      "6 debug log actions\n"
                                      "6 debug log watches\n"
                                      "6 debug stop\n"
                                      "9 debug log watches\n");
    // The runner's output is printed only when the status check fails.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.log, "created\n"
                     "watches:\nglobal.total = 3\n"
                     "actions: run step restart stop\n"
                     "watches:\nglobal.total = 3\n"
                     "watches:\nglobal.total = 4\n"
                     // The restart ends the game and starts it over, and leaves it running.
                     "game end count=4 error_occurred=0\n"
                     "created\n"
                     "actions: pause restart stop\n"
                     "watches:\nglobal.total = 1\n"
                     // Stop lets the step in progress finish, then the game ends.
                     "game end count=2 error_occurred=0\n");
}

TEST(debugger_run, APausedHeadlessGameWithoutScriptedInputEnds) {
    TempDir dir;
    // In a headless run, once the script has no lines left after a pause, nothing could resume the
    // game, so it ends at the paused step with a message.
    const GameRun r = run_script(dir, "2 debug pause\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.log, "created\n"
                     "No scripted input is left while the game is paused: the game ends.\n"
                     "game end count=2 error_occurred=0\n");
}

// Shows one watch line per kind of result: a plain value, a value from the blank temporary
// instance, a fraction with ten decimals, a string shown without quotes, a compile failure and a
// run-time failure. The status line gives the id under the mouse (100001 at 40,50, none at
// 100,100). After watch_delete 2 removes x, row 4 holds "1 +", which becomes "2 * 3"; with seven
// watches left, row 8 is the empty row, so changing it adds score.
TEST(debugger_run, WatchesShowValuesAndFailuresInPlace) {
    TempDir dir;
    const GameRun r = run_script(dir,
                                 "1 debug watch_add global.total\n"
                                 "1 debug watch_add x\n" // the blank temporary instance
                                 "1 debug watch_add 1/3\n"
                                 "1 debug watch_add \"text\"\n"
                                 "1 debug watch_add 1 +\n"
                                 "1 debug watch_add undefined_thing + 1\n"
                                 "1 debug watch_add instance_number(obj_counter)\n"
                                 "1 debug watch_add obj_counter.label\n"
                                 "2 move 40 50\n"
                                 "3 debug log watches\n"
                                 "3 debug log status\n"
                                 "3 move 100 100\n"
                                 "5 debug log status\n"
                                 "5 debug watch_delete 2\n"
                                 "5 debug watch_change 4 2 * 3\n"
                                 "5 debug watch_change 8 score\n" // the empty row: Add
                                 "6 debug log watches\n",
                                 6);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.log, "created\n"
                     "watches:\n"
                     "global.total = 2\n"
                     "x = 0\n"
                     "1/3 = 0.3333333333\n"
                     "\"text\" = text\n"
                     "1 + = COMPILE ERROR\n"
                     "undefined_thing + 1 = ERROR\n"
                     "instance_number(obj_counter) = 1\n"
                     "obj_counter.label = hello\n"
                     // Before the loop has counted a whole second, the rate of the steps so
                     // far (on the virtual clock: the room speed).
                     "status: 30 fps | 2 inst | mouse id: 100001\n"
                     "status: 30 fps | 2 inst | mouse id: \n"
                     "watches:\n"
                     "global.total = 5\n"
                     "1/3 = 0.3333333333\n"
                     "\"text\" = text\n"
                     "2 * 3 = 6\n"
                     "undefined_thing + 1 = ERROR\n"
                     "instance_number(obj_counter) = 1\n"
                     "obj_counter.label = hello\n"
                     "score = 0\n"
                     // Nothing of the failing watches reached the game.
                     "game end count=6 error_occurred=0\n");
    // The failures of the watches appear only in the debugger's log lines, never in the game's
    // output.
    EXPECT_FALSE(contains(r.output, "ERROR")) << r.output;
}

// Before path_add() the name __newpath0 is an unset variable and fails; afterwards it is the new
// path's constant, 0. Deleting obj_other turns its watch from 1 to ERROR, and the compile failure
// of "obj_other +" stays a compile failure.
TEST(debugger_run, WatchesFollowResourceNamesThatAppearAndGoAtRunTime) {
    TempDir dir;
    // A resource's name is a constant of the language: a watch compiled once must be compiled
    // again when a name comes or goes, and only then.
    const GameRun r = run_script(dir,
                                 "1 debug watch_add __newpath0\n" // no such path yet: a variable
                                 "1 debug watch_add obj_other\n"
                                 "1 debug watch_add obj_other +\n"
                                 "2 debug log watches\n"
                                 "2 debug execute path_add(); object_delete(obj_other)\n"
                                 "3 debug log watches\n"
                                 "4 debug log watches\n",
                                 4);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.log, "created\n"
                     "watches:\n__newpath0 = ERROR\nobj_other = 1\nobj_other + = COMPILE ERROR\n"
                     "watches:\n__newpath0 = 0\nobj_other = ERROR\nobj_other + = COMPILE ERROR\n"
                     "watches:\n__newpath0 = 0\nobj_other = ERROR\nobj_other + = COMPILE ERROR\n"
                     "game end count=4 error_occurred=0\n");
}

// At step 2 one step has run and no rate is shown; at step 3 the rate comes from the steps so far
// on the virtual clock, which equals the room speed, 30. At step 47, after run resets the count,
// the rate comes from the last virtual second.
TEST(debugger_run, TheFrameRatePanelShowsTheStepRateUntilTheLoopHasCountedASecond) {
    TempDir dir;
    const GameRun r = run_script(dir,
                                 "2 debug log status\n" // one step: no rate yet
                                 "3 debug log status\n"
                                 "40 debug log status\n" // the loop's own count
                                 "40 debug speed 60\n"
                                 "45 debug pause\n"
                                 "45 debug run\n" // the loop counts from 0 again
                                 "47 debug log status\n",
                                 48);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.log, "created\n"
                     "status: 0 fps | 2 inst | mouse id: \n"
                     "status: 30 fps | 2 inst | mouse id: \n"
                     "status: 30 fps | 2 inst | mouse id: \n"
                     // The last second on the virtual clock: 6 steps at 60 after 27 at 30.
                     "status: 33 fps | 2 inst | mouse id: \n"
                     "game end count=48 error_occurred=0\n");
}

// obj_counter.count rises by one each step after being set to 50, so it reads 51 at step 3. Code
// that fails to compile logs COMPILE ERROR; the run-time failure of "undefined_variable += 1" logs
// nothing, and "speed abc" leaves room_speed at 60. Speed 0 reads as 0 at step 5 and as 1 at step
// 6, and "speed  45 " sets 45 despite its surrounding spaces.
TEST(debugger_run, ExecuteCodeAndSetSpeedChangeTheGame) {
    TempDir dir;
    const GameRun r = run_script(dir,
                                 "1 debug watch_add room_speed\n"
                                 "1 debug watch_add obj_counter.count\n"
                                 "2 debug execute obj_counter.count = 50; room_speed = 60\n"
                                 "3 debug log watches\n"
                                 "3 debug execute this is not code\n"
                                 "3 debug execute undefined_variable += 1\n"
                                 "3 debug speed abc\n"
                                 "4 debug log watches\n"
                                 "4 debug speed 0\n"
                                 // Stored as given; the loop raises it to 1 after the step.
                                 "5 debug log watches\n"
                                 "6 debug log watches\n"
                                 "6 debug speed  45 \n"
                                 "7 debug log watches\n",
                                 7);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.log, "created\n"
                     "watches:\nroom_speed = 60\nobj_counter.count = 51\n"
                     "COMPILE ERROR\n"
                     "watches:\nroom_speed = 60\nobj_counter.count = 52\n"
                     "watches:\nroom_speed = 0\nobj_counter.count = 53\n"
                     "watches:\nroom_speed = 1\nobj_counter.count = 54\n"
                     "watches:\nroom_speed = 45\nobj_counter.count = 55\n"
                     "game end count=56 error_occurred=0\n");
}

// Local windows are asked for by id, by object name and by a name with no instance; the third is
// hidden and then reused by the request for 100002, as read back at step 4. save_info writes the
// instances table to a file.
TEST(debugger_run, InformationWindowsShowTheGameState) {
    TempDir dir;
    const GameRun r = run_script(dir,
                                 "1 debug execute show_debug_message(\"from code\")\n"
                                 "2 debug show_local 100001\n"
                                 "2 debug show_local obj_other\n"
                                 "2 debug show_local nobody\n"
                                 "2 debug show_instances\n"
                                 "2 debug show_global\n"
                                 "3 debug show_messages\n"
                                 "3 debug log local 1\n"
                                 "3 debug log local 2\n"
                                 "3 debug log local 3\n"
                                 "3 debug log instances\n"
                                 "3 debug log global\n"
                                 "3 debug log messages\n"
                                 "3 debug hide local 3\n"
                                 "3 debug show_local 100002\n"
                                 "4 debug log local 3\n"
                                 "4 debug save_info instances " +
                                     (dir.path / "instances.txt").string() + "\n",
                                 4);
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string& log = r.log;
    EXPECT_TRUE(contains(log, "Local Variables for 100001:\n"
                              "x:                  32\n"
                              "y:                  48\n"))
        << log;
    // The id line sits in the local window of instance 100001 and later in that of 100002.
    EXPECT_TRUE(contains(log, "id:                 100001\n")) << log;
    EXPECT_TRUE(contains(log, "________________________________\n"
                              "count:              2\n"
                              "label:              hello\n"))
        << log;
    EXPECT_TRUE(contains(log, "Local Variables for obj_other:\nx:")) << log;
    EXPECT_TRUE(contains(log, "id:                 100002\n")) << log;
    EXPECT_TRUE(contains(log, "Local Variables for nobody:\nNO SUCH INSTANCE EXISTS\n")) << log;
    // An instance whose object has no sprite shows <undefined> in the sprite column.
    EXPECT_TRUE(contains(log, "All Instances:\n"
                              "   Id     Object Name    Sprite Name\n"
                              "____________________________________\n"
                              "100001    obj_counter      spr_block\n"
                              "100002      obj_other    <undefined>\n"))
        << log;
    EXPECT_TRUE(contains(log, "Global Variables:\nmouse_x:")) << log;
    EXPECT_TRUE(contains(log, "room_speed:         30\n")) << log;
    EXPECT_TRUE(contains(log, "________________________________\ntotal:              2\n")) << log;
    // Messages sent before the window was opened are all there.
    EXPECT_TRUE(contains(log, "Messages:\ncreated\n\nfrom code\n")) << log;
    // The hidden third window's slot is reused for the next request.
    EXPECT_TRUE(contains(log, "Local Variables for 100002:\nx:")) << log;
    // The saved file ends its lines with "\r\n", while the log shows the same table with "\n".
    EXPECT_EQ(read_text(dir.path / "instances.txt"), "   Id     Object Name    Sprite Name\r\n"
                                                     "____________________________________\r\n"
                                                     "100001    obj_counter      spr_block\r\n"
                                                     "100002      obj_other    <undefined>\r\n");
}

TEST(debugger_run, PrintingWithoutPaperKeepsTheTextAsPdfFilesInTheDocumentsFolder) {
    TempDir dir;
    const std::filesystem::path documents = dir.path / "Documents";
    std::filesystem::create_directories(documents);
    // The runner looks for the documents folder here first; a headless run never uses paper.
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    const GameRun r = run_script(dir,
                                 "2 debug show_instances\n"
                                 "3 debug print_info instances\n"
                                 "3 debug print_info instances\n",
                                 3);
    unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string first = (documents / "Debug Information.pdf").string();
    // A name already taken gets " (2)" before the extension.
    const std::string second = (documents / "Debug Information (2).pdf").string();
    // A second print does not replace the first.
    EXPECT_TRUE(contains(r.log, "The information was saved as " + first +
                                    ".\n"
                                    "The information was saved as " +
                                    second + ".\n"))
        << r.log;
    const std::string pdf = read_text(first);
    // The PDF starts with its version header and holds each table row as the string of a Tj text
    // operator; both prints produce the same bytes.
    EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.4");
    EXPECT_TRUE(contains(pdf, "(100001    obj_counter      spr_block) Tj")) << pdf;
    EXPECT_EQ(read_text(second), pdf);
}

TEST(debugger_run, WatchFilesSavedAndLoadedByTheRun) {
    TempDir dir;
    const std::string saved = (dir.path / "watches.txt").string();
    const std::string missing = (dir.path / "missing.txt").string();
    // Saves two watches at step 1, clears them and loads them back at step 2, then tries a missing
    // file; the reloaded watches are evaluated at step 3.
    const GameRun r = run_script(dir,
                                 "1 debug watch_add score\n"
                                 "1 debug watch_add global.total * 2\n"
                                 "1 debug watch_save " +
                                     saved +
                                     "\n"
                                     "2 debug watch_clear\n"
                                     "2 debug watch_load " +
                                     saved +
                                     "\n"
                                     "2 debug watch_load " +
                                     missing +
                                     "\n"
                                     "3 debug log watches\n",
                                 3);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_text(saved), "score\r\nglobal.total * 2\r\n");
    EXPECT_TRUE(contains(r.log, "watches:\nscore = 0\nglobal.total * 2 = 4\n")) << r.log;
    // The file error is reported by a message box (in the log); the game goes on.
    EXPECT_TRUE(contains(r.log, missing)) << r.log;
    // The failed load does not stop the game before its last step.
    EXPECT_TRUE(contains(r.log, "game end count=3")) << r.log;
}

TEST(debugger_run, WithoutDebugModeDebugLinesDoNothingAndTamberloRunDebugTurnsItOn) {
    TempDir dir;
    const std::string project = (dir.path / "plain").string();
    std::filesystem::copy(kGame, project, std::filesystem::copy_options::recursive);
    std::string json = read_text(project + "/game.json");
    // Replaces the 18 characters of "\"debug_mode\": true" with the false setting in a copy of the
    // game, so the original project keeps debug mode.
    json.replace(json.find("\"debug_mode\": true"), 18, "\"debug_mode\": false");
    std::ofstream(project + "/game.json") << json;
    const std::string script = "1 debug watch_add score\n"
                               "2 debug pause\n"
                               "2 debug log watches\n"
                               "2 debug run\n";
    // With debug mode off every debug line is ignored: nothing is logged and the pause does not
    // stop the game.
    const GameRun plain = run_script(dir, script, 4, project);
    EXPECT_EQ(plain.status, 0) << plain.output;
    EXPECT_EQ(plain.log, "created\ngame end count=4 error_occurred=0\n");

    const std::string log = (dir.path / "debug.log").string();
    // Runs the runner itself with run --debug on the copy, reusing the input.txt that run_script
    // wrote just above, so this call must come after that one; timeout bounds the run and its
    // output is thrown away.
    const std::string command =
        "cd " + quoted(dir.path.string()) + " && timeout 120 " + quoted(kTamberlo) +
        " run --debug " + quoted(project) + " --headless --frames 4 --input " +
        quoted((dir.path / "input.txt").string()) + " --log " + quoted(log) + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    // Debug mode is now on: the watch is logged, and since run follows the pause at the same step,
    // the game still reaches step 4.
    EXPECT_EQ(read_text(log), "created\nwatches:\nscore = 0\ngame end count=4 error_occurred=0\n");
}

TEST(debugger_run, AnUnknownDebuggerCommandStopsTheRunnerBeforeTheGame) {
    TempDir dir;
    const GameRun r = run_script(dir, "1 debug pause\n2 debug resume\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.output, "line 2: not a debugger command")) << r.output;
}
