// Frames checked pixel by pixel: where pictures land, how they are tinted and faded, in
// which order they are drawn, and how the design space fills other screens. Each case runs
// on SDL's software renderer (the headless host), on an accelerated one in a hidden window
// (the window host), which take different paths through the renderer, and on the OpenGL
// ES 2 renderer (the phone) in an EGL pbuffer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <map>
#include <memory>

#include "engine/render/gles_target.h"
#include "engine/render/offscreen_target.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "support/stage.h"

using namespace engine;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF,
                   kGrey = 0x808080;

// A picture of four solid quadrants, as it would be read from a PNG (top row first).
TexturePtr quadrants(int w, int h, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    auto fill = [&](int x, int y, uint32_t rgb) {
        SDL_Rect r{x, y, w / 2, h / 2};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255));
    };
    fill(0, 0, topLeft);
    fill(w / 2, 0, topRight);
    fill(0, h / 2, bottomLeft);
    fill(w / 2, h / 2, bottomRight);
    return std::make_shared<Texture>(s, "test:quadrants");
}

TexturePtr solid(int w, int h, uint32_t rgb) { return quadrants(w, h, rgb, rgb, rgb, rgb); }

// Fills its content rectangle with its colour.
class Fill : public Node {
public:
    static std::shared_ptr<Fill> create(Size size, Color3 color) {
        auto f = std::make_shared<Fill>();
        f->setContentSize(size);
        f->setColor(color);
        return f;
    }
    void draw(Renderer& r, const DrawState& s) override { r.fillRect({0, 0, contentSize().width, contentSize().height}, s); }
};

// Draws the triangles it is given.
class Mesh : public Node {
public:
    std::vector<Vertex> vertices;
    TexturePtr texture;
    BlendMode blend = BlendMode::Alpha;
    void draw(Renderer& r, const DrawState& s) override {
        r.drawTriangles(texture.get(), vertices.data(), vertices.size(), s, blend);
    }
};

std::string hex(uint32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", c);
    return text;
}

// Channels within `tolerance` of each other: the software rasteriser rounds its blends.
testing::AssertionResult near(uint32_t got, uint32_t want, int tolerance = 3) {
    for (int shift : {16, 8, 0}) {
        int a = int(got >> shift & 0xFF), b = int(want >> shift & 0xFF);
        if (std::abs(a - b) > tolerance) return testing::AssertionFailure() << hex(got) << " is not " << hex(want);
    }
    return testing::AssertionSuccess();
}

enum class Backend { Software, Accelerated, Gles };

// An accelerated renderer on a hidden window of SDL's off-screen video driver (OpenGL
// through EGL), one per size, kept for the whole run: the GL driver cannot be unloaded
// cleanly, so it is loaded once and left in place. Null when there is none.
SDL_Renderer* acceleratedRenderer(int w, int h) {
    static std::map<std::pair<int, int>, SDL_Renderer*> renderers;
    auto [it, fresh] = renderers.try_emplace({w, h}, nullptr);
    if (!fresh) return it->second;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    SDL_Window* window = SDL_CreateWindow("render test", 0, 0, w, h, SDL_WINDOW_HIDDEN);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info;
    if (r && SDL_GetRendererInfo(r, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE)) it->second = r;
    return it->second;
}

// Something to draw on: an off-screen target, or an accelerated renderer. Pixels are read
// back after drawing, as the window host reads them for a capture.
class Canvas {
public:
    Canvas(Backend backend, int w, int h) : w_(w), h_(h) {
        if (backend == Backend::Software) {
            offscreen_ = std::make_unique<OffscreenTarget>(w, h);
            renderer_ = offscreen_->renderer();
        } else if (backend == Backend::Gles) {
            gles_ = std::make_unique<GlesTarget>(w, h);
            if (gles_->ok()) renderer_ = gles_->renderer();
        } else if (SDL_Renderer* r = acceleratedRenderer(w, h)) {
            own_ = std::make_unique<SdlRenderer>(r);
            renderer_ = own_.get();
        }
    }
    ~Canvas() {
        if (frame_) SDL_FreeSurface(frame_);
    }
    Renderer* renderer() const { return renderer_; }
    int width() const { return w_; }
    int height() const { return h_; }

    void draw(const Director& d) {
        if (frame_) SDL_FreeSurface(frame_);
        if (gles_) {
            gles_->drawFrame(d);
            frame_ = gles_->surface() ? SDL_DuplicateSurface(gles_->surface()) : nullptr;
        } else {
            static_cast<SdlRenderer*>(renderer_)->drawFrame(d);
            frame_ = static_cast<SdlRenderer*>(renderer_)->readPixels();
        }
        ASSERT_NE(frame_, nullptr);
        ASSERT_EQ(frame_->w, w_);
        ASSERT_EQ(frame_->h, h_);
    }
    // 0xRRGGBB of the last frame drawn; (x, y) from the top left.
    uint32_t pixel(int x, int y) const {
        if (!frame_ || x < 0 || y < 0 || x >= w_ || y >= h_) return 0xDEAD;
        auto* p = static_cast<const uint8_t*>(frame_->pixels) + y * frame_->pitch + x * 3;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    // The pixel that shows the design point (x, y).
    uint32_t at(float x, float y) const {
        return pixel(int(x * float(w_) / kDesignWidth), int(float(h_) - y * float(h_) / kDesignHeight));
    }

private:
    int w_, h_;
    std::unique_ptr<OffscreenTarget> offscreen_;
    std::unique_ptr<SdlRenderer> own_;
    std::unique_ptr<GlesTarget> gles_;
    Renderer* renderer_ = nullptr;
    SDL_Surface* frame_ = nullptr;
};

struct RenderTest : testing::TestWithParam<Backend> {
    test::Stage stage;

    std::unique_ptr<Canvas> canvas(int w, int h) {
        auto c = std::make_unique<Canvas>(GetParam(), w, h);
        if (!c->renderer()) ADD_FAILURE() << "no renderer for this backend";
        return c;
    }
};

TEST_P(RenderTest, PicturesKeepTheirOrientationAndFlip) {
    struct Case {
        bool flipX, flipY;
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {false, false, kRed, kGreen, kBlue, kWhite},
        {true, false, kGreen, kRed, kWhite, kBlue},
        {false, true, kBlue, kWhite, kRed, kGreen},
        {true, true, kWhite, kBlue, kGreen, kRed},
    };
    auto target = canvas(960, 640);
    if (!target->renderer()) return;
    auto sprite = stage.addSprite(quadrants(100, 100, kRed, kGreen, kBlue, kWhite), {200, 200});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        target->draw(stage.director);
        EXPECT_TRUE(near(target->at(175, 225), c.topLeft));
        EXPECT_TRUE(near(target->at(225, 225), c.topRight));
        EXPECT_TRUE(near(target->at(175, 175), c.bottomLeft));
        EXPECT_TRUE(near(target->at(225, 175), c.bottomRight));
        EXPECT_TRUE(near(target->at(200, 260), kBlack));
    }
}

TEST_P(RenderTest, QuarterTurnsLandOnTheRightCorners) {
    // Upright rectangles with the picture turned on them take a different path through
    // SDL's software renderer than other angles; each turn is checked, flipped or not.
    auto target = canvas(1280, 720);
    if (!target->renderer()) return;
    auto sprite = stage.addSprite(quadrants(120, 120, kRed, kGreen, kWhite, kBlue), {480, 320});
    const Vec2 corners[4] = {{450, 350}, {510, 350}, {510, 290}, {450, 290}}; // clockwise from top left
    for (float degrees : {0.0f, 90.0f, 180.0f, 270.0f, -90.0f, 450.0f}) {
        for (bool flip : {false, true}) {
            SCOPED_TRACE(testing::Message() << degrees << " degrees, flipX " << flip);
            uint32_t clockwise[4] = {kRed, kGreen, kBlue, kWhite};
            if (flip) std::swap(clockwise[0], clockwise[1]), std::swap(clockwise[2], clockwise[3]);
            sprite->setRotation(degrees);
            sprite->setFlippedX(flip);
            target->draw(stage.director);
            int turns = ((int(degrees) / 90) % 4 + 4) % 4;
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(near(target->at(corners[(i + turns) % 4].x, corners[(i + turns) % 4].y), clockwise[i]));
        }
    }
}

TEST_P(RenderTest, RotatedHalfTransparentTintedSpriteBlendsWhereItLands) {
    auto target = canvas(480, 320); // half the design size: every point is scaled too
    if (!target->renderer()) return;
    auto backdrop = Fill::create({960, 640}, {255, 255, 255});
    stage.scene->addChild(backdrop, -1);
    auto sprite = stage.addSprite(quadrants(100, 100, kWhite, kBlack, kBlack, kBlack), {480, 320});
    sprite->setRotation(90); // clockwise: the white top left quadrant goes to the top right
    sprite->setOpacity(128);
    sprite->setColor({255, 0, 0});
    target->draw(stage.director);

    EXPECT_TRUE(near(target->at(505, 345), 0xFF7F7F)); // red at half over white
    EXPECT_TRUE(near(target->at(455, 345), 0x7F7F7F)); // black at half over white
    EXPECT_TRUE(near(target->at(505, 295), 0x7F7F7F));
    EXPECT_TRUE(near(target->at(480, 380), kWhite));
}

TEST_P(RenderTest, TransformsOfANodeChainAreExact) {
    auto target = canvas(960, 640);
    if (!target->renderer()) return;
    // A parent stretched in x holding a bar turned upright: the bar comes out 40 x 100,
    // not the 20 x 200 that scaling the picture before turning it would give.
    auto parent = Node::create();
    parent->setPosition(480, 320);
    parent->setScaleX(2);
    stage.scene->addChild(parent);
    auto bar = stage.addSprite(solid(100, 20, kGreen), {0, 0}, parent.get());
    bar->setRotation(90);
    // A square turned 45 degrees is a diamond: the corners of its upright box stay empty.
    auto diamond = stage.addSprite(solid(100, 100, kRed), {200, 320});
    diamond->setRotation(45);
    target->draw(stage.director);

    EXPECT_TRUE(near(target->at(480, 320 + 45), kGreen));
    EXPECT_TRUE(near(target->at(480 + 17, 320), kGreen));
    EXPECT_TRUE(near(target->at(480 + 24, 320), kBlack));
    EXPECT_TRUE(near(target->at(480, 320 + 56), kBlack));

    EXPECT_TRUE(near(target->at(200 + 65, 320), kRed));
    EXPECT_TRUE(near(target->at(200, 320 - 65), kRed));
    EXPECT_TRUE(near(target->at(200 + 42, 320 + 42), kBlack));

    // Turned 45 degrees inside a parent stretched in x: a rhombus twice as wide as high,
    // which no rectangle copy can draw.
    auto wide = Node::create();
    wide->setPosition(760, 320);
    wide->setScaleX(2);
    stage.scene->addChild(wide);
    stage.addSprite(solid(100, 100, kBlue), {0, 0}, wide.get())->setRotation(45);
    target->draw(stage.director);
    EXPECT_TRUE(near(target->at(760 + 120, 320), kBlue));
    EXPECT_TRUE(near(target->at(760, 320 + 60), kBlue));
    EXPECT_TRUE(near(target->at(760 + 50, 320 + 30), kBlue));
    EXPECT_TRUE(near(target->at(760 + 60, 320 + 50), kBlack));
}

TEST_P(RenderTest, LargePicturesSkewedByTheScreenShapeStayWhole) {
    // On a 16:9 screen a turned node is skewed; a full-screen picture then goes through
    // the triangle path in its largest form.
    auto target = canvas(1280, 720);
    if (!target->renderer()) return;
    auto backdrop = stage.addSprite(quadrants(960, 640, kRed, kGreen, kBlue, kWhite), {480, 320});
    for (float degrees : {2.0f, 30.0f}) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees");
        backdrop->setRotation(degrees);
        target->draw(stage.director);
        // Points of the picture, followed to where they land.
        const std::pair<Vec2, uint32_t> marks[] = {{{240, 480}, kRed}, {{720, 480}, kGreen}, {{240, 160}, kBlue},
                                                   {{720, 160}, kWhite}, {{470, 330}, kRed}, {{490, 310}, kWhite}};
        for (auto [point, colour] : marks) {
            Vec2 p = backdrop->convertToWorldSpace(point);
            EXPECT_TRUE(near(target->at(p.x, p.y), colour)) << "picture point " << point.x << ", " << point.y;
        }
    }
}

TEST_P(RenderTest, GlobalZBeatsTreeOrder) {
    struct Case {
        float greenGlobalZ;
        uint32_t onTop;
    };
    auto target = canvas(960, 640);
    if (!target->renderer()) return;
    auto red = stage.addSprite(solid(80, 80, kRed), {300, 300});
    red->setLocalZ(1);
    auto green = stage.addSprite(solid(80, 80, kGreen), {300, 300});
    for (Case c : {Case{0, kRed}, Case{1, kGreen}}) {
        green->setGlobalZ(c.greenGlobalZ);
        target->draw(stage.director);
        EXPECT_TRUE(near(target->at(300, 300), c.onTop)) << "green global z " << c.greenGlobalZ;
    }
}

TEST_P(RenderTest, DesignSpaceIsStretchedOntoTheWholeScreen) {
    auto target = canvas(1280, 720);
    if (!target->renderer()) return;
    auto corner = stage.addSprite(solid(40, 40, kBlue), {kDesignWidth, kDesignHeight});
    corner->setAnchor({1, 1});
    auto origin = stage.addSprite(solid(40, 40, kGreen), {0, 0});
    origin->setAnchor({0, 0});
    target->draw(stage.director);

    // 40 design units are 53.3 pixels across and 45 down on this screen.
    EXPECT_TRUE(near(target->pixel(1279, 0), kBlue));
    EXPECT_TRUE(near(target->pixel(1280 - 52, 43), kBlue));
    EXPECT_TRUE(near(target->pixel(1280 - 56, 2), kBlack));
    EXPECT_TRUE(near(target->pixel(1277, 47), kBlack));
    EXPECT_TRUE(near(target->pixel(0, 719), kGreen));
    EXPECT_TRUE(near(target->pixel(52, 720 - 44), kGreen));
    EXPECT_TRUE(near(target->pixel(56, 719), kBlack));
}

TEST_P(RenderTest, FadeOverlayDarkensTheSceneOnScreen) {
    auto target = canvas(96, 64);
    if (!target->renderer()) return;
    stage.scene->addChild(Fill::create({960, 640}, {255, 255, 255}));
    auto next = Scene::create();
    next->addChild(Fill::create({960, 640}, {0, 0, 255}));
    stage.director.replaceScene(next, 1.0f);
    stage.frames(1);
    for (int frame = 0; frame < 30; ++frame) {
        float darkness = stage.director.fadeDarkness();
        uint32_t shown = stage.director.sceneOnScreen() == next.get() ? kBlue : kWhite;
        auto level = [&](uint32_t c) { return uint32_t(float(c & 0xFF) * (1 - darkness) + 0.5f); };
        uint32_t want = level(shown >> 16) << 16 | level(shown >> 8) << 8 | level(shown);
        target->draw(stage.director);
        EXPECT_TRUE(near(target->at(480, 320), want)) << "darkness " << darkness;
        stage.frames(1);
    }
    EXPECT_FALSE(stage.director.isFading());
    target->draw(stage.director);
    EXPECT_TRUE(near(target->at(480, 320), kBlue));
}

TEST_P(RenderTest, TrianglesBlendAlphaOrAdditive) {
    auto target = canvas(960, 640);
    if (!target->renderer()) return;
    stage.scene->addChild(Fill::create({960, 640}, {0, 128, 0}), -1);
    auto addMesh = [&](float x, BlendMode blend) {
        auto m = std::make_shared<Mesh>();
        m->setPosition(x, 100);
        m->blend = blend;
        // A 200 x 200 square of two half-opaque red triangles.
        Vertex v[4] = {{{0, 0}, {0, 0}, 255, 0, 0, 128},
                       {{200, 0}, {0, 0}, 255, 0, 0, 128},
                       {{200, 200}, {0, 0}, 255, 0, 0, 128},
                       {{0, 200}, {0, 0}, 255, 0, 0, 128}};
        m->vertices = {v[0], v[1], v[2], v[0], v[2], v[3]};
        stage.scene->addChild(m);
        return m;
    };
    addMesh(100, BlendMode::Alpha);
    addMesh(500, BlendMode::Additive);
    auto textured = addMesh(100, BlendMode::Alpha);
    textured->setPosition(100, 400);
    textured->texture = solid(4, 4, kBlue);
    target->draw(stage.director);

    EXPECT_TRUE(near(target->at(200, 200), 0x804000));
    EXPECT_TRUE(near(target->at(600, 200), 0x808000));
    EXPECT_TRUE(near(target->at(200, 500), 0x004000)); // blue picture, red vertices: black at half
    EXPECT_TRUE(near(target->at(400, 200), 0x008000));
}

// A picture of random pixels, so that any change in how it is sampled shows; alpha as given,
// but `alphaOfFirst` for its top left pixel.
TexturePtr noise(int w, int h, uint8_t alpha, uint8_t alphaOfFirst, unsigned seed = 7) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kPictureFormat);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            row[x] = SDL_MapRGBA(s->format, uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8),
                                 x == 0 && y == 0 ? alphaOfFirst : alpha);
        }
    return std::make_shared<Texture>(s, "test:noise");
}

// How a picture is sampled or blended may follow how it is drawn (one texel to a pixel,
// fully opaque), never what it shows: the frame is the one drawn with a copy of the picture
// for each draw, and an opaque picture covers what is under it as blending it would.
TEST_P(RenderTest, HowAPictureIsDrawnDoesNotChangeWhatItShows) {
    auto target = canvas(960, 640);
    if (!target->renderer()) return;
    auto frame = [&] {
        target->draw(stage.director);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < target->height(); ++y)
            for (int x = 0; x < target->width(); ++x) pixels.push_back(target->pixel(x, y));
        return pixels;
    };
    stage.scene->addChild(Fill::create({960, 640}, {200, 40, 40}), -1);
    TexturePtr shared = noise(64, 48, 255, 255);
    // Smoothly scaled and between pixels first, then one texel to a pixel on whole ones.
    SpritePtr scaled = stage.addSprite(shared, {200.5f, 300.25f});
    scaled->setScale(1.5f);
    SpritePtr exact = stage.addSprite(shared, {600, 300});
    SpritePtr over = stage.addSprite(shared, {620, 310});
    over->setOpacity(128);
    const std::vector<uint32_t> together = frame();
    exact->setTexture(noise(64, 48, 255, 255));
    over->setTexture(noise(64, 48, 255, 255));
    EXPECT_TRUE(together == frame()) << "one picture drawn three ways is three copies drawn";

    // Every pixel but the top left one fully opaque: blended like any other picture.
    for (const SpritePtr& s : {scaled, exact}) s->setTexture(noise(64, 48, 255, 254));
    const std::vector<uint32_t> blended = frame();
    size_t differ = 0;
    for (size_t i = 0; i < together.size(); ++i) differ += together[i] != blended[i];
    EXPECT_LE(differ, 2u * 9u) << "only near the one pixel that is not opaque";
}

INSTANTIATE_TEST_SUITE_P(Backends, RenderTest, testing::Values(Backend::Software, Backend::Accelerated, Backend::Gles),
                         [](const auto& p) {
                             return p.param == Backend::Software ? "Software"
                                    : p.param == Backend::Gles   ? "Gles"
                                                                 : "Accelerated";
                         });

// What only the off-screen target does: its own pixels, lifetimes of SDL copies, bad sizes.
struct OffscreenTest : testing::Test {
    test::Stage stage;

    static uint32_t at(const OffscreenTarget& t, float x, float y) {
        return t.pixel(int(x * float(t.width()) / kDesignWidth), int(float(t.height()) - y * float(t.height()) / kDesignHeight));
    }
};

TEST_F(OffscreenTest, EachPictureIsUploadedOnceAndOutlivesOrPredeceasesTheRenderer) {
    auto target = std::make_unique<OffscreenTarget>(96, 64);
    auto a = stage.addSprite(solid(80, 80, kRed), {100, 100});
    auto b = stage.addSprite(a->texture(), {300, 100});
    auto c = stage.addSprite(solid(80, 80, kGreen), {500, 100});
    for (int i = 0; i < 3; ++i) target->drawFrame(stage.director);
    EXPECT_EQ(target->renderer()->uploadedCount(), 2u);

    // A picture released before the renderer takes its SDL copy with it...
    c->removeFromParent();
    stage.frames(1);
    c.reset();
    EXPECT_EQ(target->renderer()->uploadedCount(), 1u);
    // ...and one that outlives the renderer is drawn again by the next one.
    target.reset();
    OffscreenTarget second(96, 64);
    second.drawFrame(stage.director);
    EXPECT_TRUE(near(at(second, 100, 100), kRed));
    EXPECT_EQ(second.renderer()->uploadedCount(), 1u);
    // Copies dropped are made again by the next draw, the same.
    second.dropCopies();
    EXPECT_EQ(second.renderer()->uploadedCount(), 0u);
    second.drawFrame(stage.director);
    EXPECT_TRUE(near(at(second, 300, 100), kRed));
    EXPECT_EQ(second.renderer()->uploadedCount(), 1u);
}

TEST_F(OffscreenTest, BadTargetSizesAreRefused) {
    OffscreenTarget target(0, 640);
    EXPECT_FALSE(target.ok());
    target.drawFrame(stage.director); // nothing to draw on, nothing breaks
    EXPECT_EQ(target.surface(), nullptr);
    EXPECT_FALSE(target.savePng("/tmp/never.png"));
}

} // namespace
