#include "base/loadAd.h"

#include <algorithm>

#include "app/keys.h"
#include "base/bridge.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/progress.h"
#include "engine/settings.h"

namespace {

// The promotion server times the loading screen. A number outside 0 to 30 s would keep it
// over the activity for ever (or overflow): the nearest bound is used, the stored value
// stays as the server sent it.
constexpr int kLongestTiming = 30;
int timingSeconds(const char* key, int stored) {
    int used = std::clamp(stored, 0, kLongestTiming);
    if (used != stored) engine::log("start list: \"%s\" = %d is out of 0..%d s; %d is used", key, stored, kLongestTiming, used);
    return used;
}
const bridge::Params kAdParams{{"bundleid", "loadADMob"}};

template <class Member>
bridge::Handler onTarget(Member member) {
    return [member](engine::Node* node, const engine::Json& data) {
        if (auto* target = dynamic_cast<loadAd*>(node)) (target->*member)(node, data);
    };
}
} // namespace

void loadAd::loadInterAd(engine::Node* layer, engine::Menu* menu) {
    adLayer = layer;
    adMenu = menu;
    showImage();
}

void loadAd::showImage() {
    if (!adLayer) return;
    const float W = engine::kDesignWidth, H = engine::kDesignHeight;
    auto screen = engine::Sprite::create("Adloading/bg.png");
    screen->setPosition(0, 0);
    screen->setAnchor({0, 0});
    loadingScreen = screen.get();
    adLayer->addChild(screen, 9);
    // Nothing beneath the screen hears a touch: the scene would act unseen. Layers above it
    // (the exit dialog) are asked first, as they are drawn over it.
    engine::listenToTouches(loadingScreen, [](engine::Touch&) { return true; });
    if (adMenu) adMenu->setEnabled(false);

    barPosition = {W * 0.5f, H * 0.5f - H * 34 / 100};
    textPanelPosition = {W * 0.5f, H * 0.5f + H * 13 / 100};

    engine::settings().setBool(keys::isOnLoading, true);
    bridge::sendMessage("hideAd");
    adLayer->setScaleY(1.0f);

    auto bg = engine::Sprite::create("Adloading/bg.png");
    bg->setPosition(W * 0.5f, H * 0.5f);
    if (W < H) bg->setRotation(90);
    loadingScreen->addChild(bg, 1);

    auto panel = engine::Sprite::create("Adloading/textBg.png");
    panel->setPosition(textPanelPosition);
    loadingTextPanel = panel.get();
    loadingScreen->addChild(panel, 2);
    double w = panel->contentSize().width, h = panel->contentSize().height;
    publisherPosition = {float(w * 0.5), float(h * 0.5 + h * 25.7 / 100)};
    titlePosition = {float(w * 0.5), float(h * 0.5 - h * 3.7 / 100)};

    auto publisher = engine::Sprite::create("Adloading/pub.png");
    publisher->setPosition(publisherPosition);
    loadingPublisher = publisher.get();
    loadingTextPanel->addChild(publisher, 2);
    auto title = engine::Sprite::create("Adloading/title.png");
    title->setPosition(titlePosition);
    loadingTitle = title.get();
    loadingTextPanel->addChild(title, 2);

    auto strip = engine::Sprite::create("Adloading/strip.png");
    strip->setPosition(barPosition);
    loadingStrip = strip.get();
    loadingScreen->addChild(strip, 3);

    auto bar = engine::ProgressBar::create("Adloading/bar.png");
    bar->setType(engine::ProgressBar::Type::Bar);
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPosition(barPosition);
    bar->setPercentage(0);
    loadingBar = bar.get();
    loadingScreen->addChild(bar, 2);

    // The title's position value is used as it stands, though it is in panel coordinates.
    auto sparkle = engine::ParticleSystem::create("Adloading/title.plist");
    sparkle->setPosition(titlePosition);
    titleSparkle = sparkle.get();
    loadingScreen->addChild(sparkle, 2);
    sparkle->resetSystem();

    using namespace engine;
    loadingTitle->runAction(repeatForever(sequence({moveBy(1.0f, {0, 10}), moveBy(1.0f, {0, -10})})));
    loadingTitle->runAction(repeatForever(sequence({moveBy(2.1f, {5, 0}), moveBy(2.1f, {-5, 0})})));

    bridge::removeCallbacksInGroup("AdSelectors");
    bridge::addCallback("AdSelectors", "returnFromAD", adLayer, onTarget(&loadAd::returnFromAD));
    bridge::sendMessage("requestAdMobInterstitial", kAdParams);

    auto& store = settings();
    int useCase = store.getInt(keys::useCase, 2);
    int loadSeconds = timingSeconds(keys::load, store.getInt(keys::load, 5));
    int showSeconds = timingSeconds(keys::show, store.getInt(keys::show, 1));
    if (useCase == 3) {
        runAction(sequence({delay(0.2f), call([this] { showStep(); }), delay(0.2f), call([this] {
                                endStepsAB("i am back form another hell");
                                endStepC();
                            })}));
        return;
    }
    // Any other value would leave the screen over the scene for ever, the child unable to
    // see what it touches: such values run as use cases 1 and 2 do.
    if (useCase != 1 && useCase != 2) log("useCase %d is not known; the loading screen runs as use case 2", useCase);
    loadingBar->runAction(sequence({delay(1.0f), progressFromTo(float(loadSeconds), loadingBar->percentage(), 100),
                                    call([this] { endStepsAB("i am back form hell"); }), delay(0.2f),
                                    call([this] { endStepC(); })}));
    runAction(sequence({delay(float(showSeconds + 1)), call([this] { showStep(); })}));
}

void loadAd::showStep() {
    bridge::removeCallbacksInGroup("AdSelectors");
    bridge::addCallback("AdSelectors", "onCloseReturn", adLayer, onTarget(&loadAd::onCloseReturn));
    bridge::sendMessage("loadAdMobInterstitial", kAdParams);
}

void loadAd::endStepsAB(const char* logLine) {
    engine::settings().setBool(keys::isOnLoading, false);
    bridge::sendMessage("showAd");
    setSceneScale(adLayer);
    engine::log("%s", logLine);
}

void loadAd::removeLoadingScreen() {
    if (!loadingScreen || !adLayer) return;
    adLayer->removeChild(loadingScreen);
    loadingScreen = loadingStrip = loadingTextPanel = loadingPublisher = loadingTitle = nullptr;
    loadingBar = nullptr;
    titleSparkle = nullptr;
}

void loadAd::endStepC() {
    removeLoadingScreen();
    if (adMenu) adMenu->setEnabled(true);
}

void loadAd::returnFromAD(engine::Node*, const engine::Json&) { engine::log("i am called returnFromAD"); }

void loadAd::onCloseReturn(engine::Node*, const engine::Json&) {
    engine::log("i am called onCloseReturn");
    if (loadingScreen && loadingBar) loadingBar->stopAllActions();
    setSceneScale(adLayer);
    engine::settings().setBool(keys::isOnLoading, false);
    endStepC();
}

namespace {
// The layer a scene was built around (the scene's own child), as opposed to the dialogs
// and panels inside it, which are layers of the base too.
bool isSceneLayer(const engine::Node& layer) { return dynamic_cast<engine::Scene*>(layer.parent()) != nullptr; }

bool showsLoadingScreen(engine::Scene* scene) {
    if (!scene) return false;
    for (auto& child : scene->children())
        if (auto* layer = dynamic_cast<loadAd*>(child.get()); layer && layer->loadingScreen) return true;
    return false;
}
} // namespace

void loadAd::onEnter() {
    Animations::onEnter();
    if (isSceneLayer(*this)) noteMusicOnEntering();
}

void loadAd::onExitTransitionDidStart() {
    Animations::onExitTransitionDidStart();
    if (!isSceneLayer(*this)) return;
    endOwnMusic();
    engine::director().removeActionsInTree(this);
    // With its end steps gone, a loading screen still up would leave "isOnLoading" true for
    // ever. The scene that follows is built by now, and may have set it for its own screen.
    engine::Scene* following = engine::director().runningScene();
    if (loadingScreen && following != parent() && !showsLoadingScreen(following))
        engine::settings().setBool(keys::isOnLoading, false);
}

void loadAd::onExit() {
    Animations::onExit();
    // At the end of the run nothing follows, and nothing is stopped.
    engine::Scene* following = engine::director().runningScene();
    if (!isSceneLayer(*this) || !following || following == parent()) return;
    if (engine::audio().effectsStartedSinceStop()) stopAllEffect();
}
