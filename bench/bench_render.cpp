// One heavy frame drawn off-screen at 960 x 640: a full-screen background and 150 sprites
// of about 100 x 100 pixels, a third of them turned or faded. Drawn once through our
// renderer (scene graph, drawing order, textured triangles) and once with plain SDL calls
// (SDL_RenderCopyEx) on the same software renderer, for comparison in the same run.
// A second size, 1280 x 720, stretches the design unevenly: turned sprites are then skewed
// and only triangles draw them exactly (the plain SDL figure there draws them unskewed,
// so it is a reference, not the same picture).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/director.h"
#include "engine/render/offscreen_target.h"
#include "engine/sprite.h"

using namespace engine;

namespace {

constexpr int kSprites = 150;
constexpr int kPictures = 10;

// A background with a gradient, and round, soft-edged sprite pictures: blending where the
// edges are partly transparent, as in real art.
SDL_Surface* makePicture(int w, int h, int seed, bool opaque) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px + y * s->pitch + x * 4;
            p[0] = uint8_t((x * 255 / w + seed * 40) % 256);
            p[1] = uint8_t((y * 255 / h + seed * 70) % 256);
            p[2] = uint8_t((seed * 90) % 256);
            float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
            float d = std::sqrt(dx * dx + dy * dy);
            p[3] = opaque ? 255 : uint8_t(std::clamp((1.0f - d) * 4.0f, 0.0f, 1.0f) * 255);
        }
    }
    return s;
}

struct Placement {
    float x, y, angle;
    uint8_t opacity;
    int picture;
};

std::vector<Placement> placements() {
    std::vector<Placement> out;
    for (int i = 0; i < kSprites; ++i) {
        Placement p{float(40 + (i * 97) % 880), float(40 + (i * 61) % 560), 0, 255, i % kPictures};
        if (i % 3 == 0) p.angle = float((i * 37) % 360);
        if (i % 6 == 1) p.opacity = 128;
        out.push_back(p);
    }
    return out;
}

struct Pictures {
    TexturePtr background;
    std::vector<TexturePtr> sprites;
    Pictures() {
        background = std::make_shared<Texture>(makePicture(960, 640, 7, true), "bench:background");
        for (int i = 0; i < kPictures; ++i)
            sprites.push_back(std::make_shared<Texture>(makePicture(96 + i, 104 - i, i, false), "bench:sprite"));
    }
};

void BM_RenderFrameEngine(benchmark::State& state) {
    Pictures pictures;
    Director director;
    setDirector(&director);
    auto scene = Scene::create();
    director.runWithScene(scene);
    auto bg = Sprite::create(pictures.background);
    bg->setPosition(480, 320);
    scene->addChild(bg, -1);
    for (const Placement& p : placements()) {
        auto s = Sprite::create(pictures.sprites[size_t(p.picture)]);
        s->setPosition(p.x, p.y);
        s->setRotation(p.angle);
        s->setOpacity(p.opacity);
        scene->addChild(s);
    }
    OffscreenTarget target(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) target.drawFrame(director);
    state.counters["uploads"] = double(target.renderer()->uploadedCount());
    director.end();
    setDirector(nullptr);
}
BENCHMARK(BM_RenderFrameEngine)->Args({960, 640})->Args({1280, 720})->Unit(benchmark::kMillisecond);

void BM_RenderFramePlainSdl(benchmark::State& state) {
    Pictures pictures;
    const int width = int(state.range(0)), height = int(state.range(1));
    const float kx = float(width) / 960, ky = float(height) / 640;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    auto upload = [&](const TexturePtr& t) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(t->surface(), SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_Texture* tex = SDL_CreateTextureFromSurface(r, converted);
        SDL_FreeSurface(converted);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        return tex;
    };
    SDL_Texture* bg = upload(pictures.background);
    std::vector<SDL_Texture*> sprites;
    for (auto& t : pictures.sprites) sprites.push_back(upload(t));
    std::vector<Placement> places = placements();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderCopy(r, bg, nullptr, nullptr);
        for (const Placement& p : places) {
            SDL_Texture* tex = sprites[size_t(p.picture)];
            int w = 0, h = 0;
            SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
            SDL_FRect dst{(p.x - float(w) / 2) * kx, (640 - p.y - float(h) / 2) * ky, float(w) * kx, float(h) * ky};
            SDL_SetTextureAlphaMod(tex, p.opacity);
            SDL_RenderCopyExF(r, tex, nullptr, &dst, p.angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(r);
    }
    SDL_DestroyRenderer(r); // destroys the textures too
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_RenderFramePlainSdl)->Args({960, 640})->Args({1280, 720})->Unit(benchmark::kMillisecond);

} // namespace
