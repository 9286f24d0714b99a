/*
 * Runs the shot recorder beside a ticking director, with a fake picture taker that only notes the
 * path and the frame number. The director's scene hook tells the recorder of each change, and
 * afterFrame, called after every tick, lets it take the picture once the scene has settled.
 */
#include "host/shots.h"

#include <gtest/gtest.h>

#include "support/stage.h"

namespace {

class Shots : public ::testing::Test {
protected:
    // push_back returns nothing, so the comma expression supplies the true that reports a picture
    // as taken.
    Shots() : shots("shots", [this](const std::string& path) { return taken.push_back({path, stage.director.frame()}), true; }) {
        stage.director.setSceneChangeHook([this](engine::Scene& s) { shots.sceneChanged(s); });
    }
    // The hook captures this fixture and must be gone before its members are destroyed.
    ~Shots() override { stage.director.setSceneChangeHook(nullptr); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            stage.director.tick();
            shots.afterFrame(stage.director);
        }
    }
    engine::ScenePtr scene(const char* name) {
        auto s = engine::Scene::create();
        s->setName(name);
        return s;
    }

    struct Taken {
        std::string path;
        uint64_t frame;
    };
    test::Stage stage;
    std::vector<Taken> taken;
    host::ShotRecorder shots;
};

TEST_F(Shots, AFadedSceneIsTakenWhenItsFadeEnds) {
    frames(1);
    stage.director.replaceScene(scene("Splash"), 0.5f);
    // Half a second is 15 frames here, so the picture falls on the 16th frame after the call.
    frames(15);  // the change starts in the first of these frames; 15 frames of fade follow it
    EXPECT_TRUE(taken.empty());
    frames(1);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].path, "shots/001-Splash.png");
    EXPECT_FALSE(stage.director.isFading());
}

TEST_F(Shots, ASceneWithoutFadeIsTakenOneFrameLater) {
    stage.director.replaceScene(scene("Photo"), 0);
    frames(1);
    EXPECT_TRUE(taken.empty());
    frames(1);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].path, "shots/001-Photo.png");
}

TEST_F(Shots, ASceneReplacedBeforeItsPictureStillGetsOneAndNumbersKeepTheOrder) {
    stage.director.replaceScene(scene("First"), 0.5f);
    // Three frames are well inside the fade, so First has no picture yet when it is replaced.
    frames(3);
    stage.director.replaceScene(scene("Second Scene"), 0.5f);
    frames(1);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].path, "shots/001-First.png");
    // A capture draws its number from the same counter as the scenes, and only the bare file name
    // of its path is kept.
    shots.captured("out/after-mask.png");
    frames(20);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[1].path, "shots/002-capture-after-mask.png");
    EXPECT_EQ(taken[2].path, "shots/003-Second_Scene.png");
    EXPECT_EQ(shots.written().size(), 3u);
}

TEST(ShotNames, OnlyLettersDigitsDashAndUnderscoreSurvive) {
    EXPECT_EQ(host::ShotRecorder::fileSafe("GamePlaySceneSpa"), "GamePlaySceneSpa");
    // The space, both slashes and both dots each become one underscore, so a scene name cannot
    // lead out of the folder.
    EXPECT_EQ(host::ShotRecorder::fileSafe("a b/../c"), "a_b____c");
    EXPECT_EQ(host::ShotRecorder::fileSafe(""), "unnamed");
}

TEST(ShotNames, AnEmptyFolderRecordsNothing) {
    int calls = 0;
    host::ShotRecorder none("", [&](const std::string&) { return ++calls, true; });
    auto s = engine::Scene::create();
    none.sceneChanged(*s);
    none.captured("x.png");
    EXPECT_EQ(calls, 0);
}

} // namespace
