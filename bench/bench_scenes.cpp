// The game's own scenes, as the headless host runs them: every level of the level table
// and the scenes of the start path.
//
//   SceneFirstVisit/NAME    the scene built, entered and drawn once, as in play: the scenes
//                           of the start path before it shown, this one never (goal: one
//                           33 ms frame; the median of the levels 25 ms)
//   SceneColdVisit/NAME     the same with nothing known at all, as with --start N (goal:
//                           33 ms)
//   SceneNextVisit/NAME     the same once the scene was shown before (goal: 33 ms, one
//                           frame); `decodes` counts the pictures decoded again (goal: 0)
//   PopupFirstShow/NAME     the level-complete popup built on its level and drawn, the
//                           first time, as a child meets it: nothing known before the level
//                           started, and the level played for ten frames. Timed: its build
//                           and what its first frame costs to draw beyond the frame before
//                           (goal: 3 ms)
//   StoryFrames/NAME        the level's story script played from --start N, with nothing
//                           decoded before (a fixed 40 s
//                           without input where the level has none yet). `steady_ms` is the
//                           heaviest frame of game logic (input and tick) that neither
//                           changes scene nor loads a picture or a sound (goal: 0.33 ms);
//                           `loading_ms` the heaviest that loads pictures or sounds within
//                           the scene (the popup, a grid, an effect's first play), `p99_ms`
//                           the 99th percentile of all
//
// New levels are picked up from the level table by themselves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "activities/ActivityScene.h"
#include "app/scenes.h"
#include "engine/audio/mixer_audio.h"
#include "engine/capture.h"
#include "engine/files.h"
#include "engine/director.h"
#include "engine/render/offscreen_target.h"
#include "engine/scenefile/scenefile.h"
#include "engine/texture.h"
#include "host/player.h"
#include "host/script.h"
#include "host/session.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

fs::path scratch() {
    static fs::path dir = fs::temp_directory_path() / ("gb-bench-scenes-" + std::to_string(::getpid()));
    return dir;
}

// SDL_mixer is one per process: the sounds are decoded as in the headless host, once.
engine::MixerAudio& audio() {
    static auto* mixer = new engine::MixerAudio(engine::MixerAudio::Mode::DecodeOnly);
    return *mixer;
}

// The parts of one visit, in milliseconds. The first draw uploads the scene's pictures to
// the renderer; the second shows what a steady frame of the scene costs to draw.
struct Visit {
    double build = 0, enter = 0, draw = 0, redraw = 0;
    double total() const { return build + enter + draw; }
};

// Averages of the parts over a benchmark's iterations, as counters.
struct VisitParts {
    Visit sum;
    void add(const Visit& v) {
        sum.build += v.build;
        sum.enter += v.enter;
        sum.draw += v.draw;
        sum.redraw += v.redraw;
    }
    void report(benchmark::State& state) const {
        auto avg = [&](double ms) { return benchmark::Counter(ms, benchmark::Counter::kAvgIterations); };
        state.counters["build_ms"] = avg(sum.build);
        state.counters["enter_ms"] = avg(sum.enter);
        state.counters["draw_ms"] = avg(sum.draw);
        state.counters["redraw_ms"] = avg(sum.redraw);
    }
};

// A headless session with its own data folder, drawing off-screen at 960 x 640.
struct Game {
    host::Session session;
    engine::OffscreenTarget target{960, 640};

    explicit Game(int startLevel = 0) : session(options(startLevel)) {
        engine::setAudio(&audio());
        std::string error;
        if (!session.prepare(error)) std::fprintf(stderr, "bench_scenes: %s\n", error.c_str());
        session.start();
        if (startLevel == 0) writePhoto();
    }

    // The party's photo, which the photo scene shows: a screen as the game's capture
    // writes it.
    void writePhoto() {
        target.drawFrame(director());
        engine::savePng(target.surface(), engine::files().writablePath() + "GalleryImageName.png");
    }
    ~Game() { engine::setAudio(nullptr); }

    static host::Options options(int startLevel) {
        host::Options o;
        o.headless = true;
        o.seed = 1;
        o.startLevel = startLevel;
        fs::remove_all(scratch() / "data");
        o.data = (scratch() / "data").string();
        return o;
    }

    engine::Director& director() { return session.director(); }

    // Ends what runs now without timing it: the next scene replaces an empty one.
    void clearStage() {
        director().replaceScene(engine::Scene::create(), 0);
        director().tick();
    }

    // Built by the factory, entered (a change without fade) and drawn once.
    Visit visit(const std::function<engine::ScenePtr()>& factory) {
        Visit v;
        auto start = Clock::now();
        engine::ScenePtr scene = factory();
        v.build = millisSince(start);
        start = Clock::now();
        director().replaceScene(std::move(scene), 0);
        director().tick();
        v.enter = millisSince(start);
        start = Clock::now();
        target.drawFrame(director());
        v.draw = millisSince(start);
        start = Clock::now();
        target.drawFrame(director());
        v.redraw = millisSince(start);
        return v;
    }
};

struct SceneEntry {
    std::string name;
    std::function<engine::ScenePtr()> factory;
    int level = 0;  // 0 for the start path
};

std::vector<SceneEntry> sceneTable() {
    std::vector<SceneEntry> out = {
        {"Policy", scenes::policy, 0},
        {"Splash", scenes::splash, 0},
        {"MainMenu", scenes::mainMenu, 0},
        {"GamePlaySceneSelection", scenes::selection, 0},
    };
    for (int n = 1; *scenes::levelClassName(n) != '\0'; ++n)
        out.push_back({std::to_string(n) + "-" + scenes::levelClassName(n), [n] { return scenes::level(n); }, n});
    out.push_back({"GamePlaySceneSnapShot", scenes::snapShot, 0});
    return out;
}

void forgetEverything() {
    engine::textures().removeAll();
    engine::decodedPictures().clear();
    engine::clearSceneFileCache();
}

// As in play: the scenes of the start path before it have been shown (so the pictures
// that every scene shares are known), this one never.
void firstVisit(benchmark::State& state, const SceneEntry& entry) {
    Game game;
    const auto table = sceneTable();
    VisitParts parts;
    uint64_t decodes = 0;
    for (auto _ : state) {
        game.clearStage();
        forgetEverything();
        for (const SceneEntry& before : table) {
            if (before.level != 0 || before.name == entry.name) break;
            game.visit(before.factory);
        }
        game.clearStage();
        uint64_t known = engine::decodedPictures().decodes();
        Visit v = game.visit(entry.factory);
        state.SetIterationTime(v.total() / 1000);
        parts.add(v);
        decodes += engine::decodedPictures().decodes() - known;
    }
    parts.report(state);
    state.counters["decodes"] = benchmark::Counter(double(decodes), benchmark::Counter::kAvgIterations);
}

// As with --start N: nothing is known, not even the pictures that every scene shares.
void coldVisit(benchmark::State& state, const SceneEntry& entry) {
    Game game;
    VisitParts parts;
    for (auto _ : state) {
        game.clearStage();
        forgetEverything();
        Visit v = game.visit(entry.factory);
        state.SetIterationTime(v.total() / 1000);
        parts.add(v);
    }
    parts.report(state);
    state.counters["decodes"] = double(engine::decodedPictures().count());
    state.counters["MB"] = double(engine::decodedPictures().bytes()) / (1 << 20);
}

void nextVisit(benchmark::State& state, const SceneEntry& entry) {
    Game game;
    game.clearStage();
    game.visit(entry.factory);
    VisitParts parts;
    uint64_t decodes = 0;
    for (auto _ : state) {
        game.clearStage();
        uint64_t known = engine::decodedPictures().decodes();
        Visit v = game.visit(entry.factory);
        state.SetIterationTime(v.total() / 1000);
        parts.add(v);
        decodes += engine::decodedPictures().decodes() - known;
    }
    parts.report(state);
    state.counters["decodes"] = benchmark::Counter(double(decodes), benchmark::Counter::kAvgIterations);
}

void popupFirstShow(benchmark::State& state, const SceneEntry& entry) {
    Game game;
    double buildMs = 0, drawMs = 0, frameMs = 0;
    for (auto _ : state) {
        game.clearStage();
        forgetEverything();
        game.visit(entry.factory);
        auto* activity = dynamic_cast<ActivityScene*>(game.director().runningScene()->children().front().get());
        if (!activity) {
            state.SkipWithError("not an activity");
            return;
        }
        // Ten frames of play, in the time they take: the popup is never the first thing
        // a child sees of a level.
        for (int frame = 0; frame < 10; ++frame) {
            game.director().tick();
            game.target.drawFrame(game.director());
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
        auto start = Clock::now();
        game.target.drawFrame(game.director());
        double frame = millisSince(start);
        start = Clock::now();
        activity->levelHandOver();
        double built = millisSince(start);
        start = Clock::now();
        game.target.drawFrame(game.director());
        double drawn = millisSince(start);
        // What the popup adds to the game thread's work: its build, and what its frame
        // costs to draw beyond the frame before it (its pictures' uploads, its shade).
        state.SetIterationTime((built + std::max(0.0, drawn - frame)) / 1000);
        buildMs += built;
        drawMs += drawn;
        frameMs += frame;
    }
    state.counters["build_ms"] = buildMs / double(state.iterations());
    state.counters["draw_ms"] = drawMs / double(state.iterations());
    state.counters["frame_before_ms"] = frameMs / double(state.iterations());
}

// Times every frame as the script plays it, with the input sent just before it (but not
// the player's own work of finding the nodes the script names).
class TimingHost final : public host::PlayerHost {
public:
    explicit TimingHost(Game& game) : game_(game) {
        game_.director().setSceneChangeHook([this](engine::Scene&) { sceneChanged_ = true; });
    }

    void frame() override {
        if (!inputSent_) startFrame();
        inputSent_ = false;
        game_.session.frame();
        double ms = millisSince(last_);
        if (sceneChanged_) {
            // Measured by the visits above.
        } else if (engine::textures().size() != pictures_ || audio().decodedEffects() != sounds_) {
            loading = std::max(loading, ms);
        } else if (ms > steady) {
            steady = ms;
            steadyAt = game_.director().time();
        }
        all.push_back(ms);
        sceneChanged_ = false;
    }
    void inputComing() override {
        startFrame();
        inputSent_ = true;
    }
    bool endRequested() override { return game_.session.endRequested(); }
    void callShell(const std::string& text) override { game_.session.shell().callNative(text); }
    bool capture(const std::string&) override { return true; }

    double steady = 0, loading = 0;
    double steadyAt = 0;  // game time of the heaviest steady frame
    std::vector<double> all;

private:
    Game& game_;
    void startFrame() {
        pictures_ = engine::textures().size();
        sounds_ = audio().decodedEffects();
        last_ = Clock::now();
    }

    bool sceneChanged_ = false;
    bool inputSent_ = false;
    size_t pictures_ = 0, sounds_ = 0;
    Clock::time_point last_ = Clock::now();
};

void storyFrames(benchmark::State& state, const SceneEntry& entry) {
    fs::path file = fs::path(GB_SOURCE_DIR) / "story" / ("level" + std::to_string(entry.level) + ".script");
    host::ParsedScript parsed;
    if (fs::exists(file)) {
        parsed = host::loadScript(file.string());
        if (!parsed.ok()) {
            state.SkipWithError(parsed.error.c_str());
            return;
        }
    } else {
        parsed.script.file = "(none)";
        host::Command wait;
        wait.seconds = 40;
        parsed.script.commands.push_back(wait);
    }
    double steady = 0, loading = 0, p99 = 0;
    for (auto _ : state) {
        forgetEverything();
        Game game(entry.level);
        TimingHost host(game);
        host::ScriptPlayer player(parsed.script, host);
        host::PlayResult result = player.run();
        if (result.status != 0) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        if (host.steady > steady) {
            steady = host.steady;
            state.counters["steady_at_s"] = host.steadyAt;
        }
        loading = std::max(loading, host.loading);
        std::sort(host.all.begin(), host.all.end());
        if (!host.all.empty()) p99 = std::max(p99, host.all[host.all.size() * 99 / 100]);
        state.counters["frames"] = double(host.all.size());
    }
    state.counters["steady_ms"] = steady;
    state.counters["loading_ms"] = loading;
    state.counters["p99_ms"] = p99;
}

const bool registered = [] {
    for (const SceneEntry& entry : sceneTable()) {
        benchmark::RegisterBenchmark(("SceneFirstVisit/" + entry.name).c_str(), firstVisit, entry)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
        if (entry.level != 0 || entry.name == "MainMenu" || entry.name == "GamePlaySceneSelection" ||
            entry.name == "GamePlaySceneSnapShot")
            benchmark::RegisterBenchmark(("SceneColdVisit/" + entry.name).c_str(), coldVisit, entry)
                ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
        benchmark::RegisterBenchmark(("SceneNextVisit/" + entry.name).c_str(), nextVisit, entry)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
        if (entry.level == 0) continue;
        benchmark::RegisterBenchmark(("PopupFirstShow/" + entry.name).c_str(), popupFirstShow, entry)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
        benchmark::RegisterBenchmark(("StoryFrames/" + entry.name).c_str(), storyFrames, entry)
            ->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    return true;
}();

} // namespace
