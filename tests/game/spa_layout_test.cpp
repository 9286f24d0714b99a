// The spa's scene files laid out for a finger: whenever a tool's turn comes, the tool is
// shown on the screen and its target is in view, and the two panels rest at the root's
// origin, unscaled and unrotated, while they are in use. Played through in the game stage.
#include <gtest/gtest.h>

#include <string>

#include "activities/grooming/GamePlaySceneSpa.h"
#include "game/game_stage.h"

namespace {

using engine::Node;
using engine::Rect;
using Spa = GamePlaySceneSpa;

// Plays the spa from its first tool to the closing LevelUp node and checks the layout on the way.
// The table describes each step through small functions that read the live scene, and a single
// loop waits for the tool's turn, checks its place, and then taps it or rubs it over its target.
// Finishing one step is what brings on the next, so the table has to follow the order of the game,
// and a step that fails to finish stops those after it.
Rect screen() { return {0, 0, engine::kDesignWidth, engine::kDesignHeight}; }
// Edges count as inside, so a box that just touches the border of the screen passes.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}
engine::Vec2 centre(const Rect& r) { return {r.midX(), r.midY()}; }

// Plain function pointers are enough because the lambdas capture nothing. They are called anew at
// each check, so they give the state of that moment.
struct Step {
    const char* name;
    bool (*ready)(Spa&);
    Node* (*tool)(Spa&);
    Node* (*target)(Spa&);  // null: a tap step
    // Set exactly for the steps that have a target; the loop calls it only for those.
    bool (*dragging)(Spa&);
    Node* (*panel)(Spa&);   // the panel the tool lies on, if any
};

// Mask, towel and cream are all rubbed over dropNode, while soap and stick have targets of their
// own. The four tools from soap to stick lie on a panel, and the flags that announce their turn
// differ from those of the other tools.
const Step kSteps[] = {
    {"drops", [](Spa& s) { return s.itemTapEnabled[Spa::kDrops]; }, [](Spa& s) { return s.itemNodes[Spa::kDrops]; },
     nullptr, nullptr, nullptr},
    {"mask", [](Spa& s) { return s.itemTapEnabled[Spa::kMaskBowl]; },
     [](Spa& s) { return s.itemNodes[Spa::kMaskBowl]; }, [](Spa& s) { return s.dropNode; },
     [](Spa& s) { return s.itemDragging[Spa::kMaskBowl]; }, nullptr},
    {"shower", [](Spa& s) { return s.itemTapEnabled[Spa::kShower]; },
     [](Spa& s) { return s.itemNodes[Spa::kShower]; }, nullptr, nullptr, nullptr},
    {"towel", [](Spa& s) { return s.itemTapEnabled[Spa::kTowel]; }, [](Spa& s) { return s.itemNodes[Spa::kTowel]; },
     [](Spa& s) { return s.dropNode; }, [](Spa& s) { return s.itemDragging[Spa::kTowel]; }, nullptr},
    {"cucumber", [](Spa& s) { return s.itemTapEnabled[Spa::kCucumber]; },
     [](Spa& s) { return s.itemNodes[Spa::kCucumber]; }, nullptr, nullptr, nullptr},
    {"soap", [](Spa& s) { return s.washTapEnabled[Spa::kSoap]; }, [](Spa& s) { return s.washItemNodes[Spa::kSoap]; },
     [](Spa& s) { return s.dummyBubbleNode; }, [](Spa& s) { return s.washDragging[Spa::kSoap]; },
     [](Spa& s) { return s.washingHandNode; }},
    {"faucet", [](Spa& s) { return s.washTapEnabled[Spa::kFaucet]; },
     [](Spa& s) { return s.washItemNodes[Spa::kFaucet]; }, nullptr, nullptr, [](Spa& s) { return s.washingHandNode; }},
    {"dryer", [](Spa& s) { return s.washTapEnabled[Spa::kDryer]; },
     [](Spa& s) { return s.washItemNodes[Spa::kDryer]; }, nullptr, nullptr, [](Spa& s) { return s.washingHandNode; }},
    {"stick", [](Spa& s) { return s.stickTapEnabled; }, [](Spa& s) { return s.stickNode; },
     [](Spa& s) { return s.dustNode; }, [](Spa& s) { return s.stickDragging; },
     [](Spa& s) { return s.earCleaningNode; }},
    {"perfume", [](Spa& s) { return s.itemTapEnabled[Spa::kPerfume]; },
     [](Spa& s) { return s.itemNodes[Spa::kPerfume]; }, nullptr, nullptr, nullptr},
    {"cream", [](Spa& s) { return s.runHandTapEnabled; }, [](Spa& s) { return s.runHandNode; },
     [](Spa& s) { return s.dropNode; }, [](Spa& s) { return s.runHandDragging; }, nullptr},
};

TEST(SpaLayout, EveryToolIsOnTheScreenWhenItsTurnComesAndItsTargetIsInView) {
    test::GameStage stage;
    auto scene = Spa::createScene();
    // Takes the first child only, so the spa layer has to be added to its scene before anything
    // else.
    auto* spa = dynamic_cast<Spa*>(scene->children().front().get());
    ASSERT_NE(spa, nullptr);
    // Without a fade, the waiting time below belongs to the loading screen alone.
    stage.director.replaceScene(scene, 0);
    stage.seconds(6.3);  // the loading screen keeps every touch until it goes

    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        // The wait is limited to 30 * 20 = 600 frames, which is 20 s at 30 frames a second. A turn
        // that never comes then fails the test instead of hanging it.
        int frames = 0;
        while (!step.ready(*spa) && frames++ < 30 * 20) stage.frames(1);
        ASSERT_TRUE(step.ready(*spa)) << "its turn never came";
        stage.seconds(0.5);  // the tool's hint has begun; a panel has settled

        Node* tool = step.tool(*spa);
        EXPECT_TRUE(tool->isShown());
        // Opacity goes up to 255. A tool that counts as shown could still be too faint to see.
        EXPECT_GT(tool->displayedOpacity(), 200);
        const Rect box = tool->worldBoundingBox();
        // The whole box has to fit, not only the centre that the finger touches.
        EXPECT_TRUE(inside(box, screen())) << box.minX() << " " << box.minY() << " " << box.maxX() << " " << box.maxY();
        if (step.panel) {
            Node* panel = step.panel(*spa);
            // Compared exactly, so a panel still sliding or growing into place fails here.
            EXPECT_EQ(panel->position(), engine::Vec2(0, 0));
            EXPECT_EQ(panel->scaleX(), 1);
            EXPECT_EQ(panel->scaleY(), 1);
            EXPECT_EQ(panel->rotation(), 0);
        }

        const engine::Vec2 at = centre(box);
        if (!step.target) {
            stage.tap(at.x, at.y);
            // No frame has run since the tap, so the tool must give up its turn in the touch
            // itself.
            EXPECT_FALSE(step.ready(*spa));
            continue;
        }
        // Read once and used for the whole rub, so the target is expected to stay where it is.
        const Rect target = step.target(*spa)->worldBoundingBox();
        EXPECT_TRUE(inside(target, screen()));
        stage.down(at.x, at.y);
        // Must hold straight after the touch. Otherwise the loop below would not run and the rub
        // would seem finished.
        ASSERT_TRUE(step.dragging(*spa));
        int moves = 0;
        while (step.dragging(*spa) && moves++ < 300) {
            // The count is already raised here, so the first move goes to +4, +2 from the centre
            // and the second to -4, -2. The finger thus really travels on every move while staying
            // close to the middle of the target.
            const float d = moves % 2 ? 4.0f : -4.0f;
            stage.move(target.midX() + d, target.midY() + d / 2);
            // One frame for each move lets the scene work on it; 300 moves make 10 s at most.
            stage.frames(1);
        }
        EXPECT_FALSE(step.dragging(*spa)) << "the rub did not finish in 300 moves";
        // The rub ends while the finger is still down. Lifting it here lets the next step begin
        // with a new touch.
        stage.up(target.midX(), target.midY());
        stage.frames(1);
    }
    stage.seconds(2.5);
    // The node appears only some time after the last tool, and it shows that the game took the
    // whole sequence as complete.
    EXPECT_NE(spa->childByName("LevelUp"), nullptr);
}

} // namespace
