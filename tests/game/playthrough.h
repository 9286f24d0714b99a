#pragma once
// The playthrough tests: each level's script (story/levelN.script), and the whole story,
// played by the built glimmerbrook, and the trace it writes read back.
//
// Under ctest each script is played once per test run by its fixture (the test
// "playthrough.KEY", FIXTURES_SETUP playthrough_KEY: see tests/CMakeLists.txt), which
// leaves the run in $GB_PLAYTHROUGHS/KEY; every case of the level reads that. Run by
// hand (no $GB_PLAYTHROUGHS), the first case that asks plays the script itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#define GB_HOST_EXE GB_BUILD_DIR "/host/glimmerbrook"
#include "host/run_host.h"

namespace playthrough {

using nlohmann::json;

// How each script is played: seed 1, and where it starts.
struct Script {
    std::string key;
    std::string file;
    std::vector<std::string> options;
};

inline const std::vector<Script>& scripts() {
    static const std::vector<Script> all = [] {
        std::vector<Script> list;
        for (int n = 1; n <= 10; ++n) {
            Script s{
                "level" + std::to_string(n), "level" + std::to_string(n) + ".script", {"--start", std::to_string(n)}};
            // The party is played on a wider screen: its photo is stretched over it.
            if (n == 10)
                s.options.insert(s.options.end(), {"--screen", "1280x720"});
            list.push_back(s);
        }
        list.push_back({"story", "story.script", {}});
        return list;
    }();
    return all;
}

// One played script: its exit status, standard error and trace, and the folder it ran in
// (the script's own screenshots; the app's writable folder is "data" inside it).
struct Run {
    int status = -1;
    std::string err;
    std::vector<json> events;
    std::filesystem::path folder;

    std::filesystem::path data() const { return folder / "data"; }
};

// Plays the script of `key` in `folder` (made empty first) and leaves there "trace.jsonl",
// "stderr.txt" and "status". False when `key` names no script.
inline bool record(const std::string& key, const std::filesystem::path& folder) {
    const Script* script = nullptr;
    for (const auto& s : scripts())
        if (s.key == key)
            script = &s;
    if (!script)
        return false;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder / "data");
    std::vector<std::string> args = {GB_HOST_EXE,  "--data",   (folder / "data").string(),
                                     "--headless", "--script", GB_SOURCE_ASSETS "/../story/" + script->file,
                                     "--trace",    "-",        "--seed",
                                     "1"};
    args.insert(args.end(), script->options.begin(), script->options.end());
    // The scripts' `capture` lines write into the working folder.
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    test::TempFolder io;
    const test::HostRun run = test::runProgram(args, "", io);
    std::filesystem::current_path(here);
    test::writeFile(folder / "trace.jsonl", run.out);
    test::writeFile(folder / "stderr.txt", run.err);
    test::writeFile(folder / "status", std::to_string(run.status));
    return true;
}

inline Run load(const std::filesystem::path& folder) {
    Run run;
    run.folder = folder;
    run.err = test::readFile(folder / "stderr.txt");
    const std::string status = test::readFile(folder / "status");
    run.status = status.empty() ? -1 : std::atoi(status.c_str());
    run.events = test::traceEvents(test::readFile(folder / "trace.jsonl"));
    return run;
}

// The run of `key` ("level1" to "level10", "story"), played once per program.
inline const Run& run(const std::string& key) {
    static std::map<std::string, Run> runs;
    static std::vector<std::unique_ptr<test::TempFolder>> folders;
    if (auto found = runs.find(key); found != runs.end())
        return found->second;
    std::filesystem::path folder;
    if (const char* shared = std::getenv("GB_PLAYTHROUGHS")) {
        folder = std::filesystem::path(shared) / key;
    } else {
        folders.push_back(std::make_unique<test::TempFolder>());
        folder = folders.back()->path() / key;
        record(key, folder);
    }
    return runs.emplace(key, load(folder)).first->second;
}

inline const Run& level(int n) { return run("level" + std::to_string(n)); }

// The fixture of a level's suite: `run` and its `events`, shared by every case.
template <int Level>
class LevelSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run = &playthrough::level(Level);
        events = &run->events;
    }
    // The trees of the script's `dump` lines, in order.
    static std::vector<json> dumps() { return test::eventsOf(*events, "dump"); }
    // (testing::Test has a Run() of its own.)
    static inline const playthrough::Run* run = nullptr;
    static inline const std::vector<json>* events = nullptr;
};

// The events from each entering of `scene` until the next scene enters.
inline std::vector<json> inScene(const std::vector<json>& events, const std::string& scene) {
    std::vector<json> out;
    bool in = false;
    for (const auto& e : events) {
        if (e["ev"] == "scene")
            in = e["name"] == scene;
        if (in)
            out.push_back(e);
    }
    return out;
}

// Depth-first search of a dump tree.
inline const json* findNode(const json& tree, const std::function<bool(const json&)>& match) {
    if (match(tree))
        return &tree;
    auto children = tree.find("children");
    if (children == tree.end())
        return nullptr;
    for (const auto& child : *children)
        if (const json* found = findNode(child, match))
            return found;
    return nullptr;
}

inline const json* named(const json& tree, const std::string& name) {
    return findNode(tree, [&](const json& n) { return n.value("name", "") == name; });
}

// The node at the end of a path of names, each found (depth-first) below the one before.
inline const json* findPath(const json& tree, const std::vector<std::string>& names) {
    const json* node = &tree;
    for (const auto& name : names) {
        node = findNode(*node, [&](const json& n) { return n.value("name", "") == name && &n != node; });
        if (!node)
            return nullptr;
    }
    return node;
}

// The node at a path of names: the first name searched breadth-first (a visible node is
// no better than a hidden one here), each further one a direct child of the one before.
inline const json* findChildPath(const json& tree, const std::vector<std::string>& names) {
    std::vector<const json*> queue{&tree};
    const json* found = nullptr;
    for (size_t i = 0; i < queue.size() && !found; ++i) {
        if (queue[i]->value("name", "") == names[0])
            found = queue[i];
        for (const auto& c : (*queue[i])["children"])
            queue.push_back(&c);
    }
    for (size_t k = 1; found && k < names.size(); ++k) {
        const json* next = nullptr;
        for (const auto& c : (*found)["children"])
            if (c.value("name", "") == names[k])
                next = &c;
        found = next;
    }
    return found;
}

// The run went to the end of its script, the last scene to come on was `scene`, and every
// file, node and animation the game looked up was there.
inline void expectRanToTheEndOn(const Run& run, const std::string& scene) {
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back()["ev"], "quit");
    auto scenes = test::eventsOf(run.events, "scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back()["name"], scene);
    for (const auto& m : test::eventsOf(run.events, "missing"))
        ADD_FAILURE() << m.dump();
}

// `tree` shows the level-complete popup of `level`, and the scene's own home and next
// buttons have shrunk to nothing.
inline void expectLevelCompletePopup(const json& tree, int level) {
    const json* popup = named(tree, "LevelUp");
    ASSERT_NE(popup, nullptr);
    const std::string number = "levelupNumebrs/" + std::to_string(level) + ".png";
    EXPECT_NE(findNode(*popup, [&](const json& n) { return n.value("picture", "") == number; }), nullptr);
    for (const char* button : {"home.png", "next.png"}) {
        const json* b = findNode(tree, [&](const json& n) { return n.value("picture", "") == button; });
        ASSERT_NE(b, nullptr) << button;
        EXPECT_EQ((*b)["scale"], json::array({0, 0})) << button;
    }
}

// What every level's table calls its sounds and its end-of-step burst: "once FILE" and
// "loop FILE" (sound effects), "stop" (all effects stopped), "burst" (the end-of-step
// particles starting); "" for any other event. Each level's `describe` asks this first.
inline std::string describeCommon(const json& e) {
    const std::string ev = e["ev"];
    if (ev == "effect") return std::string(e["loop"].get<bool>() ? "loop " : "once ") + e["file"].get<std::string>();
    if (ev == "effect_stop") return "stop";
    if (ev == "particle" && e["file"] == "particles/endScene.plist" && e["op"] == "start") return "burst";
    return "";
}

// A timeline event of one of `nodes`: "frame NODE N", or "play NODE ANIM" (" loop" after
// it when it loops); "" for any other event.
inline std::string describeTimeline(const json& e, const std::set<std::string>& nodes) {
    if (e["ev"] != "timeline" || !nodes.count(e["node"])) return "";
    const std::string node = e["node"];
    if (e["op"] == "frame") return "frame " + node + " " + std::to_string(e["frame"].get<int>());
    return "play " + node + " " + e["anim"].get<std::string>() + (e["loop"].get<bool>() ? " loop" : "");
}

// One entry of a level's table: what happens, in the trace's short words, `after` seconds
// from the first entry of its step (the step's anchor).
struct Expected {
    int step;
    double after;
    std::string what;
};

// The events a test describes ("" = not described), with their times.
inline std::vector<std::pair<double, std::string>> described(const std::vector<json>& events,
                                                             const std::function<std::string(const json&)>& describe) {
    std::vector<std::pair<double, std::string>> out;
    for (const auto& e : events)
        if (std::string what = describe(e); !what.empty())
            out.push_back({e["t"].get<double>(), what});
    return out;
}

// The described events begin with the table (`Rest::None`: are the table), entry by entry,
// each at its time after the anchor of its step.
enum class Rest { Allowed, None };
inline void expectInOrderAndOnTime(const std::vector<std::pair<double, std::string>>& actual,
                                   const std::vector<Expected>& expected, Rest rest, double tolerance = 2e-3,
                                   const char* step = "step") {
    if (rest == Rest::None) {
        EXPECT_EQ(actual.size(), expected.size()) << "described events";
    }
    int current = -1;
    double anchor = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_LT(i, actual.size()) << "the trace ends before " << expected[i].what << " (" << step << " "
                                    << expected[i].step << ")";
        const Expected& x = expected[i];
        ASSERT_EQ(actual[i].second, x.what) << "entry " << i << " (" << step << " " << x.step << ")";
        if (x.step != current) {
            current = x.step;
            anchor = actual[i].first;
        }
        EXPECT_NEAR(actual[i].first - anchor, x.after, tolerance) << x.what << " (" << step << " " << x.step << ")";
    }
}

} // namespace playthrough
