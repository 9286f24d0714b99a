/*
 * Checks the game's base layer and the ad bridge by playing both sides of the message link. A test
 * sets up a GameStage, puts a bare layer in its scene, then feeds it settings, shell messages and
 * direct calls. Time moves when the test runs frames, and incoming messages wait for the next
 * frame, so expectations come after a frames or seconds call wherever delivery or timers matter.
 * Results are read back from the stage: stored settings, names of sent messages, audio events and
 * node positions. Settings that the layer's constructor overwrites, such as the touch state, have
 * to be set after the layer exists.
 */
#include <gtest/gtest.h>

#include "app/keys.h"
#include "base/loadAd.h"
#include "game/game_stage.h"

using engine::Json;

namespace {

// The smallest scene layer: the base chain and nothing else.
class Probe : public loadAd {};

// The scene and the returned pointer share ownership, so a test that wants the layer dead must
// take it out of the scene and also reset its own pointer.
std::shared_ptr<Probe> addProbe(test::GameStage& stage) {
    auto p = std::make_shared<Probe>();
    stage.scene->addChild(p);
    return p;
}

} // namespace

TEST(Bridge, MessagesBecomeTheirExactJsonText) {
    // The comparison is on raw text, so key order and the absence of spaces count. Null params
    // must still appear, as a JSON null.
    EXPECT_EQ(bridge::messageText("hideAd", nullptr), R"({"calling_method_name":"hideAd","calling_method_params":null})");
    bridge::Params p{{"bundleid", "loadADMob"}};
    EXPECT_EQ(bridge::messageText("loadAdMobBanner", &p),
              R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})");
}

TEST(Bridge, TheBannerReportStoresTheHeightAndHidesTheBanner) {
    // A height may come as text or as a number. Fractions are cut, not rounded, so 99.5 is stored
    // as 99, and text that is no number gives 0.
    struct Case {
        Json reported;
        int stored;
    };
    // A number no int can hold is no banner.
    for (auto c : {Case{"100", 100}, Case{100, 100}, Case{"tall", 0}, Case{"", 0}, Case{1e300, 0}, Case{-1e300, 0},
                   Case{18446744073709551615ull, 0}, Case{99.5, 99}}) {
        test::GameStage stage;
        auto layer = addProbe(stage);
        // This callback has the same name as the banner report and fails if reached: the report is
        // handled without being passed on to registered callbacks.
        bridge::addCallback("bannerSel", "returnFromBanner", layer.get(), [](engine::Node*, const Json&) { FAIL(); });
        stage.shell("returnFromBanner", {{"bundleid", c.reported}});
        stage.frames(2);
        EXPECT_EQ(stage.settings.getInt(keys::adData, -1), c.stored);
        // This flag marks that a height was reported; setSceneScale needs it to squeeze a scene.
        EXPECT_TRUE(stage.settings.getBool(keys::scaleY, false));
        EXPECT_EQ(stage.sentNames(), std::vector<std::string>{"hideAd"});
    }
}

TEST(Bridge, CallbacksArriveOnTheNextFrameOnlyWhileTheirTargetLives) {
    test::GameStage stage;
    auto layer = addProbe(stage);
    int calls = 0;
    Json got;
    bridge::addCallback("AdSelectors", "onCloseReturn", layer.get(), [&](engine::Node*, const Json& d) {
        ++calls;
        got = d;
    });
    // A name nobody registered for is ignored and must not disturb the message after it.
    stage.shell("unknownName", {{"a", "b"}});
    stage.shell("onCloseReturn", {{"x", "1"}});
    EXPECT_EQ(calls, 0);
    stage.frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got["x"], "1");

    // The message is queued while the layer still lives and the layer dies before the frame that
    // would deliver it, so the target has to be checked at delivery, not at arrival.
    stage.shell("onCloseReturn");
    layer->removeFromParent();
    layer.reset();
    stage.frames(2);
    EXPECT_EQ(calls, 1);
}

// A message nested far too deep is refused before anything parses or copies it.
TEST(Bridge, AMessageNestedTooDeepIsReportedAndDropped) {
    test::GameStage stage;
    auto layer = addProbe(stage);
    int calls = 0;
    bridge::addCallback("g", "onCloseReturn", layer.get(), [&](engine::Node*, const Json&) { ++calls; });
    std::string deep = R"({"calling_method_name":"onCloseReturn","calling_method_params":)" + std::string(100000, '[') +
                       std::string(100000, ']') + "}";
    testing::internal::CaptureStderr();
    engine::shellLink().callNative(deep);
    std::string err = testing::internal::GetCapturedStderr();
    stage.frames(1);
    EXPECT_EQ(calls, 0);
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // "starts with" test.
    EXPECT_EQ(err.rfind("error: on line 1: ", 0), 0u) << err;
    // The callback refers to the local counter, so it is taken out before that counter goes out of
    // scope.
    bridge::removeCallbacksInGroup("g");
}

TEST(Bridge, TextThatDoesNotParseIsDropped) {
    test::GameStage stage;
    auto layer = addProbe(stage);
    int calls = 0;
    bridge::addCallback("g", "onCloseReturn", layer.get(), [&](engine::Node*, const Json&) { ++calls; });
    testing::internal::CaptureStderr();
    engine::shellLink().callNative("{\"calling_method_name\":\n \"onCloseReturn\",, }");
    std::string err = testing::internal::GetCapturedStderr();
    stage.frames(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(err.rfind("error: on line 2: ", 0), 0u) << err;
    bridge::removeCallbacksInGroup("g");
}

TEST(Music, TheToggleIsDeadWhileSceneTouchIsOff) {
    test::GameStage stage;
    stage.settings.setBool(keys::soundState, true);
    stage.settings.setBool(keys::effectState, true);
    auto layer = addProbe(stage);
    Music& m = *layer;
    m.addSoundButton(100, 100, layer.get());
    // Comes after addProbe, because constructing the layer switches touch on again.
    stage.settings.setBool(keys::touchState, false);
    m.toggleSound();
    EXPECT_TRUE(m.musicOn);
    EXPECT_EQ(m.soundItem->normalImage(), "soundOn.png");
    stage.settings.setBool(keys::touchState, true);
    m.toggleSound();
    EXPECT_FALSE(m.musicOn);
    EXPECT_FALSE(stage.settings.getBool(keys::soundState, true));
    EXPECT_EQ(m.soundItem->normalImage(), "soundOff.png");
    EXPECT_FLOAT_EQ(stage.audio.musicVolume(), 0.0f);
}

TEST(Music, EffectsOffPlayNothingAndMusicOffLeavesMusicAlone) {
    test::GameStage stage;
    stage.settings.setBool(keys::soundState, false);
    stage.settings.setBool(keys::effectState, false);
    Music m;
    // 0 is the id returned when no effect was started.
    EXPECT_EQ(m.playEffect("sounds/selection.mp3"), 0u);
    m.playbackGroundMusic("sounds/bg.mp3");
    m.stopbackGroundMusic();
    EXPECT_TRUE(stage.eventsOf("effect").empty());
    // Setting the volume is tolerated with music off; a play or stop event would fail here.
    for (auto& e : stage.eventsOf("music")) EXPECT_EQ(e["op"], "volume");
}

TEST(Animations, ChildRectCarriesTheOriginIntoTheParentsSpace) {
    test::GameStage stage;
    auto layer = addProbe(stage);
    auto parent = engine::Node::create();
    parent->setPosition(100, 50);
    auto child = engine::Node::create();
    child->setContentSize({20, 10});
    child->setPosition(5, 5);
    parent->addChild(child);
    // The child's corner is the parent's position plus its own: 100 + 5 and 50 + 5.
    EXPECT_EQ(layer->getChildRect(parent.get(), child.get()), engine::Rect(105, 55, 20, 10));
    parent->setScale(2);
    // The parent's scale stretches the child's offset, 100 + 2 * 5 and 50 + 2 * 5, but the
    // returned size stays the child's own 20 by 10.
    EXPECT_EQ(layer->getChildRect(parent.get(), child.get()), engine::Rect(110, 60, 20, 10));
}

TEST(Animations, QuadrantsAndTheEyeThatFollowsAPoint) {
    test::GameStage stage;
    auto layer = addProbe(stage);
    // Quadrants tell where the first point lies from the second: 1 has both coordinates smaller, 2
    // a larger x, 3 both larger, 4 a larger y. An equal coordinate belongs to none and gives 0.
    EXPECT_EQ(layer->getQuardent({1, 1}, {2, 2}), 1);
    EXPECT_EQ(layer->getQuardent({3, 1}, {2, 2}), 2);
    EXPECT_EQ(layer->getQuardent({3, 3}, {2, 2}), 3);
    EXPECT_EQ(layer->getQuardent({1, 3}, {2, 2}), 4);
    EXPECT_EQ(layer->getQuardent({2, 3}, {2, 2}), 0);

    auto eye = engine::Node::create();
    eye->setPosition(200, 100);
    layer->addChild(eye);
    // The eye's position taken as a point of its own space: (400, 200) in the world.
    layer->iMover(10, eye.get(), {200, 100}, {600, 300});
    // The target lies (200, 100) away from the world point. Radius 10 scales that down per axis,
    // so the eye moves from its base to about (203.57, 102.27).
    EXPECT_NEAR(eye->position().x, 200 + 10.0f / 560 * 200, 1e-3);
    EXPECT_NEAR(eye->position().y, 100 + 10.0f / 440 * 100, 1e-3);
    // Level with the eye's world point (quadrant 0): the eye keeps to the formula, so it
    // does not leap to its world point, which lies in another space.
    eye->setPosition(200, 100);
    layer->iMover(10, eye.get(), {200, 100}, {600, 200});
    EXPECT_NEAR(eye->position().x, 200 + 10.0f / 560 * 200, 1e-3);
    EXPECT_NEAR(eye->position().y, 100, 1e-3);
    // On the top edge there is no room to look: the eye rests at its base point.
    eye->setPosition(200, 320);
    // The base point differs from the eye's current place, so a call that left the eye alone would
    // fail.
    layer->iMover(10, eye.get(), {50, 60}, {600, 300});
    EXPECT_EQ(eye->position(), engine::Vec2(50, 60));
}

TEST(Animations, ConstructingASceneSwitchesTouchOnAndRunSceneFades) {
    test::GameStage stage;
    stage.settings.setBool(keys::touchState, false);
    auto layer = addProbe(stage);
    EXPECT_TRUE(layer->isSceneTouchEnable());
    layer->disableSceneTouch();
    EXPECT_FALSE(layer->isSceneTouchEnable());
    auto next = engine::Scene::create();
    layer->runScene(next);
    stage.frames(1);
    EXPECT_EQ(stage.director.runningScene(), next.get());
    EXPECT_TRUE(stage.director.isFading());
    // With the frame above this makes 16 frames, a little over half a second, by which the fade
    // must be over.
    stage.frames(15);
    EXPECT_FALSE(stage.director.isFading());
}

// --- the interstitial loading screen -----------------------------------------------------

namespace {

// Times are director seconds read after a frame has run; screenGoneAt stays -1 while the screen
// has not gone.
struct Timing {
    std::vector<std::pair<std::string, double>> sent;  // message and when
    double screenGoneAt = -1;
};

// Plays one loading screen with the given settings and records what happened when. A negative
// closeAt means the interstitial is never closed.
Timing runLoadingScreen(int useCase, int load, int show, double closeAt = -1) {
    test::GameStage stage;
    stage.settings.setInt(keys::useCase, useCase);
    stage.settings.setInt(keys::load, load);
    stage.settings.setInt(keys::show, show);
    auto layer = addProbe(stage);
    Timing out;
    size_t seen = 0;
    layer->loadInterAd(layer.get(), nullptr);
    // 35 seconds at 30 frames a second, enough to pass the latest expected event at 31.2 s.
    for (int frame = 0; frame < 30 * 35; ++frame) {
        // Director time is a sum of fractions, so it is compared with a small margin. The close
        // goes in before the frame that delivers it.
        if (closeAt >= 0 && std::abs(stage.director.time() - closeAt) < 1e-6) stage.shell("onCloseReturn");
        stage.frames(1);
        // The running index stamps a message once, with the time of the first frame after which it
        // is seen; those sent by loadInterAd itself get the first frame's time.
        for (; seen < stage.sent.size(); ++seen)
            out.sent.push_back({engine::Json::parse(stage.sent[seen])["calling_method_name"], stage.director.time()});
        if (out.screenGoneAt < 0 && !layer->loadingScreen) out.screenGoneAt = stage.director.time();
    }
    // The default is true, so a flag that was never written fails as well.
    EXPECT_FALSE(stage.settings.getBool(keys::isOnLoading, true));
    return out;
}

double when(const Timing& t, const std::string& name) {
    for (auto& [n, at] : t.sent)
        if (n == name) return at;
    // No real time is negative, so -1 also makes the time checks fail for a message that was not
    // sent.
    return -1;
}

} // namespace

TEST(LoadingScreen, TimingsOfEachUseCase) {
    struct Case {
        const char* name;
        int useCase, load, show;
        double interstitialAt, goneAt;
    };
    // Outside use case 3 the interstitial is asked for at show + 1 s and the screen goes at load +
    // 1.2 s, both settings first held to 0 to 30: load 2 gives 3.2, load -5 counts as 0 and gives
    // 1.2, load 100000 counts as 30 and gives 31.2. The two timers are independent, so the request
    // may come after the screen has gone.
    for (auto c : {Case{"start values", 2, 5, 1, 2.0, 6.2}, Case{"use case 1", 1, 5, 1, 2.0, 6.2},
                   Case{"use case 3", 3, 5, 1, 0.2, 0.4}, Case{"show 0", 2, 5, 0, 1.0, 6.2},
                   Case{"load 2", 2, 2, 1, 2.0, 3.2}, Case{"unknown use case", 7, 5, 1, 2.0, 6.2},
                   // The server's numbers are used within 0 to 30 s only, so the screen always leaves.
                   Case{"load beyond 30 s", 2, 100000, 1, 2.0, 31.2}, Case{"negative load", 2, -5, 1, 2.0, 1.2},
                   Case{"show at the largest int", 2, 5, 2147483647, 31.0, 6.2}}) {
        SCOPED_TRACE(c.name);
        Timing t = runLoadingScreen(c.useCase, c.load, c.show);
        // Half a minute of frames adds up to a frame's worth of rounding.
        const double tolerance = std::max(c.interstitialAt, c.goneAt) > 20 ? 1.0 / 30 + 1e-6 : 1e-6;
        EXPECT_NEAR(when(t, "loadAdMobInterstitial"), c.interstitialAt, tolerance);
        EXPECT_NEAR(t.screenGoneAt, c.goneAt, tolerance);
        ASSERT_FALSE(t.sent.empty());
        EXPECT_EQ(t.sent[0].first, "hideAd");
        EXPECT_EQ(t.sent[1].first, "requestAdMobInterstitial");
        // The banner is asked back 0.2 s before the screen goes, or at the same moment in use case
        // 3.
        EXPECT_NEAR(when(t, "showAd"), c.goneAt - (c.useCase == 3 ? 0 : 0.2), tolerance);
    }
}

TEST(LoadingScreen, AnInterstitialClosedEarlyTakesTheScreenAwayAndTheTimerNeverRunsItsEnd) {
    // Left alone this screen would go at 6.2 s. The run continues well past that, so a timer still
    // alive would show up as a sent showAd.
    Timing t = runLoadingScreen(2, 5, 1, 3.0);
    EXPECT_NEAR(t.screenGoneAt, 3.0 + 1.0 / 30, 1e-6);  // delivered on the next frame
    EXPECT_EQ(when(t, "showAd"), -1);                   // no banner height known
}

TEST(LoadingScreen, ACloseAfterTheScreenIsGoneOnlyRescales) {
    test::GameStage stage;
    auto layer = addProbe(stage);
    layer->loadInterAd(layer.get(), nullptr);
    stage.seconds(7);
    ASSERT_EQ(layer->loadingScreen, nullptr);
    // Set again by hand, since the finished screen has already cleared it; the late close must
    // clear it once more.
    stage.settings.setBool(keys::isOnLoading, true);
    stage.shell("onCloseReturn");
    stage.frames(2);
    EXPECT_FALSE(stage.settings.getBool(keys::isOnLoading, true));
}

TEST(Banner, ASceneIsSqueezedUnderAReportedBannerFromTheBottomUp) {
    struct Case {
        int banner;
        float scale;
    };
    // Heights above 0 and below the screen's 720 squeeze the scene: 100 gives 1 - 100 / 720, about
    // 0.861. Anything else leaves the scale at 1.
    for (auto c : {Case{100, 1 - 100.0f / 720}, Case{0, 1}, Case{-50, 1}, Case{720, 1}, Case{5000, 1}}) {
        SCOPED_TRACE(c.banner);
        test::GameStage stage;
        stage.director.setScreenSize({1280, 720});
        auto layer = addProbe(stage);
        stage.settings.setBool(keys::scaleY, true);
        stage.settings.setInt(keys::adData, c.banner);
        layer->setSceneScale(layer.get());
        EXPECT_NEAR(layer->scaleY(), c.scale, 1e-4);
        // Scaling about the bottom left corner keeps the lower edge at 0 and frees the strip at
        // the top.
        EXPECT_EQ(layer->anchor(), engine::Vec2(0, 0));
        EXPECT_NEAR(layer->boundingBox().minY(), 0, 1e-3);
        EXPECT_EQ(stage.sentNames(), std::vector<std::string>{"showAd"});
    }
}

TEST(Banner, NoBannerIsAskedForBeforeTheMainMenuAllowsIt) {
    test::GameStage stage;
    auto layer = addProbe(stage);
    // Neither a banner height nor the permission is set yet, so this call must send nothing.
    layer->setSceneScale(layer.get());
    EXPECT_TRUE(stage.sent.empty());
    stage.settings.setBool(keys::bannerAllowed, true);
    layer->setSceneScale(layer.get());
    EXPECT_EQ(stage.sentNames(), std::vector<std::string>{"loadAdMobBanner"});
    EXPECT_EQ(bridge::callbackCount(), 1u);
    layer->setSceneScale(layer.get());
    EXPECT_EQ(bridge::callbackCount(), 1u);  // the group is cleared before registering again
}
