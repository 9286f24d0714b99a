// What a desktop player meets: the screen shown in a window of any shape with the mouse
// mapped through the same fit, log lines only with --verbose, no sound with --mute, a
// window session recorded and replayed headless, and the installed game.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/mixer_audio.h"
#include "engine/menu.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "host/letterbox.h"
#include "host/notice_view.h"
#include "host/window_place.h"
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

// A changed area of the screen, put in the window again, takes in every window pixel whose
// smooth sample reaches into it, and nothing outside the screen's place.
TEST(Letterbox, AChangedAreaTakesInEveryWindowPixelThatShowsIt) {
    const std::pair<int, int> windows[] = {{960, 640}, {1210, 700}, {700, 700}, {1920, 1280}, {333, 222}};
    const SDL_Rect areas[] = {{0, 0, 960, 640}, {133, 195, 119, 346}, {0, 0, 1, 1}, {959, 639, 1, 1}, {500, 10, 7, 630}};
    for (auto [windowW, windowH] : windows) {
        host::Letterbox box = host::Letterbox::fit(windowW, windowH, 960, 640);
        for (const SDL_Rect& area : areas) {
            SCOPED_TRACE(testing::Message() << windowW << "x" << windowH << " area " << area.x << "," << area.y);
            SDL_Rect in = box.toWindow(area);
            EXPECT_GE(in.x, box.x);
            EXPECT_GE(in.y, box.y);
            EXPECT_LE(in.x + in.w, box.x + box.w);
            EXPECT_LE(in.y + in.h, box.y + box.h);
            // Along one axis: the two screen pixels a window pixel's centre lies between.
            auto reaches = [](int p, int origin, int size, int screen, int from, int count) {
                double t = (p + 0.5 - origin) * screen / size - 0.5;
                int lo = int(std::floor(t)), hi = lo + 1;
                return (lo >= from && lo < from + count) || (hi >= from && hi < from + count);
            };
            for (int x = box.x; x < box.x + box.w; ++x)
                if (reaches(x, box.x, box.w, 960, area.x, area.w)) {
                    ASSERT_GE(x, in.x);
                    ASSERT_LT(x, in.x + in.w);
                }
            for (int y = box.y; y < box.y + box.h; ++y)
                if (reaches(y, box.y, box.h, 640, area.y, area.h)) {
                    ASSERT_GE(y, in.y);
                    ASSERT_LT(y, in.y + in.h);
                }
        }
    }
}

TEST(WindowPlace, TheWindowOpensOnADisplayWithItsTitleBarShowing) {
    const std::vector<host::WindowRect> one = {{0, 0, 1280, 800}};
    const std::vector<host::WindowRect> two = {{0, 0, 1280, 800}, {1280, 0, 1920, 1080}};
    struct Case {
        const char* name;
        int w, h;
        std::optional<host::WindowPoint> remembered;
        std::vector<host::WindowRect> displays;
        host::WindowRect expected;
    };
    const Case cases[] = {
        {"first run: centred below its title bar", 960, 640, std::nullopt, one, {160, 95, 960, 640}},
        {"taller than the display: smaller, proportions kept", 640, 1400, std::nullopt, one, {464, 30, 352, 770}},
        {"remembered place", 960, 640, host::WindowPoint{50, 70}, one, {50, 70, 960, 640}},
        {"remembered above the top: pulled down", 960, 640, host::WindowPoint{50, -200}, one, {50, 30, 960, 640}},
        {"remembered past the right edge: pulled in", 960, 640, host::WindowPoint{900, 100}, one, {320, 100, 960, 640}},
        {"on the second display", 960, 640, host::WindowPoint{1500, 200}, two, {1500, 200, 960, 640}},
        {"its display is gone: back on the first", 960, 640, host::WindowPoint{1500, 200}, one, {320, 160, 960, 640}},
        {"larger than the second display", 3000, 2000, host::WindowPoint{1300, 100}, two, {1300, 30, 1575, 1050}},
        {"no display reported", 960, 640, std::nullopt, {}, {0, 30, 960, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::WindowRect got = host::placeWindow(c.w, c.h, c.remembered, c.displays, 30);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.w, c.expected.w);
        EXPECT_EQ(got.h, c.expected.h);
        if (c.displays.empty()) continue;
        bool onOne = false;
        for (const host::WindowRect& d : c.displays)
            onOne = onOne || (got.x >= d.x && got.x + got.w <= d.x + d.w && got.y - 30 >= d.y && got.y + got.h <= d.y + d.h);
        EXPECT_TRUE(onOne) << "the window and its title bar fit on a display";
    }
}

// The window's short messages go to the top or the foot of the game's screen, wherever they
// hide fewer of the buttons on show, the top when neither hides any.
TEST(NoticeStrip, GoesWhereItHidesNoButtonOnShow) {
    const SDL_Rect screen{100, 50, 960, 640};  // the game's screen inside a larger window
    auto buttonsAt = [&](std::vector<engine::Vec2> places, bool hiddenToo = false) {
        auto root = std::make_shared<engine::Node>();
        std::vector<std::shared_ptr<engine::MenuItemImage>> items;
        for (engine::Vec2 at : places) {
            auto item = engine::MenuItemImage::create("", "", nullptr);
            item->setContentSize({70, 70});
            item->setAnchor({0.5f, 0.5f});
            item->setPosition(at);  // design units, y up
            items.push_back(item);
        }
        auto menu = engine::Menu::create(items);
        root->addChild(menu);
        if (hiddenToo) {
            auto hidden = engine::MenuItemImage::create("", "", nullptr);
            hidden->setContentSize({960, 640});
            hidden->setVisible(false);
            menu->addItem(hidden);
            auto clear = engine::MenuItemImage::create("", "", nullptr);
            clear->setContentSize({960, 640});
            clear->setOpacity(0);
            menu->addItem(clear);
        }
        return host::buttonsOnShow(root.get(), screen);
    };

    std::vector<SDL_Rect> one = buttonsAt({{80, 590}}, true);
    ASSERT_EQ(one.size(), 1u) << "hidden and see-through buttons are not on show";
    EXPECT_EQ(one[0].x, 100 + 45);
    EXPECT_EQ(one[0].y, 50 + 15) << "design y counts up from the foot";
    EXPECT_EQ(one[0].w, 70);
    EXPECT_EQ(one[0].h, 70);

    struct Case {
        const char* name;
        std::vector<engine::Vec2> buttons;
        bool atTop;
    };
    const Case cases[] = {
        {"no buttons", {}, true},
        {"a bar at the foot (dress-up)", {{80, 50}, {160, 50}, {240, 50}, {320, 50}}, true},
        {"a bar along the top (the crown)", {{770, 550}, {840, 550}, {910, 550}}, false},
        {"buttons in a top corner, clear of the strip (hair)", {{40, 550}, {40, 480}, {40, 410}}, true},
        {"one at the top, two at the foot (the map)", {{720, 570}, {820, 40}, {900, 40}}, true},
    };
    const int w = 760, h = 70, gap = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SDL_Rect> buttons = buttonsAt(c.buttons);
        const int top = host::noticeTop(screen, w, h, gap, 0, buttons);
        EXPECT_EQ(top, c.atTop ? screen.y + gap : screen.y + screen.h - gap - h);
    }
    EXPECT_EQ(host::noticeTop(screen, w, h, gap, 50, {}), screen.y + 50 + gap) << "below a banner's strip";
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

// A virtual X server of the given size for the length of a test. The server picks a free
// display number itself and says which once it takes connections (-displayfd), so tests
// and other X servers on the machine never meet on one number.
class VirtualDisplay {
public:
    VirtualDisplay(const test::TempFolder& dir, const char* size) : pidFile_(dir / "xvfb.pid") {
        const fs::path numberFile = dir / "xvfb.display";
        std::string xvfb = "Xvfb -displayfd 3 -screen 0 " + std::string(size) + " -nolisten tcp 3>" +
                           numberFile.string() + " >/dev/null 2>&1 & echo $! > " + pidFile_.string();
        if (std::system(xvfb.c_str()) != 0) return;
        for (int i = 0; i < 200 && !started_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::string number = test::readFile(numberFile);
            if (!number.empty() && number.back() == '\n') {
                name_ = ":" + number.substr(0, number.size() - 1);
                started_ = true;
            }
        }
    }
    ~VirtualDisplay() { std::system(("kill $(cat " + pidFile_.string() + ") 2>/dev/null").c_str()); }
    bool started() const { return started_; }
    const std::string& name() const { return name_; }

private:
    fs::path pidFile_;
    std::string name_;
    bool started_ = false;
};

// openbox on a virtual X server for the length of a test: it frames windows as most desktops do.
class WindowManager {
public:
    WindowManager(const test::TempFolder& dir, const std::string& display)
        : pidFile_(dir / "openbox.pid"), readyFile_(dir / "openbox.ready") {
        std::string start = "DISPLAY=" + display + " openbox --startup 'touch " + readyFile_.string() +
                            "' >/dev/null 2>&1 & echo $! > " + pidFile_.string();
        if (std::system(start.c_str()) != 0) return;
        for (int i = 0; i < 100 && !ready_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ready_ = fs::exists(readyFile_);
        }
    }
    ~WindowManager() { std::system(("kill $(cat " + pidFile_.string() + ") 2>/dev/null").c_str()); }
    bool ready() const { return ready_; }

private:
    fs::path pidFile_, readyFile_;
    bool ready_ = false;
};

// A real window under a virtual X server, driven by X events, recorded; the recording
// replayed headless reaches the same scenes and leaves the same stored settings.
TEST(Desktop, AWindowSessionRecordedReplaysHeadless) {
    if (!runs("command -v Xvfb") || !runs("command -v xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
    test::TempFolder dir;
    VirtualDisplay x(dir, "1280x800x24");
    ASSERT_TRUE(x.started());
    const std::string& display = x.name();
    const std::string env = "DISPLAY=" + display + " SDL_AUDIODRIVER=dummy ";
    // The player, in real time: past the splash, Play, the map, the first level, home. Each
    // click waits for its scene in the trace (the window writes it as it goes), so a slow
    // machine only makes the run longer.
    const std::string trace = (dir / "window.jsonl").string();
    auto after = [&](const std::string& scene, const char* pause) {
        return "for i in $(seq 300); do grep -q ev.:.scene.,.name.:." + scene + ". " + trace +
               " 2>/dev/null && break; sleep 0.1; done; sleep " + pause + "; ";
    };
    std::string script = env + "sh -c 'for i in $(seq 50); do xdotool search --name Glimmerbrook >/dev/null && break; "
                               "sleep 0.2; done; W=$(xdotool search --name Glimmerbrook | head -1); " +
                         after("MainMenu", "2.5") + "xdotool mousemove --window $W 480 468 click 1; " +
                         after("GamePlaySceneSelection", "3.5") + "xdotool mousemove --window $W 232 458 click 1; " +
                         after("GamePlaySceneInvitation", "1") + "xdotool key --window $W Escape' &";
    ASSERT_EQ(std::system(script.c_str()), 0);
    std::vector<std::string> windowEnv = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"};
#if defined(__SANITIZE_ADDRESS__)
    // The GL and X libraries the window loads leak on their own; the headless replay below
    // checks our own code for leaks.
    windowEnv.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    test::HostRun window = test::runProgram(
        {GB_HOST_EXE, "--data", (dir / "window").string(), "--seed", "11", "--record", (dir / "rec.script").string(),
         "--trace", trace, "--quit-after", "26"},
        "", dir, windowEnv);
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

// A script played in the window, to watch: the same run as headless, frame for frame (the
// same trace), its captures the game's screen without the bars, and the mouse no finger.
TEST(Desktop, AScriptPlaysInTheWindowAsItDoesHeadless) {
    if (!runs("command -v Xvfb") || !runs("command -v xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
    test::TempFolder dir;
    VirtualDisplay x(dir, "1280x800x24");
    ASSERT_TRUE(x.started());
    test::writeFile(dir / "spa.script", "wait 7\ntap @item1\nwait 4\ncapture " + (dir / "shot.png").string() + "\n");
    // A click on the home button while the script plays: it must not reach the game.
    std::string clicker = "DISPLAY=" + x.name() +
                          " sh -c 'for i in $(seq 50); do xdotool search --name Glimmerbrook >/dev/null && break; "
                          "sleep 0.2; done; sleep 9; W=$(xdotool search --name Glimmerbrook | head -1); "
                          "xdotool mousemove --window $W 40 600 click 1' >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(clicker.c_str()), 0);
    std::vector<std::string> env = {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"};
#if defined(__SANITIZE_ADDRESS__)
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    const std::vector<std::string> common = {"--script", (dir / "spa.script").string(), "--start", "2", "--seed", "7",
                                             "--mute"};
    auto with = [&](std::vector<std::string> args, const std::string& data, const std::string& trace) {
        args.insert(args.end(), common.begin(), common.end());
        for (const std::string& a : {std::string("--data"), (dir / data).string(), std::string("--trace"),
                                     (dir / trace).string()})
            args.push_back(a);
        return args;
    };
    test::HostRun window = test::runProgram(with({GB_HOST_EXE}, "w", "window.jsonl"), "", dir, env);
    ASSERT_EQ(window.status, 0) << window.err;
    std::string why;
    engine::PixelsPtr shot = engine::decodePicture((dir / "shot.png").string(), why);
    ASSERT_TRUE(shot) << why;
    EXPECT_EQ(shot->w, 960);
    EXPECT_EQ(shot->h, 640);

    test::HostRun headless = test::runProgram(with({GB_HOST_EXE, "--headless"}, "h", "headless.jsonl"), "", dir);
    ASSERT_EQ(headless.status, 0) << headless.err;
    // The two runs differ only in their data folders' names.
    auto inFolder = [&](std::string trace, const std::string& data) {
        const std::string path = (dir / data).string();
        for (size_t at = trace.find(path); at != std::string::npos; at = trace.find(path, at))
            trace.replace(at, path.size(), "DATA");
        return trace;
    };
    const std::string played = inFolder(test::readFile(dir / "window.jsonl"), "w");
    EXPECT_NE(played.find("\"ev\":\"timeline\""), std::string::npos) << "the tap was played";
    EXPECT_EQ(played, inFolder(test::readFile(dir / "headless.jsonl"), "h")) << "the click on home reached the game";
}

// The window opens where the last run left it, as large and as fullscreen, on a display
// that is there now, and never with its title bar above the top of the screen.
TEST(Desktop, TheWindowComesBackAsItWasLeft) {
    if (!runs("command -v Xvfb")) GTEST_SKIP() << "needs Xvfb (tools/setup.sh installs it)";
    test::TempFolder dir;
    VirtualDisplay x(dir, "1280x800x24");
    ASSERT_TRUE(x.started());
    const std::string data = (dir / "data").string();
    auto play = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {GB_HOST_EXE, "--data", data, "--quit-after", "0.3", "--mute"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<std::string> env = {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"};
#if defined(__SANITIZE_ADDRESS__)
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
        test::HostRun run = test::runProgram(args, "", dir, env);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "") << "nothing on standard error without --verbose";
    };
    struct Left {
        int x, y, w, h;
        bool fullscreen;
    };
    auto left = [&] {
        engine::Settings store(data);
        return Left{store.getInt("window.x", -1), store.getInt("window.y", -1), store.getInt("window.width", -1),
                    store.getInt("window.height", -1), store.getBool("window.fullscreen", true)};
    };

    play({"--screen", "640x1400"});  // taller than the display
    Left tall = left();
    EXPECT_GE(tall.y, 20) << "room for a title bar above it";
    EXPECT_LE(tall.y + tall.h, 800);
    EXPECT_NEAR(double(tall.w) / tall.h, 640.0 / 1400.0, 0.01);
    EXPECT_FALSE(tall.fullscreen);

    {
        engine::Settings store(data);  // as if the window had been on a display that is gone
        store.setInt("window.x", 4000);
        store.setInt("window.width", 700);
        store.setInt("window.height", 500);
    }
    play({});
    Left back = left();
    EXPECT_EQ(back.w, 700);
    EXPECT_EQ(back.h, 500);
    EXPECT_EQ(back.y, tall.y);
    EXPECT_LE(back.x + back.w, 1280) << "on the display there is";

    play({"--fullscreen"});
    EXPECT_TRUE(left().fullscreen);
    play({});
    Left still = left();
    EXPECT_TRUE(still.fullscreen) << "fullscreen again, as the last run ended";
    EXPECT_EQ(still.w, 700) << "the size outside fullscreen is kept";
    play({"--windowed"});
    EXPECT_FALSE(left().fullscreen);

    engine::Settings(data).setInt("window.width", 3);  // a size no window can be used at
    play({});
    EXPECT_EQ(left().w, 960) << "the first size again";

    // A window manager puts its frame where a window not yet framed asks to be; the window
    // still comes back exactly where it was left, not a title bar lower at every start.
    if (!runs("command -v openbox")) GTEST_SKIP() << "needs openbox (tools/setup.sh installs it)";
    WindowManager wm(dir, x.name());
    ASSERT_TRUE(wm.ready());
    {
        engine::Settings store(data);
        store.setInt("window.x", 300);
        store.setInt("window.y", 120);
        store.setInt("window.width", 700);
        store.setInt("window.height", 500);
    }
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start) + " under openbox");
        play({});
        Left framed = left();
        EXPECT_EQ(framed.x, 300);
        EXPECT_EQ(framed.y, 120);
        EXPECT_EQ(framed.w, 700);
        EXPECT_EQ(framed.h, 500);
    }
    // Back from fullscreen (F11) the window is framed anew, and still ends where it was.
    if (!runs("command -v xdotool")) GTEST_SKIP() << "needs xdotool (tools/setup.sh installs it)";
    engine::Settings(data).setBool("window.fullscreen", true);
    const std::string f11 = "DISPLAY=" + x.name() +
                            " sh -c 'for i in $(seq 50); do xdotool search --name Glimmerbrook >/dev/null && break; "
                            "sleep 0.1; done; sleep 0.8; xdotool key --window $(xdotool search --name Glimmerbrook "
                            "| head -1) F11' >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(f11.c_str()), 0);
    play({"--quit-after", "3"});
    Left windowed = left();
    EXPECT_FALSE(windowed.fullscreen) << "F11 reached the window";
    EXPECT_EQ(windowed.x, 300);
    EXPECT_EQ(windowed.y, 120);
}

// libasound's own lines stay off the terminal; --verbose says once that there is no device.
TEST(Desktop, WithoutASoundCardOneVerboseLineSaysSo) {
    if (!runs("command -v Xvfb")) GTEST_SKIP() << "needs Xvfb (tools/setup.sh installs it)";
    test::TempFolder dir;
    VirtualDisplay x(dir, "1280x800x24");
    ASSERT_TRUE(x.started());
    std::vector<std::string> env = {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=alsa"};
#if defined(__SANITIZE_ADDRESS__)
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    const bool noCard = !fs::exists("/proc/asound/card0");
    struct Case {
        const char* name;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"mixer", {}},
        {"mixer, --verbose", {"--verbose"}},
        {"phone", {"--audio-backend", "phone"}},
        {"phone, --verbose", {"--audio-backend", "phone", "--verbose"}},
        {"phone through SDL, --verbose",
         {"--audio-backend", "phone", "--audio-file", (dir / "heard.wav").string(), "--verbose"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool verbose = std::find(c.extra.begin(), c.extra.end(), "--verbose") != c.extra.end();
        std::vector<std::string> args = {GB_HOST_EXE, "--data", (dir / "data").string(), "--quit-after", "0.2"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        test::HostRun run = test::runProgram(args, "", dir, env);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << run.err;
        size_t lines = 0;
        for (size_t at = run.err.find("no sound device"); at != std::string::npos;
             at = run.err.find("no sound device", at + 1))
            ++lines;
        EXPECT_EQ(lines, verbose && noCard ? 1u : 0u) << run.err;
    }
}

const fs::path kSource = fs::path(GB_SOURCE_ASSETS).parent_path();
const std::string kAppId = "com.orvelworks.GlimmerbrookStories";

// What a desktop, its menus and software centres look for, under PREFIX.
std::vector<std::string> desktopFiles() {
    std::vector<std::string> files = {"bin/glimmerbrook", "share/applications/" + kAppId + ".desktop",
                                      "share/metainfo/" + kAppId + ".metainfo.xml",
                                      "share/icons/hicolor/scalable/apps/" + kAppId + ".svg",
                                      "share/man/man6/glimmerbrook.6.gz", "share/doc/glimmerbrook/copyright",
                                      "share/doc/glimmerbrook/changelog.Debian.gz",
                                      "share/glimmerbrook/assets/scenes/Spa.csb",
                                      "share/glimmerbrook/assets/home.png"};
    for (const char* size : {"48x48", "64x64", "128x128", "256x256"})
        files.push_back(std::string("share/icons/hicolor/") + size + "/apps/" + kAppId + ".png");
    return files;
}

// make install and make uninstall under a prefix: the stripped game finds its own asset pack
// there, a desktop finds its entry, metainfo, icons and manual page, and uninstall takes away
// every file install put there and the folders it made, but no folder that was there before.
TEST(Desktop, InstallAndUninstallUnderAPrefix) {
    test::TempFolder dir;
    const fs::path prefix = dir / "prefix";
    fs::create_directories(prefix / "share/man/man6");  // as on a system that has manual pages
    test::HostRun install = test::runProgram(
        {(kSource / "tools/desktop/install.sh").string(), GB_BUILD_DIR, prefix.string()}, "", dir);
    ASSERT_EQ(install.status, 0) << install.err;
    for (const std::string& file : desktopFiles()) EXPECT_TRUE(fs::exists(prefix / file)) << file;
    EXPECT_FALSE(fs::exists(prefix / "share/glimmerbrook/assets/manifest.json"));
    EXPECT_FALSE(fs::exists(prefix / "share/glimmerbrook/assets/promoserver")) << "the demo server's, not the game's";
    const std::string exe = (prefix / "bin/glimmerbrook").string();
    if (runs("command -v file")) {
        test::HostRun kind = test::runProgram({"file", "-b", exe}, "", dir);
        EXPECT_NE(kind.out.find(", stripped"), std::string::npos) << kind.out;
    }

    test::HostRun version = test::runProgram({exe, "--version"}, "", dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string(host::versionText()) + "\n");
    test::HostRun help = test::runProgram({exe, "-h"}, "", dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, host::usageText());
    // The manual page names every option the help names.
    test::HostRun man = test::runProgram({"gzip", "-dc", (prefix / "share/man/man6/glimmerbrook.6.gz").string()}, "", dir);
    ASSERT_EQ(man.status, 0) << man.err;
    std::string page;
    for (char c : man.out)
        if (c != '\\') page += c;
    const std::string usage = host::usageText();
    for (size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
        size_t end = usage.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        std::string option = usage.substr(at, end - at);
        EXPECT_NE(page.find(option), std::string::npos) << option << " is not in the manual page";
    }

    test::writeFile(dir / "smoke.script", "wait 8\ntap 480 172\nwait 3\n");
    test::HostRun run = test::runProgram(
        {exe, "--headless", "--script", (dir / "smoke.script").string(), "--data", (dir / "data").string(), "--trace", "-"},
        "", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(test::eventsOf(test::traceEvents(run.out), "missing").empty()) << run.out.substr(0, 2000);
    EXPECT_NE(run.out.find("GamePlaySceneSelection"), std::string::npos);

    // A manifest that names a file outside the prefix does not take that file away.
    test::writeFile(dir / "outside.txt", "mine");
    {
        std::ofstream manifest(prefix / "share/glimmerbrook/install_manifest.txt", std::ios::app);
        manifest << (prefix / ".." / "outside.txt").string() << "\n";
    }
    test::HostRun uninstall = test::runProgram(
        {"cmake", "-DMANIFEST=" + (prefix / "share/glimmerbrook/install_manifest.txt").string(), "-P",
         (kSource / "tools/desktop/uninstall.cmake").string()},
        "", dir);
    ASSERT_EQ(uninstall.status, 0) << uninstall.err;
    std::vector<std::string> left, folders;
    for (const auto& entry : fs::recursive_directory_iterator(prefix))
        (entry.is_directory() ? folders : left).push_back(fs::relative(entry.path(), prefix).string());
    EXPECT_TRUE(left.empty()) << left.size() << " files left, the first " << left.front();
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"share", "share/man", "share/man/man6"}))
        << "the folders install made go, those that were there stay";
    EXPECT_TRUE(fs::exists(dir / "outside.txt"));
    test::HostRun again = test::runProgram(
        {"cmake", "-DMANIFEST=" + (prefix / "share/glimmerbrook/install_manifest.txt").string(), "-P",
         (kSource / "tools/desktop/uninstall.cmake").string()},
        "", dir);
    EXPECT_NE(again.status, 0) << "nothing to uninstall is an error";
    EXPECT_NE(again.err.find("no install manifest"), std::string::npos) << again.err;
}

// make deb: the package's name and files, under /usr (its dependencies come from
// dpkg-shlibdeps, left out here as it is the slow part).
TEST(Desktop, TheDebianPackageHoldsTheGameUnderUsr) {
    if (!runs("command -v cpack") || !runs("command -v dpkg-deb")) GTEST_SKIP() << "needs cpack and dpkg-deb";
    test::TempFolder dir;
    test::HostRun pack = test::runProgram({"cpack", "--config", std::string(GB_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                                           (dir / "work").string(), "-D", "CPACK_OUTPUT_FILE_PREFIX=" + (dir / "out").string(),
                                           "-D", "CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF", "-D",
                                           "CPACK_DEBIAN_COMPRESSION_TYPE=gzip"},
                                          "", dir);
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        if (entry.path().extension() == ".deb") deb = entry.path();
    ASSERT_FALSE(deb.empty());
    EXPECT_EQ(deb.filename().string().rfind("glimmerbrook_", 0), 0u) << deb;
    test::HostRun fields = test::runProgram({"dpkg-deb", "-f", deb.string(), "Package", "Section", "Version"}, "", dir);
    EXPECT_NE(fields.out.find("Package: glimmerbrook\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Section: games\n"), std::string::npos) << fields.out;
    test::HostRun list = test::runProgram({"dpkg-deb", "-c", deb.string()}, "", dir);
    ASSERT_EQ(list.status, 0) << list.err;
    for (const std::string& file : desktopFiles())
        EXPECT_NE(list.out.find(" ./usr/" + file + "\n"), std::string::npos) << file;
    EXPECT_EQ(list.out.find("install_manifest"), std::string::npos);
    EXPECT_EQ(list.out.find("manifest.json"), std::string::npos);
    EXPECT_EQ(list.out.find("promoserver"), std::string::npos);
    EXPECT_EQ(list.out.find(" ./usr/local"), std::string::npos);
}

} // namespace
