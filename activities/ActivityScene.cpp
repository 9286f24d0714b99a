/*
 * Holds what the activity scenes share: a table with one row per level decides which buttons,
 * effects and hand pointer a scene gets, and the code here builds and runs them. initActivity
 * loads the scene tree, lets the derived class fill it in buildScene and then adds the button bar;
 * startScene and the per-frame dimming wait until the transition is over. A new touch meets the
 * home, next and camera buttons first and then goes to the scene in the scene's own coordinates.
 * The later helpers serve the derived scenes: pointing the hand, pulsing hints, dimming controls
 * that wait, and ending the level.
 */
#include "activities/ActivityScene.h"

#include <algorithm>
#include <optional>

#include "app/keys.h"
#include "app/scenes.h"
#include "base/bridge.h"
#include "engine/action.h"
#include "engine/capture.h"
#include "engine/director.h"
#include "engine/particles.h"
#include "engine/scenefile/scenefile.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/timeline.h"
#include "promotion/exitMenu.h"
#include "shell/LevelUp.h"

namespace {

using engine::Vec2;

// An extra effect of a scene and the member that keeps it.
struct ExtraEffect {
    const char* file;  // null: none
    Vec2 at;
    int z;
    // A pointer to member lets the constant table name a field before any scene exists; LoadButton
    // fills it through this->*member.
    engine::ParticleSystem* ActivityScene::*member;
};

// Its member is null as well, so the file must be tested before the member is used, as the loop
// over extras in LoadButton does.
constexpr ExtraEffect kNoEffect{nullptr, {}, 0, nullptr};
constexpr ExtraEffect kMoveTrail{"moveParticle.plist", {480, 320}, 5, &ActivityScene::moveParticle};
constexpr ExtraEffect kApplySparkle{"dressSparkle.plist", {480, 320}, 5, &ActivityScene::dressSparkle};
constexpr ExtraEffect kDressExp{"particles/dressExp.plist", {510, 50}, 6, &ActivityScene::dressExplosion};
constexpr ExtraEffect kPartyFinale{"particles/NewEndExplosionGame.plist", {480, 640}, 6, &ActivityScene::dressExplosion};

// The button bar and effects of each level; a field left out means the scene has no such
// element (or the usual value). One row per level, by field name.
struct Layout {
    // An empty position means that LoadButton creates no such button: levels 1, 2 and 9 have no
    // camera, and level 10 has no next button.
    std::optional<Vec2> camera;
    bool cameraHidden = false;  // shown only once the scene allows a photo
    std::optional<Vec2> next;
    std::optional<Vec2> home;
    Vec2 sound;
    const char* handFile = nullptr;  // null: no hand pointer
    const char* handAnimation = nullptr;
    bool completionHolder = false;
    // LoadButton creates the finale without testing its file, so a row may replace it with another
    // effect but not with kNoEffect.
    ExtraEffect finale = kDressExp;  // kept as dressExplosion
    ExtraEffect extras[2] = {kNoEffect, kNoEffect};
    bool hideSoundForPhoto = false;
    bool blackBand = false;   // over the strip above the design area, added on entering
    int homeHandPointer = 0;  // "HandPointerPosition" stored by the home button
};

// Left-out fields take their defaults above; gcc warns of them even in designated form.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
const Layout kLayouts[10] = {
    {// 1 invitation
     .next = Vec2{210, 40}, .home = Vec2{60, 40}, .sound = {130, 40},
     .handFile = "HandAni2.csb", .handAnimation = "HandAni", .completionHolder = true,
     .blackBand = true, .homeHandPointer = 1},
    {// 2 spa
     .next = Vec2{180, 40}, .home = Vec2{40, 40}, .sound = {110, 40},
     .handFile = "HandAni2.csb", .handAnimation = "HandAni", .completionHolder = true,
     .homeHandPointer = 2},
    {// 3 hair styling
     .camera = Vec2{110, 550}, .cameraHidden = true, .next = Vec2{40, 410}, .home = Vec2{40, 550}, .sound = {40, 480},
     .handFile = "HandAni1.csb", .handAnimation = "HandAni", .completionHolder = true,
     .hideSoundForPhoto = true, .homeHandPointer = 3},
    {// 4 make-up
     .camera = Vec2{40, 410}, .next = Vec2{40, 340}, .home = Vec2{40, 550}, .sound = {40, 480},
     .extras = {kMoveTrail, kNoEffect}, .homeHandPointer = 4},
    {// 5 tailor shop
     .camera = Vec2{910, 40}, .cameraHidden = true, .next = Vec2{840, 40}, .home = Vec2{700, 40}, .sound = {770, 40},
     .handFile = "HandAni1.csb", .handAnimation = "HandAni", .completionHolder = true,
     .homeHandPointer = 5},
    {// 6 dress-up
     .camera = Vec2{240, 50}, .next = Vec2{320, 50}, .home = Vec2{80, 50}, .sound = {160, 50},
     .homeHandPointer = 6},
    {// 7 crown making
     .camera = Vec2{910, 550}, .cameraHidden = true, .next = Vec2{840, 550}, .home = Vec2{700, 550}, .sound = {770, 550},
     .handFile = "CrownHandMove.csb", .handAnimation = "HandAni1", .completionHolder = true,
     .homeHandPointer = 7},
    {// 8 necklace making
     .camera = Vec2{910, 40}, .cameraHidden = true, .next = Vec2{840, 40}, .home = Vec2{700, 40}, .sound = {770, 40},
     .handFile = "HandAni1.csb", .handAnimation = "HandAni", .completionHolder = true,
     .extras = {kMoveTrail, kApplySparkle}, .hideSoundForPhoto = true, .homeHandPointer = 8},
    {// 9 food making
     .next = Vec2{900, 410}, .home = Vec2{900, 550}, .sound = {900, 480},
     .handFile = "HandAni1.csb", .handAnimation = "HandAni", .completionHolder = true,
     .homeHandPointer = 9},
    {// 10 party
     .camera = Vec2{200, 40}, .home = Vec2{60, 40}, .sound = {120, 40},
     .handFile = "PartyHandMove.csb", .handAnimation = "HandAni0", .completionHolder = true,
     .finale = kPartyFinale, .hideSoundForPhoto = true, .homeHandPointer = 0},
};
#pragma GCC diagnostic pop

// Levels count from 1 and rows from 0, so level 4 reads kLayouts[3]. A number outside the range
// gets the nearest row: 0 reads the row of level 1, and 12 that of level 10.
const Layout& layoutOf(int level) { return kLayouts[std::clamp(level, 1, 10) - 1]; }

} // namespace

ActivityScene::ActivityScene(int levelNumber, std::string className, std::string mainFile)
    : level_(levelNumber), className_(std::move(className)), mainFile_(std::move(mainFile)) {}

bool ActivityScene::initActivity(engine::PhysicsWorld* world) {
    setName(className_);
    engine::textures().removeAll();
    // What the scene shows from its first frame on, decoded side by side: its own file, the
    // frame of its photo and the loading screen that covers it.
    engine::decodeAhead({mainFile_}, {"frame.png", "Adloading/bg.png", "Adloading/textBg.png", "Adloading/title.png"});
    // The level-complete popup, while the child plays.
    engine::decodeLater({"levelUpMenu.csb"}, {"levelupNumebrs/" + std::to_string(level_) + ".png"});
    busy = false;
    setPhyWorld(world);

    auto& events = engine::director().events();
    auto contact = engine::ContactListener::create();
    contact->onContactBegin = [] { return false; };
    contact->onContactPreSolve = [] { return false; };
    contact->onContactPostSolve = [] {};
    events.addListener(contact, this);

    auto accelerometer = engine::AccelerationListener::create();
    accelerometer->onAcceleration = [](const engine::Acceleration&) {};
    events.addListener(accelerometer, this);

    engine::listenToTouches(
        this, [this](engine::Touch& t) { return onTouchBegan(t); }, [this](engine::Touch& t) { onTouchMoved(t); },
        [this](engine::Touch& t) { onTouchEnded(t); });

    auto root = engine::loadSceneTree(mainFile_);
    rootNode = root.get();
    // The middle of the 960 x 640 design area; with the anchor at its centre, the scene file
    // covers that area evenly.
    rootNode->setPosition(480, 320);
    rootNode->setAnchor({0.5f, 0.5f});
    addChild(root, 0);
    rootTimeline = engine::runHeldTimeline(rootNode, mainFile_);
    // The derived scene can rely on rootNode and rootTimeline here, but not yet on the buttons,
    // the hand pointer or effects such as tinyExplosion, which LoadButton makes afterwards.
    buildScene();

    LoadButton();
    return true;
}

void ActivityScene::setPhyWorld(engine::PhysicsWorld* world) {
    physicsWorld = world;
    auto holder = engine::Node::create();
    // The edge box is centred on this node, so its walls run along the borders of the design area,
    // 0 to 960 and 0 to 640. Without a world the node is still added, only with no body.
    holder->setPosition(480, 320);
    if (world)
        world->addBody(engine::PhysicsBody::createEdgeBox({960, 640}, {0.1f, 0.5f, 0.5f}, 3), holder.get());
    addChild(holder);
}

engine::ParticleSystem* ActivityScene::addEffect(const std::string& file, engine::Vec2 at, int z) {
    return engine::addStoppedEffect(this, file, at, z);
}

// Sends a tool back to its place in 0.3 seconds and, 0.5 seconds after the release, loops the hint
// again. stillWaiting is asked at that later moment, not now, so a step finished in between can
// keep the hint away; an empty function counts as yes.
void ActivityScene::releaseToRest(engine::Node* tool, engine::Vec2 rest,
                                  std::shared_ptr<engine::Timeline> hintTimeline, std::string hint,
                                  std::function<bool()> stillWaiting) {
    if (!tool) return;
    // An earlier move still under way would pull the tool against the new one.
    tool->stopAllActions();
    tool->runAction(engine::moveTo(0.3f, rest));
    // Run on the scene and not on the tool, so stopping the tool's actions does not cancel the
    // hint; stillWaiting is what can hold it back.
    runAction(engine::timed({{0.5f, [hintTimeline, hint = std::move(hint), stillWaiting = std::move(stillWaiting)] {
                                  if (hintTimeline && (!stillWaiting || stillWaiting())) hintTimeline->play(hint, true);
                              }}}));
}

// Builds the level's controls and effects from its table row. The buttons become direct children
// of the scene, which onTouchBegan counts on when it compares their boxes with the touch point.
void ActivityScene::LoadButton() {
    const Layout& l = layoutOf(level_);
    auto button = [this](const char* picture, Vec2 at, bool hidden) {
        auto s = engine::Sprite::create(picture);
        s->setPosition(at);
        addChild(s, 1);
        if (hidden) s->setVisible(false);
        return s.get();
    };
    if (l.camera) cameraButton = button("camera.png", *l.camera, l.cameraHidden);
    if (l.next) nextButton = button("next.png", *l.next, false);
    if (l.home) homeButton = button("home.png", *l.home, false);

    addSoundButton(l.sound.x, l.sound.y, this);

    if (l.handFile) {
        handPointer = engine::childOrReport(rootNode, "HandPointer", mainFile_);
        handTimeline = engine::runHeldTimeline(handPointer, l.handFile);
        // The hand's animation already loops while it is hidden, so pointHandAt only has to place
        // it and show it.
        handPointer->setVisible(false);
        handTimeline->play(l.handAnimation, true);
    }

    endSceneEffect = addEffect("particles/endScene.plist", {480, 320}, 5);
    tinyExplosion = addEffect("particles/tinyExp.plist", {480, 320}, 6);
    // The finale lands in dressExplosion for each level, the party's own effect included, so a
    // scene can set it off without knowing which file it came from.
    this->*l.finale.member = addEffect(l.finale.file, l.finale.at, l.finale.z);
    for (const ExtraEffect& extra : l.extras)
        if (extra.file) this->*extra.member = addEffect(extra.file, extra.at, extra.z);

    // The frame is anchored at its lower left corner and lies at 20, over the buttons (1) and the
    // effects (5 and 6). It stays hidden until a photo is taken.
    auto frame = engine::Sprite::create("frame.png");
    frame->setPosition(0, 0);
    frame->setAnchor({0, 0});
    frame->setVisible(false);
    photoFrame = frame.get();
    addChild(frame, 20);

    if (l.completionHolder) {
        auto holder = engine::loadSceneTree("CompletionEffect.csb");
        holder->setPosition(480, 320);
        holder->setAnchor({0.5f, 0.5f});
        completionEffect = holder.get();
        addChild(holder, 5);
        for (int i = 0; i < 5; ++i) {
            // Star1 to Star5 are kept at indexes 0 to 4. A node that is not a particle system
            // leaves null in its place, which ExplosionParticalPlay skips.
            auto* star = dynamic_cast<engine::ParticleSystem*>(
                engine::childOrReport(completionEffect, "Star" + std::to_string(i + 1), "CompletionEffect.csb"));
            completionStars[size_t(i)] = star;
            if (star) star->stopSystem();
        }
    }

    loadSceneControls();
    loadInterAd(this, nullptr);
}

void ActivityScene::onEnter() {
    loadAd::onEnter();
    if (layoutOf(level_).blackBand) {
        auto band = engine::Sprite::create("black.png");
        band->setAnchor({0, 0});
        // The design area is 640 high, so the band begins exactly where it ends and covers nothing
        // of the scene.
        band->setPosition(0, 640);
        band->setScaleX(9.8f);
        band->setScaleY(10.0f);
        blackBand = band.get();
        addChild(band, 20);
    }
    auto dialog = exitMenu::createExitMenu(nullptr, this);
    exitDialog = dialog.get();
    // 100 puts the dialog over the other layers, among them the band and the level popup, both at
    // 20. exitDialog is null when no menu was created.
    if (dialog) addChild(dialog, 100);
}

void ActivityScene::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    // Started only now, so the scene's timed steps and sounds do not run down during the
    // transition. Updates come after it, and the first dimming pass already sees the state that
    // startScene set up.
    startScene();
    scheduleUpdate();
}

void ActivityScene::update(float) { dimWaitingControls(); }

namespace {
// The tint of a tool or button that waits for its turn: greyed, plainly resting.
constexpr engine::Color3 kResting{140, 140, 140};
} // namespace

// Only while some control answers: during a step's own animation nothing is asked of the
// child, and the tool at work keeps its colours. A timeline that sets a dimmed control's
// colour meanwhile gives it its new own colour, and the control stays dimmed; one that
// leaves the list gets its own colour back.
void ActivityScene::dimWaitingControls() {
    const std::vector<StageControl> controls = stageControls();
    const bool asking = std::any_of(controls.begin(), controls.end(), [](const StageControl& c) { return c.answers; });
    // Nodes that are gone leave the list first, so lock() in the loop below gives a real node each
    // time.
    std::erase_if(dimmed_, [](const Dimmed& d) { return d.node.expired(); });
    for (Dimmed& d : dimmed_) {
        engine::Node* node = d.node.lock().get();
        auto listed = std::find_if(controls.begin(), controls.end(), [&](const StageControl& c) { return c.node == node; });
        // A control that is listed while nothing answers matches neither branch and keeps its last
        // state, so a dimmed one does not flash up during a step's animation.
        if (listed == controls.end())
            d.dim = false;
        else if (asking)
            d.dim = !listed->answers;
        if (!d.dim) {
            node->setColor(d.own);
        } else if (node->color() != kResting) {
            // Any colour but the grey was set by something else since the last pass. If a tool
            // dimmed from white is turned to {200, 0, 0}, that is stored as its own colour, the
            // grey is painted again, and {200, 0, 0} comes back when its turn arrives.
            d.own = node->color();
            node->setColor(kResting);
        }
    }
    // Only after the loop has given back the own colours; dropping an entry earlier would lose the
    // colour and leave the control grey.
    std::erase_if(dimmed_, [](const Dimmed& d) { return !d.dim; });
    if (!asking) return;
    // A control already in the list is passed over: a second entry would record the grey as its
    // own colour, and it would never brighten again.
    for (const StageControl& c : controls) {
        if (!c.node || c.answers ||
            std::any_of(dimmed_.begin(), dimmed_.end(), [&](const Dimmed& d) { return d.node.lock().get() == c.node; }))
            continue;
        dimmed_.push_back({c.node->weak_from_this(), true, c.node->color()});
        c.node->setColor(kResting);
    }
}

// --- touch guard and button bar ------------------------------------------------------

bool ActivityScene::onTouchBegan(engine::Touch& touch) {
    if (!isSceneTouchEnable()) return false;
    // The buttons' boxes are in the space of their parent, this scene, so the point is brought
    // into the same space before the hit tests.
    engine::Vec2 p = convertToNodeSpace(touch.location);
    if (busy) return false;
    // A button that is hidden, scaled to 0 (after the hand-over) or under a hidden parent
    // is not there for the finger.
    auto hit = [&](engine::Node* n) { return n && n->isShown() && n->boundingBox().contains(p); };
    if (hit(homeButton)) {
        disableSceneTouch();
        // Ends the scene's pending steps, such as delayed calls, so that none of them fires while
        // the scene is being left.
        stopAllActions();
        stopAllEffect();
        playEffect("sounds/selection.mp3", false);
        engine::settings().setInt(keys::HandPointerPosition, layoutOf(level_).homeHandPointer);
        engine::director().events().removeAllListeners();
        runWithInterScene(scenes::selection());
    }
    if (hit(nextButton)) {
        stopAllEffect();
        playEffect("sounds/selection.mp3", false);
        disableSceneTouch();
        engine::director().events().removeAllListeners();
        // The row of level 10 has no next button, so this asks for level 10 at the most.
        runWithInterScene(scenes::level(level_ + 1));
    }
    // The shutter sounds once, from the photo itself.
    if (cameraButton && cameraAllowed() && hit(cameraButton)) forwardButtonTapped();
    return touchBegan(touch, p);
}

// Moves and ends are not held back by busy: a drag that began before a step set it still reaches
// the scene, including the end that lets go of the tool.
void ActivityScene::onTouchMoved(engine::Touch& touch) { touchMoved(touch, convertToNodeSpace(touch.location)); }
void ActivityScene::onTouchEnded(engine::Touch& touch) { touchEnded(touch, convertToNodeSpace(touch.location)); }

// --- finale and hand-over --------------------------------------------------------------

void ActivityScene::ExplosionParticalPlay() {
    using namespace engine;
    auto start = [this](size_t i) {
        return call([this, i] {
            if (completionStars[i]) completionStars[i]->resetSystem();
        });
    };
    // The five stars start one second apart, at 0, 1, 2, 3 and 4 seconds. Each call looks its star
    // up when its turn comes.
    runAction(sequence({start(0), delay(1), start(1), delay(1), start(2), delay(1), start(3), delay(1), start(4)}));
}

// Moves the hand so that its fingertip, the child "tapRing", lies on the middle of the target,
// then shows it. Without a ring the hand's own position is used, and without a hand argument the
// scene's handPointer. Nothing happens if the target, the hand or its parent is missing.
void ActivityScene::pointHandAt(engine::Node* target, engine::Node* hand) {
    if (!hand) hand = handPointer;
    engine::Node* parent = hand ? hand->parent() : nullptr;
    if (!parent || !target) return;
    const engine::Rect box = target->worldBoundingBox();
    const Vec2 at = parent->convertToWorldSpace(hand->position());
    engine::Node* ring = hand->childByName("tapRing");
    const Vec2 tip = ring ? hand->convertToWorldSpace(ring->position()) : at;
    // The hand is shifted by the gap between tip and target, measured in world space. With the
    // hand at (100, 100), the tip at (90, 130) and the target's middle at (400, 300), it goes to
    // (410, 270), which brings the tip to (400, 300). The result is turned back into the parent's
    // space, where positions are set.
    hand->setPosition(parent->convertToNodeSpace(at + (Vec2{box.midX(), box.midY()} - tip)));
    hand->setVisible(true);
}

namespace {
// Lets stopPulseHint end the pulse alone and leave the node's other actions running.
constexpr int kPulseHintTag = 0x9017;
} // namespace

void ActivityScene::pulseHint(engine::Node* node) {
    using namespace engine;
    if (!node) return;
    // An old pulse must end before the scale is read. Otherwise a node caught at its largest would
    // take 1.1 as its resting scale and swell to 1.21, growing with each call.
    stopPulseHint(node);
    const float sx = node->scaleX(), sy = node->scaleY();
    pulses_.push_back({node->weak_from_this(), sx, sy});
    const float d = 0.3f, k = 1.1f;
    // One round lasts 4 x 0.3 = 1.2 seconds. The factor applies to each axis apart, so a node at
    // 0.5 swells to 0.55 and a mirrored one, with a negative scale, stays mirrored.
    Action* pulse = node->runAction(repeatForever(
        easeBounceInOut(sequence({delay(d), scaleTo(d, sx * k, sy * k), delay(d), scaleTo(d, sx, sy)}))));
    if (pulse) pulse->setTag(kPulseHintTag);
}

void ActivityScene::stopPulseHint(engine::Node* node) {
    std::erase_if(pulses_, [](const Pulse& p) { return p.node.expired(); });
    auto it = std::find_if(pulses_.begin(), pulses_.end(), [&](const Pulse& p) { return p.node.lock().get() == node; });
    // A node without a recorded pulse is left alone, scale included, so callers such as gridFunOut
    // may pass every thumbnail without checking which of them pulses.
    if (!node || it == pulses_.end()) return;
    node->stopActionsByTag(kPulseHintTag);
    // The pulse may have been stopped half way through a swell, so the recorded scale is put back.
    node->setScaleX(it->scaleX);
    node->setScaleY(it->scaleY);
    pulses_.erase(it);
}

// Collects the controls that look ready to be touched but would not answer now: the camera before
// photos are allowed, category buttons not yet enabled, and stage controls waiting for their turn.
std::vector<engine::Node*> ActivityScene::deadControls() {
    std::vector<engine::Node*> dead;
    // Off the screen (a panel still out of view) it is not met; dimmed to well under full
    // strength, it says it is resting.
    auto live = [](engine::Node* n) {
        if (!n || !n->isShown() || n->displayedOpacity() <= 160) return false;
        const engine::Color3 c = n->displayedColor();
        // The brightest channel decides. The grey of dimWaitingControls reaches only 140, so a
        // control it has dimmed is not reported.
        if (std::max({c.r, c.g, c.b}) <= 160) return false;
        const engine::Rect box = n->worldBoundingBox();
        // The middle of the box decides: a control partly over the edge still counts as met while
        // its centre is inside the 960 x 640 area.
        return box.midX() > 0 && box.midX() < 960 && box.midY() > 0 && box.midY() < 640;
    };
    if (live(cameraButton) && !cameraAllowed()) dead.push_back(cameraButton);
    // A button without a matching flag is not reported, as openCategory does not consider it
    // either; the size test must stand before the flag is read.
    for (size_t j = 0; j < gridSpec_.categoryButtons.size(); ++j)
        if (live(gridSpec_.categoryButtons[j]) && j < gridSpec_.categoryEnabled.size() && !gridSpec_.categoryEnabled[j])
            dead.push_back(gridSpec_.categoryButtons[j]);
    for (const StageControl& c : stageControls())
        if (!c.answers && live(c.node)) dead.push_back(c.node);
    return dead;
}

bool ActivityScene::hidesSoundForPhoto() const { return layoutOf(level_).hideSoundForPhoto; }

void ActivityScene::levelHandOver() {
    // Scaled to 0, not hidden: onScreenShot gives buttons back the visibility they had, and a
    // photo that ends later would otherwise bring these two back.
    if (homeButton) homeButton->setScale(0);
    if (nextButton) nextButton->setScale(0);
    auto popup = LevelUp::createLevelUp(nullptr, this, level_);
    if (!popup) return;
    LevelUp* raw = popup.get();
    // At 20 the popup covers the buttons and effects but stays under the exit dialog at 100. It
    // joins the scene before showLevel is called on it.
    addChild(popup, 20);
    raw->showLevel();
}
