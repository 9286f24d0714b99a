// The activity skeleton on a probe scene of each level: the home, next and camera buttons
// of the button bar, the black band of the invitation, the completion burst and the
// level hand-over.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "activities/ActivityScene.h"
#include "app/keys.h"
#include "app/scenes.h"
#include "engine/action.h"
#include "engine/capture.h"
#include "engine/director.h"
#include "engine/physics.h"
#include "engine/sprite.h"
#include "game/game_stage.h"
#include "shell/LevelUp.h"

namespace {

using engine::Json;

// A scene of the given level with no steps of its own: it counts the touches the
// skeleton hands on, and its camera condition is a switch.
class ProbeActivity : public ActivityScene {
public:
    explicit ProbeActivity(int level) : ActivityScene(level, "ProbeActivity", "InvitationScene.csb") {}
    bool cameraOk = true;
    int ownTouches = 0;

protected:
    bool touchBegan(engine::Touch&, engine::Vec2) override {
        ++ownTouches;
        return true;
    }
    bool cameraAllowed() override { return cameraOk; }
};

class Skeleton : public ::testing::Test {
protected:
    // The probe of `level` entered, past the exit dialog's first 3 s without touch.
    std::shared_ptr<ProbeActivity> enter(int level) {
        auto scene = engine::PhysicsScene::create();
        auto layer = std::make_shared<ProbeActivity>(level);
        if (!layer->initActivity(scene->physicsWorld())) return nullptr;
        scene->addChild(layer);
        probeScene = scene;
        stage.director.replaceScene(scene, 0);
        stage.frames(1);
        stage.seconds(3.1);
        return layer;
    }
    void tap(engine::Node* node) {
        engine::Rect box = node->worldBoundingBox();
        stage.tap(box.midX(), box.midY());
    }
    size_t mark() const { return stage.events.size(); }
    // The events of one kind since a mark.
    std::vector<Json> since(size_t from, const std::string& ev) const {
        std::vector<Json> out;
        for (size_t i = from; i < stage.events.size(); ++i)
            if (stage.events[i]["ev"] == ev) out.push_back(stage.events[i]);
        return out;
    }
    std::vector<std::string> effectFiles(size_t from) const {
        std::vector<std::string> files;
        for (auto& e : since(from, "effect")) files.push_back(e["file"]);
        return files;
    }
    // The first value the scene touch switch was given since a mark ("none": not written).
    // A scene that leaves switches it off before the next scene is built, and building a
    // scene switches it on again.
    Json firstTouchState(size_t from) const {
        for (auto& e : since(from, "setting"))
            if (e["key"] == keys::touchState) return e["value"];
        return "none";
    }
    std::string runningName() { return stage.director.runningScene()->traceName(); }

    test::GameStage stage;
    engine::ScenePtr probeScene;
};

TEST_F(Skeleton, HomeStopsEverythingStoresTheLevelAndLeavesForTheMap) {
    struct Case {
        int level;
        int storedHandPointer;
    };
    for (Case c : {Case{1, 1}, Case{5, 5}, Case{10, 0}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        auto probe = enter(c.level);
        ASSERT_TRUE(probe && probe->homeButton);
        bool stepRan = false;
        probe->runAction(engine::timed({{0.5f, [&] { stepRan = true; }}}));
        size_t from = mark();
        tap(probe->homeButton);

        auto stops = since(from, "effect_stop");
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0]["all"], true);
        EXPECT_EQ(effectFiles(from), std::vector<std::string>{"sounds/selection.mp3"});
        EXPECT_EQ(firstTouchState(from), false);
        EXPECT_EQ(stage.settings.getInt(keys::HandPointerPosition, -1), c.storedHandPointer);
        EXPECT_EQ(probe->ownTouches, 1) << "the scene's own tests still follow";

        // The listeners are gone: the old scene hears nothing more.
        stage.tap(480, 320);
        EXPECT_EQ(probe->ownTouches, 1);
        stage.seconds(1);
        EXPECT_FALSE(stepRan) << "the step that was running is cancelled";
        EXPECT_NE(stage.director.runningScene(), probeScene.get());
        EXPECT_NE(runningName().find("GamePlaySceneSelection"), std::string::npos) << runningName();
    }
}

TEST_F(Skeleton, NextLeadsToTheFollowingLevelAndThePartyHasNone) {
    for (int level : {1, 8, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        auto probe = enter(level);
        ASSERT_TRUE(probe && probe->nextButton);
        size_t from = mark();
        tap(probe->nextButton);
        ASSERT_EQ(since(from, "effect_stop").size(), 1u);
        EXPECT_EQ(effectFiles(from), std::vector<std::string>{"sounds/selection.mp3"});
        EXPECT_EQ(firstTouchState(from), false);
        stage.seconds(1);
        EXPECT_NE(stage.director.runningScene(), probeScene.get());
        EXPECT_NE(runningName().find(scenes::levelClassName(level + 1)), std::string::npos) << runningName();
    }
    auto party = enter(10);
    EXPECT_EQ(party->nextButton, nullptr);
}

TEST_F(Skeleton, ATouchIsRefusedWhileSceneTouchIsOffOrTheSceneIsBusy) {
    auto probe = enter(2);
    stage.settings.setBool(keys::touchState, false);
    tap(probe->homeButton);
    probe->busy = true;
    stage.settings.setBool(keys::touchState, true);
    tap(probe->nextButton);
    stage.seconds(1);
    EXPECT_EQ(probe->ownTouches, 0);
    EXPECT_EQ(stage.director.runningScene(), probeScene.get());
    probe->busy = false;
    stage.tap(480, 320);
    EXPECT_EQ(probe->ownTouches, 1);
}

class SkeletonCamera : public Skeleton {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("gb-skeleton-" + std::to_string(::getpid()));
        stage.files.setWritablePath(folder.string());
        engine::capture().failPending();
    }
    void TearDown() override {
        engine::capture().failPending();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void fulfilCapture() {
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(frame, nullptr);
        engine::capture().fulfil(frame);
        SDL_FreeSurface(frame);
    }
    std::filesystem::path folder;
};

TEST_F(SkeletonCamera, APhotoHidesTheBarTakesTheScreenAndShowsItAgain) {
    auto probe = enter(4);
    ASSERT_TRUE(probe && probe->cameraButton);
    size_t from = mark();
    tap(probe->cameraButton);
    // The handler and the photo each play the camera sound, at the same moment.
    EXPECT_EQ(effectFiles(from), (std::vector<std::string>{"sounds/camera.mp3", "sounds/camera.mp3"}));
    EXPECT_TRUE(probe->photoFrame->isVisible());
    for (engine::Node* n : {(engine::Node*)probe->homeButton, (engine::Node*)probe->nextButton,
                            (engine::Node*)probe->cameraButton})
        EXPECT_FALSE(n->isVisible());
    ASSERT_TRUE(engine::capture().hasPending());
    fulfilCapture();

    auto captures = since(from, "capture");
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0]["ok"], true);
    EXPECT_EQ(captures[0]["file"], (folder / "GalleryImageName.png").string());
    EXPECT_TRUE(std::filesystem::exists(folder / "GalleryImageName.png"));
    EXPECT_FALSE(probe->photoFrame->isVisible());
    for (engine::Node* n : {(engine::Node*)probe->homeButton, (engine::Node*)probe->nextButton,
                            (engine::Node*)probe->cameraButton})
        EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(stage.sentNames().back(), "savePhoto");
    EXPECT_EQ(stage.director.runningScene(), probeScene.get());
}

TEST_F(SkeletonCamera, AFailedCaptureLeavesTheBarHiddenAndSendsNothing) {
    auto probe = enter(4);
    tap(probe->cameraButton);
    const size_t sentBefore = stage.sent.size();
    engine::capture().failPending();
    EXPECT_FALSE(probe->homeButton->isVisible());
    EXPECT_TRUE(probe->photoFrame->isVisible());
    EXPECT_EQ(stage.sent.size(), sentBefore);
}

TEST_F(SkeletonCamera, TheCameraAnswersOnlyWhenTheScenesConditionAllowsIt) {
    auto probe = enter(4);
    probe->cameraOk = false;
    size_t from = mark();
    tap(probe->cameraButton);
    EXPECT_TRUE(effectFiles(from).empty());
    EXPECT_FALSE(engine::capture().hasPending());
    EXPECT_EQ(probe->ownTouches, 1);
}

TEST_F(Skeleton, OnlyTheInvitationLaysTheBlackBandOverTheTopStrip) {
    auto invitation = enter(1);
    ASSERT_NE(invitation->blackBand, nullptr);
    engine::Sprite* band = invitation->blackBand;
    EXPECT_EQ(band->picture(), "black.png");
    EXPECT_EQ(band->parent(), invitation.get());
    EXPECT_EQ(band->localZ(), 20);
    EXPECT_FLOAT_EQ(band->scaleX(), 9.8f);
    EXPECT_FLOAT_EQ(band->scaleY(), 10.0f);
    // Wholly above the design area, over its whole width.
    engine::Rect box = band->boundingBox();
    EXPECT_FLOAT_EQ(box.minY(), 640);
    EXPECT_FLOAT_EQ(box.minX(), 0);
    EXPECT_GE(box.maxX(), 960);

    auto spa = enter(2);
    EXPECT_EQ(spa->blackBand, nullptr);
}

TEST_F(Skeleton, TheCompletionBurstStartsItsFiveStarsOneSecondApart) {
    auto probe = enter(1);
    for (auto* star : probe->completionStars) ASSERT_NE(star, nullptr);
    size_t from = mark();
    const double start = stage.director.time();
    probe->ExplosionParticalPlay();
    stage.seconds(5);
    std::vector<double> starts;
    for (auto& e : since(from, "particle"))
        if (e["op"] == "start") starts.push_back(e["t"].get<double>() - start);
    ASSERT_EQ(starts.size(), 5u);
    // Star 1 in the sequence's first frame, then one a second from the call on.
    EXPECT_LE(starts[0], 1.0 / 30 + 1e-6);
    for (size_t i = 1; i < 5; ++i) EXPECT_NEAR(starts[i], double(i), 1e-3) << "star " << i + 1;
}

TEST_F(Skeleton, TheLevelHandOverShrinksHomeAndNextAndShowsThePopupOfTheLevel) {
    auto probe = enter(7);
    probe->levelHandOver();
    EXPECT_EQ(probe->homeButton->scale(), 0);
    EXPECT_EQ(probe->nextButton->scale(), 0);
    LevelUp* popup = nullptr;
    for (auto& child : probe->children())
        if (auto* p = dynamic_cast<LevelUp*>(child.get())) popup = p;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->level, 7);
    EXPECT_EQ(popup->localZ(), 20);
    stage.frames(1);
    EXPECT_TRUE(popup->touchReady);
}

} // namespace
