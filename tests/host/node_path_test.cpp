#include "host/node_path.h"

#include <gtest/gtest.h>

namespace {

// scene
//   menu                      (a layer)
//     btn      hidden, tag 1
//     btn      tag 2
//     panel    at (100, 50), 400 x 200, scale 2
//       btn    tag 3          shown, but deeper than menu's
//       item   at (10, 20), 40 x 30, anchor (0.5, 0.5), tag 4
//     cover    hidden
//       star   visible itself, hidden through its parent
//     plain    never given a tag
class NodePaths : public ::testing::Test {
public:
    NodePaths() {
        scene = engine::Scene::create();
        menu = add(scene.get(), "menu");
        hiddenBtn = add(menu, "btn", 1);
        hiddenBtn->setVisible(false);
        btn = add(menu, "btn", 2);
        panel = add(menu, "panel");
        panel->setPosition(100, 50);
        panel->setContentSize({400, 200});
        panel->setScale(2);
        panelBtn = add(panel, "btn", 3);
        item = add(panel, "item", 4);
        item->setPosition(10, 20);
        item->setContentSize({40, 30});
        item->setAnchor({0.5f, 0.5f});
        cover = add(menu, "cover");
        cover->setVisible(false);
        coveredStar = add(cover, "star");
        untagged = add(menu, "plain");
    }

    engine::Node* add(engine::Node* parent, const char* name, int tag = engine::kNoTag) {
        auto n = engine::Node::create();
        n->setName(name);
        if (tag != engine::kNoTag) n->setTag(tag);
        parent->addChild(n);
        return n.get();
    }

    engine::Node* find(const char* text) {
        std::string error;
        auto path = host::parseNodePath(text, error);
        EXPECT_TRUE(path.has_value()) << error;
        return path ? host::findNode(scene.get(), *path) : nullptr;
    }

    engine::ScenePtr scene;
    engine::Node *menu, *hiddenBtn, *btn, *panel, *panelBtn, *item, *cover, *coveredStar, *untagged;
};

TEST_F(NodePaths, LookupRules) {
    struct Case {
        const char* path;
        engine::Node* NodePaths::*expected;
    };
    const Case cases[] = {
        {"@btn", &NodePaths::btn},                // shown before hidden, then nearest the root
        {"@#1", &NodePaths::hiddenBtn},           // a hidden node when nothing else matches
        {"@panel/btn", &NodePaths::panelBtn},     // later segments search below the node found
        {"@#4", &NodePaths::item},
        {"@item/..", &NodePaths::panel},
        {"@item/../../btn", &NodePaths::btn},
        {"@panel/#3/../item", &NodePaths::item},
        {"@star", &NodePaths::coveredStar},       // hidden through its parent, but the only one
        {"@menu", &NodePaths::menu},
    };
    for (const auto& c : cases) EXPECT_EQ(find(c.path), this->*c.expected) << c.path;
}

TEST_F(NodePaths, PathsThatFindNothing) {
    for (const char* path : {"@BTN", "@nothing", "@panel/panel", "@btn/item", "@#99", "@menu/../..", "@#-2147483648"})
        EXPECT_EQ(find(path), nullptr) << path;
}

TEST_F(NodePaths, AShownMatchWinsOverANearerHiddenOne) {
    hiddenBtn->setName("deep");
    btn->setName("deep");
    btn->setVisible(false);
    engine::Node* shown = add(panelBtn, "deep");
    EXPECT_EQ(find("@deep"), shown);
    shown->setVisible(false);
    EXPECT_EQ(find("@deep"), hiddenBtn);  // all hidden: nearest the root, then child order
}

TEST_F(NodePaths, ThePointIsTheCentreOfTheBoundingBoxInDesignCoordinates) {
    // item's box in panel space is (-10, 5) .. (30, 35); panel doubles it and moves it by (100, 50).
    engine::Vec2 c = host::nodeCentre(*find("@item"));
    EXPECT_FLOAT_EQ(c.x, 100 + 2 * 10);
    EXPECT_FLOAT_EQ(c.y, 50 + 2 * 20);
}

} // namespace
