// The whole story (story/story.script) played in this process as the headless host plays
// it: how much faster than real time it runs without screenshots and with them, its peak
// memory, and the memory of ten stories in a row in one run of the game, the main menu
// leading round again each time (story/parts/round.script), which must stay flat.
//
//   build/bench/bench_story
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/headless.h"
#include "host/script.h"

#ifndef GB_STORY_DIR
#define GB_STORY_DIR "story"
#endif

namespace {

namespace fs = std::filesystem;

constexpr double kMiB = 1024.0 * 1024.0;

double residentMiB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / kMiB;
}

// The largest the process has been so far (MiB: 1 048 576 bytes, as in every figure here).
double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0 / kMiB;
}

// A fresh folder for each run's settings and files; `capture` lines write where the
// process runs, so a run with screenshots runs in here too.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "gb-bench-story-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::current_path(home_, ec);
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    fs::path operator/(const char* name) const { return path_ / name; }
    void enter() { fs::current_path(path_); }

private:
    fs::path path_;
    fs::path home_ = fs::current_path();
};

// The headless host, with the script's own `capture` lines left out when no screenshots
// are asked for; the game's own photos are still taken.
class StoryHost final : public host::PlayerHost {
public:
    StoryHost(host::HeadlessHost& inner, bool screenshots) : inner_(inner), screenshots_(screenshots) {}
    void frame() override { inner_.frame(); }
    bool endRequested() override { return inner_.endRequested(); }
    void callShell(const std::string& text) override { inner_.callShell(text); }
    bool capture(const std::string& file) override { return !screenshots_ || inner_.capture(file); }

private:
    host::HeadlessHost& inner_;
    bool screenshots_;
};

struct Played {
    bool ok = false;
    std::string error;
    double gameSeconds = 0, wallSeconds = 0;
    std::vector<double> residentAfter;  // after each script of the run
};

// Plays the scripts one after another in one run of the game, from launch.
Played play(const std::vector<std::string>& scripts, bool screenshots) {
    Played result;
    std::vector<host::Script> parsed;
    for (const auto& file : scripts) {
        host::ParsedScript p = host::loadScript(file);
        if (!p.ok()) {
            result.error = p.error;
            return result;
        }
        parsed.push_back(std::move(p.script));
    }
    Scratch scratch;
    host::Options options;
    options.headless = true;
    options.seed = 1;
    options.data = (scratch / "data").string();
    if (screenshots) {
        options.shots = (scratch / "shots").string();
        scratch.enter();
    }
    const auto started = std::chrono::steady_clock::now();
    {
        host::HeadlessHost inner(options);
        if (!inner.prepare(result.error)) return result;
        inner.start();
        StoryHost storyHost(inner, screenshots);
        int status = 0;
        for (const auto& script : parsed) {
            host::PlayResult r = host::ScriptPlayer(script, storyHost).run();
            result.residentAfter.push_back(residentMiB());
            if (r.status != 0) {
                status = r.status;
                result.error = r.error;
                break;
            }
        }
        result.gameSeconds = inner.session().director().time();
        inner.finish(status);
        result.ok = status == 0;
    }
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

const std::string kStory = GB_STORY_DIR "/story.script";
const std::string kRound = GB_STORY_DIR "/parts/round.script";

void reportSpeed(benchmark::State& state, const Played& p) {
    state.SetIterationTime(p.wallSeconds);
    state.counters["game_s"] = p.gameSeconds;
    state.counters["wall_s"] = p.wallSeconds;
    state.counters["x_real_time"] = p.gameSeconds / p.wallSeconds;
    state.counters["peak_MiB"] = peakMiB();
}

// Registered first, so the process's peak is the peak of one story.
void BM_StoryHeadless(benchmark::State& state) {
    for (auto _ : state) {
        Played p = play({kStory}, false);
        if (!p.ok) return state.SkipWithError(p.error.c_str());
        reportSpeed(state, p);
    }
}
BENCHMARK(BM_StoryHeadless)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_StoryWithScreenshots(benchmark::State& state) {
    for (auto _ : state) {
        Played p = play({kStory}, true);
        if (!p.ok) return state.SkipWithError(p.error.c_str());
        reportSpeed(state, p);
    }
}
BENCHMARK(BM_StoryWithScreenshots)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Ten stories in one run: after the first, the photo scene's home leads to the main menu
// and round again. The resident memory after each story should not grow from one to the next.
void BM_TenStoriesInOneRun(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::string> scripts = {kStory};
        scripts.resize(10, kRound);
        Played p = play(scripts, false);
        if (!p.ok) return state.SkipWithError(p.error.c_str());
        reportSpeed(state, p);
        const auto& rss = p.residentAfter;
        std::fprintf(stderr, "resident MiB after each story:");
        for (double mb : rss) std::fprintf(stderr, " %.1f", mb);
        std::fprintf(stderr, "\n");
        state.counters["rss_min_MiB"] = *std::min_element(rss.begin(), rss.end());
        state.counters["rss_max_MiB"] = *std::max_element(rss.begin(), rss.end());
        // The least-squares slope through the ten: what each story adds, if anything.
        const double n = double(rss.size()), meanX = (n - 1) / 2;
        double meanY = 0, sxy = 0, sxx = 0;
        for (double mb : rss) meanY += mb / n;
        for (size_t i = 0; i < rss.size(); ++i) {
            sxy += (double(i) - meanX) * (rss[i] - meanY);
            sxx += (double(i) - meanX) * (double(i) - meanX);
        }
        state.counters["MiB_per_story"] = sxy / sxx;
    }
}
BENCHMARK(BM_TenStoriesInOneRun)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
