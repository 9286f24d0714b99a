// story/level1.script played by the built glimmerbrook from the invitation's start, as a
// player and the asset checker run it: every stage answers with its sounds, bursts and
// animations in order and on time, the level ends on the level-complete popup of level 1,
// and nothing the scene looks up is missing.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/playthrough.h"

namespace {

using nlohmann::json;

// The trace in short words: "once F" and "loop F" (sound effects), "stop" (all effects
// stopped), "burst" (the end-of-step particles), "play NODE ANIM [loop]" and "frame NODE N"
// for the timelines of the scene, its four panels and the popup.
std::string describe(const json& e) {
    static const std::set<std::string> nodes = {"InvitationScene", "MobileBg",  "envelopeBg",
                                                "EnMoveBg",        "PenDropBg", "levelUpMenu"};
    if (std::string common = playthrough::describeCommon(e); !common.empty()) return common;
    if (e["ev"] != "timeline" || !nodes.count(e["node"])) return "";
    const std::string node = e["node"];
    if (e["op"] == "frame") return "frame " + node + " " + std::to_string(e["frame"].get<int>());
    std::string anim = e["anim"];
    // The popup's stars are drawn at random.
    if (node == "levelUpMenu" && (anim == "star1" || anim == "star2")) anim = "star";
    return "play " + node + " " + anim + (e["loop"].get<bool>() ? " loop" : "");
}

using playthrough::Expected;

constexpr double kFrame = 1.0 / 30;  // the script sends one touch event a frame

std::vector<Expected> expectedInvitation() {
    return {
        // After the fade in; the glass lights up 3 s later.
        {0, 0, "once sounds/invitationstart.mp3"},
        {0, 3.0, "once sounds/juicedrinkstr.mp3"},
        {0, 3.0, "play InvitationScene btnAni0 loop"},
        // 1 juice: the glass let go half way (6 moves, up in the 8th frame) lights up again
        // half a second after it is let go.
        {1, 0, "once sounds/selection.mp3"},
        {1, 0, "frame InvitationScene 40"},
        {1, 7 * kFrame + 0.5, "play InvitationScene btnAni0 loop"},
        {2, 0, "once sounds/selection.mp3"},
        {2, 0, "frame InvitationScene 40"},
        // on the shadow
        {3, 0, "play InvitationScene itemDrop0"},
        {3, 1.333, "play InvitationScene jucieGlassAni loop"},
        // the princess drinks; the phone comes
        {4, 0, "once sounds/selection.mp3"},
        {4, 0, "frame InvitationScene 130"},
        {4, 0, "play InvitationScene DrinkJucie"},
        {4, 0.5, "loop sounds/juicedrink.mp3"},
        {4, 2.5, "stop"},
        {4, 2.5, "once sounds/having-drink.mp3"},
        {4, 4.0, "burst"},
        {4, 6.0, "play InvitationScene MobileBgComing"},
        {4, 7.5, "play MobileBg itemAni0 loop"},
        // 2 phone, its three items in turn
        {5, 0, "once sounds/selection.mp3"},
        {5, 0, "frame MobileBg 30"},
        {5, 0, "play MobileBg MobileShow"},
        {6, 0, "once sounds/selection.mp3"},
        {6, 0, "play MobileBg Showtext1"},
        {6, 0, "once sounds/MobileSound1.mp3"},
        {7, 0, "once sounds/selection.mp3"},
        {7, 0, "play MobileBg Showtext2"},
        {7, 0, "once sounds/MobileSound2.mp3"},
        {7, 3.0, "play MobileBg Mobileremove"},
        {7, 5.0, "burst"},
        {7, 7.0, "play InvitationScene EnvelopeBgComing"},
        {7, 8.5, "play InvitationScene btnAni1 loop"},
        // 3 card design: open, next page, design 5, done
        {8, 0, "once sounds/selection.mp3"},
        {8, 0, "frame InvitationScene 390"},
        {9, 0, "once sounds/choose-colour.mp3"},
        {10, 0, "once sounds/choose-colour.mp3"},
        {10, 0, "play envelopeBg CardMove"},
        {10, 0.8333, "once sounds/invitaionApply/4.mp3"},
        {11, 0, "once sounds/choose-colour.mp3"},
        {11, 0, "play envelopeBg gridRemove"},
        {11, 1.5, "burst"},
        {11, 3.5, "play InvitationScene btnAni2 loop"},
        // 4 colouring: the cake; 61 counted moves, let go (up in frame 62), the hint again
        // half a second later; then counted moves 62 to 240, finished by the next one.
        {12, 0, "once sounds/selection.mp3"},
        {12, 0, "frame InvitationScene 440"},
        {12, 0, "play envelopeBg PencilGridComing"},
        {13, 0, "once sounds/selection.mp3"},
        {13, 0, "play envelopeBg PencilAni1 loop"},
        {14, 0, "frame envelopeBg 210"},
        {14, 40 * kFrame, "once sounds/pencil-rub.mp3"},
        {14, 62 * kFrame + 0.5, "play envelopeBg PencilAni1 loop"},
        {15, 0, "frame envelopeBg 210"},
        {15, 19 * kFrame, "once sounds/pencil-rub.mp3"},
        {15, 59 * kFrame, "once sounds/pencil-rub.mp3"},
        {15, 99 * kFrame, "once sounds/pencil-rub.mp3"},
        {15, 139 * kFrame, "once sounds/pencil-rub.mp3"},
        {15, 179 * kFrame, "once sounds/pencil-rub.mp3"},
        {15, 180 * kFrame, "stop"},
        // the tick: no selection sound
        {16, 0, "play envelopeBg RemoveItem"},
        {16, 1.5, "burst"},
        {16, 3.5, "play InvitationScene EnMoveShow"},
        {16, 5.0, "once sounds/post-box.mp3"},
        {16, 5.0, "play EnMoveBg itemAni loop"},
        // 5 mailing: the stamp, then the envelope into the post box
        {17, 0, "once sounds/selection.mp3"},
        {17, 0, "frame EnMoveBg 40"},
        {17, 0, "play EnMoveBg ItemMoveOn"},
        {17, 0, "once sounds/drag-in-post-box.mp3"},
        {17, 4.0, "play InvitationScene EnMoveRemove"},
        {18, 0, "play envelopeBg EnvelopMoveonBox"},
        {18, 0, "play InvitationScene letterMoveOnBox"},
        {18, 2.5, "once sounds/drag-in-post-box.mp3"},
        {18, 2.5, "burst"},
        {18, 4.5, "play InvitationScene btnAni3 loop"},
        // 6 pens
        {19, 0, "once sounds/selection.mp3"},
        {19, 0, "frame InvitationScene 650"},
        {19, 0, "play InvitationScene PenDropBgShow"},
        {19, 1.5, "once sounds/pencils-placing.mp3"},
        {19, 1.5, "play PenDropBg itemAni0 loop"},
        {20, 0, "frame PenDropBg 40"},
        {21, 0, "play PenDropBg Drop0"},
        {21, 0, "once sounds/drag-in-post-box.mp3"},
        {21, 1.333, "play PenDropBg itemAni1 loop"},
        // pen 1 let go beside the box first
        {22, 0, "frame PenDropBg 130"},
        {22, 7 * kFrame + 0.5, "play PenDropBg itemAni1 loop"},
        {23, 0, "frame PenDropBg 130"},
        {24, 0, "play PenDropBg Drop1"},
        {24, 0, "once sounds/drag-in-post-box.mp3"},
        {24, 1.333, "play PenDropBg itemAni2 loop"},
        {25, 0, "frame PenDropBg 220"},
        {26, 0, "play PenDropBg Drop2"},
        {26, 0, "once sounds/drag-in-post-box.mp3"},
        {26, 2.0, "play InvitationScene PenDropRemove"},
        {26, 3.5, "burst"},
        {26, 3.5, "once sounds/when-some-thing-happened.mp3"},
        // the popup starts its entrance in its first frame
        {26, 5.5 + kFrame, "once congratulation.mp3"},
        {26, 5.5 + kFrame, "play levelUpMenu enter"},
        {26, 5.5 + kFrame, "play levelUpMenu star"},
    };
}

using playthrough::findNode;
using playthrough::named;

using InvitationPlaythrough = playthrough::LevelSuite<1>;

TEST_F(InvitationPlaythrough, PlaysToTheEndWithNothingMissing) {
    playthrough::expectRanToTheEndOn(*run, "GamePlaySceneInvitation");
}

TEST_F(InvitationPlaythrough, EveryStageAnswersWithItsSoundsAndAnimationsInOrderAndOnTime) {
    ASSERT_EQ(run->status, 0) << run->err;
    playthrough::expectInOrderAndOnTime(
        playthrough::described(playthrough::inScene(*events, "GamePlaySceneInvitation"), describe),
        expectedInvitation(), playthrough::Rest::None, kFrame / 2);
}

TEST_F(InvitationPlaythrough, EndsOnTheLevelCompletePopupOfLevel1) {
    ASSERT_EQ(run->status, 0) << run->err;
    auto dumps = test::eventsOf(*events, "dump");
    ASSERT_FALSE(dumps.empty());
    const json& tree = dumps.back()["tree"];
    const json* popup = named(tree, "LevelUp");
    ASSERT_NE(popup, nullptr);
    const json* number = named(*popup, "levelNo");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ((*number)["picture"], "levelupNumebrs/1.png");
    // The scene's own home and next have shrunk away; the popup's buttons are the ones.
    const json* scene = named(tree, "GamePlaySceneInvitation");
    ASSERT_NE(scene, nullptr);
    int shrunk = 0;
    for (const auto& child : (*scene)["children"])
        if (child.value("picture", "") == "home.png" || child.value("picture", "") == "next.png") {
            EXPECT_EQ(child["scale"], json::array({0, 0}));
            ++shrunk;
        }
    EXPECT_EQ(shrunk, 2);
    // Every stage flag is spent: the glass, the pens and the envelope are gone.
    const json* glass = named(tree, "btn1");
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ((*glass)["visible"], false);
    for (const char* pen : {"Movepen1", "Movepen2", "Movepen3"}) {
        const json* p = named(tree, pen);
        ASSERT_NE(p, nullptr) << pen;
        EXPECT_EQ((*p)["visible"], false) << pen;
    }
}

} // namespace
