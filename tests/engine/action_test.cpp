/*
 * Checks the action system frame by frame: nodes on a test stage are given sequences, tweens,
 * repeats and eases, the stage runs a counted number of frames, and the node's state or a counter
 * changed by callbacks is compared. The numbers rest on 30 frames to the second, so a wait of 0.1
 * s takes 3 frames and one of 0.5 s takes 15. Later tests cover how actions and updates end with
 * their nodes, and the query for looping nodes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/action.h"
#include "support/stage.h"

using namespace engine;

namespace {

struct ActionTest : ::testing::Test {
    test::Stage stage;
    NodePtr node = Node::create();
    void SetUp() override { stage.scene->addChild(node); }
};

} // namespace

TEST_F(ActionTest, AWaitEndsAfterExactlyItsFrames) {
    int fired = 0;
    node->runAction(sequence({delay(1.0f), call([&] { ++fired; })}));
    stage.frames(29);
    EXPECT_EQ(fired, 0);
    stage.frames(1);
    EXPECT_EQ(fired, 1);
    stage.frames(30);
    EXPECT_EQ(fired, 1);
}

TEST_F(ActionTest, ZeroLengthStepsRunInTheFrameOfTheStepBefore) {
    std::vector<std::pair<int, uint64_t>> log;
    auto mark = [&](int i) { return call([&, i] { log.push_back({i, stage.director.frame()}); }); };
    // mark(1) runs in frame 1, not inside runAction(), and the wait behind it counts that same
    // frame: frames 1, 2 and 3 make up its 0.1 s. mark(2) and mark(3) share frame 3, and the next
    // wait covers 4 to 6.
    node->runAction(sequence({mark(1), delay(0.1f), mark(2), delay(0), mark(3), delay(0.1f), mark(4)}));
    stage.frames(10);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].second, 1u);
    EXPECT_EQ(log[1].second, 3u);
    EXPECT_EQ(log[2].second, 3u);
    EXPECT_EQ(log[3].second, 6u);
}

TEST_F(ActionTest, TweensReachTheirEndValues) {
    node->setPosition(10, 10);
    node->runAction(spawn({moveTo(0.5f, {110, 10}), scaleTo(0.5f, 2, 3), rotateBy(0.5f, 90), fadeTo(0.5f, 55),
                           tintTo(0.5f, {10, 20, 30})}));
    // The tweens take 15 frames. Seven leave the node on its way, and eight more must land on the
    // exact targets; the finished spawn then takes itself off the node.
    stage.frames(7);
    EXPECT_GT(node->position().x, 10);
    EXPECT_LT(node->position().x, 110);
    stage.frames(8);
    EXPECT_EQ(node->position(), Vec2(110, 10));
    EXPECT_FLOAT_EQ(node->scaleX(), 2);
    EXPECT_FLOAT_EQ(node->scaleY(), 3);
    EXPECT_FLOAT_EQ(node->rotation(), 90);
    EXPECT_EQ(node->opacity(), 55);
    EXPECT_EQ(node->color(), (Color3{10, 20, 30}));
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST_F(ActionTest, RelativeMovesOnOneNodeAddUp) {
    // Both moves change one position at once, so each must add only its own share. After 30 frames
    // the first is done and the second is half way: y is 10 and x is 3.
    node->runAction(moveBy(1, {0, 10}));
    node->runAction(moveBy(2, {6, 0}));
    stage.frames(30);
    EXPECT_NEAR(node->position().y, 10, 1e-3);
    EXPECT_NEAR(node->position().x, 3, 1e-3);
    stage.frames(30);
    EXPECT_NEAR(node->position().x, 6, 1e-3);
    EXPECT_NEAR(node->position().y, 10, 1e-3);
}

TEST_F(ActionTest, RepeatRunsItsCountAndForeverNeverEnds) {
    int a = 0, b = 0;
    node->runAction(repeat(sequence({delay(0.1f), call([&] { ++a; })}), 3));
    node->runAction(repeatForever(sequence({delay(0.1f), call([&] { ++b; })})));
    // A round is 3 frames, so the endless repeat makes 10 in 30 frames. The counted one is over
    // after 9 and no longer counts as running.
    stage.frames(30);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(node->runningActionCount(), 1u);
}

TEST_F(ActionTest, EasesKeepTheEndsAndShapeTheMiddle) {
    struct Case {
        const char* name;
        ActionPtr (*ease)(ActionPtr);
    };
    for (auto c : {Case{"cubic", easeCubicInOut}, Case{"bounce", easeBounceInOut}, Case{"back", easeBackInOut},
                   Case{"sine", easeSineInOut}}) {
        SCOPED_TRACE(c.name);
        node->setPosition(0, 0);
        node->runAction(c.ease(moveTo(1, {100, 0})));
        stage.frames(15);
        EXPECT_NEAR(node->position().x, 50, 1.0);  // every in-out ease is symmetric
        stage.frames(15);
        EXPECT_NEAR(node->position().x, 100, 1e-3);
    }
    node->setPosition(0, 0);
    node->runAction(easeCubicInOut(moveTo(1, {100, 0})));
    stage.frames(3);
    EXPECT_LT(node->position().x, 10);  // slow start
    // The ease still has 27 frames to run and would go on writing the position beside the next
    // one.
    node->stopAllActions();
    node->setPosition(0, 0);
    node->runAction(easeBackInOut(moveTo(1, {100, 0})));
    stage.frames(3);
    EXPECT_LT(node->position().x, 0);  // overshoots backwards first
}

TEST_F(ActionTest, AnEasedSequenceStillCallsEachStepOnce) {
    int calls = 0;
    // One round is 4 times 0.3 s, or 36 frames, with the call in the middle. A bounce runs
    // progress backwards in places, and the sequence must not repeat its call because of that.
    node->runAction(repeatForever(
        easeBounceInOut(sequence({delay(0.3f), scaleTo(0.3f, 1.1f), call([&] { ++calls; }), delay(0.3f), scaleTo(0.3f, 1.0f)}))));
    stage.frames(36);
    EXPECT_EQ(calls, 1);
    stage.frames(36);
    EXPECT_EQ(calls, 2);
}

TEST_F(ActionTest, StoppingEndsEverythingPending) {
    int fired = 0;
    node->runAction(sequence({delay(0.5f), call([&] { ++fired; })}));
    auto* tagged = node->runAction(sequence({delay(0.5f), call([&] { fired += 10; })}));
    tagged->setTag(4);
    node->stopActionsByTag(4);
    stage.frames(20);
    EXPECT_EQ(fired, 1);
    node->runAction(sequence({delay(0.5f), call([&] { ++fired; })}));
    node->stopAllActions();
    stage.frames(20);
    EXPECT_EQ(fired, 1);
}

TEST_F(ActionTest, ActionsOfANodeNotYetOnStageWaitForIt) {
    auto later = Node::create();
    int fired = 0;
    later->runAction(sequence({delay(0.5f), call([&] { ++fired; })}));
    stage.frames(30);
    EXPECT_EQ(fired, 0);
    stage.scene->addChild(later);
    // The 30 frames spent off the stage do not count: the 15 frames of the wait begin when the
    // node is added.
    stage.frames(14);
    EXPECT_EQ(fired, 0);
    stage.frames(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(ActionTest, ACallbackMayRemoveItsOwnNodeOrStopItsOwnSequence) {
    int after = 0;
    // The lambda takes a raw pointer, because a NodePtr inside the node's own action would keep
    // the node alive. The first callback then drops the tree's hold on the node, and the step
    // after it must not run.
    Node* raw = node.get();
    raw->runAction(sequence({call([raw] { raw->removeFromParent(); }), call([&] { ++after; })}));
    node.reset();  // only the tree (and the frame) hold it now
    stage.frames(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(stage.scene->childCount(), 0u);

    // Here the test keeps the node alive, so stopping is tried alone: the sequence is ended from
    // within its first call, and the second must not come.
    auto other = Node::create();
    stage.scene->addChild(other);
    other->runAction(sequence({call([&] { other->stopAllActions(); }), call([&] { ++after; })}));
    stage.frames(3);
    EXPECT_EQ(after, 0);
}

TEST_F(ActionTest, ActionsEndWithTheirNode) {
    int fired = 0;
    auto child = Node::create();
    stage.scene->addChild(child);
    child->runAction(sequence({delay(0.2f), call([&] { ++fired; })}));
    child->removeFromParent();
    child.reset();
    stage.frames(20);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(stage.director.actionCount(), 0u);
}

TEST_F(ActionTest, TimedStepsReadAsAList) {
    std::vector<double> at;
    // Each wait starts where the step before ended, so the calls come at 0.5, 0.5 and 1.5 s, all
    // within the 2 s that are run.
    node->runAction(timed({{0.5f, [&] { at.push_back(stage.director.time()); }},
                           {0, [&] { at.push_back(stage.director.time()); }},
                           {1.0f, [&] { at.push_back(stage.director.time()); }}}));
    stage.frames(60);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0], 0.5, 1e-6);
    EXPECT_NEAR(at[1], 0.5, 1e-6);
    EXPECT_NEAR(at[2], 1.5, 1e-6);
}

// Every way of ending a node's actions ends its own and no other node's, and leaves the
// counts right, also for a node that is destroyed without being cleaned up.
TEST_F(ActionTest, EndingOneNodesActionsLeavesEveryOtherNodesRunning) {
    struct Case {
        const char* how;
        std::function<void(Node* target, Action* tagged, Action* single)> end;
        int targetLeft;  // of its three actions
    };
    const Case cases[] = {
        {"stopAllActions", [](Node* n, Action*, Action*) { n->stopAllActions(); }, 0},
        {"stopActionsByTag", [](Node* n, Action*, Action*) { n->stopActionsByTag(7); }, 2},
        {"stopAction", [](Node* n, Action*, Action* single) { n->stopAction(single); }, 2},
        {"removed with cleanup", [](Node* n, Action*, Action*) { n->removeFromParent(true); }, 0},
        {"its parent's tree cleared", [](Node* n, Action*, Action*) { director().removeActionsInTree(n->parent()); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto parent = Node::create(), target = Node::create(), sibling = Node::create();
        stage.scene->addChild(parent);
        parent->addChild(target);
        stage.scene->addChild(sibling);
        int targetSteps = 0, siblingSteps = 0;
        auto counting = [](int& n) { return repeatForever(sequence({delay(0.1f), call([&n] { ++n; })})); };
        Action* tagged = target->runAction(counting(targetSteps));
        tagged->setTag(7);
        Action* single = target->runAction(repeatForever(delay(1)));
        target->runAction(repeatForever(delay(1)));
        sibling->runAction(counting(siblingSteps));
        // Four frames bring each counter to 1. Nine more make 13, which holds four full rounds of
        // 3 frames, so the sibling stands at 4 and a target still counting at 1 + 3.
        stage.frames(4);
        c.end(target.get(), tagged, single);
        EXPECT_EQ(target->runningActionCount(), size_t(c.targetLeft));
        // Two actions can be left in two ways: tag 7 sits on the counting action, so stopping by
        // tag ends the count, while stopAction() ends a plain wait and the count goes on.
        const bool countingStopped = c.targetLeft == 0 || std::string(c.how) == "stopActionsByTag";
        int before = targetSteps;
        stage.frames(9);
        EXPECT_EQ(siblingSteps, 4);
        EXPECT_EQ(targetSteps, countingStopped ? before : before + 3);
        parent->removeFromParent();
        sibling->removeFromParent();
        stage.frames(1);
    }

    // Destroyed while its actions still run: they go with it, the others go on.
    auto kept = Node::create(), gone = Node::create();
    stage.scene->addChild(kept);
    stage.scene->addChild(gone);
    int keptSteps = 0;
    kept->runAction(repeatForever(sequence({delay(0.1f), call([&] { ++keptSteps; })})));
    gone->runAction(repeatForever(delay(1)));
    gone->runAction(repeatForever(delay(1)));
    size_t running = stage.director.actionCount();
    // Passing false leaves the actions in place, so it is the destruction of the node in the next
    // line that must take its two off the count.
    gone->removeFromParent(false);
    gone.reset();
    stage.frames(7);
    EXPECT_EQ(stage.director.actionCount(), running - 2);
    EXPECT_EQ(keptSteps, 2);
}

// A node may leave the update list in its own update, or be destroyed while on it.
TEST_F(ActionTest, UpdatesComeEveryFrameUntilTheNodeLeavesOrIsGone) {
    // A stopAt of 0 is never met, because ticks is already 1 at the first comparison; such a node
    // ticks on.
    struct Ticker : Node {
        int ticks = 0, stopAt = 0;
        void update(float) override {
            if (++ticks == stopAt) unscheduleUpdate();
        }
    };
    auto stops = std::make_shared<Ticker>(), goes = std::make_shared<Ticker>(), stays = std::make_shared<Ticker>();
    stops->stopAt = 3;
    // The braces copy the pointers only for the loop, so goes.reset() below does destroy its node
    // while it is still on the update list.
    for (auto& t : {stops, goes, stays}) {
        stage.scene->addChild(t);
        t->scheduleUpdate();
        t->scheduleUpdate();  // once is enough
    }
    stage.frames(2);
    goes->removeFromParent(false);
    Ticker* raw = stays.get();
    goes.reset();
    stage.frames(5);
    EXPECT_EQ(stops->ticks, 3);
    EXPECT_EQ(raw->ticks, 7);
    stops->scheduleUpdate();
    stage.frames(1);
    EXPECT_EQ(stops->ticks, 4);
}

// What a layout check may ask: which nodes a running action keeps changing in a loop.
TEST_F(ActionTest, LoopedNodesAreThoseARepeatWithoutEndKeepsChanging) {
    NodePtr waits = Node::create(), counted = Node::create(), later = Node::create();
    for (auto& n : {waits, counted, later}) stage.scene->addChild(n);
    node->runAction(repeatForever(easeBounceInOut(sequence({scaleTo(0.3f, 1.1f), scaleTo(0.3f, 1.0f)}))));
    waits->runAction(repeatForever(sequence({delay(0.5f), call([] {})})));  // changes nothing
    counted->runAction(repeat(moveBy(0.2f, {5, 0}), 3));                   // ends
    later->runAction(sequence({delay(0.5f), repeatForever(fadeTo(0.2f, 100))}));
    // Two frames in, just the eased scaling counts: one node loops without changing anything, one
    // repeats a fixed number of times, and the last is still in its 15 frame wait. At 17 frames
    // that wait is over and its endless fade counts too.
    stage.frames(2);
    EXPECT_EQ(stage.director.loopedNodes(), std::vector<Node*>{node.get()});

    stage.frames(15);
    auto looped = stage.director.loopedNodes();
    // The order of the answer is not part of the check, so both lists are sorted by address.
    std::sort(looped.begin(), looped.end());
    std::vector<Node*> expected{node.get(), later.get()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(looped, expected);

    node->stopAllActions();
    EXPECT_EQ(stage.director.loopedNodes(), std::vector<Node*>{later.get()});
}
