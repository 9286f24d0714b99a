#include "shell/Policy.h"

#include "app/keys.h"
#include "app/scenes.h"
#include "engine/action.h"
#include "engine/launch.h"
#include "engine/settings.h"
#include "engine/texture.h"

engine::ScenePtr Policy::createScene() {
    auto scene = engine::Scene::create();
    auto layer = std::make_shared<Policy>();
    if (layer->init()) scene->addChild(layer);
    return scene;
}

bool Policy::init() {
    setName("Policy");
    engine::textures().removeAll();
    auto& s = engine::settings();
    s.setBool(keys::scaleY, false);
    s.setInt(keys::adData, 0);
    s.setInt(keys::totalCoins, 20);
    s.setInt(keys::currentLevel, 0);
    s.setBool(keys::soundState, true);
    s.setBool(keys::effectState, true);
    s.setBool(keys::firstStart, true);
    s.setBool(keys::touchState, true);
    s.setBool(keys::bannerAllowed, false);
    s.setBool(keys::status, false);
    // True only while a loading screen shows; a run that ended under one left it true.
    s.setBool(keys::isOnLoading, false);
    for (int i = 0; i < 10; ++i) s.setBool(keys::scenePrefix + std::to_string(i), i < 3);
    s.setInt(keys::useCase, 2);
    s.setInt(keys::load, 5);
    s.setInt(keys::show, 1);
    return true;
}

void Policy::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    int start = engine::launchOptions().startLevel;
    if (start >= 1 && start <= 10) {
        // The host asked to skip the splash and the menus, as the level map would.
        runScene(scenes::level(start));
        return;
    }
    runAction(engine::sequence({engine::delay(0.4f), engine::call([this] { runScene(scenes::splash()); })}));
}
