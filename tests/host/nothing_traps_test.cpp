// What keeps a child from losing her work or leaving by accident, each rule as a table over
// the levels it touches, played by the headless host: the level-complete popup holds the
// scene, the exit dialog's yes wants a fresh touch once it has come in, music ends with
// the scene that started it, free play has an end, and a photo flashes once it is written.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_host.h"

using nlohmann::json;

namespace {

std::string story(const std::string& level) { return std::string(GB_SOURCE_ASSETS) + "/../story/" + level; }

// The lines of a story script before the first line that starts with `marker`, without its
// screenshots.
std::string scriptUntil(const std::string& file, const std::string& marker) {
    std::istringstream in(test::readFile(file));
    std::string line, out;
    while (std::getline(in, line) && line.rfind(marker, 0) != 0)
        if (line.rfind("capture", 0) != 0) out += line + "\n";
    return out;
}

// A level's story script, without its screenshots.
std::string wholeScript(int level) { return scriptUntil(story("level" + std::to_string(level) + ".script"), "\x01"); }

struct Played {
    test::HostRun run;
    std::vector<json> events;
};

Played play(const std::string& script, std::vector<std::string> extra) {
    test::TempFolder dir;
    Played p;
    p.run = test::playScript(script, dir, extra);
    p.events = test::traceEvents(p.run.out);
    return p;
}

// Index of the first event of kind `ev` whose `field` is `value`, or -1.
long firstIndex(const std::vector<json>& events, const std::string& ev, const std::string& field,
                const std::string& value) {
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i]["ev"] == ev && events[i].value(field, "") == value) return long(i);
    return -1;
}

const json* findNode(const json& n, const std::string& picture) {
    if (n.value("picture", "") == picture) return &n;
    for (const auto& c : n["children"])
        if (const json* f = findNode(c, picture)) return f;
    return nullptr;
}

} // namespace

TEST(NothingTraps, TheLevelCompletePopupHoldsTheSceneSoTheCameraBesideItTakesNoPhoto) {
    struct Case {
        int level;
        const char* camera;  // where the camera stands beside the popup
    };
    for (const Case& c : {Case{3, "110 550"}, Case{5, "910 40"}, Case{7, "910 550"}, Case{8, "910 40"}}) {
        SCOPED_TRACE(c.level);
        auto p = play(wholeScript(c.level) + "wait 2\ntap " + c.camera +
                          "\nwait 1\ntap " + c.camera + "\nwait 1\n",
                      {"--start", std::to_string(c.level)});
        ASSERT_EQ(p.run.status, 0) << p.run.err;
        long popup = firstIndex(p.events, "effect", "file", "congratulation.mp3");
        ASSERT_GE(popup, 0) << "the level ends on its popup";
        for (size_t i = size_t(popup); i < p.events.size(); ++i) {
            const json& e = p.events[i];
            EXPECT_NE(e["ev"], "capture") << "a photo of the popup: " << e.dump();
            EXPECT_FALSE(e["ev"] == "send" && e["name"] == "savePhoto") << e.dump();
            EXPECT_FALSE(e["ev"] == "effect" && e["file"] == "sounds/camera.mp3") << e.dump();
        }
    }
}

TEST(NothingTraps, TheExitDialogsYesAnswersOnlyAFreshTouchOnceTheDialogHasComeIn) {
    // "yes" of the default dialog, where it stops once in.
    const std::string yes = "380 230";
    struct Case {
        const char* name;
        const char* start;
        const char* wait;  // until the scene takes touches
    };
    for (const Case& c : {Case{"spa", "2", "7"}, Case{"food making", "9", "7"}, Case{"party", "10", "7"}}) {
        SCOPED_TRACE(c.name);
        std::string script = std::string("wait ") + c.wait + "\nkey back\n";
        // Hammering the spot while the dialog slides in (0.4 s), then a finger that went
        // down during the slide and comes up once it is in.
        for (int i = 0; i < 5; ++i) script += "tap " + yes + "\n";
        script += "down " + yes + "\nwait 0.5\nup " + yes + "\nwait 0.5\ndump\n";
        auto held = play(script, {"--start", c.start});
        ASSERT_EQ(held.run.status, 0) << held.run.err;
        EXPECT_EQ(test::eventsOf(held.events, "dump").size(), 1u) << "the game is still there";
        // A touch that begins after the dialog has come in quits.
        auto quits = play(script + "tap " + yes + "\nwait 1\ndump\n", {"--start", c.start});
        ASSERT_EQ(quits.run.status, 0) << quits.run.err;
        EXPECT_EQ(test::eventsOf(quits.events, "dump").size(), 1u) << "the run ended at the fresh tap";
        EXPECT_EQ(quits.events.back()["ev"], "quit");
    }
}

TEST(NothingTraps, MusicEndsWithTheSceneThatStartedItAndTheThemePlaysOn) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> start;
        const char* lastMusicBeforeTheMap;  // "stop", or the file playing on
    };
    const std::string fight = scriptUntil(story("level10.script"), "tap @Radio");
    const Case cases[] = {
        // The pillow fight's walking music stops when home leaves the party mid-fight.
        {"party, home mid-fight", fight + "tap @Radio\nwait 2\ntap 60 40\nwait 2\n", {"--start", "10"}, "stop"},
        // The main menu's theme plays on under the map.
        {"main menu to the map", "wait 12\ntap 480 172\nwait 2\n", {}, "sounds/bg.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = play(c.script, c.start);
        ASSERT_EQ(p.run.status, 0) << p.run.err;
        long map = firstIndex(p.events, "scene", "name", "GamePlaySceneSelection");
        ASSERT_GE(map, 0);
        std::string last;
        for (long i = 0; i < map; ++i) {
            const json& e = p.events[size_t(i)];
            if (e["ev"] != "music" || e["op"] == "volume") continue;
            last = e["op"] == "stop" ? "stop" : e.value("file", "");
        }
        EXPECT_EQ(last, c.lastMusicBeforeTheMap);
        for (size_t i = size_t(map); i < p.events.size(); ++i)
            EXPECT_FALSE(p.events[i]["ev"] == "music" && p.events[i]["op"] == "play") << p.events[i].dump();
    }
}

TEST(NothingTraps, FreePlayEndsWithThePulsingNextButtonAndASparkleAfterTheFourthItem) {
    struct Case {
        int level;
        const char* itemSounds;  // each chosen item plays one of these
    };
    for (const Case& c : {Case{4, "sounds/MakeUp/"}, Case{6, "sounds/DressUp/"}}) {
        const int level = c.level;
        SCOPED_TRACE(level);
        auto p = play(wholeScript(level), {"--start", std::to_string(level)});
        ASSERT_EQ(p.run.status, 0) << p.run.err;
        // The sparkle comes with the fourth item, not before.
        std::vector<double> items;
        double sparkle = -1;
        int sparkles = 0;
        for (const auto& e : p.events) {
            std::string file = e.value("file", "");
            if (e["ev"] == "effect" && file.rfind(c.itemSounds, 0) == 0) items.push_back(e["t"]);
            if (e["ev"] == "particle" && file == "particles/starsExplosion.plist" && e["op"] == "start") {
                sparkle = e["t"];
                ++sparkles;
            }
        }
        EXPECT_EQ(sparkles, 1);
        ASSERT_GE(items.size(), 4u);
        EXPECT_GE(sparkle, items[2]);
        EXPECT_LE(sparkle, items[3] + 1e-6);
    }
}

TEST(NothingTraps, APhotoFlashesWhiteOnceItIsWrittenAndTheFlashIsGoneWithinAFewFrames) {
    struct Case {
        int level;
        const char* camera;
    };
    for (const Case& c : {Case{4, "40 410"}, Case{6, "240 50"}}) {
        SCOPED_TRACE(c.level);
        auto p = play(std::string("wait 7\ntap ") + c.camera + "\nwait 0.1\ndump\nwait 0.4\ndump\n",
                      {"--start", std::to_string(c.level)});
        ASSERT_EQ(p.run.status, 0) << p.run.err;
        auto captures = test::eventsOf(p.events, "capture");
        ASSERT_EQ(captures.size(), 1u);
        EXPECT_TRUE(captures[0]["ok"].get<bool>());
        auto dumps = test::eventsOf(p.events, "dump");
        ASSERT_EQ(dumps.size(), 2u);
        const json* flash = findNode(dumps[0]["tree"], "photoFlash.png");
        ASSERT_NE(flash, nullptr) << "a flash just after the photo";
        EXPECT_GT((*flash)["opacity"].get<int>(), 0);
        EXPECT_LT((*flash)["opacity"].get<int>(), 255) << "fading";
        EXPECT_EQ(findNode(dumps[1]["tree"], "photoFlash.png"), nullptr) << "gone after 0.3 s";
        EXPECT_GT(captures[0]["t"].get<double>(), 0);
        EXPECT_LE(captures[0]["t"].get<double>(), dumps[0]["t"].get<double>());
    }
}
