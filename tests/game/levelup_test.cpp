/*
 * Checks the level-up popup on a simulated game stage: how many stars it draws, when it starts to
 * take touches and which levels it can lead to. Each test puts the popup on the stage's scene,
 * runs it by frames and taps, then reads the popup's fields, the recorded sounds, the settings or
 * the running scene.
 */
#include <gtest/gtest.h>

#include "app/keys.h"
#include "app/scenes.h"
#include "engine/random.h"
#include "game/game_stage.h"
#include "shell/LevelUp.h"

namespace {

std::shared_ptr<LevelUp> showPopup(test::GameStage& stage, int level) {
    auto popup = LevelUp::createLevelUp(nullptr, stage.scene.get(), level);
    stage.scene->addChild(popup, 20);
    popup->showLevel();
    return popup;
}

// The centre of a popup button in design coordinates.
engine::Vec2 centreOf(engine::Node* n) {
    engine::Rect r = n->worldBoundingBox();
    return {r.midX(), r.midY()};
}

} // namespace

TEST(LevelUp, OneOrTwoStarsEachAboutHalfTheTimeNeverThree) {
    int counts[4] = {};
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        test::GameStage stage;
        // Seeding comes before the popup is made, so its draw follows from the seed.
        engine::seedRandom(seed);
        auto popup = showPopup(stage, 2);
        stage.frames(1);
        ASSERT_TRUE(popup->touchReady);
        // These bounds also keep the index into counts valid.
        ASSERT_GE(popup->stars, 1);
        ASSERT_LE(popup->stars, 3);
        ++counts[popup->stars];
    }
    EXPECT_EQ(counts[3], 0);
    // An even split gives about 200 of 400 with a standard deviation of 10, so 150 leaves five
    // deviations of room.
    EXPECT_GT(counts[1], 150);
    EXPECT_GT(counts[2], 150);
}

TEST(LevelUp, ATouchBeforeTheEntranceIsIgnoredEntirely) {
    test::GameStage stage;
    auto popup = showPopup(stage, 2);
    stage.tap(480, 320);
    EXPECT_TRUE(stage.eventsOf("effect").empty());
    stage.frames(1);
    auto effectsBefore = stage.eventsOf("effect").size();  // the congratulation sound
    stage.tap(5, 5);  // outside every button: only the selection sound
    auto effects = stage.eventsOf("effect");
    ASSERT_EQ(effects.size(), effectsBefore + 1);
    EXPECT_EQ(effects.back()["file"], "sounds/selection.mp3");
    stage.frames(20);
    EXPECT_EQ(stage.director.runningScene(), stage.scene.get());
}

TEST(LevelUp, HomeStoresTheLevelAndRunSceneNumberIgnoresLevelsOutsideTheStory) {
    test::GameStage stage;
    auto popup = showPopup(stage, 9);
    stage.frames(1);
    stage.tap(centreOf(popup->popupHome).x, centreOf(popup->popupHome).y);
    EXPECT_EQ(stage.settings.getInt(keys::HandPointerPosition, -1), 9);
    stage.frames(1);
    EXPECT_NE(stage.director.runningScene(), stage.scene.get());

    test::GameStage other;
    auto p2 = showPopup(other, 1);
    // 0 and 11 lie just outside the accepted range, whose upper end, 10, is tried below.
    for (int level : {0, 11, -3}) {
        p2->runSceneNumber(level);
        other.frames(1);
        EXPECT_EQ(other.director.runningScene(), other.scene.get()) << level;
    }
    p2->runSceneNumber(10);
    other.frames(1);
    EXPECT_NE(other.director.runningScene(), other.scene.get());
}
