/*
 * Tests the high-score table at three levels: the list functions that rank, encode and decode
 * entries, the registry store that keeps one table per game id in a database file, and the form
 * that shows the table and asks for a name. The list and store tests work on plain RHighScoreList
 * values. The form tests use a fixture that installs an in-memory store and resets the shared
 * dialogs state before and after each test, so no table carries over between tests. The form is
 * driven through on_frame callbacks that inject keys and text on chosen frames while
 * high_score_show runs, and the tests then read the entries back.
 */
#include "forms_fixture.h"

#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/high_score_store.h"
#include "runner/dialogs/high_score_table.h"
#include "runner/dialogs/high_scores.h"
#include "runner/loading/game_data.h"
#include "runner/platform/registry_store.h"

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace forms_test;

namespace {

// Builds an untouched table by putting the given name in every rank; the tests compare untouched
// ranks with {"<nobody>", 0}.
RHighScoreList empty_list() {
    RHighScoreList list;
    high_score_fill(list, "<nobody>");
    return list;
}

} // namespace

// Trace: "a" 100 takes rank 0; "b" 200 beats it and pushes "a" to 1; "c" 150 lands at 1, moving
// "a" to 2; "d" 150 ties "c" and goes below it at 2. The result is the zero-based rank, or -1 when
// the score beats no entry.
TEST(high_scores, InsertionKeepsTheOrderAndPutsTiesBelow) {
    RHighScoreList list = empty_list();
    EXPECT_EQ(high_score_insert(list, "a", 100), 0);
    EXPECT_EQ(high_score_insert(list, "b", 200), 0);
    EXPECT_EQ(list[1].name, "a");
    EXPECT_EQ(high_score_insert(list, "c", 150), 1);
    EXPECT_EQ(list[2], (RHighScoreEntry{"a", 100}));
    EXPECT_EQ(high_score_insert(list, "d", 150), 2) << "an equal score goes below";
    EXPECT_EQ(list[1].name, "c");
    EXPECT_EQ(high_score_insert(list, "zero", 0), -1) << "0 is not greater than 0";

    // Scores 1000 down to 989 are inserted in turn; once 1000 to 991 fill the ten ranks, 990 and
    // 989 beat nothing and all older entries have fallen off.
    for (int i = 0; i < 12; ++i)
        high_score_insert(list, "x", 1000 - i);
    EXPECT_EQ(list[9].score, 991) << "the entry at rank 10 is lost";
    // A score equal to the last entry does not place, so it gets no rank.
    EXPECT_EQ(high_score_rank_for(list, 991), -1);
}

// Each encoded text may use only the letters A to P, and decoding with the same game id must
// return the same entry, including an empty name, a non-ASCII name and both int32 extremes.
TEST(high_scores, StoredTextRoundTripsAndRejectsDamage) {
    const RHighScoreEntry entries[] = {
        {"Ann", 1234}, {"", 0}, {"neg", -5}, {"ünï", INT32_MAX}, {"min", INT32_MIN}};
    for (int32_t game_id : {0, 7, -3, 123456}) {
        for (const RHighScoreEntry& e : entries) {
            const std::string text = high_score_encode(e, game_id);
            EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOP"), std::string::npos);
            RHighScoreEntry back;
            ASSERT_TRUE(high_score_decode(text, game_id, &back)) << text;
            EXPECT_EQ(back, e);
        }
    }
    EXPECT_NE(high_score_encode({"Ann", 1}, 1), high_score_encode({"Ann", 1}, 2))
        << "the game id takes part in the mixing";
    const std::string good = high_score_encode({"Ann", 5}, 1);
    // Damage cases: empty text, first letter dropped, cut to 30 letters, first letter replaced by
    // one outside A to P, and last letter replaced by a lower-case one.
    const std::string damaged[] = {"", good.substr(1), good.substr(0, 30), "Z" + good.substr(1),
                                   good.substr(0, good.size() - 1) + "a"};
    for (const std::string& text : damaged) {
        // A failed decode must leave the output entry exactly as it was.
        RHighScoreEntry kept{"kept", 9};
        EXPECT_FALSE(high_score_decode(text, 1, &kept)) << text;
        EXPECT_EQ(kept, (RHighScoreEntry{"kept", 9}));
    }
}

TEST(high_scores, RegistryStoreKeepsTheTableAcrossRuns) {
    // A fresh folder, removed before and after, keeps tables from earlier runs out of the test.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "tamberlo-scores-test";
    std::filesystem::remove_all(folder);
    const std::string database = (folder / "registry.sqlite").string();
    RHighScoreList list = empty_list();
    high_score_insert(list, "Ann", 300);
    high_score_insert(list, "Bo", 200);
    std::string error;
    // Every step makes a new store on the same file, so what is read back has to come from the
    // database and not from memory.
    ASSERT_TRUE(make_registry_high_score_store(database)->save(42, list, &error)) << error;

    RHighScoreList read = empty_list();
    make_registry_high_score_store(database)->load(42, read);
    EXPECT_EQ(read, list);
    RHighScoreList other = empty_list();
    make_registry_high_score_store(database)->load(43, other);
    EXPECT_EQ(other, empty_list()) << "another game has its own table";

    // A damaged line leaves that rank as it was and the others readable.
    {
        // Opens the registry directly and appends three bad lines to the "Table" value of game 42:
        // a Rank2 that does not decode, a rank beyond ten, and a line with no "=".
        auto store = platform::RegistryStore::open(database);
        ASSERT_TRUE(store);
        const char* key = "Software\\Tamberlo\\HighScores\\42";
        auto value = store->get(platform::RegistryRoot::current_user, key, "Table");
        ASSERT_TRUE(value);
        value->text += "Rank2=XYZ\nRank11=AAAA\ngarbage\n";
        store->set(platform::RegistryRoot::current_user, key, "Table", *value);
    }
    read = empty_list();
    make_registry_high_score_store(database)->load(42, read);
    // Bo is still at rank 2: the appended Rank2 line fails to decode and does not overwrite it,
    // and the other bad lines are skipped.
    EXPECT_EQ(read[0].name, "Ann");
    EXPECT_EQ(read[1].name, "Bo");
    std::filesystem::remove_all(folder);
}

// Fixture for the form tests; game id 5 fixes which table the memory store reads and writes.
struct high_score_form : dialogs_forms {
    void SetUp() override {
        dialogs_forms::SetUp();
        set_high_score_store(make_memory_high_score_store());
        dialogs_state().reset();
        game_info().game_id = 5;
    }
    void TearDown() override {
        dialogs_state().reset();
        dialogs_forms::TearDown();
    }
};

// Score 0 beats no "<nobody>" rank, so no name is asked for and Escape closes the form; checks run
// on frame 2, after the form has been laid out.
TEST_F(high_score_form, EmptyTableShowsNobodyAndAsksNoNameForZero) {
    on_frame = [&](int frame) {
        if (frame != 2) return;
        platform::forms::ItemRect form = item("HighScoreForm"), rank1 = item("Rank1"),
                                  rank10 = item("Rank10");
        EXPECT_EQ(form.width, kHighScoreFormWidth);
        EXPECT_EQ(form.height, kHighScoreFormHeight);
        EXPECT_EQ(rank1.y - form.y, kHighScoreRowTop);
        EXPECT_EQ(rank10.y - form.y, kHighScoreRowTop + 9 * kHighScoreRowStep);
        EXPECT_GT(detail(rank1, 0), 20) << "the row shows its name and score";
        // A point 28 pixels below the first row's top, 2 pixels inside the left edge, must show
        // the background colour rather than text.
        EXPECT_EQ(pixel(int(form.x) + 2, int(form.y) + kHighScoreRowTop + 28), (Rgb{255, 251, 240}))
            << "the cream background";
        press(kEscape);
    };
    high_score_show(0);
    EXPECT_EQ(high_score_entry(1), (RHighScoreEntry{"<nobody>", 0}));
    EXPECT_EQ(high_score_entry(10), (RHighScoreEntry{"<nobody>", 0}));
    // A rank past ten still gives the "<nobody>" entry.
    EXPECT_EQ(high_score_entry(11), (RHighScoreEntry{"<nobody>", 0}));
}

// Text "Boz" is typed, Backspace removes the "z", and "b" is added, giving "Bob"; Return on frame
// 8 confirms it. Score 200 falls between 300 and 100, so it takes rank 2.
TEST_F(high_score_form, NewScoreTakesTheNameTypedIntoTheTable) {
    high_score_add("Ann", 300);
    high_score_add("Cy", 100);
    on_frame = [&](int frame) {
        if (frame == 2) {
            platform::Event e = event(platform::EventKind::text);
            e.text = "Boz";
            platform::forms::inject(e);
            press(8); // Backspace
            e.text = "b";
            platform::forms::inject(e);
        }
        if (frame == 8) press(kReturn);
    };
    high_score_show(200);
    EXPECT_EQ(high_score_entry(1), (RHighScoreEntry{"Ann", 300}));
    EXPECT_EQ(high_score_entry(2), (RHighScoreEntry{"Bob", 200}));
    EXPECT_EQ(high_score_entry(3), (RHighScoreEntry{"Cy", 100}));

    // A second run of the same game reads the table back from the store.
    dialogs_state().reset();
    EXPECT_EQ(high_score_entry(2), (RHighScoreEntry{"Bob", 200}));
    high_score_clear();
    EXPECT_EQ(high_score_entry(1), (RHighScoreEntry{"<nobody>", 0}));
}

// Style bit 2 means italic, so styles 2 and 3 must lean. The frame counter is reset on each pass
// so that frame 2 comes round again for every style.
TEST_F(high_score_form, ItalicFontLeansTheRowsRight) {
    high_score_add("IIII", 100);
    for (int style = 0; style <= 3; ++style) {
        SCOPED_TRACE(style);
        dialogs_state().high_scores.look.font_style = style;
        double lean = 0;
        frames = 0;
        on_frame = [&](int frame) {
            if (frame != 2) return;
            platform::forms::ItemRect name = item("Rank1");
            name.width = 100;                                       // the name, without the score
            lean = ink_lean(name, [](Rgb c) { return c.r < 100; }); // black on cream
            press(kEscape);
        };
        high_score_show(0);
        // The 16-pixel letters lean about 1.6 pixels in italic, 0.3 upright.
        if (style & 2)
            EXPECT_GT(lean, 1.1);
        else
            EXPECT_LT(std::abs(lean), 0.7);
    }
}
