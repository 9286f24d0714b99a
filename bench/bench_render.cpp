// One heavy frame drawn off-screen: a full-screen background and 150 sprites of about
// 100 x 100 pixels, a third of them turned, a sixth faded. Drawn once through our renderer
// (scene graph, drawing order, transforms, the choice of SDL call per picture) and once
// as plain SDL calls on a software renderer of its own: the very calls our renderer made
// for that frame (rectangle copies, turned copies, and triangles where the design space
// is stretched unevenly and turned pictures come out skewed), made straight from a list.
// Before either is timed, the two frames are compared pixel for pixel; a difference
// stops the benchmark. The ratio of the two times is what the scene graph costs.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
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

using Draw = SdlRenderer::PictureDraw;

// Both sides of one frame size, set up and compared.
class Frame {
public:
    Frame(int width, int height) : target_(width, height) {
        setDirector(&director_);
        background_ = std::make_shared<Texture>(makePicture(960, 640, 7, true), "bench:background");
        for (int i = 0; i < kPictures; ++i)
            sprites_.push_back(std::make_shared<Texture>(makePicture(96 + i, 104 - i, i, false), "bench:sprite"));
        auto scene = Scene::create();
        director_.runWithScene(scene);
        auto bg = Sprite::create(background_);
        bg->setPosition(480, 320);
        scene->addChild(bg, -1);
        for (const Placement& p : placements()) {
            auto s = Sprite::create(sprites_[size_t(p.picture)]);
            s->setPosition(p.x, p.y);
            s->setRotation(p.angle);
            s->setOpacity(p.opacity);
            scene->addChild(s);
        }
        // The calls our renderer makes for this frame.
        target_.renderer()->recordPictureDraws(&draws_);
        target_.drawFrame(director_);
        target_.renderer()->recordPictureDraws(nullptr);

        plain_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        plainRenderer_ = SDL_CreateSoftwareRenderer(plain_);
        for (const TexturePtr& t : sprites_) upload(*t);
        upload(*background_);
        drawPlain();
    }

    ~Frame() {
        SDL_DestroyRenderer(plainRenderer_);  // and its textures
        SDL_FreeSurface(plain_);
        director_.end();
        setDirector(nullptr);
    }

    // Empty when the frames are the same, else what differs.
    std::string difference() const {
        const SDL_Surface* ours = target_.surface();
        size_t differing = 0;
        for (int y = 0; y < ours->h; ++y) {
            auto* a = static_cast<const uint32_t*>(ours->pixels) + size_t(y) * size_t(ours->pitch) / 4;
            auto* b = static_cast<const uint32_t*>(plain_->pixels) + size_t(y) * size_t(plain_->pitch) / 4;
            for (int x = 0; x < ours->w; ++x) differing += (a[x] & 0xffffff) != (b[x] & 0xffffff);
        }
        return differing ? std::to_string(differing) + " pixels differ between the two frames" : std::string();
    }

    void drawEngine() { target_.drawFrame(director_); }

    void drawPlain() {
        SDL_SetRenderDrawColor(plainRenderer_, 0, 0, 0, 255);
        SDL_RenderClear(plainRenderer_);
        for (const Draw& d : draws_) {
            SDL_Texture* tex = textures_[d.picture];
            switch (d.how) {
            case Draw::How::Copy:
            case Draw::How::TurnedCopy:
                SDL_SetTextureColorMod(tex, d.color.r, d.color.g, d.color.b);
                SDL_SetTextureAlphaMod(tex, d.color.a);
                if (d.how == Draw::How::Copy) SDL_RenderCopyEx(plainRenderer_, tex, &d.src, &d.dst, 0, nullptr, d.flip);
                else SDL_RenderCopyExF(plainRenderer_, tex, &d.src, &d.turnedDst, d.angle, nullptr, d.flip);
                SDL_SetTextureColorMod(tex, 255, 255, 255);
                SDL_SetTextureAlphaMod(tex, 255);
                break;
            case Draw::How::Triangles:
                SDL_RenderGeometry(plainRenderer_, tex, d.triangles.data(), int(d.triangles.size()), nullptr, 0);
                break;
            }
        }
        SDL_RenderFlush(plainRenderer_);
    }

    void count(benchmark::State& state) const {
        auto of = [&](Draw::How how) {
            return double(std::count_if(draws_.begin(), draws_.end(), [&](const Draw& d) { return d.how == how; }));
        };
        state.counters["copies"] = of(Draw::How::Copy);
        state.counters["turned"] = of(Draw::How::TurnedCopy);
        state.counters["triangles"] = of(Draw::How::Triangles);
    }

private:
    void upload(const Texture& t) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(t.surface(), SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_Texture* tex = SDL_CreateTextureFromSurface(plainRenderer_, converted);
        SDL_FreeSurface(converted);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
        textures_[&t] = tex;
    }

    Director director_;
    OffscreenTarget target_;
    TexturePtr background_;
    std::vector<TexturePtr> sprites_;
    std::vector<Draw> draws_;
    SDL_Surface* plain_ = nullptr;
    SDL_Renderer* plainRenderer_ = nullptr;
    std::map<const Texture*, SDL_Texture*> textures_;
};

void BM_RenderFrameEngine(benchmark::State& state) {
    Frame frame(int(state.range(0)), int(state.range(1)));
    if (std::string why = frame.difference(); !why.empty()) return state.SkipWithError(why.c_str());
    for (auto _ : state) frame.drawEngine();
    frame.count(state);
}
BENCHMARK(BM_RenderFrameEngine)->Args({960, 640})->Args({1280, 720})->Unit(benchmark::kMillisecond);

void BM_RenderFramePlainSdl(benchmark::State& state) {
    Frame frame(int(state.range(0)), int(state.range(1)));
    if (std::string why = frame.difference(); !why.empty()) return state.SkipWithError(why.c_str());
    for (auto _ : state) frame.drawPlain();
    frame.count(state);
}
BENCHMARK(BM_RenderFramePlainSdl)->Args({960, 640})->Args({1280, 720})->Unit(benchmark::kMillisecond);

} // namespace
