/*
 * Takes one host session through prepare, start and finish in a temporary folder named after the
 * process, and checks that its options turn up in the engine's launch options, director and file
 * layer.
 */
#include "host/session.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/launch.h"

namespace {

TEST(Session, HandsTheLaunchOptionsScreenAndDataFolderToTheGame) {
    namespace fs = std::filesystem;
    fs::path data = fs::temp_directory_path() / ("gb-session-" + std::to_string(::getpid()));
    host::Options o;
    o.headless = true;
    o.data = data.string();
    o.startLevel = 4;
    o.promoHost = "promo.test:8080";
    o.privacyHost = "privacy.test";
    o.seed = 99;
    o.screenWidth = 1280;
    o.screenHeight = 720;

    {
        host::Session session(o);
        std::string error;
        ASSERT_TRUE(session.prepare(error)) << error;
        ASSERT_TRUE(session.start());
        const auto& launch = engine::launchOptions();
        EXPECT_EQ(launch.startLevel, 4);
        EXPECT_EQ(launch.promoHost, "promo.test:8080");
        EXPECT_EQ(launch.privacyHost, "privacy.test");
        EXPECT_FALSE(launch.endRequested);
        EXPECT_EQ(engine::director().screenSize(), (engine::Size{1280, 720}));
        // The folder goes in without a closing slash and comes back with one.
        EXPECT_EQ(engine::files().writablePath(), data.string() + "/");
        session.finish(0);
    }
    // Checked after the inner block has destroyed the session, so the settings file must outlast
    // it.
    EXPECT_TRUE(fs::exists(data / "settings.db"));
    fs::remove_all(data);
}

} // namespace
