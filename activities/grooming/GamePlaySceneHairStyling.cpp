/*
 * Runs the hair salon as a chain: oil and its rub, mask and its rub, shower, towel, dryer, comb,
 * scissors, then a panel of styles and colours. Flags decide what a touch may start; a finished
 * step raises the flag of the next from a timed callback, so the order lives in those callbacks.
 * touchBegan starts taps and drags, touchMoved turns drags into progress held in oilProgress and
 * layer opacities, and touchEnded sends an unfinished tool back to rest. Chosen hair goes on
 * through dressHair and is recorded with princess::choose.
 */
#include "activities/grooming/GamePlaySceneHairStyling.h"

#include <algorithm>

#include "activities/PrincessLook.h"
#include "engine/action.h"
#include "engine/particles.h"
#include "engine/scenefile/scenefile.h"
#include "engine/sprite.h"
#include "engine/timeline.h"

namespace {

using engine::Node;
using engine::Vec2;
using Hair = GamePlaySceneHairStyling;

constexpr const char* kMainFile = "HairStyling.csb";
constexpr const char* kGirlFile = "HairStyleGirl.csb";
constexpr const char* kCuttingFile = "HairStyleCutting.csb";
constexpr const char* kApplyingFile = "HairStyleApplying.csb";
constexpr int kLevel = 3;
// Counted in overlapping moves, not in time.
constexpr int kRubSoundEvery = 40;
// Added to oilProgress on each overlapping move, so a full rub takes about 250 moves (1 / 0.004).
constexpr double kOilStep = 0.004;
// Seconds from a colour tap until the new hair is on her. The wait runs beside the HairMove
// animation started by the same tap, so change the two together.
constexpr float kColourReachesHair = 0.8333f;
constexpr const char* kRubSound = "sounds/towelruc.mp3";

// Only what the child can see can be touched: a hidden node, or one inside a hidden panel
// or grid, is not there for the finger.
bool hit(Node* node, Vec2 p) { return node && node->isShown() && node->boundingBox().contains(p); }
// Styles and colour entries are tested in their grid's own space.
bool hitInGrid(Node* grid, Node* entry, Vec2 world) {
    return grid && entry && entry->isShown() && entry->boundingBox().contains(grid->convertToNodeSpace(world));
}
// Each box is in the space of its node's parent, so the test holds for nodes that share one; the
// hands, the towel and hairTargetNode are all children of rootNode. Neither pointer may be null.
bool overlaps(Node* tool, Node* target) { return tool->boundingBox().intersects(target->boundingBox()); }
// The clamp comes before the narrowing to eight bits: without it, a step down from 0 would wrap to
// 255 and a layer that had faded out would jump back to solid.
void addOpacity(Node* node, int delta) { node->setOpacity(uint8_t(std::clamp(node->opacity() + delta, 0, 255))); }
// Does nothing for null or for a node that is no sprite, since the cast then gives null.
void setPicture(Node* node, const std::string& picture) {
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) sprite->setPicture(picture);
}
// Style counts from 0 and colour from 1: style 2 in colour 4 is HairColour/2/4.png.
std::string hairPicture(int style, int colour) {
    return "HairColour/" + std::to_string(style) + "/" + std::to_string(colour) + ".png";
}

} // namespace

GamePlaySceneHairStyling::GamePlaySceneHairStyling() : ActivityScene(kLevel, "GamePlaySceneHairStyling", kMainFile) {}

// --- building ------------------------------------------------------------------------------

void GamePlaySceneHairStyling::buildScene() {
    using engine::childOrReport;

    lampNode = childOrReport(rootNode, "lampBg", kMainFile);
    lampTimeline = engine::runHeldTimeline(lampNode, "SpaLamp.csb");
    lampTimeline->play("LampAni", true);

    girlNode = childOrReport(rootNode, "Girl", kMainFile);
    girlTimeline = engine::runHeldTimeline(girlNode, kGirlFile);
    princess::dressPrincess(girlNode);
    Node* hairBone = engine::pathOrReport(girlNode, {"MainBone", "BodyBone", "FaceBone", "HairBone"}, kGirlFile);
    hairFullNode = childOrReport(hairBone, "HairFull", kGirlFile);
    hairMoveNode = childOrReport(rootNode, "HairMove", kMainFile);

    // Every tool starts switched off; startScene raises the flag of the first one, and each later
    // flag waits for the step before it.
    for (int k = 0; k < 6; ++k) {
        itemNodes[size_t(k)] = childOrReport(rootNode, "item" + std::to_string(k), kMainFile);
        itemTapEnabled[size_t(k)] = itemDragging[size_t(k)] = false;
    }
    for (int k = 1; k <= 3; ++k)
        hairLockNodes[size_t(k - 1)] = childOrReport(hairBone, "HairLutBone" + std::to_string(k), kGirlFile);
    for (int k = 1; k <= 2; ++k) {
        const size_t i = size_t(k - 1);
        hairMaskNodes[i] = childOrReport(hairBone, "HairMask" + std::to_string(k), kGirlFile);
        handRubNodes[i] = childOrReport(rootNode, "handrub" + std::to_string(k), kMainFile);
        // The hands stay hidden until oilSequence and maskSequence bring them in.
        handRubNodes[i]->setVisible(false);
        handRubTapEnabled[i] = handRubDragging[i] = handRubSoundPending[i] = false;
    }
    // The mask and towel rubs share this count and it is not reset between them: after 210 mask
    // rubs, the towel's first sound comes on its 30th rub, at 240.
    rubCount = 0;
    oilProgress = 0.0f;
    oilMaskNode = childOrReport(rootNode, "OilMask", kMainFile);
    hairTargetNode = childOrReport(rootNode, "dummy", kMainFile);

    cuttingNode = childOrReport(rootNode, "CuttingBg", kMainFile);
    cuttingTimeline = engine::runHeldTimeline(cuttingNode, kCuttingFile);
    for (int k = 0; k < 2; ++k) {
        cuttingItemNodes[size_t(k)] = childOrReport(cuttingNode, "item" + std::to_string(k), kCuttingFile);
        cuttingTapEnabled[size_t(k)] = false;
    }

    styleBgNode = childOrReport(rootNode, "HairStyleBg", kMainFile);
    applyingTimeline = engine::runHeldTimeline(styleBgNode, kApplyingFile);
    styleGridNode = childOrReport(styleBgNode, "Stylegrid", kApplyingFile);
    colourGridNode = childOrReport(styleBgNode, "Colourgrid", kApplyingFile);
    tickNode = childOrReport(styleBgNode, "tickbtn", kApplyingFile);
    // One loop fills three lists of different length: eight colour entries, three styles and two
    // grid buttons, whose node names count from 1.
    for (int k = 0; k < 8; ++k) {
        colourNodes[size_t(k)] = childOrReport(colourGridNode, std::to_string(k), kApplyingFile);
        colourEnabled[size_t(k)] = false;
        if (k <= 2) {
            styleNodes[size_t(k)] = childOrReport(styleGridNode, "style" + std::to_string(k), kApplyingFile);
            styleEnabled[size_t(k)] = false;
        }
        if (k <= 1) {
            gridButtonNodes[size_t(k)] = childOrReport(styleBgNode, "btnBack" + std::to_string(k + 1), kApplyingFile);
            gridButtonEnabled[size_t(k)] = false;
        }
    }
    tickEnabled = false;
    styleIndex = 0;
    cameraEnabled = false;
    colourIndex = 0;
    // Played again, the salon starts from the style she wears (dressed on her, without the long
    // locks; the scissors only trim it): a new colour keeps it.
    if (const int worn = princess::chosen(3, 0)) {
        // The stored style counts from 1, which leaves 0 to mean none: a stored 3 gives styleIndex
        // 2. This undoes the + 1 in chooseStyle.
        styleIndex = worn - 1;
        showStyleColours(styleIndex);
    }
}

void GamePlaySceneHairStyling::startScene() {
    playEffect("sounds/hairstylingstart.mp3", false);
    // First link of the chain: the oil takes no tap until three seconds have passed.
    runAction(engine::timed({{3.0f, [this] {
                                  rootTimeline->play("itemAni0", true);
                                  itemTapEnabled[kOil] = true;
                              }}}));
    // The entry without a callback only adds waiting time, so she breathes once in each round of
    // three seconds.
    runAction(engine::repeatForever(engine::timed({
        {0.5f, [this] { girlTimeline->play("Breath", false); }},
        {2.5f, nullptr},
    })));
}

std::vector<engine::Node*> GamePlaySceneHairStyling::photoControls() {
    return {gridButtonNodes.begin(), gridButtonNodes.end()};
}

void GamePlaySceneHairStyling::burst() { endSceneEffect->resetSystem(); }

// --- touch began -------------------------------------------------------------------------------

std::vector<ActivityScene::StageControl> GamePlaySceneHairStyling::stageControls() {
    // These are the flags that touchBegan tests, joined with the drag flags for things that can be
    // held. A new control needs its pair here as well as its test there.
    std::vector<StageControl> c;
    for (size_t k = 0; k < 6; ++k) c.push_back({itemNodes[k], itemTapEnabled[k] || itemDragging[k]});
    for (size_t h = 0; h < 2; ++h) c.push_back({handRubNodes[h], handRubTapEnabled[h] || handRubDragging[h]});
    for (size_t k = 0; k < 2; ++k) c.push_back({cuttingItemNodes[k], cuttingTapEnabled[k]});
    for (size_t b = 0; b < 2; ++b) c.push_back({gridButtonNodes[b], gridButtonEnabled[b]});
    for (size_t k = 0; k < 3; ++k) c.push_back({styleNodes[k], styleEnabled[k]});
    for (size_t e = 0; e < 8; ++e) c.push_back({colourNodes[e], colourEnabled[e]});
    c.push_back({tickNode, tickEnabled});
    return c;
}

bool GamePlaySceneHairStyling::touchBegan(engine::Touch&, Vec2 p) {
    tinyExplosion->setPosition(p);
    tinyExplosion->resetSystem();

    for (int k = 0; k < 6; ++k) {
        if (!itemTapEnabled[size_t(k)] || !hit(itemNodes[size_t(k)], p)) continue;
        playEffect("sounds/selection.mp3", false);
        tapTool(k);
        // A held towel ends the search. The other tools only start a sequence and fall through to
        // tests whose flags are all still down at that stage.
        if (k == kTowel) return true;
        break;
    }
    for (int h = 0; h < 2; ++h) {
        if (!handRubTapEnabled[size_t(h)] || !hit(handRubNodes[size_t(h)], p)) continue;
        playEffect("sounds/selection.mp3", false);
        tapHand(h);
        return true;
    }
    for (int k = 0; k < 2; ++k) {
        if (!cuttingTapEnabled[size_t(k)] || !hit(cuttingItemNodes[size_t(k)], p)) continue;
        playEffect("sounds/selection.mp3", false);
        tapCuttingTool(k);
        break;
    }
    for (int b = 0; b < 2; ++b) {
        if (!gridButtonEnabled[size_t(b)] || !hit(gridButtonNodes[size_t(b)], p)) continue;
        playEffect("sounds/selection.mp3", false);
        playEffect("sounds/applyHair2.mp3", false);
        tapGridButton(b);
        break;
    }
    // Styles and colours have their boxes in the space of their grid, so the point is taken to
    // world space once and hitInGrid brings it into the right grid.
    const Vec2 world = convertToWorldSpace(p);
    // At most one style is taken although the loop has no break, because chooseStyle lowers all
    // three flags.
    for (int k = 0; k < 3; ++k)
        if (styleEnabled[size_t(k)] && hitInGrid(styleGridNode, styleNodes[size_t(k)], world)) chooseStyle(k);
    // Tested before the colours: tapTick lowers their flags, so one touch cannot both finish the
    // level and pick a colour.
    if (tickEnabled && hit(tickNode, p)) tapTick();
    for (int e = 0; e < 8; ++e) {
        if (!colourEnabled[size_t(e)] || !hitInGrid(colourGridNode, colourNodes[size_t(e)], world)) continue;
        tapColourEntry(e);
        break;
    }
    return true;
}

// The tools other than the towel lower their tap flag here, so a second tap cannot start the same
// sequence again. The towel keeps its flag until finishTowel, so that it can be put down half-way
// and taken up again.
void GamePlaySceneHairStyling::tapTool(int tool) {
    Node* item = itemNodes[size_t(tool)];
    switch (tool) {
    case kOil:
        rootTimeline->gotoFrameAndPause(40);
        rootTimeline->play("OilDrop", false);
        itemTapEnabled[kOil] = false;
        oilSequence();
        break;
    case kMask:
        rootTimeline->gotoFrameAndPause(300);
        rootTimeline->play("MaskDrop", false);
        itemTapEnabled[kMask] = false;
        maskSequence();
        break;
    case kShower:
        rootTimeline->gotoFrameAndPause(550);
        rootTimeline->play("ShowerWorking", false);
        itemTapEnabled[kShower] = false;
        showerSequence();
        break;
    case kTowel:
        item->stopAllActions();  // a glide back still under way
        rootTimeline->gotoFrameAndPause(750);
        itemDragging[kTowel] = true;
        pointHandAt(hairTargetNode);
        break;
    case kDryer:
        rootTimeline->gotoFrameAndPause(880);
        rootTimeline->play("DryerWorking", false);
        itemTapEnabled[kDryer] = false;
        dryerSequence();
        break;
    case kCuttingPanel:
        rootTimeline->gotoFrameAndPause(1100);
        rootTimeline->play("CuttingBgComing", false);
        itemTapEnabled[kCuttingPanel] = false;
        // The comb cannot be tapped until the cutting panel has had 1.5 seconds to come in.
        runAction(engine::timed({{1.5f, [this] {
                                      cuttingTimeline->play("itemAni0", true);
                                      cuttingTapEnabled[kComb] = true;
                                  }}}));
        break;
    default: break;
    }
}

// The tap flag stays up during the drag, so a hand let go too early can be grabbed again;
// finishOil and finishMask lower it once the rub is complete.
void GamePlaySceneHairStyling::tapHand(int hand) {
    handRubNodes[size_t(hand)]->stopAllActions();  // a glide back still under way
    rootTimeline->gotoFrameAndPause(hand == kOilHand ? 250 : 500);
    handRubDragging[size_t(hand)] = true;
    // Raised at every grab because touchEnded stops all sounds: the oil hand then starts its loop
    // afresh on the first rub of the new drag. rubMask does not read it.
    handRubSoundPending[size_t(hand)] = true;
    pointHandAt(hairTargetNode);
}

// The comb has to come first, since the scissors' flag is raised at the end of combSequence.
void GamePlaySceneHairStyling::tapCuttingTool(int tool) {
    if (tool == kComb) {
        cuttingTimeline->gotoFrameAndPause(40);
        cuttingTimeline->play("CombMoveOnHair", false);
        cuttingTapEnabled[kComb] = false;
        combSequence();
    } else {
        cuttingTimeline->gotoFrameAndPause(180);
        cuttingTimeline->play("HairCutting", false);
        cuttingTapEnabled[kScissors] = false;
        scissorsSequence();
    }
}

// --- the styling panel ---------------------------------------------------------------------------

void GamePlaySceneHairStyling::tapGridButton(int button) {
    if (button == 0) {
        styleGridNode->setVisible(true);
        colourGridNode->setVisible(false);
        colourEnabled.fill(false);
        styleEnabled.fill(true);
    } else {
        styleGridNode->setVisible(false);
        colourGridNode->setVisible(true);
        // showColourPage sets entries 0 to 5 and leaves the two page entries alone, so those are
        // switched on and shown separately below.
        showColourPage(0);
        colourEnabled[kFirstPage] = colourEnabled[kSecondPage] = true;
        colourNodes[kFirstPage]->setVisible(true);
        colourNodes[kSecondPage]->setVisible(true);
        styleEnabled.fill(false);
    }
    // Needed after the colour branch too: showColourPage has pulsed the choices already, but while
    // the style flags were still up.
    pulseChoices();
}

// Page 0 shows colours 0 to 2, page 1 colours 3 to 5; the other page's are hidden and off.
void GamePlaySceneHairStyling::showColourPage(int page) {
    for (int e = 0; e < 6; ++e) {
        const bool onPage = (e / 3) == page;
        colourNodes[size_t(e)]->setVisible(onPage);
        colourEnabled[size_t(e)] = onPage;
    }
    pulseChoices();
}

// What the open grid offers pulses; what it does not, rests.
void GamePlaySceneHairStyling::pulseChoices() {
    for (int k = 0; k < 3; ++k)
        styleEnabled[size_t(k)] ? pulseHint(styleNodes[size_t(k)]) : stopPulseHint(styleNodes[size_t(k)]);
    for (int e = 0; e < 8; ++e)
        colourEnabled[size_t(e)] ? pulseHint(colourNodes[size_t(e)]) : stopPulseHint(colourNodes[size_t(e)]);
}

// A new style comes in its first colour, and both are recorded at once. Style 2 puts on
// HairColour/2/1.png, stores 3 and 1, and loads that style's small colour pictures. The style grid
// then closes, and the colours wait for their own grid button.
void GamePlaySceneHairStyling::chooseStyle(int style) {
    playEffect("sounds/selection.mp3", false);
    styleIndex = style;
    dressHair(hairPicture(style, 1));
    princess::choose(3, 0, style + 1);
    princess::choose(3, 1, 1);
    showStyleColours(style);
    styleGridNode->setVisible(false);
    styleEnabled.fill(false);
    pulseChoices();
}

void GamePlaySceneHairStyling::tapColourEntry(int entry) {
    if (entry == kFirstPage || entry == kSecondPage) {
        showColourPage(entry == kFirstPage ? 0 : 1);
        return;
    }
    // Before any style is picked here, styleIndex is the one buildScene left: the style she came
    // in with, or 0.
    setPicture(hairMoveNode, hairPicture(styleIndex, entry + 1));
    rootTimeline->play("HairMove", false);
    // Entry 4 is colour 5, and its sound is 4.mp3. The callback reads styleIndex and colourIndex
    // when it runs, not when it is set up, so after two quick taps both callbacks put on the later
    // colour.
    colourIndex = entry + 1;
    runAction(engine::timed({{kColourReachesHair, [this] {
                                  playEffect("sounds/DressUp/" + std::to_string(colourIndex - 1) + ".mp3", false);
                                  dressHair(hairPicture(styleIndex, colourIndex));
                                  princess::choose(3, 0, styleIndex + 1);
                                  princess::choose(3, 1, colourIndex);
                              }}}));
}

void GamePlaySceneHairStyling::showStyleColours(int style) {
    // Entries count from 0 and their files from 1. The loop stops at six because the last two
    // entries turn pages and keep their own pictures.
    for (int e = 0; e < 6; ++e)
        setPicture(colourNodes[size_t(e)],
                   "HairColour/" + std::to_string(style) + "/Small/" + std::to_string(e + 1) + ".png");
}

void GamePlaySceneHairStyling::dressHair(const std::string& picture) {
    setPicture(hairFullNode, picture);
    hairFullNode->setPosition(kHairPosition);
    // The locks are nodes of their own, so a change of the main picture alone would leave them
    // showing beside it.
    for (Node* lock : hairLockNodes) lock->setVisible(false);
}

void GamePlaySceneHairStyling::tapTick() {
    // All flags go down before pulseChoices, which reads them to stop the hints. No new choice can
    // then be tapped in the 3.5 seconds (1.5 + 2) before levelHandOver.
    colourEnabled.fill(false);
    tickEnabled = false;
    gridButtonEnabled.fill(false);
    styleEnabled.fill(false);
    pulseChoices();
    stopPulseHint(tickNode);
    applyingTimeline->gotoFrameAndPause(90);
    applyingTimeline->play("RemoveItem", false);
    runAction(engine::timed({
        {1.5f, [this] { burst(); }},
        {2.0f, [this] { levelHandOver(); }},
    }));
}

// --- timed answers of the tap steps ------------------------------------------------------------

void GamePlaySceneHairStyling::oilSequence() {
    // Each delay counts from the entry before it, here and in the sequences below: the drop sound
    // starts at 0.5 seconds, stops at 3.5, and the hand appears at 6. The sound loops, so it has
    // to be stopped by hand, and before oilend.mp3 starts, or that would be cut off as well.
    runAction(engine::timed({
        {0.5f, [this] { playEffect("sounds/oildrop.mp3", true); }},
        {3.0f, [this] {
             stopAllEffect();
             burst();
             playEffect("sounds/oilend.mp3", false);
         }},
        {2.5f, [this] {
             handRubNodes[kOilHand]->setVisible(true);
             rootTimeline->play("HandRubAni1", true);
             handRubTapEnabled[kOilHand] = true;
         }},
    }));
}

void GamePlaySceneHairStyling::maskSequence() {
    runAction(engine::timed({
        {0.5f, [this] { playEffect("sounds/oildrop.mp3", true); }},
        {3.0f, [this] {
             stopAllEffect();
             burst();
         }},
        {2.5f, [this] {
             handRubNodes[kMaskHand]->setVisible(true);
             rootTimeline->play("HandRubAni2", true);
             handRubTapEnabled[kMaskHand] = true;
         }},
    }));
}

void GamePlaySceneHairStyling::showerSequence() {
    runAction(engine::timed({
        {0.5f, [this] {
             playEffect("sounds/shower33.mp3", true);
             // Both fades last as long as the shower sound. The second layer must be up before the
             // towel is enabled 2.5 seconds later, because rubTowel wears down its opacity and
             // takes a low value as dry.
             hairMaskNodes[0]->runAction(engine::fadeOut(3.0f));
             hairMaskNodes[1]->runAction(engine::fadeIn(3.0f));
         }},
        {3.0f, [this] {
             stopAllEffect();
             burst();
         }},
        {2.5f, [this] {
             rootTimeline->play("itemAni3", true);
             itemTapEnabled[kTowel] = true;
         }},
    }));
}

void GamePlaySceneHairStyling::dryerSequence() {
    // The dryer asks for no rubbing: one tap runs it, and the cutting panel can be tapped 7.5
    // seconds later (0.5 + 4.5 + 2.5).
    runAction(engine::timed({
        {0.5f, [this] { playEffect("sounds/staitner.mp3", true); }},
        {4.5f, [this] {
             stopAllEffect();
             burst();
         }},
        {2.5f, [this] {
             playEffect("sounds/combingstr.mp3", false);
             rootTimeline->play("itemAni5", true);
             itemTapEnabled[kCuttingPanel] = true;
         }},
    }));
}

void GamePlaySceneHairStyling::combSequence() {
    // The comb sound is not looped but is still cut after one second; the scissors can be tapped 3
    // seconds after the comb.
    runAction(engine::timed({
        {0.5f, [this] { playEffect("sounds/comb-sound.mp3", false); }},
        {1.0f, [this] { stopAllEffect(); }},
        {1.5f, [this] {
             cuttingTimeline->play("itemAni1", true);
             cuttingTapEnabled[kScissors] = true;
         }},
    }));
}

void GamePlaySceneHairStyling::scissorsSequence() {
    // The styling panel takes taps after 7.5 seconds (0.5 + 1 + 2 + 2 + 2). Styles and colours
    // stay off until a grid button opens one of the grids, but the tick works at once, so the
    // level can be finished without a choice.
    runAction(engine::timed({
        {0.5f, [this] { playEffect("sounds/scissor-loop.mp3", true); }},
        {1.0f, [this] {
             stopAllEffect();
             burst();
         }},
        {2.0f, [this] {
             playEffect("sounds/when-cutting-done.mp3", false);
             rootTimeline->play("CuttingBgOut", false);
             for (Node* lock : hairLockNodes) lock->setVisible(false);  // her hair is cut to the chin
         }},
        {2.0f, [this] { applyingTimeline->play("ButtonComing", false); }},
        {2.0f, [this] {
             applyingTimeline->play("ButtonAni", true);
             gridButtonEnabled.fill(true);
             cameraEnabled = true;
             cameraButton->setVisible(true);
             tickNode->setVisible(true);
             tickEnabled = true;
             pulseHint(tickNode);
         }},
    }));
}

// --- drags and rubs ------------------------------------------------------------------------------

void GamePlaySceneHairStyling::touchMoved(engine::Touch&, Vec2 p) {
    tinyExplosion->setPosition(p);
    // The finish methods lower the drag flag in the middle of a touch, and from then on the tool
    // no longer follows the finger even though it is still down.
    if (handRubDragging[kOilHand]) {
        handRubNodes[kOilHand]->setPosition(p);
        if (overlaps(handRubNodes[kOilHand], hairTargetNode)) rubOil();
    } else if (handRubDragging[kMaskHand]) {
        handRubNodes[kMaskHand]->setPosition(p);
        if (overlaps(handRubNodes[kMaskHand], hairTargetNode)) rubMask();
    } else if (itemDragging[kTowel]) {
        itemNodes[kTowel]->setPosition(p);
        if (overlaps(itemNodes[kTowel], hairTargetNode)) rubTowel();
    }
}

void GamePlaySceneHairStyling::rubOil() {
    // Once the oil is rubbed in, further moves must not run finishOil again.
    if (oilProgress >= 1) return;
    handPointer->setVisible(false);
    // The progress is also the scale of the oil layer: about 0.5 after 125 moves and full size
    // after about 250. The sum is rounded to float each time, so the end is tested with >= and not
    // for an exact 1.
    oilProgress = float(double(oilProgress) + kOilStep);
    oilMaskNode->setScale(oilProgress);
    // Fades one step a move, down to kOilSheen and no further; rubMask takes the oil from that
    // level to nothing.
    if (oilMaskNode->opacity() > kOilSheen) addOpacity(oilMaskNode, -1);
    if (handRubSoundPending[kOilHand]) {
        playEffect(kRubSound, true);
        handRubSoundPending[kOilHand] = false;
    }
    if (oilProgress >= 1) finishOil();
}

// The mask hand plays its rub sound once on every fortieth move, as the towel does: a loop
// started again on every fortieth move would pile up ever more rub sounds until the end.
void GamePlaySceneHairStyling::rubMask() {
    handPointer->setVisible(false);
    // Tested before the step, so the finish comes on the move after the one that reaches the
    // limit.
    if (hairMaskNodes[0]->opacity() >= kMaskRubbedIn) {
        finishMask();
        return;
    }
    if (++rubCount % kRubSoundEvery == 0) playEffect(kRubSound, false);
    addOpacity(hairMaskNodes[0], +1);
    // Multiplying before dividing keeps the fraction in whole numbers: half-way to kMaskRubbedIn
    // leaves half of kOilSheen, and the limit leaves 0. The cap on mask keeps the result from
    // going below 0, and the outer minimum keeps the oil from growing stronger again.
    const int mask = std::min<int>(hairMaskNodes[0]->opacity(), kMaskRubbedIn);
    oilMaskNode->setOpacity(uint8_t(std::min<int>(oilMaskNode->opacity(), kOilSheen * (kMaskRubbedIn - mask) / kMaskRubbedIn)));
}

void GamePlaySceneHairStyling::rubTowel() {
    // The layer need not be rubbed down to nothing: below kDried the next move ends the step, and
    // finishTowel clears the rest.
    if (hairMaskNodes[1]->opacity() < kDried) {
        finishTowel();
        return;
    }
    handPointer->setVisible(false);
    if (++rubCount % kRubSoundEvery == 0) playEffect(kRubSound, false);
    addOpacity(hairMaskNodes[1], -1);
}

// With both flags down before the finger lifts, touchEnded passes this hand by and starts no glide
// or hint for it. The mask can be tapped two seconds later.
void GamePlaySceneHairStyling::finishOil() {
    stopAllEffect();
    handRubNodes[kOilHand]->setVisible(false);
    handRubTapEnabled[kOilHand] = handRubDragging[kOilHand] = false;
    burst();
    runAction(engine::timed({{2.0f, [this] {
                                  rootTimeline->play("itemAni1", true);
                                  itemTapEnabled[kMask] = true;
                              }}}));
}

void GamePlaySceneHairStyling::finishMask() {
    stopAllEffect();
    // Brings both layers to their end values in one go, as the rub stops at kMaskRubbedIn;
    // showerSequence then fades the mask out from full strength.
    hairMaskNodes[0]->setOpacity(255);
    oilMaskNode->setOpacity(0);
    handRubNodes[kMaskHand]->setVisible(false);
    handRubDragging[kMaskHand] = handRubTapEnabled[kMaskHand] = false;
    burst();
    runAction(engine::timed({{2.0f, [this] {
                                  rootTimeline->play("itemAni2", true);
                                  itemTapEnabled[kShower] = true;
                              }}}));
}

void GamePlaySceneHairStyling::finishTowel() {
    stopAllEffect();
    hairMaskNodes[1]->setOpacity(0);
    itemDragging[kTowel] = itemTapEnabled[kTowel] = false;
    burst();
    Node* towel = itemNodes[kTowel];
    // The towel is sent home from here because touchEnded will no longer see a drag. Its glide of
    // 0.3 seconds is over well before RemoveItem plays at 2 seconds, and the dryer can be tapped
    // at 4.
    towel->stopAllActions();
    towel->runAction(engine::moveTo(0.3f, kTowelRest));
    runAction(engine::timed({
        {2.0f, [this] { rootTimeline->play("RemoveItem", false); }},
        {2.0f, [this] {
             playEffect("sounds/dryerstr.mp3", false);
             rootTimeline->play("itemAni4", true);
             itemTapEnabled[kDryer] = true;
         }},
    }));
}

void GamePlaySceneHairStyling::touchEnded(engine::Touch&, Vec2) {
    tinyExplosion->stopSystem();
    // A drag flag still up here means the rub was let go unfinished; progress is kept, and the
    // next grab goes on from it.
    for (int h = 0; h < 2; ++h) {
        if (!handRubDragging[size_t(h)]) continue;
        stopAllEffect();
        handPointer->setVisible(false);
        // Lowered before releaseToRest is called, because the condition handed over asks for a
        // hand that is not held. It also asks for the tap flag, so it fails once the hand is
        // grabbed again or its step is done.
        handRubDragging[size_t(h)] = handRubSoundPending[size_t(h)] = false;
        releaseToRest(handRubNodes[size_t(h)], kHandRest, rootTimeline, h == kOilHand ? "HandRubAni1" : "HandRubAni2",
                      [this, h] { return handRubTapEnabled[size_t(h)] && !handRubDragging[size_t(h)]; });
        return;
    }
    // Same order as for the hands: the drag flag goes down first, and the condition fails as soon
    // as the towel is picked up again.
    if (itemDragging[kTowel]) {
        stopAllEffect();
        itemDragging[kTowel] = false;
        handPointer->setVisible(false);
        releaseToRest(itemNodes[kTowel], kTowelRest, rootTimeline, "itemAni3",
                      [this] { return itemTapEnabled[kTowel] && !itemDragging[kTowel]; });
    }
}
