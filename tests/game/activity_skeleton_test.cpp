// The activity skeleton on a probe scene of each level: the home, next and camera buttons
// of the button bar, the black band of the invitation, the completion burst and the
// level hand-over.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "activities/ActivityScene.h"
#include "app/keys.h"
#include "app/scenes.h"
#include "engine/action.h"
#include "engine/capture.h"
#include "engine/particles.h"
#include "engine/director.h"
#include "engine/launch.h"
#include "engine/physics.h"
#include "engine/sprite.h"
#include "game/game_stage.h"
#include "promotion/exitMenu.h"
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
    std::vector<StageControl> controls;

protected:
    std::vector<StageControl> stageControls() override { return controls; }
    bool touchBegan(engine::Touch&, engine::Vec2) override {
        ++ownTouches;
        return true;
    }
    bool cameraAllowed() override { return cameraOk; }
};

class Skeleton : public ::testing::Test {
protected:
    // The probe of `level` entered, `past` seconds ago: by default past the exit dialog's
    // first 3 s without touch and the loading screen's 6.2 s.
    std::shared_ptr<ProbeActivity> enter(int level, double past = 6.3) {
        auto scene = engine::PhysicsScene::create();
        auto layer = std::make_shared<ProbeActivity>(level);
        if (!layer->initActivity(scene->physicsWorld())) return nullptr;
        scene->addChild(layer);
        probeScene = scene;
        stage.director.replaceScene(scene, 0);
        stage.frames(1);
        stage.seconds(past);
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
    void back() {
        stage.director.events().keyPressed(engine::KeyCode::Back);
        stage.director.events().keyReleased(engine::KeyCode::Back);
    }
    static engine::Vec2 centre(const engine::Rect& r) { return {r.midX(), r.midY()}; }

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

// However the scene is left, nothing of it runs on into the next one: a step it had timed
// never runs (here, one that would start a looped sound during the fade), and a sound it
// left looping is stopped by the time the next scene has faded in.
TEST_F(Skeleton, LeavingByAnyButtonLeavesNoStepOrSoundOfTheOldSceneRunning) {
    struct Case {
        const char* button;
        bool popup;  // a button of the level-complete popup
        std::function<engine::Node*(ProbeActivity&, LevelUp*)> node;
    };
    const Case cases[] = {
        {"home", false, [](ProbeActivity& p, LevelUp*) { return p.homeButton; }},
        {"next", false, [](ProbeActivity& p, LevelUp*) { return p.nextButton; }},
        {"the popup's home", true, [](ProbeActivity&, LevelUp* u) { return u->popupHome; }},
        {"the popup's replay", true, [](ProbeActivity&, LevelUp* u) { return u->popupRefresh; }},
        {"the popup's next", true, [](ProbeActivity&, LevelUp* u) { return u->popupNext; }},
    };
    const std::string loop = "sounds/juicedrink.mp3";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto probe = enter(1);
        ASSERT_TRUE(probe);
        LevelUp* popup = nullptr;
        if (c.popup) {
            probe->levelHandOver();
            stage.frames(1);
            for (auto& child : probe->children())
                if (auto* u = dynamic_cast<LevelUp*>(child.get())) popup = u;
            ASSERT_NE(popup, nullptr);
        }
        probe->playEffect(loop, true);
        ProbeActivity* raw = probe.get();
        probe->runAction(engine::timed({{0.3f, [raw, loop] { raw->playEffect(loop, true); }}}));
        size_t from = mark();
        const double left = stage.director.time();
        tap(c.node(*probe, popup));
        probe.reset();
        stage.seconds(1.5);
        EXPECT_NE(stage.director.runningScene(), probeScene.get());
        for (const std::string& file : effectFiles(from)) EXPECT_NE(file, loop) << "a timed step ran after leaving";
        bool stopped = false;
        for (const Json& e : since(from, "effect_stop"))
            stopped = stopped || (e.value("all", false) && e["t"].get<double>() <= left + 0.5 + 2.0 / 30 + 1e-6);
        EXPECT_TRUE(stopped) << "the looping sound runs on into the next scene";
    }
}

// "isOnLoading" is true exactly while a loading screen shows. A scene left under its own
// screen does not leave it true behind it, nor clear it for the next scene's screen, which
// is built before the fade ends (and here also before the old screen's bar is full).
TEST_F(Skeleton, LeavingUnderTheLoadingScreenLeavesIsOnLoadingAsTheNextSceneShows) {
    struct Case {
        const char* to;
        double leaveAt;  // seconds after entering; the screen goes at 6.2
        bool nextHasAScreen;
    };
    const Case cases[] = {
        {"the map, early", 3.2, false},
        {"the map, as the bar fills", 5.8, false},
        {"a level, early", 3.2, true},
        {"a level, as the bar fills", 5.8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        auto probe = enter(1, c.leaveAt - 1.0 / 30);
        ASSERT_TRUE(probe && probe->loadingScreen);
        ASSERT_TRUE(stage.settings.getBool(keys::isOnLoading, false));
        probe->runWithInterScene(c.nextHasAScreen ? scenes::level(2) : scenes::selection());
        probe.reset();
        stage.seconds(1);
        ASSERT_NE(stage.director.runningScene(), probeScene.get());
        EXPECT_EQ(stage.settings.getBool(keys::isOnLoading, !c.nextHasAScreen), c.nextHasAScreen);
    }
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

// From the end of the exit dialog's 3 s until the loading screen goes at 6.2 s, the scene
// is hidden under the screen: no touch reaches it, neither its bar nor its own tools, while
// the exit dialog above the screen still opens and closes.
TEST_F(Skeleton, NothingBeneathTheLoadingScreenHearsATouch) {
    struct Case {
        int level;
        const char* what;
        std::function<engine::Vec2(ActivityScene&)> at;
    };
    auto centreOf = [](engine::Node* n) { return centre(n->worldBoundingBox()); };
    const Case cases[] = {
        {4, "make-up's camera", [&](ActivityScene& s) { return centreOf(s.cameraButton); }},
        {2, "the spa's home", [](ActivityScene&) { return engine::Vec2{40, 40}; }},
        {2, "the spa's first tool", [&](ActivityScene& s) { return centreOf(s.findDescendant("item1")); }},
        {1, "the invitation's next", [&](ActivityScene& s) { return centreOf(s.nextButton); }},
        {1, "the sound toggle", [&](ActivityScene& s) { return centreOf(s.soundItem); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto scene = scenes::level(c.level);
        auto* layer = dynamic_cast<ActivityScene*>(scene->children().front().get());
        ASSERT_NE(layer, nullptr);
        stage.director.replaceScene(scene, 0.5f);
        stage.frames(1);
        stage.seconds(4.5);
        ASSERT_NE(layer->loadingScreen, nullptr);
        ASSERT_TRUE(stage.settings.getBool(keys::touchState, false)) << "the dialog's 3 s are over";
        size_t from = mark();
        const engine::Vec2 p = c.at(*layer);
        stage.tap(p.x, p.y);
        stage.seconds(0.5);
        EXPECT_TRUE(effectFiles(from).empty());
        EXPECT_TRUE(since(from, "particle").empty()) << "the scene's own tests ran";
        EXPECT_TRUE(since(from, "send").empty());
        EXPECT_TRUE(since(from, "setting").empty());
        EXPECT_FALSE(engine::capture().hasPending());
        EXPECT_EQ(stage.director.runningScene(), scene.get());

        auto* dialog = dynamic_cast<exitMenu*>(layer->exitDialog);
        ASSERT_NE(dialog, nullptr);
        back();
        stage.seconds(0.5);
        EXPECT_TRUE(dialog->dialogShown) << "the exit dialog still answers";
        engine::Vec2 no = centre(dialog->noButton->worldBoundingBox());
        stage.tap(no.x, no.y);
        EXPECT_FALSE(dialog->dialogShown);
        engine::capture().failPending();
    }
}

// Over the level-complete popup, the open exit dialog keeps the touch: "no" closes the
// dialog only, and "yes" ends the game without the popup's home.
TEST_F(Skeleton, TheOpenExitDialogKeepsTheTouchFromThePopupBeneath) {
    struct Case {
        const char* dialogButton;
        engine::Node* exitMenu::*button;
        engine::Node* LevelUp::*beneath;
        bool ends;
    };
    const Case cases[] = {
        {"no over the popup's next", &exitMenu::noButton, &LevelUp::popupNext, false},
        {"yes over the popup's home", &exitMenu::yesButton, &LevelUp::popupHome, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialogButton);
        auto probe = enter(1);
        probe->levelHandOver();
        stage.seconds(1);
        LevelUp* popup = nullptr;
        for (auto& child : probe->children())
            if (auto* u = dynamic_cast<LevelUp*>(child.get())) popup = u;
        ASSERT_NE(popup, nullptr);
        auto* dialog = dynamic_cast<exitMenu*>(probe->exitDialog);
        ASSERT_NE(dialog, nullptr);
        back();
        stage.seconds(1);
        ASSERT_TRUE(dialog->dialogShown);
        const engine::Rect top = ((*dialog).*c.button)->worldBoundingBox();
        const engine::Rect under = ((*popup).*c.beneath)->worldBoundingBox();
        const engine::Rect both{std::max(top.minX(), under.minX()), std::max(top.minY(), under.minY()), 0, 0};
        const float right = std::min(top.maxX(), under.maxX()), upper = std::min(top.maxY(), under.maxY());
        ASSERT_TRUE(right > both.minX() && upper > both.minY()) << "the two buttons overlap";
        size_t from = mark();
        stage.tap((both.minX() + right) / 2, (both.minY() + upper) / 2);
        stage.seconds(1);
        EXPECT_EQ(dialog->dialogShown, c.ends) << "no closes it; yes leaves it up as the game ends";
        EXPECT_EQ(engine::launchOptions().endRequested, c.ends);
        EXPECT_EQ(stage.director.runningScene(), probeScene.get()) << "the popup answered too";
        EXPECT_EQ(firstTouchState(from), c.ends ? Json("none") : Json(true)) << "touch comes back after a no";
        for (const std::string& file : effectFiles(from)) EXPECT_NE(file, "sounds/selection.mp3");
        engine::launchOptions().endRequested = false;
    }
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
    // One shutter per photo.
    EXPECT_EQ(effectFiles(from), (std::vector<std::string>{"sounds/camera.mp3"}));
    EXPECT_TRUE(probe->photoFrame->isVisible());
    // The bar and the sparkle under the finger stay out of the picture.
    const std::vector<engine::Node*> hidden = {probe->homeButton, probe->nextButton, probe->cameraButton,
                                               probe->tinyExplosion};
    for (engine::Node* n : hidden) EXPECT_FALSE(n->isVisible());
    ASSERT_TRUE(engine::capture().hasPending());
    fulfilCapture();

    auto captures = since(from, "capture");
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0]["ok"], true);
    EXPECT_EQ(captures[0]["file"], (folder / "GalleryImageName.png").string());
    EXPECT_TRUE(std::filesystem::exists(folder / "GalleryImageName.png"));
    EXPECT_FALSE(probe->photoFrame->isVisible());
    for (engine::Node* n : hidden) EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(stage.sentNames().back(), "savePhoto");
    EXPECT_EQ(stage.director.runningScene(), probeScene.get());
}

TEST_F(SkeletonCamera, AFailedCaptureGivesTheControlsBackSendsNothingAndSaysWhy) {
    auto probe = enter(4);
    tap(probe->cameraButton);
    const size_t sentBefore = stage.sent.size();
    size_t from = mark();
    engine::capture().failPending();
    for (engine::Node* n : {(engine::Node*)probe->homeButton, (engine::Node*)probe->nextButton,
                            (engine::Node*)probe->cameraButton})
        EXPECT_TRUE(n->isShown());
    EXPECT_FALSE(probe->photoFrame->isVisible());
    EXPECT_EQ(stage.sent.size(), sentBefore);
    EXPECT_FALSE(since(from, "log").empty()) << "a log line says why no photo was saved";
    // The way out answers again.
    tap(probe->homeButton);
    stage.seconds(1);
    EXPECT_NE(stage.director.runningScene(), probeScene.get());
}

// A button of the bar that is not shown (hidden by the photo or a step, or shrunk to 0 by
// the hand-over) does nothing where it stands; the touch goes on to the scene's own tests.
TEST_F(SkeletonCamera, AButtonThatIsNotShownNeverReacts) {
    struct Case {
        const char* what;
        engine::Sprite* ActivityScene::*button;
        std::function<void(ActivityScene&)> hide;
    };
    const Case cases[] = {
        {"home hidden", &ActivityScene::homeButton, [](ActivityScene& s) { s.homeButton->setVisible(false); }},
        {"next shrunk to 0, as by the hand-over", &ActivityScene::nextButton,
         [](ActivityScene& s) { s.nextButton->setScale(0); }},
        {"home while a photo is taken", &ActivityScene::homeButton,
         [](ActivityScene& s) { s.forwardButtonTapped(); }},
        {"camera while a photo is taken", &ActivityScene::cameraButton,
         [](ActivityScene& s) { s.forwardButtonTapped(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto probe = enter(4);
        ASSERT_TRUE(probe);
        engine::Sprite* button = (*probe).*c.button;
        const engine::Vec2 place = button->position();
        c.hide(*probe);
        const bool photoPending = engine::capture().hasPending();
        size_t from = mark();
        stage.tap(place.x, place.y);
        stage.seconds(1);
        EXPECT_TRUE(effectFiles(from).empty());
        EXPECT_EQ(firstTouchState(from), "none");
        EXPECT_EQ(engine::capture().hasPending(), photoPending) << "no second photo";
        EXPECT_EQ(stage.director.runningScene(), probeScene.get());
        EXPECT_EQ(probe->ownTouches, 1) << "the scene's own tests still follow";
        engine::capture().failPending();
    }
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

// A tool that waits for its turn is greyed while another answers, and gets its own colour
// back when its turn comes or it is no longer a tool; while nothing answers (a step's own
// animation) nothing changes.
TEST_F(Skeleton, ToolsThatWaitForTheirTurnAreDimmedAndNeverDead) {
    auto probe = enter(2);
    ASSERT_TRUE(probe);
    auto add = [&](engine::Color3 own) {
        auto sprite = engine::Sprite::create("home.png");
        sprite->setPosition(480, 320);
        sprite->setColor(own);
        probe->addChild(sprite, 3);
        return sprite.get();
    };
    engine::Node* first = add({255, 255, 255});
    engine::Node* second = add({250, 200, 100});
    const engine::Color3 grey{140, 140, 140};

    probe->controls = {{first, true}, {second, false}};
    stage.frames(1);
    EXPECT_EQ(first->color(), (engine::Color3{255, 255, 255}));
    EXPECT_EQ(second->color(), grey);
    EXPECT_TRUE(probe->deadControls().empty());

    probe->controls = {{first, false}, {second, false}};  // the first at work
    stage.frames(1);
    EXPECT_EQ(first->color(), (engine::Color3{255, 255, 255}));
    EXPECT_EQ(second->color(), grey);

    probe->controls = {{first, false}, {second, true}};
    stage.frames(1);
    EXPECT_EQ(first->color(), grey);
    EXPECT_EQ(second->color(), (engine::Color3{250, 200, 100}));
    EXPECT_TRUE(probe->deadControls().empty());

    first->setColor({10, 200, 30});  // a timeline sets its colour: that is its own now
    stage.frames(1);
    EXPECT_EQ(first->color(), grey);
    probe->controls = {{second, true}};
    stage.frames(1);
    EXPECT_EQ(first->color(), (engine::Color3{10, 200, 30}));

    // Shown at full strength and not answering: dead, until dimmed.
    probe->controls = {{first, false}};
    EXPECT_EQ(probe->deadControls(), std::vector<engine::Node*>{first});
}

TEST_F(Skeleton, APulseHintLoopsOnItsNodeAndStopsAtItsRestingScale) {
    auto probe = enter(4);
    ASSERT_TRUE(probe);
    engine::Node* button = probe->homeButton;
    button->setScale(0.8f);
    probe->pulseHint(button);
    probe->pulseHint(button);  // started over, not twice
    stage.seconds(0.75);
    auto looped = stage.director.loopedNodes();
    EXPECT_NE(std::find(looped.begin(), looped.end(), button), looped.end());
    EXPECT_NE(button->scaleX(), 0.8f);
    probe->stopPulseHint(button);
    EXPECT_EQ(button->scaleX(), 0.8f);
    EXPECT_EQ(button->scaleY(), 0.8f);
    looped = stage.director.loopedNodes();
    EXPECT_EQ(std::find(looped.begin(), looped.end(), button), looped.end());
}
