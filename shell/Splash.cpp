/*
 * Builds the splash layer and times its way out. init() puts the stored promotion settings back to
 * their start values, loads the logo with its timeline held and its effects stopped, starts the
 * downloads and sets a five second wait. onEnterTransitionDidFinish() sets the logo going, so its
 * start is not lost behind the transition. The wait and any outside call both end in
 * loadNextScene(), where the flag leaving lets the hand-over happen once.
 */
#include "shell/Splash.h"

#include "app/keys.h"
#include "app/scenes.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/net/network.h"
#include "engine/particles.h"
#include "engine/scenefile/scenefile.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "engine/timeline.h"
#include "promotion/Promotion.h"

namespace {
constexpr const char* kSplashFile = "splashLandOrvel.csb";
} // namespace

engine::ScenePtr Splash::createScene() {
    auto scene = engine::Scene::create();
    auto layer = std::make_shared<Splash>();
    if (layer->init()) scene->addChild(layer);
    return scene;
}

bool Splash::init() {
    setName("Splash");
    engine::textures().removeAll();

    // Reset before callForLinks() below, so that nothing it stores can be wiped by these start
    // values.
    auto& s = engine::settings();
    for (const char* key : {keys::rulesMetaResponce, keys::rulesExitMetaResponce, keys::exitImagePath,
                            keys::adImagePath, keys::newImagePath})
        s.setString(key, keys::nothingCached);
    s.setBool(keys::laodingImages, true);
    s.setBool(keys::downloadAdImageComplete, false);
    s.setBool(keys::downloadExitImageComplete, false);
    s.setBool(keys::downloadThumbImageComplete, false);

    podiumSparkle = engine::addStoppedEffect(this, "particles/onPodium.plist", {480, 270}, 6);
    auto root = engine::loadSceneTree(kSplashFile);
    splashRoot = root.get();
    splashRoot->setPosition(480, 320);
    splashRoot->setAnchor({0.5f, 0.5f});
    addChild(root, 0);
    splashTimeline = engine::runHeldTimeline(splashRoot, kSplashFile);
    engine::addStoppedEffect(this, "particles/candy_0.plist", {480, 260}, 6);

    Promotion::instance().callForLinks();
    // The main menu and its cross-promotion panel, while the splash plays.
    engine::decodeLater({"MainMenu.csb", "mainAd.csb"});

    splashRoot->runAction(engine::sequence({engine::delay(5.0f), engine::call([this] {
                                                // loadNextScene() has its own check, but without
                                                // this one the network would still be shut down
                                                // after an earlier hand-over.
                                                if (leaving) return;
                                                // Answers that have not come by now are given up.
                                                engine::http().shutdown();
                                                loadNextScene();
                                            })}));
    return true;
}

void Splash::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    // Each time counts from the step before: the timeline starts at 0 s, sparkle and sound follow
    // at 1 s, and the empty last step ends the list at 2.66 s.
    runAction(engine::timed({{0.0f, [this] { splashTimeline->play("timeLineSN", false); }},
                             {1.0f,
                              [this] {
                                  podiumSparkle->resetSystem();
                                  playEffect("allPubSounds/orvel-works.mp3", false);
                              }},
                             {1.66f, nullptr}}));
}

void Splash::loadNextScene() {
    if (leaving) return;
    engine::log("load next scene crash");
    leaving = true;
    runAction(engine::sequence({engine::delay(1.0f), engine::call([this] {
                                    // Removed before mainMenu() is called, so that listeners the
                                    // menu adds while it is built are kept.
                                    engine::director().events().removeAllListeners();
                                    runScene(scenes::mainMenu());
                                })}));
}
