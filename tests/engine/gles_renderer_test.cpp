// What only the OpenGL ES renderer does (its pictures are drawn as render_test.cpp checks):
// a picture is uploaded once per GL context and follows its texture's life, a run of draws
// of one picture is one draw call, and a new context gets every picture again.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "engine/render/gles_target.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "support/stage.h"

using namespace engine;

namespace {

TexturePtr solid(uint32_t rgb) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFF000000u | rgb);
    return std::make_shared<Texture>(s, "test:solid");
}

// 0xRRGGBB of the last frame at the design point (x, y).
uint32_t at(const GlesTarget& t, float x, float y) {
    const SDL_Surface* f = t.surface();
    if (!f) return 0xDEAD;
    int px = int(x * float(f->w) / kDesignWidth), py = int(float(f->h) - y * float(f->h) / kDesignHeight);
    const auto* p = static_cast<const uint8_t*>(f->pixels) + size_t(py) * f->pitch + size_t(px) * 3;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

struct GlesRendererTest : testing::Test {
    test::Stage stage;
};

TEST_F(GlesRendererTest, PicturesGoUpOncePerContextAndARunOfOnePictureIsOneDrawCall) {
    auto target = std::make_unique<GlesTarget>(96, 64);
    ASSERT_TRUE(target->ok()) << target->error();
    auto red = solid(0xFF0000);
    auto a = stage.addSprite(red, {100, 100});
    auto b = stage.addSprite(red, {300, 100});
    auto c = stage.addSprite(solid(0x00FF00), {500, 100});
    auto d = stage.addSprite(red, {700, 100});
    for (int i = 0; i < 3; ++i) target->drawFrame(stage.director);
    GlesRenderer& renderer = *target->renderer();
    EXPECT_EQ(renderer.uploads(), 2u);
    EXPECT_EQ(renderer.drawCalls(), 3u);  // red, red | green | red
    EXPECT_EQ(at(*target, 500, 100), 0x00FF00u);

    // A new context: each picture once more, and drawn from the new copies.
    ASSERT_TRUE(target->remakeContext());
    target->drawFrame(stage.director);
    EXPECT_EQ(renderer.uploads(), 4u);
    EXPECT_EQ(at(*target, 100, 100), 0xFF0000u);
    EXPECT_EQ(at(*target, 500, 100), 0x00FF00u);

    // A picture released before the renderer takes its GL copy with it...
    c->removeFromParent();
    stage.frames(1);
    c.reset();
    EXPECT_EQ(renderer.uploadedCount(), 1u);
    // ...and one that outlives the renderer is drawn again by the next one.
    target.reset();
    GlesTarget second(96, 64);
    second.drawFrame(stage.director);
    EXPECT_EQ(at(second, 700, 100), 0xFF0000u);
    EXPECT_EQ(second.renderer()->uploads(), 1u);
}

TEST_F(GlesRendererTest, BadTargetSizesAreRefusedWithTheReason) {
    GlesTarget target(0, 640);
    EXPECT_FALSE(target.ok());
    EXPECT_NE(target.error().find("refused"), std::string::npos) << target.error();
    target.drawFrame(stage.director);  // nothing to draw on, nothing breaks
    EXPECT_EQ(target.surface(), nullptr);
    EXPECT_FALSE(target.savePng("/nonexistent/never.png"));
}

} // namespace
