/*
 * Runs the party level as a chain of enable flags: a touch is tested against whatever is enabled,
 * the matching step plays its timelines and sounds, and a timed action then enables the next
 * piece. Dirt is rubbed off with brush and sponge, four rings are dragged onto their shadows, a
 * fifth curtain item is tapped, and the door lets the friends in and makes the radio ready. Tools
 * and rings also have a dragging flag, which links touchBegan to the moves and the release that
 * follow. The end popup is tested before the stages, and its camera button turns the ordinary
 * photo into the one that closes the story.
 */
#include "activities/party/GamePlaySceneParty.h"

#include <algorithm>
#include <string>

#include "activities/PrincessLook.h"
#include "activities/party/PartyFiles.h"
#include "app/keys.h"
#include "app/scenes.h"
#include "base/bridge.h"
#include "engine/action.h"
#include "engine/capture.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/scenefile/scenefile.h"
#include "engine/settings.h"
#include "engine/timeline.h"
#include "engine/trace.h"

using namespace party;
using engine::Node;
using engine::Vec2;

GamePlaySceneParty::GamePlaySceneParty() : ActivityScene(10, "GamePlaySceneParty", kMainFile) {}

// --- building --------------------------------------------------------------------------

void GamePlaySceneParty::buildScene() {
    using engine::childOrReport;
    using engine::runHeldTimeline;
    auto numbered = [](const char* prefix, int n) { return prefix + std::to_string(n); };

    popUp = childOrReport(rootNode, "PopUp", kMainFile);
    popupTimeline = runHeldTimeline(popUp, kPopupFile);
    // File names count from 1 and the arrays from 0, so "CurtingBg1" lands in curtainPanels[0] and
    // "CurtingBg2", the panel that carries the rings, in curtainPanels[1].
    for (int n = 1; n <= 2; ++n) {
        const size_t at = size_t(n - 1);
        curtainPanels[at] = childOrReport(rootNode, numbered("CurtingBg", n), kMainFile);
        curtainTimelines[at] = runHeldTimeline(curtainPanels[at], kCurtainFiles[at]);
    }
    // The friends' node has to be found before the second girls loop, because "girl1" and "girl2"
    // are looked up under it, while "g1" and "g2" hang directly on the root.
    friendsNode = childOrReport(rootNode, "PartyGirlBg", kMainFile);
    friendsTimeline = runHeldTimeline(friendsNode, kFriendsFile);
    for (int g : {kG1, kG2}) {
        girls[size_t(g)] = childOrReport(rootNode, g == kG1 ? "g1" : "g2", kMainFile);
        girlTimelines[size_t(g)] = runHeldTimeline(girls[size_t(g)], kGirlFiles[g]);
        girlTimelines[size_t(g)]->play("Breath", true);
    }
    princess::dressPrincess(girls[kG1]);
    for (int g : {kGirl1, kGirl2}) {
        girls[size_t(g)] = childOrReport(friendsNode, g == kGirl1 ? "girl1" : "girl2", kFriendsFile);
        girlTimelines[size_t(g)] = runHeldTimeline(girls[size_t(g)], kGirlFiles[g]);
        girls[size_t(g)]->setVisible(true);
    }
    curtainTimelines[0]->play("CurtinAni", true);

    for (int t = 0; t < 3; ++t) tools[size_t(t)] = childOrReport(rootNode, numbered("item", t), kMainFile);
    radio = childOrReport(rootNode, "Radio", kMainFile);
    Node* curtain = curtainPanels[1];
    for (int i = 0; i < 5; ++i) rings[size_t(i)] = childOrReport(curtain, numbered("item", i), kCurtainFiles[1]);
    // Four shadows for five ring items: the fifth is tapped and not dragged, so it has no place to
    // be dropped on.
    for (int i = 0; i < 4; ++i) {
        ringShadows[size_t(i)] = childOrReport(curtain, numbered("Shadow", i), kCurtainFiles[1]);
        dustSpots[size_t(i)] = childOrReport(rootNode, numbered("dust", i), kMainFile);
    }

    eatingNode = childOrReport(rootNode, "EatingBg", kMainFile);
    eatingTimeline = runHeldTimeline(eatingNode, kEatingFile);
    for (int i = 0; i < 4; ++i) eatItems[size_t(i)] = childOrReport(eatingNode, numbered("eatitem", i), kEatingFile);
    for (int b = 0; b < 2; ++b) {
        giftBoxes[size_t(b)] = childOrReport(rootNode, numbered("girfbg", b + 1), kMainFile);
        giftTimelines[size_t(b)] = runHeldTimeline(giftBoxes[size_t(b)], kGiftFiles[b]);
    }
    giftTimelines[1]->gotoFrameAndPause(1);
    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < 4; ++i)
            gifts[size_t(b)][size_t(i)] = childOrReport(giftBoxes[size_t(b)], numbered("item", i), kGiftFiles[b]);
}

// The skeleton has built the button bar, the first hand and the effects: the second hand
// and the end popup come last, before the loading screen.
void GamePlaySceneParty::loadSceneControls() {
    secondHand = engine::childOrReport(rootNode, "HandPointer1", kMainFile);
    secondHandTimeline = engine::runHeldTimeline(secondHand, kSecondHandFile);
    secondHand->setVisible(false);
    // The hand's loop already runs while the hand is hidden, so later steps only have to place it
    // and make it visible.
    secondHandTimeline->play("HandAni", true);

    auto popup = engine::loadSceneTree(kEndPopupFile);
    // The raw pointer outlives the local popup because addChild() below hands the tree to the
    // scene, which then owns it.
    endPopup = popup.get();
    endPopup->setPosition(480, 320);
    endPopup->setAnchor({0.5f, 0.5f});
    addChild(popup, 1);
    endPopupTimeline = engine::runHeldTimeline(endPopup, kEndPopupFile);
    endPopup->setVisible(false);
    endHearts[0] = dynamic_cast<engine::ParticleSystem*>(
        engine::pathOrReport(endPopup, {"popup", "heart0"}, kEndPopupFile));
    endHearts[1] = dynamic_cast<engine::ParticleSystem*>(engine::childOrReport(endPopup, "heart1", kEndPopupFile));
    // The hearts must not emit while the popup waits hidden. The cast gives null when a node is
    // missing or is no particle system, hence the test.
    for (auto* heart : endHearts)
        if (heart) heart->stopSystem();
    endHome = engine::childOrReport(endPopup, "home", kEndPopupFile);
    endCapture = engine::childOrReport(endPopup, "capture", kEndPopupFile);
    endReplay = engine::childOrReport(endPopup, "replay", kEndPopupFile);
}

// No tool is enabled at first, so nothing can be scrubbed during the opening sound. After three
// seconds the brush starts its idle loop and becomes usable in the same step.
void GamePlaySceneParty::startScene() {
    playEffect("sounds/partystart.mp3");
    runAction(engine::timed({{3.0f, [this] {
                                  playEffect("sounds/cleaning-floorstr.mp3");
                                  rootTimeline->play("ItemAni0", true);
                                  toolEnabled[kBrush] = true;
                              }}}));
}

// --- touches ---------------------------------------------------------------------------
// The guard, home and the camera have run in the skeleton. Only a tool or a ring that is
// picked up claims the touch early; every other test falls through to the next one.

std::vector<ActivityScene::StageControl> GamePlaySceneParty::stageControls() {
    std::vector<StageControl> c;
    // A tool counts as live while it is enabled or in the hand. The door, the third tool, is only
    // tapped and has no dragging flag to ask.
    for (size_t t = 0; t < 3; ++t) c.push_back({tools[t], toolEnabled[t] || (t < 2 && toolDragging[t])});
    // The rings hung on the rod are the curtain, no longer tools.
    for (size_t i = size_t(ringsHung); i < 5; ++i) c.push_back({rings[i], ringEnabled[i] || (i < 4 && ringDragging[i])});
    // One radio serves three bouts, so it is live as soon as one of the bouts is enabled.
    c.push_back({radio, std::any_of(radioBoutEnabled.begin(), radioBoutEnabled.end(), [](bool on) { return on; })});
    // A gift box's parts are one place, opened in turn: each answers when its turn comes.
    for (size_t i = 0; i < 4; ++i) c.push_back({eatItems[i], eatEnabled[i]});
    return c;
}

// Returning false leaves the touch unclaimed. Home, camera and popup are dealt with before the
// touch sparkle is started, so a tap on them leaves no sparkle behind.
bool GamePlaySceneParty::touchBegan(engine::Touch&, Vec2 p) {
    // Home or the camera has just taken the scene's touch away.
    if (!isSceneTouchEnable()) return false;
    if (tapEndPopup(p)) return false;
    tinyExplosion->setPosition(p);
    tinyExplosion->resetSystem();

    for (int t = 0; t < 3; ++t) {
        if (!toolEnabled[size_t(t)] || !hits(tools[size_t(t)], p)) continue;
        // The door is tapped, not carried: it opens at once, and the touch runs on through the
        // other tests to the final return.
        if (t == kDoor) {
            openDoor();
            break;
        }
        return pickUpTool(t);
    }
    for (int i = 0; i < 5; ++i) {
        if (!ringEnabled[size_t(i)] || !hits(rings[size_t(i)], p)) continue;
        if (i < 4) return pickUpRing(i);
        tapCurtainItem();
        break;
    }
    // Only the first enabled bout is asked, and the loop ends there whether or not the radio was
    // hit. One tap therefore starts at most one bout, even if startBout() enables another.
    for (int r = 0; r < 3; ++r)
        if (radioBoutEnabled[size_t(r)]) {
            if (hits(radio, p)) startBout(r);
            break;
        }
    // The break keeps an item that eat() might enable from being eaten by the same touch.
    for (int i = 0; i < 4; ++i)
        if (eatEnabled[size_t(i)] && hits(eatItems[size_t(i)], p)) {
            eat(i);
            break;
        }
    for (int i = 0; i < 4; ++i) {
        if (giftEnabled[0][size_t(i)] && hits(gifts[0][size_t(i)], p)) {
            openGift(0, i);
            break;
        }
        if (giftEnabled[1][size_t(i)] && hits(gifts[1][size_t(i)], p)) {
            openGift(1, i);
            break;
        }
    }
    return true;
}

void GamePlaySceneParty::touchMoved(engine::Touch&, Vec2 p) {
    tinyExplosion->setPosition(p);
    for (int t = 0; t < 2; ++t)
        if (toolDragging[size_t(t)]) scrub(t, p);
    for (int i = 0; i < 4; ++i)
        if (ringDragging[size_t(i)]) dragRing(i, p);
}

// Only pieces still in the hand are released. A tool that finished its spots or a ring that
// reached its shadow during the drag has already cleared its dragging flag, so the release leaves
// it alone.
void GamePlaySceneParty::touchEnded(engine::Touch&, Vec2) {
    tinyExplosion->stopSystem();
    for (int t = 0; t < 2; ++t)
        if (toolDragging[size_t(t)]) releaseTool(t);
    for (int i = 0; i < 4; ++i)
        if (ringDragging[size_t(i)]) releaseRing(i);
}

// The end popup's buttons only count while the popup is shown: before it comes in, the
// places where they will appear belong to the scene.
bool GamePlaySceneParty::tapEndPopup(Vec2 p) {
    // The listeners go before the scene change, so no further touch reaches a scene that is being
    // left. Going home also sets the stored hand position back to 0, which a replay does not do.
    if (hits(endHome, p)) {
        engine::director().events().removeAllListeners();
        engine::settings().setInt(keys::HandPointerPosition, 0);
        runScene(scenes::selection());
        return true;
    }
    if (hits(endReplay, p)) {
        engine::director().events().removeAllListeners();
        runWithInterScene(scenes::level(10));
        return true;
    }
    if (hits(endCapture, p)) {
        stopPulseHint(endCapture);
        forwardButtonTapped();
        return true;
    }
    return false;
}

// --- stage 1, cleaning -----------------------------------------------------------------

namespace {

// The frame of the cleaning's hand guide (HandAni1) where hand and ring rest on the last spot.
constexpr int kHandOnSpotFrame = 176;

// The brush and the sponge are one family.
struct ScrubTool {
    int pickUpFrame;
    // Indexes into dustSpots. The brush owns spots 0 and 1, the sponge 2 and 3, so rubbing with
    // one tool leaves the other tool's dirt untouched.
    int spots[2];
    const char* sound;
    const char* idle;  // replayed after a release
};
// Indexed by the same number as tools and toolEnabled, so the order of the rows has to follow the
// order of the tools.
constexpr ScrubTool kScrubTools[2] = {
    {40, {0, 1}, "sounds/cleaning-brush.mp3", "ItemAni0"},
    {150, {2, 3}, "sounds/cleaning-with-sponge.mp3", "ItemAni1"},
};

} // namespace

// Pausing the root timeline ends the idle loop for the time of the drag. A glide left over from an
// earlier release has to stop too, or it would go on pulling the tool away from the finger.
bool GamePlaySceneParty::pickUpTool(int t) {
    playEffect(kSelectionSound);
    rootTimeline->gotoFrameAndPause(kScrubTools[t].pickUpFrame);
    handPointer->setVisible(true);
    tools[size_t(t)]->stopAllActions();  // a glide back still under way
    toolDragging[size_t(t)] = true;
    return true;
}

// Each move that overlaps a dirty spot takes one step off its opacity, so cleaning depends on the
// number of moves and not on time. A tool lying over both its spots rubs both in one move.
void GamePlaySceneParty::scrub(int t, Vec2 p) {
    const ScrubTool& tool = kScrubTools[t];
    Node* node = tools[size_t(t)];
    node->setPosition(p);
    for (int spot : tool.spots) {
        Node* dust = dustSpots[size_t(spot)];
        if (!overlaps(node, dust)) continue;
        // The limit is tested before the subtraction, so a spot already at 0 comes back into this
        // branch and its unsigned opacity cannot wrap round to 255. The counter shared by the
        // tool's two spots starts again here.
        if (dust->opacity() < kClean) {
            stopAllEffect();
            dust->setOpacity(0);
            scrubCount[size_t(t)] = 0;
            dustCleaned[size_t(spot)] = true;
        } else {
            if (++scrubCount[size_t(t)] % kScrubSoundEvery == 0) playEffect(tool.sound);
            dust->setOpacity(uint8_t(dust->opacity() - 1));
        }
    }
    // The hand leads on to the second spot while the first is rubbed, and goes with the last.
    if (!dustCleaned[size_t(tool.spots[0])] || !dustCleaned[size_t(tool.spots[1])]) return;
    handPointer->setVisible(false);
    stopAllEffect();
    // The finger is usually still down at this point. With both flags cleared, further moves skip
    // scrub() and lifting the finger skips releaseTool(), so the glide home below is not
    // disturbed.
    toolEnabled[size_t(t)] = false;
    toolDragging[size_t(t)] = false;
    node->stopAllActions();
    node->runAction(engine::moveTo(kGlideSeconds, toolHome[size_t(t)]));
    if (t == kBrush)
        brushDone();
    else
        spongeDone();
}

// Dirt rubbed off so far stays off; only the sound counter starts again. The condition handed to
// releaseToRest() fails once the tool is picked up again or has finished its work, so the idle
// loop does not cut into either.
void GamePlaySceneParty::releaseTool(int t) {
    stopAllEffect();
    toolDragging[size_t(t)] = false;
    handPointer->setVisible(false);
    scrubCount[size_t(t)] = 0;
    releaseToRest(tools[size_t(t)], toolHome[size_t(t)], rootTimeline, kScrubTools[t].idle,
                  [this, t] { return toolEnabled[size_t(t)] && !toolDragging[size_t(t)]; });
}

// The hand is hidden now but changes its guide already, so it shows the sponge's path when
// pickUpTool() makes it visible. The sponge becomes usable together with its idle loop.
void GamePlaySceneParty::brushDone() {
    handTimeline->play("HandAni1", true);
    runAction(engine::timed({{1.0f, [this] { rootTimeline->play("BrushRemove1", false); }},
                             {2.0f, [this] {
                                  rootTimeline->play("ItemAni1", true);
                                  toolEnabled[kSponge] = true;
                              }}}));
}

// The last step of this chain calls startCurtain(), so no ring can be taken until the curtain has
// been brought in.
void GamePlaySceneParty::spongeDone() {
    runAction(engine::timed({{1.0f, [this] { rootTimeline->play("BrushRemove2", false); }},
                             {1.0f, [this] { endSceneEffect->resetSystem(); }},
                             {2.0f, [this] { rootTimeline->play("CurtingBgShow", false); }},
                             {1.3333f, [this] { startCurtain(); }}}));
}

// --- stage 2, curtain ------------------------------------------------------------------

void GamePlaySceneParty::startCurtain() {
    playEffect("sounds/new-curtons-zoom-in-scree.mp3");
    curtainTimelines[1]->play("RingAni0", true);
    // Only ring 0 is enabled here; each ring hung enables its successor in dragRing(), which keeps
    // the rings in order.
    ringEnabled[0] = true;
}

bool GamePlaySceneParty::pickUpRing(int i) {
    curtainTimelines[1]->gotoFrameAndPause(ringFrame[size_t(i)]);
    ringShadows[size_t(i)]->setVisible(true);
    rings[size_t(i)]->stopAllActions();
    ringDragging[size_t(i)] = true;
    // The cleaning's guide rests where its hand and ring are on a spot; the hand, moved
    // there, points at the ring's shadow.
    handTimeline->gotoFrameAndPause(kHandOnSpotFrame);
    pointHandAt(ringShadows[size_t(i)]);
    return true;
}

// Only the ring's own shadow takes it.
void GamePlaySceneParty::dragRing(int i, Vec2 p) {
    Node* ring = rings[size_t(i)];
    ring->setPosition(p);
    if (!overlaps(ring, ringShadows[size_t(i)])) return;
    ringShadows[size_t(i)]->setVisible(false);
    handPointer->setVisible(false);
    // stageControls() starts its ring list at this count: after ring 1 is hung it is 2, and rings
    // 2, 3 and 4 remain listed.
    ringsHung = i + 1;
    ringEnabled[size_t(i)] = false;
    ringDragging[size_t(i)] = false;
    curtainTimelines[1]->play("RingDrop" + std::to_string(i), false);
    playEffect(kApplySound);
    // Rings 0 to 2 hand on to the next ring: hanging ring 0 plays "RingDrop0", then loops
    // "RingAni1" and enables ring 1. Ring 3 is the last one dragged and enables the tapped item 4
    // instead.
    if (i < 3) {
        runAction(engine::timed({{1.3333f, [this, i] {
                                      curtainTimelines[1]->play("RingAni" + std::to_string(i + 1), true);
                                      ringEnabled[size_t(i + 1)] = true;
                                  }}}));
    } else {
        runAction(engine::timed({{2.0f, [this] {
                                      curtainTimelines[1]->play("ItemAni4", true);
                                      ringEnabled[4] = true;
                                  }}}));
    }
}

void GamePlaySceneParty::releaseRing(int i) {
    stopAllEffect();
    ringDragging[size_t(i)] = false;
    ringShadows[size_t(i)]->setVisible(false);
    handPointer->setVisible(false);
    releasedRing = i;
    releaseToRest(rings[size_t(i)], ringHome[size_t(i)], curtainTimelines[1], "itemAni" + std::to_string(i),
                  [this, i] { return ringEnabled[size_t(i)] && !ringDragging[size_t(i)]; });
}

// The item is disabled at once, so a second tap cannot start the chain again. Its last step shows
// the second hand and enables the door.
void GamePlaySceneParty::tapCurtainItem() {
    curtainTimelines[1]->gotoFrameAndPause(ringFrame[4]);
    curtainTimelines[1]->play("CuritnMoveOn", false);
    playEffect(kApplySound);
    ringEnabled[4] = false;
    runAction(engine::timed({{1.3333f, [this] {
                                  rootTimeline->play("RemoveCurtinBg", false);
                                  playEffect("sounds/completion-2.mp3");
                              }},
                             {1.0f, [this] { endSceneEffect->resetSystem(); }},
                             {2.0f, [this] {
                                  secondHand->setVisible(true);
                                  toolEnabled[kDoor] = true;
                              }}}));
}

// --- stage 3, door ---------------------------------------------------------------------

void GamePlaySceneParty::openDoor() {
    playEffect(kSelectionSound);
    // The hand is moved to the radio while hidden, so it is not seen jumping there from the door.
    // It comes back when the first bout is enabled.
    secondHand->setVisible(false);
    secondHand->setPosition(kRadioHandAt);
    secondHand->setRotation(kRadioHandTurn);
    rootTimeline->play("DoorOpen", false);
    friendsTimeline->play("GirlComing", false);
    playEffect("sounds/taking-step.mp3", true);
    toolEnabled[kDoor] = false;
    runAction(engine::timed({{4.5f, [this] {
                                  // The footsteps were started as a loop and have to be stopped
                                  // before the next sound is played, since stopping all effects
                                  // afterwards would silence that one too.
                                  stopAllEffect();
                                  playEffect("sounds/play-game.mp3");
                                  secondHand->setVisible(true);
                                  radioBoutEnabled[0] = true;
                              }}}));
}

// --- the photo -------------------------------------------------------------------------

// Before the end popup the camera takes a photo as in every level, and the party goes on
// where it was; the end popup's photo ends the story in the photo scene.
void GamePlaySceneParty::forwardButtonTapped() {
    // Remembered now because the popup itself is hidden for the picture: by the time
    // onScreenShot() runs, its visibility no longer tells which kind of photo was asked for.
    endPhoto = endPopup && endPopup->isVisible();
    if (!endPhoto) {
        ActivityScene::forwardButtonTapped();
        return;
    }
    playEffect(kCameraSound);
    disableSceneTouch();
    photoHiddenNodes.clear();
    for (Node* n : {static_cast<Node*>(homeButton), static_cast<Node*>(cameraButton), endPopup, handPointer, secondHand,
                    static_cast<Node*>(tinyExplosion)})
        if (n) {
            // The state is noted before hiding, so a failed capture brings back only what was
            // showing; a guide hand that was already hidden stays hidden.
            photoHiddenNodes.push_back({n, n->isVisible()});
            n->setVisible(false);
        }
    photoFrame->setVisible(true);
    photoHidSound = soundMenu && soundMenu->isVisible();
    hideSoundBtn();
    scaleYBeforePhoto = scaleY();
    setScaleY(1.0f);
    // The capture may report back after the scene has gone. The callback holds only a weak
    // reference and checks it before using this.
    std::weak_ptr<Node> self = shared_from_this();
    engine::captureScreen(
        [self, this](bool ok, const std::string& path) {
            if (self.lock()) onScreenShot(ok, path);
        },
        kPhotoFile);
}

void GamePlaySceneParty::onScreenShot(bool succeeded, const std::string& path) {
    if (!endPhoto) {
        ActivityScene::onScreenShot(succeeded, path);
        return;
    }
    // On success the hidden nodes stay hidden and touch stays off, because the photo scene
    // replaces this one.
    if (succeeded) {
        photoFlash();
        bridge::sendMessage("savePhoto");
        engine::director().events().removeAllListeners();
        engine::director().replaceScene(scenes::snapShot(), kPhotoFade);
        return;
    }
    // Nothing was taken: the child gets back what she had, and her touch.
    engine::log("photo not taken: the screen capture into %s failed", path.c_str());
    for (const Hidden& h : photoHiddenNodes) h.node->setVisible(h.wasVisible);
    photoHiddenNodes.clear();
    photoFrame->setVisible(false);
    if (photoHidSound) showSoundBtn();
    setScaleY(scaleYBeforePhoto);
    enableSceneTouch();
}
