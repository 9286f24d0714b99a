// The kitchen (level 9) on the game stage. First its layout for a finger: played through by
// touch, every tool is on the screen when its turn comes, with its target in view, the hand
// on what it marks and the panel it lies on at rest; exactly one step waits at a time. Then
// what the playthrough does not reach: dead knives, a decoration on another item's shadow,
// the plate's turns, released nuggets and decorations, the held frames, hidden controls,
// home and next. Each case brings the scene into the state the stages before it leave.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "activities/party/GamePlaySceneFoodMaking.h"
#include "app/keys.h"
#include "engine/timeline.h"
#include "game/game_stage.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::Vec2;
using Food = GamePlaySceneFoodMaking;

Rect screen() { return {0, 0, engine::kDesignWidth, engine::kDesignHeight}; }
// Edges that touch count as inside, so a tool lying flush with the screen border still passes.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}
// Uses the bounding box in world coordinates, so it gives a touch point for nodes nested in a
// panel as well as for direct children of the scene.
Vec2 centre(Node* n) {
    const Rect r = n->worldBoundingBox();
    return {r.midX(), r.midY()};
}
// Where the hand taps: the middle of its ring.
Vec2 fingertip(Food& f) { return centre(f.handPointer->childByName("tapRing")); }

// Adds up every enable flag of the scene, each bool counting as 0 or 1. Drag flags are not
// included: an item in the hand stays pickable until it lands, so it still counts as the one
// waiting step.
int stepsWaiting(Food& f) {
    int n = f.tapButtonEnabled;
    for (bool b : f.toolEnabled) n += b;
    for (bool b : f.meatCutEnabled) n += b;
    for (bool b : f.nuggetPickable) n += b;
    for (bool b : f.vegCutEnabled) n += b;
    for (bool b : f.decoPickable) n += b;
    return n;
}

// Plays the scene through touches on the stage and reads its fields and trace events to see what
// happened. The state helpers write the scene's flags and timelines directly, which lets a case
// start in the middle of the level.
class Kitchen : public ::testing::Test {
protected:
    // Besides gtest's own call, the cases that loop over a table call this again for every row.
    // Each call makes a fresh scene but keeps the same stage, whose clock runs on.
    void SetUp() override {
        // Held here, so the layer outlives a scene change that a case asks for.
        scene = Food::createScene();
        ASSERT_EQ(scene->childCount(), 1u);
        food = dynamic_cast<Food*>(scene->children().front().get());
        ASSERT_NE(food, nullptr);
        stage.director.replaceScene(scene, 0);
        stage.seconds(7);  // past the loading screen and the exit dialog's 3 s without touch
        // Counts of sounds, plays and scene changes in the cases start from here, so nothing from
        // the opening is included in them.
        stage.events.clear();
    }

    // The touch point is measured once, before the touch. The extra frame lets the scene answer
    // before the caller checks anything.
    void tap(Node* n) {
        const Vec2 c = centre(n);
        stage.tap(c.x, c.y);
        stage.frames(1);
    }
    // Leaves the finger on the screen; the caller ends the touch with `up`.
    void down(Node* n) {
        const Vec2 c = centre(n);
        stage.down(c.x, c.y);
        stage.frames(1);
    }
    // The finger, already down, moves to `to` in `moves` moves, one a frame.
    void moveTo(Vec2 from, Vec2 to, int moves = 8) {
        // Counting from 1 skips the point where the finger already is and makes the last move end
        // on `to`: from x 100 to x 300 in 8 moves it goes 125, 150 and so on up to 300.
        for (int k = 1; k <= moves; ++k) {
            stage.move(from.x + (to.x - from.x) * float(k) / float(moves), from.y + (to.y - from.y) * float(k) / float(moves));
            stage.frames(1);
        }
    }
    void up(Vec2 at) {
        stage.up(at.x, at.y);
        stage.frames(1);
    }
    // Counts the starts of a sound since the events were last cleared, looping and one-shot alike.
    size_t effects(const std::string& file) const {
        size_t n = 0;
        for (auto& e : stage.eventsOf("effect"))
            if (e["file"] == file) ++n;
        return n;
    }
    // Only entries with op "play" count, so a timeline put on a single frame does not raise the
    // number.
    size_t plays(const std::string& node, const std::string& anim) const {
        size_t n = 0;
        for (auto& e : stage.eventsOf("timeline"))
            if (e["node"] == node && e["op"] == "play" && e.value("anim", "") == anim) ++n;
        return n;
    }
    // Compares the position in the parent's coordinates, not on the screen, so `p` has to be given
    // in the same coordinates.
    static void expectAt(Node* n, Vec2 p) {
        EXPECT_NEAR(n->position().x, p.x, 1e-3);
        EXPECT_NEAR(n->position().y, p.y, 1e-3);
    }

public:
    // The states the stages before a case leave.
    void meatReady() {  // the washing done: the chicken on the board, the knife over its first line
        // SetUp runs past the moment the oil bottle is enabled. Without clearing it here, two
        // steps would be waiting once the case enables its own. The cut's own flag is left to the
        // case, which first needs the knife dead.
        food->toolEnabled.fill(false);
        food->rootTimeline->gotoFrameAndPause(304);
    }
    void nuggetsReady() {  // the plate has brought the nuggets
        food->toolEnabled.fill(false);
        food->rootTimeline->gotoFrameAndPause(900);
        food->nuggetPickable[0] = true;
    }
    // Moves the panel to (0, 0), its place at rest, and sets its own timeline. Only the tool flags
    // are cleared, so a meat cut enabled beforehand stays enabled.
    void cuttingPanelIn(int frame) {
        food->toolEnabled.fill(false);
        food->cuttingVegBg->setPosition(0, 0);
        food->cuttingTimeline->gotoFrameAndPause(frame);
    }
    // Builds on nuggetsReady, then passes the turn from nugget 0 to nugget 1 so that one step
    // waits. This helper and decorationTwoReady have to be public: a test class derived from
    // Kitchen may not form `&Kitchen::nuggetOneReady` from a protected member.
    void nuggetOneReady() {  // nugget 0 in the pan
        nuggetsReady();
        food->nuggetPickable[0] = false;
        food->rootTimeline->gotoFrameAndPause(985);
        food->nuggetPickable[1] = true;
    }
    // Wraps dishReady without parameters, so that its address fits the same member pointer type as
    // nuggetOneReady.
    void decorationTwoReady() { dishReady(292, 2); }
    // Hides the items before `item`, as they are after landing, and enables `item` alone. With
    // item 0 nothing is hidden. `item` must be a valid decoration index.
    void dishReady(int frame, int item) {
        food->toolEnabled.fill(false);
        food->decoBg->setPosition(0, 0);
        food->decoTimeline->gotoFrameAndPause(frame);
        for (int i = 0; i < item; ++i) food->decoItems[size_t(i)]->setVisible(false);
        food->decoPickable[size_t(item)] = true;
    }

protected:
    test::GameStage stage;
    // Declared after `stage`, so it is released before the stage is destroyed.
    engine::ScenePtr scene;
    // Borrowed from `scene`, which keeps it alive; each SetUp points it at the new layer.
    Food* food = nullptr;
};

// --- the layout, played through ------------------------------------------------------------

struct Step {
    std::string name;
    // Reads the scene's enable flag for this step. The layout case polls it once a frame and
    // expects it to be off again as soon as the step is taken.
    std::function<bool(Food&)> ready;
    // The nodes are given as functions of the scene, so the list can be built without one and
    // looked up at the moment of use.
    std::function<Node*(Food&)> tool;
    std::function<Node*(Food&)> target;  // empty: a tap
    std::function<Node*(Food&)> panel;   // the panel the tool lies on, if any
    // kNone means the hand is not checked for this step, not that it has to be hidden.
    enum Hint { kNone, kAtTool, kAtTarget } hint = kNone;
};

// The order of the list is the order of play, because the case waits for each entry in turn and
// skips none. An entry in the wrong place would run into the time limit or find another step
// waiting.
std::vector<Step> kitchenSteps() {
    std::vector<Step> steps;
    // Returns a function that captures the index by value, since it is called long after the loop
    // or call that made it has ended.
    auto tool = [](int i) { return [i](Food& f) { return f.tools[size_t(i)]; }; };
    auto washing = [](Food& f) { return f.washingBg; };
    auto cutting = [](Food& f) { return f.cuttingVegBg; };
    auto dish = [](Food& f) { return f.decoBg; };
    steps.push_back({"oil", [](Food& f) { return f.toolEnabled[Food::kOilBottle]; }, tool(Food::kOilBottle), {}, {}});
    steps.push_back({"tap button", [](Food& f) { return f.tapButtonEnabled; }, [](Food& f) { return f.tapButton; }, {},
                     washing, Step::kAtTool});
    // All the cuts of the chicken use one knife node; only the flag tells them apart. The
    // vegetable cuts work the same way with their own knife.
    for (int i = 0; i < Food::kMeatCuts; ++i)
        steps.push_back({"meat cut " + std::to_string(i), [i](Food& f) { return f.meatCutEnabled[size_t(i)]; },
                         [](Food& f) { return f.meatKnife; }, {}, {}});
    // The nuggets share the pan as their target, while each decoration further down has a shadow
    // of its own.
    for (int i = 0; i < Food::kNuggets; ++i)
        steps.push_back({"nugget " + std::to_string(i), [i](Food& f) { return f.nuggetPickable[size_t(i)]; },
                         [i](Food& f) { return f.nuggets[size_t(i)]; }, [](Food& f) { return f.pan; }, {},
                         Step::kAtTarget});
    steps.push_back({"plate", [](Food& f) { return f.toolEnabled[Food::kNuggetPlate]; }, tool(Food::kNuggetPlate), {},
                     {}, Step::kAtTool});
    steps.push_back({"spoon", [](Food& f) { return f.toolEnabled[Food::kSpoon]; }, tool(Food::kSpoon), {}, {}});
    for (int i = 0; i < Food::kVegetableCuts; ++i)
        steps.push_back({"vegetable cut " + std::to_string(i), [i](Food& f) { return f.vegCutEnabled[size_t(i)]; },
                         [](Food& f) { return f.vegKnife; }, {}, cutting});
    for (int i = 0; i < Food::kDecorations; ++i)
        steps.push_back({"decoration " + std::to_string(i), [i](Food& f) { return f.decoPickable[size_t(i)]; },
                         [i](Food& f) { return f.decoItems[size_t(i)]; },
                         [i](Food& f) { return f.shadows[size_t(i)]; }, dish});
    return steps;
}

TEST_F(Kitchen, EveryToolIsOnTheScreenWhenItsTurnComesWithItsTargetInViewAndTheHandOnWhatItMarks) {
    for (const Step& step : kitchenSteps()) {
        SCOPED_TRACE(step.name);
        // Waits at most 450 frames, 15 seconds at 30 frames a second. The longest wait in the
        // playthrough's plan is 10.8333 seconds, from the spoon to the first vegetable knife.
        int frames = 0;
        while (!step.ready(*food) && frames++ < 30 * 15) stage.frames(1);
        ASSERT_TRUE(step.ready(*food)) << "its turn never came";
        stage.seconds(0.5);  // the tool's hint has begun; a panel has settled
        EXPECT_EQ(stepsWaiting(*food), 1);

        Node* tool = step.tool(*food);
        EXPECT_TRUE(tool->isShown());
        // A node can be shown and still be almost transparent, so its opacity is checked as well.
        EXPECT_GT(tool->displayedOpacity(), 200);
        const Rect box = tool->worldBoundingBox();
        EXPECT_TRUE(inside(box, screen())) << box.minX() << " " << box.minY() << " " << box.maxX() << " " << box.maxY();
        if (step.panel) {
            Node* panel = step.panel(*food);
            EXPECT_EQ(panel->position(), Vec2(0, 0));
            EXPECT_EQ(panel->scaleX(), 1);
            EXPECT_EQ(panel->scaleY(), 1);
            EXPECT_EQ(panel->rotation(), 0);
        }
        if (step.hint == Step::kAtTool) {
            EXPECT_TRUE(food->handPointer->isShown());
            EXPECT_TRUE(box.contains(fingertip(*food)));
        }

        // Taken before the touch, because picking an item up puts its timeline on a held frame and
        // may move the item. This is where the finger really goes down, and so where the drag has
        // to start.
        const Vec2 at = centre(tool);
        if (!step.target) {
            tap(tool);
            // Being taken clears the flag at once, well before the step's animation is over.
            EXPECT_FALSE(step.ready(*food));
            continue;
        }
        down(tool);
        Node* target = step.target(*food);
        const Rect goal = target->worldBoundingBox();
        EXPECT_TRUE(inside(goal, screen()));
        // For a nugget the hand marks the pan, and it is checked while the nugget is held.
        if (step.hint == Step::kAtTarget) {
            EXPECT_TRUE(food->handPointer->isShown());
            EXPECT_TRUE(goal.contains(fingertip(*food)));
        }
        moveTo(at, centre(target));
        // Checked with the finger still down: an item lands when the drag reaches its target, not
        // when the finger lifts.
        EXPECT_FALSE(step.ready(*food)) << "it did not land";
        EXPECT_FALSE(food->handPointer->isVisible());
        up(centre(target));
    }
    // The popup comes about 4.03 seconds after the last decoration lands, so 4.1 seconds is just
    // past it.
    stage.seconds(4.1);
    EXPECT_NE(food->childByName("LevelUp"), nullptr);
    EXPECT_EQ(stepsWaiting(*food), 0);
}

// --- knives --------------------------------------------------------------------------------

struct Cut {
    const char* name;
    // Chooses the family: the vegetable knife with the cutting panel's timeline, or the meat knife
    // with the root timeline.
    bool vegetable;
    int row;          // the cut's index in its family
    int hintFrame;    // a frame of the hint before it: the knife over its line
    double lightsUp;  // seconds from the tap until the next step may be taken
    // The flag that has to come on when the cut is answered. It may belong to another family, as
    // when the last meat cut enables nugget 0.
    std::function<bool(Food&)> next;
};

TEST_F(Kitchen, AKnifeIsDeadBeforeItsHintAndWhileItsCutIsAnswered) {
    // An ordinary cut enables the next one after 2.5 seconds. The last cut of the chicken or of a
    // vegetable takes longer, because the pieces are cleared away and the next things come in
    // first.
    const Cut cuts[] = {
        {"meat 0", false, 0, 304, 2.5, [](Food& f) { return f.meatCutEnabled[1]; }},
        {"meat 2, the end of the chicken", false, 2, 539, 6.0, [](Food& f) { return f.nuggetPickable[0]; }},
        {"vegetable 1", true, 1, 94, 2.5, [](Food& f) { return f.vegCutEnabled[2]; }},
        {"vegetable 5, the end of the cucumber", true, 5, 604, 6.0, [](Food& f) { return f.vegCutEnabled[6]; }},
        {"vegetable 6, the end of the salad", true, 6, 764, 6.5, [](Food& f) { return f.decoPickable[0]; }},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        // A fresh scene with an empty event log, so the counts of 0 and 1 below hold for this row
        // alone.
        SetUp();
        Node* knife = c.vegetable ? food->vegKnife : food->meatKnife;
        const std::string node = c.vegetable ? "CuttingVegBg" : "FootMaking";
        // A reference into the scene's own array, so setting it enables the knife and reading it
        // later shows whether the tap used it up. It is valid only for this row's scene.
        bool& flag = c.vegetable ? food->vegCutEnabled[size_t(c.row)] : food->meatCutEnabled[size_t(c.row)];
        if (c.vegetable)
            cuttingPanelIn(c.hintFrame);
        else
            meatReady(), food->rootTimeline->gotoFrameAndPause(c.hintFrame);
        const std::string work = "KniefWork" + std::to_string(c.row);

        tap(knife);  // its flag is not set yet
        EXPECT_EQ(effects("sounds/selection.mp3"), 0u);
        EXPECT_EQ(plays(node, work), 0u);

        flag = true;
        tap(knife);
        // The stage's clock is not reset between rows, so all later times are measured from this
        // one.
        const double tapped = stage.director.time();
        EXPECT_EQ(effects("sounds/selection.mp3"), 1u);
        EXPECT_EQ(plays(node, work), 1u);
        EXPECT_FALSE(flag);
        // Taps twice while the cut is being answered. Waiting until a time counted from `tapped`
        // keeps the frames spent on tapping from adding up. For "meat 0" the taps come at 1.0 and
        // 2.3 seconds, the next cut is still off at about 2.4 and on by about 2.6. A knife already
        // out of sight is not tapped.
        for (double at : {1.0, c.lightsUp - 0.2}) {
            stage.seconds(tapped + at - stage.director.time());
            if (knife->isShown()) tap(knife);
        }
        stage.seconds(0.1);
        EXPECT_FALSE(c.next(*food)) << "lit too early";
        EXPECT_EQ(effects("sounds/selection.mp3"), 1u);
        // While a cut is being answered no step at all may be waiting, not only the next one.
        EXPECT_EQ(stepsWaiting(*food), 0);
        stage.seconds(0.2);
        EXPECT_TRUE(c.next(*food));
        EXPECT_EQ(stepsWaiting(*food), 1);
    }
}

TEST_F(Kitchen, TheVegetableKnifeIsDeadDuringTheMeatStage) {
    meatReady();
    food->meatCutEnabled[0] = true;
    // Has to leave meatCutEnabled[0] set, which it does because it clears only the tool flags. The
    // tap then shows that one knife neither reacts to the other's flag nor uses it up.
    cuttingPanelIn(26);  // as if the cutting panel were in view: its knife over the carrot
    tap(food->vegKnife);
    EXPECT_EQ(plays("CuttingVegBg", "KniefWork0"), 0u);
    EXPECT_EQ(effects("sounds/selection.mp3"), 0u);
    EXPECT_TRUE(food->meatCutEnabled[0]);
    for (bool b : food->vegCutEnabled) EXPECT_FALSE(b);
}

// --- nuggets and decorations ---------------------------------------------------------------

TEST_F(Kitchen, ADecorationDroppedOnAnotherItemsShadowDoesNotLand) {
    dishReady(266, 1);
    Node* item = food->decoItems[1];
    down(item);
    // Picking an item up shows its own shadow; the others stay hidden even when the item is held
    // over them.
    EXPECT_TRUE(food->shadows[1]->isVisible());
    Vec2 at = centre(item);
    for (int other : {0, 3, 2}) {  // around its own shadow, not across it
        SCOPED_TRACE(other);
        const Vec2 to = centre(food->shadows[size_t(other)]);
        moveTo(at, to);
        at = to;
        // Still held and still pickable: passing over a wrong shadow ends nothing, so the same
        // drag can go on.
        EXPECT_TRUE(food->decoDragging[1]);
        EXPECT_TRUE(food->decoPickable[1]);
        EXPECT_TRUE(item->isVisible());
        EXPECT_FALSE(food->shadows[size_t(other)]->isVisible());
    }
    EXPECT_EQ(plays("DecoBg", "itemDrop1"), 0u);
    // The same drag, never lifted, now reaches the item's own shadow and lands, which shows that
    // the wrong shadows did not spoil it.
    moveTo(at, centre(food->shadows[1]));
    EXPECT_FALSE(food->decoDragging[1]);
    EXPECT_FALSE(item->isVisible());
    EXPECT_FALSE(food->shadows[1]->isVisible());
    EXPECT_EQ(plays("DecoBg", "itemDrop1"), 1u);
}

TEST_F(Kitchen, AReleasedNuggetOrDecorationFliesBackIn03sAndStaysPickable) {
    struct Case {
        const char* name;
        void (Kitchen::*ready)();
        std::function<Node*(Food&)> item;
        std::function<bool(Food&)> pickable, dragging;
        Vec2 home;
        const char* hintNode;
        const char* hint;
    };
    const Case cases[] = {
        {"nugget 1", &Kitchen::nuggetOneReady, [](Food& f) { return f.nuggets[1]; },
         [](Food& f) { return f.nuggetPickable[1]; }, [](Food& f) { return f.nuggetDragging[1]; },
         {640, 195}, "FootMaking", "NugtAni1"},
        {"decoration 2", &Kitchen::decorationTwoReady, [](Food& f) { return f.decoItems[2]; },
         [](Food& f) { return f.decoPickable[2]; }, [](Food& f) { return f.decoDragging[2]; },
         {50, 270}, "DecoBg", "itemAni2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        (this->*c.ready)();
        Node* item = c.item(*food);
        expectAt(item, c.home);
        down(item);
        ASSERT_TRUE(c.dragging(*food));
        const Vec2 away{300, 100};
        moveTo(centre(item), away);
        up(away);
        EXPECT_FALSE(c.dragging(*food));
        EXPECT_TRUE(c.pickable(*food));
        EXPECT_FALSE(food->handPointer->isVisible());
        for (Node* s : food->shadows) EXPECT_FALSE(s->isVisible());
        stage.seconds(0.3);  // with the frame of the release, 0.33 s
        expectAt(item, c.home);
        stage.seconds(0.1);
        EXPECT_EQ(plays(c.hintNode, c.hint), 0u);
        stage.seconds(0.1);
        EXPECT_EQ(plays(c.hintNode, c.hint), 1u);

        // Let go again and taken back while it still glides home: it follows the finger, and its
        // hint does not come back to pull it away.
        down(item);
        moveTo(centre(item), away);
        up(away);
        stage.seconds(0.1);
        const Vec2 gliding = centre(item);
        ASSERT_GT((gliding - away).length(), 20.0f);
        stage.down(gliding.x, gliding.y);
        stage.frames(1);
        ASSERT_TRUE(c.dragging(*food));
        stage.seconds(0.6);
        EXPECT_EQ(plays(c.hintNode, c.hint), 1u);
        moveTo(gliding, {250, 480}, 2);
        EXPECT_NEAR(centre(item).x, 250, 1e-3);
        EXPECT_NEAR(centre(item).y, 480, 1e-3);
        up({250, 480});
    }
}

// Picking an item up jumps the timeline to that item's held frame. Such a frame sets the whole
// stage, so it must also show what earlier steps have done; otherwise finished items would jump
// back.
TEST_F(Kitchen, PickingUpTheSecondNuggetOrDecorationKeepsWhatTheStageHasDone) {
    // Nugget 0 into the pan, then nugget 1 taken: nugget 0 stays in the oil.
    nuggetsReady();
    // Plays the first item for real instead of using nuggetOneReady, so that the second pickup
    // starts from the state a true landing leaves.
    down(food->nuggets[0]);
    moveTo(centre(food->nuggets[0]), centre(food->pan));
    up(centre(food->pan));
    // The next nugget's turn comes 1.0 second after the landing.
    stage.seconds(1.1);
    ASSERT_TRUE(food->nuggetPickable[1]);
    down(food->nuggets[1]);
    EXPECT_TRUE(food->nuggets[0]->worldBoundingBox().intersects(food->pan->worldBoundingBox()));
    EXPECT_EQ(food->pan->childByName("panOil")->opacity(), 255);
    expectAt(food->nuggets[2], food->nuggetHome[2]);
    // The washing panel is moved by the same root timeline, so a jump to a wrong frame could bring
    // it back into view.
    EXPECT_FALSE(food->washingBg->worldBoundingBox().intersects(screen()));
    up(centre(food->nuggets[1]));

    // Decoration 0 onto the dish, then decoration 1 taken: decoration 0 stays on it.
    dishReady(230, 0);
    down(food->decoItems[0]);
    moveTo(centre(food->decoItems[0]), centre(food->shadows[0]));
    up(centre(food->shadows[0]));
    stage.seconds(1.1);
    ASSERT_TRUE(food->decoPickable[1]);
    down(food->decoItems[1]);
    // What lies on the dish is a separate node; the item that was dragged is hidden when it lands.
    Node* placed = food->decoBg->childByName("placed0");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->opacity(), 255);
    EXPECT_FALSE(food->decoItems[0]->isVisible());
    for (int i : {2, 3}) expectAt(food->decoItems[size_t(i)], food->decoHome[size_t(i)]);
}

// --- the plate ------------------------------------------------------------------------------

// Poured, the plate lies flat on the table again before the spoon is even taken up, and
// stays so through the frying until it is hidden.
TEST_F(Kitchen, ThePlateTurnsBy61ThenLiesBackOnTheTableBeforeTheFrying) {
    food->toolEnabled.fill(false);
    food->rootTimeline->gotoFrameAndPause(1040);
    Node* plate = food->tools[Food::kNuggetPlate];
    const float first = plate->rotation();
    food->toolEnabled[Food::kNuggetPlate] = true;
    tap(plate);
    EXPECT_FALSE(food->handPointer->isVisible());
    float steepest = first;
    for (int frame = 0; frame < 30 * 3 + 3; ++frame) {
        stage.frames(1);
        steepest = std::max(steepest, plate->rotation());
    }
    EXPECT_NEAR(steepest, first + 61, 2.5);  // the frame that ends the turn begins the way back
    ASSERT_TRUE(food->toolEnabled[Food::kSpoon]);
    stage.seconds(Food::kPlateBack);
    EXPECT_NEAR(plate->rotation(), first, 1e-3);
    tap(food->tools[Food::kSpoon]);
    stage.seconds(4.4);
    EXPECT_NEAR(plate->rotation(), first, 1e-3);
    int frames = 0;
    while (plate->isVisible() && frames++ < 30 * 4) stage.frames(1);
    ASSERT_FALSE(plate->isVisible());
    EXPECT_NEAR(plate->rotation(), first, 1e-3);
}

// --- hidden controls, home and next ---------------------------------------------------------

TEST_F(Kitchen, AnEnabledControlThatIsHiddenDoesNotReact) {
    struct Case {
        const char* name;
        std::function<Node*(Food&)> control;
        std::function<void(Food&)> enable;
        // For the tap's button this is its panel: a control must also be dead when only its parent
        // is hidden.
        std::function<Node*(Food&)> hidden;  // the control itself or a parent of it
    };
    const Case cases[] = {
        {"the spoon", [](Food& f) { return f.tools[Food::kSpoon]; },
         [](Food& f) {
             f.rootTimeline->gotoFrameAndPause(1078);
             f.toolEnabled[Food::kSpoon] = true;
         },
         [](Food& f) { return f.tools[Food::kSpoon]; }},
        {"the tap's button under a hidden panel", [](Food& f) { return f.tapButton; },
         [](Food& f) {
             f.washingBg->setPosition(0, 0);
             f.tapButtonEnabled = true;
         },
         [](Food& f) { return f.washingBg; }},
        {"a decoration", [](Food& f) { return f.decoItems[0]; },
         [](Food& f) {
             f.decoBg->setPosition(0, 0);
             f.decoTimeline->gotoFrameAndPause(230);
             f.decoPickable[0] = true;
         },
         [](Food& f) { return f.decoItems[0]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Has to come before `enable`, which for the spoon sets one of these same flags.
        food->toolEnabled.fill(false);
        c.enable(*food);
        // Comes after `enable` has set the timeline's frame, so the frame cannot undo the hiding.
        c.hidden(*food)->setVisible(false);
        tap(c.control(*food));
        // The tap's button plays no selection sound; its shower starts half a second after the
        // tap. Checking sooner would miss a button that did react.
        stage.seconds(0.6);
        EXPECT_TRUE(stage.eventsOf("effect").empty());
        // The control's flag is still set, so the tap was ignored rather than used up.
        EXPECT_EQ(stepsWaiting(*food), 1);
        // Picking up a decoration makes no sound, so only the drag flag would show that it had
        // reacted.
        for (bool d : food->decoDragging) EXPECT_FALSE(d);
    }
}

TEST_F(Kitchen, HomeStopsTheRunningStageAndStores9ForTheMap) {
    tap(food->tools[Food::kOilBottle]);
    EXPECT_EQ(plays("FootMaking", "OilDropInPan"), 1u);
    // The pouring sound starts half a second after the tap, so the stage is in the middle of its
    // sequence when home is tapped.
    stage.seconds(1);
    ASSERT_EQ(effects("sounds/drop-liquid-from-jug.mp3"), 1u);
    tap(food->homeButton);
    // Each matching entry overwrites the last, so what counts is the final value stored under the
    // key.
    bool stored = false;
    for (auto& s : stage.eventsOf("setting"))
        if (s["key"] == keys::HandPointerPosition) stored = s["value"] == 9;
    EXPECT_TRUE(stored);
    // Runs past 6.5 seconds after the oil tap, when the washing panel would have come in. The
    // layer is still held by `scene`, so a sequence left running would show up here, and reading
    // `food` is still valid.
    stage.seconds(10);
    EXPECT_EQ(plays("FootMaking", "WashingBgCome"), 0u);
    EXPECT_FALSE(food->tapButtonEnabled);
    auto scenes = stage.eventsOf("scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back()["name"], "GamePlaySceneSelection");
}

// Reaches the party from the first stage, with no step done. Exactly one scene change is expected,
// which works because SetUp has cleared the change into the kitchen itself.
TEST_F(Kitchen, NextGoesToThePartyWithoutThePopup) {
    tap(food->nextButton);
    stage.seconds(1.5);
    EXPECT_EQ(effects("congratulation.mp3"), 0u);
    EXPECT_EQ(food->childByName("LevelUp"), nullptr);
    auto scenes = stage.eventsOf("scene");
    ASSERT_EQ(scenes.size(), 1u);
    // (the party may still be the placeholder that names it)
    EXPECT_NE(scenes[0]["name"].get<std::string>().find("GamePlaySceneParty"), std::string::npos);
}

} // namespace
