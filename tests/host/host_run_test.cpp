// The built glimmerbrook, run as a user or a tool runs it.
#include <gtest/gtest.h>

#include "app/scenes.h"
#include "run_host.h"

namespace {

namespace fs = std::filesystem;
using test::eventsOf;
using test::playScript;
using test::runHost;
using test::TempFolder;
using test::traceEvents;

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const fs::path& file) {
    // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type, so the width
    // sits at byte 16 and the height at byte 20.
    std::string bytes = test::readFile(file);
    // 24 bytes is the least that holds both numbers. Anything shorter or without the signature
    // gives 0 x 0, which fails the caller's size comparison instead of reading past the end.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    // The numbers are big-endian. The cast to uint8_t matters where char is signed: a byte of 0x80
    // or more would turn negative and smear ones over the higher bytes. The bytes 0, 0, 1, 64 give
    // 1 << 8 | 64 = 320.
    auto be32 = [&](size_t at) {
        return int(uint8_t(bytes[at])) << 24 | int(uint8_t(bytes[at + 1])) << 16 | int(uint8_t(bytes[at + 2])) << 8 |
               int(uint8_t(bytes[at + 3]));
    };
    return {be32(16), be32(20)};
}

TEST(HeadlessHost, PlaysAScriptAndTracesIt) {
    TempFolder dir;
    auto run = playScript("wait 0.5\ndump\nshell onCloseReturn {\"a\": \"1\"}\nwait 0.1\n", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    auto events = traceEvents(run.out);
    // Guards the front() and back() calls below, which are undefined on an empty vector.
    ASSERT_GE(events.size(), 4u);

    double last = 0;
    for (const auto& e : events) {
        ASSERT_TRUE(e.contains("t") && e["t"].is_number()) << e;
        ASSERT_TRUE(e.contains("ev") && e["ev"].is_string()) << e;
        // Events of the same frame may share a time, so equal is allowed and going back is not.
        // Starting from 0 also rules out negative times.
        EXPECT_GE(e["t"].get<double>(), last) << e;
        last = e["t"].get<double>();
    }
    EXPECT_EQ(events.front()["ev"], "log");
    EXPECT_EQ(events.front()["text"], "random seed 7");
    auto scenes = eventsOf(events, "scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes[0]["t"], 0.0);

    auto dumps = eventsOf(events, "dump");
    ASSERT_EQ(dumps.size(), 1u);
    // At 30 frames a second the wait of 0.5 s is exactly 15 frames, and the dump that follows
    // takes its time from there.
    EXPECT_DOUBLE_EQ(dumps[0]["t"].get<double>(), 0.5);
    const auto& tree = dumps[0]["tree"];
    for (const char* field : {"name", "visible", "opacity", "pos", "scale", "rotation", "box", "children"})
        EXPECT_TRUE(tree.contains(field)) << field;

    auto received = eventsOf(events, "receive");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]["name"], "onCloseReturn");
    EXPECT_EQ(received[0]["params"], (nlohmann::json{{"a", "1"}}));

    EXPECT_EQ(events.back()["ev"], "quit");
    // 15 frames, one for the shell call, 3 more.
    EXPECT_NEAR(events.back()["t"].get<double>(), 19.0 / 30, 1e-6);
}

// Status 0 is a run that reached its end or a quit, 2 is a refusal before anything runs, and 3 is
// a script line that failed while the game was running.
TEST(HeadlessHost, ExitStatusesAndTheirMessages) {
    struct Case {
        // After --data; "SCRIPT" stands for the test's script file, "DIR/…" for a path in the
        // test's own folder, so no case depends on what the rest of the machine holds.
        std::vector<std::string> args;
        std::string script;
        int status;
        std::string stderrHas;
    };
    const Case cases[] = {
        {{"--headless", "--script", "SCRIPT"}, "wait 0.1\n", 0, ""},
        {{"--headless", "--script", "SCRIPT"}, "quit\nwait 1\n", 0, ""},
        {{"--headless", "--script", "SCRIPT"}, "wait 0.1\n\nwait soon\n", 2, "test.script:3: wait needs seconds"},
        {{"--headless", "--script", "DIR/missing.script"}, "", 2, "missing.script:0: cannot read the script"},
        {{"--headless", "--script", "SCRIPT", "--screen", "big"}, "wait 1\n", 2, "--screen: expected WxH"},
        {{"--no-such-option"}, "", 2, "unknown option '--no-such-option'"},
        {{"--headless", "--script", "SCRIPT", "--assets", "DIR/missing"}, "wait 1\n", 2, "is not a folder"},
        {{"--headless", "--script", "SCRIPT", "--assets", "DIR/empty"}, "wait 1\n", 2, "--assets: no asset pack in"},
        {{"--headless", "--script", "SCRIPT", "--shots", "DIR/test.script/shots"}, "wait 1\n", 2,
         "--shots: cannot write in '"},
        {{"--headless", "--script", "SCRIPT"}, "wait 0.1\ntap @no/such/node\nwait 1\n", 3,
         "test.script:2: no node matches @no/such/node"},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        // Written for every case, even those that never name it. The --shots case relies on it
        // being a regular file, since no folder can be made below it.
        test::writeFile(dir / "test.script", c.script);
        // Gives "DIR/empty" the look of an assets folder but no pack, so that case gets past the
        // "is not a folder" check that "DIR/missing" fails.
        fs::create_directories(dir / "empty" / "scenes");
        std::vector<std::string> args;
        for (const auto& a : c.args)
            args.push_back(a == "SCRIPT" ? (dir / "test.script").string()
                           : a.starts_with("DIR/") ? (dir / a.substr(4)).string()
                                                  : a);
        // Every case asks for a trace file, so its absence can prove below that a refused run
        // never started.
        args.insert(args.end(), {"--trace", (dir / "trace.jsonl").string()});
        auto run = runHost(args, dir);
        SCOPED_TRACE(c.script + " " + c.stderrHas);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.stderrHas), std::string::npos) << run.err;
        if (c.status == 2) {
            // One line, and nothing ran: not even the trace file was made.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_FALSE(fs::exists(dir / "trace.jsonl"));
        } else {
            // Both a normal end and a failing script line still close the trace with a quit event,
            // which repeats the process's exit status.
            auto events = traceEvents(test::readFile(dir / "trace.jsonl"));
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.back()["ev"], "quit");
            EXPECT_EQ(events.back()["status"], c.status);
        }
        if (c.status == 3) {
            // The trace holds what happened before the failing line.
            EXPECT_NEAR(traceEvents(test::readFile(dir / "trace.jsonl")).back()["t"].get<double>(), 0.1, 1e-6);
        }
    }
}

TEST(HeadlessHost, ScreenshotsHaveTheScreenSize) {
    TempFolder dir;
    // A full path inside the test's folder, so the capture does not depend on the directory the
    // host runs in.
    const auto shot = dir / "now.png";
    auto run = playScript("wait 0.2\ncapture " + shot.string() + "\n", dir,
                          {"--screen", "320x200", "--shots", (dir / "shots").string(), "--contact-sheet",
                           (dir / "sheet.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(pngSize(shot), std::make_pair(320, 200));

    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "shots")) names.push_back(e.path().filename().string());
    // Directory iteration has no set order; the three-digit prefixes make sorting by name the
    // order in which the pictures were taken.
    std::sort(names.begin(), names.end());
    // One picture for the scene and one for the capture command, which lands here as well as at
    // the path it was given. Both draw on the same running number.
    ASSERT_EQ(names.size(), 2u);
    auto firstScene = eventsOf(traceEvents(run.out), "scene").at(0)["name"].get<std::string>();
    EXPECT_EQ(names[0], "001-" + firstScene + ".png");
    EXPECT_EQ(names[1], "002-capture-now.png");
    EXPECT_EQ(pngSize(dir / "shots" / names[0]), std::make_pair(320, 200));

    // Two thumbnails side by side with their labels.
    auto [w, h] = pngSize(dir / "sheet.png");
    // A 320x200 screen scaled to 240 wide is 150 high, so a sheet with two thumbnails, their
    // labels and some spacing must exceed both limits.
    EXPECT_GT(w, 2 * 240);
    EXPECT_GT(h, 150);
}

TEST(HeadlessHost, TheSameScriptAndSeedGiveTheSameTrace) {
    const std::string script = "wait 1\ntap 480 320\ndrag 100 100 800 500 steps 5\nrub 200 200 300 300 moves 6\n"
                               "key back\nwait 0.5\nbackground\nwait 0.3\nforeground\ndump\nwait 2\n";
    // Separate folders keep anything the first run stores, such as settings, from changing the
    // second.
    TempFolder a, b;
    auto first = playScript(script, a), second = playScript(script, b);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    // Without this, two runs that printed nothing would count as equal.
    EXPECT_FALSE(first.out.empty());
    EXPECT_EQ(first.out, second.out);
}

TEST(HeadlessHost, StartGoesStraightToTheLevel) {
    // Every level gets a new folder, so progress from one start cannot affect the next.
    for (int level : {1, 2, 10}) {
        TempFolder dir;
        auto run = playScript("wait 1\n", dir, {"--start", std::to_string(level)});
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::string> names;
        for (const auto& e : eventsOf(traceEvents(run.out), "scene")) names.push_back(e["name"]);
        // Exactly two scenes: a menu or map shown on the way to the level would add a third.
        ASSERT_EQ(names.size(), 2u) << level;
        EXPECT_EQ(names[0], "Policy");
        const std::string activity = scenes::levelClassName(level);
        // Compares the end of the scene name with the level's class name. The min keeps the
        // unsigned subtraction from wrapping when the scene name is the shorter one: substr would
        // then throw, whereas now the whole name is compared and the test simply fails.
        EXPECT_EQ(names[1].substr(names[1].size() - std::min(names[1].size(), activity.size())), activity) << names[1];
    }
}

TEST(HeadlessHost, ReadsTheScriptFromStandardInput) {
    TempFolder dir;
    // "-" stands for standard input after --script and for standard output after --trace; the last
    // argument is the text piped in.
    auto run = runHost({"--headless", "--script", "-", "--trace", "-"}, dir, "wait 0.1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(eventsOf(traceEvents(run.out), "dump").size(), 1u);
}

// A video driver that shows nothing (what SDL may fall back to when DISPLAY names no X
// server) is no window: the host ends with 1, so make play plays the story headless.
TEST(WindowHost, AVideoDriverThatShowsNothingIsNoWindow) {
    for (const char* driver : {"offscreen", "dummy"}) {
        SCOPED_TRACE(driver);
        TempFolder dir;
        // env sets the driver for this one process and then becomes the host, so the status
        // checked is the host's own. --quit-after ends the run soon if the host should accept the
        // driver after all.
        auto run = test::runProgram({"env", std::string("SDL_VIDEODRIVER=") + driver, GB_HOST_EXE, "--data",
                                     (dir / "data").string(), "--quit-after", "0.5"},
                                    "", dir);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
    }
}

TEST(WindowHost, OpensOnAVirtualDisplayAndClosesCleanly) {
    // The shell's command -v fails when the program is not on the PATH; the test is then skipped
    // rather than failed.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    std::vector<std::string> env;
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver that SDL loads for the window leaks on its own, and the slow unwinder
    // that would name it deadlocks inside the driver's code generator. Leaks of our own
    // code are checked by the headless runs, which share everything but the window.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    TempFolder dir;
    // -a lets xvfb-run pick a free display number, so tests running side by side do not collide.
    // It passes on the exit status of the program it runs.
    auto run = test::runProgram({"xvfb-run", "-a", GB_HOST_EXE, "--data", (dir / "data").string(), "--quit-after",
                                 "1", "--trace", (dir / "trace.jsonl").string()},
                                "", dir, env);
    ASSERT_EQ(run.status, 0) << run.err;
    auto events = traceEvents(test::readFile(dir / "trace.jsonl"));
    ASSERT_FALSE(events.empty());
    EXPECT_FALSE(eventsOf(events, "scene").empty());
    EXPECT_EQ(events.back()["ev"], "quit");
    // The test never creates the data folder, so this file shows that the host made both the
    // folder and its settings.
    EXPECT_TRUE(fs::exists(dir / "data" / "settings.db"));
}

} // namespace
