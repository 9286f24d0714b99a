// story/level8.script played by the built glimmerbrook, as the asset checker and a player
// run it: every step of the necklace workshop answers with its sounds, bursts, trails,
// sparkles and animations, in order and at their times; the chosen pictures land on the
// necklace and on the zoomed stone (and its small copy); the level ends on the popup of
// level 8 with nothing missing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/playthrough.h"

namespace {

using nlohmann::json;

constexpr double kFrame = 1.0 / 30;

// What the scene does, in the trace's words: "once F" (sound effects), "burst" (the
// end-of-stage particles), "trail"/"trail end" (a flying item's trail), "sparkle"/
// "sparkle end" (where it lands), "play ANIM [loop]" and "frame N" (the scene timeline),
// "photo" (the capture) and "send NAME" (messages to the shell).
std::string describe(const json& e) {
    const std::string ev = e["ev"];
    // The table leaves out the grid's many stops of all effects.
    if (ev == "effect_stop") return "";
    if (std::string common = playthrough::describeCommon(e); !common.empty()) return common;
    if (ev == "particle") {
        const std::string file = e["file"];
        const bool start = e["op"] == "start";
        if (file == "moveParticle.plist") return start ? "trail" : "trail end";
        if (file == "dressSparkle.plist") return start ? "sparkle" : "sparkle end";
        return "";
    }
    if (ev == "timeline" && e["node"] == "NeckleMaking") {
        if (e["op"] == "frame") return "frame " + std::to_string(e["frame"].get<int>());
        return "play " + e["anim"].get<std::string>() + (e["loop"].get<bool>() ? " loop" : "");
    }
    if (ev == "capture") return e["ok"].get<bool>() ? "photo" : "photo failed";
    if (ev == "send" && e["name"] == "savePhoto") return "send savePhoto";
    return "";
}

using playthrough::Expected;

// A category button opens the grid; a thumbnail picked plays its sound and sends the item
// flying for 0.7 s; it lands with a sound and a sparkle that stops a second later.
void addOpen(std::vector<Expected>& e, int step) { e.push_back({step, 0, "once sounds/DressUpselection.mp3"}); }
void addPick(std::vector<Expected>& e, int step, int n) {
    for (Expected x : std::vector<Expected>{{step, 0, "once sounds/DressUp/" + std::to_string(n) + ".mp3"},
                                            {step, 0, "trail"},
                                            {step, 0.7, "trail end"},
                                            {step, 0.7, "once sounds/decoration-apply.mp3"},
                                            {step, 0.7, "sparkle"},
                                            {step, 1.7, "sparkle end"}})
        e.push_back(x);
}
// A piece taken up holds the stage at its frame; dropped on its outline it settles in.
void addGrab(std::vector<Expected>& e, int step, int frame) {
    e.push_back({step, 0, "once sounds/selection.mp3"});
    e.push_back({step, 0, "frame " + std::to_string(frame)});
}
void addDrop(std::vector<Expected>& e, int step, int piece) {
    e.push_back({step, 0, "play ItemDrop" + std::to_string(piece)});
    e.push_back({step, 0, "once sounds/pick-stonesdrop.mp3"});
    if (piece < 3) e.push_back({step, 1.3333, "play ItemAni" + std::to_string(piece + 1) + " loop"});
}

std::vector<Expected> expectedNecklace() {
    std::vector<Expected> e = {{0, 0, "once sounds/NeckleMakingstart.mp3"}, {0, 3.0, "play ButtonAni loop"}};
    // Phase 0: the chain (5th, page 2) and a pendant of each kind.
    addOpen(e, 1);
    addPick(e, 2, 4);
    addOpen(e, 3);
    addPick(e, 4, 0);
    addOpen(e, 5);
    addPick(e, 6, 2);
    addOpen(e, 7);
    addPick(e, 8, 1);
    for (Expected x : std::vector<Expected>{// the photo: the camera sound, the capture a frame later
                                            {9, 0, "once sounds/camera.mp3"},
                                            {9, kFrame, "photo"},
                                            {9, kFrame, "send savePhoto"},
                                            // the first tick
                                            {10, 0, "once sounds/selection.mp3"},
                                            {10, 0, "frame 60"},
                                            {10, 0, "play ButtonOut"},
                                            {10, 1.5, "burst"},
                                            // the small stone
                                            {11, 0, "play StoneBgZoom"},
                                            {11, 2.3333, "play ButtonAni1 loop"}})
        e.push_back(x);
    // Phase 1: the stone (6th), its first part (4th) and its second (1st).
    addOpen(e, 12);
    addPick(e, 13, 5);
    addOpen(e, 14);
    addPick(e, 15, 3);
    addOpen(e, 16);
    addPick(e, 17, 0);
    for (Expected x : std::vector<Expected>{// the second tick
                                            {18, 0, "once sounds/selection.mp3"},
                                            {18, 0, "frame 280"},
                                            {18, 0, "play ButtonOut1"},
                                            {18, 2.5, "burst"},
                                            {18, 4.5, "play JewaryBoxComing"},
                                            // the necklace into the box, the tray, the ring out
                                            {19, 0, "play NeckleMoveOnBox"},
                                            {19, 1.0, "once sounds/pick-stonesdrop.mp3"},
                                            {19, 2.3333, "play ItemBoxComing"},
                                            {19, 4.3333, "play ItemOutCome1"},
                                            {19, 5.6667, "once sounds/collecting-jewlery.mp3"},
                                            {19, 5.6667, "play ItemAni0 loop"},
                                            // the ring let go short: its hint 0.5 s after the release
                                            {20, 0, "once sounds/selection.mp3"},
                                            {20, 0, "frame 940"},
                                            {20, 11 * kFrame + 0.5, "play ItemAni0 loop"}})
        e.push_back(x);
    addGrab(e, 21, 940);
    addDrop(e, 22, 0);
    addGrab(e, 23, 1110);
    addDrop(e, 24, 1);
    addGrab(e, 25, 1280);
    addDrop(e, 26, 2);
    addGrab(e, 27, 1450);
    addDrop(e, 28, 3);
    for (Expected x : std::vector<Expected>{{28, 2.5, "play CloseBox"},
                                            {28, 4.5, "burst"},
                                            // the popup plays it in its first frame
                                            {28, 6.5 + kFrame, "once congratulation.mp3"}})
        e.push_back(x);
    return e;
}

using playthrough::findNode;
using playthrough::findPath;

using NecklacePlaythrough = playthrough::LevelSuite<8>;

TEST_F(NecklacePlaythrough, RunsToTheEndWithNothingMissing) {
    playthrough::expectRanToTheEndOn(*run, "GamePlaySceneNeckleMaking");
}

TEST_F(NecklacePlaythrough, EveryStepAnswersInOrderAndOnTime) {
    ASSERT_EQ(run->status, 0) << run->err;
    // Nothing more happens than what is listed.
    playthrough::expectInOrderAndOnTime(
        playthrough::described(playthrough::inScene(*events, "GamePlaySceneNeckleMaking"), describe),
        expectedNecklace(), playthrough::Rest::None);
}

TEST_F(NecklacePlaythrough, ThePicksLandOnTheNecklaceAndOnTheZoomedStoneAndItsSmallCopy) {
    ASSERT_EQ(run->status, 0) << run->err;
    struct Shown {
        size_t dump;
        std::vector<std::string> path;
        const char* picture;
    };
    const Shown shown[] = {
        {0, {"Neckle"}, "NeckleMaking/Appleditem1/5.png"},
        {1, {"Neckle", "item2"}, "NeckleMaking/Appleditem2/1.png"},
        {1, {"Neckle", "item3"}, "NeckleMaking/Appleditem3/3.png"},
        {1, {"Neckle", "item4"}, "NeckleMaking/Appleditem4/2.png"},
        {2, {"Zoomstone"}, "NeckleMaking/Appleditem5/6.png"},
        {2, {"Neckle", "stoneitem0"}, "NeckleMaking/Appleditem5/6.png"},
        {3, {"Zoomstone", "item6"}, "NeckleMaking/Appleditem6/4.png"},
        {3, {"Neckle", "stoneitem1"}, "NeckleMaking/Appleditem6/4.png"},
        {3, {"Zoomstone", "item7"}, "NeckleMaking/Appleditem7/1.png"},
        {3, {"Neckle", "stoneitem2"}, "NeckleMaking/Appleditem7/1.png"},
        // The chain chosen first is still there at the end.
        {4, {"Neckle"}, "NeckleMaking/Appleditem1/5.png"},
    };
    const auto all = dumps();
    ASSERT_EQ(all.size(), 5u);
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.path.back() + " in dump " + std::to_string(s.dump));
        const json* node = findPath(all[s.dump]["tree"], s.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ((*node)["picture"], s.picture);
        EXPECT_TRUE((*node)["visible"].get<bool>());
    }
}

TEST_F(NecklacePlaythrough, EndsOnTheLevelCompletePopupOfLevel8) {
    ASSERT_EQ(run->status, 0) << run->err;
    const auto all = dumps();
    ASSERT_FALSE(all.empty());
    const json& tree = all.back()["tree"];
    playthrough::expectLevelCompletePopup(tree, 8);
}

} // namespace
