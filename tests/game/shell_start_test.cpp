// The start of a run as the platform makes it: the start scene, the splash and the hand-over
// to the main menu, read from the trace.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/keys.h"
#include "engine/launch.h"
#include "engine/net/network.h"
#include "game/promotion_stage.h"

namespace {

using engine::Json;

// The game's start-up on a stage with no scene yet, so the start scene runs at once.
void launch(test::GameStage& stage) {
    engine::launchOptions() = {};
    stage.director.end();
    stage.events.clear();
    game::applicationDidFinishLaunching();
}

std::vector<std::pair<std::string, double>> scenesOf(const test::GameStage& stage) {
    std::vector<std::pair<std::string, double>> out;
    for (auto& e : stage.eventsOf("scene")) out.emplace_back(e["name"].get<std::string>(), e["t"].get<double>());
    return out;
}

// The settings written from the first write of `key` on, in order, as (key, value).
std::vector<std::pair<std::string, Json>> writesFrom(const test::GameStage& stage, const std::string& key,
                                                     size_t count) {
    std::vector<std::pair<std::string, Json>> out;
    for (auto& e : stage.eventsOf("setting")) {
        if (out.empty() && e["key"] != key) continue;
        if (out.size() == count) break;
        out.emplace_back(e["key"].get<std::string>(), e["value"]);
    }
    return out;
}

constexpr double kFrame = 1.0 / 30;

} // namespace

TEST(ShellStart, PolicyAtOnceSplashAfterFourTenthsMainMenuAboutSixSecondsLater) {
    test::GameStage stage;
    launch(stage);
    stage.seconds(8);
    auto scenes = scenesOf(stage);
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[0].first, "Policy");
    EXPECT_EQ(scenes[0].second, 0.0);
    EXPECT_EQ(scenes[1].first, "Splash");
    EXPECT_NEAR(scenes[1].second, 0.4, kFrame);
    EXPECT_EQ(scenes[2].first, "MainMenu");
    // The splash's 5 s timer, then the hand-over's 1 s.
    EXPECT_NEAR(scenes[2].second - scenes[1].second, 6.0, kFrame);
    auto logs = stage.eventsOf("log");
    ASSERT_FALSE(logs.empty());
    EXPECT_NEAR(logs.back()["t"].get<double>() - scenes[1].second, 5.0, kFrame);
    EXPECT_EQ(logs.back()["text"], "load next scene crash");
}

TEST(ShellStart, PolicyWritesItsStartValuesInOrderOverWhateverWasStored) {
    test::GameStage stage;
    // What a player's last run may have left behind.
    stage.settings.setBool(keys::soundState, false);
    stage.settings.setBool(keys::effectState, false);
    stage.settings.setBool(keys::touchState, false);
    stage.settings.setBool(keys::bannerAllowed, true);
    stage.settings.setInt(keys::useCase, 1);
    stage.settings.setInt(keys::totalCoins, 999);
    stage.settings.setBool("scene_7", true);
    stage.settings.setBool(keys::isOnLoading, true);  // the last run ended under a loading screen
    launch(stage);

    std::vector<std::pair<std::string, Json>> expected = {
        {"scaleY", false},      {"adData", 0},         {"totalCoins", 20},     {"currentLevel", 0},
        {"soundState", true},   {"effectState", true}, {"firstStart", true},   {"touchState", true},
        {"bannerAllowed", false}, {"status", false},   {"isOnLoading", false}, {"scene_0", true},
        {"scene_1", true},
        {"scene_2", true},      {"scene_3", false},    {"scene_4", false},     {"scene_5", false},
        {"scene_6", false},     {"scene_7", false},    {"scene_8", false},     {"scene_9", false},
        {"useCase", 2},         {"load", 5},           {"show", 1},
    };
    EXPECT_EQ(writesFrom(stage, "scaleY", expected.size()), expected);
    // The application marks the interstitial as not loaded once the start scene is built.
    auto writes = stage.eventsOf("setting");
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back()["key"], "isAdLoaded");
    EXPECT_EQ(writes.back()["value"], false);

    EXPECT_TRUE(stage.settings.getBool(keys::soundState, false));
    EXPECT_TRUE(stage.settings.getBool(keys::touchState, false));
    EXPECT_FALSE(stage.settings.getBool("scene_7", true));
    EXPECT_FALSE(stage.settings.getBool(keys::isOnLoading, true));
}

TEST(ShellStart, SplashResetsThePromotionValuesAndIgnoresTouches) {
    test::GameStage stage;
    // What the last run's downloads left behind.
    stage.settings.setString(keys::exitImagePath, "/old/exitImage.png");
    stage.settings.setBool(keys::downloadExitImageComplete, true);
    stage.settings.setBool(keys::laodingImages, false);
    launch(stage);
    stage.seconds(1);  // the splash is built at 0.4 s
    std::vector<std::pair<std::string, Json>> expected = {
        {"rulesMetaResponce", "NULL"},      {"rulesExitMetaResponce", "NULL"},
        {"exitImagePath", "NULL"},          {"adImagePath", "NULL"},
        {"newImagePath", "NULL"},           {"laodingImages", true},
        {"downloadAdImageComplete", false}, {"downloadExitImageComplete", false},
        {"downloadThumbImageComplete", false},
    };
    EXPECT_EQ(writesFrom(stage, "rulesMetaResponce", expected.size()), expected);

    // Touches anywhere on the logo change nothing and do not hurry the hand-over.
    for (auto [x, y] : {std::pair{480.f, 320.f}, {480.f, 270.f}, {20.f, 20.f}}) stage.tap(x, y);
    stage.seconds(4);
    ASSERT_EQ(scenesOf(stage).size(), 2u);
    stage.seconds(1.5);
    auto scenes = scenesOf(stage);
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_NEAR(scenes[2].second - scenes[1].second, 6.0, kFrame);
    // The only sound before the menu is the logo's, 1 s after the splash's fade in.
    auto effects = stage.eventsOf("effect");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]["file"], "allPubSounds/orvel-works.mp3");
    EXPECT_NEAR(effects[0]["t"].get<double>(), 0.4 + 0.5 + 1.0, kFrame);
}

TEST(ShellStart, SplashAsksForThePromotionListsAndGivesUpTheAnswersAfterFiveSeconds) {
    test::PromoStage stage;
    testsupport::PromoServer server(test::promoPictures());
    // Answers that come in real time after the splash's timer has run out in game time.
    // The six seconds of game time run as fast as the machine allows, which on a loaded
    // machine under the sanitizers can take more than a second: the answers wait longer.
    server.setDelay(testsupport::PromoServer::exitListPath, std::chrono::milliseconds(3500));
    server.setDelay(testsupport::PromoServer::startListPath, std::chrono::milliseconds(3500));
    stage.use(server);
    stage.director.end();
    game::applicationDidFinishLaunching();
    stage.seconds(1);
    ASSERT_EQ(stage.eventsOf("http").size(), 2u);
    EXPECT_EQ(engine::http().pending(), 2u);

    stage.seconds(5);  // past 5.4 s: the splash's timer shuts the client down
    EXPECT_EQ(engine::http().pending(), 0u);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(4000);
    while (std::chrono::steady_clock::now() < until) {
        engine::pollNetwork();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(stage.eventsOf("http_done").empty());
    EXPECT_EQ(stage.settings.getString(keys::rulesExitMetaResponce, ""), "NULL");
    EXPECT_EQ(stage.settings.getString(keys::rulesMetaResponce, ""), "NULL");
    EXPECT_EQ(server.requests(testsupport::PromoServer::exitListPath), 1);
}
