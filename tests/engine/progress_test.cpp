// Progress bars: which part of the picture shows for a midpoint, change rate and
// percentage, how it is drawn, and the action that fills a bar over time.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/action.h"
#include "engine/files.h"
#include "engine/progress.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "support/stage.h"

using namespace engine;

namespace {

// A 100 x 20 picture that never touches the disk.
SpritePtr barSprite() {
    // The pixels are left unfilled because these tests compare rectangles, so only the 100 x 20
    // size matters.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 100, 20, 32, SDL_PIXELFORMAT_RGBA32);
    return Sprite::create(std::make_shared<Texture>(s, "test:bar"));
}

// One recorded drawTexture call: region is in picture pixels from the top left, size is what the
// renderer was asked to cover.
struct Drawn {
    Rect region;
    Size size;
    Vec2 origin; // where the node-space rectangle starts, in the bar's space
};

// Takes the place of a real renderer and keeps the rectangles of each picture drawn, so the
// geometry can be checked without pixels.
class Recorder : public Renderer {
public:
    void drawTexture(Texture&, Rect region, Size size, const DrawState& s, bool, bool) override {
        // Sending (0, 0) through the world transform gives the lower left corner of the drawn
        // rectangle. The tests pass a default DrawState, so that corner comes out in the bar's own
        // space.
        out.push_back({region, size, s.world.apply(Vec2{0, 0})});
    }
    void fillRect(Rect, const DrawState&) override {}
    std::vector<Drawn> out;
};

void expectNear(const Rect& a, const Rect& b) {
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-3);
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-3);
    EXPECT_NEAR(a.size.width, b.size.width, 1e-3);
    EXPECT_NEAR(a.size.height, b.size.height, 1e-3);
}

} // namespace

TEST(ProgressBar, ShowsThePartOfThePictureForItsPercentage) {
    struct Case {
        Vec2 midpoint, rate;
        float percent;
        Rect shown;   // node space, from the lower left
        Rect region;  // picture pixels, from the top left
        const char* what;
    };
    // In the first row 25 percent of 100 is a strip 25 wide at x 0; midpoint x 1 moves it to 75.
    // In the fourth, 40 percent of 20 is 8 high at the bottom, and since picture rows count from
    // the top its region starts at 20 - 8 = 12.
    const Case cases[] = {
        {{0, 0.5f}, {1, 0}, 25, {0, 0, 25, 20}, {0, 0, 25, 20}, "grows from the left edge"},
        {{1, 0.5f}, {1, 0}, 25, {75, 0, 25, 20}, {75, 0, 25, 20}, "grows from the right edge"},
        {{0.5f, 0.5f}, {1, 0}, 50, {25, 0, 50, 20}, {25, 0, 50, 20}, "grows both ways from the middle"},
        {{0.5f, 0}, {0, 1}, 40, {0, 0, 100, 8}, {0, 12, 100, 8}, "grows up from the bottom: the lowest rows"},
        {{0.5f, 1}, {0, 1}, 40, {0, 12, 100, 8}, {0, 0, 100, 8}, "grows down from the top: the top rows"},
        {{0.5f, 0.5f}, {1, 1}, 50, {25, 5, 50, 10}, {25, 5, 50, 10}, "both axes"},
        {{0, 0.5f}, {1, 0}, 100, {0, 0, 100, 20}, {0, 0, 100, 20}, "full"},
    };
    test::Stage stage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bar = ProgressBar::create(barSprite());
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percent);
        expectNear(bar->shownRect(), c.shown);
        Recorder r;
        bar->draw(r, DrawState{});
        // This has to stop the test, because the checks below index out[0].
        ASSERT_EQ(r.out.size(), 1u);
        expectNear(r.out[0].region, c.region);
        expectNear({r.out[0].origin.x, r.out[0].origin.y, r.out[0].size.width, r.out[0].size.height}, c.shown);
    }
}

TEST(ProgressBar, PercentagesOutsideTheRangeAreHeldToItAndEmptyDrawsNothing) {
    test::Stage stage;
    auto bar = ProgressBar::create(barSprite());
    EXPECT_EQ(bar->type(), ProgressBar::Type::Bar);
    EXPECT_EQ(bar->contentSize(), (Size{100, 20}));
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    // Both ends are compared exactly: 150 must become 100 and -3 must become 0.
    bar->setPercentage(150);
    EXPECT_EQ(bar->percentage(), 100);
    bar->setPercentage(-3);
    EXPECT_EQ(bar->percentage(), 0);
    Recorder r;
    bar->draw(r, DrawState{});
    // At zero percent no draw call is made at all, not even one with an empty rectangle.
    EXPECT_TRUE(r.out.empty());
}

TEST(ProgressBar, FillsFromOnePercentageToAnotherOverTheTime) {
    test::Stage stage;
    auto bar = ProgressBar::create(barSprite());
    stage.scene->addChild(bar);
    bool full = false;
    // Thirty frames are one second here: the delay ends at frame 30, the bar is half full at frame
    // 60, and at frame 90 the fill ends and the callback has run.
    bar->runAction(sequence({delay(1.0f), progressFromTo(2.0f, 0, 100), call([&] { full = true; })}));
    stage.frames(30);
    EXPECT_NEAR(bar->percentage(), 0, 1e-3);
    stage.frames(30);
    EXPECT_NEAR(bar->percentage(), 50, 1e-3);
    EXPECT_FALSE(full);
    stage.frames(30);
    // Compared exactly, since the last step must land on the end value and not just close to it.
    EXPECT_EQ(bar->percentage(), 100);
    EXPECT_TRUE(full);

    // No start value is given, so the action must begin at the 100 the first one left and come
    // down to 40 in 15 frames.
    bar->runAction(progressTo(0.5f, 40)); // from where it stands
    stage.frames(15);
    EXPECT_NEAR(bar->percentage(), 40, 1e-3);
}

TEST(ProgressBar, AProgressActionOnAnotherKindOfNodeDoesNothing) {
    test::Stage stage;
    auto node = Node::create();
    stage.scene->addChild(node);
    // A tenth of a second is 3 frames, so after 5 the action must be gone from the node, with its
    // complaint logged once and not per frame.
    node->runAction(progressFromTo(0.1f, 0, 100));
    stage.frames(5);
    EXPECT_EQ(node->runningActionCount(), 0u);
    int said = 0;
    for (auto& e : stage.eventsOf("log"))
        if (e["text"].get<std::string>().find("no progress bar") != std::string::npos) ++said;
    EXPECT_EQ(said, 1);
}

TEST(ProgressBar, AMissingPictureIsReportedAndDrawsNothing) {
    test::Stage stage;
    // No root is set, so the picture's name cannot be found.
    Files none;
    setFiles(&none);
    resetMissingReports();
    auto bar = ProgressBar::create("Adloading/none.png");
    // Above zero, so that an empty recording comes from the missing picture and not from an empty
    // bar.
    bar->setPercentage(50);
    Recorder r;
    bar->draw(r, DrawState{});
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(stage.eventsOf("missing").size(), 1u);
    // The global pointer must be let go before the local Files object is destroyed.
    setFiles(nullptr);
}
