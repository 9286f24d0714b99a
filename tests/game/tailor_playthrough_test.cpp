// story/level5.script played by the built glimmerbrook from the tailor shop's start, as a
// player and the asset checker run it: every stage answers with its sounds, bursts and
// animations in order and on time, the girls keep their idle loops, the chosen pictures
// end up on the dress stand, the photo is saved, and the level ends on the popup of level 5
// with nothing missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/playthrough.h"

namespace {

using nlohmann::json;

// The trace in short words: "once F" and "loop F" (sound effects), "stop" (all effects
// stopped), "burst" (the end-of-stage particles), "play NODE ANIM [loop]" and "frame NODE N"
// for the timelines of the shop, its panels and the pop-ups (the girls' idle loops apart).
std::string describe(const json& e) {
    static const std::set<std::string> nodes = {"TailorShop", "PopUp",       "CuttingBg", "SwingBg",
                                                "DressDecoBg", "PaymentBg", "DressBg"};
    if (std::string common = playthrough::describeCommon(e); !common.empty()) return common;
    return playthrough::describeTimeline(e, nodes);
}

using playthrough::Expected;

constexpr double kFrame = 1.0 / 30;  // the script sends one touch event a frame

std::vector<Expected> expectedTailorShop() {
    std::vector<Expected> e = {
        // After the fade in; the girls come in 3 s later.
        {0, 0, "once sounds/tailorshopstart.mp3"},
        {0, 3.0, "play TailorShop GirlCome"},
        // designs 1 and 2
        {1, 0, "once sounds/selection.mp3"},
        {1, 1.5, "once sounds/dressSelect1.mp3"},
        {2, 0, "once sounds/selection.mp3"},
        {2, 1.5, "once sounds/dressSelect1.mp3"},
        // design 3: the pop-up, then the cutting table and its tools
        {3, 0, "once sounds/selection.mp3"},
        {3, 1.5, "once sounds/dressSelect2.mp3"},
        {3, 3.5, "once sounds/completion.mp3"},
        {3, 5.0, "once sounds/TailShopPop.mp3"},
        {3, 5.0, "play PopUp lipAni loop"},
        {3, 8.0, "frame PopUp 60"},
        {3, 9.0, "burst"},
        {3, 11.0, "play TailorShop CuttingBgShow"},
        {3, 13.0, "play CuttingBg ItemComing"},
        {3, 14.3333, "once sounds/chowk-drawstr.mp3"},
        {3, 14.3333, "play CuttingBg ItemAni0 loop"},
        // 4 the chalk: the rub counts a move a frame from the first move on; a chalk sound
        // at the 40th, 80th ... 240th; the 241st ends it
        {4, 0, "once sounds/selection.mp3"},
        {4, 0, "frame CuttingBg 80"},
    };
    for (int k = 40; k <= 240; k += 40) e.push_back({4, k * kFrame, "once sounds/chakSounds.mp3"});
    const double chalkDone = 241 * kFrame;
    for (Expected x : std::vector<Expected>{
             {4, chalkDone, "stop"},
             {4, chalkDone, "burst"},
             {4, chalkDone + 1.0, "play CuttingBg ChockRemove"},
             {4, chalkDone + 3.0, "once sounds/cuttingstr.mp3"},
             {4, chalkDone + 3.0, "play CuttingBg ItemAni1 loop"},
             // 5 first cut
             {5, 0, "once sounds/selection.mp3"},
             {5, 0, "frame CuttingBg 190"},
             {5, 0, "play CuttingBg ScissorWorking1"},
             {5, 0.5, "loop sounds/scissor-loop.mp3"},
             {5, 6.0, "stop"},
             {5, 7.5, "play CuttingBg ScissorAniAgain loop"},
             // 6 second cut, then the sewing machine comes in
             {6, 0, "frame CuttingBg 450"},
             {6, 0, "play CuttingBg ScissorWorking2"},
             {6, 0.5, "loop sounds/scissor-loop.mp3"},
             {6, 6.0, "stop"},
             {6, 6.0, "burst"},
             {6, 8.0, "play TailorShop RemoveCuttingBg"},
             {6, 10.0, "once sounds/stitching-dress.mp3"},
             // 7, 8 the stitches, then the dress stand
             {7, 0, "play SwingBg SwingAni1"},
             {7, 0, "loop sounds/sewing-machine.mp3"},
             {7, 6.0, "stop"},
             {8, 0, "play SwingBg SwingAni2"},
             {8, 0, "loop sounds/sewing-machine.mp3"},
             {8, 6.0, "stop"},
             {8, 6.0, "burst"},
             {8, 8.0, "play TailorShop SwingMachineBgOut"},
             {8, 10.0, "play DressDecoBg ButtonAni loop"},
         })
        e.push_back(x);
    // 9 to 11: the grid opens (each of its three slots silences the effects), pages, and a
    // picture is chosen
    auto gridShown = [&e](int stage, double after) {
        for (int s = 0; s < 3; ++s) e.push_back({stage, after, "stop"});
    };
    gridShown(9, 0);
    e.push_back({9, 0, "once sounds/Makeselection.mp3"});
    e.push_back({9, 17 * kFrame, "once sounds/TailrDressUp/1.mp3"});
    gridShown(10, 0);
    e.push_back({10, 0, "once sounds/Makeselection.mp3"});
    gridShown(10, 2 * kFrame);
    e.push_back({10, 4 * kFrame, "once sounds/TailrDressUp/4.mp3"});
    gridShown(11, 0);
    e.push_back({11, 0, "once sounds/Makeselection.mp3"});
    gridShown(11, 2 * kFrame);
    gridShown(11, 4 * kFrame);
    e.push_back({11, 6 * kFrame, "once sounds/TailrDressUp/5.mp3"});
    for (Expected x : std::vector<Expected>{
             // 12 the photo and its camera sound
             {12, 0, "once sounds/camera.mp3"},
             // 13 the tick
             {13, 0, "play DressDecoBg RemoveGrid"},
             {13, 1.5, "burst"},
             {13, 3.5, "play TailorShop RemoveDummyStand"},
             {13, 5.5, "once sounds/payment-by-card.mp3"},
             {13, 5.5, "play PaymentBg CardAni loop"},
             // 14 the card
             {14, 0, "frame PaymentBg 60"},
             {14, 0, "play PaymentBg CardMoveinMachine"},
             {14, 1.0, "once sounds/drag-item-to=basket.mp3"},
             {14, 2.5, "once sounds/card-number.mp3"},
             {14, 2.5, "play TailorShop MindPopUpCome"},
             // 15 to 18 the keys; after the last one the popup, which plays its sound in
             // its first frame
             {15, 0, "once sounds/selection.mp3"},
             {15, 0, "play PaymentBg PrintItem0"},
             {16, 0, "once sounds/selection.mp3"},
             {16, 0, "play PaymentBg PrintItem1"},
             {17, 0, "once sounds/selection.mp3"},
             {17, 0, "play PaymentBg PrintItem2"},
             {18, 0, "once sounds/selection.mp3"},
             {18, 0, "play PaymentBg PrintItem3"},
             {18, 2.3333, "play PaymentBg CardMoveBack"},
             {18, 4.3333, "burst"},
             {18, 6.3333 + kFrame, "once congratulation.mp3"},
         })
        e.push_back(x);
    return e;
}

using playthrough::findNode;
using playthrough::named;

class TailorPlaythrough : public playthrough::LevelSuite<5> {
protected:
    static void SetUpTestSuite() {
        LevelSuite::SetUpTestSuite();
        shops_ = playthrough::inScene(*events, "GamePlaySceneTailorShop");
        shop = &shops_;
    }
    static inline std::vector<json> shops_;
    static inline const std::vector<json>* shop = nullptr;
};

TEST_F(TailorPlaythrough, RunsToTheEndWithNothingMissing) {
    playthrough::expectRanToTheEndOn(*run, "GamePlaySceneTailorShop");
}

TEST_F(TailorPlaythrough, EveryStageAnswersWithItsSoundsAndAnimationsInOrderAndOnTime) {
    ASSERT_EQ(run->status, 0) << run->err;
    playthrough::expectInOrderAndOnTime(playthrough::described(*shop, describe), expectedTailorShop(),
                                        playthrough::Rest::Allowed, 2e-3, "stage");
}

TEST_F(TailorPlaythrough, TheGirlsKeepTheirIdleLoopsToTheEnd) {
    struct Loop {
        const char* girl;
        const char* work;
        double period;
    };
    for (Loop loop : {Loop{"Girl1", "MagicWorking", 7.0}, Loop{"Girl2", "SwingAni", 6.3333}}) {
        SCOPED_TRACE(loop.girl);
        std::vector<double> breaths, works;
        for (const auto& e : *shop)
            if (e["ev"] == "timeline" && e["node"] == loop.girl)
                (e["anim"] == "Breath" ? breaths : works).push_back(e["t"].get<double>());
        ASSERT_GT(breaths.size(), 10u);
        // The run may end between a breath and the work that follows it.
        ASSERT_GE(works.size() + 1, breaths.size());
        ASSERT_LE(works.size(), breaths.size());
        for (size_t i = 0; i < breaths.size(); ++i) {
            if (i < works.size()) {
                EXPECT_NEAR(works[i] - breaths[i], 2.5, 2e-3);
            }
            if (i) {
                EXPECT_NEAR(breaths[i] - breaths[i - 1], loop.period, 2e-3);
            }
        }
    }
}

TEST_F(TailorPlaythrough, EndsOnThePopupOfLevel5WithTheChosenPicturesOnTheStand) {
    ASSERT_EQ(run->status, 0) << run->err;
    auto dumps = test::eventsOf(*events, "dump");
    ASSERT_FALSE(dumps.empty());
    const json& tree = dumps.back()["tree"];
    playthrough::expectLevelCompletePopup(tree, 5);

    // Bows page 1 slot 2, flowers page 2 slot 2, stars page 2 slot 3.
    const json* stand = named(tree, "stand");
    ASSERT_NE(stand, nullptr);
    const std::pair<const char*, const char*> chosen[] = {{"item1", "TailorDress/Appleditem1/2.png"},
                                                          {"item2", "TailorDress/Appleditem2/5.png"},
                                                          {"item3", "TailorDress/Appleditem3/6.png"}};
    for (auto [item, picture] : chosen) {
        const json* n = named(*stand, item);
        ASSERT_NE(n, nullptr) << item;
        EXPECT_EQ((*n)["picture"], picture) << item;
        EXPECT_TRUE((*n)["visible"].get<bool>()) << item;
    }

    auto sent = test::eventsOf(*events, "send");
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const json& s) { return s["name"] == "savePhoto"; }), 1);
    auto captures = test::eventsOf(*events, "capture");
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_TRUE(captures[0]["ok"].get<bool>());
}

} // namespace
