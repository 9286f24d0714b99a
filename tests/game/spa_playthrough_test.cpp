// story/level2.script played by the built glimmerbrook, as the asset checker and a player
// run it: every step of the spa answers with its sounds, bursts and animations, at their
// times, and the level ends on the level-complete popup of level 2 with nothing missing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/playthrough.h"

namespace {

using nlohmann::json;

// What the spa does, in the trace's words: "once F", "loop F" (sound effects), "stop" (all
// effects stopped), "burst" (the end-of-step particles), "play NODE ANIM [loop]" and
// "frame NODE N" (timelines of the scene and its two panels).
std::string describe(const json& e) {
    if (std::string common = playthrough::describeCommon(e); !common.empty()) return common;
    return playthrough::describeTimeline(e, {"Spa", "washingHandBg", "EarCleaningBg"});
}

using playthrough::Expected;

constexpr double kMove = 1.0 / 30;  // the script moves the finger once a frame

// A rub: the tap's frame jump, a rub sound on every fortieth of the moves that count, and
// the finish on move `finishMove`; then the finish's own entries, timed from the finish.
void addRub(std::vector<Expected>& list, int step, const std::vector<std::string>& tap, const char* sound,
            int finishMove, const std::vector<std::pair<double, std::string>>& finish) {
    for (auto& t : tap) list.push_back({step, 0, t});
    if (sound)
        for (int k = 40; k < finishMove; k += 40) list.push_back({step, k * kMove, std::string("once ") + sound});
    for (auto& [after, what] : finish) list.push_back({step, finishMove * kMove + after, what});
}

std::vector<Expected> expectedSpa() {
    std::vector<Expected> e = {
        {0, 0, "once sounds/Spastart.mp3"},
        {0, 3.0, "play Spa itemAni0 loop"},
        // 1 drops
        {1, 0, "once sounds/selection.mp3"},
        {1, 0, "frame Spa 50"},
        {1, 0, "play Spa DropWorking"},
        {1, 0.5, "loop sounds/spadrop.mp3"},
        {1, 3.5, "stop"},
        {1, 3.5, "once sounds/bubbles-fluffy.mp3"},
        {1, 4.5, "once sounds/when-show-bubble-steam.mp3"},
        {1, 6.5, "stop"},
        {1, 6.5, "burst"},
        {1, 8.5, "play Spa GirlZoomin"},
        {1, 8.5, "once sounds/drag-in-post-box.mp3"},
        {1, 11.0, "once sounds/when-show-bubble-steam.mp3"},
        {1, 11.0, "play Spa itemAni1 loop"},
    };
    // 2 mask: mask 1 from 0 to 240, finished by move 241
    addRub(e, 2, {"once sounds/selection.mp3", "frame Spa 430"}, "sounds/maskrub.mp3", 241,
           {{0, "stop"},
            {0, "burst"},
            {0, "once sounds/maks-apply.mp3"},
            {1.5, "play Spa MaskBowalRemove"},
            {1.5, "once sounds/drag-in-post-box.mp3"},
            {3.8333, "play Spa itemAni2 loop"}});
    // 3 shower
    for (Expected x : std::vector<Expected>{{3, 0, "once sounds/selection.mp3"},
                                            {3, 0, "frame Spa 550"},
                                            {3, 0, "play Spa ShowerWorking"},
                                            {3, 0.5, "loop sounds/showerrun.mp3"},
                                            {3, 3.5, "stop"},
                                            {3, 3.5, "burst"},
                                            {3, 3.5, "once sounds/showerend.mp3"},
                                            {3, 6.0, "play Spa itemAni3 loop"}})
        e.push_back(x);
    // 4 towel: the wet face from 255 to 20, finished by move 236
    addRub(e, 4, {"once sounds/selection.mp3", "frame Spa 750"}, "sounds/towelrub.mp3", 236,
           {{0, "stop"},
            {0, "burst"},
            {1.5, "play Spa TowalRemove"},
            {1.5, "once sounds/drag-in-post-box.mp3"},
            {3.8333, "play Spa itemAni4 loop"}});
    // 5 cucumber
    for (Expected x : std::vector<Expected>{{5, 0, "once sounds/selection.mp3"},
                                            {5, 0, "frame Spa 860"},
                                            {5, 0, "play Spa CocumberMove"},
                                            {5, 1.0, "once sounds/Spadesign-apply.mp3"},
                                            {5, 3.0, "once sounds/when-cocumber-apply.mp3"},
                                            {5, 5.0, "burst"},
                                            {5, 7.5, "play Spa washingHandBgShow"},
                                            {5, 9.0, "once sounds/hands-washingstr.mp3"},
                                            {5, 9.0, "play washingHandBg soapAni loop"}})
        e.push_back(x);
    // 6 soap: bubble 1 from 0 to 240, finished by move 241
    addRub(e, 6, {"frame washingHandBg 40"}, "sounds/shampoorub.mp3", 241,
           {{0, "stop"},
            {0, "burst"},
            {1.0, "play washingHandBg soapremove"},
            {1.0, "once sounds/drag-in-post-box.mp3"},
            {2.0, "once sounds/open-tabstr.mp3"}});
    for (Expected x : std::vector<Expected>{// 7 faucet
                                            {7, 0, "play washingHandBg NulWorking"},
                                            {7, 0.5, "loop sounds/hand-shower.mp3"},
                                            {7, 3.5, "stop"},
                                            {7, 3.5, "once sounds/showerend.mp3"},
                                            // 8 dryer: the selection sound looped twice
                                            {8, 0, "play washingHandBg SteamWorking"},
                                            {8, 0.5, "loop sounds/selection.mp3"},
                                            {8, 2.0, "stop"},
                                            {8, 2.5, "loop sounds/selection.mp3"},
                                            {8, 4.0, "stop"},
                                            {8, 4.0, "once sounds/when-hands-dryend.mp3"},
                                            {8, 5.5, "play Spa washingHandRemove"},
                                            {8, 6.8333, "burst"},
                                            {8, 8.8333, "play Spa EarBgComing"},
                                            {8, 9.8333, "play EarCleaningBg stickAni loop"}})
        e.push_back(x);
    // 9 ear stick: the dust from 255 to 20, finished by move 236
    addRub(e, 9, {"frame EarCleaningBg 60"}, "sounds/towelrub.mp3", 236,
           {{0, "stop"}, {1.0, "play Spa EarBgRemove"}, {2.0, "burst"}, {4.0, "play Spa itemAni5 loop"}});
    // 10 perfume
    for (Expected x : std::vector<Expected>{{10, 0, "once sounds/selection.mp3"},
                                            {10, 0, "frame Spa 1230"},
                                            {10, 0, "play Spa PerfumeDrop"},
                                            {10, 0.5, "loop sounds/spadrop.mp3"},
                                            {10, 3.5, "stop"},
                                            {10, 4.5, "play Spa HandRubAni loop"}})
        e.push_back(x);
    // 11 cream: the rub sound loops from the first move on; 250 moves; the popup 2 s later
    for (Expected x : std::vector<Expected>{{11, 0, "frame Spa 1460"},
                                            {11, kMove, "loop sounds/shampoorub.mp3"},
                                            {11, 250 * kMove, "stop"},
                                            {11, 250 * kMove, "burst"},
                                            // the popup plays it in its first frame
                                            {11, 250 * kMove + 2.0 + kMove, "once congratulation.mp3"}})
        e.push_back(x);
    return e;
}

using playthrough::findNode;

using SpaPlaythrough = playthrough::LevelSuite<2>;

TEST_F(SpaPlaythrough, RunsToTheEndWithNothingMissing) {
    playthrough::expectRanToTheEndOn(*run, "GamePlaySceneSpa");
}

TEST_F(SpaPlaythrough, EveryStepAnswersWithItsSoundsAndAnimationsInOrderAndOnTime) {
    ASSERT_EQ(run->status, 0) << run->err;
    playthrough::expectInOrderAndOnTime(playthrough::described(playthrough::inScene(*events, "GamePlaySceneSpa"), describe),
                                        expectedSpa(), playthrough::Rest::Allowed);
}

TEST_F(SpaPlaythrough, EndsOnTheLevelCompletePopupOfLevel2) {
    ASSERT_EQ(run->status, 0) << run->err;
    auto dumps = test::eventsOf(*events, "dump");
    ASSERT_FALSE(dumps.empty());
    const json& tree = dumps.back()["tree"];
    playthrough::expectLevelCompletePopup(tree, 2);
}

} // namespace
