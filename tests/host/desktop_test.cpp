// What a desktop player meets: the screen shown in a window of any shape with the mouse
// mapped through the same fit, log lines only with --verbose, no sound with --mute, a
// window session recorded and replayed headless, and the installed game.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/mixer_audio.h"
#include "host/letterbox.h"
#include "host/options.h"
#include "host/run_host.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

TEST(Letterbox, TheScreenKeepsItsShapeAndTheMouseLandsWhereItShows) {
    struct Case {
        const char* name;
        int windowW, windowH;
        host::Letterbox expected;  // x, y, w, h
    };
    const Case cases[] = {
        {"same size", 960, 640, {0, 0, 960, 640}},
        {"wider: bars beside", 1920, 640, {480, 0, 960, 640}},
        {"taller: bars above and below", 960, 1280, {0, 320, 960, 640}},
        {"twice as large", 1920, 1280, {0, 0, 1920, 1280}},
        {"smaller and wide", 1200, 500, {225, 0, 750, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::Letterbox box = host::Letterbox::fit(c.windowW, c.windowH, 960, 640);
        EXPECT_EQ(box.x, c.expected.x);
        EXPECT_EQ(box.y, c.expected.y);
        EXPECT_EQ(box.w, c.expected.w);
        EXPECT_EQ(box.h, c.expected.h);
        // The screen's corners and centre, seen in the window, map back onto themselves.
        for (auto [sx, sy] : {std::pair{0.0, 0.0}, {480.0, 320.0}, {959.0, 639.0}}) {
            double wx = box.x + sx * box.w / 960, wy = box.y + sy * box.h / 640;
            engine::Vec2 back = box.toScreen(wx, wy);
            EXPECT_NEAR(back.x, sx, 1e-3);
            EXPECT_NEAR(back.y, sy, 1e-3);
            EXPECT_TRUE(box.contains(wx, wy));
        }
        if (box.x > 0) {
            EXPECT_FALSE(box.contains(box.x - 1, c.windowH / 2.0)) << "a bar is not the screen";
            EXPECT_EQ(box.toScreen(0, c.windowH / 2.0).x, 0.0f) << "a point on a bar is held at the edge";
        }
    }
}

TEST(Desktop, LogLinesReachStandardErrorOnlyWithVerbose) {
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        test::TempFolder dir;
        std::vector<std::string> extra;
        if (verbose) extra.push_back("--verbose");
        test::HostRun run = test::playScript("wait 6\n", dir, extra);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("load next scene crash") != std::string::npos, verbose) << run.err;
        EXPECT_NE(run.out.find("load next scene crash"), std::string::npos) << "the trace keeps them";
    }
    // An error a user must see is printed whatever the option.
    test::TempFolder dir;
    test::HostRun bad = test::playScript("tapp 1 2\n", dir);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unknown command"), std::string::npos);
}

TEST(Desktop, MutingSilencesEverythingAndChangesNoSetting) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        engine::MixerAudio audio;
        ASSERT_TRUE(audio.isOpen());
        audio.setMusicVolume(0.5f);
        audio.setMuted(true);
        EXPECT_EQ(Mix_MasterVolume(-1), 0);
        EXPECT_EQ(Mix_VolumeMusic(-1), 0);
        audio.setMusicVolume(0.8f);
        EXPECT_EQ(Mix_VolumeMusic(-1), 0) << "a volume set while muted waits for the unmute";
        audio.setMuted(false);
        EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
        EXPECT_EQ(Mix_VolumeMusic(-1), int(0.8f * MIX_MAX_VOLUME + 0.5f));
    }
    unsetenv("SDL_AUDIODRIVER");
    auto parsed = host::parseOptions({"--mute"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_TRUE(parsed.options.mute);
}

// Which scenes a trace entered, in order.
std::vector<std::string> scenesOf(const std::string& trace) {
    std::vector<std::string> names;
    for (const Json& e : test::eventsOf(test::traceEvents(trace), "scene")) names.push_back(e["name"]);
    return names;
}

std::vector<Json> lastSettings(const std::string& trace) {
    std::map<std::string, Json> last;
    for (const Json& e : test::eventsOf(test::traceEvents(trace), "setting")) last[e["key"]] = e["value"];
    std::vector<Json> out;
    for (auto& [k, v] : last) out.push_back(Json{{k, v}});
    return out;
}

bool runs(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A real window under a virtual X server, driven by X events, recorded; the recording
// replayed headless reaches the same scenes and leaves the same stored settings.
TEST(Desktop, AWindowSessionRecordedReplaysHeadless) {
    if (!runs("command -v Xvfb") || !runs("command -v xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
    test::TempFolder dir;
    const std::string display = ":" + std::to_string(90 + ::getpid() % 100);
    std::string xvfb = "Xvfb " + display + " -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & echo $! > " +
                       (dir / "xvfb.pid").string();
    ASSERT_EQ(std::system(xvfb.c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const std::string env = "DISPLAY=" + display + " SDL_AUDIODRIVER=dummy ";
    // The player, in real time: past the splash, Play, the map, the first level, home.
    std::string script = env + "sh -c 'for i in $(seq 50); do xdotool search --name Glimmerbrook >/dev/null && break; "
                               "sleep 0.2; done; W=$(xdotool search --name Glimmerbrook | head -1); "
                               "sleep 9; xdotool mousemove --window $W 480 468 click 1; sleep 5; "
                               "xdotool mousemove --window $W 232 458 click 1; sleep 3; "
                               "xdotool key --window $W Escape' &";
    ASSERT_EQ(std::system(script.c_str()), 0);
    std::vector<std::string> windowEnv = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"};
#if defined(__SANITIZE_ADDRESS__)
    // The GL and X libraries the window loads leak on their own; the headless replay below
    // checks our own code for leaks.
    windowEnv.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    test::HostRun window = test::runProgram(
        {GB_HOST_EXE, "--data", (dir / "window").string(), "--seed", "11", "--record", (dir / "rec.script").string(),
         "--trace", (dir / "window.jsonl").string(), "--quit-after", "22"},
        "", dir, windowEnv);
    std::system(("kill $(cat " + (dir / "xvfb.pid").string() + ") 2>/dev/null").c_str());
    ASSERT_EQ(window.status, 0) << window.err;

    std::string recorded = test::readFile(dir / "rec.script");
    EXPECT_NE(recorded.find("# Replay: glimmerbrook --headless --script FILE --seed 11"), std::string::npos);
    EXPECT_NE(recorded.find("\ndown "), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\nkey back"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\nshell-raw "), std::string::npos) << "the auto shell's answers are in it";

    test::HostRun replay = test::runHost({"--headless", "--script", (dir / "rec.script").string(), "--seed", "11",
                                          "--trace", "-"},
                                         dir);
    ASSERT_EQ(replay.status, 0) << replay.err;
    std::vector<std::string> played = scenesOf(test::readFile(dir / "window.jsonl"));
    EXPECT_GE(played.size(), 4u) << "the window reached the map at least";
    EXPECT_EQ(scenesOf(replay.out), played);
    EXPECT_EQ(lastSettings(replay.out), lastSettings(test::readFile(dir / "window.jsonl")));
}

// Installed under a prefix, the game finds its own asset pack there, and a desktop finds
// its entry and icon.
TEST(Desktop, TheInstalledGameFindsItsAssets) {
    test::TempFolder dir;
    const fs::path prefix = dir / "prefix";
    ASSERT_TRUE(runs("cmake --install " GB_BUILD_DIR " --prefix " + prefix.string()));
    EXPECT_TRUE(fs::exists(prefix / "share/applications/glimmerbrook.desktop"));
    EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor/256x256/apps/glimmerbrook.png"));
    EXPECT_TRUE(fs::exists(prefix / "share/glimmerbrook/assets/scenes/Spa.csb"));
    EXPECT_TRUE(fs::exists(prefix / "share/glimmerbrook/assets/home.png"));
    EXPECT_FALSE(fs::exists(prefix / "share/glimmerbrook/assets/manifest.json"));
    test::writeFile(dir / "smoke.script", "wait 8\ntap 480 172\nwait 3\n");
    test::HostRun run = test::runProgram({(prefix / "bin/glimmerbrook").string(), "--headless", "--script",
                                          (dir / "smoke.script").string(), "--data", (dir / "data").string(),
                                          "--trace", "-"},
                                         "", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(test::eventsOf(test::traceEvents(run.out), "missing").empty()) << run.out.substr(0, 2000);
    EXPECT_NE(run.out.find("GamePlaySceneSelection"), std::string::npos);
}

} // namespace
