// The browser plug-in library with a real browser, under Xvfb (scripts/test-x11): a game window
// of class "TRunnerForm", a local page whose script sets its title, the browser's window found
// among the game window's children carrying that title, the document saved, the address bar
// answering with the page's address, and everything gone after CleanUp. No network is used.
#include "runner/platform/window.h"
#include "tests/command_output.h"
#include "tests/system/quendrel_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

struct quendrel_x11 : ::testing::Test {
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        const char* wanted = std::getenv("RUNNER_X11_TESTS");
        if (!display || !*display || !wanted || std::string(wanted) != "1")
            GTEST_SKIP() << "needs an X server: run under xvfb-run with RUNNER_X11_TESTS=1";
        char pattern[] = "/tmp/quendrel_x11_XXXXXX";
        dir = mkdtemp(pattern);
        // Prints without a printer go to the documents folder, which is then the home folder.
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    // Pumps the game window's events until check() holds or about 30 seconds have passed.
    template <typename Check> bool wait_for(platform::Window& window, Check check) {
        for (int i = 0; i < 300; ++i) {
            window.pump_events();
            if (check()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::filesystem::path dir;
};

std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(quendrel_x11, LocalPageShownInsideTheGameWindow) {
    const std::filesystem::path page = dir / "page.html";
    std::ofstream(page) << "<html><head><title>loading</title>"
                           "<script>document.title = 'Title set by script';</script></head>"
                           "<body><p>A page of the quendrel test.</p></body></html>";
    const std::string address = "file://" + page.string();

    platform::WindowOptions options;
    options.caption = "browser host";
    options.visible = true;
    std::string error;
    auto window = platform::Window::create(options, &error);
    ASSERT_TRUE(window) << error;
    std::string host;
    ASSERT_TRUE(wait_for(*window, [&] {
        host = output_of("xdotool search --class '^TRunnerForm$' 2>/dev/null");
        return !host.empty();
    }));
    host = host.substr(0, host.find('\n'));
    const auto children = [&] { return output_of("xwininfo -children -id " + host); };

    StderrCapture errors;
    EXPECT_EQ(quendrel_function<QuendrelCall0>("Initialize")(), 1);
    EXPECT_EQ(quendrel_function<QuendrelCall4>("CreateBrowser")(10, 40, 400, 300), 1);
    EXPECT_EQ(quendrel_function<QuendrelCall3>("CreateAddressBar")(10, 10, 300), 1);
    EXPECT_EQ(quendrel_function<QuendrelText>("Go")(address.c_str()), address.c_str());
    EXPECT_TRUE(wait_for(*window, [&] {
        return children().find("Title set by script") != std::string::npos;
    })) << children();
    // Both windows are children of the game window where the game placed them; the address
    // bar's holder is 22 pixels high.
    EXPECT_NE(children().find("400x300+10+40"), std::string::npos) << children();
    EXPECT_NE(children().find("300x22+10+10"), std::string::npos) << children();

    const std::string saved = (dir / "saved.html").string();
    EXPECT_EQ(quendrel_function<QuendrelText>("SaveFile")(saved.c_str()), saved.c_str());
    EXPECT_NE(file_text(saved).find("A page of the quendrel test."), std::string::npos);

    // No printer on the test display: the page is printed to a PDF file.
    EXPECT_EQ(quendrel_function<QuendrelCall0>("Print")(), 1);
    const std::filesystem::path printed = dir / "printed page.pdf";
    EXPECT_TRUE(wait_for(*window, [&] { return file_text(printed).starts_with("%PDF"); }));

    // The address bar shows the page's address; invoking it goes there again and answers it.
    EXPECT_TRUE(wait_for(
        *window, [&] { return quendrel_function<QuendrelAnswer>("InvokeAddress")() == address; }));

    // A bar destroyed and made again: the first holder stays, empty, beside a second one.
    EXPECT_EQ(quendrel_function<QuendrelCall0>("DestroyAddressBar")(), 1);
    EXPECT_EQ(quendrel_function<QuendrelCall3>("CreateAddressBar")(10, 400, 200), 1);
    EXPECT_TRUE(wait_for(*window, [&] {
        const std::string now = children();
        return now.find("300x22+10+10") != std::string::npos &&
               now.find("200x22+10+400") != std::string::npos;
    })) << children();

    EXPECT_EQ(quendrel_function<QuendrelCall0>("CleanUp")(), 1);
    // Every window of the library is gone, the unreachable first holder too.
    EXPECT_TRUE(wait_for(*window, [&] {
        return children().find("0 children") != std::string::npos;
    })) << children();
    const std::string said = errors.text();
    for (const char* warning : {"Gtk-WARNING", "Gtk-CRITICAL", "GLib-CRITICAL", "GLib-GObject"})
        EXPECT_EQ(said.find(warning), std::string::npos) << said;
}

} // namespace
