// story/level7.script played by the built glimmerbrook, as the asset checker and a player
// run it: every step of the crown workshop answers with its sounds, bursts and animations,
// at their times; the three picks show on the crown; the level ends on the popup of level 7
// with nothing missing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/playthrough.h"

namespace {

using nlohmann::json;

// What the workshop does, in the trace's words: "once F", "loop F" (sound effects), "stop"
// (all effects stopped), "burst" (the end-of-step particles), "play NODE ANIM [loop]" and
// "frame NODE N" (the workshop's, the decorating panel's and the drag guide's timelines),
// "send savePhoto".
std::string describe(const json& e) {
    if (std::string common = playthrough::describeCommon(e); !common.empty()) return common;
    if (e["ev"] == "send" && e["name"] == "savePhoto") return "send savePhoto";
    return playthrough::describeTimeline(e, {"CrownMaking", "DecoBg", "HandPointer"});
}

using playthrough::Expected;

constexpr double kFrame = 1.0 / 30;  // the script moves the finger once a frame

// One rub of the cloth over a spot, from the grab: the polish sound on every fortieth
// counted move, the spot clean on the move after it reached 20 (every further move over it
// stops all effects), and, when the script lets go, the cloth's hint 0.5 s later. `moves`
// counts the rub's moves over the spot, the first jump onto it included.
void addPolish(std::vector<Expected>& list, int step, int fromOpacity, int moves, bool last) {
    const int counted = fromOpacity - 20;
    list.push_back({step, 0, "frame CrownMaking 40"});
    for (int k = 40; k <= counted; k += 40) list.push_back({step, k * kFrame, "once sounds/shinner-cleaning.mp3"});
    if (last) return;
    for (int k = counted + 1; k <= moves; ++k) list.push_back({step, k * kFrame, "stop"});
    list.push_back({step, (moves + 1) * kFrame + 0.5, "play CrownMaking itemAni0 loop"});
}

std::vector<Expected> expectedCrown() {
    std::vector<Expected> e = {
        {0, 0, "once sounds/crownMakingstart.mp3"},
        {0, 3.0, "once sounds/dust-cleaningstr.mp3"},
        {0, 3.0, "play CrownMaking itemAni0 loop"},
    };
    // 1 to 3 the cloth over the three spots (from 255, 230 and 210); the third is clean on
    // its 191st move, which finishes the polishing.
    addPolish(e, 1, 255, 241, false);
    addPolish(e, 2, 230, 216, false);
    addPolish(e, 3, 210, 196, true);
    const std::vector<Expected> rest = {
        {4, 0, "stop"},
        {4, 0, "stop"},
        {4, 0, "burst"},
        {4, 1.0, "play CrownMaking towalRemove"},
        {4, 3.0, "once sounds/hammer-usestr.mp3"},
        {4, 3.0, "play CrownMaking itemAni1 loop"},
        // 5 the hammer let go short: five moves, and its hint 0.5 s after the release
        {5, 0, "once sounds/selection.mp3"},
        {5, 0, "frame CrownMaking 150"},
        {5, 6 * kFrame + 0.5, "play CrownMaking itemAni1 loop"},
        // 6 the hammer's first use on the middle spot
        {6, 0, "once sounds/selection.mp3"},
        {6, 0, "frame CrownMaking 150"},
        {7, 0, "play CrownMaking HammerWorking1"},
        {7, 0, "loop sounds/hammerrun.mp3"},
        {7, 1.3333, "stop"},
        {7, 2.3333, "once sounds/hammer-usestr.mp3"},
        {7, 2.3333, "play CrownMaking itemAni1Again loop"},
        // 8 the second use; the guide turns to the first crack
        {8, 0, "once sounds/selection.mp3"},
        {8, 0, "frame CrownMaking 270"},
        {9, 0, "play HandPointer HandAni2 loop"},
        {9, 0, "play CrownMaking HammerWorking2"},
        {9, 0, "loop sounds/hammerrun.mp3"},
        {9, 1.3333, "stop"},
        {9, 1.3333, "burst"},
        {9, 3.3333, "play CrownMaking RemoveHammer"},
        {9, 4.8333, "play CrownMaking itemAni2 loop"},
        // 10 the drill on the first crack
        {10, 0, "frame CrownMaking 480"},
        {11, 0, "play HandPointer HandAni3 loop"},
        {11, 0, "play CrownMaking DrillWorking1"},
        {11, 0, "loop sounds/drill-machine.mp3"},
        {11, 2.3333, "stop"},
        {11, 3.3333, "play CrownMaking itemAni2Again loop"},
        // 12 the drill on the second crack
        {12, 0, "frame CrownMaking 650"},
        {13, 0, "play HandPointer HandAni4 loop"},
        {13, 0, "play CrownMaking DrillWorking2"},
        {13, 0, "loop sounds/drill-machine.mp3"},
        {13, 2.3333, "stop"},
        {13, 2.3333, "burst"},
        {13, 4.3333, "play CrownMaking RemoveDriller"},
        {13, 5.8333, "once sounds/glue-addstr.mp3"},
        {13, 5.8333, "play CrownMaking itemAni3 loop"},
        // 14 the glue
        {14, 0, "once sounds/selection.mp3"},
        {14, 0, "frame CrownMaking 890"},
        {14, 0, "play CrownMaking GlueDropOnCrown"},
        {14, 0.6666, "once sounds/spadrop.mp3"},
        {14, 3.1666, "play CrownMaking RemoveGlowBottle"},
        {14, 3.1666, "burst"},
        {14, 5.1666, "play CrownMaking itemAni4 loop"},
        // 15 the stone into its slot
        {15, 0, "frame CrownMaking 1090"},
        {16, 0, "play CrownMaking StoneMoveOnCrown"},
        {16, 0, "once sounds/pick-stones.mp3"},
        {16, 0.6666, "stop"},
        {16, 0.6666, "burst"},
        {16, 2.6666, "play CrownMaking DecoBgComing"},
        {16, 4.1666, "play CrownMaking btnAni loop"},
        // 17 the ornament
        {17, 0, "frame CrownMaking 1230"},
        {17, 0, "play CrownMaking ItemMoveonCrown"},
        {17, 0.6666, "once sounds/decoration-apply.mp3"},
        {17, 3.1666, "play DecoBg ButtonAni loop"},
        // 18 to 20 a gem, a star from the second page and a new crown: opening the grid
        // stops the effects once for each of its three slots, and so does turning its page
        {18, 0, "stop"},
        {18, 0, "stop"},
        {18, 0, "stop"},
        {18, 0, "once sounds/DressUpselection.mp3"},
        {18, 2 * kFrame, "once sounds/CrownDressUp/1.mp3"},
        {19, 0, "stop"},
        {19, 0, "stop"},
        {19, 0, "stop"},
        {19, 0, "once sounds/DressUpselection.mp3"},
        {19, 2 * kFrame, "stop"},
        {19, 2 * kFrame, "stop"},
        {19, 2 * kFrame, "stop"},
        {19, 4 * kFrame, "once sounds/CrownDressUp/4.mp3"},
        {20, 0, "stop"},
        {20, 0, "stop"},
        {20, 0, "stop"},
        {20, 0, "once sounds/DressUpselection.mp3"},
        {20, 2 * kFrame, "once sounds/CrownDressUp/5.mp3"},
        // 21 the photo: the camera sounds, the capture comes after the frame is drawn
        {21, 0, "once sounds/camera.mp3"},
        {21, kFrame, "send savePhoto"},
        // 22 the tick; the popup 3.5 s later plays its sound in its first frame
        {22, 0, "play DecoBg RemoveGrid"},
        {22, 1.5, "burst"},
        {22, 3.5 + kFrame, "once congratulation.mp3"},
    };
    e.insert(e.end(), rest.begin(), rest.end());
    return e;
}

using playthrough::findNode;
using playthrough::named;

using CrownPlaythrough = playthrough::LevelSuite<7>;

TEST_F(CrownPlaythrough, RunsToTheEndWithNothingMissing) {
    playthrough::expectRanToTheEndOn(*run, "GamePlaySceneCrownMaking");
}

TEST_F(CrownPlaythrough, EveryStepAnswersWithItsSoundsAndAnimationsInOrderAndOnTime) {
    ASSERT_EQ(run->status, 0) << run->err;
    playthrough::expectInOrderAndOnTime(
        playthrough::described(playthrough::inScene(*events, "GamePlaySceneCrownMaking"), describe), expectedCrown(),
        playthrough::Rest::None);
}

TEST_F(CrownPlaythrough, ThePicksShowOnTheCrownAndTheNewCrownReplacesTheOldPieces) {
    ASSERT_EQ(run->status, 0) << run->err;
    auto all = dumps();
    ASSERT_EQ(all.size(), 2u);
    const json& tree = all[0]["tree"];
    struct Stand {
        const char* name;
        const char* picture;
    };
    for (Stand s : {Stand{"Decoitem1", "CrownDeco/Appleditem1/2.png"}, Stand{"Decoitem2", "CrownDeco/Appleditem2/5.png"},
                    Stand{"Decoitem3", "CrownDeco/Appleditem3/6.png"}}) {
        const json* item = named(tree, s.name);
        ASSERT_NE(item, nullptr) << s.name;
        EXPECT_EQ((*item)["picture"], s.picture) << s.name;
        EXPECT_EQ((*item)["visible"], true) << s.name;
    }
    for (const char* piece : {"crownpiece1", "crownpiece2"}) {
        const json* p = named(tree, piece);
        ASSERT_NE(p, nullptr) << piece;
        EXPECT_EQ((*p)["visible"], false) << piece;
    }
    // The grid closed after each pick.
    const json* grid = named(tree, "grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ((*grid)["visible"], false);
}

TEST_F(CrownPlaythrough, EndsOnTheLevelCompletePopupOfLevel7) {
    ASSERT_EQ(run->status, 0) << run->err;
    auto all = dumps();
    ASSERT_FALSE(all.empty());
    const json& tree = all.back()["tree"];
    playthrough::expectLevelCompletePopup(tree, 7);
}

} // namespace
