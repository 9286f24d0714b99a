// story/level9.script played by the built glimmerbrook, as the asset checker and a player
// run it: every stage of the kitchen answers with its sounds, bursts and animations, in
// order and at their times (a nugget and a decoration let go away from their targets bring
// their hint back half a second after the release), and the level ends on the
// level-complete popup of level 9 with nothing missing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/playthrough.h"

namespace {

using nlohmann::json;

// What the kitchen does, in the trace's words: "once F", "loop F" (sound effects), "stop"
// (all effects stopped), "burst" (the end-of-step particles), "play NODE ANIM [loop]" and
// "frame NODE N" (the kitchen's timeline and its three panels').
std::string describe(const json& e) {
    if (std::string common = playthrough::describeCommon(e); !common.empty()) return common;
    return playthrough::describeTimeline(e, {"FootMaking", "WashingBg", "CuttingVegBg", "DecoBg"});
}

using playthrough::Expected;

// A drag let go short of its target: the finger goes down, makes six moves and lifts, one a
// frame, and the hint comes back half a second after it lifted.
constexpr double kHintAfterRelease = 7.0 / 30 + 0.5;

class Plan {
public:
    std::vector<Expected> list;

    void step(std::vector<std::pair<double, std::string>> entries) {
        ++step_;
        for (auto& [after, what] : entries) list.push_back({step_, after, what});
    }
    // A knife tapped for cut `i` of a timeline: the frame, the cut, its sound, then `rest`.
    void cut(const std::string& node, int frame, int i, std::vector<std::pair<double, std::string>> rest) {
        std::vector<std::pair<double, std::string>> entries = {
            {0, "once sounds/selection.mp3"},
            {0, "frame " + node + " " + std::to_string(frame)},
            {0, "play " + node + " KniefWork" + std::to_string(i)},
            {0.5, "loop sounds/knife-cut.mp3"},
            {1.5, "stop"},
        };
        entries.insert(entries.end(), rest.begin(), rest.end());
        step(entries);
    }
    // A cut that lights the knife for the next one.
    void nextCut(const std::string& node, int frame, int i) {
        cut(node, frame, i, {{2.5, "play " + node + " KniefAni" + std::to_string(i + 1) + " loop"}});
    }

private:
    int step_ = -1;
};

std::vector<Expected> expectedKitchen() {
    const std::string root = "FootMaking", cutting = "CuttingVegBg";
    Plan p;
    p.step({{0, "once sounds/foodmakingstart.mp3"},
            {3.0, "once sounds/add-oilstr.mp3"},
            {3.0, "play FootMaking OilBottleAni loop"}});
    // 1 oil
    p.step({{0, "once sounds/selection.mp3"},
            {0, "frame FootMaking 40"},
            {0, "play FootMaking OilDropInPan"},
            {0.5, "loop sounds/drop-liquid-from-jug.mp3"},
            {4.5, "stop"},
            {6.5, "play FootMaking WashingBgCome"},
            {6.5, "once sounds/drag-in-post-box.mp3"},
            {7.8333, "once sounds/wash-chickenstr.mp3"}});
    // 2 washing: the tap's button plays no selection sound
    p.step({{0, "play WashingBg MeatWash"},
            {0.5, "loop sounds/shower33.mp3"},
            {4.5, "stop"},
            {6.5, "play FootMaking WashingBgOut"},
            {6.5, "once sounds/drag-in-post-box.mp3"},
            {7.8333, "once sounds/cuting-with-knife.mp3"},
            {7.8333, "play FootMaking KniefAni0 loop"}});
    // 3 the chicken's three cuts
    p.nextCut(root, 360, 0);
    p.nextCut(root, 470, 1);
    p.cut(root, 580, 2,
          {{1.5, "burst"},
           {3.5, "play FootMaking MeatRemove"},
           {5.0, "once sounds/drag-in-post-box.mp3"},
           {5.0, "play FootMaking NugtsComing"},
           {6.0, "play FootMaking NugtAni0 loop"}});
    // 4 nuggets: each picked up (its held frame) and, in a step of its own, landing in the
    // pan; nugget 1 is let go beside the plate first.
    auto land = [&](int i, std::vector<std::pair<double, std::string>> then) {
        std::vector<std::pair<double, std::string>> entries = {
            {0, "play FootMaking NugtsDrop" + std::to_string(i)}, {0, "once sounds/drag-pieces-of-veg.mp3"}};
        entries.insert(entries.end(), then.begin(), then.end());
        p.step(entries);
    };
    p.step({{0, "once sounds/selection.mp3"}, {0, "frame FootMaking 950"}});
    land(0, {{1.0, "play FootMaking NugtAni1 loop"}});
    p.step({{0, "once sounds/selection.mp3"}, {0, "frame FootMaking 988"}, {kHintAfterRelease, "play FootMaking NugtAni1 loop"}});
    p.step({{0, "once sounds/selection.mp3"}, {0, "frame FootMaking 988"}});
    land(1, {{1.0, "play FootMaking NugtAni2 loop"}});
    p.step({{0, "once sounds/selection.mp3"}, {0, "frame FootMaking 1026"}});
    land(2, {});
    // 5 frying: the plate, then the spoon
    p.step({{0, "once sounds/selection.mp3"},
            {1.5, "play FootMaking SpoonComing"},
            {1.5, "once sounds/drag-in-post-box.mp3"},
            {3.0, "once sounds/mixingstr.mp3"},
            {3.0, "play FootMaking SpoonAni loop"}});
    p.step({{0, "once sounds/selection.mp3"},
            {0, "frame FootMaking 1080"},
            {0, "play FootMaking SpoonWorking"},
            {0.5, "loop sounds/fry-sound.mp3"},
            {4.5, "stop"},
            {7.5, "play FootMaking RemoveNugtItem"},
            {7.5, "once sounds/drag-in-post-box.mp3"},
            {8.8333, "burst"},
            {10.8333, "once sounds/cuting-with-knife.mp3"},
            {10.8333, "play CuttingVegBg KniefAni0 loop"}});
    // 6 the salad: carrot, cucumber, tomato
    auto endOfPiece = [&](int frame, int i, const char* remove) {
        p.cut(cutting, frame, i,
              {{1.5, "burst"},
               {3.5, "once sounds/drag-in-post-box.mp3"},
               {3.5, std::string("play CuttingVegBg ") + remove},
               {6.0, "play CuttingVegBg KniefAni" + std::to_string(i + 1) + " loop"}});
    };
    p.nextCut(cutting, 30, 0);
    p.nextCut(cutting, 140, 1);
    endOfPiece(250, 2, "RemoveCarat");
    p.nextCut(cutting, 430, 3);
    p.nextCut(cutting, 540, 4);
    endOfPiece(650, 5, "RemoveCocumber");
    p.cut(cutting, 830, 6,
          {{1.5, "burst"},
           {3.5, "once sounds/drag-in-post-box.mp3"},
           {3.5, "play FootMaking RemoveCuttingBg"},
           {5.0, "play DecoBg itemComing"},
           {6.5, "once sounds/salad-plate-decorate.mp3"},
           {6.5, "play DecoBg itemAni0 loop"}});
    // 7 decorating: picking an item up plays no sound; item 2 is let go beside the dish first
    auto place = [&](int i, std::vector<std::pair<double, std::string>> then) {
        std::vector<std::pair<double, std::string>> entries = {
            {0, "play DecoBg itemDrop" + std::to_string(i)}, {0, "once sounds/drag-pieces-of-veg.mp3"}};
        entries.insert(entries.end(), then.begin(), then.end());
        p.step(entries);
    };
    p.step({{0, "frame DecoBg 240"}});
    place(0, {{1.0, "play DecoBg itemAni1 loop"}});
    p.step({{0, "frame DecoBg 266"}});
    place(1, {{1.0, "play DecoBg itemAni2 loop"}});
    p.step({{0, "frame DecoBg 292"}, {kHintAfterRelease, "play DecoBg itemAni2 loop"}});
    p.step({{0, "frame DecoBg 292"}});
    place(2, {{1.0, "play DecoBg itemAni3 loop"}});
    p.step({{0, "frame DecoBg 320"}});
    // the popup plays its sound in its first frame
    place(3, {{2.0, "burst"}, {4.0 + 1.0 / 30, "once congratulation.mp3"}});
    return p.list;
}

using playthrough::findNode;

using FoodPlaythrough = playthrough::LevelSuite<9>;

TEST_F(FoodPlaythrough, RunsToTheEndWithNothingMissing) {
    playthrough::expectRanToTheEndOn(*run, "GamePlaySceneFoodMaking");
}

TEST_F(FoodPlaythrough, EveryStageAnswersWithItsSoundsAndAnimationsInOrderAndOnTime) {
    ASSERT_EQ(run->status, 0) << run->err;
    playthrough::expectInOrderAndOnTime(
        playthrough::described(playthrough::inScene(*events, "GamePlaySceneFoodMaking"), describe), expectedKitchen(),
        playthrough::Rest::Allowed);
}

TEST_F(FoodPlaythrough, EndsOnTheLevelCompletePopupOfLevel9WithTheDishDecorated) {
    ASSERT_EQ(run->status, 0) << run->err;
    auto dumps = test::eventsOf(*events, "dump");
    ASSERT_FALSE(dumps.empty());
    const json& tree = dumps.back()["tree"];
    playthrough::expectLevelCompletePopup(tree, 9);
    // The four decorations lie on the dish, the items they were dragged from are gone.
    const json* dish = findNode(tree, [](const json& n) { return n.value("name", "") == "DecoBg"; });
    ASSERT_NE(dish, nullptr);
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        const json* placed = findNode(*dish, [&](const json& x) { return x.value("name", "") == "placed" + n; });
        const json* item = findNode(*dish, [&](const json& x) { return x.value("name", "") == "item" + n; });
        ASSERT_TRUE(placed && item) << i;
        EXPECT_EQ((*placed)["opacity"], 255) << i;
        EXPECT_FALSE((*item)["visible"].get<bool>()) << i;
    }
}

} // namespace
