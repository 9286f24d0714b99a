/*
 * Runs a spa level as a fixed chain of steps in which at most one tool can be used at a time. Tap
 * tools start a timed sequence, while drag tools follow the finger and count each move that
 * overlaps their target. The last act of a sequence, or of the steps started by a drag's finish,
 * is to set the tap flag of the next tool, so the flags are the story's state. The chain goes from
 * face tools to a hand washing panel, an ear panel, then back to the face for a cream rub that
 * ends the level.
 */
#include "activities/grooming/GamePlaySceneSpa.h"

#include <algorithm>
#include <string>

#include "activities/PrincessLook.h"
#include "engine/action.h"
#include "engine/particles.h"
#include "engine/scenefile/scenefile.h"
#include "engine/timeline.h"

namespace {

using engine::Node;
using engine::Vec2;

constexpr const char* kMainFile = "Spa.csb";
// Counted in overlapping moves, not in time: a rub plays its short sound on the 40th, 80th and
// 120th move.
constexpr int kRubSoundEvery = 40;
constexpr float kGlideSeconds = 0.3f;

// A null or hidden node is never hit, so a tool that is not on show cannot be taken even if its
// flag is set.
bool hit(Node* node, Vec2 p) { return node && node->isShown() && node->boundingBox().contains(p); }
// Only the boxes count, not what is visible: the mask and the cream are rubbed against the drop
// node while it is fully transparent.
bool overlaps(Node* tool, Node* target) { return tool->boundingBox().intersects(target->boundingBox()); }
// The sum is made in int and clamped before it is narrowed to a byte; otherwise 255 + 1 would wrap
// round to 0 and 0 - 1 to 255.
void addOpacity(Node* node, int delta) { node->setOpacity(uint8_t(std::clamp(node->opacity() + delta, 0, 255))); }

} // namespace

GamePlaySceneSpa::GamePlaySceneSpa() : ActivityScene(2, "GamePlaySceneSpa", kMainFile) {}

// --- building ------------------------------------------------------------------------------

void GamePlaySceneSpa::buildScene() {
    using engine::childOrReport;

    lampNode = childOrReport(rootNode, "lampBg", kMainFile);
    lampTimeline = engine::runHeldTimeline(lampNode, "SpaLamp.csb");
    lampTimeline->play("LampAni", true);

    girlNode = childOrReport(rootNode, "girl", kMainFile);
    girlTimeline = engine::runHeldTimeline(girlNode, "SpaGirl.csb");
    princess::dressPrincess(girlNode);

    // Node names count from 1 and the arrays from 0, so "item1" lands in itemNodes[0]. The first
    // four rounds also fetch the layers on the face: maskNodes[0] is the rubbed mask, [1] and [2]
    // appear in the cucumber step, and [3] is the cream.
    for (int k = 1; k <= 6; ++k) {
        const size_t i = size_t(k - 1);
        itemNodes[i] = childOrReport(rootNode, "item" + std::to_string(k), kMainFile);
        itemTapEnabled[i] = itemDragging[i] = false;
        itemRubCount[i] = 0;
        if (k <= 4)
            maskNodes[i] = engine::pathOrReport(
                girlNode, {"MainBone", "BodyBone", "FaceBone", "Maskitem" + std::to_string(k)}, "SpaGirl.csb");
    }
    // Transparent but still in place, because it is the rub target for the mask long before the
    // shower fades it in for the towel to wipe off.
    dropNode = childOrReport(rootNode, "Drop", kMainFile);
    dropNode->setOpacity(0);
    // Stays hidden until the perfume step is over; hit() ignores it until then.
    runHandNode = childOrReport(rootNode, "runhand", kMainFile);
    runHandNode->setVisible(false);
    runHandTapEnabled = runHandDragging = runHandSoundPending = false;
    runHandProgress = 0.0f;

    washingHandNode = childOrReport(rootNode, "washingHandBg", kMainFile);
    washingTimeline = engine::runHeldTimeline(washingHandNode, "SpaHandWashingBg.csb");
    for (int k = 1; k <= 3; ++k) {
        const size_t i = size_t(k - 1);
        washItemNodes[i] = childOrReport(washingHandNode, "item" + std::to_string(k), "SpaHandWashingBg.csb");
        washTapEnabled[i] = washDragging[i] = false;
        washRubCount[i] = 0;
    }
    dummyBubbleNode = childOrReport(washingHandNode, "Dummybubble", "SpaHandWashingBg.csb");
    Node* hand1 = childOrReport(washingHandNode, "Hand1", "SpaHandWashingBg.csb");
    Node* hand2 = childOrReport(washingHandNode, "Hand2", "SpaHandWashingBg.csb");
    // Bubbles 1 and 2 belong to the first hand, 3 and 4 to the second. In each pair the first is
    // the lather raised by the soap and the second replaces it under the faucet, so index 0 gives
    // way to 1, and 2 to 3.
    for (int k = 1; k <= 4; ++k)
        bubbleNodes[size_t(k - 1)] = childOrReport(k <= 2 ? hand1 : hand2, "bubble" + std::to_string(k),
                                                   "SpaHandWashingBg.csb");
    // The second bubble of each hand starts clear so that the faucet's fade in has something to
    // reveal.
    bubbleNodes[1]->setOpacity(0);
    bubbleNodes[3]->setOpacity(0);

    earCleaningNode = childOrReport(rootNode, "EarCleaningBg", kMainFile);
    earTimeline = engine::runHeldTimeline(earCleaningNode, "SpaEarCleaning.csb");
    stickNode = childOrReport(earCleaningNode, "stick", "SpaEarCleaning.csb");
    dustNode = childOrReport(earCleaningNode, "dust", "SpaEarCleaning.csb");
    stickTapEnabled = stickDragging = false;
    stickRubCount = 0;
}

// Only the first tool is enabled from here, after three seconds; each later one is enabled by the
// step before it.
void GamePlaySceneSpa::startScene() {
    playOnce("sounds/Spastart.mp3");
    runAction(engine::timed({{3.0f, [this] {
                                  rootTimeline->play("itemAni0", true);
                                  itemTapEnabled[kDrops] = true;
                              }}}));
    // Each number is the wait before its step, counted from the step before. One round is 0.5 +
    // 2.5 + 4 = 7 seconds, and the empty last step only holds the pause before the next breath.
    runAction(engine::repeatForever(engine::timed({
        {0.5f, [this] { girlTimeline->play("Breath", false); }},
        {2.5f, [this] { girlTimeline->play("MagicWorking", false); }},
        {4.0f, nullptr},
    })));
}

// --- touch -----------------------------------------------------------------------------------

std::vector<ActivityScene::StageControl> GamePlaySceneSpa::stageControls() {
    // A tool counts as active while it may be taken or is being held. Tap tools drop out as soon
    // as they are tapped, drag tools only when their rub is finished.
    std::vector<StageControl> c;
    for (size_t k = 0; k < 6; ++k) c.push_back({itemNodes[k], itemTapEnabled[k] || itemDragging[k]});
    for (size_t k = 0; k < 3; ++k) c.push_back({washItemNodes[k], washTapEnabled[k] || washDragging[k]});
    c.push_back({stickNode, stickTapEnabled || stickDragging});
    c.push_back({runHandNode, runHandTapEnabled || runHandDragging});
    return c;
}

// Looks for the one enabled tool under the finger, group by group. The tap helpers return true
// when a drag has begun, which ends the search, and false when a tap only started a sequence.
// Every path returns true to the caller, whether or not a tool was hit.
bool GamePlaySceneSpa::touchBegan(engine::Touch&, Vec2 p) {
    tinyExplosion->setPosition(p);
    tinyExplosion->resetSystem();

    for (int k = 0; k < 6; ++k) {
        if (!itemTapEnabled[size_t(k)] || !hit(itemNodes[size_t(k)], p)) continue;
        playOnce("sounds/selection.mp3");
        if (tapFaceTool(k)) return true;
        break;
    }
    for (int k = 0; k < 3; ++k) {
        if (!washTapEnabled[size_t(k)] || !hit(washItemNodes[size_t(k)], p)) continue;
        if (tapWashTool(k)) return true;
        break;
    }
    if (stickTapEnabled && hit(stickNode, p)) {
        tapStick();
        return true;
    }
    if (runHandTapEnabled && hit(runHandNode, p)) tapRunHand();
    return true;
}

// At most one dragging flag is set, so the order of the branches does not matter. The tool follows
// the finger everywhere, but progress is made only by moves where the boxes overlap. A finish
// reached in here clears the flag, so further moves of the same touch no longer pull the tool out
// of its glide home.
void GamePlaySceneSpa::touchMoved(engine::Touch&, Vec2 p) {
    tinyExplosion->setPosition(p);
    if (itemDragging[kMaskBowl]) {
        itemNodes[kMaskBowl]->setPosition(p);
        if (overlaps(itemNodes[kMaskBowl], dropNode)) moveMask();
    } else if (itemDragging[kTowel]) {
        itemNodes[kTowel]->setPosition(p);
        if (overlaps(itemNodes[kTowel], dropNode)) moveTowel();
    } else if (washDragging[kSoap]) {
        washItemNodes[kSoap]->setPosition(p);
        if (overlaps(washItemNodes[kSoap], dummyBubbleNode)) moveSoap();
    } else if (stickDragging) {
        stickNode->setPosition(p);
        if (overlaps(stickNode, dustNode)) moveStick();
    } else if (runHandDragging) {
        runHandNode->setPosition(p);
        if (overlaps(runHandNode, dropNode) && runHandProgress < 1) moveCream();
    }
}

// Handles only a release before the rub is done. After a finish no dragging flag is left, so
// nothing but the sparkle is stopped. Progress is kept, and the tool can be taken again to go on
// from there.
void GamePlaySceneSpa::touchEnded(engine::Touch&, Vec2) {
    tinyExplosion->stopSystem();
    if (itemDragging[kMaskBowl]) {
        itemDragging[kMaskBowl] = false;
        // Undoes the tilt given when the bowl was taken.
        itemNodes[kMaskBowl]->setRotation(kMaskBowlRestRotation);
        letGo(itemNodes[kMaskBowl], kMaskBowlRest, rootTimeline, "itemAni1", itemTapEnabled[kMaskBowl],
              itemDragging[kMaskBowl]);
    } else if (itemDragging[kTowel]) {
        itemDragging[kTowel] = false;
        letGo(itemNodes[kTowel], kTowelRest, rootTimeline, "itemAni3", itemTapEnabled[kTowel], itemDragging[kTowel]);
    } else if (washDragging[kSoap]) {
        washDragging[kSoap] = false;
        letGo(washItemNodes[kSoap], kSoapRest, washingTimeline, "soapAni", washTapEnabled[kSoap], washDragging[kSoap]);
    } else if (stickDragging) {
        stickDragging = false;
        letGo(stickNode, kStickRest, earTimeline, "stickAni", stickTapEnabled, stickDragging);
    } else if (runHandDragging) {
        runHandDragging = false;
        // Taking the hand again sets this anew, so the rubbing loop that letGo stops can start
        // once more.
        runHandSoundPending = false;
        letGo(runHandNode, kRunHandRest, rootTimeline, "HandRubAni", runHandTapEnabled, runHandDragging);
    }
}

// The two flags come in by reference and the lambda keeps those references, so it reads their
// values when it is called, not those at release. A tool taken again during its glide therefore
// does not get its hint back. Pass only members here: a local or temporary flag would be gone by
// then.
void GamePlaySceneSpa::letGo(Node* tool, Vec2 rest, std::shared_ptr<engine::Timeline> hintTimeline,
                             const char* hint, const bool& enabled, const bool& dragging) {
    stopAllEffect();
    // Every held tool shows the hand on where it goes.
    handPointer->setVisible(false);
    releaseToRest(tool, rest, std::move(hintTimeline), hint, [&enabled, &dragging] { return enabled && !dragging; });
}

// The way home for a tool whose rub is finished. Unlike letGo it starts no hint, since the tool is
// not to be used again. Older actions are stopped first so that two glides cannot pull at the same
// node.
void GamePlaySceneSpa::glideToRest(Node* tool, Vec2 rest) {
    tool->stopAllActions();
    tool->runAction(engine::moveTo(kGlideSeconds, rest));
}

void GamePlaySceneSpa::burst() { endSceneEffect->resetSystem(); }

// --- tap actions -------------------------------------------------------------------------

bool GamePlaySceneSpa::tapFaceTool(int tool) {
    // Each case first jumps to a fixed frame and pauses there, which ends the looping hint. Tap
    // tools then play their working animation and clear their flag, so a second tap cannot start
    // the sequence twice. Drag tools keep the flag set, so that they can be taken again after an
    // early release.
    Node* item = itemNodes[size_t(tool)];
    switch (tool) {
    case kDrops:
        rootTimeline->gotoFrameAndPause(50);
        rootTimeline->play("DropWorking", false);
        itemTapEnabled[kDrops] = false;
        dropsSequence();
        return false;
    case kMaskBowl:
        rootTimeline->gotoFrameAndPause(430);
        handPointer->setVisible(true);
        item->stopAllActions(); // a glide back still under way
        item->setRotation(-5);
        itemDragging[kMaskBowl] = true;
        return true;
    case kShower:
        rootTimeline->gotoFrameAndPause(550);
        rootTimeline->play("ShowerWorking", false);
        itemTapEnabled[kShower] = false;
        showerSequence();
        return false;
    case kTowel:
        rootTimeline->gotoFrameAndPause(750);
        handPointer->setVisible(true);
        item->stopAllActions();
        itemDragging[kTowel] = true;
        return true;
    case kCucumber:
        rootTimeline->gotoFrameAndPause(860);
        rootTimeline->play("CocumberMove", false);
        itemTapEnabled[kCucumber] = false;
        cucumberSequence();
        return false;
    case kPerfume:
        rootTimeline->gotoFrameAndPause(1230);
        rootTimeline->play("PerfumeDrop", false);
        itemTapEnabled[kPerfume] = false;
        perfumeSequence();
        return false;
    default: return false;
    }
}

// Same return rule as tapFaceTool: true only for the soap, which is dragged. The hand pointer is
// not placed here; the step before has already moved it to the right spot.
bool GamePlaySceneSpa::tapWashTool(int tool) {
    switch (tool) {
    case kSoap:
        washingTimeline->gotoFrameAndPause(40);
        handPointer->setVisible(true);
        washItemNodes[kSoap]->stopAllActions();
        washDragging[kSoap] = true;
        return true;
    case kFaucet:
        handPointer->setVisible(false);
        washingTimeline->play("NulWorking", false);
        washTapEnabled[kFaucet] = false;
        faucetSequence();
        return false;
    case kDryer:
        handPointer->setVisible(false);
        washingTimeline->play("SteamWorking", false);
        washTapEnabled[kDryer] = false;
        dryerSequence();
        return false;
    default: return false;
    }
}

// The tap flag stays set, as the stick may be let go and taken again until the dust is gone.
void GamePlaySceneSpa::tapStick() {
    earTimeline->gotoFrameAndPause(60);
    stickNode->stopAllActions();
    stickDragging = true;
    pointHandAt(dustNode);
}

void GamePlaySceneSpa::tapRunHand() {
    rootTimeline->gotoFrameAndPause(1460);
    runHandNode->stopAllActions();
    // The loop is only asked for here and starts with the first move that really rubs, so holding
    // the hand away from the face stays silent.
    runHandSoundPending = true;
    runHandDragging = true;
    pointHandAt(dropNode);
}

// --- timed answers of the tap steps ----------------------------------------------------------

void GamePlaySceneSpa::dropsSequence() {
    // The waits add up, so the mask bowl becomes usable 0.5 + 3 + 1 + 2 + 2 + 2.5 = 11 seconds
    // after the tap. Its flag is set last, 2.5 seconds after the zoom starts.
    runAction(engine::timed({
        {0.5f, [this] { playLoop("sounds/spadrop.mp3"); }},
        {3.0f, [this] {
             stopAllEffect();
             playOnce("sounds/bubbles-fluffy.mp3");
         }},
        {1.0f, [this] { playOnce("sounds/when-show-bubble-steam.mp3"); }},
        {2.0f, [this] {
             stopAllEffect();
             burst();
         }},
        {2.0f, [this] {
             rootTimeline->play("GirlZoomin", false);
             playOnce("sounds/drag-in-post-box.mp3");
         }},
        {2.5f, [this] {
             playOnce("sounds/when-show-bubble-steam.mp3");
             rootTimeline->play("itemAni1", true);
             itemTapEnabled[kMaskBowl] = true;
         }},
    }));
}

void GamePlaySceneSpa::showerSequence() {
    // The mask fades out while the drops fade in, both over the same 3 seconds that pass before
    // the next step, so the water stops just as the fades end. The drops must be visible by then,
    // because moveTowel measures its progress by their opacity.
    runAction(engine::timed({
        {0.5f, [this] {
             playLoop("sounds/showerrun.mp3");
             maskNodes[0]->runAction(engine::fadeOut(3.0f));
             dropNode->runAction(engine::fadeIn(3.0f));
         }},
        {3.0f, [this] {
             stopAllEffect();
             burst();
             playOnce("sounds/showerend.mp3");
         }},
        {2.5f, [this] {
             rootTimeline->play("itemAni3", true);
             itemTapEnabled[kTowel] = true;
         }},
    }));
}

void GamePlaySceneSpa::cucumberSequence() {
    // The two cucumber layers are shown for 2 seconds only. The rest of the chain brings in the
    // washing panel, and the soap is enabled 1.5 seconds after that animation starts.
    runAction(engine::timed({
        {1.0f, [this] {
             playOnce("sounds/Spadesign-apply.mp3");
             maskNodes[1]->setVisible(true);
             maskNodes[2]->setVisible(true);
         }},
        {2.0f, [this] {
             maskNodes[1]->setVisible(false);
             maskNodes[2]->setVisible(false);
             playOnce("sounds/when-cocumber-apply.mp3");
         }},
        {2.0f, [this] {
             burst();
             // Placed for the soap in advance; the pointer is made visible only when the soap is
             // taken.
             handPointer->setPosition(662, 135);
         }},
        {2.5f, [this] { rootTimeline->play("washingHandBgShow", false); }},
        {1.5f, [this] {
             playOnce("sounds/hands-washingstr.mp3");
             washingTimeline->play("soapAni", true);
             washTapEnabled[kSoap] = true;
         }},
    }));
}

void GamePlaySceneSpa::faucetSequence() {
    // Rinses one hand after the other: the lather of the first hand gives way in 1.5 seconds, then
    // that of the second.
    runAction(engine::timed({
        {0.5f, [this] {
             playLoop("sounds/hand-shower.mp3");
             bubbleNodes[0]->runAction(engine::fadeOut(1.5f));
             bubbleNodes[1]->runAction(engine::fadeIn(1.5f));
         }},
        {1.5f, [this] {
             bubbleNodes[2]->runAction(engine::fadeOut(1.5f));
             bubbleNodes[3]->runAction(engine::fadeIn(1.5f));
         }},
        {1.5f, [this] {
             stopAllEffect();
             playOnce("sounds/showerend.mp3");
             // Moved to its place for the dryer while still hidden, and shown 1.5 seconds later
             // together with enabling it.
             handPointer->setPosition(443, 263);
         }},
        {1.5f, [this] {
             handPointer->setVisible(true);
             washTapEnabled[kDryer] = true;
         }},
    }));
}

void GamePlaySceneSpa::dryerSequence() {
    // Dries the hands in turn, clearing the bubbles the faucet left. The sound loop is stopped and
    // started again between them, each run lasting as long as its fade of 1.5 seconds. Then the
    // washing panel leaves, the ear panel comes in, and the stick is enabled last.
    runAction(engine::timed({
        {0.5f, [this] {
             playLoop("sounds/selection.mp3");
             bubbleNodes[1]->runAction(engine::fadeOut(1.5f));
         }},
        {1.5f, [this] { stopAllEffect(); }},
        {0.5f, [this] {
             playLoop("sounds/selection.mp3");
             bubbleNodes[3]->runAction(engine::fadeOut(1.5f));
         }},
        {1.5f, [this] {
             stopAllEffect();
             playOnce("sounds/when-hands-dryend.mp3");
         }},
        {1.5f, [this] { rootTimeline->play("washingHandRemove", false); }},
        {1.3333f, [this] { burst(); }},
        {2.0f, [this] { rootTimeline->play("EarBgComing", false); }},
        {1.0f, [this] {
             earTimeline->play("stickAni", true);
             stickTapEnabled = true;
         }},
    }));
}

void GamePlaySceneSpa::perfumeSequence() {
    runAction(engine::timed({
        {0.5f, [this] { playLoop("sounds/spadrop.mp3"); }},
        {3.0f, [this] { stopAllEffect(); }},
        {1.0f, [this] {
             // First time the rubbing hand is shown; without this hit() would refuse it although
             // its flag is set.
             runHandNode->setVisible(true);
             rootTimeline->play("HandRubAni", true);
             runHandTapEnabled = true;
         }},
    }));
}

// --- rubs ----------------------------------------------------------------------------------------

void GamePlaySceneSpa::moveMask() {
    // The limit is checked before the step, so the move that lifts the opacity from 239 to 240
    // does not finish; the next overlapping move does, and finishMask fills in the rest up to 255.
    if (maskNodes[0]->opacity() >= 240) {
        finishMask();
        return;
    }
    handPointer->setVisible(false);
    // The count lives in a member, so a rub broken off after 30 moves plays its sound 10 moves
    // into the next one.
    if (++itemRubCount[kMaskBowl] % kRubSoundEvery == 0) playOnce("sounds/maskrub.mp3");
    addOpacity(maskNodes[0], +1);
}

void GamePlaySceneSpa::moveTowel() {
    // From full opacity, 235 moves bring 255 down to 20 and the 236th finishes. The last faint
    // rest is removed by finishTowel, so she need not rub it off.
    if (dropNode->opacity() < 21) {
        finishTowel();
        return;
    }
    handPointer->setVisible(false);
    if (++itemRubCount[kTowel] % kRubSoundEvery == 0) playOnce("sounds/towelrub.mp3");
    addOpacity(dropNode, -1);
}

void GamePlaySceneSpa::moveSoap() {
    // The first hand's lather decides for both. The two rise by the same step on each move, and
    // finishSoap sets both to full, so they end equal whatever they started from.
    if (bubbleNodes[0]->opacity() >= 240) {
        finishSoap();
        return;
    }
    handPointer->setVisible(false);
    if (++washRubCount[kSoap] % kRubSoundEvery == 0) playOnce("sounds/shampoorub.mp3");
    addOpacity(bubbleNodes[0], +1);
    addOpacity(bubbleNodes[2], +1);
}

void GamePlaySceneSpa::moveStick() {
    // Same limit as for the towel: at 21 one more step is taken, at 20 the next move finishes.
    if (dustNode->opacity() < 21) {
        finishStick();
        return;
    }
    handPointer->setVisible(false);
    if (++stickRubCount % kRubSoundEvery == 0) playOnce("sounds/towelrub.mp3");
    addOpacity(dustNode, -1);
}

void GamePlaySceneSpa::moveCream() {
    handPointer->setVisible(false);
    // About 250 overlapping moves take the progress from 0 to 1. It is never set back on release,
    // so the cream keeps its size when the hand is taken again.
    runHandProgress = float(double(runHandProgress) + 0.004);
    // The progress is the scale itself: the first move shows the cream at 0.004 of its size, the
    // last at about full size.
    maskNodes[3]->setScale(runHandProgress);
    // Thins the cream as it spreads, one step a move, and stops at 1 so that it never vanishes
    // altogether.
    if (maskNodes[3]->opacity() > 1) addOpacity(maskNodes[3], -1);
    if (runHandSoundPending) {
        playLoop("sounds/shampoorub.mp3");
        runHandSoundPending = false;
    }
    // Checked after the step, so unlike the other rubs this one finishes in the very move that
    // reaches the limit.
    if (runHandProgress >= 1) finishCream();
}

// --- finishes of the drags -----------------------------------------------------------------------
// A finish hides the hand, also when it comes on the first move of a tool taken again,
// before any rub could hide it.

void GamePlaySceneSpa::finishMask() {
    stopAllEffect();
    handPointer->setVisible(false);
    itemRubCount[kMaskBowl] = 0;
    // Closes the gap between the limit of 240 and a fully covered face.
    maskNodes[0]->setOpacity(255);
    // Clearing both flags ends the drag although the finger is still down, so neither a further
    // move nor the release touches the bowl again.
    itemTapEnabled[kMaskBowl] = itemDragging[kMaskBowl] = false;
    burst();
    playOnce("sounds/maks-apply.mp3");
    itemNodes[kMaskBowl]->setRotation(kMaskBowlRestRotation);
    glideToRest(itemNodes[kMaskBowl], kMaskBowlRest);
    // The bowl's glide takes 0.3 seconds, well inside the 1.5 seconds before the timeline
    // animation that takes it away, so the two do not move it at once.
    runAction(engine::timed({
        {1.5f, [this] {
             rootTimeline->play("MaskBowalRemove", false);
             playOnce("sounds/drag-in-post-box.mp3");
         }},
        {2.3333f, [this] {
             rootTimeline->play("itemAni2", true);
             itemTapEnabled[kShower] = true;
         }},
    }));
}

void GamePlaySceneSpa::finishTowel() {
    stopAllEffect();
    handPointer->setVisible(false);
    itemRubCount[kTowel] = 0;
    // Wipes off what is left, an opacity of 20 at most. The drops stay clear from here on but
    // serve once more as the target of the cream rub.
    dropNode->setOpacity(0);
    itemTapEnabled[kTowel] = itemDragging[kTowel] = false;
    burst();
    glideToRest(itemNodes[kTowel], kTowelRest);
    runAction(engine::timed({
        {1.5f, [this] {
             rootTimeline->play("TowalRemove", false);
             playOnce("sounds/drag-in-post-box.mp3");
         }},
        {2.3333f, [this] {
             rootTimeline->play("itemAni4", true);
             itemTapEnabled[kCucumber] = true;
         }},
    }));
}

void GamePlaySceneSpa::finishSoap() {
    stopAllEffect();
    handPointer->setVisible(false);
    washRubCount[kSoap] = 0;
    bubbleNodes[0]->setOpacity(255);
    bubbleNodes[2]->setOpacity(255);
    washTapEnabled[kSoap] = washDragging[kSoap] = false;
    // The pointer was hidden above, so it jumps unseen to its place for the faucet and is shown
    // when that becomes usable, 2 seconds later.
    handPointer->setPosition(666, 190);
    burst();
    glideToRest(washItemNodes[kSoap], kSoapRest);
    runAction(engine::timed({
        {1.0f, [this] {
             washingTimeline->play("soapremove", false);
             playOnce("sounds/drag-in-post-box.mp3");
         }},
        {1.0f, [this] {
             playOnce("sounds/open-tabstr.mp3");
             handPointer->setVisible(true);
             washTapEnabled[kFaucet] = true;
         }},
    }));
}

void GamePlaySceneSpa::finishStick() {
    stopAllEffect();
    handPointer->setVisible(false);
    stickRubCount = 0;
    dustNode->setOpacity(0);
    stickTapEnabled = stickDragging = false;
    glideToRest(stickNode, kStickRest);
    // Leaves the ear panel and returns to the face: the perfume is enabled 1 + 1 + 2 = 4 seconds
    // after the dust is gone.
    runAction(engine::timed({
        {1.0f, [this] { rootTimeline->play("EarBgRemove", false); }},
        {1.0f, [this] { burst(); }},
        {2.0f, [this] {
             rootTimeline->play("itemAni5", true);
             itemTapEnabled[kPerfume] = true;
         }},
    }));
}

void GamePlaySceneSpa::finishCream() {
    stopAllEffect();
    handPointer->setVisible(false);
    // The hand is hidden on the spot, so it needs no glide home. With the dragging flag cleared as
    // well, the coming release does not call letGo, which would send it back to its rest.
    runHandNode->setVisible(false);
    runHandTapEnabled = runHandDragging = false;
    burst();
    // The end of the chain: no further tool is enabled, and the 2 seconds leave the burst time to
    // be seen before the level is handed over.
    runAction(engine::timed({{2.0f, [this] { levelHandOver(); }}}));
}
