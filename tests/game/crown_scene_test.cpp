// The crown workshop on a game stage: the layout for a finger, the polishing count, tools
// let go short of their targets, each drag ending only on its own target, the decorating
// grid and what its picks do to the crown, and home and next. A case puts the scene straight
// into the step it is about (its flag on, the main timeline at the frame where the steps
// before it leave the tools), as those steps would have left it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activities/crafting/GamePlaySceneCrownMaking.h"
#include "app/keys.h"
#include "engine/sprite.h"
#include "engine/timeline.h"
#include "game/game_stage.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::Vec2;
using Crown = GamePlaySceneCrownMaking;

// The box is taken in world coordinates, so the point can be handed straight to the stage as a
// touch even when the node hangs under a moved or scaled parent.
Vec2 centre(Node* n) {
    Rect r = n->worldBoundingBox();
    return {r.midX(), r.midY()};
}
// Asks for the whole box, edges included: a node that is half outside fails. An expectation that
// this is false therefore means "not entirely inside", not "entirely outside". Visibility and
// opacity are not looked at.
bool onScreen(const Rect& r) {
    return r.minX() >= 0 && r.maxX() <= engine::kDesignWidth && r.minY() >= 0 && r.maxY() <= engine::kDesignHeight;
}
// Compares the node's own position, not the centre of its box, because the rest points of the
// tools are positions. The tolerance of a thousandth absorbs the rounding of a glide that ends by
// interpolation.
void expectAt(Node* n, Vec2 p) {
    EXPECT_NEAR(n->position().x, p.x, 1e-3);
    EXPECT_NEAR(n->position().y, p.y, 1e-3);
}

// A dragged tool in its turn.
struct Tool {
    // The name goes into the failure trace, so that a failing pass of a loop can be told from the
    // others.
    const char* name;
    int frame;  // where the main timeline rests it for its turn
    // The accessors take the scene as an argument because the cases build a fresh one for each
    // tool, so a stored node pointer or flag address would be out of date. This one returns a
    // reference because putInTurn() also writes through it.
    bool& (*enabled)(Crown&);
    bool& (*dragging)(Crown&);
    Node* (*node)(Crown&);
    // Serves twice: as the point where the finger goes down to take the tool, and as the position
    // the tool must have again after gliding back.
    Vec2 rest;
    Node* (*target)(Crown&);
    const char* hint;     // played again 0.5 s after a release
    const char* working;  // played when it reaches its target
    bool restsAfterRelease;  // may not be taken again for 0.5 s
};

// Kept out of kDrags because polishing ends by counting moves over three spots, not by reaching
// one target. There is no working animation, so this entry must not be used where plays() is given
// `working`: a string cannot be built from a null pointer.
const Tool kCloth = {"cloth",
                     40,
                     [](Crown& c) -> bool& { return c.clothEnabled; },
                     [](Crown& c) -> bool& { return c.clothDragging; },
                     [](Crown& c) { return c.cloth; },
                     Crown::kClothRest,
                     [](Crown& c) { return c.dustSpots[1]; },
                     "itemAni0",
                     nullptr,
                     false};

// The order matters: the case about each drag's own target picks its tools by index, from 0 for
// the first hammer use to 4 for the stone.
const Tool kDrags[] = {
    {"hammer 1", 150, [](Crown& c) -> bool& { return c.hammerEnabled[0]; },
     [](Crown& c) -> bool& { return c.hammerDragging[0]; }, [](Crown& c) { return c.hammer; }, Crown::kHammerRest,
     [](Crown& c) { return c.dustSpots[1]; }, "itemAni1", "HammerWorking1", true},
    {"hammer 2", 270, [](Crown& c) -> bool& { return c.hammerEnabled[1]; },
     [](Crown& c) -> bool& { return c.hammerDragging[1]; }, [](Crown& c) { return c.hammer; }, Crown::kHammerRest,
     [](Crown& c) { return c.dustSpots[1]; }, "itemAni1Again", "HammerWorking2", true},
    {"drill 1", 480, [](Crown& c) -> bool& { return c.drillEnabled[0]; },
     [](Crown& c) -> bool& { return c.drillDragging[0]; }, [](Crown& c) { return c.drill; }, Crown::kDrillRest,
     [](Crown& c) { return c.cracks[0]; }, "itemAni2", "DrillWorking1", false},
    {"drill 2", 650, [](Crown& c) -> bool& { return c.drillEnabled[1]; },
     [](Crown& c) -> bool& { return c.drillDragging[1]; }, [](Crown& c) { return c.drill; }, Crown::kDrillRest,
     [](Crown& c) { return c.cracks[1]; }, "itemAni2Again", "DrillWorking2", false},
    {"stone", 1090, [](Crown& c) -> bool& { return c.stoneEnabled; },
     [](Crown& c) -> bool& { return c.stoneDragging; }, [](Crown& c) { return c.stone; }, Crown::kStoneRest,
     [](Crown& c) { return c.stoneSlot; }, "itemAni4", "StoneMoveOnCrown", false},
};

// Away from every target of the crown.
constexpr Vec2 kShort{700, 450};

// For what holds for the cloth as well as the others: being let go short and being taken again.
// Cases that need a target to end the drag go through kDrags instead.
std::vector<Tool> everyDraggedTool() {
    std::vector<Tool> tools{kCloth};
    tools.insert(tools.end(), std::begin(kDrags), std::end(kDrags));
    return tools;
}

class CrownScene : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    // Apart from SetUp() so that a loop can ask for an untouched scene on each pass. It has to
    // stay a void function, since the ASSERT macros return from it.
    void start() {
        // Held here, so the layer outlives a scene change that a case asks for.
        scene = Crown::createScene();
        ASSERT_EQ(scene->childCount(), 1u);
        crown = dynamic_cast<Crown*>(scene->children().front().get());
        ASSERT_NE(crown, nullptr);
        stage.director.replaceScene(scene, 0);
        stage.seconds(7);  // past the loading screen, the 3 s without touch and the cloth's 3 s
        // Forgets what the opening played, so effects(), stops() and plays() count from zero in
        // each fresh scene.
        stage.events.clear();
    }
    void putInTurn(const Tool& t) {
        // The cloth's turn is on after start(), so it is switched off first and the wanted flag
        // switched on last. For the cloth itself that order matters: the other way round would
        // leave it disabled. Pausing the timeline keeps the hint loop from moving the tool away
        // from its rest point.
        crown->clothEnabled = false;
        crown->rootTimeline->gotoFrameAndPause(t.frame);
        t.enabled(*crown) = true;
    }
    // A fresh scene in the tool's turn, the tool taken and let go short of its target.
    void letGoShort(const Tool& t) {
        start();
        putInTurn(t);
        down(t.rest);
        ASSERT_TRUE(t.dragging(*crown));
        EXPECT_TRUE(crown->handPointer->isVisible());
        moveTo(kShort);
        up(kShort);
    }
    // The decorating stage as the ornament's answer leaves it.
    void putInDecorating() {
        crown->clothEnabled = false;
        crown->rootTimeline->gotoFrameAndPause(1270);
        // Both the flags and the visibility are needed: the buttons stay hidden until the
        // ornament's answer, and a hidden button does not react to a tap. The tick's flag is left
        // alone; a case that needs it sets it itself.
        crown->categoryEnabled.fill(true);
        for (Node* button : crown->categoryButtons) button->setVisible(true);
    }
    // Like the other touch helpers it runs one frame, so the result can be checked at once. That
    // frame counts as elapsed time: up() followed by 0.5 s of waiting is slightly more than half a
    // second after the release.
    void down(Vec2 p) {
        stage.down(p.x, p.y);
        stage.frames(1);
    }
    void moveTo(Vec2 p) {
        stage.move(p.x, p.y);
        stage.frames(1);
    }
    void up(Vec2 p) {
        stage.up(p.x, p.y);
        stage.frames(1);
    }
    // The centre is worked out at the moment of the tap, so a node in motion is hit where it is
    // now. A hidden node can be given too; the touch then lands where it would stand, which is how
    // cases check that nothing hidden reacts.
    void tap(Node* n) {
        Vec2 p = centre(n);
        stage.tap(p.x, p.y);
        stage.frames(1);
    }
    // One move of the finger over a node, wobbling as a finger does.
    void moveOver(Node* n, int i) {
        Vec2 c = centre(n);
        // An even i gives an offset of (-4, -2), an odd one (4, 2). As callers raise i by one each
        // time, two moves in a row never repeat the same point, and both stay close to the centre
        // of the node.
        float d = i % 2 ? 4.0f : -4.0f;
        moveTo({c.x + d, c.y + d / 2});
    }
    size_t effects(const std::string& file) const {
        size_t n = 0;
        for (auto& e : stage.eventsOf("effect"))
            if (e["file"] == file) ++n;
        return n;
    }
    size_t stops() const { return stage.eventsOf("effect_stop").size(); }
    size_t plays(const std::string& node, const std::string& anim) const {
        size_t n = 0;
        // Other timeline events may carry no animation name, hence the empty default instead of a
        // plain lookup.
        for (auto& e : stage.eventsOf("timeline"))
            if (e["node"] == node && e["op"] == "play" && e.value("anim", "") == anim) ++n;
        return n;
    }

    // Declared before the scene, so it is destroyed after it: the fixture lets go of its scene
    // while the stage still exists.
    test::GameStage stage;
    engine::ScenePtr scene;
    // Not owned; it points at the layer inside `scene` and is set anew by start(). Nodes fetched
    // from it before a start() must not be used afterwards.
    Crown* crown = nullptr;
};

// --- layout ------------------------------------------------------------------------------

TEST_F(CrownScene, EveryToolIsOnTheScreenWhenItsTurnComesAndTheLevelPlaysToThePopup) {
    // Unlike the accessors of Tool, these return the flags by value: here nothing is forced, and
    // the level itself has to bring each turn, in the order of the list below.
    struct Step {
        const char* name;
        bool (*ready)(Crown&);
        Node* (*tool)(Crown&);
        Node* (*target)(Crown&);  // null: a tap
        bool (*dragging)(Crown&);
    };
    const Step steps[] = {
        {"hammer 1", [](Crown& c) { return c.hammerEnabled[0]; }, [](Crown& c) { return c.hammer; },
         [](Crown& c) { return c.dustSpots[1]; }, [](Crown& c) { return c.hammerDragging[0]; }},
        {"hammer 2", [](Crown& c) { return c.hammerEnabled[1]; }, [](Crown& c) { return c.hammer; },
         [](Crown& c) { return c.dustSpots[1]; }, [](Crown& c) { return c.hammerDragging[1]; }},
        {"drill 1", [](Crown& c) { return c.drillEnabled[0]; }, [](Crown& c) { return c.drill; },
         [](Crown& c) { return c.cracks[0]; }, [](Crown& c) { return c.drillDragging[0]; }},
        {"drill 2", [](Crown& c) { return c.drillEnabled[1]; }, [](Crown& c) { return c.drill; },
         [](Crown& c) { return c.cracks[1]; }, [](Crown& c) { return c.drillDragging[1]; }},
        {"glue", [](Crown& c) { return c.glueEnabled; }, [](Crown& c) { return c.glueBottle; }, nullptr, nullptr},
        {"stone", [](Crown& c) { return c.stoneEnabled; }, [](Crown& c) { return c.stone; },
         [](Crown& c) { return c.stoneSlot; }, [](Crown& c) { return c.stoneDragging; }},
        {"ornament", [](Crown& c) { return c.ornamentEnabled; }, [](Crown& c) { return c.ornament; }, nullptr,
         nullptr},
    };
    auto waitFor = [&](auto ready) {
        // Steps single frames, so it goes on as soon as the flag turns on, and gives up after 600
        // frames, which is 20 s at 30 frames a second. That is more than the pauses between steps
        // need, yet keeps a level that got stuck from running for ever.
        for (int frames = 0; !ready() && frames < 30 * 20; ++frames) stage.frames(1);
        ASSERT_TRUE(ready()) << "its turn never came";
        stage.seconds(0.5);  // the hint has begun
    };
    // Being shown is not enough for a finger: the node must also be nearly opaque, above 200 of
    // 255, and lie wholly on the screen.
    auto expectReachable = [&](Node* n) {
        EXPECT_TRUE(n->isShown());
        EXPECT_GT(n->displayedOpacity(), 200);
        EXPECT_TRUE(onScreen(n->worldBoundingBox()));
    };

    // The cloth over each spot in turn, until the spot is clean.
    ASSERT_TRUE(crown->clothEnabled);
    expectReachable(crown->cloth);
    for (size_t d = 0; d < 3; ++d) {
        SCOPED_TRACE("spot " + std::to_string(d + 1));
        EXPECT_GT(crown->dustSpots[d]->opacity(), Crown::kPolishedOpacity);
        EXPECT_TRUE(onScreen(crown->dustSpots[d]->worldBoundingBox()));
        // The cloth is taken where it is now, in the middle of its hint, rather than at its rest
        // point.
        down(centre(crown->cloth));
        ASSERT_TRUE(crown->clothDragging);
        // A spot at 255 needs 236 moves: 235 bring it down to 20 and one more finds it polished.
        // The limit of 300 leaves room for that and still ends the loop if the spot never comes
        // clean.
        for (int i = 0; !crown->dustClean[d] && i < 300; ++i) moveOver(crown->dustSpots[d], i);
        EXPECT_TRUE(crown->dustClean[d]);
        up(centre(crown->dustSpots[d]));
        // Longer than the 0.5 s after which a released cloth gets its hint back, so the next spot
        // starts with the cloth resting again. After the third spot the drag is already over and
        // the release changes nothing.
        stage.seconds(0.6);
    }
    EXPECT_FALSE(crown->clothEnabled);

    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        waitFor([&] { return step.ready(*crown); });
        Node* tool = step.tool(*crown);
        expectReachable(tool);
        if (!step.target) {
            tap(tool);
            // The flag must drop with the tap itself, or a second tap during the answer could
            // start the step again.
            EXPECT_FALSE(step.ready(*crown));
            continue;
        }
        Node* target = step.target(*crown);
        EXPECT_TRUE(target->isShown());
        EXPECT_TRUE(onScreen(target->worldBoundingBox()));
        // Both points are taken before the touch, because the tool follows the finger from then
        // on.
        const Vec2 from = centre(tool), to = centre(target);
        down(from);
        ASSERT_TRUE(step.dragging(*crown));
        // Walks the straight line in twenty equal parts; the last one, i = 20, is the target's
        // centre. The loop stops earlier if the tool already ends its drag on the way.
        for (int i = 1; i <= 20 && step.dragging(*crown); ++i) moveTo(from + (to - from) * (float(i) / 20));
        EXPECT_FALSE(step.dragging(*crown)) << "the drag never reached its target";
        up(to);
    }

    // Decorating: the panel rests at the origin; its buttons, the grid's thumbnails and
    // page buttons are on the screen.
    waitFor([&] { return crown->tickEnabled; });
    EXPECT_EQ(crown->decoPanel->position(), Vec2(0, 0));
    EXPECT_EQ(crown->decoPanel->scaleX(), 1);
    EXPECT_EQ(crown->decoPanel->scaleY(), 1);
    EXPECT_EQ(crown->decoPanel->rotation(), 0);
    expectReachable(crown->cameraButton);
    expectReachable(crown->tickButton);
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE("category " + std::to_string(j));
        expectReachable(crown->categoryButtons[size_t(j)]);
        tap(crown->categoryButtons[size_t(j)]);
        ASSERT_TRUE(crown->grid->isShown());
        expectReachable(crown->gridNextArrow);
        expectReachable(crown->gridPrevArrow);
        // A thumbnail's key is category * 100 + page * 10 + slot, so slot 2 on page 1 of category
        // 1 is 112. The page is read from the scene instead of being taken as 0.
        for (int s = 0; s < 3; ++s) expectReachable(crown->itemSprites[size_t(j * 100 + crown->currentPage * 10 + s)]);
        tap(crown->itemSprites[size_t(j * 100 + crown->currentPage * 10)]);
        EXPECT_FALSE(crown->grid->isVisible());
        // Gives the pick time to fly to the crown; its stand is checked only after that.
        stage.seconds(0.8);
        EXPECT_TRUE(crown->standItems[size_t(j)]->isShown());
        EXPECT_TRUE(onScreen(crown->standItems[size_t(j)]->worldBoundingBox()));
    }

    // The popup comes 3.5 s after the tick.
    tap(crown->tickButton);
    // Absent after 3.4 s and present 0.2 s later: the two checks close in on the delay from both
    // sides.
    stage.seconds(3.4);
    EXPECT_EQ(crown->childByName("LevelUp"), nullptr);
    stage.seconds(0.2);
    EXPECT_NE(crown->childByName("LevelUp"), nullptr);
}

TEST_F(CrownScene, TheSceneFileStartsTheSpotsDirtyAndTheLaterToolsOutOfSight) {
    for (Node* spot : crown->dustSpots) EXPECT_GT(spot->opacity(), Crown::kPolishedOpacity);
    EXPECT_FALSE(crown->dustSparkle->isVisible());
    EXPECT_FALSE(crown->handPointer->isVisible());
    // The later tools are kept away in two manners. These three lie beyond the edge of the screen,
    // while the stone, the ornament and the decorating buttons below are not shown.
    for (Node* n : {crown->hammer, crown->drill, crown->glueBottle})
        EXPECT_FALSE(onScreen(n->worldBoundingBox())) << n->name();
    EXPECT_FALSE(crown->stone->isShown());
    EXPECT_FALSE(crown->ornament->isShown());
    EXPECT_FALSE(crown->grid->isShown());
    EXPECT_FALSE(crown->tickButton->isShown());
    EXPECT_FALSE(crown->cameraButton->isShown());
    EXPECT_FALSE(onScreen(crown->decoPanel->worldBoundingBox()));
    for (Node* piece : crown->oldPieces) EXPECT_TRUE(piece->isShown());
}

// --- polishing ---------------------------------------------------------------------------

TEST_F(CrownScene, EachMoveOverADirtySpotCountsAndAPolishedSpotStopsEverythingAndResetsTheCount) {
    // The first three numbers set up the spot, the count and the rub; the rest is what must be
    // found afterwards, with the cloth still held.
    struct Case {
        const char* name;
        int opacity, count, moves;
        int wantOpacity, wantCount;
        bool clean, sparkle;
        size_t sounds, stops;
    };
    // A counted move takes 1 off the opacity and adds 1 to the count, and the sound comes at
    // multiples of 40. So 235 moves from 255 leave 20 and give five sounds, at 40, 80, 120, 160
    // and 200. The sparkle is switched on when the count reaches 20, not whenever it is higher:
    // starting at 39, one move gives 40 and a sound but no sparkle. A move over a spot already at
    // 20 sets the count to 0, marks it clean and stops the effects, once per move.
    const Case cases[] = {
        {"a spot from 255, 19 moves", 255, 0, 19, 236, 19, false, false, 0, 0},
        {"the 20th counted move shows the sparkle", 255, 0, 20, 235, 20, false, true, 0, 0},
        {"235 moves bring 255 to 20, not clean yet", 255, 0, 235, 20, 235, false, true, 5, 0},
        {"the next move finds it polished", 255, 0, 236, 20, 0, true, true, 5, 1},
        {"the count goes on from where it was", 100, 39, 1, 99, 40, false, false, 1, 0},
        {"a polished spot, passed over three times", 20, 15, 3, 20, 0, true, false, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        Node* spot = crown->dustSpots[0];
        spot->setOpacity(uint8_t(c.opacity));
        crown->polishCount = c.count;
        down(Crown::kClothRest);
        for (int i = 0; i < c.moves; ++i) moveOver(spot, i);
        EXPECT_EQ(spot->opacity(), c.wantOpacity);
        EXPECT_EQ(crown->polishCount, c.wantCount);
        EXPECT_EQ(crown->dustClean[0], c.clean);
        EXPECT_EQ(crown->dustSparkle->isVisible(), c.sparkle);
        EXPECT_EQ(effects("sounds/shinner-cleaning.mp3"), c.sounds);
        EXPECT_EQ(stops(), c.stops);
        EXPECT_TRUE(crown->clothDragging);  // the other two spots are still dusty
    }
}

// The opacity belongs to the spot and outlives the release; the count and the sparkle belong to
// one hold of the cloth.
TEST_F(CrownScene, LettingGoOfTheClothKeepsTheSpotsAndCountsAgainFromNothing) {
    Node* spot = crown->dustSpots[0];
    down(Crown::kClothRest);
    for (int i = 0; i < 25; ++i) moveOver(spot, i);
    ASSERT_TRUE(crown->dustSparkle->isVisible());
    up(kShort);
    EXPECT_EQ(crown->polishCount, 0);
    EXPECT_FALSE(crown->dustSparkle->isVisible());
    EXPECT_EQ(spot->opacity(), 255 - 25);

    stage.seconds(0.6);
    down(Crown::kClothRest);
    // Nineteen moves are one short of the sparkle if the count began at 0. Had it gone on from 25,
    // the twentieth move would make 45 and not 20. The opacity adds up over both rubs: 25 + 20 =
    // 45.
    for (int i = 0; i < 19; ++i) moveOver(spot, i);
    EXPECT_FALSE(crown->dustSparkle->isVisible());
    moveOver(spot, 19);
    EXPECT_TRUE(crown->dustSparkle->isVisible());
    EXPECT_EQ(spot->opacity(), 255 - 45);
}

TEST_F(CrownScene, PolishingEndsOnTheMoveThatFindsTheLastSpotPolished) {
    for (size_t d = 0; d < 3; ++d) crown->dustSpots[d]->setOpacity(20);
    // The clean flags are set by a move over a polished spot, not by the opacity alone, so the two
    // finished spots need them set by hand.
    crown->dustClean[0] = crown->dustClean[1] = true;
    crown->dustSpots[2]->setOpacity(21);
    down(Crown::kClothRest);
    // Takes the last spot from 21 to 20, which is still a counted move; the next one finds it at
    // 20 and ends the polishing.
    moveOver(crown->dustSpots[2], 0);
    EXPECT_TRUE(crown->clothDragging);
    moveOver(crown->dustSpots[2], 1);
    EXPECT_FALSE(crown->clothDragging);
    EXPECT_FALSE(crown->clothEnabled);
    EXPECT_FALSE(crown->dustSparkle->isVisible());
    EXPECT_EQ(crown->polishCount, 0);
    EXPECT_EQ(stage.eventsOf("particle").back()["file"], "particles/endScene.plist");

    moveTo(kShort);  // the cloth is no longer held
    up(kShort);
    stage.seconds(0.35);
    expectAt(crown->cloth, Crown::kClothRest);
    // A cloth dropped short would get its hint back; one whose work is done glides home without
    // it.
    EXPECT_EQ(plays("CrownMaking", "itemAni0"), 0u);
    // With the 0.35 s before and the frames of the touches this passes 1 s after the end of
    // polishing, when the cloth is taken away. The 2 s further down pass the 3 s mark, when the
    // hammer's turn begins.
    stage.seconds(0.65);
    EXPECT_EQ(plays("CrownMaking", "towalRemove"), 1u);
    EXPECT_FALSE(crown->hammerEnabled[0]);
    stage.seconds(2.0);
    EXPECT_EQ(effects("sounds/hammer-usestr.mp3"), 1u);
    EXPECT_EQ(plays("CrownMaking", "itemAni1"), 1u);
    EXPECT_TRUE(crown->hammerEnabled[0]);
}

// --- tools let go short of their targets -------------------------------------------------------

TEST_F(CrownScene, AToolLetGoShortGlidesBackAndItsHintReturnsHalfASecondLater) {
    for (const Tool& t : everyDraggedTool()) {
        SCOPED_TRACE(t.name);
        letGoShort(t);
        EXPECT_FALSE(t.dragging(*crown));
        EXPECT_FALSE(crown->handPointer->isVisible());
        // Right after the release the hammer's flag is off, while the other tools can be taken at
        // once.
        EXPECT_EQ(t.enabled(*crown), !t.restsAfterRelease);

        // By now the glide is over but the hint is still to come. Another 0.2 s, with the frame
        // that up() ran, crosses the half second, and the hint must have started exactly once.
        stage.seconds(0.3);
        expectAt(t.node(*crown), t.rest);
        EXPECT_EQ(plays("CrownMaking", t.hint), 0u);
        stage.seconds(0.2);
        EXPECT_EQ(plays("CrownMaking", t.hint), 1u);
        EXPECT_TRUE(t.enabled(*crown));
    }
}

TEST_F(CrownScene, OnlyTheHammerRestsHalfASecondBeforeItCanBeTakenAgain) {
    for (const Tool& t : everyDraggedTool()) {
        SCOPED_TRACE(t.name);
        letGoShort(t);
        // Taken again at once, where it glides.
        const Vec2 gliding = centre(t.node(*crown));
        // Aims at the tool on its way home, not at its rest point, since it has only just been let
        // go.
        down(gliding);
        EXPECT_EQ(t.dragging(*crown), !t.restsAfterRelease);
        if (t.restsAfterRelease) {
            up(gliding);
            stage.seconds(0.5);
            down(t.rest);
            EXPECT_TRUE(t.dragging(*crown));
            continue;
        }
        // Held, it neither glides on nor is taken by its returning hint.
        stage.seconds(0.6);
        // Taking the tool again has to cancel both the glide and the waiting hint; otherwise the
        // hint's animation would pull it from the finger.
        EXPECT_EQ(plays("CrownMaking", t.hint), 0u);
        // A new point, 20 above the last one, so the exact comparison cannot pass on a position
        // left over from the first drag.
        moveTo(kShort + Vec2(0, 20));
        EXPECT_EQ(t.node(*crown)->position(), kShort + Vec2(0, 20));
    }
}

// --- the drags reach only their own targets ------------------------------------------------

TEST_F(CrownScene, EachDragEndsOnlyOnItsOwnTargetAndBothHammerUsesTargetTheMiddleSpot) {
    struct Case {
        // A reference into kDrags, which lives as long as the program.
        const Tool& tool;
        std::vector<Node* (*)(Crown&)> elsewhere;
    };
    const Case cases[] = {
        {kDrags[0], {[](Crown& c) { return c.dustSpots[0]; }, [](Crown& c) { return c.dustSpots[2]; },
                     [](Crown& c) { return c.cracks[0]; }, [](Crown& c) { return c.cracks[1]; }}},
        {kDrags[1], {[](Crown& c) { return c.dustSpots[0]; }, [](Crown& c) { return c.dustSpots[2]; },
                     [](Crown& c) { return c.cracks[0]; }, [](Crown& c) { return c.cracks[1]; }}},
        {kDrags[2], {[](Crown& c) { return c.cracks[1]; }, [](Crown& c) { return c.dustSpots[1]; }}},
        {kDrags[3], {[](Crown& c) { return c.cracks[0]; }, [](Crown& c) { return c.dustSpots[1]; }}},
        {kDrags[4], {[](Crown& c) { return c.dustSpots[1]; }, [](Crown& c) { return c.cracks[0]; }}},
    };
    for (const Case& c : cases) {
        const Tool& t = c.tool;
        SCOPED_TRACE(t.name);
        start();
        putInTurn(t);
        down(t.rest);
        // The finger jumps from centre to centre in single moves, so the tool does not sweep over
        // its own target in between.
        for (auto elsewhere : c.elsewhere) moveTo(centre(elsewhere(*crown)));
        EXPECT_TRUE(t.dragging(*crown));
        EXPECT_EQ(plays("CrownMaking", t.working), 0u);

        moveTo(centre(t.target(*crown)));
        EXPECT_FALSE(t.dragging(*crown));
        EXPECT_FALSE(t.enabled(*crown));
        EXPECT_FALSE(crown->handPointer->isVisible());
        EXPECT_EQ(plays("CrownMaking", t.working), 1u);
        // The animation has the tool now: the finger no longer moves it, and letting go
        // sends nothing back.
        const Vec2 at = t.node(*crown)->position();
        // The finger is still down here, so this move would carry the tool along if the drag had
        // not ended.
        moveTo(kShort);
        EXPECT_EQ(t.node(*crown)->position(), at);
        up(kShort);
        stage.seconds(0.6);
        EXPECT_EQ(plays("CrownMaking", t.hint), 0u);
    }
}

// --- decorating ---------------------------------------------------------------------------------

TEST_F(CrownScene, ANewCrownReplacesTheOldPiecesAndGemsAndStarsLeaveThem) {
    struct Case {
        int pick;
        int openedMeanwhile;  // a category opened while the pick flies, or -1
        bool replaces;
    };
    // The last two rows open another category during the flight. A new crown still replaces the
    // pieces with the gems open, and a gem still leaves them with the crowns open: what counts is
    // the category picked from, not the one open on landing.
    const Case cases[] = {{0, -1, false}, {1, -1, false}, {2, -1, true}, {2, 0, true}, {0, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pick " + std::to_string(c.pick) + ", opened meanwhile " + std::to_string(c.openedMeanwhile));
        start();
        putInDecorating();
        tap(crown->categoryButtons[size_t(c.pick)]);
        tap(crown->itemSprites[size_t(c.pick * 100)]);
        EXPECT_EQ(effects("sounds/CrownDressUp/0.mp3"), 1u);
        if (c.openedMeanwhile >= 0) tap(crown->categoryButtons[size_t(c.openedMeanwhile)]);
        stage.seconds(0.8);
        engine::Sprite* stand = crown->standItems[size_t(c.pick)];
        // Items are numbered from 0 in the sounds but their pictures on the crown from 1, so the
        // first thumbnail plays 0.mp3 and shows 1.png.
        EXPECT_EQ(stand->picture(), crown->itemFolders[size_t(c.pick)] + "1.png");
        EXPECT_TRUE(stand->isShown());
        for (Node* piece : crown->oldPieces) EXPECT_EQ(piece->isVisible(), !c.replaces);
    }
}

// The decorating buttons come in with the panel, but show only once they answer: after the
// ornament has gone onto the crown.
TEST_F(CrownScene, TheDecoratingButtonsShowOnlyOnceTheyAnswer) {
    for (Node* button : crown->categoryButtons) EXPECT_FALSE(button->isShown());
    crown->ornamentEnabled = true;
    crown->rootTimeline->gotoFrameAndPause(1210);
    for (Node* button : crown->categoryButtons) EXPECT_FALSE(button->isShown()) << "the ornament still waits";
    tap(crown->ornament);
    EXPECT_FALSE(crown->categoryEnabled[0]);
    // The buttons' own animation starts 3.1666 s after the ornament is tapped, so this waits just
    // past it.
    stage.seconds(3.3);
    for (size_t j = 0; j < crown->categoryButtons.size(); ++j) {
        EXPECT_TRUE(crown->categoryEnabled[j]);
        EXPECT_TRUE(crown->categoryButtons[j]->isShown());
    }
}

TEST_F(CrownScene, PageArrowsWrapAndNothingHiddenReacts) {
    putInDecorating();
    // The grid closed: its arrows and thumbnails are not there, even with the flag on.
    crown->gridOpen = true;
    // The page would become 1 if the hidden arrow took the touch, as the flag alone would allow
    // it.
    tap(crown->gridNextArrow);
    EXPECT_EQ(crown->currentPage, 0);
    tap(crown->gridPrevArrow);
    EXPECT_EQ(crown->currentPage, 0);
    tap(crown->itemSprites[0]);
    EXPECT_TRUE(stage.eventsOf("effect").empty());
    // The tick before the ornament's answer shows it.
    crown->tickEnabled = true;
    tap(crown->tickButton);
    EXPECT_EQ(plays("DecoBg", "RemoveGrid"), 0u);

    tap(crown->categoryButtons[1]);
    struct Turn {
        Node* (*arrow)(Crown&);
        int page;
    };
    // There are two pages, so the second "next" wraps from 1 to 0 and "previous" wraps from 0 to
    // 1. The list must end on page 1, which the pick after the loop relies on.
    const Turn turns[] = {{[](Crown& c) { return c.gridNextArrow; }, 1},
                          {[](Crown& c) { return c.gridNextArrow; }, 0},
                          {[](Crown& c) { return c.gridPrevArrow; }, 1}};
    for (const Turn& t : turns) {
        tap(t.arrow(*crown));
        EXPECT_EQ(crown->currentPage, t.page);
        for (int p = 0; p < 2; ++p)
            for (int s = 0; s < 3; ++s) EXPECT_EQ(crown->itemSprites[size_t(100 + p * 10 + s)]->isShown(), p == t.page);
    }
    // The thumbnail under the finger is the one of the page shown: page 1, slot 2 is item 5.
    tap(crown->itemSprites[112]);
    // Three slots a page make it 1 * 3 + 2 = 5; slot 2 of the first page would have played 2.mp3.
    EXPECT_EQ(effects("sounds/CrownDressUp/5.mp3"), 1u);
    // The category buttons before the decorating stage.
    start();
    // The panel is in its place but the category flags and buttons are as the scene began, so the
    // tap must open nothing.
    crown->rootTimeline->gotoFrameAndPause(1270);
    tap(crown->categoryButtons[0]);
    EXPECT_FALSE(crown->grid->isVisible());
    EXPECT_FALSE(crown->gridOpen);
}

// --- home and next ---------------------------------------------------------------------------

TEST_F(CrownScene, HomeStopsTheRunningStepAndStores7ForTheMap) {
    crown->clothEnabled = false;
    crown->rootTimeline->gotoFrameAndPause(890);
    crown->glueEnabled = true;
    tap(crown->glueBottle);
    // Stops between two parts of the glue's answer: the drop sounds at 0.6666 s, and the bottle is
    // removed only at 3.1666 s.
    stage.seconds(1);
    ASSERT_EQ(effects("sounds/spadrop.mp3"), 1u);

    stage.tap(700, 550);
    bool stored = false;
    for (auto& s : stage.eventsOf("setting"))
        if (s["key"] == keys::HandPointerPosition) stored = s["value"] == 7;
    EXPECT_TRUE(stored);
    // Well past the moment the glue would have handed over to the stone. The layer can still be
    // read after the scene change because the fixture holds the scene.
    stage.seconds(8);
    EXPECT_EQ(plays("CrownMaking", "RemoveGlowBottle"), 0u);
    EXPECT_FALSE(crown->stoneEnabled);
    auto scenes = stage.eventsOf("scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_NE(scenes.back()["name"].get<std::string>().find("GamePlaySceneSelection"), std::string::npos);
}

TEST_F(CrownScene, NextGoesToNecklaceMakingWithoutThePopup) {
    stage.tap(840, 550);
    stage.seconds(1.5);
    EXPECT_EQ(effects("congratulation.mp3"), 0u);
    EXPECT_EQ(crown->childByName("LevelUp"), nullptr);
    auto scenes = stage.eventsOf("scene");
    // Exactly one change since start() cleared the events: the button leads straight to the next
    // level, with no other scene between.
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_NE(scenes[0]["name"].get<std::string>().find("GamePlaySceneNeckleMaking"), std::string::npos);
}

} // namespace
