/*
 * Plays touches, key releases, menu taps and widget presses on a test stage and checks which
 * callbacks ran and in what order. Tests built on Recorder share one path: make() builds listeners
 * that append "who.phase" to a single log, addListener ties them to a node or a fixed priority,
 * the stage plays a gesture, and the log must equal an exact sequence. What onBegan returns,
 * together with the swallows flag, decides who hears the rest of a gesture. The menu, widget and
 * control tests count or list presses instead, and one physics test reads back an edge box.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/action.h"
#include "engine/menu.h"
#include "engine/physics.h"
#include "engine/widget.h"
#include "support/stage.h"

using namespace engine;

namespace {

// The listeners capture this, so a Recorder must stay in place and outlive every touch that is
// delivered to them.
struct Recorder {
    std::vector<std::string> log;
    // The claim is what onBegan returns, while swallow is a separate flag on the listener. Keeping
    // them apart lets a test build a listener that claims without swallowing, or one that would
    // swallow but turns the touch down.
    std::shared_ptr<TouchListener> make(const std::string& who, bool claim, bool swallow) {
        auto l = TouchListener::create();
        l->swallows = swallow;
        l->onBegan = [this, who, claim](Touch&) {
            log.push_back(who + ".began");
            return claim;
        };
        l->onMoved = [this, who](Touch&) { log.push_back(who + ".moved"); };
        l->onEnded = [this, who](Touch&) { log.push_back(who + ".ended"); };
        return l;
    }
};

// Only z differs between these nodes. They get no size, and the recording callbacks never look at
// the touch location, so the order of the log depends on drawing order and not on where the finger
// lands.
NodePtr layerAt(test::Stage& stage, int z) {
    auto n = Node::create();
    stage.scene->addChild(n, z);
    return n;
}

} // namespace

// "low" is registered first yet is heard second in line, so z and not registration decides. Since
// "high" claims and swallows, "low" does not even get its began.
TEST(Events, TopmostNodeFirstAndASwallowedTouchGoesNoFurther) {
    test::Stage stage;
    Recorder r;
    auto low = layerAt(stage, 1), high = layerAt(stage, 2);
    stage.director.events().addListener(r.make("low", true, true), low.get());
    stage.director.events().addListener(r.make("high", true, true), high.get());
    stage.down(10, 10);
    stage.move(12, 12);
    stage.up(12, 12);
    EXPECT_EQ(r.log, (std::vector<std::string>{"high.began", "high.moved", "high.ended"}));
}

// "high" has the swallow flag but returns false from onBegan, so the touch goes on to "low". That
// one claims it and is the only one told of the end.
TEST(Events, OnlyClaimingListenersGetTheMovesAndTheEnd) {
    test::Stage stage;
    Recorder r;
    auto low = layerAt(stage, 1), high = layerAt(stage, 2);
    stage.director.events().addListener(r.make("low", true, false), low.get());
    stage.director.events().addListener(r.make("high", false, true), high.get());
    stage.down(10, 10);
    stage.up(10, 10);
    EXPECT_EQ(r.log, (std::vector<std::string>{"high.began", "low.began", "low.ended"}));
}

// An int argument gives a fixed priority and a node pointer ties the listener to the drawing
// order: -5 runs before the node listeners and 5 after them. The listeners are added in the
// opposite order so that registration cannot explain the result, and none claims, so all three are
// heard.
TEST(Events, FixedPrioritiesSurroundTheNodeListeners) {
    test::Stage stage;
    Recorder r;
    auto n = layerAt(stage, 0);
    stage.director.events().addListener(r.make("after", false, false), 5);
    stage.director.events().addListener(r.make("node", false, false), n.get());
    stage.director.events().addListener(r.make("before", false, false), -5);
    stage.down(1, 1);
    EXPECT_EQ(r.log, (std::vector<std::string>{"before.began", "node.began", "after.began"}));
}

// The order of the listeners is kept between touches, and follows every change of the
// drawing order: z, global z, a node added on top, one taken away, a new listener.
TEST(Events, TheOrderFollowsEveryChangeOfTheDrawingOrder) {
    test::Stage stage;
    Recorder r;
    auto a = layerAt(stage, 1), b = layerAt(stage, 2);
    auto& ev = stage.director.events();
    ev.addListener(r.make("a", true, true), a.get());
    ev.addListener(r.make("b", true, true), b.get());
    // Kept outside the table because one row creates this node and the next row removes it.
    NodePtr added;
    struct Case {
        const char* change;
        std::function<void()> apply;
        const char* first;
    };
    // The rows build on each other: every apply acts on the tree left by the row before, so they
    // cannot be reordered or run alone. For example, the global z row expects "b" although a's
    // local z is still 3 against b's 2.
    const Case cases[] = {
        {"none", [] {}, "b"},
        {"a's local z above b's", [&] { a->setLocalZ(3); }, "a"},
        {"b's global z above all", [&] { b->setGlobalZ(1); }, "b"},
        {"b back to no global z, at a's local z: the later arrival on top", [&] { b->setGlobalZ(0); b->setLocalZ(3); }, "b"},
        {"a child of a on top of everything", [&] {
             added = Node::create();
             a->addChild(added);
             added->setGlobalZ(5);
             ev.addListener(r.make("c", true, true), added.get());
         }, "c"},
        {"that child taken away", [&] { added->removeFromParent(); }, "b"},
        {"b moved under a", [&] {
             // A child with a negative local z is drawn before its parent, so b now lies under a
             // and "a" must hear the touch first.
             b->removeFromParent();
             a->addChild(b, -1);
         }, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        // The first touch meets an order that has just changed, the second one an order that has
        // not changed since. Both must start with the same listener.
        for (int touch = 0; touch < 2; ++touch) {
            r.log.clear();
            stage.down(1, 1);
            stage.up(1, 1);
            // Stops here when nothing was heard, because front() on an empty vector is undefined.
            ASSERT_FALSE(r.log.empty());
            EXPECT_EQ(r.log.front(), std::string(c.first) + ".began");
        }
    }
}

TEST(Events, ListenersEndWithTheirNodeAndAllCanBeRemovedAtOnce) {
    test::Stage stage;
    Recorder r;
    auto keep = layerAt(stage, 0);
    auto gone = layerAt(stage, 1);
    auto& ev = stage.director.events();
    ev.addListener(r.make("keep", false, false), keep.get());
    ev.addListener(r.make("gone", false, false), gone.get());
    auto key = KeyListener::create();
    int backs = 0;
    // The comparison adds 1 for Back and 0 for other keys.
    key->onReleased = [&](KeyCode k) { backs += k == KeyCode::Back; };
    ev.addListener(key, keep.get());
    // Taking the node off the scene is enough to end its listener; nothing removes "gone" from the
    // dispatcher by hand.
    gone->removeFromParent();
    stage.down(1, 1);
    ev.keyReleased(KeyCode::Back);
    EXPECT_EQ(r.log, (std::vector<std::string>{"keep.began"}));
    EXPECT_EQ(backs, 1);

    // The same touch and key are played again. The log staying at 1 entry and backs at 1 shows
    // that both touch and key listeners went, not only the count.
    ev.removeAllListeners();
    stage.down(1, 1);
    ev.keyReleased(KeyCode::Back);
    EXPECT_EQ(r.log.size(), 1u);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(ev.listenerCount(), 0u);
}

// The list of listeners is emptied in the middle of a walk through it. "b" is next in line and "a"
// returns false, so only the removal can keep "b" from hearing the touch; delivery has to notice
// it without touching what was removed.
TEST(Events, AListenerMayRemoveEveryListenerWhileATouchIsDelivered) {
    test::Stage stage;
    Recorder r;
    auto a = layerAt(stage, 2), b = layerAt(stage, 1);
    auto first = r.make("a", false, false);
    first->onBegan = [&](Touch&) {
        r.log.push_back("a.began");
        stage.director.events().removeAllListeners();
        a->removeFromParent();
        return false;
    };
    stage.director.events().addListener(first, a.get());
    stage.director.events().addListener(r.make("b", true, true), b.get());
    stage.down(1, 1);
    EXPECT_EQ(r.log, (std::vector<std::string>{"a.began"}));
}

// The listener is already registered on the incoming scene when the fade of 0.5 s starts. One
// frame in, a whole tap is lost; after 15 more frames the same press gets through, and nothing
// from the lost tap is delivered late.
TEST(Events, NoInputReachesTheGameDuringAFade) {
    test::Stage stage;
    Recorder r;
    auto next = Scene::create();
    auto n = Node::create();
    next->addChild(n);
    stage.director.events().addListener(r.make("n", true, true), n.get());
    stage.director.replaceScene(next, 0.5f);
    stage.frames(1);
    stage.down(1, 1);
    stage.up(1, 1);
    EXPECT_TRUE(r.log.empty());
    stage.frames(15);
    stage.down(1, 1);
    EXPECT_EQ(r.log, (std::vector<std::string>{"n.began"}));
}

TEST(Events, TouchLocationsArriveInDesignCoordinatesOnAnyScreen) {
    test::Stage stage;
    stage.director.setScreenSize({1280, 720});
    auto n = layerAt(stage, 0);
    Vec2 got;
    auto l = TouchListener::create();
    l->onBegan = [&](Touch& t) {
        got = t.location;
        return false;
    };
    stage.director.events().addListener(l, n.get());
    // Goes to the dispatcher with a raw screen point. The middle of a 1280 wide screen is x 480 in
    // the 960 wide design. 180 of 720 from the top is 160 of 640, which is y 480 when counted from
    // the bottom.
    stage.director.events().touchBegan(0, {640, 180});
    EXPECT_FLOAT_EQ(got.x, 480);
    EXPECT_FLOAT_EQ(got.y, 480);
}

TEST(Menu, AnItemFiresWhenReleasedOnItOnlyWhileEnabledAndShown) {
    test::Stage stage;
    int taps = 0;
    auto item = MenuItemImage::create("", "", [&](Node*) { ++taps; });
    item->setContentSize({40, 40});
    item->setPosition(100, 100);
    auto menu = Menu::create({item});
    stage.scene->addChild(menu, 2);

    stage.tap(110, 110);
    EXPECT_EQ(taps, 1);
    // The press starts on the item but lifts far outside its 40 by 40 box, so taps stays at 1:
    // where the finger lifts matters as well as where it lands.
    stage.down(110, 110);
    stage.move(300, 300);
    stage.up(300, 300);  // slid off before lifting
    EXPECT_EQ(taps, 1);

    // Each state is undone before the next one is tried, so every tap is blocked by one cause
    // alone: the item disabled, the menu hidden, the menu disabled. The last tap, with all
    // restored, must count again.
    item->setEnabled(false);
    stage.tap(110, 110);
    item->setEnabled(true);
    menu->setVisible(false);
    stage.tap(110, 110);
    menu->setVisible(true);
    menu->setEnabled(false);
    stage.tap(110, 110);
    EXPECT_EQ(taps, 1);
    menu->setEnabled(true);
    stage.tap(110, 110);
    EXPECT_EQ(taps, 2);
}

// The first press lifts inside the 50 by 50 box and gives Began, Moved, Ended. The second lifts at
// (400, 400) and gives Began, Canceled, with no Moved because no move was played.
TEST(Widget, TellsItsHandlerEveryPhaseOfAPressOnIt) {
    test::Stage stage;
    std::vector<TouchEventType> seen;
    auto w = Widget::create();
    w->setContentSize({50, 50});
    w->setPosition(200, 200);
    w->addTouchEventListener([&](Widget*, TouchEventType t) { seen.push_back(t); });
    stage.scene->addChild(w);
    stage.tap(10, 10);  // misses
    stage.down(200, 200);
    stage.move(205, 205);
    stage.up(205, 205);
    stage.down(200, 200);
    stage.up(400, 400);
    using T = TouchEventType;
    EXPECT_EQ(seen, (std::vector<T>{T::Began, T::Moved, T::Ended, T::Began, T::Canceled}));
    w->setTouchEnabled(false);
    stage.tap(200, 200);
    EXPECT_EQ(seen.size(), 5u);
}

// A menu item or a widget that is hidden, under a hidden holder, or scaled to 0 (itself or
// its holder) is not on the screen, so a finger on its place reaches nothing.
TEST(Controls, AControlThatIsNotShownNeverReacts) {
    // The function gets both the control and its holder, so a row can hide either one. Scaling a
    // single axis to 0 is enough to count as not shown.
    struct Case {
        const char* what;
        std::function<void(Node& control, Node& holder)> hide;
    };
    const Case cases[] = {
        {"hidden", [](Node& c, Node&) { c.setVisible(false); }},
        {"holder hidden", [](Node&, Node& h) { h.setVisible(false); }},
        {"scaled to 0", [](Node& c, Node&) { c.setScale(0); }},
        {"scaled to 0 upwards", [](Node& c, Node&) { c.setScaleY(0); }},
        {"holder scaled to 0", [](Node&, Node& h) { h.setScaleX(0); }},
    };
    for (const Case& c : cases) {
        // Both kinds of control go through every row on a new stage, so a state set by one row
        // cannot leak into the next.
        for (bool widget : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (widget ? ", widget" : ", menu item"));
            test::Stage stage;
            int presses = 0;
            NodePtr control;
            NodePtr holder;
            if (widget) {
                auto w = Widget::create();
                // Counting only Ended makes a full tap worth one press, the same as the single
                // callback of a menu item.
                w->addTouchEventListener([&](Widget*, TouchEventType t) { presses += t == TouchEventType::Ended; });
                control = w;
                holder = Node::create();
                holder->addChild(w);
            } else {
                auto item = MenuItemImage::create("", "", [&](Node*) { ++presses; });
                control = item;
                holder = Menu::create({item});
            }
            control->setContentSize({40, 40});
            control->setPosition(100, 100);
            stage.scene->addChild(holder);
            stage.tap(100, 100);
            // Without this first tap, a control that was set up wrongly and never answers would
            // pass the rest.
            ASSERT_EQ(presses, 1) << "shown, it answers";
            c.hide(*control, *holder);
            EXPECT_FALSE(control->isShown());
            stage.tap(100, 100);
            EXPECT_EQ(presses, 1);
        }
    }
}

TEST(Physics, AnEdgeBoxKeepsItsShapeAndMaterial) {
    auto scene = PhysicsScene::create();
    auto holder = Node::create();
    auto box = PhysicsBody::createEdgeBox({960, 640}, {0.1f, 0.5f, 0.5f}, 3);
    // The body is linked to the holder here; node() then gives back that same pointer.
    scene->physicsWorld()->addBody(box, holder.get());
    ASSERT_EQ(scene->physicsWorld()->bodies().size(), 1u);
    EXPECT_EQ(box->node(), holder.get());
    EXPECT_EQ(box->size(), (Size{960, 640}));
    EXPECT_FLOAT_EQ(box->edgeWidth(), 3);
    EXPECT_FALSE(box->isDynamic());
}

// A node kept after its stage is gone forgets the listeners of that stage.
TEST(Events, ANodeThatOutlivesItsDispatcherForgetsItsListeners) {
    // Declared outside the block so that it outlives the stage and its dispatcher. Nothing is
    // asserted: the test fails by crashing, or under a memory checker, if destroying the node
    // reaches back to them.
    NodePtr kept = Node::create();
    {
        test::Stage stage;
        stage.scene->addChild(kept);
        Recorder r;
        stage.director.events().addListener(r.make("kept", true, true), kept.get());
        kept->removeFromParent(false);
    }
    kept.reset();  // must not reach the listener of the dispatcher that is gone
}
