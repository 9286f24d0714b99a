/*
 * Checks the desktop's substitute for the phone shell at two levels. AutoShell is fed messages and
 * clock values directly, and its poll hands out the JSON replies that have fallen due.
 * StandInShell sits on the engine's shell link, so there a message goes through send and the reply
 * comes back through the native handler once frame has moved the time on. Because time is an
 * argument, no test has to sleep. The last test covers copying a saved photo into the pictures
 * folder.
 */
#include "host/shell_auto.h"
#include "host/stand_in_shell.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/shell.h"
#include "support/stage.h"

namespace {

TEST(AutoShell, AnswersTheBannerAfterASecondAndClosesInterstitialsAfterThree) {
    test::Stage stage;
    stage.director.setScreenSize({1280, 720});
    host::AutoShell shell;
    // The interstitial asked for at 10.0 closes at 13.0, while the banner asked for at 10.5 is
    // answered at 11.5. Replies therefore come in the order they fall due, not in the order of the
    // requests.
    shell.onMessage("loadAdMobInterstitial", {{"bundleid", "loadADMob"}}, 10.0);
    shell.onMessage("loadAdMobBanner", {{"bundleid", "loadADMob"}}, 10.5);
    // This message earns no reply: only two texts are collected in the end and nothing stays
    // pending.
    shell.onMessage("hideAd", nullptr, 10.5);

    std::vector<std::string> got;
    auto collect = [&](const std::string& text) { got.push_back(text); };
    shell.poll(11.49, collect);
    EXPECT_TRUE(got.empty());
    shell.poll(11.5, collect);
    ASSERT_EQ(got.size(), 1u);
    auto banner = engine::Json::parse(got[0]);
    EXPECT_EQ(banner["calling_method_name"], "returnFromBanner");
    // The height travels as a string, here "113" for a screen 720 high.
    EXPECT_EQ(banner["calling_method_params"]["bundleid"], std::to_string(host::AutoShell::bannerHeight(720)));
    shell.poll(13.0, collect);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(engine::Json::parse(got[1])["calling_method_name"], "onCloseReturn");
    EXPECT_EQ(shell.pending(), 0u);
}

// In the window the desktop has no ad network: no banner report unless --banner gives a
// height, which is then reported as it stands.
TEST(AutoShell, TheWindowReportsABannerOnlyWhenToldItsHeight) {
    struct Case {
        const char* name;
        std::optional<int> height;
        bool answers;
        const char* reported;  // null: no report
    };
    // On this screen, 640 high, the computed height is 100. The 90 of the last case must come
    // through unscaled, which tells the two sources apart.
    const Case cases[] = {
        {"headless auto", host::AutoShell::kComputedBanner, true, "100"},
        {"window, no --banner", std::nullopt, false, nullptr},
        {"window, --banner 90", 90, true, "90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Stage stage;
        stage.director.setScreenSize({960, 640});
        host::AutoShell shell(c.height, c.answers);
        shell.onMessage("loadAdMobBanner", {{"bundleid", "loadADMob"}}, 0.0);
        std::vector<std::string> got;
        // Five seconds is well past the one second a banner answer takes, so an empty result means
        // no report at all, not a late one.
        shell.poll(5.0, [&](const std::string& text) { got.push_back(text); });
        if (!c.reported) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(engine::Json::parse(got[0])["calling_method_params"]["bundleid"], c.reported);
    }
}

TEST(AutoShell, BannerHeightIsFiftyPointsOfAScreen320High) {
    EXPECT_EQ(host::AutoShell::bannerHeight(320), 50);
    EXPECT_EQ(host::AutoShell::bannerHeight(640), 100);
    // 720 * 50 / 320 is 112.5, so a half is rounded up and not cut off.
    EXPECT_EQ(host::AutoShell::bannerHeight(720), 113);
}

TEST(StandInShell, ManualModeAnswersNothingByItself) {
    test::Stage stage;
    // Shared by both blocks below: the text from the manual shell is still in it when the
    // automatic one starts, hence the sizes 1 and then 2.
    std::vector<std::string> native;
    engine::shellLink().setNativeHandler([&](const std::string& t) { native.push_back(t); });
    {
        host::StandInShell shell(host::ShellMode::Manual);
        shell.install();
        engine::shellLink().send(R"({"calling_method_name":"loadAdMobBanner","calling_method_params":null})");
        shell.frame(100);
        EXPECT_TRUE(native.empty());
        // Text handed over by the caller goes through as it is, without having to be JSON.
        shell.callNative("raw text");
        EXPECT_EQ(native, std::vector<std::string>{"raw text"});
    }
    {
        host::StandInShell shell(host::ShellMode::Auto);
        shell.install();
        engine::shellLink().send(R"({"calling_method_name":"loadAdMobBanner","calling_method_params":null})");
        // Half a second after the request the reply is not yet due.
        shell.frame(stage.director.time() + 0.5);
        EXPECT_EQ(native.size(), 1u);
        shell.frame(stage.director.time() + 1.0);
        ASSERT_EQ(native.size(), 2u);
        EXPECT_NE(native[1].find("returnFromBanner"), std::string::npos);
    }
    // The handler refers to the local vector, so it has to be taken off the link before that
    // vector goes away.
    engine::shellLink().setNativeHandler(nullptr);
    // Received messages are traced by the link itself.
    EXPECT_FALSE(stage.eventsOf("receive").empty());
}

TEST(AutoShell, SavedPhotosGoToThePicturesFolderUnderATimeStampedName) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("gb-photo-" + std::to_string(::getpid()));
    fs::create_directories(root / "data");
    // Nine bytes, the size expected of the copy below. The temporary stream closes at the end of
    // the statement, so the file is complete before it is copied.
    std::ofstream(root / "data" / "GalleryImageName.png") << "png bytes";
    ::setenv("XDG_PICTURES_DIR", (root / "Pictures").c_str(), 1);

    std::string first = host::savePhotoToPictures((root / "data").string());
    std::string second = host::savePhotoToPictures((root / "data").string());
    ::unsetenv("XDG_PICTURES_DIR");

    ASSERT_FALSE(first.empty());
    EXPECT_EQ(fs::path(first).parent_path(), root / "Pictures");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(fs::path(first).filename().string().rfind("Glimmerbrook-", 0), 0u);
    EXPECT_NE(first, second);  // two photos in one second do not overwrite each other
    EXPECT_EQ(fs::file_size(second), 9u);
    // With no photo to copy the result is an empty string.
    EXPECT_TRUE(host::savePhotoToPictures((root / "nothing").string()).empty());
    fs::remove_all(root);
}

} // namespace
