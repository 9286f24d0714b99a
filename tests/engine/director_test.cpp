/*
 * Steps a Director frame by frame and checks scene changes, fades, pausing and the mapping between
 * screen and design coordinates. Probe scenes append their lifecycle steps to a log owned by the
 * test, so the order across two scenes reads as one list. The stage's frames last 1/30 s, which
 * makes a 0.5 s fade 15 frames long. A change asked of a running director takes effect at the end
 * of the next frame, so the tests request it, step one frame and then look.
 */
#include <gtest/gtest.h>

#include "engine/action.h"
#include "support/stage.h"

using namespace engine;

namespace {

// Records the lifecycle steps it goes through.
class Probe : public Scene {
public:
    explicit Probe(std::vector<std::string>& log, std::string n) : log_(log) { setName(n); }
    void onEnter() override {
        Scene::onEnter();
        log_.push_back(name() + ".enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log_.push_back(name() + ".entered");
    }
    void onExit() override {
        Scene::onExit();
        log_.push_back(name() + ".exit");
    }
    ~Probe() override { log_.push_back("released"); }

private:
    std::vector<std::string>& log_;
};

} // namespace

TEST(Director, TheFirstSceneEntersAtOnce) {
    std::vector<std::string> log;  // outlives the scenes, which write to it when released
    Director d;
    setDirector(&d);
    d.runWithScene(std::make_shared<Probe>(log, "A"));
    EXPECT_EQ(log, (std::vector<std::string>{"A.enter", "A.entered"}));
    setDirector(nullptr);
}

TEST(Director, AFadeRunsBothScenesThenReleasesTheOldOne) {
    std::vector<std::string> log;  // outlives the scenes, which write to it when released
    test::Stage stage;
    int oldTicks = 0, newTicks = 0;
    {
        // The inner block drops the test's own pointers to both scenes. Otherwise a would keep the
        // old scene alive and "released" would not be logged when the director lets go.
        auto a = std::make_shared<Probe>(log, "A");
        stage.director.replaceScene(a, 0);
        stage.frames(1);
        // 0.1 s is 3 frames, so 15 frames give 5 ticks, and 14 give 4 with two frames left over.
        a->runAction(repeatForever(sequence({delay(0.1f), call([&] { ++oldTicks; })})));
        auto b = std::make_shared<Probe>(log, "B");
        b->runAction(repeatForever(sequence({delay(0.1f), call([&] { ++newTicks; })})));  // given while built
        stage.director.replaceScene(b, 0.5f);
    }
    log.clear();
    stage.frames(1);  // the change takes effect at the end of the frame it was asked in
    EXPECT_EQ(log, (std::vector<std::string>{"B.enter"}));
    EXPECT_EQ(stage.director.runningScene()->name(), "B");
    EXPECT_TRUE(stage.director.isFading());
    EXPECT_FALSE(stage.director.events().inputEnabled());

    stage.frames(14);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(oldTicks, 5);  // the old scene plays on during the fade: 15 frames
    EXPECT_EQ(newTicks, 4);  // the new one started with the fade: 14 frames
    stage.frames(1);
    // The old scene exits and is released before the new one hears that the transition is over.
    EXPECT_EQ(log, (std::vector<std::string>{"B.enter", "A.exit", "released", "B.entered"}));
    EXPECT_TRUE(stage.director.events().inputEnabled());
    EXPECT_FALSE(stage.director.isFading());

    auto scenes = stage.eventsOf("scene");
    // The stage's own scene, A and B. B's event is stamped 2/30 s: one frame brought in A, and B
    // entered at the end of the next.
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[2]["name"], "B");
    EXPECT_NEAR(scenes[2]["t"].get<double>(), 2.0 / 30, 1e-6);
}

TEST(Director, FadeDarknessRisesThenFalls) {
    test::Stage stage;
    auto next = Scene::create();
    stage.director.replaceScene(next, 0.5f);
    stage.frames(1);
    EXPECT_EQ(stage.director.sceneOnScreen(), stage.scene.get());
    stage.frames(7);
    // The fade is darkest at its middle, 7.5 frames in, so after 7 frames the darkness is 7 / 7.5
    // = 14/15.
    EXPECT_NEAR(stage.director.fadeDarkness(), 14.0 / 15, 1e-3);
    stage.frames(1);
    // Frame 8 is past the middle, so the scene on screen has changed over. Seven more frames
    // complete the 15 and the darkness is back to 0.
    EXPECT_EQ(stage.director.sceneOnScreen(), next.get());
    stage.frames(7);
    EXPECT_FLOAT_EQ(stage.director.fadeDarkness(), 0);
}

TEST(Director, AChangeDuringAFadeFinishesTheFadeFirst) {
    std::vector<std::string> log;  // outlives the scenes, which write to it when released
    test::Stage stage;
    stage.director.replaceScene(std::make_shared<Probe>(log, "A"), 0.5f);
    stage.frames(3);
    stage.director.replaceScene(std::make_shared<Probe>(log, "B"), 0.5f);
    stage.frames(1);
    // A had 3 of its 15 frames, yet it is told that it has entered before B enters. A.exit is not
    // there yet, because A stays until B's own fade ends.
    EXPECT_EQ(log, (std::vector<std::string>{"A.enter", "A.entered", "B.enter"}));
    stage.frames(15);
    EXPECT_EQ(log.back(), "B.entered");
}

TEST(Director, PausedFramesPassTheClockButRunNothing) {
    test::Stage stage;
    int fired = 0;
    stage.scene->runAction(sequence({delay(0.1f), call([&] { ++fired; })}));
    stage.director.pause();
    stage.frames(10);
    EXPECT_EQ(fired, 0);
    EXPECT_NEAR(stage.director.time(), 10.0 / 30, 1e-9);
    stage.director.resume();
    // The delay did not advance during the pause, so it still needs its full 3 frames.
    stage.frames(3);
    EXPECT_EQ(fired, 1);
}

TEST(Director, ViewAndDesignCoordinatesStretchBothWays) {
    Director d;
    d.setScreenSize({1280, 720});
    // The axes stretch separately, by 1280/960 and 720/640. View y runs down from the top and
    // design y up from the bottom, so view y 0 becomes 640.
    Vec2 design = d.viewToDesign({1280, 0});  // top right corner of the screen
    EXPECT_FLOAT_EQ(design.x, 960);
    EXPECT_FLOAT_EQ(design.y, 640);
    Vec2 view = d.designToView({480, 320});
    EXPECT_FLOAT_EQ(view.x, 640);
    EXPECT_FLOAT_EQ(view.y, 360);
    EXPECT_FLOAT_EQ(d.viewScaleY(), 720.0f / 640);
}
