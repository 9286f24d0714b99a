// Timelines of scene files (playing, looping, frames shown, key frames and their eases,
// tracks into included trees) and frame-by-frame picture animations.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/action.h"
#include "engine/animation.h"
#include "engine/files.h"
#include "engine/scenefile/scenefile.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/timeline.h"
#include "support/stage.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Built from the path the compiler was given for this source: up from tests/engine to tests, then
// down into fixtures/content. Moving the source to another depth breaks it.
const fs::path kFixtures = fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "content";

// The folders are made first, since IMG_SavePNG does not create them. The picture has one opaque
// colour whatever its name says, so the tests tell pictures apart by name, not by content.
void writePng(const fs::path& path, int w, int h) {
    fs::create_directories(path.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 90, 160, 220, 255));
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// "Room.csb" on the stage (60 timeline frames a second, 30 game frames: two timeline
// frames a tick), its timeline run on its root.
class TimelineTest : public testing::Test {
protected:
    // The order matters: the pictures and both roots must be in place, and the caches empty,
    // before the tree and its timeline are loaded. Running the timeline on the root does not start
    // it; a test has to play an animation or show a frame.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "gb_timeline_XXXXXX").string();
        // mkdtemp writes the folder's real name over the X characters, so it needs a string it can
        // change.
        scratch_ = mkdtemp(pattern.data());
        for (auto name : {"pics/red.png", "pics/blue.png", "pics/green.png", "pics/quad.png"})
            writePng(scratch_ / name, 8, 8);
        files_.setRoot(kFixtures.string());
        files_.addRoot(scratch_.string());
        setFiles(&files_);
        clearSceneFileCache();
        resetMissingReports();
        textures().removeAll();

        root = loadSceneTree("Room.csb");
        stage_.scene->addChild(root);
        timeline = loadTimeline("Room.csb");
        root->runAction(timeline);
        // A plain pointer into the tree: it keeps nothing alive and is good only as long as the
        // tree holds the node.
        item1 = dynamic_cast<Sprite*>(root->childByName("item1"));
        ASSERT_NE(item1, nullptr);
    }
    // files_ is a member that dies with the fixture, so the global pointer to it is taken back
    // first. The error code keeps remove_all from throwing when the folder cannot be deleted.
    void TearDown() override {
        setFiles(nullptr);
        clearSceneFileCache();
        textures().removeAll();
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }
    // Reports of missing nodes and animations (the fixture's particle picture is missing
    // on purpose).
    std::vector<Json> missingParts() const {
        std::vector<Json> out;
        for (auto& e : stage_.eventsOf("missing"))
            if (e["kind"] != "file") out.push_back(e);
        return out;
    }
    // Walks down into the girl's subtree, whose own timeline is "Princess.csb"; the Room timeline
    // turns this bone from outside. Each name on the way must exist in the fixture.
    Node* face() const {
        return root->childByName("girl")->childByName("MainBone")->childByName("BodyBone")->childByName("FaceBone");
    }

    // Members are destroyed in reverse order, so the timeline and the root are let go before
    // files_ and the stage.
    test::Stage stage_;
    fs::path scratch_;
    Files files_;
    NodePtr root;
    TimelinePtr timeline;
    Sprite* item1 = nullptr;
};

} // namespace

TEST_F(TimelineTest, APlayOnceRunsByGameTimeAndRestsOnItsLastFrame) {
    int lastFrames = 0;
    timeline->setLastFrameCallback([&] { ++lastFrames; });
    timeline->play("itemAni0", false);
    // The first frame is shown by play itself, before a tick has passed.
    EXPECT_EQ(item1->position(), (Vec2{800, 200}));
    EXPECT_TRUE(timeline->isPlaying());

    stage_.frames(15); // 0.5 s: frame 30, half way from (800, 200) to (860, 260)
    EXPECT_EQ(timeline->currentFrame(), 30);
    EXPECT_NEAR(item1->position().x, 830, 1e-3);
    EXPECT_NEAR(item1->position().y, 230, 1e-3);
    EXPECT_EQ(lastFrames, 0);

    stage_.frames(15);
    EXPECT_EQ(timeline->currentFrame(), 60);
    EXPECT_EQ(item1->position(), (Vec2{860, 260}));
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(lastFrames, 1);

    // Ten more ticks would be 20 more frames; a finished play neither moves on nor calls back
    // again.
    stage_.frames(10);
    EXPECT_EQ(timeline->currentFrame(), 60);
    EXPECT_EQ(lastFrames, 1);

    auto plays = stage_.eventsOf("timeline");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0]["node"], "Room");
    EXPECT_EQ(plays[0]["op"], "play");
    EXPECT_EQ(plays[0]["anim"], "itemAni0");
    EXPECT_EQ(plays[0]["loop"], false);
}

TEST_F(TimelineTest, ALoopedPlayStartsOverAndCallsBackEveryRound) {
    int rounds = 0;
    timeline->setLastFrameCallback([&] { ++rounds; });
    timeline->play("itemAni0", true);
    // 30 ticks of two frames make 60, the length of the animation. A loop therefore reads 0 here
    // where a single play rests on 60.
    stage_.frames(30); // frame 60 is the start of the next round
    EXPECT_EQ(timeline->currentFrame(), 0);
    EXPECT_EQ(item1->position(), (Vec2{800, 200}));
    EXPECT_EQ(rounds, 1);

    // 150 frames are two full rounds of 60 and 30 over, so the callback has run twice and the
    // third round is half way.
    stage_.frames(45); // 150 frames in all: round three, frame 30
    EXPECT_EQ(timeline->currentFrame(), 30);
    EXPECT_NEAR(item1->position().x, 830, 1e-3);
    EXPECT_EQ(rounds, 2);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_EQ(stage_.eventsOf("timeline")[0]["loop"], true);
}

TEST_F(TimelineTest, ShowingAFrameSetsEveryTrackThereAndStaysPaused) {
    // The face turns from 0 to 90 degrees between frames 60 and 120. Frame 90 is at 0.5, where the
    // cubic in-out gives 0.5 as well: 45 degrees.
    timeline->gotoFrameAndPause(90); // half way through the cubic turn of the face
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_NEAR(face()->rotation(), 45, 1e-3);
    EXPECT_EQ(item1->position(), (Vec2{860, 260})); // after its last key
    stage_.frames(10);
    EXPECT_EQ(timeline->currentFrame(), 90);

    // (75 - 60) / 60 = 0.25, and the first half of the ease is 4t³: 4 * 0.015625 = 0.0625, or
    // 5.625 degrees.
    timeline->gotoFrameAndPause(75); // cubic in-out at 0.25: 0.0625
    EXPECT_NEAR(face()->rotation(), 90 * 0.0625, 1e-3);

    auto shown = stage_.eventsOf("timeline");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1]["op"], "frame");
    EXPECT_EQ(shown[1]["frame"], 75);
    EXPECT_EQ(shown[1]["node"], "Room");
}

// "Eases.csb" moves a node from x 0 to x 100 over ten frames under each ease.
TEST_F(TimelineTest, KeyFramesInterpolateUnderTheirEase) {
    NodePtr tree = loadSceneTree("Eases.csb");
    stage_.scene->addChild(tree);
    TimelinePtr eases = loadTimeline("Eases.csb");
    tree->runAction(eases);
    Node* mover = tree->childByName("mover");
    struct Case {
        int frame;
        float x;
        const char* why;
    };
    // Each eased move starts at a multiple of 20, so frame 22 is at 0.2 of its ten frames: 4 *
    // 0.2³ = 0.032, x 3.2. The sine gives (1 - cos(0.2π)) / 2 = 0.095492, x 9.5492. For the
    // bounce, the in-out at 0.2 is half of the bounce-in at 0.4: (1 - 0.7725) / 2 = 0.11375, x
    // 11.375.
    const Case cases[] = {
        {0, 0, "first key"},
        {5, 50, "linear half way"},
        {10, 100, "on a key"},
        {15, 50, "the default ease is linear, back to the next key"},
        {22, 3.2f, "cubic in-out at 0.2"},
        {25, 50, "cubic in-out half way"},
        {42, 9.5492f, "sine in-out at 0.2"},
        {62, -9.2555f, "back in-out at 0.2 overshoots below the start"},
        {82, 11.375f, "bounce in-out at 0.2"},
        {105, 0, "constant holds"},
        {110, 100, "constant jumps at the next key"},
        {300, 100, "after the last key"},
    };
    // Each frame is shown by a direct jump without a tick, so the result depends on the frame
    // alone and not on the case before it.
    for (const Case& c : cases) {
        eases->gotoFrameAndPause(c.frame);
        EXPECT_NEAR(mover->position().x, c.x, 1e-3) << c.why << " (frame " << c.frame << ")";
    }
}

TEST_F(TimelineTest, TracksReachIntoIncludedTreesAndAFilesTimelineRunsOnAnotherFilesNode) {
    Node* lamp = root->childByName("lampBg");
    TimelinePtr lampTimeline = loadTimeline("Lamp.csb");
    // The lamp's own file is run on the lamp node inside the Room tree, so its tracks are looked
    // up from that node and not from the Room's root.
    lamp->runAction(lampTimeline);
    lampTimeline->play("LampAni", true);
    Node* girl = root->childByName("girl");
    TimelinePtr girlTimeline = loadTimeline("Princess.csb");
    girl->runAction(girlTimeline);
    girlTimeline->play("Breath", false);

    stage_.frames(8); // lamp frame 16, girl frame 16: one past the breath's middle key
    stage_.frames(7); // frame 30
    EXPECT_EQ(lamp->opacity(), 55);
    EXPECT_EQ(lamp->color(), (Color3{128, 128, 128}));
    Node* body = girl->childByName("MainBone")->childByName("BodyBone");
    EXPECT_NEAR(body->scaleX(), 1.0f, 1e-4);
    EXPECT_FALSE(girlTimeline->isPlaying());

    // Ticks step from frame 14 to 16 and miss the middle key, so it is shown by a jump to look at
    // its exact values.
    girlTimeline->gotoFrameAndPause(15);
    EXPECT_NEAR(body->scaleX(), 1.1f, 1e-4);
    EXPECT_NEAR(body->scaleY(), 0.9f, 1e-4);
    // The trace names the node the timeline runs on, not the file it came from.
    EXPECT_EQ(stage_.eventsOf("timeline").back()["node"], "girl");
    EXPECT_TRUE(missingParts().empty());
}

TEST_F(TimelineTest, PictureAndVisibilityTracksSwitchAtTheirKeysAndConstantHolds) {
    Node* item2 = root->childByName("item2");
    timeline->play("Swap", false); // frames 120 to 150
    EXPECT_EQ(item1->picture(), "pics/red.png");
    EXPECT_TRUE(item2->isVisible());
    EXPECT_EQ(root->opacity(), 255);

    // Frames count over the whole timeline, not from the start of the animation: 120 + 3 * 2 =
    // 126. The key that hides item2 lies after 120 and no later than 126.
    stage_.frames(3); // frame 126
    EXPECT_FALSE(item2->isVisible());
    stage_.frames(2); // 130
    EXPECT_EQ(item1->picture(), "pics/blue.png");
    EXPECT_NE(item1->texture(), nullptr);
    stage_.frames(5); // 140
    EXPECT_EQ(item1->picture(), "pics/green.png");
    EXPECT_EQ(root->opacity(), 255); // constant until the last key
    // The play ends on frame 150 itself, so the last key still takes effect. If it stopped one
    // frame short, the constant ease would leave the opacity at 255.
    stage_.frames(5);
    EXPECT_EQ(root->opacity(), 0);
}

TEST_F(TimelineTest, AMissingAnimationIsReportedOnceAndChangesNothing) {
    timeline->gotoFrameAndPause(30);
    timeline->play("NoSuchAnimation", true);
    // The same name with another loop flag is not a new report: what is missing is the animation,
    // however it was to be played.
    timeline->play("NoSuchAnimation", false);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->currentFrame(), 30);
    auto missing = missingParts();
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0]["kind"], "animation");
    EXPECT_EQ(missing[0]["name"], "NoSuchAnimation");
    EXPECT_EQ(missing[0]["where"], "Room.csb");
    EXPECT_EQ(stage_.eventsOf("timeline").size(), 1u); // only the frame shown
}

TEST_F(TimelineTest, PauseResumeAndStop) {
    timeline->play("itemAni0", true);
    stage_.frames(5);
    EXPECT_EQ(timeline->currentFrame(), 10);
    timeline->pause();
    EXPECT_FALSE(timeline->isPlaying());
    // Ticks spent paused are not made up for later: resume goes on from 10, and five ticks lead to
    // 20.
    stage_.frames(5);
    EXPECT_EQ(timeline->currentFrame(), 10);
    timeline->resume();
    stage_.frames(5);
    EXPECT_EQ(timeline->currentFrame(), 20);
    // Unlike pause, stop cannot be undone by resume; the frame reached stays shown.
    timeline->stop();
    timeline->resume();
    stage_.frames(5);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->currentFrame(), 20);
}

TEST_F(TimelineTest, APlayAskedForDuringAFrameMovesFromTheNextFrameOn) {
    // The call runs inside the tick. That tick only shows the start; had it also advanced the
    // timeline, the first check would read 2 and not 0.
    root->runAction(call([this] { timeline->play("itemAni0", false); }));
    stage_.frames(1);
    EXPECT_EQ(timeline->currentFrame(), 0);
    stage_.frames(1);
    EXPECT_EQ(timeline->currentFrame(), 2);
}

TEST_F(TimelineTest, AFrameAskedForBeforeTheTimelineRunsIsShownWhenItStarts) {
    NodePtr other = loadSceneTree("Room.csb");
    TimelinePtr later = loadTimeline("Room.csb");
    // The timeline has no node yet, so the frame is only remembered. runAction then applies it at
    // once, with no tick in between, and the tree need not be on the stage.
    later->gotoFrameAndPause(60);
    Node* otherItem = other->childByName("item1");
    EXPECT_EQ(otherItem->position(), (Vec2{800, 200}));
    other->runAction(later);
    EXPECT_EQ(otherItem->position(), (Vec2{860, 260}));
}

TEST_F(TimelineTest, GotoFrameAndPlayRunsToTheTimelinesLastFrame) {
    EXPECT_EQ(timeline->lastFrame(), 150);
    // 140 + 4 * 2 = 148, and one more tick reaches 150, where a play without a loop ends.
    timeline->gotoFrameAndPlay(140, false);
    stage_.frames(4);
    EXPECT_EQ(timeline->currentFrame(), 148);
    stage_.frames(1);
    EXPECT_EQ(timeline->currentFrame(), 150);
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(TimelineTest, AnimationsAreListedWithTheirLengths) {
    EXPECT_EQ(timeline->animationNames(), (std::vector<std::string>{"itemAni0", "GirlWave", "Swap"}));
    EXPECT_TRUE(timeline->hasAnimation("GirlWave"));
    EXPECT_FALSE(timeline->hasAnimation("girlwave"));
    // Durations are in seconds at 60 timeline frames each: 60 frames make 1 s, 30 make 0.5 s. An
    // unknown name gives 0, and names are case-sensitive.
    EXPECT_FLOAT_EQ(timeline->animationDuration("itemAni0"), 1.0f);
    EXPECT_FLOAT_EQ(timeline->animationDuration("Swap"), 0.5f);
    EXPECT_EQ(timeline->animationDuration("none"), 0);
}

// A node a track moves may be removed and released while the timeline still runs.
TEST_F(TimelineTest, ANodeRemovedUnderARunningTimelineIsLeftAlone) {
    timeline->play("itemAni0", true);
    stage_.frames(2);
    // The tree lets go of the node here, so the pointer is cleared at once. The 40 ticks carry the
    // loop past its end at frame 60, and the jump to frame 10 applies the tracks once more without
    // the node.
    root->removeChild(item1);
    item1 = nullptr;
    stage_.frames(40);
    EXPECT_TRUE(timeline->isPlaying());
    timeline->gotoFrameAndPause(10);
}

TEST_F(TimelineTest, ATimelineStoppedWithItsNodesActionsCanBeRunAgain) {
    timeline->play("itemAni0", true);
    // This takes the timeline off the node but does not cancel the play: once run again it moves
    // on from frame 0 without a second call of play.
    root->stopAllActions();
    stage_.frames(5);
    EXPECT_EQ(timeline->currentFrame(), 0);
    root->runAction(timeline);
    stage_.frames(5);
    EXPECT_EQ(timeline->currentFrame(), 10);
}

// --- picture animations ----------------------------------------------------------------

TEST_F(TimelineTest, APictureAnimationShowsEachPictureForItsTimeTheFirstAtOnce) {
    auto sprite = Sprite::create("pics/quad.png");
    stage_.scene->addChild(sprite);
    auto walk = Animation::create({"pics/red.png", "pics/blue.png", "pics/green.png"}, 0.1f);
    EXPECT_FLOAT_EQ(walk->duration(), 0.3f);
    sprite->runAction(repeat(animate(walk), 2));
    EXPECT_EQ(sprite->picture(), "pics/red.png");
    const char* expected[] = {"pics/red.png", "pics/blue.png", "pics/green.png",
                              "pics/red.png", "pics/blue.png", "pics/green.png"};
    // Three ticks of 1/30 s are one picture's 0.1 s. Step 0 looks before a tick has passed, and
    // the last step does not advance, so the three ticks after the loop end the action at 0.6 s.
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(sprite->picture(), expected[step]);
        if (step < 5) stage_.frames(3);
    }
    EXPECT_NE(sprite->texture(), nullptr);
    stage_.frames(3);
    EXPECT_EQ(sprite->runningActionCount(), 0u);
    EXPECT_EQ(sprite->picture(), "pics/green.png");
}

TEST_F(TimelineTest, APictureAnimationWithoutPicturesTakesNoTimeAndChangesNothing) {
    auto sprite = Sprite::create("pics/quad.png");
    stage_.scene->addChild(sprite);
    // The largest unsigned count on a body that takes no time: running through the rounds one by
    // one within a tick would all but hang.
    sprite->runAction(repeat(animate(Animation::create({}, 0.1f)), ~0u));
    stage_.frames(3);
    EXPECT_EQ(sprite->picture(), "pics/quad.png");
}

// The texture cache may be emptied under a running animation: pictures that nothing shows
// go, the one shown stays, and the next swap loads its picture again.
TEST_F(TimelineTest, TheTextureCacheCanBeEmptiedUnderAPictureAnimation) {
    auto sprite = Sprite::create();
    stage_.scene->addChild(sprite);
    sprite->runAction(repeatForever(animate(Animation::create({"pics/red.png", "pics/blue.png"}, 0.1f))));
    stage_.frames(3);
    EXPECT_EQ(sprite->picture(), "pics/blue.png");
    // The Room tree shows pictures of its own. It must be gone from the stage and from the fixture
    // before the cache can be expected to hold just the blue one.
    root->removeFromParent();
    root.reset();
    stage_.frames(1);
    textures().removeUnused();
    EXPECT_EQ(textures().size(), 1u);
    // This copy keeps the old texture alive through the swap, so the count of 1 at the end proves
    // that neither the cache nor the sprite still holds it.
    TexturePtr shown = sprite->texture();
    EXPECT_EQ(textures().get("pics/blue.png"), shown);

    textures().removeAll();
    EXPECT_EQ(textures().size(), 0u);
    // 3 + 1 + 3 = 7 ticks, one past the six of a full round, so red is shown again and has to be
    // loaded from its file.
    stage_.frames(3);
    EXPECT_EQ(sprite->picture(), "pics/red.png");
    ASSERT_NE(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->texture()->size(), (Size{8, 8}));
    EXPECT_EQ(shown.use_count(), 1); // the old picture is no longer held by the sprite
}

TEST_F(TimelineTest, OnlyALoopedPlayTellsTheNodesItMoves) {
    auto moved = [] { return director().loopedNodes(); };
    timeline->play("itemAni0", false);
    stage_.frames(2);
    EXPECT_TRUE(moved().empty());

    timeline->play("itemAni0", true);
    stage_.frames(2);
    const auto looped = moved();
    // The loop may move other nodes too, so item1 is searched for and the whole list is not
    // compared.
    EXPECT_NE(std::find(looped.begin(), looped.end(), item1), looped.end());

    timeline->pause();
    EXPECT_TRUE(moved().empty());
    // Looping is taken up again first, so that the jump, and not the earlier pause, is what has to
    // empty the list.
    timeline->resume();
    timeline->gotoFrameAndPause(10);
    EXPECT_TRUE(moved().empty());
}
