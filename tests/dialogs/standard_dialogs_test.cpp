// The standard dialogs: file filters, and the program's own colour, file and folder forms
// answered with keys, typed text and clicks (or by nobody) over a headless window.
#include "forms_fixture.h"

#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/standard_dialogs.h"

#include <filesystem>
#include <fstream>

using namespace forms_test;
namespace fs = std::filesystem;

namespace {

// The string alternates descriptions and pattern lists split at '|'; a list splits at ';', and a
// description with no pattern after it gets "*".
TEST(file_filter, pairs_descriptions_with_patterns) {
    const auto filters = parse_file_filter("Pictures|*.png;*.bmp|All files|*.*|Bare");
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].description, "Pictures");
    EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.png", "*.bmp"}));
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.*"}));
    EXPECT_EQ(filters[2].patterns, (std::vector<std::string>{"*"})); // no pattern: every name
    // An empty filter string gives no filters at all.
    EXPECT_TRUE(parse_file_filter("").empty());
}

// '?' matches one character and '*' any run, even none, so "level10.dat" fails and "save" matches;
// the whole name must match, so "a.png.txt" fails "*.png", and letter case is ignored.
TEST(file_filter, matches_names_with_wildcards_in_any_case) {
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.png", "a.png", true},
        {"*.png", "A.PNG", true},
        {"*.png", "a.png.txt", false},
        {"*.*", "README", true},
        {"level?.dat", "level1.dat", true},
        {"level?.dat", "level10.dat", false},
        {"*a*b*", "xxaYYbzz", true},
        {"*a*b*", "xxbYYazz", false},
        {"save*", "save", true},
    };
    for (const auto& c : cases) {
        // A filter with an empty description holding only the pattern under test.
        RFileFilter f{"", {c.pattern}};
        EXPECT_EQ(file_filter_matches(f, c.name), c.match) << c.pattern << " " << c.name;
    }
}

// Hands the text to the forms as one text event, as if typed.
void type(const std::string& text) {
    platform::Event e = dialogs_forms::event(platform::EventKind::text);
    e.text = text;
    platform::forms::inject(e);
}

struct standard_dialogs : dialogs_forms {
    // folder is the temporary tree the dialogs browse; was keeps the working folder to put back in
    // TearDown.
    fs::path folder, was;

    void SetUp() override {
        dialogs_forms::SetUp();
        // Selects the own dialogs, so the forms driven by the injected events are the ones shown.
        set_standard_dialogs(StandardDialogs::own);
        // The process id keeps this tree apart from other runs of the test at the same time.
        folder = fs::temp_directory_path() / ("standard_dialogs_" + std::to_string(::getpid()));
        fs::create_directories(folder / "sub");
        std::ofstream(folder / "a.png") << "x";
        std::ofstream(folder / "b.txt") << "x";
        was = fs::current_path();
        // The file dialogs start in the working folder, so they list folder; TearDown restores was
        // before removing the tree.
        fs::current_path(folder);
    }
    void TearDown() override {
        fs::current_path(was);
        fs::remove_all(folder);
        dialogs_forms::TearDown();
    }

    // Runs answer at the third frame of the next form (the text line has the focus by then).
    void answer_with(std::function<void()> answer) {
        // Resets the count, so frame 3 is counted from the start of the next form.
        frames = 0;
        on_frame = [answer](int frame) {
            if (frame == 3) answer();
        };
    }

    // The full path of name inside folder, the form in which the dialogs answer.
    std::string at(const std::string& name) const { return (folder / name).string(); }
};

} // namespace

TEST_F(standard_dialogs, the_colour_dialog_answers_the_typed_or_default_colour_or_minus_one) {
    const struct {
        const char* what;
        std::function<void()> answer;
        int32_t want;
    } cases[] = {
        {"typed hex digits",
         [] {
             type("00FF80");
             press(kReturn);
         },
         0x80FF00},
        {"Return keeps the default", [] { press(kReturn); }, 0x123456},
        {"OK keeps the default", [] { click("OK"); }, 0x123456},
        {"Escape cancels",
         [] {
             type("FFFFFF");
             press(kEscape);
         },
         -1},
        {"Cancel cancels", [] { click("Cancel"); }, -1},
        {"closing the window cancels", [] { close_window(); }, -1},
        {"nobody answers", [] {}, -1},
    };
    for (const auto& c : cases) {
        answer_with(c.answer);
        // Each case is set up anew before its call; typed "00FF80" comes back as 0x80FF00, the
        // first digit pair in the lowest byte, while any kind of cancel, including no answer at
        // all, gives -1.
        EXPECT_EQ(get_color(0x123456), c.want) << c.what;
    }
}

// Under the *.png filter only a.png and the folder are listed, the folder with a trailing slash.
TEST_F(standard_dialogs, the_file_dialog_lists_the_folder_by_filter_and_answers_full_names) {
    bool listed_png = false, listed_txt = false, listed_sub = false;
    answer_with([&] {
        platform::forms::ItemRect r;
        listed_png = platform::forms::item_rect("a.png", &r);
        listed_txt = platform::forms::item_rect("b.txt", &r);
        listed_sub = platform::forms::item_rect("sub/", &r);
        type("new.png");
        press(kReturn);
    });
    // A typed bare name answers as a full path in the current folder.
    EXPECT_EQ(get_save_filename("Pictures|*.png|All|*.*", ""), at("new.png"));
    EXPECT_TRUE(listed_png);
    EXPECT_FALSE(listed_txt);
    EXPECT_TRUE(listed_sub);

    answer_with([] {
        // Clicking a listed name and then OK answers that file.
        click("a.png");
        click("OK");
    });
    EXPECT_EQ(get_open_filename("Pictures|*.png", ""), at("a.png"));

    // A typed folder opens; the name typed next is in it.
    frames = 0;
    on_frame = [](int frame) {
        if (frame == 3) {
            type("sub");
            press(kReturn);
        }
        if (frame == 8) {
            type("inner.txt");
            press(kReturn);
        }
    };
    EXPECT_EQ(get_open_filename("", ""), at("sub/inner.txt"));

    // The name given starts the dialog in its folder.
    answer_with([] { press(kReturn); });
    // Return with nothing typed answers the given name, whose folder is where the dialog started.
    EXPECT_EQ(get_open_filename("", at("sub/given.txt")), at("sub/given.txt"));

    // Escape, Cancel and no answer each give an empty name, even when a default name is given.
    for (auto cancel :
         {std::function<void()>([] { press(kEscape); }),
          std::function<void()>([] { click("Cancel"); }), std::function<void()>([] {})}) {
        answer_with(cancel);
        EXPECT_EQ(get_open_filename("", "x.txt"), "");
    }
    // Browsing into sub left the process's working folder as it was.
    EXPECT_EQ(fs::current_path(), folder);
}

TEST_F(standard_dialogs, the_folder_dialogs_answer_the_folder_shown_or_typed) {
    // Return answers the folder the dialog starts in.
    answer_with([] { press(kReturn); });
    EXPECT_EQ(get_directory(folder.string()), folder.string());
    answer_with([&] {
        // A typed full path answers that folder; get_directory_alt takes a caption before the
        // start folder.
        type(at("sub"));
        press(kReturn);
    });
    EXPECT_EQ(get_directory_alt("Pick one", folder.string()), at("sub"));
    // Escape answers an empty string.
    answer_with([] { press(kEscape); });
    EXPECT_EQ(get_directory(folder.string()), "");
}
