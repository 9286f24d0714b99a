/*
 * Builds a bare scene of a background, an optional level number and a home button, then waits for
 * a touch on that button. createScene attaches the layer only when init succeeds. init registers
 * the listener that leads to onTouchBegan, which picks the next scene from the flag init stored.
 */
#include "app/placeholder.h"

#include "app/keys.h"
#include "app/scenes.h"
#include "engine/director.h"
#include "engine/settings.h"

engine::ScenePtr PlaceholderScene::createScene(const std::string& standsFor, int level, bool toMainMenu) {
    auto scene = engine::Scene::create();
    auto layer = std::make_shared<PlaceholderScene>();
    if (layer->init(standsFor, level, toMainMenu)) scene->addChild(layer);
    return scene;
}

bool PlaceholderScene::init(const std::string& standsFor, int level, bool toMainMenu) {
    setName("Placeholder:" + standsFor);
    homeToMainMenu = toMainMenu;
    engine::log("%s is not built yet; a placeholder stands in for it", standsFor.c_str());
    auto background = engine::Sprite::create("placeholder.png");
    background->setPosition(480, 320);
    addChild(background, 0);
    // Only 1 to 10 have a number picture, so level 0 shows just the background and the button.
    if (level >= 1 && level <= 10) {
        auto number = engine::Sprite::create("levelupNumebrs/" + std::to_string(level) + ".png");
        number->setPosition(480, 320);
        addChild(number, 1);
    }
    auto home = engine::Sprite::create("home.png");
    home->setPosition(60, 40);
    homeButton = home.get();
    addChild(home, 1);
    engine::listenToTouches(this, [this](engine::Touch& t) { return onTouchBegan(t); });
    if (level >= 1 && level <= 10) engine::settings().setInt(keys::HandPointerPosition, level);
    return true;
}

bool PlaceholderScene::onTouchBegan(engine::Touch& touch) {
    if (!isSceneTouchEnable()) return false;
    engine::Vec2 p = convertToNodeSpace(touch.location);
    if (!homeButton->boundingBox().contains(p)) return false;
    disableSceneTouch();
    playEffect("sounds/selection.mp3", false);
    // The old listeners must go before the next line builds the new scene, or the ones that scene
    // registers while being created would be removed too.
    engine::director().events().removeAllListeners();
    runScene(homeToMainMenu ? scenes::mainMenu() : scenes::selection());
    return true;
}
