// story/story.script played by the built glimmerbrook from launch, as a child plays the
// whole story and `make play` shows it: the splash, the main menu, the map, every level by
// its own script and the buttons that lead on, the party's photo and the photo scene, and
// home to the main menu; nothing missing on the way, and the settings left as they should
// be for the next run.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/settings.h"

#include "game/playthrough.h"

namespace {

using nlohmann::json;

// Every scene that comes on, in story order.
const std::vector<std::string> kStoryScenes = {
    "Policy",
    "Splash",
    "MainMenu",
    "GamePlaySceneSelection",
    "GamePlaySceneInvitation",
    "GamePlaySceneSpa",
    "GamePlaySceneHairStyling",
    "GamePlaySceneMakeUp",
    "GamePlaySceneTailorShop",
    "GamePlaySceneDressUp",
    "GamePlaySceneCrownMaking",
    "GamePlaySceneNeckleMaking",
    "GamePlaySceneFoodMaking",
    "GamePlaySceneParty",
    // the party's photo, replay into a new party, a photo that keeps it going, and home
    "GamePlaySceneSnapShot",
    "GamePlaySceneParty",
    "GamePlaySceneSelection",
};

// The events from one scene's `scene` event up to the next one's.
struct Stretch {
    std::string scene;
    std::vector<json> events;
};

std::vector<Stretch> stretches(const std::vector<json>& events) {
    std::vector<Stretch> out;
    for (const auto& e : events) {
        if (e["ev"] == "scene") out.push_back({e["name"], {}});
        if (!out.empty()) out.back().events.push_back(e);
    }
    return out;
}

using playthrough::findNode;

bool hasEvent(const Stretch& s, const std::function<bool(const json&)>& match) {
    for (const auto& e : s.events)
        if (match(e)) return true;
    return false;
}

// Width and height of a PNG file, from its header; {0, 0} when it is not one.
std::pair<uint32_t, uint32_t> pngSize(const std::filesystem::path& file) {
    const std::string bytes = test::readFile(file);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

// One run of the story, shared by the checks below.
struct Story {
    const playthrough::Run& run = playthrough::run("story");
    const std::vector<json>& events = run.events;
    std::vector<Stretch> parts = stretches(events);

    std::string photoFile() const { return (run.data() / "GalleryImageName.png").string(); }
};

void everySceneInStoryOrderAndNothingMissing(const Story& story) {
    EXPECT_EQ(story.events.back()["ev"], "quit");
    std::vector<std::string> scenes;
    for (const auto& s : story.parts) scenes.push_back(s.scene);
    EXPECT_EQ(scenes, kStoryScenes);
    for (const auto& m : test::eventsOf(story.events, "missing")) ADD_FAILURE() << m.dump();
}

void eachLevelReachesItsOwnEndBeforeTheNextComesOn(const Story& story) {
    // The popup levels end on the level-complete popup of their own number, the two free-play
    // rooms on their next button; either button plays the selection sound and builds the next
    // level, which comes on within a frame.
    struct End {
        const char* scene;
        int popupLevel;  // 0: no popup
    };
    const End ends[] = {
        {"GamePlaySceneInvitation", 1},  {"GamePlaySceneSpa", 2},          {"GamePlaySceneHairStyling", 3},
        {"GamePlaySceneMakeUp", 0},      {"GamePlaySceneTailorShop", 5},   {"GamePlaySceneDressUp", 0},
        {"GamePlaySceneCrownMaking", 7}, {"GamePlaySceneNeckleMaking", 8}, {"GamePlaySceneFoodMaking", 9},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.scene);
        const Stretch* level = nullptr;
        for (const auto& s : story.parts)
            if (s.scene == end.scene && !level) level = &s;
        ASSERT_NE(level, nullptr);
        const json* lastSound = nullptr;
        for (const auto& e : level->events)
            if (e["ev"] == "effect") lastSound = &e;
        ASSERT_NE(lastSound, nullptr);
        EXPECT_EQ((*lastSound)["file"], "sounds/selection.mp3");
        EXPECT_LE(level->events.back()["t"].get<double>() - (*lastSound)["t"].get<double>(), 1.0 / 30 + 0.001);
        if (end.popupLevel == 0) continue;
        EXPECT_TRUE(hasEvent(*level, [](const json& e) { return e["ev"] == "effect" && e["file"] == "congratulation.mp3"; }));
        // The level's own script ends with a look at the popup, before its next is tapped.
        const json* lastDump = nullptr;
        for (const auto& e : level->events)
            if (e["ev"] == "dump") lastDump = &e;
        ASSERT_NE(lastDump, nullptr);
        const json* popup = findNode((*lastDump)["tree"], [](const json& n) { return n.value("name", "") == "LevelUp"; });
        ASSERT_NE(popup, nullptr);
        const std::string number = "levelupNumebrs/" + std::to_string(end.popupLevel) + ".png";
        EXPECT_NE(findNode(*popup, [&](const json& n) { return n.value("picture", "") == number; }), nullptr);
    }
}

void everyPhotoIsWrittenAndTheActivitiesHandTheirsToTheShell(const Story& story) {
    int activityPhotos = 0, partyPhotos = 0;
    for (size_t i = 0; i < story.parts.size(); ++i) {
        const Stretch& s = story.parts[i];
        const std::vector<json>& list = s.events;
        for (size_t k = 0; k < list.size(); ++k) {
            if (list[k]["ev"] != "capture") continue;
            SCOPED_TRACE(s.scene + " at " + list[k]["t"].dump());
            EXPECT_EQ(list[k]["ok"], true);
            EXPECT_EQ(list[k]["file"], story.photoFile());
            if (s.scene == "GamePlaySceneParty") {
                // The end popup's photo is shown by the photo scene, which comes on next; the
                // camera's photo before it is saved as in every level, and the party goes on.
                ++partyPhotos;
                ASSERT_LT(i + 1, story.parts.size());
                EXPECT_EQ(story.parts[i + 1].scene, partyPhotos == 1 ? "GamePlaySceneSnapShot" : "GamePlaySceneSelection");
            } else {
                ++activityPhotos;
            }
            bool sent = false;
            for (size_t j = k + 1; j < list.size() && list[j]["ev"] != "capture" && !sent; ++j)
                sent = list[j]["ev"] == "send" && list[j]["name"] == "savePhoto";
            EXPECT_TRUE(sent) << "no savePhoto after the photo";
        }
    }
    // Hair styling, make-up, the tailor shop, dress-up, the crown and the necklace take one each.
    EXPECT_EQ(activityPhotos, 6);
    EXPECT_EQ(partyPhotos, 2);
    // The last photo is the party's, at the screen's size.
    EXPECT_EQ(pngSize(story.photoFile()), (std::pair<uint32_t, uint32_t>{960, 640}));
}

void thePhotoSceneShowsThePartyPhotoOverTheWholeScreen(const Story& story) {
    const json* shown = nullptr;
    for (const auto& s : story.parts)
        for (const auto& e : s.events)
            if (s.scene == "GamePlaySceneSnapShot" && e["ev"] == "dump" && !shown) shown = &e;
    ASSERT_NE(shown, nullptr) << "no look at the photo scene";
    const json* photo = findNode((*shown)["tree"], [&](const json& n) { return n.value("picture", "") == story.photoFile(); });
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ((*photo)["visible"], true);
    EXPECT_EQ((*photo)["box"], json::array({0, 0, 960, 640}));
}

void theStoredSettingsAtTheEndAreTheLastWrittenAndPointTheMapAtTheFirstLevel(const Story& story) {
    // What the game wrote last, and what the store holds after the run, agree.
    auto lastWritten = [&](const std::string& key) {
        json value;
        for (const auto& e : test::eventsOf(story.events, "setting"))
            if (e["key"] == key) value = e["value"];
        return value;
    };
    engine::Settings stored(story.run.data().string());
    ASSERT_TRUE(stored.persistent());
    // The party's home points the map at the invitation.
    EXPECT_EQ(lastWritten("HandPointerPosition"), 0);
    EXPECT_EQ(stored.getInt("HandPointerPosition", -1), 0);
    struct Flag {
        const char* key;
        bool value;
    };
    for (Flag f : {Flag{"soundState", true}, Flag{"effectState", true}, Flag{"touchState", true},
                   Flag{"isOnMain", false}, Flag{"bannerAllowed", true}}) {
        SCOPED_TRACE(f.key);
        EXPECT_EQ(lastWritten(f.key), f.value);
        EXPECT_EQ(stored.getBool(f.key, !f.value), f.value);
    }
}

} // namespace

// The story is played once (about twelve minutes of game time); each check reads its trace.
TEST(StoryPlaythrough, FromLaunchThroughTheTenLevelsAndThePartyPhotoHomeToTheMainMenu) {
    const Story story;
    ASSERT_EQ(story.run.status, 0) << story.run.err;
    struct Check {
        const char* what;
        void (*check)(const Story&);
    };
    const Check checks[] = {
        {"scenes", everySceneInStoryOrderAndNothingMissing},
        {"level ends", eachLevelReachesItsOwnEndBeforeTheNextComesOn},
        {"photos", everyPhotoIsWrittenAndTheActivitiesHandTheirsToTheShell},
        {"photo scene", thePhotoSceneShowsThePartyPhotoOverTheWholeScreen},
        {"stored settings", theStoredSettingsAtTheEndAreTheLastWrittenAndPointTheMapAtTheFirstLevel},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.what);
        c.check(story);
    }
}
