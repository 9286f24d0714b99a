// The OpenGL ES 2 renderer, on this machine through Mesa (llvmpipe: the GPU is the CPU).
//
//   BothRenderers/WxH    one heavy frame (a full-screen background and 150 sprites of about
//                        100 x 100 pixels, a third of them turned, a sixth faded), drawn in
//                        each iteration by SDL's software renderer and by the GLES renderer,
//                        each on its own copy of the same pictures. `software_ms`, `gles_ms`:
//                        a frame each (GLES until glFinish returns); `ratio`: software_ms over
//                        gles_ms. Before timing, the two frames are compared; a frame that
//                        differs on average by more than 2 levels a channel stops it.
//   BusiestFrame/LevelN  story/levelN.script played from --start N, every frame drawn by the
//                        GLES renderer and timed to glFinish. The busiest frame is the one
//                        with the most vertices among those that upload no picture:
//                        `busiest_ms` its time (the least of ten draws of it), `at_s` its
//                        game time, `draw_calls` and `vertices` its work. `slowest_ms` is the
//                        slowest such frame as timed once (the machine's noise included),
//                        `upload_ms` the slowest that uploads pictures (a new scene, a grid's
//                        page, the popup), `mean_ms` the mean of all frames.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/render/gles_target.h"
#include "engine/render/offscreen_target.h"
#include "engine/sprite.h"
#include "host/player.h"
#include "host/script.h"
#include "host/session.h"

namespace fs = std::filesystem;
using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// An opaque gradient for the background, round soft-edged pictures for the sprites: blending
// where the edges are partly transparent, as in real art.
TexturePtr picture(int w, int h, int seed, bool opaque) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch);
        for (int x = 0; x < w; ++x) {
            float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
            float edge = std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) * 4.0f, 0.0f, 1.0f);
            uint32_t a = opaque ? 255 : uint32_t(edge * 255);
            uint32_t r = uint32_t(x * 255 / w + seed * 40) % 256, g = uint32_t(y * 255 / h + seed * 70) % 256;
            row[x] = a << 24 | r << 16 | g << 8 | uint32_t(seed * 90 % 256);
        }
    }
    return std::make_shared<Texture>(s, "bench:picture");
}

// The heavy frame as a tree, on pictures of its own.
NodePtr heavyFrame() {
    auto root = Node::create();
    auto background = Sprite::create(picture(960, 640, 7, true));
    background->setPosition(480, 320);
    root->addChild(background, -1);
    std::vector<TexturePtr> sprites;
    for (int i = 0; i < 10; ++i) sprites.push_back(picture(96 + i, 104 - i, i, false));
    for (int i = 0; i < 150; ++i) {
        auto s = Sprite::create(sprites[size_t(i % 10)]);
        s->setPosition(float(40 + (i * 97) % 880), float(40 + (i * 61) % 560));
        if (i % 3 == 0) s->setRotation(float((i * 37) % 360));
        if (i % 6 == 1) s->setOpacity(128);
        root->addChild(s);
    }
    return root;
}

// The mean difference of all channels of the two frames (software ARGB8888, GL RGB24).
double meanDifference(const SDL_Surface* software, const SDL_Surface* gles) {
    double total = 0;
    for (int y = 0; y < software->h; ++y) {
        auto* a = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(software->pixels) + size_t(y) * software->pitch);
        auto* b = static_cast<const uint8_t*>(gles->pixels) + size_t(y) * gles->pitch;
        for (int x = 0; x < software->w; ++x, b += 3)
            total += std::abs(int(a[x] >> 16 & 0xff) - b[0]) + std::abs(int(a[x] >> 8 & 0xff) - b[1]) +
                     std::abs(int(a[x] & 0xff) - b[2]);
    }
    return total / (double(software->w) * software->h * 3);
}

void bothRenderers(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    Director director;
    setDirector(&director);
    OffscreenTarget software(w, h);
    GlesTarget gles(w, h);
    if (!software.ok() || !gles.ok()) {
        setDirector(nullptr);
        return state.SkipWithError(("no renderer: " + gles.error()).c_str());
    }
    // One tree each: a picture keeps one renderer's upload at a time.
    NodePtr forSoftware = heavyFrame(), forGles = heavyFrame();
    auto drawSoftware = [&] {
        software.renderer()->drawTree(forSoftware.get());
        SDL_RenderFlush(software.renderer()->sdl());
    };
    auto drawGles = [&] {
        gles.makeCurrent();
        gles.renderer()->drawTree(forGles.get());
        glFinish();
    };
    drawSoftware();
    gles.drawTree(forGles.get());  // uploads the pictures and reads the frame back
    double difference = meanDifference(software.surface(), gles.surface());
    if (difference > 2) {
        setDirector(nullptr);
        return state.SkipWithError(("the two frames differ by " + std::to_string(difference)).c_str());
    }
    double softwareMs = 0, glesMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        drawSoftware();
        softwareMs += millisSince(start);
        start = Clock::now();
        drawGles();
        glesMs += millisSince(start);
    }
    double n = double(state.iterations());
    state.counters["software_ms"] = softwareMs / n;
    state.counters["gles_ms"] = glesMs / n;
    state.counters["ratio"] = softwareMs / glesMs;
    state.counters["draw_calls"] = double(gles.renderer()->drawCalls());
    state.counters["mean_difference"] = difference;
    setDirector(nullptr);
}
BENCHMARK(bothRenderers)->Name("BothRenderers")->Args({960, 640})->Args({1280, 720})->Unit(benchmark::kMillisecond);

// Plays a script and draws every frame with the GLES renderer, timing each draw.
class DrawingHost final : public host::PlayerHost {
public:
    DrawingHost(host::Session& session, GlesTarget& target) : session_(session), target_(target) {}

    void frame() override {
        session_.frame();
        GlesRenderer& renderer = *target_.renderer();
        uint64_t uploadsBefore = renderer.uploads();
        double ms = draw();
        ++frames;
        total += ms;
        if (renderer.uploads() != uploadsBefore) {
            upload = std::max(upload, ms);
            return;
        }
        slowest = std::max(slowest, ms);
        // The frame with the most to draw, timed again until the machine's noise is out of it.
        if (renderer.vertices() > vertices) {
            vertices = renderer.vertices();
            drawCalls = renderer.drawCalls();
            busiestAt = session_.director().time();
            busiest = ms;
            for (int i = 0; i < 9; ++i) busiest = std::min(busiest, draw());
        }
    }
    bool endRequested() override { return session_.endRequested(); }
    void callShell(const std::string& text) override { session_.shell().callNative(text); }
    bool capture(const std::string&) override { return true; }

    double busiest = 0, busiestAt = 0, slowest = 0, upload = 0, total = 0;
    size_t drawCalls = 0, vertices = 0, frames = 0;

private:
    // Draws the frame as it stands and waits for GL to finish it; milliseconds.
    double draw() {
        auto start = Clock::now();
        target_.makeCurrent();
        target_.renderer()->drawFrame(session_.director());
        glFinish();
        return millisSince(start);
    }

    host::Session& session_;
    GlesTarget& target_;
};

void busiestFrame(benchmark::State& state, int level) {
    host::ParsedScript parsed =
        host::loadScript((fs::path(GB_STORY_DIR) / ("level" + std::to_string(level) + ".script")).string());
    if (!parsed.ok()) return state.SkipWithError(parsed.error.c_str());
    fs::path data = fs::temp_directory_path() / ("gb-bench-gles-" + std::to_string(::getpid()));
    for (auto _ : state) {
        fs::remove_all(data);
        host::Options o;
        o.headless = true;
        o.seed = 1;
        o.startLevel = level;
        o.data = data.string();
        SilentAudio audio;
        setAudio(&audio);
        host::Session session(o);
        std::string error;
        if (!session.prepare(error)) return state.SkipWithError(error.c_str());
        GlesTarget target(960, 640);
        if (!target.ok()) return state.SkipWithError(target.error().c_str());
        session.start();
        DrawingHost drawing(session, target);
        host::ScriptPlayer player(parsed.script, drawing);
        host::PlayResult result = player.run();
        session.finish(result.status);
        setAudio(nullptr);
        if (result.status != 0) return state.SkipWithError(result.error.c_str());
        state.counters["busiest_ms"] = drawing.busiest;
        state.counters["at_s"] = drawing.busiestAt;
        state.counters["draw_calls"] = double(drawing.drawCalls);
        state.counters["vertices"] = double(drawing.vertices);
        state.counters["slowest_ms"] = drawing.slowest;
        state.counters["upload_ms"] = drawing.upload;
        state.counters["frames"] = double(drawing.frames);
        state.counters["mean_ms"] = drawing.frames ? drawing.total / double(drawing.frames) : 0;
    }
    fs::remove_all(data);
}

const bool registered = [] {
    for (int level = 1; level <= 10; ++level)
        benchmark::RegisterBenchmark(("BusiestFrame/Level" + std::to_string(level)).c_str(), busiestFrame, level)
            ->Unit(benchmark::kSecond)->Iterations(1);
    return true;
}();

} // namespace
