// story/level3.script played by the built glimmerbrook, as the asset checker and a player
// run it: every step of the hair salon answers with its sounds, frame jumps, animations and
// bursts, in order and at their times; the chosen style and colours land on the princess's
// head; and the level ends on the level-complete popup of level 3 with nothing missing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/playthrough.h"

namespace {

using nlohmann::json;

// What the salon does, in the trace's words: "once F", "loop F" (sound effects), "stop" (all
// effects stopped), "burst" (the end-of-step particles), "play NODE ANIM [loop]" and "frame
// NODE N" (timelines of the salon and its two panels), "photo" (the game's own capture) and
// "send NAME" (messages to the Java shell).
std::string describe(const json& e) {
    if (std::string common = playthrough::describeCommon(e); !common.empty()) return common;
    const std::string ev = e["ev"];
    if (ev == "capture") return e["ok"].get<bool>() ? "photo" : "photo failed";
    if (ev == "send" && e["name"] == "savePhoto") return "send savePhoto";
    return playthrough::describeTimeline(e, {"HairStyling", "CuttingBg", "HairStyleBg"});
}

using playthrough::Expected;

constexpr double kMove = 1.0 / 30;  // the script moves the finger once a frame
const std::string kRub = "sounds/towelruc.mp3";

void add(std::vector<Expected>& list, int step, const std::vector<std::pair<double, std::string>>& entries) {
    for (auto& [after, what] : entries) list.push_back({step, after, what});
}

std::vector<Expected> expectedSalon() {
    std::vector<Expected> e;
    add(e, 0, {{0, "once sounds/hairstylingstart.mp3"}, {3.0, "play HairStyling itemAni0 loop"}});
    add(e, 1, {{0, "once sounds/selection.mp3"},
               {0, "frame HairStyling 40"},
               {0, "play HairStyling OilDrop"},
               {0.5, "loop sounds/oildrop.mp3"},
               {3.5, "stop"},
               {3.5, "burst"},
               {3.5, "once sounds/oilend.mp3"},
               {6.0, "play HairStyling HandRubAni1 loop"}});
    // 2 oil rub: the rub sound loops from the first counted move; let go after 121 moves (the
    // hand glides back, its hint comes back 0.5 s later), then 129 more finish it.
    add(e, 2, {{0, "once sounds/selection.mp3"},
               {0, "frame HairStyling 250"},
               {kMove, "loop " + kRub},
               {122 * kMove, "stop"},
               {122 * kMove + 0.5, "play HairStyling HandRubAni1 loop"}});
    add(e, 3, {{0, "once sounds/selection.mp3"},
               {0, "frame HairStyling 250"},
               {kMove, "loop " + kRub},
               {129 * kMove, "stop"},
               {129 * kMove, "burst"},
               {129 * kMove + 2.0, "play HairStyling itemAni1 loop"}});
    add(e, 4, {{0, "once sounds/selection.mp3"},
               {0, "frame HairStyling 300"},
               {0, "play HairStyling MaskDrop"},
               {0.5, "loop sounds/oildrop.mp3"},
               {3.5, "stop"},
               {3.5, "burst"},
               {6.0, "play HairStyling HandRubAni2 loop"}});
    // 5 mask rub: hair mask 1 from 0 to 240, the rub sound on every fortieth move, finished by
    // move 241.
    add(e, 5, {{0, "once sounds/selection.mp3"}, {0, "frame HairStyling 500"}});
    for (int k = 40; k <= 240; k += 40) add(e, 5, {{k * kMove, "once " + kRub}});
    add(e, 5, {{241 * kMove, "stop"}, {241 * kMove, "burst"}, {241 * kMove + 2.0, "play HairStyling itemAni2 loop"}});
    add(e, 6, {{0, "once sounds/selection.mp3"},
               {0, "frame HairStyling 550"},
               {0, "play HairStyling ShowerWorking"},
               {0.5, "loop sounds/shower33.mp3"},
               {3.5, "stop"},
               {3.5, "burst"},
               {6.0, "play HairStyling itemAni3 loop"}});
    // 7 towel: taken and let go at once (its hint comes back), then rubbed: the count goes on
    // from the mask's 240, so a rub sound falls on towel moves 40, 80, ... ; hair mask 2 from 255
    // to 20, finished by move 236.
    add(e, 7, {{0, "once sounds/selection.mp3"},
               {0, "frame HairStyling 750"},
               {10 * kMove, "stop"},
               {10 * kMove + 0.5, "play HairStyling itemAni3 loop"}});
    add(e, 8, {{0, "once sounds/selection.mp3"}, {0, "frame HairStyling 750"}});
    for (int k = 40; k < 236; k += 40) add(e, 8, {{k * kMove, "once " + kRub}});
    add(e, 8, {{236 * kMove, "stop"},
               {236 * kMove, "burst"},
               {236 * kMove + 2.0, "play HairStyling RemoveItem"},
               {236 * kMove + 4.0, "once sounds/dryerstr.mp3"},
               {236 * kMove + 4.0, "play HairStyling itemAni4 loop"}});
    add(e, 9, {{0, "once sounds/selection.mp3"},
               {0, "frame HairStyling 880"},
               {0, "play HairStyling DryerWorking"},
               {0.5, "loop sounds/staitner.mp3"},
               {5.0, "stop"},
               {5.0, "burst"},
               {7.5, "once sounds/combingstr.mp3"},
               {7.5, "play HairStyling itemAni5 loop"}});
    add(e, 10, {{0, "once sounds/selection.mp3"},
                {0, "frame HairStyling 1100"},
                {0, "play HairStyling CuttingBgComing"},
                {1.5, "play CuttingBg itemAni0 loop"}});
    add(e, 11, {{0, "once sounds/selection.mp3"},
                {0, "frame CuttingBg 40"},
                {0, "play CuttingBg CombMoveOnHair"},
                {0.5, "once sounds/comb-sound.mp3"},
                {1.5, "stop"},
                {3.0, "play CuttingBg itemAni1 loop"}});
    add(e, 12, {{0, "once sounds/selection.mp3"},
                {0, "frame CuttingBg 180"},
                {0, "play CuttingBg HairCutting"},
                {0.5, "loop sounds/scissor-loop.mp3"},
                {1.5, "stop"},
                {1.5, "burst"},
                {3.5, "once sounds/when-cutting-done.mp3"},
                {3.5, "play HairStyling CuttingBgOut"},
                {5.5, "play HairStyleBg ButtonComing"},
                {7.5, "play HairStyleBg ButtonAni loop"}});
    // 13 styling: the style grid and a style; the colour grid, a colour of the first page, the
    // second page and one of its colours (each colour reaches the hair 0.8333 s after its tap);
    // a photo.
    add(e, 13, {{0, "once sounds/selection.mp3"}, {0, "once sounds/applyHair2.mp3"}, {0.5667, "once sounds/selection.mp3"}});
    add(e, 14, {{0, "once sounds/selection.mp3"},
                {0, "once sounds/applyHair2.mp3"},
                {0.5667, "play HairStyling HairMove"},
                {0.5667 + 0.8333, "once sounds/DressUp/1.mp3"},
                {2.7, "play HairStyling HairMove"},
                {2.7 + 0.8333, "once sounds/DressUp/4.mp3"}});
    add(e, 15, {{0, "once sounds/camera.mp3"}, {kMove, "photo"}, {kMove, "send savePhoto"}});
    // 16 tick: the styling panel leaves, a burst, the popup (which plays its sound a frame later).
    add(e, 16, {{0, "frame HairStyleBg 90"},
                {0, "play HairStyleBg RemoveItem"},
                {1.5, "burst"},
                {3.5 + kMove, "once congratulation.mp3"}});
    return e;
}

using playthrough::findNode;
using playthrough::named;

using HairPlaythrough = playthrough::LevelSuite<3>;

TEST_F(HairPlaythrough, RunsToTheEndWithNothingMissing) {
    playthrough::expectRanToTheEndOn(*run, "GamePlaySceneHairStyling");
}

TEST_F(HairPlaythrough, EveryStepAnswersWithItsSoundsAndAnimationsInOrderAndOnTime) {
    ASSERT_EQ(run->status, 0) << run->err;
    playthrough::expectInOrderAndOnTime(
        playthrough::described(playthrough::inScene(*events, "GamePlaySceneHairStyling"), describe), expectedSalon(),
        playthrough::Rest::None);
}

TEST_F(HairPlaythrough, TheChosenStyleAndColoursSitOnTheHead) {
    ASSERT_EQ(run->status, 0) << run->err;
    const auto all = dumps();
    ASSERT_EQ(all.size(), 3u);
    struct Case {
        const char* when;
        const char* hair;
        const char* moving;  // the colour-change picture; null: as it was
        const char* swatch;  // colour entry 0 of the colour grid
    };
    const Case cases[] = {
        {"after the curls", "HairColour/1/1.png", nullptr, "HairColour/1/Small/1.png"},
        {"after yellow", "HairColour/1/2.png", "HairColour/1/2.png", "HairColour/1/Small/1.png"},
        {"after purple, at the end", "HairColour/1/5.png", "HairColour/1/5.png", "HairColour/1/Small/1.png"},
    };
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(cases[i].when);
        const json& tree = all[i]["tree"];
        const json* full = named(tree, "HairFull");
        ASSERT_NE(full, nullptr);
        EXPECT_EQ((*full)["picture"], cases[i].hair);
        EXPECT_EQ((*full)["pos"], json::array({102.47, -39.96}));
        EXPECT_TRUE((*full)["visible"].get<bool>());
        for (const char* lock : {"HairLutBone1", "HairLutBone2", "HairLutBone3"}) {
            EXPECT_FALSE((*named(tree, lock))["visible"].get<bool>()) << lock;
        }
        if (cases[i].moving) {
            EXPECT_EQ((*named(tree, "HairMove"))["picture"], cases[i].moving);
        }
        const json* grid = named(tree, "Colourgrid");
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ((*named(*grid, "0"))["picture"], cases[i].swatch);
        // On the head: the hair's box holds the face's middle and lies on the screen.
        const json& hb = (*full)["box"];
        const json& fb = (*named(tree, "face"))["box"];
        const double fx = fb[0].get<double>() + fb[2].get<double>() / 2, fy = fb[1].get<double>() + fb[3].get<double>() / 2;
        EXPECT_LT(hb[0].get<double>(), fx);
        EXPECT_GT(hb[0].get<double>() + hb[2].get<double>(), fx);
        EXPECT_LT(hb[1].get<double>(), fy);
        EXPECT_GT(hb[1].get<double>() + hb[3].get<double>(), fy);
        EXPECT_GE(hb[0].get<double>(), 0);
        EXPECT_LE(hb[1].get<double>() + hb[3].get<double>(), 640);
    }
}

TEST_F(HairPlaythrough, EndsOnTheLevelCompletePopupOfLevel3) {
    ASSERT_EQ(run->status, 0) << run->err;
    const auto all = dumps();
    ASSERT_FALSE(all.empty());
    const json& tree = all.back()["tree"];
    playthrough::expectLevelCompletePopup(tree, 3);
}

} // namespace
