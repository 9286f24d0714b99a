/*
 * Ends a finished level with a popup and sends the player on to the map, the same level or the
 * next one. init loads the popup's tree but leaves touchReady false, so touches are swallowed
 * unanswered until showLevel has run. showLevel picks the star count and then lets onTouchBegan
 * test the buttons. The level set in init feeds the number picture, both level buttons and the
 * value saved for the map.
 */
#include "shell/LevelUp.h"

#include "app/keys.h"
#include "app/scenes.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/scenefile/scenefile.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "engine/timeline.h"

std::shared_ptr<LevelUp> LevelUp::createLevelUp(engine::Menu* menu, engine::Node* layer, int level) {
    auto popup = std::make_shared<LevelUp>();
    if (!popup->init(menu, layer, level)) return nullptr;
    return popup;
}

bool LevelUp::init(engine::Menu* menu, engine::Node* layer, int levelNumber) {
    setName("LevelUp");
    hostLayer = layer;
    level = levelNumber;

    touchListener = engine::listenToTouches(this, [this](engine::Touch& t) { return onTouchBegan(t); });

    touchReady = false;
    auto root = engine::loadSceneTree("levelUpMenu.csb");
    popupNode = root.get();
    // The menu may be null. One that is passed stays disabled and hidden, since this class does
    // not switch it back on.
    if (menu) {
        menu->setEnabled(false);
        menu->setVisible(false);
    }
    popupNode->setPosition(480, 320);
    popupNode->setAnchor({0.5f, 0.5f});
    popupNode->setScale(1.0f);
    // root is a local shared pointer and popupNode a plain one, so the child list is what keeps
    // the tree alive.
    addChild(root, 15);
    popupNode->setGlobalZ(10.0f);

    popupTimeline = engine::loadTimeline("levelUpMenu.csb");
    popupNode->runAction(popupTimeline);

    panel = engine::childOrReport(popupNode, "bg", "levelUpMenu.csb");
    popupHome = engine::childOrReport(panel, "home", "levelUpMenu.csb");
    popupNext = engine::childOrReport(panel, "next", "levelUpMenu.csb");
    popupRefresh = engine::childOrReport(panel, "refresh", "levelUpMenu.csb");
    if (auto* number = dynamic_cast<engine::Sprite*>(engine::childOrReport(panel, "levelNo", "levelUpMenu.csb")))
        number->setPicture("levelupNumebrs/" + std::to_string(level) + ".png");

    engine::ParticleSystem** effects[] = {&star1Effect, &star2Effect, &star3Effect};
    // Fills the fields through their addresses: i = 0 looks up particleStar1 and sets star1Effect.
    // The cast gives null for a node of another type, hence the null tests.
    for (int i = 0; i < 3; ++i) {
        std::string name = "particleStar" + std::to_string(i + 1);
        *effects[i] = dynamic_cast<engine::ParticleSystem*>(engine::childOrReport(panel, name, "levelUpMenu.csb"));
        if (*effects[i]) (*effects[i])->stopSystem();
    }
    return true;
}

void LevelUp::showLevel() {
    using namespace engine;
    runAction(sequence({call([this] {
                            playEffect("congratulation.mp3", false);
                            popupTimeline->play("enter", false);
                        }),
                        call([this] {
                            touchReady = true;
                            // Chance alone decides: a random 6 gives 1 star and plays star1, a 7
                            // gives 2 and plays star2.
                            stars = randomInt() % 2 + 1;
                            popupTimeline->play("star" + std::to_string(stars), false);
                        }),
                        call([this] {
                            if (star1Effect) star1Effect->resetSystem();
                            if (stars == 2 && star2Effect) star2Effect->resetSystem();
                        })}));
}

void LevelUp::runSceneNumber(int n) {
    if (auto scene = scenes::level(n)) runScene(scene);
}

// While the popup shows it keeps every touch: one on its buttons answers, any other goes
// nowhere, so nothing of the scene beneath (the camera, a tool) answers a "Well done!".
bool LevelUp::onTouchBegan(engine::Touch& touch) {
    if (!touchReady || !panel) return true;
    // The buttons are children of panel with boxes in its space, so the point must be converted
    // there first.
    engine::Vec2 p = panel->convertToNodeSpace(touch.location);
    playEffect("sounds/selection.mp3", false);
    auto hit = [&](engine::Node* button) { return button && button->isShown() && button->boundingBox().contains(p); };
    if (hit(popupHome)) {
        engine::director().events().removeAllListeners();
        // Saved before scenes::selection() is called, so a map that reads it while being built
        // gets this level.
        engine::settings().setInt(keys::HandPointerPosition, level);
        runScene(scenes::selection());
    } else if (hit(popupRefresh)) {
        engine::director().events().removeAllListeners();
        runSceneNumber(level);
    } else if (hit(popupNext)) {
        engine::director().events().removeAllListeners();
        runSceneNumber(level + 1);
    }
    return true;
}
