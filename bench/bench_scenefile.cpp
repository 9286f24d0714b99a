// Loading a large scene file (about 300 nodes, 40 animations, 1500 key frames) and one
// frame of its timeline. The file is written into a temporary folder on start.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/scenefile/scenefile.h"
#include "engine/texture.h"
#include "engine/timeline.h"
#include "engine/trace.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

constexpr int kGroups = 20, kPerGroup = 14; // 1 + 20 x (1 + 14) = 301 nodes
constexpr int kAnimations = 40, kFramesPerAnimation = 60;
constexpr int kKeysPerTrack = 5; // 300 tracks x 5 = 1500 key frames
constexpr int kPictures = 10;

std::string nodeName(int g, int i) { return "item" + std::to_string(g * kPerGroup + i + 1); }

Json bigScene() {
    Json groups = Json::array();
    Json tracks = Json::array();
    const char* properties[] = {"position", "scale", "rotation", "opacity"};
    const char* eases[] = {"linear", "cubicInOut", "sineInOut", "backInOut", "bounceInOut"};
    int track = 0;
    for (int g = 0; g < kGroups; ++g) {
        Json children = Json::array();
        for (int i = 0; i < kPerGroup; ++i) {
            children.push_back({{"type", "sprite"},
                                {"name", nodeName(g, i)},
                                {"picture", "pics/" + std::to_string((g + i) % kPictures) + ".png"},
                                {"position", {i * 60, g * 30}},
                                {"tag", g * 100 + i},
                                {"z", i % 3}});
        }
        groups.push_back({{"name", "group" + std::to_string(g)}, {"position", {0, g * 30}}, {"children", children}});
        for (int i = 0; i < kPerGroup + 1; ++i) {
            const std::string path = "group" + std::to_string(g) + (i < kPerGroup ? "/" + nodeName(g, i) : "");
            const int anim = track % kAnimations;
            const char* property = properties[track % 4];
            Json keys = Json::array();
            for (int k = 0; k < kKeysPerTrack; ++k) {
                int frame = anim * kFramesPerAnimation + k * kFramesPerAnimation / (kKeysPerTrack - 1);
                Json value;
                if (property == std::string("position")) value = {k * 10, k * 5};
                else if (property == std::string("scale")) value = {1 + 0.1 * k, 1 - 0.05 * k};
                else if (property == std::string("rotation")) value = k * 15;
                else value = 255 - k * 40;
                keys.push_back({{"frame", frame}, {"value", value}, {"ease", eases[(track + k) % 5]}});
            }
            tracks.push_back({{"node", path}, {"property", property}, {"keys", keys}});
            ++track;
        }
    }
    Json animations = Json::array();
    for (int a = 0; a < kAnimations; ++a)
        animations.push_back({{"name", "anim" + std::to_string(a)},
                              {"start", a * kFramesPerAnimation},
                              {"end", (a + 1) * kFramesPerAnimation}});
    return {{"version", 1},
            {"root", {{"name", "Big"}, {"size", {960, 640}}, {"children", groups}}},
            {"timeline", {{"fps", 60}, {"animations", animations}, {"tracks", tracks}}}};
}

// A temporary asset root with the big file and its pictures, in use while it lives.
class BigSceneFolder {
public:
    BigSceneFolder() {
        std::string pattern = (fs::temp_directory_path() / "gb_bench_scene_XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        fs::create_directories(dir_ / "pics");
        for (int i = 0; i < kPictures; ++i) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
            IMG_SavePNG(s, (dir_ / "pics" / (std::to_string(i) + ".png")).c_str());
            SDL_FreeSurface(s);
        }
        std::string text = bigScene().dump();
        bytes_ = text.size();
        std::ofstream(dir_ / "Big.csb", std::ios::binary) << text;
        files_.setRoot(dir_.string());
        setFiles(&files_);
        setDirector(&director_);
        clearSceneFileCache();
    }
    ~BigSceneFolder() {
        clearSceneFileCache();
        textures().removeAll();
        setDirector(nullptr);
        setFiles(nullptr);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    size_t bytes() const { return bytes_; }

private:
    fs::path dir_;
    Files files_;
    Director director_;
    size_t bytes_ = 0;
};

// Reading and parsing the file as well as making the tree: the first load of a file.
void BM_LoadBigSceneFirstTime(benchmark::State& state) {
    BigSceneFolder folder;
    loadSceneTree("Big.csb"); // pictures into the texture cache, as the scene's other files would
    for (auto _ : state) {
        clearSceneFileCache();
        NodePtr root = loadSceneTree("Big.csb");
        TimelinePtr timeline = loadTimeline("Big.csb");
        benchmark::DoNotOptimize(root.get());
        benchmark::DoNotOptimize(timeline.get());
    }
    state.counters["file_kB"] = double(folder.bytes()) / 1024;
}
BENCHMARK(BM_LoadBigSceneFirstTime)->Unit(benchmark::kMillisecond);

// A file read before: only the tree is made.
void BM_LoadBigSceneAgain(benchmark::State& state) {
    BigSceneFolder folder;
    loadSceneTree("Big.csb");
    for (auto _ : state) {
        NodePtr root = loadSceneTree("Big.csb");
        TimelinePtr timeline = loadTimeline("Big.csb");
        benchmark::DoNotOptimize(root.get());
        benchmark::DoNotOptimize(timeline.get());
    }
}
BENCHMARK(BM_LoadBigSceneAgain)->Unit(benchmark::kMillisecond);

// One game frame (1/30 s) of a looped animation of the big timeline.
void BM_BigTimelineOneFrame(benchmark::State& state) {
    BigSceneFolder folder;
    NodePtr root = loadSceneTree("Big.csb");
    TimelinePtr timeline = loadTimeline("Big.csb");
    root->runAction(timeline);
    timeline->play("anim7", true);
    director().tick(); // a play moves from the frame after the one it was asked in
    for (auto _ : state) timeline->step(1.0f / 30);
    state.counters["frame"] = timeline->currentFrame();
}
BENCHMARK(BM_BigTimelineOneFrame)->Unit(benchmark::kMicrosecond);

// Showing a frame: every one of the 300 tracks is set.
void BM_BigTimelineShowFrame(benchmark::State& state) {
    BigSceneFolder folder;
    NodePtr root = loadSceneTree("Big.csb");
    TimelinePtr timeline = loadTimeline("Big.csb");
    root->runAction(timeline);
    int frame = 0;
    for (auto _ : state) {
        timeline->gotoFrameAndPause(frame);
        frame = (frame + 37) % (kAnimations * kFramesPerAnimation);
    }
}
BENCHMARK(BM_BigTimelineShowFrame)->Unit(benchmark::kMicrosecond);

} // namespace
