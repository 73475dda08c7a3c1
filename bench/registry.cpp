// Registry values written and read through the game language (registry_write_real and
// registry_read_real under the game's key), against the same work done straight with SQLite
// from C++: one transaction per written value, one query per read, in a database with the
// same journal settings. The ratio shows what the language, the built-in layer and the key
// bookkeeping add to the database's own cost.
//
//   bench_registry [n]        (n defaults to 10000)
#include "runner/builtins.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/instance.h"
#include "runner/system/system_state.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Each measurement is the best of this many runs.
constexpr int kRuns = 3;

// Wall time: the work waits on the file system, which processor time would not count.
double best_of_runs(const std::function<double()>& run, double& check) {
    // best starts huge so the first run replaces it. check ends up holding the last run's result.
    double best = 1e300;
    for (int k = 0; k < kRuns; ++k) {
        const auto start = std::chrono::steady_clock::now();
        check = run();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The script writes v0 to v(n-1) with value i, then sums the values read back. The sum is
// n(n-1)/2: n = 4 gives 6, and n = 10000 gives 49995000.
std::string game_program(int n) {
    return "var i, n, s; n = " + std::to_string(n) +
           ";\n"
           "for (i = 0; i < n; i += 1) registry_write_real(\"v\" + string(i), i);\n"
           "s = 0;\n"
           "for (i = 0; i < n; i += 1) s += registry_read_real(\"v\" + string(i));\n"
           "return s;\n";
}

double through_language(int n, double& check) {
    // Compiled once, outside the timing, and a compile error exits before anything is measured.
    // Each run executes the already compiled code with one instance as both self and other.
    CCode code(game_program(n), false);
    if (!code.compile()) {
        std::fprintf(stderr, "compile error: %s\n", compile_error_message().c_str());
        std::exit(1);
    }
    CInstance instance;
    return best_of_runs(
        [&] {
            RValue result;
            execute_code(&instance, &instance, code, result);
            return result.real();
        },
        check);
}

double direct_sqlite(const std::string& path, int n, double& check) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // The database sets up its own table shape: key and name compared without case, with one row
    // per pair.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE IF NOT EXISTS v(key TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE,"
                 " value REAL, PRIMARY KEY(key, name));",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *begin, *insert, *commit, *select;
    sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
    // The upsert makes the second and third runs update the existing n rows rather than fail on
    // the primary key.
    sqlite3_prepare_v2(db,
                       "INSERT INTO v VALUES('Software\\Tamberlo\\0', ?1, ?2)"
                       " ON CONFLICT(key, name) DO UPDATE SET value=excluded.value",
                       -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    sqlite3_prepare_v2(db, "SELECT value FROM v WHERE key='Software\\Tamberlo\\0' AND name=?1", -1,
                       &select, nullptr);
    // Resetting right after stepping lets each prepared statement run again on the next iteration.
    // The return code is not checked by the loop.
    auto step = [](sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc;
    };
    const double seconds = best_of_runs(
        [&] {
            for (int i = 0; i < n; ++i) {
                const std::string name = "v" + std::to_string(i);
                step(begin);
                // SQLITE_TRANSIENT makes SQLite copy the text, since name is destroyed at the end
                // of the iteration.
                sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(insert, 2, i);
                step(insert);
                step(commit);
            }
            double s = 0;
            for (int i = 0; i < n; ++i) {
                const std::string name = "v" + std::to_string(i);
                sqlite3_bind_text(select, 1, name.c_str(), -1, SQLITE_TRANSIENT);
                // A missing row adds nothing. The column is read before the reset that follows.
                if (sqlite3_step(select) == SQLITE_ROW) s += sqlite3_column_double(select, 0);
                sqlite3_reset(select);
            }
            return s;
        },
        check);
    for (sqlite3_stmt* s : {begin, insert, commit, select})
        sqlite3_finalize(s);
    sqlite3_close(db);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    // n is at least 1.
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    register_builtins();
    error_settings().show_errors = false;
    char pattern[] = "/tmp/bench_registry_XXXXXX";
    // mkdtemp replaces the X characters of pattern in place and creates the directory.
    const std::filesystem::path dir = mkdtemp(pattern);
    setenv("XDG_DATA_HOME", dir.c_str(), 1); // never the player's own registry

    double language_check = 0, direct_check = 0;
    const double language = through_language(n, language_check);
    const double direct = direct_sqlite((dir / "peer.sqlite").string(), n, direct_check);
    // The registry is released before its directory is removed.
    system_state().registry.reset();
    std::filesystem::remove_all(dir);

    std::printf("registry: %d values written and read back, best of %d runs\n", n, kRuns);
    std::printf("  language  %8.3f s  (check %.0f)\n", language, language_check);
    std::printf("  sqlite    %8.3f s  (check %.0f)\n", direct, direct_check);
    std::printf("  ratio     %8.2f  (goal: at most 1.30)\n", language / direct);
    // Exit status 1 when the two sums differ.
    return language_check == direct_check ? 0 : 1;
}
