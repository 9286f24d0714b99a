/*
 * Builds small trees and checks what is derived from them: drawing order, transforms and boxes,
 * inherited opacity and colour, lookups and the running state. named() makes the nodes, and
 * drawNames() flattens a tree through collectDrawOrder into a list of names, with the first drawn,
 * and so the lowest, in front. Boxes from boundingBox() are in the parent's space, while
 * worldBoundingBox() includes the parent's transform too.
 */
#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/visit.h"
#include "support/stage.h"

using namespace engine;

namespace {

NodePtr named(const char* name, Vec2 pos = {}, Size size = {}) {
    auto n = Node::create();
    n->setName(name);
    n->setPosition(pos);
    n->setContentSize(size);
    return n;
}

std::vector<std::string> drawNames(Node* root) {
    std::vector<DrawItem> items;
    collectDrawOrder(root, items);
    std::vector<std::string> names;
    for (auto& i : items) names.push_back(i.node->name());
    return names;
}

// Rotation goes through floating-point sine and cosine, so exact equality would be too strict.
void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

} // namespace

TEST(Node, ChildrenSortByLocalZThenArrivalAndDrawAroundTheParent) {
    test::Stage stage;
    auto root = named("root");
    root->addChild(named("b"), 1);
    root->addChild(named("a"), 1);
    root->addChild(named("under"), -1);
    root->addChild(named("top"), 5);
    root->addChild(named("zero"), 0);
    // Negative z comes before the parent, zero and above after it. "b" and "a" share z 1 and keep
    // the order in which they were added, not that of their names.
    EXPECT_EQ(drawNames(root.get()), (std::vector<std::string>{"under", "root", "zero", "b", "a", "top"}));

    root->childByName("b")->setLocalZ(9);
    EXPECT_EQ(drawNames(root.get()).back(), "b");
}

TEST(Node, GlobalZBeatsTreeOrderAndHiddenSubtreesAreNotDrawn) {
    test::Stage stage;
    auto root = named("root");
    auto low = named("low");
    // A local z of -5 would put "low" under its parent, but global z is compared first and puts it
    // last. The hidden node takes its child out of the list with it.
    low->setGlobalZ(10);
    root->addChild(low, -5);
    root->addChild(named("high"), 5);
    auto hidden = named("hidden");
    hidden->addChild(named("insideHidden"));
    hidden->setVisible(false);
    root->addChild(hidden, 6);
    EXPECT_EQ(drawNames(root.get()), (std::vector<std::string>{"root", "high", "low"}));
}

TEST(Node, TransformsPlaceRotateAndScaleAroundTheAnchor) {
    test::Stage stage;
    auto parent = named("p", {100, 50}, {200, 100});
    parent->setAnchor({0, 0});
    auto child = named("c", {20, 10}, {40, 20});
    child->setAnchor({0.5f, 0.5f});
    parent->addChild(child);

    // The anchor (0.5, 0.5) of a 40 by 20 box is its point (20, 10), and it lands on the child's
    // position. The parent adds its own (100, 50), which gives (120, 60).
    expectNear(child->convertToWorldSpace({20, 10}), {120, 60});  // the anchor point
    expectNear(child->convertToNodeSpace({120, 60}), {20, 10});
    Rect box = child->boundingBox();
    EXPECT_EQ(box, Rect(0, 0, 40, 20));

    child->setRotation(90);  // clockwise: the box turns upright
    box = child->boundingBox();
    EXPECT_NEAR(box.size.width, 20, 1e-3);
    EXPECT_NEAR(box.size.height, 40, 1e-3);
    expectNear(child->convertToWorldSpace({40, 10}), {120, 40});  // right edge points down

    child->setRotation(0);
    child->setScaleX(2);
    child->setScaleY(0.5f);
    // The size becomes 80 by 10 around the fixed anchor at (20, 10), so the corner is at 20 - 40 =
    // -20 and 10 - 5 = 5.
    EXPECT_EQ(child->boundingBox(), Rect(-20, 5, 80, 10));

    // The parent's scale doubles the child's offset, 100 + 2 * 20 = 140 and 50 + 2 * 10 = 70, and
    // also its width, from 80 to 160.
    parent->setScale(2);
    expectNear(child->convertToWorldSpace({20, 10}), {140, 70});
    Rect wb = child->worldBoundingBox();
    EXPECT_NEAR(wb.size.width, 160, 1e-3);
}

TEST(Node, LayersSitAtTheirLowerLeftAndScaleAboutTheirAnchor) {
    test::Stage stage;
    auto layer = Layer::create();
    EXPECT_EQ(layer->boundingBox(), Rect(0, 0, 960, 640));
    layer->setScaleY(0.5f);
    // Half of 640 is 320, which leaves 160 free below and above.
    EXPECT_NEAR(layer->boundingBox().minY(), 160, 1e-3);  // squeezed about the centre
    layer->setAnchor({0, 0});
    EXPECT_NEAR(layer->boundingBox().minY(), 0, 1e-3);  // squeezed towards the bottom
    EXPECT_NEAR(layer->boundingBox().maxY(), 320, 1e-3);
}

TEST(Node, OpacityAndColourCascadeToChildren) {
    test::Stage stage;
    auto a = named("a");
    auto b = named("b");
    auto c = named("c");
    a->addChild(b);
    b->addChild(c);
    a->setOpacity(128);
    b->setOpacity(128);
    a->setColor({255, 0, 128});
    // 128 * 128 / 255 is about 64.25, kept as 64. The node's own full opacity changes nothing.
    EXPECT_EQ(c->displayedOpacity(), 64);
    EXPECT_EQ(c->displayedColor(), (Color3{255, 0, 128}));
    std::vector<DrawItem> items;
    collectDrawOrder(a.get(), items);
    EXPECT_EQ(items.back().state.opacity, 64);
    EXPECT_EQ(items.back().state.color, (Color3{255, 0, 128}));
}

TEST(Node, LookupByNameTagAndBreadthFirstSearch) {
    test::Stage stage;
    auto root = named("root");
    auto deep = named("x");
    auto mid = named("mid");
    mid->addChild(deep);
    root->addChild(mid);
    auto shallow = named("x");
    shallow->setTag(7);
    root->addChild(shallow);
    EXPECT_EQ(root->childByName("mid"), mid.get());
    EXPECT_EQ(root->childByName("nothing"), nullptr);
    EXPECT_EQ(root->childByTag(7), shallow.get());
    EXPECT_EQ(root->childByTag(kNoTag), nullptr);
    // "mid" was added first and holds an "x" of its own, so a depth-first search would return the
    // deep one. The nearer level has to win.
    EXPECT_EQ(root->findDescendant("x"), shallow.get());
}

TEST(Node, EnterAndExitStepsFollowTheTree) {
    test::Stage stage;
    auto parent = named("p");
    auto child = named("c");
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());
    stage.scene->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    EXPECT_TRUE(child->isTransitionFinished());
    // After the reset the parent holds the only reference, so removeChild destroys the node. The
    // raw pointer serves to name it in that call and must not be used afterwards.
    Node* raw = child.get();
    child.reset();
    parent->removeChild(raw);
    EXPECT_EQ(parent->childCount(), 0u);
}
