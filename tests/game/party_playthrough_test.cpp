// story/level10.script played by the built glimmerbrook on a 1280 x 720 screen, as the
// asset checker and a player run it: every stage of the party answers with its sounds,
// music, bursts and animations, at their times; the end popup comes, its photo is taken,
// saved and shown full screen in the photo scene; replay leads into a new party, whose
// camera leads to the photo again, and home to the main menu; nothing is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/playthrough.h"

namespace {

using nlohmann::json;

constexpr double kFrame = 1.0 / 30;
constexpr double kBeat = 0.3333;

// What the party does, in the trace's words: "once F", "loop F" (sound effects), "stop"
// (all effects stopped), "music F", "burst" (the end-of-step particles), "finale",
// "heart0", "heart1", "star" (the completion burst), "play NODE ANIM [loop]", "frame NODE
// N", "capture" and "send NAME". The princess's idle loop after the fight runs on its own
// clock and is checked apart.
std::string describe(const json& e) {
    if (std::string common = playthrough::describeCommon(e); !common.empty()) return common;
    const std::string ev = e["ev"];
    if (ev == "music") return e["op"] == "play" ? "music " + e["file"].get<std::string>() : "";
    if (ev == "particle" && e["op"] == "start") {
        const std::string file = e["file"];
        if (file == "particles/NewEndExplosionGame.plist") return "finale";
        if (file == "particles/endHearts.plist") return "heart0";
        if (file == "particles/heartRain.plist") return "heart1";
        if (file == "particles/completionStar.plist") return "star";
        return "";
    }
    if (ev == "timeline") {
        const std::string node = e["node"];
        if (node == "exitMenu") return "";
        if (e["op"] == "frame") return "frame " + node + " " + std::to_string(e["frame"].get<int>());
        const std::string anim = e["anim"];
        const bool loop = e["loop"];
        if (node == "g1" && !loop && (anim == "Breath" || anim == "MagicWorking")) return "";
        return "play " + node + " " + anim + (loop ? " loop" : "");
    }
    if (ev == "capture") return e["ok"].get<bool>() ? "capture" : "capture failed";
    if (ev == "send" && e["name"] == "savePhoto") return "send savePhoto";
    return "";
}

using playthrough::Expected;

class Plan {
public:
    void at(double after, std::string what) { list.push_back({stage, after, std::move(what)}); }
    void next() { ++stage; }
    std::vector<Expected> list;
    int stage = 0;
};

// A tool scrubbed over one spot: picked up, a scrub sound every fortieth move, and the spot
// clean on move 236 (255 down to 20, then one more).
void scrub(Plan& p, int frame, const char* sound) {
    p.next();
    p.at(0, "once sounds/selection.mp3");
    p.at(0, "frame PartyScene " + std::to_string(frame));
    for (int k = 40; k < 236; k += 40) p.at(k * kFrame, std::string("once ") + sound);
    p.at(236 * kFrame, "stop");
}

// One bout: girl after girl picks her pillow up and swings it back, a beat each.
void swings(Plan& p, const std::vector<std::string>& girls, bool lastBackLate) {
    double t = 0;
    for (size_t k = 0; k < girls.size(); ++k) {
        t += kBeat;
        p.at(t, "frame " + girls[k] + " 60");
        p.at(t, "play " + girls[k] + " PillowPicking");
        t += lastBackLate && k + 1 == girls.size() ? 0.5 : kBeat;
        p.at(t, "play " + girls[k] + " PillowBack");
        p.at(t, "once sounds/pillow-movement.mp3");
    }
}

std::vector<Expected> expectedParty() {
    constexpr int kRingFrames[4] = {30, 120, 200, 280};
    constexpr int kDishFrames[3] = {190, 300, 420};
    Plan p;
    p.at(0, "once sounds/partystart.mp3");
    p.at(3.0, "once sounds/cleaning-floorstr.mp3");
    p.at(3.0, "play PartyScene ItemAni0 loop");
    // 1 cleaning: the brush let go after its first spot, taken again for the second
    scrub(p, 40, "sounds/cleaning-brush.mp3");
    p.at(236 * kFrame + kFrame, "stop");
    p.at(236 * kFrame + kFrame + 0.5, "play PartyScene ItemAni0 loop");
    scrub(p, 40, "sounds/cleaning-brush.mp3");
    p.at(236 * kFrame, "stop");
    p.at(236 * kFrame, "play HandPointer HandAni1 loop");
    p.at(236 * kFrame + 1.0, "play PartyScene BrushRemove1");
    p.at(236 * kFrame + 3.0, "play PartyScene ItemAni1 loop");
    scrub(p, 150, "sounds/cleaning-with-sponge.mp3");
    p.at(236 * kFrame + kFrame, "stop");
    p.at(236 * kFrame + kFrame + 0.5, "play PartyScene ItemAni1 loop");
    scrub(p, 150, "sounds/cleaning-with-sponge.mp3");
    p.at(236 * kFrame, "stop");
    p.at(236 * kFrame + 1.0, "play PartyScene BrushRemove2");
    p.at(236 * kFrame + 2.0, "burst");
    p.at(236 * kFrame + 4.0, "play PartyScene CurtingBgShow");
    p.at(236 * kFrame + 5.3333, "once sounds/new-curtons-zoom-in-scree.mp3");
    p.at(236 * kFrame + 5.3333, "play CurtingBg2 RingAni0 loop");
    // 2 curtain: each ring picked up (the hand, its guide at rest, points at the ring's
    // shadow), then dropped on its shadow
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        p.next();
        p.at(0, "frame CurtingBg2 " + std::to_string(kRingFrames[i]));
        p.at(0, "frame HandPointer 176");
        p.next();
        p.at(0, "play CurtingBg2 RingDrop" + n);
        p.at(0, "once sounds/decoration-apply.mp3");
        if (i < 3)
            p.at(1.3333, "play CurtingBg2 RingAni" + std::to_string(i + 1) + " loop");
        else
            p.at(2.0, "play CurtingBg2 ItemAni4 loop");
    }
    p.next();
    p.at(0, "frame CurtingBg2 410");
    p.at(0, "play CurtingBg2 CuritnMoveOn");
    p.at(0, "once sounds/decoration-apply.mp3");
    p.at(1.3333, "play PartyScene RemoveCurtinBg");
    p.at(1.3333, "once sounds/completion-2.mp3");
    p.at(2.3333, "burst");
    // 3 door
    p.next();
    p.at(0, "once sounds/selection.mp3");
    p.at(0, "play PartyScene DoorOpen");
    p.at(0, "play PartyGirlBg GirlComing");
    p.at(0, "loop sounds/taking-step.mp3");
    p.at(4.5, "stop");
    p.at(4.5, "once sounds/play-game.mp3");
    // 4 pillow fight
    const std::vector<std::string> all = {"g1", "g2", "girl1", "girl2"};
    auto bout = [&](int n, const char* friends) {
        p.next();
        p.at(0, "music sounds/waliking.mp3");
        p.at(0, "play PartyScene PillowMove" + std::to_string(n));
        p.at(0, std::string("play PartyGirlBg ") + friends);
    };
    auto calm = [&](double t) {
        for (auto& g : all) p.at(t, "play " + g + " Breath loop");
        p.at(t, "music sounds/bg.mp3");
    };
    bout(1, "Playing1");
    swings(p, {"g1", "girl1", "girl2", "g2", "g1", "girl1", "girl2", "g2"}, true);
    calm(15 * kBeat + 0.5);
    bout(2, "Playing2");
    swings(p, {"g1", "girl1", "girl2", "g1", "girl1", "girl2", "g1", "girl1", "girl2", "g1", "girl1", "girl2"}, false);
    calm(25 * kBeat);
    bout(3, "Playing3");
    swings(p, {"g1", "girl1", "g1", "girl1", "g1", "girl1", "g1", "girl1"}, false);
    p.at(16 * kBeat + 3.0, "music sounds/bg.mp3");
    p.at(16 * kBeat + 3.0, "burst");
    p.at(16 * kBeat + 5.0, "play PartyScene EatingBgComing");
    p.at(16 * kBeat + 6.3333, "play EatingBg eatitemAni0 loop");
    // 5 eating
    p.next();
    p.at(0, "once sounds/selection.mp3");
    p.at(0, "frame EatingBg 40");
    p.at(0, "play EatingBg DrinkJucie");
    p.at(0.5, "loop sounds/drinkjui.mp3");
    p.at(2.5, "stop");
    p.at(3.5, "once sounds/while-eating (1).mp3");
    p.at(3.5, "play EatingBg eatitemAni1 loop");
    const char* chews[3] = {"sounds/while-eating (2).mp3", "sounds/while-eating (1).mp3", "sounds/while-eating (2).mp3"};
    for (int i = 1; i <= 3; ++i) {
        p.next();
        p.at(0, "once sounds/selection.mp3");
        p.at(0, "frame EatingBg " + std::to_string(kDishFrames[i - 1]));
        p.at(0, "play EatingBg eating" + std::to_string(i));
        p.at(0.5, "once sounds/eat2.mp3");
        p.at(2.0, std::string("once ") + chews[i - 1]);
        if (i < 3) p.at(2.0, "play EatingBg eatitemAni" + std::to_string(i + 1) + " loop");
    }
    p.at(2.0, "play PartyScene EatingBgOut");
    p.at(3.5, "play PartyScene girftBgComing1");
    p.at(5.0, "once sounds/open-gift.mp3");
    // 6 gifts: box 1 answers with the selection sound, box 2 with none
    for (int i = 0; i < 4; ++i) {
        p.next();
        p.at(0, "once sounds/selection.mp3");
        p.at(0, "play girfbg1 Open" + std::to_string(i));
    }
    p.at(1.0, "play girfbg1 BagMoveOnSofa");
    p.at(3.0, "burst");
    p.at(5.0, "play PartyScene girftBgComing2");
    p.at(6.5, "once sounds/open-gift.mp3");
    for (int i = 0; i < 4; ++i) {
        p.next();
        p.at(0, "play girfbg2 Open" + std::to_string(i));
    }
    p.at(1.0, "play girfbg2 BagMoveOnSofa");
    p.at(4.0, "once sounds/partypopup.mp3");
    p.at(4.0, "play PopUp lipAni loop");
    p.at(10.0, "frame PopUp 60");
    // 7 the end popup; the 0.15 s after its first 0.6666 s ends on the fifth frame, and the
    // completion burst's first star starts in the frame after its sequence does, the others
    // a second apart from the sequence's start
    const double end = 11.0;
    p.at(end, "finale");
    p.at(end, "play levelUpMenuEnd inComingGE");
    p.at(end + 0.6667, "once sounds/congratulation2.mp3");
    p.at(end + 0.6667, "heart0");
    p.at(end + 0.6667 + kFrame, "star");
    p.at(end + 0.8333, "once sounds/game-completed.mp3");
    p.at(end + 0.8333, "heart1");
    for (int k = 1; k < 5; ++k) p.at(end + 0.6667 + k, "star");
    // the photo, taken when the next frame has been drawn
    p.next();
    p.at(0, "once sounds/camera.mp3");
    p.at(kFrame, "capture");
    p.at(kFrame, "send savePhoto");
    return p.list;
}

using playthrough::findNode;
using playthrough::named;

class PartyPlaythrough : public playthrough::LevelSuite<10> {
protected:
    // The described events of the first party, from its entry to the photo scene.
    static std::vector<std::pair<double, std::string>> firstParty() {
        std::vector<std::pair<double, std::string>> out;
        int parties = 0;
        bool in = false;
        for (const auto& e : *events) {
            if (e["ev"] == "scene") {
                in = e["name"] == "GamePlaySceneParty" && ++parties == 1;
                continue;
            }
            if (!in) continue;
            std::string what = describe(e);
            if (!what.empty()) out.push_back({e["t"].get<double>(), what});
        }
        return out;
    }
};

TEST_F(PartyPlaythrough, PlaysToTheMainMenuThroughTwoPhotosWithNothingMissing) {
    ASSERT_EQ(run->status, 0) << run->err;
    EXPECT_EQ(events->back()["ev"], "quit");
    std::vector<std::string> scenes;
    for (const auto& s : test::eventsOf(*events, "scene")) scenes.push_back(s["name"]);
    // The second party's camera saves its photo and the party goes on; its home leads to the map.
    EXPECT_EQ(scenes, (std::vector<std::string>{"Policy", "GamePlaySceneParty", "GamePlaySceneSnapShot",
                                                "GamePlaySceneParty", "GamePlaySceneSelection"}));
    for (const auto& m : test::eventsOf(*events, "missing")) ADD_FAILURE() << m.dump();
    for (const auto& s : test::eventsOf(*events, "setting"))
        if (s["key"] == "HandPointerPosition") {
            EXPECT_EQ(s["value"], 0);
        }
}

TEST_F(PartyPlaythrough, EveryStageAnswersInOrderAndOnTime) {
    ASSERT_EQ(run->status, 0) << run->err;
    auto actual = firstParty();
    playthrough::expectInOrderAndOnTime(actual, expectedParty(), playthrough::Rest::None, 2e-3, "stage");
}

TEST_F(PartyPlaythrough, AfterTheFightThePrincessBreathesAndWorksHerMagicEverySevenSeconds) {
    ASSERT_EQ(run->status, 0) << run->err;
    double eatingComes = -1;
    std::vector<std::pair<double, std::string>> loop;
    int parties = 0;
    for (const auto& e : *events) {
        if (e["ev"] == "scene" && e["name"] == "GamePlaySceneParty") ++parties;
        if (parties != 1 || e["ev"] != "timeline" || e["op"] != "play") continue;
        if (e["anim"] == "EatingBgComing") eatingComes = e["t"];
        if (e["node"] == "g1" && !e["loop"].get<bool>() && (e["anim"] == "Breath" || e["anim"] == "MagicWorking"))
            loop.push_back({e["t"].get<double>(), e["anim"]});
    }
    ASSERT_GE(eatingComes, 0);
    ASSERT_GE(loop.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(loop[k].second, k % 2 ? "MagicWorking" : "Breath") << k;
        const double at = eatingComes + 7.0 * double(k / 2) + (k % 2 ? 3.0 : 0.5);
        EXPECT_NEAR(loop[k].first, at, 2e-3) << k;
    }
}

TEST_F(PartyPlaythrough, TheEndPopupTakesThePhotoThatThePhotoSceneStretchesOverTheScreen) {
    ASSERT_EQ(run->status, 0) << run->err;
    auto dumps = test::eventsOf(*events, "dump");
    ASSERT_EQ(dumps.size(), 2u);
    // The end popup, its buttons in, the scene's own bar hidden.
    const json& end = dumps[0]["tree"];
    const json* popup = named(end, "levelUpMenuEnd");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE((*popup)["visible"].get<bool>());
    for (const char* button : {"home", "capture", "replay"}) {
        const json* b = named(*popup, button);
        ASSERT_NE(b, nullptr) << button;
        EXPECT_GT((*b)["scale"][0].get<double>(), 1.0) << button;
    }
    for (const char* picture : {"home.png", "camera.png"}) {
        const json* b = findNode(end, [&](const json& n) { return n.value("picture", "") == picture; });
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE((*b)["visible"].get<bool>()) << picture;
    }
    // The photo, taken at the screen's pixel size, covers the design area exactly.
    auto captures = test::eventsOf(*events, "capture");
    ASSERT_EQ(captures.size(), 2u);
    for (const auto& c : captures) EXPECT_TRUE(c["ok"].get<bool>());
    const json& shown = dumps[1]["tree"];
    const json* photo = findNode(shown, [](const json& n) {
        return n.value("picture", "").find("GalleryImageName.png") != std::string::npos;
    });
    ASSERT_NE(photo, nullptr);
    EXPECT_NEAR((*photo)["scale"][0].get<double>(), 0.75, 1e-3);
    EXPECT_NEAR((*photo)["scale"][1].get<double>(), 0.889, 1e-3);
    EXPECT_EQ((*photo)["box"], json::array({0, 0, 960, 640}));
    std::vector<std::string> saved;
    for (const auto& s : test::eventsOf(*events, "send"))
        if (s["name"] == "savePhoto") saved.push_back(s["name"]);
    EXPECT_EQ(saved.size(), 2u);
}

} // namespace
