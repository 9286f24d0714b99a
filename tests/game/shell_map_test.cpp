// The level map on a game stage: where its hand points, its level buttons and its home.
#include <gtest/gtest.h>

#include <string>

#include "activities/ActivityScene.h"
#include "app/keys.h"
#include "app/placeholder.h"
#include "app/scenes.h"
#include "engine/launch.h"
#include "game/game_stage.h"
#include "shell/GamePlaySceneSelection.h"
#include "shell/MainMenu.h"

namespace {

// Plays the level map on a test stage: values are stored first, the map is opened, taps are sent
// at node centres, and then the map object or the recorded events are read. openMap returns a bare
// pointer into a scene that the director runs, so it must not be used once the map has faded out.
// Taps take effect at once, while scene changes need frames, and several tests rely on that gap.
// Each case of a looped test gets its own stage, so stored values cannot carry over within it.
template <class T>
T* layerOf(engine::Scene* scene) {
    // The running scene may be missing. Null goes back to the caller, whose ASSERT_NE then fails
    // the test instead of crashing it.
    if (!scene) return nullptr;
    // Searches direct children only and takes the first match, so a layer nested deeper is not
    // found.
    for (auto& child : scene->children())
        if (auto* layer = dynamic_cast<T*>(child.get())) return layer;
    return nullptr;
}

engine::Vec2 centre(engine::Node* n) {
    engine::Rect r = n->worldBoundingBox();
    return {r.midX(), r.midY()};
}

// The centre is worked out at the moment of the call, so a node that is still moving is tapped
// where it stands now.
void tapNode(test::GameStage& stage, engine::Node* n) {
    engine::Vec2 p = centre(n);
    stage.tap(p.x, p.y);
}

// The hand's points for button indices 0 (invitation), 2 (hair styling) and 9 (party).
const engine::Vec2 kInvitation{232.14f, 292.26f};
// These are points of the hand, not of the button: the fingertip for this one is at y 549.18 - 78
// = 471.18.
const engine::Vec2 kHairStyling{74.31f, 549.18f};
const engine::Vec2 kParty{661.40f, 215.54f};

// Finds the layer while the scene is still at hand, then runs one frame for the change. The
// half-second fade is still going on return, so tests that tap wait longer first.
GamePlaySceneSelection* openMap(test::GameStage& stage) {
    auto scene = scenes::selection();
    auto* map = layerOf<GamePlaySceneSelection>(scene.get());
    stage.director.replaceScene(scene, 0.5f);
    stage.frames(1);
    return map;
}

// Builds the child's name from the index, so 3 looks up "btn3". A child that is not a widget gives
// null.
engine::Widget* button(GamePlaySceneSelection* map, int index) {
    return dynamic_cast<engine::Widget*>(
        engine::childOrReport(map->mapRoot, "background", "test")->childByName("btn" + std::to_string(index)));
}

// The constants have two decimals and may be off by 0.005, which the tolerance of 0.01 covers.
void expectAt(engine::Node* hand, engine::Vec2 p) {
    EXPECT_NEAR(hand->position().x, p.x, 0.01);
    EXPECT_NEAR(hand->position().y, p.y, 0.01);
}

} // namespace

TEST(ShellMap, TheHandStandsAtTheStoredIndexAndAtTheInvitationForAnythingElse) {
    struct Case {
        int stored;
        engine::Vec2 at;
    };
    // Covers both ends of the valid range, 0 and 9, one index between them, and the first values
    // outside it, 10 and -1.
    const Case cases[] = {
        {0, kInvitation}, {2, kHairStyling}, {9, kParty},
        // Never stored by this program, but a settings file may hold anything.
        {10, kInvitation}, {-1, kInvitation}, {1000, kInvitation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        test::GameStage stage;
        // Must be stored before the map is opened, because the hand is checked only one frame
        // later.
        stage.settings.setInt(keys::HandPointerPosition, c.stored);
        auto* map = openMap(stage);
        ASSERT_NE(map, nullptr);
        expectAt(map->mapHand, c.at);
        // A hidden hand would still pass the position check.
        EXPECT_TRUE(map->mapHand->isVisible());
    }
}

TEST(ShellMap, EveryLevelButtonLiesUnderTheFingertipOfItsHand) {
    test::GameStage stage;
    auto* map = openMap(stage);
    stage.seconds(5);  // the map has settled at its own size
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        engine::Widget* b = button(map, i);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isTouchEnabled());
        // The fingertip rests 78 below the hand's point.
        engine::Vec2 tip = map->handPositions[size_t(i)] + engine::Vec2{0, -78};
        // The tip is compared with a world box as it stands, so both must be in the same
        // coordinates by now.
        EXPECT_TRUE(b->worldBoundingBox().contains(tip));
        engine::Rect box = b->worldBoundingBox();
        // The whole button has to lie within the 960 by 640 design area, not just the part under
        // the fingertip.
        EXPECT_TRUE(box.minX() >= 0 && box.maxX() <= 960 && box.minY() >= 0 && box.maxY() <= 640);
    }
}

TEST(ShellMap, FromTheMainMenuTheHandPointsAtTheInvitation) {
    test::GameStage stage;
    engine::launchOptions() = {};
    // 7 is a valid index, so the hand would stay there if the menu did not store 0. An invalid
    // value would prove nothing, since the map itself falls back to the invitation.
    stage.settings.setInt(keys::HandPointerPosition, 7);
    auto menuScene = scenes::mainMenu();
    auto* menu = layerOf<MainMenu>(menuScene.get());
    stage.director.replaceScene(menuScene, 0.5f);
    stage.seconds(2);
    tapNode(stage, menu->playButton);
    stage.seconds(1);
    auto* map = layerOf<GamePlaySceneSelection>(stage.director.runningScene());
    ASSERT_NE(map, nullptr);
    expectAt(map->mapHand, kInvitation);
}

TEST(ShellMap, AnActivitysHomeButtonLeadsBackWithTheHandOnTheNextLevel) {
    // Level 2 is button index 1 and must leave the hand at index 2. Level 9 must leave it at 9,
    // the last index there is.
    for (int level : {2, 9}) {
        SCOPED_TRACE(level);
        test::GameStage stage;
        stage.director.replaceScene(scenes::level(level), 0.5f);
        stage.seconds(8);  // past the loading screen of an activity
        engine::Scene* scene = stage.director.runningScene();
        engine::Node* home = nullptr;
        // A level may open as an activity or as a placeholder. Whichever layer is found supplies
        // the button, and null means neither was.
        if (auto* activity = layerOf<ActivityScene>(scene)) home = activity->homeButton;
        if (auto* placeholder = layerOf<PlaceholderScene>(scene)) home = placeholder->homeButton;
        ASSERT_NE(home, nullptr);
        tapNode(stage, home);
        stage.seconds(1);
        auto* map = layerOf<GamePlaySceneSelection>(stage.director.runningScene());
        ASSERT_NE(map, nullptr);
        // Button index = level - 1, so the hand is on the level after the one left.
        expectAt(map->mapHand, map->handPositions[size_t(level)]);
    }
}

TEST(ShellMap, TwoLevelButtonsInQuickSuccessionStartOnlyTheFirst) {
    test::GameStage stage;
    auto* map = openMap(stage);
    stage.seconds(4);  // the exit dialog keeps scene touch off for its first 3 s
    stage.events.clear();
    tapNode(stage, button(map, 3));
    // No frame runs between the two taps, so the first must block the second by itself, before any
    // scene change.
    tapNode(stage, button(map, 5));
    EXPECT_EQ(map->selectedIndex, 3);
    stage.frames(1);
    // One frame later the change is under way, but the old map still exists and its buttons can
    // still be aimed at.
    tapNode(stage, button(map, 7));
    stage.seconds(1);  // the map is gone after its fade

    auto scenes = stage.eventsOf("scene");
    ASSERT_EQ(scenes.size(), 1u);
    // Button index 3 starts level 4. The class name only has to occur within the traced name.
    EXPECT_NE(scenes[0]["name"].get<std::string>().find(scenes::levelClassName(4)), std::string::npos)
        << scenes[0]["name"];
    int started = 0;
    // Each comparison adds 0 or 1. The scene count alone could miss a second start that was
    // dropped later on.
    for (auto& e : stage.eventsOf("log")) started += e["text"] == "touch is working";
    EXPECT_EQ(started, 1);
}

TEST(ShellMap, HomeLeadsToTheMainMenuAndNoLevelStartsAfterIt) {
    test::GameStage stage;
    engine::launchOptions() = {};
    auto* map = openMap(stage);
    stage.seconds(4);
    stage.events.clear();
    tapNode(stage, map->homeItem);
    // Sent with no frame after the home tap, so leaving for the menu has to shut out the level
    // buttons immediately.
    tapNode(stage, button(map, 0));
    stage.seconds(1);
    auto scenes = stage.eventsOf("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "MainMenu");
}
