// The hair salon on a game stage: its scene files laid out for a finger, played through step
// by step, and the edge cases the story script does not reach: the rubs' thresholds and their
// shared count, released tools, the styling panel's grids, the tick, the photo, home and next.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "activities/grooming/GamePlaySceneHairStyling.h"
#include "app/keys.h"
#include "engine/capture.h"
#include "engine/particles.h"
#include "engine/render/offscreen_target.h"
#include "engine/sprite.h"
#include "engine/timeline.h"
#include "game/game_stage.h"

namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::Rect;
using engine::Vec2;
using Hair = GamePlaySceneHairStyling;

// The stage takes touches in world coordinates, so the middle is read from the world box; the
// node's own position would miss when its parent is moved or scaled.
Vec2 centre(Node* n) {
    Rect r = n->worldBoundingBox();
    return {r.midX(), r.midY()};
}
// The stage is 960 by 640, and a box that just touches an edge still counts as on the screen.
bool onScreen(const Rect& r) { return r.minX() >= 0 && r.maxX() <= 960 && r.minY() >= 0 && r.maxY() <= 640; }
// A null node or one that is not a sprite gives an empty string, so a comparison with a picture
// name fails instead of crashing.
std::string pictureOf(Node* n) {
    auto* s = dynamic_cast<engine::Sprite*>(n);
    return s ? s->picture() : "";
}

// The salon, past its loading screen and the exit dialog's 3 s without touch, with a
// writable folder of its own for photos.
struct Salon {
    test::GameStage stage;
    engine::ScenePtr scene;
    // Not owned: it points into the scene held above and is valid only as long as that is. The
    // cast in the constructor leaves it null if the scene's first child is not the salon.
    Hair* hair = nullptr;
    fs::path data;

    // The folder's name joins the process id and the test's name, so test processes running side
    // by side do not share photos. Several salons within one test do get the same name, which is
    // why the folder is emptied both here and in the destructor.
    Salon() {
        data = fs::temp_directory_path() / ("gb-hair-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        stage.files.setWritablePath(data.string());
        // The capture service is reached through a free function and not through the stage, so a
        // request left by an earlier salon could still be waiting; it is failed before this one
        // starts.
        engine::capture().failPending();
        scene = Hair::createScene();  // held here, so the layer outlives a scene change
        hair = dynamic_cast<Hair*>(scene->children().front().get());
        stage.director.replaceScene(scene, 0);
        stage.seconds(7);
        // Every counter below reads the stage's event list, so clearing it here makes counts start
        // at zero with the salon ready to play.
        stage.events.clear();
    }
    // The body runs before the members are destroyed, so a waiting capture is answered while the
    // scene and the stage still exist. The error code keeps a failed delete from throwing out of a
    // destructor.
    ~Salon() {
        engine::capture().failPending();
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    // Press and release come without a frame between them; the single frame afterwards, 1/30 s,
    // lets the answer begin. Tests that measure times have to add that frame for each tap.
    void tapAt(Vec2 p) {
        stage.down(p.x, p.y);
        stage.up(p.x, p.y);
        stage.frames(1);
    }
    // Taps the place, not the node: a hidden or covered node gets no special treatment, and
    // whatever reacts at that point answers. The tests of hidden buttons depend on this.
    void tap(Node* n) { tapAt(centre(n)); }
    // One move of a finger that wobbles over the hair, or one well away from it.
    void moveOverHair(int i) {
        // Odd numbers land 4 right and 2 up from the hair's middle, even numbers the same distance
        // the other way, so passing a running counter makes each move differ from the last.
        const Vec2 c = centre(hair->hairTargetNode);
        const float d = i % 2 ? 4.0f : -4.0f;
        stage.move(c.x + d, c.y + d / 2);
        stage.frames(1);
    }
    void moveAway() {
        stage.move(150, 150);
        stage.frames(1);
    }
    // Lifts the finger at the same far point that moveAway uses, so a tool let go here has a way
    // to travel back to its rest.
    void release() {
        stage.up(150, 150);
        stage.frames(1);
    }
    // Counts starts since the list was last cleared. Looped and single plays of one file are kept
    // apart, because the oil hand loops the rub sound while the mask hand and the towel play it
    // once at a time.
    size_t effects(const std::string& file, bool loop) const {
        size_t n = 0;
        for (auto& e : stage.eventsOf("effect"))
            if (e["file"] == file && e["loop"] == loop) ++n;
        return n;
    }
    size_t allEffects() const { return stage.eventsOf("effect").size(); }
    // The default for the animation's name covers timeline events that carry none.
    size_t plays(const std::string& node, const std::string& anim) const {
        size_t n = 0;
        for (auto& e : stage.eventsOf("timeline"))
            if (e["node"] == node && e["op"] == "play" && e.value("anim", "") == anim) ++n;
        return n;
    }
    size_t bursts() const {
        size_t n = 0;
        for (auto& e : stage.eventsOf("particle"))
            if (e["file"] == "particles/endScene.plist" && e["op"] == "start") ++n;
        return n;
    }

    // The styling panel as the scissors leave it: in place, its buttons, the camera and the tick on.
    void openStyling() {
        // The oil is already live when the constructor returns, and left on it could take a tap
        // meant for the panel.
        hair->itemTapEnabled[Hair::kOil] = false;
        hair->styleBgNode->setPosition(0, 0);
        hair->gridButtonEnabled.fill(true);
        hair->cameraEnabled = true;
        hair->cameraButton->setVisible(true);
        hair->tickNode->setVisible(true);
        hair->tickEnabled = true;
    }
    // Entries 0 to 5 are the colours, three to a page; 6 and 7 turn to the first and the second
    // page.
    std::vector<int> enabledColours() const {
        std::vector<int> on;
        for (int e = 0; e < 8; ++e)
            if (hair->colourEnabled[size_t(e)]) on.push_back(e);
        return on;
    }
};

// --- the scene files, played through -----------------------------------------------------

struct Step {
    // One turn of the salon told through functions, so a single loop can play tools whose flags
    // and nodes are kept in different arrays.
    const char* name;
    std::function<bool(Hair&)> ready;
    std::function<Node*(Hair&)> tool;
    std::function<bool(Hair&)> dragging;  // null: a tap step
    std::function<Node*(Hair&)> panel;    // the panel the tool lies on, if any
};

// The index is captured by value because the functions outlive this call. The first null marks a
// step done by one tap, the second a tool that lies on no panel.
Step tapStep(const char* name, int tool) {
    return {name, [tool](Hair& h) { return h.itemTapEnabled[size_t(tool)]; },
            [tool](Hair& h) { return h.itemNodes[size_t(tool)]; }, nullptr, nullptr};
}
Step handStep(const char* name, int hand) {
    return {name, [hand](Hair& h) { return h.handRubTapEnabled[size_t(hand)]; },
            [hand](Hair& h) { return h.handRubNodes[size_t(hand)]; },
            [hand](Hair& h) { return h.handRubDragging[size_t(hand)]; }, nullptr};
}
// The comb and the scissors have flags and nodes of their own, and they lie on the cutting panel,
// whose place is checked as well.
Step cuttingStep(const char* name, int tool) {
    return {name, [tool](Hair& h) { return h.cuttingTapEnabled[size_t(tool)]; },
            [tool](Hair& h) { return h.cuttingItemNodes[size_t(tool)]; }, nullptr,
            [](Hair& h) { return h.cuttingNode; }};
}

// Plays the whole salon on one stage without setting any flag by hand: each tool must be made
// ready by the answer to the one before, so the order of the list is the order of the salon.
TEST(HairLayout, EveryToolIsShownOnTheScreenAndHintedWhenItsTurnComesAndItsTargetIsInView) {
    Salon s;
    ASSERT_NE(s.hair, nullptr);
    Hair& h = *s.hair;
    EXPECT_TRUE(onScreen(h.hairTargetNode->worldBoundingBox()));
    const Step steps[] = {
        tapStep("oil", Hair::kOil),
        handStep("oil hand", Hair::kOilHand),
        tapStep("mask", Hair::kMask),
        handStep("mask hand", Hair::kMaskHand),
        tapStep("shower", Hair::kShower),
        {"towel", [](Hair& x) { return x.itemTapEnabled[Hair::kTowel]; }, [](Hair& x) { return x.itemNodes[Hair::kTowel]; },
         [](Hair& x) { return x.itemDragging[Hair::kTowel]; }, nullptr},
        tapStep("dryer", Hair::kDryer),
        tapStep("cutting kit", Hair::kCuttingPanel),
        cuttingStep("comb", Hair::kComb),
        cuttingStep("scissors", Hair::kScissors),
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // At 30 frames a second this waits at most 20 s for the turn, so a step that never comes
        // fails the test instead of hanging it.
        int frames = 0;
        while (!step.ready(h) && frames++ < 30 * 20) s.stage.frames(1);
        ASSERT_TRUE(step.ready(h)) << "its turn never came";
        s.stage.frames(3);
        Node* tool = step.tool(h);
        EXPECT_TRUE(tool->isShown());
        EXPECT_GT(tool->displayedOpacity(), 200);
        // Its hint loop moves or swells it, within about a second and a half.
        const Rect first = tool->worldBoundingBox();
        // Compares one left and one top edge over 45 frames, 1.5 s, with the box at the start; a
        // change in either in any frame is enough.
        bool hinted = false;
        for (int f = 0; f < 45; ++f) {
            s.stage.frames(1);
            const Rect now = tool->worldBoundingBox();
            hinted = hinted || now.minX() != first.minX() || now.maxY() != first.maxY();
        }
        EXPECT_TRUE(hinted);
        // Read again after the hint has run, since the loop has moved the tool; the tap below aims
        // at where it is now.
        const Rect box = tool->worldBoundingBox();
        EXPECT_TRUE(onScreen(box)) << box.minX() << " " << box.minY() << " " << box.maxX() << " " << box.maxY();
        if (step.panel) {
            Node* panel = step.panel(h);
            // The panel comes in by an animation, so its resting place, size and angle are checked
            // to be exact before anything on it is tapped.
            EXPECT_EQ(panel->position(), Vec2(0, 0));
            EXPECT_EQ(panel->scaleX(), 1);
            EXPECT_EQ(panel->rotation(), 0);
        }
        const Vec2 at = centre(tool);
        if (!step.dragging) {
            s.tapAt(at);
            // The flag must fall at the tap itself, not when the answer is over; otherwise a
            // second tap could start the step again.
            EXPECT_FALSE(step.ready(h));
            continue;
        }
        // The finger stays down through the whole rub. The limit of 300 moves leaves room above
        // the longest rub, the oil's 250.
        s.stage.down(at.x, at.y);
        s.stage.frames(1);
        ASSERT_TRUE(step.dragging(h));
        int moves = 0;
        while (step.dragging(h) && moves++ < 300) s.moveOverHair(moves);
        EXPECT_FALSE(step.dragging(h)) << "the rub did not finish in 300 moves";
        // The rub ended with the finger still down, so it is lifted before the next tool is
        // pressed.
        s.release();
    }

    // The styling panel: its buttons, the tick and the camera come in place and on the screen.
    s.stage.seconds(7.6);
    ASSERT_TRUE(h.tickEnabled);
    EXPECT_EQ(h.styleBgNode->position(), Vec2(0, 0));
    // The camera has a type of its own, and a braced list needs one element type, hence the cast.
    for (Node* n : {h.gridButtonNodes[0], h.gridButtonNodes[1], h.tickNode, static_cast<Node*>(h.cameraButton)}) {
        EXPECT_TRUE(n->isShown());
        EXPECT_TRUE(onScreen(n->worldBoundingBox()));
    }
    const auto shownAndOnScreen = [](std::vector<Node*> nodes) {
        for (Node* n : nodes) {
            EXPECT_TRUE(n->isShown()) << n->name();
            EXPECT_TRUE(onScreen(n->worldBoundingBox())) << n->name();
        }
    };
    s.tap(h.gridButtonNodes[0]);
    shownAndOnScreen({h.styleNodes[0], h.styleNodes[1], h.styleNodes[2]});
    // Pressed while the style grid is still open: the colour grid has to take its place without a
    // style being chosen first.
    s.tap(h.gridButtonNodes[1]);
    shownAndOnScreen({h.colourNodes[0], h.colourNodes[1], h.colourNodes[2], h.colourNodes[6], h.colourNodes[7]});
    s.tap(h.colourNodes[7]);
    shownAndOnScreen({h.colourNodes[3], h.colourNodes[4], h.colourNodes[5]});
    s.tap(h.tickNode);
    // The popup comes 3.5 s after the tick.
    s.stage.seconds(3.6);
    EXPECT_NE(h.childByName("LevelUp"), nullptr);
}

// The rubs add to or take from whatever values the scene files hold, so a changed file could
// shorten a rub or end it at once. These checks tie the files to the numbers the code counts from.
TEST(HairLayout, TheSceneFilesStartTheRubsAndTheHairWhereTheRulesExpect) {
    Salon s;
    Hair& h = *s.hair;
    // A mask that already began at the threshold would be finished by the first move.
    EXPECT_LT(h.hairMaskNodes[0]->opacity(), Hair::kMaskRubbedIn);
    EXPECT_EQ(h.hairMaskNodes[1]->opacity(), 0);  // the shower fades the wet hair in
    // The gloss is there but has no size, because the oil rub uses its progress as the scale, from
    // 0 to 1.
    EXPECT_EQ(h.oilMaskNode->scaleX(), 0);
    EXPECT_GT(h.oilMaskNode->opacity(), 250);
    EXPECT_FALSE(h.handRubNodes[0]->isVisible());
    EXPECT_FALSE(h.handRubNodes[1]->isVisible());
    EXPECT_FALSE(h.tickNode->isVisible());
    EXPECT_FALSE(h.cameraButton->isVisible());
    EXPECT_FALSE(h.styleGridNode->isVisible());
    EXPECT_FALSE(h.colourGridNode->isVisible());
    // The princess wears her hair from the start: only its picture and place change later.
    EXPECT_TRUE(h.hairFullNode->isShown());
    EXPECT_EQ(h.hairFullNode->position(), Hair::kHairPosition);
    for (Node* lock : h.hairLockNodes) EXPECT_TRUE(lock->isShown());
    // Every hand rests on the hair, and the towel's rest is where the scene file puts it.
    for (Node* hand : h.handRubNodes) {
        EXPECT_EQ(hand->position(), Hair::kHandRest);
        EXPECT_TRUE(hand->boundingBox().intersects(h.hairTargetNode->boundingBox()));
    }
    EXPECT_EQ(h.itemNodes[Hair::kTowel]->position(), Hair::kTowelRest);
    EXPECT_TRUE(h.itemTapEnabled[Hair::kOil]);  // the start's 3 s are over
}

// --- the rubs ----------------------------------------------------------------------------------

// One drag of the salon: how to make it the current step and what it has rubbed so far.
struct Drag {
    // The functions let the same checks run over all three rubs, although the oil keeps a fraction
    // and the other two a shared count.
    const char* name;
    void (*enable)(Hair&);
    Node* (*tool)(Hair&);
    Vec2 rest;
    bool (*dragging)(Hair&);
    // Progress is given in counted moves. The oil adds 0.004 a move, so 0.2 divided by 0.004 reads
    // as 50 moves; the others return the count itself.
    double (*progress)(Hair&);
    const char* hint;
};

// Other tests pick these by place: 0 is the oil hand, 1 the mask hand, 2 the towel.
const Drag kDrags[] = {
    {"oil hand",
     [](Hair& h) {
         // Both hands start hidden, so the flag alone would not match the state the step before
         // leaves.
         h.handRubTapEnabled[Hair::kOilHand] = true;
         h.handRubNodes[Hair::kOilHand]->setVisible(true);
     },
     [](Hair& h) { return h.handRubNodes[Hair::kOilHand]; }, Hair::kHandRest,
     [](Hair& h) { return h.handRubDragging[Hair::kOilHand]; }, [](Hair& h) { return h.oilProgress / 0.004; },
     "HandRubAni1"},
    {"mask hand",
     [](Hair& h) {
         h.handRubTapEnabled[Hair::kMaskHand] = true;
         h.handRubNodes[Hair::kMaskHand]->setVisible(true);
     },
     [](Hair& h) { return h.handRubNodes[Hair::kMaskHand]; }, Hair::kHandRest,
     [](Hair& h) { return h.handRubDragging[Hair::kMaskHand]; }, [](Hair& h) { return double(h.rubCount); },
     "HandRubAni2"},
    {"towel",
     [](Hair& h) {
         h.itemTapEnabled[Hair::kTowel] = true;
         // The scene file starts this picture at 0, which is already below the towel's limit of
         // 21: the first move would end the rub.
         h.hairMaskNodes[1]->setOpacity(255);  // as the shower leaves the hair
     },
     [](Hair& h) { return h.itemNodes[Hair::kTowel]; }, Hair::kTowelRest,
     [](Hair& h) { return h.itemDragging[Hair::kTowel]; }, [](Hair& h) { return double(h.rubCount); }, "itemAni3"},
};

// Leaves the finger down on the tool with no move counted yet; the caller moves and lifts it.
// Grabbing the towel again puts the wet hair back to 255, so across two grabs only the count shows
// what was kept.
void grab(Salon& s, const Drag& d) {
    s.hair->itemTapEnabled[Hair::kOil] = false;
    d.enable(*s.hair);
    const Vec2 at = centre(d.tool(*s.hair));
    s.stage.down(at.x, at.y);
    s.stage.frames(1);
}

// Each move over the hair is paired with one beside it. Were the second kind counted, the rub
// would end after about 125 pairs instead of on move 250.
TEST(HairRubs, TheOilFinishesOnItsTwoHundredAndFiftiethMoveOverTheHairAndMovesAwayCountNothing) {
    Salon s;
    Hair& h = *s.hair;
    grab(s, kDrags[0]);
    ASSERT_TRUE(h.handRubDragging[Hair::kOilHand]);
    for (int i = 1; i <= 249; ++i) {
        s.moveAway();
        s.moveOverHair(i);
        // The gloss spreads with every move and soaks in only down to a sheen.
        ASSERT_EQ(h.oilMaskNode->opacity(), std::max(255 - i, Hair::kOilSheen)) << i;
    }
    // 249 moves of 0.004 make 0.996, one short of the end.
    EXPECT_LT(h.oilProgress, 1.0f);
    EXPECT_TRUE(h.handRubDragging[Hair::kOilHand]);
    EXPECT_FLOAT_EQ(h.oilMaskNode->scaleX(), h.oilProgress);
    EXPECT_EQ(s.effects("sounds/towelruc.mp3", true), 1u);  // looped once, from the first move on
    EXPECT_EQ(s.bursts(), 0u);

    // With one move missing, a move beside the hair must still not be the one that finishes.
    s.moveAway();
    EXPECT_LT(h.oilProgress, 1.0f);
    s.moveOverHair(0);
    EXPECT_GE(h.oilProgress, 1.0f);
    EXPECT_FALSE(h.handRubDragging[Hair::kOilHand]);
    EXPECT_FALSE(h.handRubTapEnabled[Hair::kOilHand]);
    EXPECT_FALSE(h.handRubNodes[Hair::kOilHand]->isVisible());
    EXPECT_TRUE(s.stage.eventsOf("effect_stop").back().value("all", false));
    EXPECT_EQ(s.bursts(), 1u);
    s.moveOverHair(1);  // the finger goes on: nothing more is counted
    EXPECT_FLOAT_EQ(h.oilMaskNode->scaleX(), h.oilProgress);
    EXPECT_EQ(h.oilMaskNode->opacity(), Hair::kOilSheen) << "the sheen stays for her to see";

    // Two frames have passed since the finishing move, so this stands at 1.97 s, just before the
    // mask's turn at 2 s, and the next wait takes it to 2.17 s.
    s.stage.seconds(1.9);
    EXPECT_FALSE(h.itemTapEnabled[Hair::kMask]);
    s.stage.seconds(0.2);
    EXPECT_TRUE(h.itemTapEnabled[Hair::kMask]);
    EXPECT_EQ(s.plays("HairStyling", "itemAni1"), 1u);
}

// Opacities and the count are set close to their limits, so a few moves reach each edge instead of
// hundreds.
TEST(HairRubs, TheMaskFinishesPast240AndTheTowelBelow21AndTheTowelGoesOnWithTheMasksCount) {
    Salon s;
    Hair& h = *s.hair;
    // The oil's sheen gives way as the mask is rubbed in over it, and is gone with it.
    h.oilMaskNode->setScale(1);
    h.oilMaskNode->setOpacity(Hair::kOilSheen);
    // One move takes the mask to 120, half of its 240, so half of the sheen must be left.
    h.hairMaskNodes[0]->setOpacity(119);
    h.rubCount = 18;
    grab(s, kDrags[1]);
    s.moveOverHair(0);
    EXPECT_EQ(h.oilMaskNode->opacity(), Hair::kOilSheen / 2);
    h.hairMaskNodes[0]->setOpacity(239);
    // One move makes this 39, which puts the next move on the fortieth, where the rub sound would
    // be due.
    h.rubCount = 38;
    s.moveOverHair(0);
    EXPECT_EQ(h.hairMaskNodes[0]->opacity(), 240);
    EXPECT_EQ(h.oilMaskNode->opacity(), 0);
    EXPECT_EQ(h.rubCount, 39);
    // This move would have been the fortieth; it finishes the rub instead and is not counted.
    s.moveOverHair(1);
    EXPECT_EQ(s.effects("sounds/towelruc.mp3", false), 0u);
    // The finishing move jumps the mask from 240 to fully opaque instead of adding one.
    EXPECT_EQ(h.hairMaskNodes[0]->opacity(), 255);
    EXPECT_EQ(h.rubCount, 39);
    EXPECT_FALSE(h.handRubDragging[Hair::kMaskHand]);
    EXPECT_FALSE(h.handRubTapEnabled[Hair::kMaskHand]);
    EXPECT_FALSE(h.handRubNodes[Hair::kMaskHand]->isVisible());
    EXPECT_EQ(s.bursts(), 1u);
    s.release();
    s.stage.seconds(2.1);
    EXPECT_TRUE(h.itemTapEnabled[Hair::kShower]);
    EXPECT_EQ(s.plays("HairStyling", "itemAni2"), 1u);

    // The towel's first counted move is the shared count's fortieth.
    h.itemTapEnabled[Hair::kShower] = false;
    grab(s, kDrags[2]);
    // The pointer shows while the towel is held and goes at its first move over the hair.
    EXPECT_TRUE(h.handPointer->isVisible());
    s.moveOverHair(0);
    EXPECT_EQ(h.rubCount, 40);
    EXPECT_EQ(s.effects("sounds/towelruc.mp3", false), 1u);
    EXPECT_FALSE(h.handPointer->isVisible());
    // The limit is tested before the fade: 22 becomes 21, 21 becomes 20, and only the move that
    // finds 20 ends the rub and clears the rest. The count goes 40, 41, 42 and is not raised by
    // the finishing move.
    h.hairMaskNodes[1]->setOpacity(22);
    s.moveOverHair(1);
    EXPECT_EQ(h.hairMaskNodes[1]->opacity(), 21);
    s.moveOverHair(2);
    EXPECT_EQ(h.hairMaskNodes[1]->opacity(), 20);
    EXPECT_TRUE(h.itemDragging[Hair::kTowel]);
    s.moveOverHair(3);
    EXPECT_EQ(h.hairMaskNodes[1]->opacity(), 0);
    EXPECT_EQ(h.rubCount, 42);
    EXPECT_FALSE(h.itemDragging[Hair::kTowel]);
    EXPECT_FALSE(h.itemTapEnabled[Hair::kTowel]);
    EXPECT_EQ(s.bursts(), 2u);
    s.release();
    // The finished towel glides home by itself; with the release's frame this is past the 0.3 s
    // the glide needs.
    s.stage.seconds(0.4);
    EXPECT_NEAR(h.itemNodes[Hair::kTowel]->position().x, Hair::kTowelRest.x, 1e-3);
    EXPECT_NEAR(h.itemNodes[Hair::kTowel]->position().y, Hair::kTowelRest.y, 1e-3);
    // Brings the time since the finishing move to about 2.17 s: the tools are cleared away at 2 s,
    // while the dryer waits until 4 s.
    s.stage.seconds(1.7);
    EXPECT_EQ(s.plays("HairStyling", "RemoveItem"), 1u);
    EXPECT_FALSE(h.itemTapEnabled[Hair::kDryer]);
    s.stage.seconds(2.0);
    EXPECT_EQ(s.effects("sounds/dryerstr.mp3", false), 1u);
    EXPECT_EQ(s.plays("HairStyling", "itemAni4"), 1u);
    EXPECT_TRUE(h.itemTapEnabled[Hair::kDryer]);
}

// Each case gets a new salon, because the mask and the towel share one count and a leftover would
// shift the fortieth move.
TEST(HairRubs, TheMaskHandAndTheTowelSoundOnceOnEveryFortiethMoveAndTheOilHandLoopsOncePerHold) {
    struct Case {
        const Drag& drag;
        std::vector<int> onceAt;  // moves that start the rub sound once
        int loops;
    };
    const Case cases[] = {{kDrags[0], {}, 1}, {kDrags[1], {40, 80, 120}, 0}, {kDrags[2], {40, 80, 120}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag.name);
        Salon s;
        grab(s, c.drag);
        std::vector<int> onceAt;
        for (int i = 1; i <= 120; ++i) {
            s.moveAway();
            // Comparing the number of plays before and after a single move tells which move made
            // the sound, not just how many there were.
            const size_t before = s.effects("sounds/towelruc.mp3", false);
            s.moveOverHair(i);
            if (s.effects("sounds/towelruc.mp3", false) > before) onceAt.push_back(i);
        }
        EXPECT_EQ(onceAt, c.onceAt);
        EXPECT_EQ(s.effects("sounds/towelruc.mp3", true), size_t(c.loops));
        EXPECT_NEAR(c.drag.progress(*s.hair), 120, 1e-3);
    }
}

TEST(HairRubs, AReleasedHandOrTowelGlidesBackKeepsItsProgressAndIsHintedOnlyWhileLeftAlone) {
    for (const Drag& d : kDrags) {
        SCOPED_TRACE(d.name);
        Salon s;
        Hair& h = *s.hair;
        grab(s, d);
        for (int i = 1; i <= 50; ++i) s.moveOverHair(i);
        ASSERT_NEAR(d.progress(h), 50, 1e-3);
        // Counted first because only the one stop made by this release is wanted.
        const size_t stops = s.stage.eventsOf("effect_stop").size();
        s.release();
        EXPECT_FALSE(d.dragging(h));
        EXPECT_EQ(s.stage.eventsOf("effect_stop").size(), stops + 1);
        EXPECT_FALSE(h.handPointer->isVisible());
        // With the release's frame this is 0.33 s: the tool is home, but the hint is due only at
        // 0.5 s. The following 0.2 s carries it to 0.53 s.
        s.stage.seconds(0.3);
        EXPECT_NEAR(d.tool(h)->position().x, d.rest.x, 1e-3);
        EXPECT_NEAR(d.tool(h)->position().y, d.rest.y, 1e-3);
        EXPECT_EQ(s.plays("HairStyling", d.hint), 0u);
        s.stage.seconds(0.2);
        EXPECT_EQ(s.plays("HairStyling", d.hint), 1u);

        // Taken again: the rub goes on where it stopped.
        grab(s, d);
        EXPECT_TRUE(d.dragging(h));
        for (int i = 1; i <= 10; ++i) s.moveOverHair(i);
        EXPECT_NEAR(d.progress(h), 60, 1e-3);

        // Let go and taken again within the half second: no hint pulls it from under the finger.
        s.release();
        // Caught 0.13 s after letting go, on its way home, so the press must aim at where the tool
        // is now.
        s.stage.seconds(0.1);
        const Vec2 gliding = centre(d.tool(h));
        // Pressed directly and not through grab, which would switch the tool on again: the release
        // itself must have left it live.
        s.stage.down(gliding.x, gliding.y);
        s.stage.frames(1);
        ASSERT_TRUE(d.dragging(h));
        // Holds still past the moment the hint was due; the one play counted is still that of the
        // first release.
        s.stage.seconds(0.6);
        EXPECT_EQ(s.plays("HairStyling", d.hint), 1u);
        s.moveOverHair(0);
        EXPECT_NEAR(d.progress(h), 61, 1e-3);
        // Move 0 is an even one, so the finger is 4 left and 2 down from the hair's middle, and
        // the tool's position must be exactly there.
        const Vec2 finger = centre(h.hairTargetNode) + Vec2(-4, -2);
        EXPECT_EQ(d.tool(h)->position(), finger);
    }
}

// --- the styling panel ------------------------------------------------------------------------

TEST(HairStyling, AColourBeforeAnyStyleUsesStyle0AndAStyleAfterItReskinsTheColoursButKeepsTheColour) {
    // Pictures are named by style, then colour counted from 1, while grid entries count from 0:
    // entry 2 under style 0 gives HairColour/0/3.png and a colour index of 3.
    Salon s;
    Hair& h = *s.hair;
    s.openStyling();
    s.tap(h.gridButtonNodes[1]);
    EXPECT_EQ(s.effects("sounds/applyHair2.mp3", false), 1u);
    s.tap(h.colourNodes[2]);
    EXPECT_EQ(pictureOf(h.hairMoveNode), "HairColour/0/3.png");
    EXPECT_EQ(s.plays("HairStyling", "HairMove"), 1u);
    EXPECT_EQ(h.colourIndex, 3);
    EXPECT_NE(pictureOf(h.hairFullNode), "HairColour/0/3.png");  // the colour is still on its way
    // The colour reaches the hair 0.8333 s after its tap; the tap's frame and this wait make 0.88
    // s.
    s.stage.seconds(0.85);
    EXPECT_EQ(pictureOf(h.hairFullNode), "HairColour/0/3.png");
    EXPECT_EQ(h.hairFullNode->position(), Hair::kHairPosition);
    // The sound carries the entry's number, 2, not the picture's 3.
    EXPECT_EQ(s.effects("sounds/DressUp/2.mp3", false), 1u);
    for (Node* lock : h.hairLockNodes) EXPECT_FALSE(lock->isVisible());

    s.tap(h.gridButtonNodes[0]);
    EXPECT_TRUE(h.styleGridNode->isVisible());
    EXPECT_FALSE(h.colourGridNode->isVisible());
    s.tap(h.styleNodes[2]);
    EXPECT_EQ(h.styleIndex, 2);
    EXPECT_EQ(h.colourIndex, 3);
    // A new style goes on in its first colour although the stored index stays 3, so the picture
    // and the index differ until a colour is tapped again.
    EXPECT_EQ(pictureOf(h.hairFullNode), "HairColour/2/1.png");
    EXPECT_FALSE(h.styleGridNode->isVisible());
    for (int e = 0; e < 6; ++e)
        EXPECT_EQ(pictureOf(h.colourNodes[size_t(e)]), "HairColour/2/Small/" + std::to_string(e + 1) + ".png");
    // The two page buttons sit in the same array as the colours but must keep their own pictures
    // when the style changes.
    for (int e = 6; e < 8; ++e) EXPECT_EQ(pictureOf(h.colourNodes[size_t(e)]).find("HairColour"), std::string::npos);
}

TEST(HairStyling, TheColourPagesNeverEnableBothHalvesAndOnlyShownEntriesAndButtonsReact) {
    Salon s;
    Hair& h = *s.hair;
    s.openStyling();
    const std::vector<int> firstPage = {0, 1, 2, 6, 7}, secondPage = {3, 4, 5, 6, 7};
    struct Tap {
        const char* what;
        std::function<Node*(Hair&)> node;
        std::vector<int> enabled;
        bool styles;
    };
    // The taps run in this order on one salon, and each starts from the state the one before left.
    // That is how the list shows that a colour grid left on any page opens again on its first.
    const Tap taps[] = {
        {"colour grid", [](Hair& x) { return x.gridButtonNodes[1]; }, firstPage, false},
        {"second page", [](Hair& x) { return x.colourNodes[7]; }, secondPage, false},
        {"second page again", [](Hair& x) { return x.colourNodes[7]; }, secondPage, false},
        {"first page", [](Hair& x) { return x.colourNodes[6]; }, firstPage, false},
        {"style grid", [](Hair& x) { return x.gridButtonNodes[0]; }, {}, true},
        {"colour grid again, on its first page", [](Hair& x) { return x.gridButtonNodes[1]; }, firstPage, false},
        {"style grid again", [](Hair& x) { return x.gridButtonNodes[0]; }, {}, true},
    };
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.what);
        s.tap(t.node(h));
        EXPECT_EQ(s.enabledColours(), t.enabled);
        EXPECT_EQ(h.styleEnabled[0] && h.styleEnabled[1] && h.styleEnabled[2], t.styles);
        EXPECT_EQ(h.styleGridNode->isVisible(), t.styles);
        EXPECT_EQ(h.colourGridNode->isVisible(), !t.styles);
        // The flags and what is drawn must agree for each colour, so nothing unseen can be tapped
        // and nothing seen is dead.
        for (int e = 0; e < 6; ++e) EXPECT_EQ(h.colourNodes[size_t(e)]->isShown(), h.colourEnabled[size_t(e)]) << e;
    }

    // The closed colour grid's entries and page buttons, a hidden page's colours and a hidden
    // tick do nothing, even where their flags were left on.
    s.tap(h.styleNodes[0]);  // closes the style grid, which lies over the colour grid
    const size_t sounds = s.allEffects();
    const size_t moves = s.plays("HairStyling", "HairMove");
    // Turning every flag on leaves visibility as the only thing that can refuse these taps.
    h.colourEnabled.fill(true);
    for (int e : {0, 3, 7}) s.tap(h.colourNodes[size_t(e)]);
    EXPECT_EQ(s.plays("HairStyling", "HairMove"), moves);
    EXPECT_FALSE(h.colourNodes[3]->isVisible());
    s.tap(h.gridButtonNodes[1]);
    h.colourEnabled.fill(true);
    s.tap(h.colourNodes[4]);  // under colour 1 of the first page: colour 1 is the one shown
    // The tap lands on entry 1, whose colour is number 2; entry 4 would have given 5.
    EXPECT_EQ(h.colourIndex, 2);
    h.tickNode->setVisible(false);
    s.tap(h.tickNode);
    EXPECT_TRUE(h.tickEnabled);
    // The chosen colour adds nothing yet, since its own sound comes only when the colour reaches
    // the hair.
    EXPECT_EQ(s.allEffects(), sounds + 2);  // the colour grid button's two sounds
}

TEST(HairStyling, TheTickEndsTheLevelAndTurnsEveryStylingControlOffButNotTheCamera) {
    Salon s;
    Hair& h = *s.hair;
    s.openStyling();
    // Opens the colour grid first, so that there are enabled colours for the tick to turn off.
    s.tap(h.gridButtonNodes[1]);
    s.tap(h.tickNode);
    EXPECT_FALSE(h.tickEnabled);
    EXPECT_TRUE(std::none_of(h.gridButtonEnabled.begin(), h.gridButtonEnabled.end(), [](bool b) { return b; }));
    EXPECT_TRUE(std::none_of(h.styleEnabled.begin(), h.styleEnabled.end(), [](bool b) { return b; }));
    EXPECT_TRUE(s.enabledColours().empty());
    EXPECT_TRUE(h.cameraEnabled);
    EXPECT_EQ(s.plays("HairStyleBg", "RemoveItem"), 1u);

    // Nothing of the panel reacts any more, wherever it has gone (four taps: 0.133 s).
    const size_t sounds = s.allEffects();
    for (Node* n : {h.gridButtonNodes[0], h.gridButtonNodes[1], h.colourNodes[0], h.colourNodes[7]}) s.tap(n);
    EXPECT_EQ(s.allEffects(), sounds);
    // Zero means that no colour has been chosen.
    EXPECT_EQ(h.colourIndex, 0);

    // The tick's frame and the four taps have used 0.17 s, so this is 1.42 s, before the burst at
    // 1.5 s. The waits after it stand at 1.57 s, then at 3.37 s and 3.57 s, on either side of the
    // popup at 3.5 s.
    s.stage.seconds(1.25);
    EXPECT_EQ(s.bursts(), 0u);
    s.stage.seconds(0.15);
    EXPECT_EQ(s.bursts(), 1u);
    s.stage.seconds(1.8);
    EXPECT_EQ(h.childByName("LevelUp"), nullptr);
    s.stage.seconds(0.2);
    EXPECT_NE(h.childByName("LevelUp"), nullptr);

    // The popup holds the scene: the camera beside it takes no photo of "Well done!".
    s.tap(h.cameraButton);
    EXPECT_EQ(s.effects("sounds/camera.mp3", false), 0u);
    // The missing sound alone would not prove it: no capture may have been asked for either.
    EXPECT_FALSE(engine::capture().hasPending());
}

// --- the photo, home and next ----------------------------------------------------------------

TEST(HairPhoto, HidesTheGridButtonsButNotTheTickAndOnlyASuccessfulCaptureSaves) {
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "capture succeeds" : "capture fails");
        Salon s;
        Hair& h = *s.hair;
        s.hair->cameraEnabled = false;
        s.tap(h.cameraButton);  // hidden and not yet allowed
        EXPECT_EQ(s.effects("sounds/camera.mp3", false), 0u);

        s.openStyling();
        s.tap(h.cameraButton);
        EXPECT_EQ(s.effects("sounds/camera.mp3", false), 1u);
        for (Node* n : {h.gridButtonNodes[0], h.gridButtonNodes[1], static_cast<Node*>(h.cameraButton),
                        static_cast<Node*>(h.homeButton), static_cast<Node*>(h.nextButton)})
            EXPECT_FALSE(n->isVisible());
        // The tick stays in sight during the photo, so a capture that fails still leaves a way to
        // end the level.
        EXPECT_TRUE(h.tickNode->isVisible());
        EXPECT_FALSE(h.soundMenu->isVisible());
        EXPECT_TRUE(h.photoFrame->isVisible());
        // The hidden grid buttons do not react while the photo is taken.
        const size_t sounds = s.allEffects();
        s.tapAt(centre(h.gridButtonNodes[0]));
        EXPECT_EQ(s.allEffects(), sounds);
        EXPECT_FALSE(h.styleGridNode->isVisible());
        // Frames on this stage do not answer the request, so it is still waiting after the tap
        // above, and the test decides its outcome itself.
        ASSERT_TRUE(engine::capture().hasPending());

        if (succeeds) {
            // Draws the running scene at half the stage's size and hands over that picture as the
            // captured screen.
            engine::OffscreenTarget target(480, 320);
            target.drawFrame(s.stage.director);
            engine::capture().fulfil(target.surface());
        } else {
            engine::capture().failPending();
        }
        s.stage.frames(1);
        const auto sent = s.stage.sentNames();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "savePhoto"), succeeds ? 1 : 0);
        // Both rounds use the same folder, but it is emptied between them, so the photo of the
        // successful round cannot be mistaken for one saved by the failed round.
        EXPECT_EQ(fs::exists(s.data / "GalleryImageName.png"), succeeds);
        if (succeeds) {
            for (Node* n : {h.gridButtonNodes[0], h.gridButtonNodes[1], static_cast<Node*>(h.cameraButton)})
                EXPECT_TRUE(n->isVisible());
            EXPECT_TRUE(h.soundMenu->isVisible());
            EXPECT_FALSE(h.photoFrame->isVisible());
        }
        // Whatever became of the photo, the tick still ends the level.
        s.tap(h.tickNode);
        s.stage.seconds(3.6);
        EXPECT_NE(h.childByName("LevelUp"), nullptr);
    }
}

// Leaves in the middle of the oil's answer, when a sound is looping and later parts are still due,
// to show that nothing scheduled by the old scene goes on after the change.
TEST(HairButtons, HomeStopsTheRunningStepAndStores3AndNextGoesToTheMakeUpWithoutThePopup) {
    struct Case {
        const char* name;
        Vec2 button;
        const char* scene;
        int stored;  // "HandPointerPosition"; -1: not written by the salon
    };
    for (const Case& c : {Case{"home", {40, 550}, "GamePlaySceneSelection", 3},
                          Case{"next", {40, 410}, "GamePlaySceneMakeUp", -1}}) {
        SCOPED_TRACE(c.name);
        Salon s;
        Hair& h = *s.hair;
        s.tap(h.itemNodes[Hair::kOil]);
        // The oil's loop starts 0.5 s after the tap and would stop at 3.5 s, so at 1 s it is
        // surely running.
        s.stage.seconds(1);
        ASSERT_EQ(s.effects("sounds/oildrop.mp3", true), 1u);
        s.tapAt(c.button);
        bool stored = false;
        for (auto& e : s.stage.eventsOf("setting"))
            if (e["key"] == keys::HandPointerPosition && e["value"] == 3) stored = true;
        EXPECT_EQ(stored, c.stored == 3);
        EXPECT_EQ(s.effects("sounds/selection.mp3", false), 2u);  // the oil's tap and the button
        // Longer than the 6 s after which the oil's answer would hand over to the hand rub. The
        // layer can still be read because the salon holds its scene.
        s.stage.seconds(8);
        EXPECT_EQ(s.effects("sounds/oilend.mp3", false), 0u) << "the oil's answer went on";
        EXPECT_FALSE(h.handRubTapEnabled[Hair::kOilHand]);
        EXPECT_EQ(h.childByName("LevelUp"), nullptr);
        auto scenes = s.stage.eventsOf("scene");
        ASSERT_FALSE(scenes.empty());
        // The last scene event is the one that counts, and its name only has to contain the
        // expected one.
        EXPECT_NE(scenes.back()["name"].get<std::string>().find(c.scene), std::string::npos);
    }
}

} // namespace
