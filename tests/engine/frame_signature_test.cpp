// A screen drawn again only where the frame's signature says it changed is, pixel for
// pixel, the screen drawn whole; and a still screen asks for nothing to be drawn.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <memory>

#include "engine/render/frame_signature.h"
#include "engine/render/offscreen_target.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "support/stage.h"

using namespace engine;

namespace {

constexpr int kW = 240, kH = 160;

TexturePtr solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kPictureFormat);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, a));
    return std::make_shared<Texture>(s, "test:solid");
}

struct Scenery {
    SpritePtr back, left, middle, right;
};

// A full-screen background and three overlapping, half-transparent pictures over it.
Scenery build(Scene& scene) {
    Scenery s;
    // The background fills the stage: 96 by 64 scaled by 10 is 960 by 640, centred on (480, 320).
    // On the 240 by 160 screen four stage units make one pixel.
    s.back = Sprite::create(solid(96, 64, 40, 60, 200));
    s.back->setPosition(480, 320);
    s.back->setScale(10);
    s.left = Sprite::create(solid(200, 200, 250, 20, 20, 180));
    s.left->setPosition(300, 300);
    // With centred anchors the left picture covers x 200 to 400 and this one 320 to 520, so where
    // they meet a change to either shows in the mix. The right one is opaque and stands apart at
    // 700 to 820.
    s.middle = Sprite::create(solid(200, 200, 20, 250, 20, 160));
    s.middle->setPosition(420, 330);
    s.right = Sprite::create(solid(120, 240, 250, 250, 20));
    s.right->setPosition(760, 200);
    for (auto* sprite : {&s.back, &s.left, &s.middle, &s.right}) scene.addChild(*sprite);
    return s;
}

long areaOf(const std::vector<SDL_Rect>& areas) {
    // Areas that overlap are counted twice, so the sum is never less than what they cover
    // together.
    long sum = 0;
    for (const SDL_Rect& r : areas) sum += long(r.w) * r.h;
    return sum;
}

// Something to draw on: SDL's software renderer on a surface (the headless host), or an
// accelerated renderer drawing into a target texture (the window host), through SDL's
// off-screen video driver; null when there is none.
class Screen {
public:
    // An early return on the accelerated path leaves renderer_ null, which the caller must check
    // before drawing.
    explicit Screen(bool accelerated) {
        if (!accelerated) {
            offscreen_ = std::make_unique<OffscreenTarget>(kW, kH);
            renderer_ = offscreen_->renderer();
            return;
        }
        // Set ahead of the init below, because SDL picks its video driver there; a video system
        // already running keeps its own.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        window_ = SDL_CreateWindow("frame signature test", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
        sdl_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
        SDL_RendererInfo info;
        // A renderer marked as software is turned down, since it would only repeat the other
        // backend's test under the wrong name.
        if (!sdl_ || SDL_GetRendererInfo(sdl_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE)) return;
        target_ = SDL_CreateTexture(sdl_, kPictureFormat, SDL_TEXTUREACCESS_TARGET, kW, kH);
        if (!target_) return;
        // The texture keeps its picture from one draw to the next, which drawing single areas over
        // an earlier frame depends on. A window's back buffer gives no such promise once it has
        // been presented.
        SDL_SetRenderTarget(sdl_, target_);
        own_ = std::make_unique<SdlRenderer>(sdl_);
        renderer_ = own_.get();
    }
    ~Screen() {
        if (frame_) SDL_FreeSurface(frame_);
        // The wrapper goes before the texture it has been drawing into.
        own_.reset();
        if (target_) SDL_DestroyTexture(target_);
        // The GL renderer and its window stay: the driver cannot be unloaded cleanly.
    }
    SdlRenderer* renderer() const { return renderer_; }
    // What is drawn now.
    SDL_Surface* read() {
        // The surface stays owned by Screen and is freed by the next read(), so a frame that is to
        // be kept must be copied.
        if (frame_) SDL_FreeSurface(frame_);
        frame_ = renderer_->readPixels();
        return frame_;
    }

private:
    std::unique_ptr<OffscreenTarget> offscreen_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Texture* target_ = nullptr;
    std::unique_ptr<SdlRenderer> own_;
    // Points to the renderer of offscreen_ or to own_, whichever was made; it owns nothing itself.
    SdlRenderer* renderer_ = nullptr;
    SDL_Surface* frame_ = nullptr;
};

bool sameFrames(SDL_Surface* a, SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h) return false;
    // Rows are found through each surface's own pitch, as the padding at their ends may differ and
    // is no part of the picture.
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<uint8_t*>(a->pixels) + y * a->pitch, static_cast<uint8_t*>(b->pixels) + y * b->pitch,
                        size_t(a->w) * 3) != 0)
            return false;
    return true;
}

struct FrameSignatureTest : testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Backends, FrameSignatureTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Accelerated" : "Software"; });

TEST_P(FrameSignatureTest, DrawingOnlyTheChangedAreasGivesTheWholeFrame) {
    struct Case {
        const char* label;
        std::function<void(Scene&, Scenery&)> change;
        bool local;  // the areas cover less than the whole screen
    };
    const Case cases[] = {
        {"a picture moves", [](Scene&, Scenery& s) { s.left->setPosition(330, 280); }, true},
        {"one under another fades", [](Scene&, Scenery& s) { s.left->setOpacity(90); }, true},
        {"one turns", [](Scene&, Scenery& s) { s.middle->setRotation(30); }, true},
        {"one is hidden", [](Scene&, Scenery& s) { s.right->setVisible(false); }, true},
        {"one more comes, and one goes",
         [](Scene& scene, Scenery& s) {
             auto extra = Sprite::create(solid(40, 40, 255, 255, 255));
             extra->setPosition(360, 320);
             scene.addChild(extra);
             s.middle->removeFromParent();
         },
         true},
        {"two far apart change",
         [](Scene&, Scenery& s) {
             s.left->setColor({120, 120, 255});
             s.right->setPosition(780, 220);
         },
         true},
        {"two swap places in the order", [](Scene&, Scenery& s) { s.left->setLocalZ(5); }, true},
        {"the background changes", [](Scene&, Scenery& s) { s.back->setColor({200, 100, 100}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::Stage stage;
        Scenery scenery = build(*stage.scene);
        Screen screen(GetParam());
        if (!screen.renderer()) GTEST_SKIP() << "no renderer of this kind here";
        // The whole frame comes first: the areas drawn later cover only what changed, so the rest
        // must already be on the screen.
        screen.renderer()->drawFrame(stage.director);
        FrameSignature shown, coming;
        shown.record(stage.director, kW, kH);

        c.change(*stage.scene, scenery);
        // No frame is run between the two records, so the case's change is all that sets them
        // apart. The newer signature is asked, with the older one as argument.
        coming.record(stage.director, kW, kH);
        const std::vector<SDL_Rect> areas = coming.changedAreas(shown);
        ASSERT_FALSE(areas.empty());
        EXPECT_LE(areas.size(), FrameSignature::kMaxAreas);
        if (c.local) {
            // Half of the screen is 19200 pixels. Without this bound, an answer that named the
            // whole screen would pass the pixel comparison too.
            EXPECT_LT(areaOf(areas), long(kW) * kH / 2);
        }
        for (const SDL_Rect& area : areas) screen.renderer()->drawFrame(stage.director, &area);
        SDL_Surface* partial = SDL_DuplicateSurface(screen.read());
        // The same scene drawn whole by the same renderer is the reference, so differences between
        // backends play no part.
        screen.renderer()->drawFrame(stage.director);
        EXPECT_TRUE(sameFrames(partial, screen.read()));
        SDL_FreeSurface(partial);
    }
}

TEST(FrameSignature, AStillScreenOrAnEqualOneAsksForNothing) {
    test::Stage stage;
    Scenery scenery = build(*stage.scene);
    FrameSignature a, b;
    a.record(stage.director, kW, kH);
    // Frames pass but nothing in the scene changes, so the signature must not depend on the frame
    // count or the clock.
    stage.frames(3);
    b.record(stage.director, kW, kH);
    EXPECT_EQ(a.value(), b.value());
    EXPECT_TRUE(b.changedAreas(a).empty());

    // Another picture of the same colour is still another picture.
    scenery.right->setTexture(solid(120, 240, 250, 250, 20));
    b.record(stage.director, kW, kH);
    EXPECT_NE(a.value(), b.value());
    EXPECT_FALSE(b.changedAreas(a).empty());
}

TEST(FrameSignature, AnotherSizeRedrawsTheWholeScreen) {
    test::Stage stage;
    build(*stage.scene);
    FrameSignature a, b;
    // The same scene is recorded at 240 by 160 and at 480 by 320. Areas of one size mean nothing
    // on the other, so the answer must be a single area of the full new size.
    a.record(stage.director, kW, kH);
    b.record(stage.director, kW * 2, kH * 2);
    const std::vector<SDL_Rect> areas = b.changedAreas(a);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].w, kW * 2);
    EXPECT_EQ(areas[0].h, kH * 2);
}

} // namespace
