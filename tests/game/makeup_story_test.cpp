// story/level4.script played by the built glimmerbrook, judged from its trace.
#include <gtest/gtest.h>

#include "game/playthrough.h"

namespace {

using nlohmann::json;

using playthrough::findChildPath;

} // namespace

// Reads the recorded run of level 4 and checks its trace in stages: nothing missing, the four item
// sounds in order, the four dumped scene trees, the photo, and the final change of scene. The
// checks share one event list, and the dumps are matched to the picks by position alone.
TEST(MakeUpStory, Level4ScriptDoesTheMakeUpTakesAPhotoAndGoesOn) {
    const playthrough::Run& run = playthrough::level(4);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto& events = run.events;

    // The message indexes element 0 safely because gtest evaluates it only when the list is not
    // empty.
    EXPECT_TRUE(test::eventsOf(events, "missing").empty()) << test::eventsOf(events, "missing")[0];

    // One item of each category, in the order the script picks them.
    std::vector<std::string> itemSounds;
    // rfind with position 0 is a prefix test, so other sound effects are left out.
    for (const auto& e : test::eventsOf(events, "effect"))
        if (e["file"].get<std::string>().rfind("sounds/MakeUp/", 0) == 0) itemSounds.push_back(e["file"]);
    EXPECT_EQ(itemSounds, (std::vector<std::string>{"sounds/MakeUp/4.mp3", "sounds/MakeUp/10.mp3",
                                                    "sounds/MakeUp/1.mp3", "sounds/MakeUp/2.mp3"}));

    // Each dump follows a flight: the face part shows the picture chosen.
    struct Landed {
        std::vector<std::string> path;
        std::string picture;
    };
    const std::vector<std::string> face{"girl", "MainBone", "BodyBone", "FaceBone"};
    // Copies the face path and appends to it: on({"lenBone", "len"}) ends in FaceBone, lenBone,
    // len.
    auto on = [&](std::vector<std::string> rest) {
        auto p = face;
        p.insert(p.end(), rest.begin(), rest.end());
        return p;
    };
    // Picture numbers are one above the sound numbers: 4.mp3 goes with 5.png, 10.mp3 with 11.png.
    const Landed landed[] = {{on({"lip1"}), "MakeUp/AppledItem1/5.png"},
                             {on({"item2"}), "MakeUp/AppledItem2/11.png"},
                             {on({"lenBone", "len"}), "MakeUp/AppledItem3/2.png"},
                             {on({"item3"}), "MakeUp/AppledItem4/3.png"}};
    auto dumps = test::eventsOf(events, "dump");
    // Fatal, since the loop and the lens check index dumps 0 to 3.
    ASSERT_EQ(dumps.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(landed[i].picture);
        const json* part = findChildPath(dumps[i]["tree"], landed[i].path);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ((*part)["picture"], landed[i].picture);
        EXPECT_EQ((*part)["visible"], true);
    }
    // Cannot be null here: the loop's ASSERT_NE at i = 2 looked up the same path.
    const json* lens = findChildPath(dumps[2]["tree"], landed[2].path);
    EXPECT_NEAR((*lens)["pos"][0].get<double>(), -34.16, 1e-3);
    EXPECT_NEAR((*lens)["pos"][1].get<double>(), 88.4, 1e-3);

    // The photo: written, then handed to the shell; then next leads to the tailor shop.
    auto captures = test::eventsOf(events, "capture");
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0]["ok"], true);
    EXPECT_EQ(captures[0]["file"], (run.data() / "GalleryImageName.png").string());
    EXPECT_TRUE(std::filesystem::exists(run.data() / "GalleryImageName.png"));
    auto sends = test::eventsOf(events, "send");
    auto savePhoto = std::find_if(sends.begin(), sends.end(), [](const json& e) { return e["name"] == "savePhoto"; });
    ASSERT_NE(savePhoto, sends.end());
    // Equal times pass, so both may fall in the same frame.
    EXPECT_GE((*savePhoto)["t"].get<double>(), captures[0]["t"].get<double>());

    auto scenes = test::eventsOf(events, "scene");
    // Fatal, because size() - 2 would wrap around with fewer than two scenes.
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[scenes.size() - 2]["name"], "GamePlaySceneMakeUp");
    EXPECT_NE(scenes.back()["name"].get<std::string>().find("GamePlaySceneTailorShop"), std::string::npos)
        << scenes.back();
}
