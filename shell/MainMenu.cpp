/*
 * Runs the title screen, from building its tree to handing over to the level map. createScene
 * makes the physics scene first because init needs its world; init then loads the tree and finds
 * the buttons and girls. onEnter adds the music, the flags and the overlay, and
 * onEnterTransitionDidFinish starts the animations once the screen is fully in. A tap on play
 * locks touch, drops the listeners and changes scene from an action.
 */
#include "shell/MainMenu.h"

#include "app/keys.h"
#include "app/scenes.h"
#include "base/bridge.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/scenefile/scenefile.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "engine/timeline.h"
#include "base/ParentalGate.h"
#include "promotion/mainAd.h"

namespace {
constexpr const char* kMenuFile = "MainMenu.csb";
constexpr const char* kStorePage = "market://search?q=pub:Orvel+Works";


} // namespace

engine::ScenePtr MainMenu::createScene() {
    auto scene = engine::PhysicsScene::create();
    if (auto layer = create(scene->physicsWorld())) scene->addChild(layer);
    return scene;
}

std::shared_ptr<MainMenu> MainMenu::create(engine::PhysicsWorld* world) {
    auto layer = std::make_shared<MainMenu>();
    if (!layer->init(world)) return nullptr;
    return layer;
}

bool MainMenu::init(engine::PhysicsWorld* world) {
    setName("MainMenu");
    // Empties the texture cache before this scene's pictures load; after loadSceneTree it would
    // throw out the ones just cached.
    engine::textures().removeAll();

    // The edge box of every physics scene; nothing in the menu moves against it.
    auto holder = engine::Node::create();
    holder->setPosition(480, 420);
    menuEdgeBody = engine::PhysicsBody::createEdgeBox({960, 840}, {}, 3);
    if (world) world->addBody(menuEdgeBody, holder.get());
    addChild(holder);

    auto& events = engine::director().events();
    auto accelerometer = engine::AccelerationListener::create();
    accelerometer->onAcceleration = [](const engine::Acceleration&) {};
    events.addListener(accelerometer, this);
    engine::listenToTouches(
        this, [this](engine::Touch& t) { return onTouchBegan(t); }, [this](engine::Touch& t) { onTouchMoved(t); },
        [this](engine::Touch& t) { onTouchEnded(t); });

    // Replaces the level that LevelUp saves on its way to the map: a 4 stored there becomes 0 once
    // the player passes through this menu.
    engine::settings().setInt(keys::HandPointerPosition, 0);

    auto root = engine::loadSceneTree(kMenuFile);
    menuRoot = root.get();
    menuRoot->setPosition(480, 320);
    menuRoot->setAnchor({0.5f, 0.5f});
    addChild(root, 0);
    menuTimeline = engine::runHeldTimeline(menuRoot, kMenuFile);

    moreButton = engine::childOrReport(menuRoot, "moreFun", kMenuFile);
    titleNode = engine::childOrReport(menuRoot, "Title", kMenuFile);
    playButton = engine::childOrReport(menuRoot, "Play", kMenuFile);
    moreTimeline = engine::runHeldTimeline(moreButton, "MoreFun.csb");
    titleTimeline = engine::runHeldTimeline(titleNode, "MainTitle.csb");
    playTimeline = engine::runHeldTimeline(playButton, "MainPlay.csb");
    for (size_t i = 0; i < girlNodes.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        girlNodes[i] = engine::childOrReport(menuRoot, "Girl" + number, kMenuFile);
        girlTimelines[i] = engine::runHeldTimeline(girlNodes[i], "MainGirl" + number + ".csb");
    }

    trailEffect = engine::addStoppedEffect(this, "particles/tinyExp.plist", {480, 320}, 6);
    starBurst = engine::addStoppedEffect(this, "particles/starsExplosion.plist", {182, 528}, 6);
    return true;
}

void MainMenu::onEnter() {
    loadAd::onEnter();
    playbackGroundMusic("sounds/bg.mp3");
    // The toggle is 70 high: 10 above the edge, so none of it is cut off.
    addSoundButton(520, 40, this);

    // Fills the strip above the design area that the banner scaling frees.
    auto band = engine::Sprite::create("black.png");
    // Anchored at its lower left corner, the band grows up and to the right from y = 640, so its
    // scaling does not reach down over the menu.
    band->setAnchor({0, 0});
    band->setPosition(0, 640);
    band->setScaleX(9.8f);
    band->setScaleY(10);
    blackBand = band.get();
    addChild(band, 20);

    auto& s = engine::settings();
    s.setBool(keys::bannerAllowed, true);
    auto panel = mainAd::create(nullptr, this);
    s.setBool(keys::isAdShowing, false);
    s.setBool(keys::isOnMain, true);
    bridge::sendMessage("hideAd");

    setScaleY(1.0f);
    // Until the cross-promotion panel is built, create() gives none and the menu goes without.
    promoPanel = panel.get();
    // promoPanel is a plain pointer, so the child list must keep the panel alive once the local
    // shared pointer ends.
    if (panel) addChild(panel, 30);
    // The level map, which the play button leads to.
    engine::decodeLater({"selection.csb"});
}

void MainMenu::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    playEffect("sounds/welcome.mp3", false);
    runAction(engine::sequence({engine::delay(1.0f), engine::call([this] {
                                    playTimeline->play("playAni", true);
                                    moreTimeline->play("moreAni", true);
                                    titleTimeline->play("TitleAni", true);
                                })}));
    loopGirl1();
    loopGirl2();
}

void MainMenu::loopGirl1() {
    using namespace engine;
    Node* girl = girlNodes[0];
    // Captures by value because the repeating action calls this long after loopGirl1 has returned.
    // The sounds are a separate action, so the outer sequence does not wait for them; its 5.5
    // second pause has to cover the reading.
    auto reading = [this, girl] {
        girlTimelines[0]->play("ReadingBook", false);
        girl->runAction(timed({{1.0f, [this] { playEffect("sounds/MainExpression/1.mp3", false); }},
                               {1.0f, [this] { playEffect("sounds/MainExpression/2.mp3", false); }},
                               {1.0f, [this] { playEffect("sounds/MainExpression/3.mp3", false); }}}));
    };
    girl->runAction(repeatForever(sequence({delay(0.5f), call([this] { girlTimelines[0]->play("Breath", false); }),
                                            delay(2.5f), call(reading), delay(5.5f)})));
}

// A round lasts 0.5 + 2.5 + 4.0 = 7 seconds against 8.5 for the other girl, so the two drift apart
// and fall in step again after 119 seconds.
void MainMenu::loopGirl2() {
    using namespace engine;
    girlNodes[1]->runAction(repeatForever(sequence({delay(0.5f), call([this] { girlTimelines[1]->play("Breath", false); }),
                                                    delay(2.5f), call([this] { girlTimelines[1]->play("HorseAni", false); }),
                                                    delay(4.0f)})));
}

bool MainMenu::onTouchBegan(engine::Touch& touch) {
    if (!isSceneTouchEnable()) return false;
    // This point is in the layer's space, while the button boxes are in menuRoot's. The two agree
    // as long as menuRoot is unscaled and 960 by 640, since 480 - 960 / 2 and 320 - 640 / 2 are
    // both 0.
    engine::Vec2 p = convertToNodeSpace(touch.location);
    // This branch does not return: the play test still runs, and touch stays enabled so the button
    // can answer again.
    if (moreButton->isShown() && moreButton->boundingBox().contains(p)) {
        stopAllEffect();
        playEffect("sounds/selection.mp3", false);
        ParentalGate::openUrl(kStorePage);
    }
    if (playButton->isShown() && playButton->boundingBox().contains(p)) {
        stopAllEffect();
        playEffect("sounds/selection.mp3", false);
        // Touch is locked and the listeners dropped before the change is queued, so a second tap
        // cannot queue another.
        disableSceneTouch();
        engine::director().events().removeAllListeners();
        // The action belongs to playButton, so stopAllActions on the layer does not cancel the
        // call it is made from.
        playButton->runAction(engine::call([this] {
            stopAllActions();
            unscheduleUpdate();
            engine::settings().setBool(keys::isOnMain, false);
            runScene(scenes::selection());
        }));
        return false;
    }
    return true;
}

void MainMenu::onTouchMoved(engine::Touch& touch) { trailEffect->setPosition(convertToNodeSpace(touch.location)); }

void MainMenu::onTouchEnded(engine::Touch&) { trailEffect->stopSystem(); }
