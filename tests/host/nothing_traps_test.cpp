// What keeps a child from losing her work or leaving by accident, each rule as a table over
// the levels it touches, played by the headless host: the level-complete popup holds the
// scene, the exit dialog's yes wants a fresh touch once it has come in, music ends with
// the scene that started it, free play has an end, and a photo sounds once and flashes over
// the scene once it is written.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/texture.h"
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
        // A photo mid-fight keeps the party, and its music with it, until home.
        {"party, photo mid-fight", fight + "tap @Radio\nwait 2\ntap 200 40\nwait 2\ntap 60 40\nwait 2\n", {"--start", "10"},
         "stop"},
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
        // Nothing a photo does touches the music.
        for (const auto& shot : test::eventsOf(p.events, "capture"))
            for (const auto& e : p.events)
                if (e["ev"] == "music" && e["op"] != "volume" && e["t"] >= shot["t"] && e["t"].get<double>() < shot["t"].get<double>() + 1.5)
                    ADD_FAILURE() << "the photo changed the music: " << e.dump();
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

TEST(NothingTraps, APhotoSoundsOnceAndFlashesWhiteOverAllOfTheSceneOnceItIsWritten) {
    struct Case {
        const char* name;
        std::string script;  // ends with the tap on the camera
        int level;
        bool staysInScene;   // the party's end photo hands over to the photo scene
        bool exitDialog;     // the back key brings the exit dialog while the flash fades
    };
    const Case cases[] = {
        {"make-up", "wait 7\ntap 40 410\n", 4, true, false},
        {"dress-up", "wait 7\ntap 240 50\n", 6, true, false},
        {"hair styling", scriptUntil(story("level3.script"), "tap 110 550") + "tap 110 550\n", 3, true, false},
        {"party, cleaning", "wait 7\ntap 200 40\n", 10, true, false},
        {"party, end popup",
         scriptUntil(story("level10.script"), "tap @levelUpMenuEnd/capture") + "wait 1\ntap @levelUpMenuEnd/capture\n",
         10, false, false},
        {"make-up, then the back key", "wait 7\ntap 40 410\nkey back\nwait 0.1\n", 4, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder dir;
        auto run = test::playScript(c.script + "wait 0.05\ncapture flash.png\ndump\nwait 0.4\ndump\n", dir,
                                    {"--start", std::to_string(c.level)});
        ASSERT_EQ(run.status, 0) << run.err;
        auto events = test::traceEvents(run.out);
        auto captures = test::eventsOf(events, "capture");
        ASSERT_EQ(captures.size(), 1u);
        EXPECT_TRUE(captures[0]["ok"].get<bool>());
        int shutters = 0;
        for (const auto& e : test::eventsOf(events, "effect")) shutters += e["file"] == "sounds/camera.mp3";
        EXPECT_EQ(shutters, 1) << "one shutter per photo";

        // A white flash of opacity a lifts every pixel to at least 255 a, unless something
        // draws over it: the party's dark outlines and dust would show through; a dialog that
        // comes after must (its dark words show).
        int veil = 128;  // the end photo's flash, already under the fade to the photo scene
        if (c.staysInScene) {
            auto dumps = test::eventsOf(events, "dump");
            ASSERT_GE(dumps.size(), 2u);
            const json& during = dumps[dumps.size() - 2];
            const json* flash = findNode(during["tree"], "photoFlash.png");
            ASSERT_NE(flash, nullptr) << "a flash just after the photo";
            veil = (*flash)["opacity"].get<int>();
            EXPECT_GT(veil, 0);
            EXPECT_LT(veil, 255) << "fading";
            EXPECT_EQ(findNode(dumps.back()["tree"], "photoFlash.png"), nullptr) << "gone after 0.3 s";
            EXPECT_LE(captures[0]["t"].get<double>(), during["t"].get<double>());
        }
        std::string why;
        engine::PixelsPtr shot = engine::decodePicture((dir / "flash.png").string(), why);
        ASSERT_TRUE(shot) << why;
        ASSERT_EQ(shot->format->format, SDL_PIXELFORMAT_ARGB8888);
        int darkest = 255;
        for (int y = 0; y < shot->h; ++y) {
            auto row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shot->pixels) + size_t(y) * shot->pitch);
            for (int x = 0; x < shot->w; ++x)
                for (int shift : {0, 8, 16}) darkest = std::min(darkest, int(row[x] >> shift & 0xff));
        }
        if (c.exitDialog)
            EXPECT_LT(darkest, veil - 20) << "the flash lies over the exit dialog";
        else
            EXPECT_GE(darkest, veil - 2) << "something of the scene lies over the flash";
    }
}
