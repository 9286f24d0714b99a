// The party's scene files laid out for a finger: whenever a tool's turn comes it is shown on
// the screen, its targets are in view, the panel it lies on rests at the root's origin,
// unscaled and unrotated, and where the second hand is the hint its fingertip points into
// the tool. Played through in the game stage, up to the end popup.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "activities/party/GamePlaySceneParty.h"
#include "game/game_stage.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::Vec2;
using Party = GamePlaySceneParty;

Rect screen() { return {0, 0, engine::kDesignWidth, engine::kDesignHeight}; }
bool inside(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}
Vec2 centre(const Rect& r) { return {r.midX(), r.midY()}; }
std::string show(const Rect& r) {
    return std::to_string(r.minX()) + " " + std::to_string(r.minY()) + " " + std::to_string(r.maxX()) + " " +
           std::to_string(r.maxY());
}

struct Step {
    std::string name;
    std::function<bool(Party&)> ready;
    std::function<Node*(Party&)> tool;
    // Tools that are dragged: the targets, in turn, and whether the tool is still held.
    std::function<std::vector<Node*>(Party&)> targets;
    std::function<bool(Party&)> dragging;
    std::function<Node*(Party&)> panel;  // the panel the tool lies on, if any
    bool secondHandPoints = false;
};

std::vector<Step> steps() {
    std::vector<Step> list;
    for (int t = 0; t < 2; ++t)
        list.push_back({t == 0 ? "brush" : "sponge", [t](Party& s) { return s.toolEnabled[size_t(t)]; },
                        [t](Party& s) { return s.tools[size_t(t)]; },
                        [t](Party& s) {
                            return std::vector<Node*>{s.dustSpots[size_t(2 * t)], s.dustSpots[size_t(2 * t + 1)]};
                        },
                        [t](Party& s) { return s.toolDragging[size_t(t)]; }, nullptr});
    for (int i = 0; i < 4; ++i)
        list.push_back({"ring " + std::to_string(i), [i](Party& s) { return s.ringEnabled[size_t(i)]; },
                        [i](Party& s) { return s.rings[size_t(i)]; },
                        [i](Party& s) { return std::vector<Node*>{s.ringShadows[size_t(i)]}; },
                        [i](Party& s) { return s.ringDragging[size_t(i)]; },
                        [](Party& s) { return s.curtainPanels[1]; }});
    list.push_back({"tie", [](Party& s) { return s.ringEnabled[4]; }, [](Party& s) { return s.rings[4]; }, nullptr,
                    nullptr, [](Party& s) { return s.curtainPanels[1]; }});
    list.push_back({"door", [](Party& s) { return s.toolEnabled[Party::kDoor]; },
                    [](Party& s) { return s.tools[Party::kDoor]; }, nullptr, nullptr, nullptr, true});
    for (int r = 0; r < 3; ++r)
        list.push_back({"bout " + std::to_string(r), [r](Party& s) { return s.radioBoutEnabled[size_t(r)]; },
                        [](Party& s) { return s.radio; }, nullptr, nullptr, nullptr, true});
    for (int i = 0; i < 4; ++i)
        list.push_back({"dish " + std::to_string(i), [i](Party& s) { return s.eatEnabled[size_t(i)]; },
                        [i](Party& s) { return s.eatItems[size_t(i)]; }, nullptr, nullptr,
                        [](Party& s) { return s.eatingNode; }});
    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < 4; ++i)
            list.push_back({"box " + std::to_string(b + 1) + " gift " + std::to_string(i),
                            [b, i](Party& s) { return s.giftEnabled[size_t(b)][size_t(i)]; },
                            [b, i](Party& s) { return s.gifts[size_t(b)][size_t(i)]; }, nullptr, nullptr,
                            [b](Party& s) { return s.giftBoxes[size_t(b)]; }, true});
    return list;
}

TEST(PartyLayout, EveryToolIsOnTheScreenWhenItsTurnComesAndTheEndPopupsButtonsToo) {
    test::GameStage stage;
    auto scene = Party::createScene();
    auto* party = dynamic_cast<Party*>(scene->children().front().get());
    ASSERT_NE(party, nullptr);
    stage.director.replaceScene(scene, 0);
    stage.seconds(7);  // the loading screen

    for (const Step& step : steps()) {
        SCOPED_TRACE(step.name);
        int frames = 0;
        while (!step.ready(*party) && frames++ < 30 * 20) stage.frames(1);
        ASSERT_TRUE(step.ready(*party)) << "its turn never came";
        stage.seconds(0.5);  // the tool's hint has begun; a panel has settled

        Node* tool = step.tool(*party);
        EXPECT_TRUE(tool->isShown());
        EXPECT_GT(tool->displayedOpacity(), 200);
        const Rect box = tool->worldBoundingBox();
        EXPECT_TRUE(inside(box, screen())) << show(box);
        if (step.panel) {
            Node* panel = step.panel(*party);
            EXPECT_EQ(panel->position(), Vec2(0, 0));
            EXPECT_EQ(panel->scaleX(), 1);
            EXPECT_EQ(panel->scaleY(), 1);
            EXPECT_EQ(panel->rotation(), 0);
        }
        if (step.secondHandPoints) {
            EXPECT_TRUE(party->secondHand->isShown());
            // The finger of the hand's picture rests 78 below its node, turned with it.
            const Vec2 tip = party->secondHand->convertToWorldSpace({0, -78});
            EXPECT_TRUE(box.contains(tip)) << tip.x << " " << tip.y << " not in " << show(box);
        }

        const Vec2 at = centre(box);
        if (!step.targets) {
            stage.tap(at.x, at.y);
            EXPECT_FALSE(step.ready(*party));
            continue;
        }
        for (Node* target : step.targets(*party)) {
            stage.down(at.x, at.y);
            ASSERT_TRUE(step.dragging(*party));
            const Rect goal = target->worldBoundingBox();
            EXPECT_TRUE(target->isShown());
            EXPECT_TRUE(inside(goal, screen())) << show(goal);
            int moves = 0;
            while (step.dragging(*party) && target->opacity() > 0 && moves++ < 300) {
                const float d = moves % 2 ? 4.0f : -4.0f;
                stage.move(goal.midX() + d, goal.midY() + d / 2);
                stage.frames(1);
            }
            EXPECT_LT(moves, 300) << "the target was not reached in 300 moves";
            stage.up(goal.midX(), goal.midY());
            stage.seconds(0.4);  // the tool is back at its rest point
        }
        EXPECT_FALSE(step.ready(*party));
    }

    stage.seconds(13);  // the closing popup, then the end popup has brought its buttons in
    ASSERT_TRUE(party->endPopup->isShown());
    for (Node* button : {party->endHome, party->endCapture, party->endReplay}) {
        SCOPED_TRACE(button->name());
        EXPECT_TRUE(button->isShown());
        const Rect box = button->worldBoundingBox();
        EXPECT_TRUE(inside(box, screen())) << show(box);
        EXPECT_GT(box.size.width, 60) << "a finger's width";
    }
}

} // namespace
