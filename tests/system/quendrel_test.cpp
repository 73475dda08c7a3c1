// The browser plug-in library without an X server: every function answers as it should and
// nothing crashes, and the rules it applies before anything reaches the browser (download
// flags, pixel rounding). The tests with a real browser are in quendrel_x11_test.cpp.
#include "quendrel/download_flags.h"
#include "tests/system/quendrel_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace {

using namespace quendrel;

// Without a display the library makes no window: CreateBrowser and CreateAddressBar say so once
// and give 0; every other function gives its fixed answer without touching a browser.
TEST(quendrel, WithoutX11EveryFunctionAnswersAndNoWindowIsMade) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    StderrCapture errors;
    EXPECT_EQ(quendrel_function<QuendrelCall0>("Initialize")(), 1);
    EXPECT_EQ(quendrel_function<QuendrelCall4>("CreateBrowser")(0, 0, 320, 240), 0);
    EXPECT_EQ(quendrel_function<QuendrelCall3>("CreateAddressBar")(0, 0, 300), 0);
    EXPECT_EQ(quendrel_function<QuendrelCall4>("CreateBrowser")(0, 0, 320, 240), 0);
    const std::string said = errors.text();
    const std::string message = "needs an X11 session (or XWayland)";
    ASSERT_NE(said.find(message), std::string::npos) << said;
    EXPECT_EQ(said.find(message), said.rfind(message)) << "said more than once: " << said;

    // A flag argument comes back unchanged: only exactly 1 means "on".
    for (const char* name : {"BrowserVisible", "AddressBarVisible", "SilentMode"})
        for (double value : {0.5, 1.0, 0.0, -3.0})
            EXPECT_EQ(quendrel_function<QuendrelCall1>(name)(value), value) << name;

    for (const char* name : {"CleanUp",
                             "FocusTB",
                             "DestroyBrowser",
                             "Back",
                             "Forward",
                             "Home",
                             "Search",
                             "Refresh",
                             "Stop",
                             "Print",
                             "PageSetup",
                             "PrintPreview",
                             "SaveAs",
                             "Open",
                             "OfflineOn",
                             "OfflineOff",
                             "Options",
                             "ViewSource",
                             "Properties",
                             "Find",
                             "ClearHistory",
                             "ClearCache",
                             "DestroyAddressBar",
                             "Credit"})
        EXPECT_EQ(quendrel_function<QuendrelCall0>(name)(), 1) << name;
    for (const char* name :
         {"PrintMargins", "DownloadConfig1", "DownloadConfig2", "DownloadConfig3"})
        EXPECT_EQ(quendrel_function<QuendrelCall4>(name)(1, 0, 2, 0.5), 1) << name;
    EXPECT_EQ(quendrel_function<QuendrelCall2>("MoveBrowser")(5, 5), 1);
    EXPECT_EQ(quendrel_function<QuendrelCall2>("ResizeBrowser")(5, 5), 1);
    EXPECT_EQ(quendrel_function<QuendrelCall2>("AddressBarConfig")(10, 1), 1);
    EXPECT_EQ(quendrel_function<QuendrelCall3>("MoveAddressBar")(1, 2, 3), 1);
    using PrintSetupCall = double(const char*, const char*, double);
    EXPECT_EQ(quendrel_function<PrintSetupCall>("PrintSetup")("h", "f", 2), 1);
    const double offline = quendrel_function<QuendrelCall0>("IsOffline")();
    EXPECT_TRUE(offline == 0 || offline == 1) << offline;

    // String functions give back the very pointer they were given; with no browser SaveFile
    // writes nothing and the address bar has no address.
    const std::string file =
        (std::filesystem::temp_directory_path() / "quendrel_no_browser.html").string();
    std::filesystem::remove(file);
    EXPECT_EQ(quendrel_function<QuendrelText>("Go")(file.c_str()), file.c_str());
    EXPECT_EQ(quendrel_function<QuendrelText>("SaveFile")(file.c_str()), file.c_str());
    EXPECT_FALSE(std::filesystem::exists(file));
    const char* address = quendrel_function<QuendrelAnswer>("InvokeAddress")();
    ASSERT_NE(address, nullptr);
    EXPECT_STREQ(address, "");
    EXPECT_EQ(quendrel_function<QuendrelText>("Go")(nullptr), nullptr);
}

TEST(quendrel, DownloadConfigurationChangesOnlyTheFlagsItsArgumentsName) {
    const uint32_t all = (kDownloadOnly << 1) - 1;
    struct Case {
        uint32_t before;
        int which;
        double values[4];
        uint32_t after;
    } cases[] = {
        // 2 leaves background sounds alone; 1 adds images; 0 adds "no ActiveX download";
        // 1 removes "no frame download".
        {kNoFrameDownload, 1, {2, 1, 0, 1}, kImages | kNoActiveXDownload},
        {kBackgroundSounds | kNoFrameDownload,
         1,
         {2, 1, 0, 1},
         kBackgroundSounds | kImages | kNoActiveXDownload},
        {all, 1, {0, 0, 1, 0}, all & ~(kBackgroundSounds | kImages | kNoActiveXDownload)},
        // The second set: 1 removes the three "no" flags and adds resynchronise; 0 the reverse.
        {all, 2, {1, 1, 1, 1}, all & ~(kNoJava | kNoActiveXRun | kNoScripts)},
        {0, 2, {0, 0, 0, 0}, kNoJava | kNoActiveXRun | kNoScripts},
        {0, 2, {0.5, -1, 3, 1}, kResynchronize},
        // The URL encoding pair: any value but 0 adds "UTF-8 on", 0 adds "UTF-8 off"; the
        // other of the pair is left as it was.
        {kUtf8UrlsOff, 3, {0.5, 2, 2, 2}, kUtf8UrlsOff | kUtf8UrlsOn},
        {kUtf8UrlsOn,
         3,
         {0, 1, 0, 1},
         kUtf8UrlsOn | kUtf8UrlsOff | kVideos | kNoMetaCharset | kDownloadOnly},
        {all, 3, {1, 0, 1, 0}, all & ~(kVideos | kNoMetaCharset | kDownloadOnly)},
        // No such configuration function: nothing changes.
        {kImages, 4, {1, 1, 1, 1}, kImages},
        {kImages, 0, {0, 0, 0, 0}, kImages},
    };
    for (const Case& c : cases)
        EXPECT_EQ(apply_download_config(c.before, c.which, c.values), c.after)
            << "DownloadConfig" << c.which << " from " << c.before;
}

TEST(quendrel, DownloadFlagsBecomeTheBrowsersContentSettings) {
    struct Case {
        uint32_t flags;
        bool images, scripts, media;
    } cases[] = {
        {kDefaultDownloadFlags, true, true, true},
        {kImages | kNoScripts, true, false, false},
        {kBackgroundSounds, false, true, true},
        {kVideos | kNoJava | kNoActiveXRun, false, true, true},
        // Download only: pages are fetched, nothing in them is shown or run.
        {kDefaultDownloadFlags | kDownloadOnly, false, false, false},
    };
    for (const Case& c : cases) {
        const BrowserContentSettings s = content_settings(c.flags);
        EXPECT_EQ(s.images, c.images) << c.flags;
        EXPECT_EQ(s.scripts, c.scripts) << c.flags;
        EXPECT_EQ(s.media, c.media) << c.flags;
    }
}

TEST(quendrel, PixelArgumentsRoundHalvesToEvenAndStayInRange) {
    struct Case {
        double value;
        int pixels;
    } cases[] = {{2.5, 2},
                 {3.5, 4},
                 {-0.5, 0},
                 {-1.5, -2},
                 {299.6, 300},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {1e300, 1 << 20},
                 {-1e300, -(1 << 20)},
                 {std::numeric_limits<double>::infinity(), 1 << 20}};
    for (const Case& c : cases)
        EXPECT_EQ(pixels(c.value), c.pixels) << c.value;
}

} // namespace
