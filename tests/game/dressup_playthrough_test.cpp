// story/level6.script played by the built glimmerbrook, judged from its trace: every tap
// answers with its sounds at its time, the princess's idle loop runs throughout, each
// dump after a flight shows the chosen parts on her (the lower dress matching the dress),
// the photo is saved, and next leads to crown making with nothing missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "game/playthrough.h"

namespace {

using nlohmann::json;

// What the scene does, in the trace's words: "once F" (a sound), "stop" (all effects
// stopped), "play NODE ANIM [loop]" (the scene's own timeline; the princess's idle loop is
// checked on its own, and the next scene's timelines start while it is built).
std::string describe(const json& e) {
    if (std::string common = playthrough::describeCommon(e); !common.empty()) return common;
    const std::string ev = e["ev"];
    if (ev == "timeline" && e["op"] == "play" && e["node"] == "DressUpRoot")
        return "play " + e["node"].get<std::string>() + " " + e["anim"].get<std::string>() +
               (e["loop"].get<bool>() ? " loop" : "");
    if (ev == "capture") return e["ok"].get<bool>() ? "capture ok" : "capture failed";
    if (ev == "send" && e["name"] == "savePhoto") return "send savePhoto";
    return "";
}

using playthrough::Expected;

std::vector<Expected> expectedDressUp() {
    const std::string stop = "stop", category = "once sounds/DressUpselection.mp3";
    std::vector<Expected> e = {
        {0, 0, "once sounds/DressUpstart.mp3"},
        {0, 3.0, "play DressUpRoot ButtonAni loop"},
    };
    int stage = 0;
    // gridFun stops all effects once for each slot, then the category sound plays.
    auto openCategory = [&] {
        ++stage;
        for (int i = 0; i < 3; ++i) e.push_back({stage, 0, stop});
        e.push_back({stage, 0, category});
    };
    auto turnPage = [&] {
        ++stage;
        for (int i = 0; i < 3; ++i) e.push_back({stage, 0, stop});
    };
    // The item's sound at the pick; a dress's own sound once it has landed, 0.7 s later.
    auto pick = [&](int item, bool dress) {
        ++stage;
        e.push_back({stage, 0, "once sounds/DressUp/" + std::to_string(item) + ".mp3"});
        if (dress) e.push_back({stage, 0.7, "once sounds/MakeUp/1.mp3"});
    };
    openCategory(), turnPage(), pick(4, true);                // a dress, page 1
    openCategory(), turnPage(), turnPage(), pick(10, false);  // a sash: pages 1 -> 0 -> 3
    openCategory(), turnPage(), pick(1, false);               // an earring: 3 -> 0
    openCategory(), pick(2, false);                           // a tiara
    openCategory(), turnPage(), pick(11, true);               // a second dress: 0 -> 3
    // The camera sound, the capture a frame later, then the shell is told.
    ++stage;
    e.push_back({stage, 0, "once sounds/camera.mp3"});
    e.push_back({stage, 1.0 / 30, "capture ok"});
    e.push_back({stage, 1.0 / 30, "send savePhoto"});
    ++stage;  // next
    e.push_back({stage, 0, stop});
    e.push_back({stage, 0, "once sounds/selection.mp3"});
    return e;
}

using playthrough::findChildPath;

class DressUpPlaythrough : public playthrough::LevelSuite<6> {
protected:
    static void SetUpTestSuite() {
        LevelSuite::SetUpTestSuite();
        scenes_ = playthrough::inScene(*events, "GamePlaySceneDressUp");
        scene = &scenes_;
    }
    static inline std::vector<json> scenes_;
    static inline const std::vector<json>* scene = nullptr;
};

TEST_F(DressUpPlaythrough, GoesOnToCrownMakingWithNothingMissing) {
    ASSERT_EQ(run->status, 0) << run->err;
    EXPECT_EQ(events->back()["ev"], "quit");
    for (const auto& m : test::eventsOf(*events, "missing")) ADD_FAILURE() << m.dump();
    auto scenes = test::eventsOf(*events, "scene");
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[scenes.size() - 2]["name"], "GamePlaySceneDressUp");
    EXPECT_NE(scenes.back()["name"].get<std::string>().find("GamePlaySceneCrownMaking"), std::string::npos)
        << scenes.back();
}

TEST_F(DressUpPlaythrough, EveryTapAnswersWithItsSoundsInOrderAndOnTime) {
    ASSERT_EQ(run->status, 0) << run->err;
    playthrough::expectInOrderAndOnTime(playthrough::described(*scene, describe), expectedDressUp(),
                                        playthrough::Rest::None, 2e-3, "stage");
    const auto files = test::eventsOf(*events, "capture");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]["file"], (run->data() / "GalleryImageName.png").string());
    EXPECT_TRUE(std::filesystem::exists(run->data() / "GalleryImageName.png"));
}

TEST_F(DressUpPlaythrough, ThePrincessBreathesAndWorksHerMagicEverySevenSeconds) {
    ASSERT_EQ(run->status, 0) << run->err;
    double start = -1;
    std::vector<std::pair<double, std::string>> idle;
    for (const auto& e : *scene) {
        if (e["ev"] == "effect" && e["file"] == "sounds/DressUpstart.mp3") start = e["t"];
        if (e["ev"] == "timeline" && e["node"] == "girl" && e["op"] == "play")
            idle.push_back({e["t"].get<double>() - start, e["anim"]});
    }
    ASSERT_GE(start, 0);
    ASSERT_GE(idle.size(), 4u);  // the script stays some 17 s: at least two rounds
    for (size_t i = 0; i < idle.size(); ++i) {
        const bool breath = i % 2 == 0;
        EXPECT_EQ(idle[i].second, breath ? "Breath" : "MagicWorking") << i;
        EXPECT_NEAR(idle[i].first, 7.0 * double(i / 2) + (breath ? 0.5 : 3.0), 2e-3) << i;
    }
}

TEST_F(DressUpPlaythrough, EachFlightLeavesTheChosenPartsOnThePrincessAndTheLowerDressMatching) {
    ASSERT_EQ(run->status, 0) << run->err;
    const std::vector<std::string> body{"girl", "MainBone", "BodyBone"};
    auto at = [&](std::vector<std::string> rest) {
        auto p = body;
        p.insert(p.end(), rest.begin(), rest.end());
        return p;
    };
    const auto dress = at({"DressBone1", "Dress1"}), lower = at({"DressBone2", "Dress2"}),
               sash = at({"DressBone1", "item2"}), earring = at({"FaceBone", "EarBone", "item3"}),
               tiara = at({"FaceBone", "HairBone", "item4"});
    struct Worn {
        const std::vector<std::string>* part;
        std::string picture;  // empty: bare (hidden)
    };
    const std::string d = "DressUp/";
    // After each flight, in the script's order: what each part shows.
    const std::vector<std::vector<Worn>> dumps = {
        {{&dress, d + "AppledItem1/5.png"}, {&lower, d + "DressDown/5.png"}, {&sash, ""}, {&earring, ""}, {&tiara, ""}},
        {{&dress, d + "AppledItem1/5.png"}, {&lower, d + "DressDown/5.png"}, {&sash, d + "AppledItem2/11.png"}},
        {{&sash, d + "AppledItem2/11.png"}, {&earring, d + "AppledItem3/2.png"}, {&tiara, ""}},
        {{&dress, d + "AppledItem1/5.png"}, {&earring, d + "AppledItem3/2.png"}, {&tiara, d + "AppledItem4/3.png"}},
        {{&dress, d + "AppledItem1/12.png"}, {&lower, d + "DressDown/12.png"}, {&sash, d + "AppledItem2/11.png"},
         {&earring, d + "AppledItem3/2.png"}, {&tiara, d + "AppledItem4/3.png"}},
    };
    const auto trees = test::eventsOf(*events, "dump");
    ASSERT_EQ(trees.size(), dumps.size());
    for (size_t i = 0; i < dumps.size(); ++i)
        for (const Worn& w : dumps[i]) {
            SCOPED_TRACE("dump " + std::to_string(i + 1) + ", " + w.part->back());
            const json* node = findChildPath(trees[i]["tree"], *w.part);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ((*node)["visible"], !w.picture.empty());
            if (!w.picture.empty()) {
                EXPECT_EQ((*node)["picture"], w.picture);
            }
        }
    // Every dress and its lower part stand at their places in their bones.
    for (const auto& [part, x, y] : {std::tuple{&dress, 236.91, 3.1}, std::tuple{&lower, 567.73, 20.29}}) {
        const json* node = findChildPath(trees.back()["tree"], *part);
        ASSERT_NE(node, nullptr);
        EXPECT_NEAR((*node)["pos"][0].get<double>(), x, 1e-3);
        EXPECT_NEAR((*node)["pos"][1].get<double>(), y, 1e-3);
    }
}

} // namespace
