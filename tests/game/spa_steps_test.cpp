// The spa's rubs, releases and buttons, driven in the game stage. Each case puts the scene
// straight into the step it is about (the step's flag, the tool at its rest point), as the
// steps before it would have left it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "activities/grooming/GamePlaySceneSpa.h"
#include "app/keys.h"
#include "engine/particles.h"
#include "engine/timeline.h"
#include "game/game_stage.h"
#include "shell/LevelUp.h"

namespace {

using engine::Node;
using engine::Vec2;
using Spa = GamePlaySceneSpa;

Vec2 centreOf(Node* n) {
    engine::Rect r = n->boundingBox();
    return {r.midX(), r.midY()};
}

// A glide ends on its point up to float rounding.
void expectAt(Node* n, Vec2 p) {
    EXPECT_NEAR(n->position().x, p.x, 1e-3);
    EXPECT_NEAR(n->position().y, p.y, 1e-3);
}

// One rub of the spa: how to make it the current step, its tool and target, and what it
// has rubbed so far.
struct Rub {
    const char* name;
    void (*enable)(Spa&);
    Node* (*tool)(Spa&);
    Node* (*target)(Spa&);
    Vec2 rest;
    const char* sound;         // every fortieth counted move
    bool (*dragging)(Spa&);
    double (*progress)(Spa&);  // counted moves
    const char* hintNode;      // the timeline whose looped hint comes back after a release
    const char* hint;
};

const Rub kRubs[] = {
    {"mask",
     [](Spa& s) {
         s.itemTapEnabled[Spa::kMaskBowl] = true;
         s.itemNodes[Spa::kMaskBowl]->setPosition(Spa::kMaskBowlRest);  // as the zoom brings it in
     },
     [](Spa& s) { return s.itemNodes[Spa::kMaskBowl]; }, [](Spa& s) { return s.dropNode; }, Spa::kMaskBowlRest,
     "sounds/maskrub.mp3", [](Spa& s) { return s.itemDragging[Spa::kMaskBowl]; },
     [](Spa& s) { return double(s.itemRubCount[Spa::kMaskBowl]); }, "Spa", "itemAni1"},
    {"towel",
     [](Spa& s) {
         s.itemTapEnabled[Spa::kTowel] = true;
         s.itemNodes[Spa::kTowel]->setPosition(Spa::kTowelRest);
         s.dropNode->setOpacity(255);  // as the shower leaves the face
     },
     [](Spa& s) { return s.itemNodes[Spa::kTowel]; }, [](Spa& s) { return s.dropNode; }, Spa::kTowelRest,
     "sounds/towelrub.mp3", [](Spa& s) { return s.itemDragging[Spa::kTowel]; },
     [](Spa& s) { return double(s.itemRubCount[Spa::kTowel]); }, "Spa", "itemAni3"},
    {"soap", [](Spa& s) { s.washTapEnabled[Spa::kSoap] = true; },
     [](Spa& s) { return s.washItemNodes[Spa::kSoap]; }, [](Spa& s) { return s.dummyBubbleNode; }, Spa::kSoapRest,
     "sounds/shampoorub.mp3", [](Spa& s) { return s.washDragging[Spa::kSoap]; },
     [](Spa& s) { return double(s.washRubCount[Spa::kSoap]); }, "washingHandBg", "soapAni"},
    {"stick", [](Spa& s) { s.stickTapEnabled = true; }, [](Spa& s) { return s.stickNode; },
     [](Spa& s) { return s.dustNode; }, Spa::kStickRest, "sounds/towelrub.mp3",
     [](Spa& s) { return s.stickDragging; }, [](Spa& s) { return double(s.stickRubCount); }, "EarCleaningBg",
     "stickAni"},
    {"cream",
     [](Spa& s) {
         s.runHandTapEnabled = true;
         s.runHandNode->setVisible(true);
     },
     [](Spa& s) { return s.runHandNode; }, [](Spa& s) { return s.dropNode; }, Spa::kRunHandRest, nullptr,
     [](Spa& s) { return s.runHandDragging; }, [](Spa& s) { return std::round(s.runHandProgress / 0.004); }, "Spa",
     "HandRubAni"},
};

class SpaSteps : public ::testing::Test {
protected:
    void SetUp() override {
        // Held here, so the layer outlives a scene change that a case asks for.
        scene = Spa::createScene();
        ASSERT_EQ(scene->childCount(), 1u);
        spa = dynamic_cast<Spa*>(scene->children().front().get());
        ASSERT_NE(spa, nullptr);
        stage.director.replaceScene(scene, 0);
        stage.seconds(7);  // past the loading screen and the exit dialog's 3 s without touch
        stage.events.clear();
    }

    void grab(const Rub& r) {
        spa->itemTapEnabled[Spa::kDrops] = false;  // the first step is over: its tool overlaps the bowl's
        r.enable(*spa);
        stage.down(r.rest.x, r.rest.y);
        stage.frames(1);
    }
    // One move of the finger over the target (wobbling as a finger does) or beside it.
    void moveOver(const Rub& r, int i = 0) {
        Vec2 c = centreOf(r.target(*spa));
        float d = i % 2 ? 4.0f : -4.0f;
        stage.move(c.x + d, c.y + d / 2);
        stage.frames(1);
    }
    void moveBeside() {
        stage.move(480, 620);
        stage.frames(1);
    }
    void release() {
        stage.up(480, 620);
        stage.frames(1);
    }
    size_t effects(const std::string& file) const {
        size_t n = 0;
        for (auto& e : stage.eventsOf("effect"))
            if (e["file"] == file) ++n;
        return n;
    }
    size_t plays(const std::string& node, const std::string& anim) const {
        size_t n = 0;
        for (auto& e : stage.eventsOf("timeline"))
            if (e["node"] == node && e["op"] == "play" && e.value("anim", "") == anim) ++n;
        return n;
    }

    test::GameStage stage;
    engine::ScenePtr scene;
    Spa* spa = nullptr;
};

TEST_F(SpaSteps, TheSceneFilesStartEachRubWhereItsRuleExpects) {
    EXPECT_LT(spa->maskNodes[0]->opacity(), 240);
    EXPECT_LT(spa->bubbleNodes[0]->opacity(), 240);
    EXPECT_LT(spa->bubbleNodes[2]->opacity(), 240);
    EXPECT_GT(spa->dustNode->opacity(), 20);
    EXPECT_FALSE(spa->maskNodes[1]->isVisible());
    EXPECT_FALSE(spa->maskNodes[2]->isVisible());
    EXPECT_EQ(spa->dropNode->opacity(), 0);
    EXPECT_EQ(spa->bubbleNodes[1]->opacity(), 0);
    EXPECT_EQ(spa->bubbleNodes[3]->opacity(), 0);
    EXPECT_FALSE(spa->runHandNode->isVisible());
    EXPECT_TRUE(spa->itemTapEnabled[Spa::kDrops]);  // the start's 3 s are over
}

TEST_F(SpaSteps, TheMaskFinishesOnTheFirstMoveOverTheFaceAfterReaching240) {
    const Rub& mask = kRubs[0];
    spa->maskNodes[0]->setOpacity(239);
    spa->itemRubCount[Spa::kMaskBowl] = 38;
    grab(mask);
    EXPECT_EQ(spa->itemNodes[Spa::kMaskBowl]->rotation(), -5);
    EXPECT_TRUE(spa->handPointer->isVisible());

    moveOver(mask);
    EXPECT_EQ(spa->maskNodes[0]->opacity(), 240);
    EXPECT_EQ(spa->itemRubCount[Spa::kMaskBowl], 39);
    EXPECT_FALSE(spa->handPointer->isVisible());

    // Counted as a rub, this move would have been the fortieth and played a rub sound.
    moveOver(mask, 1);
    EXPECT_EQ(effects("sounds/maskrub.mp3"), 0u);
    EXPECT_EQ(spa->maskNodes[0]->opacity(), 255);
    EXPECT_EQ(spa->itemRubCount[Spa::kMaskBowl], 0);
    EXPECT_FALSE(spa->itemTapEnabled[Spa::kMaskBowl]);
    EXPECT_FALSE(spa->itemDragging[Spa::kMaskBowl]);
    EXPECT_EQ(effects("sounds/maks-apply.mp3"), 1u);
    EXPECT_EQ(spa->itemNodes[Spa::kMaskBowl]->rotation(), 46);

    stage.seconds(0.4);
    expectAt(spa->itemNodes[Spa::kMaskBowl], Spa::kMaskBowlRest);
    stage.seconds(1.2);
    EXPECT_EQ(plays("Spa", "MaskBowalRemove"), 1u);
    EXPECT_FALSE(spa->itemTapEnabled[Spa::kShower]);
    stage.seconds(2.4);
    EXPECT_EQ(plays("Spa", "itemAni2"), 1u);
    EXPECT_TRUE(spa->itemTapEnabled[Spa::kShower]);
}

TEST_F(SpaSteps, TowelAndStickFinishOnTheFirstMoveAfterFallingBelow21) {
    struct Case {
        const Rub& rub;
        Node* (*layer)(Spa&);
        int* (*count)(Spa&);
        bool (*tapEnabled)(Spa&);
    };
    const Case cases[] = {
        {kRubs[1], [](Spa& s) { return s.dropNode; }, [](Spa& s) { return &s.itemRubCount[Spa::kTowel]; },
         [](Spa& s) { return s.itemTapEnabled[Spa::kTowel]; }},
        {kRubs[3], [](Spa& s) { return s.dustNode; }, [](Spa& s) { return &s.stickRubCount; },
         [](Spa& s) { return s.stickTapEnabled; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rub.name);
        SetUp();
        grab(c.rub);
        c.layer(*spa)->setOpacity(22);
        *c.count(*spa) = 5;
        moveOver(c.rub);
        EXPECT_EQ(c.layer(*spa)->opacity(), 21);
        moveOver(c.rub, 1);
        EXPECT_EQ(c.layer(*spa)->opacity(), 20);
        EXPECT_TRUE(c.rub.dragging(*spa));
        moveOver(c.rub);
        EXPECT_EQ(c.layer(*spa)->opacity(), 0);
        EXPECT_EQ(*c.count(*spa), 0);
        EXPECT_FALSE(c.rub.dragging(*spa));
        EXPECT_FALSE(c.tapEnabled(*spa));
        stage.seconds(0.4);
        expectAt(c.rub.tool(*spa), c.rub.rest);
    }
}

TEST_F(SpaSteps, TheCreamFinishesOnItsTwoHundredAndFiftiethMove) {
    const Rub& cream = kRubs[4];
    grab(cream);
    for (int i = 1; i <= 249; ++i) moveOver(cream, i);
    EXPECT_LT(spa->runHandProgress, 1.0f);
    EXPECT_TRUE(spa->runHandDragging);
    EXPECT_FLOAT_EQ(spa->maskNodes[3]->scale(), spa->runHandProgress);
    EXPECT_EQ(spa->maskNodes[3]->opacity(), 255 - 249);
    EXPECT_EQ(effects("sounds/shampoorub.mp3"), 1u);  // looped once, from the first move on

    moveOver(cream);
    EXPECT_GE(spa->runHandProgress, 1.0f);
    EXPECT_FALSE(spa->runHandDragging);
    EXPECT_FALSE(spa->runHandTapEnabled);
    EXPECT_FALSE(spa->runHandNode->isVisible());
    EXPECT_TRUE(stage.eventsOf("effect_stop").back().value("all", false));

    stage.seconds(1.9);
    EXPECT_EQ(spa->childByName("LevelUp"), nullptr);
    stage.seconds(0.2);
    EXPECT_NE(spa->childByName("LevelUp"), nullptr);
    EXPECT_EQ(effects("congratulation.mp3"), 1u);
}

TEST_F(SpaSteps, RubSoundsPlayOnEveryFortiethMoveOverTheTargetAndMovesBesideItCountNothing) {
    for (const Rub& r : kRubs) {
        if (!r.sound) continue;
        SCOPED_TRACE(r.name);
        SetUp();
        grab(r);
        std::vector<int> soundAt;
        for (int i = 1; i <= 120; ++i) {
            moveBeside();
            size_t before = effects(r.sound);
            moveOver(r, i);
            if (effects(r.sound) > before) soundAt.push_back(i);
        }
        EXPECT_EQ(soundAt, (std::vector<int>{40, 80, 120}));
        EXPECT_EQ(r.progress(*spa), 120);
    }
}

TEST_F(SpaSteps, AReleasedToolGlidesBackAndTheRubGoesOnWhereItStopped) {
    for (const Rub& r : kRubs) {
        SCOPED_TRACE(r.name);
        SetUp();
        grab(r);
        for (int i = 1; i <= 50; ++i) moveOver(r, i);
        ASSERT_EQ(r.progress(*spa), 50);
        const size_t stopsBefore = stage.eventsOf("effect_stop").size();

        release();
        EXPECT_FALSE(r.dragging(*spa));
        EXPECT_EQ(stage.eventsOf("effect_stop").size(), stopsBefore + 1);
        EXPECT_FALSE(spa->handPointer->isVisible());
        if (r.tool(*spa) == spa->itemNodes[Spa::kMaskBowl]) {
            EXPECT_EQ(r.tool(*spa)->rotation(), 46);
        }
        stage.seconds(0.3);
        expectAt(r.tool(*spa), r.rest);
        EXPECT_EQ(plays(r.hintNode, r.hint), 0u);
        stage.seconds(0.2);
        EXPECT_EQ(plays(r.hintNode, r.hint), 1u);
        EXPECT_EQ(r.progress(*spa), 50);

        // The flag stayed on: the same tool is taken again and the rub goes on.
        stage.down(r.rest.x, r.rest.y);
        stage.frames(1);
        EXPECT_TRUE(r.dragging(*spa));
        for (int i = 1; i <= 10; ++i) moveOver(r, i);
        EXPECT_EQ(r.progress(*spa), 60);
    }
}

TEST_F(SpaSteps, AToolTakenAgainBeforeItsHintReturnsIsNotPulledAwayByIt) {
    const Rub& mask = kRubs[0];
    grab(mask);
    moveOver(mask);
    release();
    stage.seconds(0.1);  // still gliding back: taken where it is
    const Vec2 gliding = centreOf(spa->itemNodes[Spa::kMaskBowl]);
    ASSERT_GT(gliding.x, centreOf(spa->dropNode).x + 10);
    ASSERT_LT(gliding.x, Spa::kMaskBowlRest.x - 10);
    stage.down(gliding.x, gliding.y);
    stage.frames(1);
    stage.seconds(0.6);
    EXPECT_EQ(plays("Spa", "itemAni1"), 0u);
    moveOver(mask);
    const Vec2 finger = centreOf(spa->dropNode) + Vec2(-4, -2);
    EXPECT_EQ(spa->itemNodes[Spa::kMaskBowl]->position(), finger);
    EXPECT_EQ(spa->itemRubCount[Spa::kMaskBowl], 2);
}

// A tool let go and taken again within half a second, whose rub is then done on the first
// move: the finish hides the hand (no rub came first to hide it) and the hint due after the
// let-go stays away, since the step has moved on.
TEST_F(SpaSteps, ARubFinishedOnTheFirstMoveOfARegrabHidesTheHandAndKeepsTheHintAway) {
    struct Case {
        const Rub& rub;
        void (*almostDone)(Spa&);
    };
    const Case cases[] = {
        {kRubs[0], [](Spa& s) { s.maskNodes[0]->setOpacity(240); }},
        {kRubs[1], [](Spa& s) { s.dropNode->setOpacity(20); }},
        {kRubs[2], [](Spa& s) { s.bubbleNodes[0]->setOpacity(240); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rub.name);
        SetUp();
        grab(c.rub);
        moveBeside();
        release();
        stage.seconds(0.35);  // back at rest
        c.almostDone(*spa);
        stage.down(c.rub.rest.x, c.rub.rest.y);
        stage.frames(1);
        ASSERT_TRUE(c.rub.dragging(*spa));
        EXPECT_TRUE(spa->handPointer->isVisible());
        moveOver(c.rub);
        EXPECT_FALSE(c.rub.dragging(*spa)) << "done on the first move";
        EXPECT_FALSE(spa->handPointer->isVisible());
        stage.seconds(0.5);
        EXPECT_EQ(plays(c.rub.hintNode, c.rub.hint), 0u);
    }
}

TEST_F(SpaSteps, ATapOnAToolWhoseTurnHasNotComeOnlySparkles) {
    spa->itemNodes[Spa::kShower]->setPosition(200, 300);
    stage.tap(200, 300);
    stage.frames(1);
    EXPECT_TRUE(stage.eventsOf("effect").empty());
    auto particles = stage.eventsOf("particle");
    ASSERT_FALSE(particles.empty());
    EXPECT_EQ(particles.front()["file"], "particles/tinyExp.plist");
    EXPECT_EQ(particles.front()["op"], "start");
    EXPECT_EQ(plays("Spa", "ShowerWorking"), 0u);
    EXPECT_FALSE(spa->itemTapEnabled[Spa::kShower]);
}

TEST_F(SpaSteps, HomeStopsTheRunningStepAndStores2ForTheMap) {
    Vec2 drops = centreOf(spa->itemNodes[Spa::kDrops]);
    stage.tap(drops.x, drops.y);
    EXPECT_EQ(plays("Spa", "DropWorking"), 1u);
    stage.seconds(1);  // the drops sound loops
    ASSERT_EQ(effects("sounds/spadrop.mp3"), 1u);

    stage.tap(40, 40);
    auto settings = stage.eventsOf("setting");
    bool stored = false;
    for (auto& s : settings)
        if (s["key"] == keys::HandPointerPosition) stored = s["value"] == 2;
    EXPECT_TRUE(stored);
    EXPECT_EQ(effects("sounds/selection.mp3"), 2u);  // the drops' tap and home
    stage.seconds(15);
    EXPECT_EQ(effects("sounds/bubbles-fluffy.mp3"), 0u);
    EXPECT_FALSE(spa->itemTapEnabled[Spa::kMaskBowl]);
    auto scenes = stage.eventsOf("scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_NE(scenes.back()["name"].get<std::string>().find("GamePlaySceneSelection"), std::string::npos);
}

TEST_F(SpaSteps, NextGoesToHairStylingWithoutThePopupAndStoresNothing) {
    stage.tap(180, 40);
    stage.seconds(1.5);
    // (The scene of level 3 may store its own number for the map; the spa's 2 is not written.)
    for (auto& s : stage.eventsOf("setting"))
        if (s["key"] == keys::HandPointerPosition) {
            EXPECT_NE(s["value"], 2);
        }
    EXPECT_EQ(effects("congratulation.mp3"), 0u);
    EXPECT_EQ(spa->childByName("LevelUp"), nullptr);
    auto scenes = stage.eventsOf("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_NE(scenes[0]["name"].get<std::string>().find("GamePlaySceneHairStyling"), std::string::npos);
}

} // namespace
