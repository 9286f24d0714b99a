/*
 * Plays the crown workshop as a chain of stages that open one another: polish, two hammer blows,
 * two drillings, glue, stone, ornament, then free decorating from the grid until the tick button
 * ends the level. An enabled flag says which tool answers and a dragging flag which one follows
 * the finger; touchBegan sets the dragging flag, touchMoved moves the tool and tests its target,
 * touchEnded sends it home. Each stage clears its own flags, plays its part of the main timeline
 * and, from a timed chain, starts the next hint and sets the next flag. If that last step is
 * dropped, the level stops there.
 */
#include "activities/crafting/GamePlaySceneCrownMaking.h"

#include <algorithm>

#include "activities/PrincessLook.h"
#include "engine/action.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "engine/timeline.h"

namespace {

using engine::Node;
using engine::Vec2;

constexpr const char* kMainFile = "CrownMaking.csb";
constexpr const char* kDecoFile = "CrownDecoration.csb";
constexpr int kLevel = 7;
// Counted in rubs, not in time: one touch move over one dust spot is one rub, so the sound plays
// at rubs 40, 80, 120 and so on.
constexpr int kRubSoundEvery = 40;
constexpr int kSparkleAt = 20;

// Frames of the main timeline at which each tool rests while it is held or used.
constexpr int kClothFrame = 40;
// Indexed by use: the first blow holds the hammer at frame 150, the second at 270. The drill
// frames and both hint tables are read with the same index.
constexpr int kHammerFrames[2] = {150, 270};
constexpr int kDrillFrames[2] = {480, 650};
constexpr int kGlueFrame = 890;
constexpr int kStoneFrame = 1090;
constexpr int kOrnamentFrame = 1230;

// The looped hint of each tool, to come back after a release.
constexpr const char* kHammerHints[2] = {"itemAni1", "itemAni1Again"};
// These names are also played when the tool is first offered, by hammerReached and drillReached,
// so a renamed animation must be changed in both places.
constexpr const char* kDrillHints[2] = {"itemAni2", "itemAni2Again"};

// In category order, and the same folders as the level 7 rows of the table in PrincessLook.cpp. If
// the two differ, the princess wears another picture than the one picked here.
constexpr const char* kFolders[3] = {"CrownDeco/Appleditem1/", "CrownDeco/Appleditem2/", "CrownDeco/Appleditem3/"};
// Centres of a page's three thumbnails in the grid's own space, top to bottom.
constexpr Vec2 kSlotPositions[3] = {{66, 345}, {66, 230}, {66, 129}};

// A null node simply counts as not hit.
bool shownAndHit(Node* node, Vec2 p) { return node && node->isShown() && node->boundingBox().contains(p); }
// Compares whole boxes, so a tool has arrived as soon as its edge touches the target, well before
// the finger is over it. Neither node may be null.
bool overlaps(Node* tool, Node* target) { return tool->boundingBox().intersects(target->boundingBox()); }

} // namespace

GamePlaySceneCrownMaking::GamePlaySceneCrownMaking()
    : ActivityScene(kLevel, "GamePlaySceneCrownMaking", kMainFile) {}

// --- building ----------------------------------------------------------------------------

void GamePlaySceneCrownMaking::buildScene() {
    using engine::childOrReport;

    lampNode = childOrReport(rootNode, "lampBg", kMainFile);
    lampTimeline = engine::runHeldTimeline(lampNode, "SpaLamp.csb");
    lampTimeline->play("LampAni", true);

    girlNode = childOrReport(rootNode, "Girl", kMainFile);
    girlTimeline = engine::runHeldTimeline(girlNode, "CrownGirl.csb");
    princess::dressPrincess(girlNode);

    // The particles are a child of item0, the cloth, so they travel with it and need only be shown
    // and hidden.
    dustSparkle = engine::pathOrReport(rootNode, {"item0", "dustPar"}, kMainFile);  // sparkles where the cloth rubs
    // The order is the numbering of the nodes: position 0 is "item0", the cloth, and position 4 is
    // "item4", the ornament. Tools are numbered from 0, while the dust, cracks and buttons below
    // are numbered from 1.
    std::array<Node**, 5> tools{&cloth, &hammer, &drill, &glueBottle, &ornament};
    for (size_t i = 0; i < tools.size(); ++i) *tools[i] = childOrReport(rootNode, "item" + std::to_string(i), kMainFile);
    for (size_t d = 0; d < dustSpots.size(); ++d)
        dustSpots[d] = childOrReport(rootNode, "dust" + std::to_string(d + 1), kMainFile);
    for (size_t c = 0; c < cracks.size(); ++c)
        cracks[c] = childOrReport(rootNode, "crake" + std::to_string(c + 1), kMainFile);
    stoneSlot = childOrReport(rootNode, "glowShow", kMainFile);
    stone = childOrReport(rootNode, "stone", kMainFile);
    // The same node that the standItems loop below finds as its third entry, so the old crown's
    // pieces sit inside one of the grid's targets.
    Node* crownStand = childOrReport(rootNode, "Decoitem3", kMainFile);
    oldPieces = {childOrReport(crownStand, "crownpiece1", kMainFile), childOrReport(crownStand, "crownpiece2", kMainFile)};

    decoPanel = childOrReport(rootNode, "DecoBg", kMainFile);
    // The panel has a timeline of its own for its buttons and for leaving; its arrival,
    // "DecoBgComing", belongs to the main timeline.
    decoTimeline = engine::runHeldTimeline(decoPanel, kDecoFile);
    tickButton = childOrReport(decoPanel, "tickbtn", kMainFile);
    grid = childOrReport(decoPanel, "grid", kMainFile);
    gridNextArrow = childOrReport(grid, "gridbtn1", kMainFile);
    gridPrevArrow = childOrReport(grid, "gridbtn2", kMainFile);
    // The decorating buttons come with the panel but answer only once the ornament is on
    // the crown: until then they are not shown.
    for (size_t j = 0; j < categoryButtons.size(); ++j) {
        categoryButtons[j] = childOrReport(decoPanel, "btn" + std::to_string(j + 1), kMainFile);
        categoryButtons[j]->setVisible(false);
    }
    for (size_t j = 0; j < standItems.size(); ++j)
        standItems[j] =
            dynamic_cast<engine::Sprite*>(childOrReport(rootNode, "Decoitem" + std::to_string(j + 1), kMainFile));

    // Three categories of two pages with three slots make 18 thumbnails, six to a category, which
    // is the item count PrincessLook keeps for level 7. These values must be set before buildGrid,
    // which reads them.
    categoryCount = 3;
    pageCount = 2;
    itemsPerPage = 3;
    currentCategory = 0;
    currentPage = 0;
    for (size_t j = 0; j < itemFolders.size(); ++j) itemFolders[j] = kFolders[j];
    buildGrid({.categoryButtons = categoryButtons,
               .categoryEnabled = categoryEnabled,
               .nextArrow = gridNextArrow,
               .prevArrow = gridPrevArrow,
               .folders = itemFolders,
               .targets = standItems,
               .slots = kSlotPositions,
               .categorySound = "sounds/DressUpselection.mp3",
               .itemSounds = "sounds/CrownDressUp/"});
}

void GamePlaySceneCrownMaking::startScene() {
    playEffect("sounds/crownMakingstart.mp3", false);
    // The cloth answers only after three seconds, once its hint starts; until then a touch on it
    // picks up nothing.
    runAction(engine::timed({{3.0f, [this] {
                                  playEffect("sounds/dust-cleaningstr.mp3", false);
                                  rootTimeline->play("itemAni0", true);
                                  clothEnabled = true;
                              }}}));
    // The last step does nothing but wait, so that the girl rests for four seconds before the loop
    // starts again: 0.5 + 2.5 + 4 = 7 seconds a round.
    runAction(engine::repeatForever(engine::timed({
        {0.5f, [this] { girlTimeline->play("Breath", false); }},
        {2.5f, [this] { girlTimeline->play("MagicWorking", false); }},
        {4.0f, nullptr},
    })));
}

std::vector<Node*> GamePlaySceneCrownMaking::photoControls() {
    return {categoryButtons.begin(), categoryButtons.end()};
}

// Restarts the single shared effect, so a burst still running begins again instead of a second one
// joining it.
void GamePlaySceneCrownMaking::burst() { endSceneEffect->resetSystem(); }

// --- touch ---------------------------------------------------------------------------------

// Every hit test asks that its node be shown: a control hidden by the photo, or inside the
// closed grid, is not there for the finger.
std::vector<ActivityScene::StageControl> GamePlaySceneCrownMaking::stageControls() {
    std::vector<StageControl> c;
    c.push_back({cloth, clothEnabled || clothDragging});
    // During the half second the hammer rests after a release, both of its flags are false and it
    // counts as not answering. No other tool answers then either.
    c.push_back({hammer, hammerEnabled[0] || hammerEnabled[1] || hammerDragging[0] || hammerDragging[1]});
    c.push_back({drill, drillEnabled[0] || drillEnabled[1] || drillDragging[0] || drillDragging[1]});
    // The glue, the ornament and the tick are tapped, not dragged, so one flag describes them.
    c.push_back({glueBottle, glueEnabled});
    c.push_back({stone, stoneEnabled || stoneDragging});
    c.push_back({ornament, ornamentEnabled});
    c.push_back({tickButton, tickEnabled});
    return c;
}

bool GamePlaySceneCrownMaking::touchBegan(engine::Touch&, Vec2 p) {
    tinyExplosion->setPosition(p);
    tinyExplosion->resetSystem();
    // A tool that is picked up claims the touch and returns at once, so the grid is not asked
    // about the same point.
    if (clothEnabled && shownAndHit(cloth, p)) {
        holdTool(cloth, kClothFrame);
        clothDragging = true;
        return true;
    }
    for (size_t u = 0; u < 2; ++u) {
        if (hammerEnabled[u] && shownAndHit(hammer, p)) {
            playEffect("sounds/selection.mp3", false);
            holdTool(hammer, kHammerFrames[u]);
            hammerDragging[u] = true;
            return true;
        }
        if (drillEnabled[u] && shownAndHit(drill, p)) {
            holdTool(drill, kDrillFrames[u]);
            drillDragging[u] = true;
            return true;
        }
    }
    // The taps do not return: the touch goes on to the grid test and is claimed unless a category
    // button or an arrow takes it.
    if (glueEnabled && shownAndHit(glueBottle, p)) tapGlue();
    if (stoneEnabled && shownAndHit(stone, p)) {
        holdTool(stone, kStoneFrame);
        stoneDragging = true;
        return true;
    }
    if (ornamentEnabled && shownAndHit(ornament, p)) tapOrnament();
    if (tickEnabled && shownAndHit(tickButton, p)) tapTick();
    // A tap on a category button or a page arrow leaves the touch unclaimed.
    return !gridTouch(p);
}

// The tool is held where the timeline rests it; a glide back still under way ends.
void GamePlaySceneCrownMaking::holdTool(Node* tool, int frame) {
    // The looping hint has to be halted, or the timeline would go on placing the tool while
    // touchMoved places it under the finger.
    rootTimeline->gotoFrameAndPause(frame);
    tool->stopAllActions();
    handPointer->setVisible(true);
}

void GamePlaySceneCrownMaking::touchMoved(engine::Touch&, Vec2 p) {
    tinyExplosion->setPosition(p);
    if (clothDragging) {
        cloth->setPosition(p);
        polish();
    }
    for (int u = 0; u < 2; ++u) {
        // The flag is read again on every move. hammerReached clears it, so the tool stops
        // following the finger in the middle of the drag and the timeline can take it over.
        if (hammerDragging[size_t(u)]) {
            hammer->setPosition(p);
            // Both blows land on the same spot, the second dust node, while each drilling has a
            // crack of its own.
            if (overlaps(hammer, dustSpots[1])) hammerReached(u);
        }
        if (drillDragging[size_t(u)]) {
            drill->setPosition(p);
            if (overlaps(drill, cracks[size_t(u)])) drillReached(u);
        }
    }
    if (stoneDragging) {
        stone->setPosition(p);
        if (overlaps(stone, stoneSlot)) stoneReached();
    }
}

void GamePlaySceneCrownMaking::touchEnded(engine::Touch&, Vec2) {
    tinyExplosion->stopSystem();
    // A tool that reached its target during the drag has already lost its dragging flag, so only
    // one let go too early is sent back below.
    if (clothDragging) {
        clothDragging = false;
        // Only the rhythm of sound and sparkle starts over; the dust keeps the opacity it was
        // rubbed down to, so no progress is lost.
        polishCount = 0;
        dustSparkle->setVisible(false);
        handPointer->setVisible(false);
        releaseToRest(cloth, kClothRest, rootTimeline, "itemAni0", [this] { return clothEnabled && !clothDragging; });
    }
    for (size_t u = 0; u < 2; ++u) {
        if (hammerDragging[u]) {
            // The hammer rests for half a second before it may be taken again.
            hammerDragging[u] = false;
            // With the flag down the hammer cannot be picked up, so this use cannot be completed
            // before the delayed step raises the flag again. Otherwise that step could reopen a
            // blow already done.
            hammerEnabled[u] = false;
            handPointer->setVisible(false);
            runAction(engine::timed({{0.5f, [this, u] { hammerEnabled[u] = true; }}}));
            // The condition reads hammerEnabled, so the hint returns only if the step above has
            // raised it by the time the condition is asked.
            releaseToRest(hammer, kHammerRest, rootTimeline, kHammerHints[u],
                          [this, u] { return hammerEnabled[u] && !hammerDragging[u]; });
        }
        if (drillDragging[u]) {
            drillDragging[u] = false;
            handPointer->setVisible(false);
            releaseToRest(drill, kDrillRest, rootTimeline, kDrillHints[u],
                          [this, u] { return drillEnabled[u] && !drillDragging[u]; });
        }
    }
    if (stoneDragging) {
        stoneDragging = false;
        handPointer->setVisible(false);
        releaseToRest(stone, kStoneRest, rootTimeline, "itemAni4", [this] { return stoneEnabled && !stoneDragging; });
    }
}

// --- polishing -------------------------------------------------------------------------------

void GamePlaySceneCrownMaking::polish() {
    // The cloth may cover several spots at once; each one fades and each adds to the shared count,
    // so two spots under it bring the sound twice as fast.
    for (size_t d = 0; d < dustSpots.size(); ++d) {
        Node* spot = dustSpots[d];
        if (!overlaps(cloth, spot)) continue;
        handPointer->setVisible(false);
        // Tested before the fade, so the opacity never drops below zero and wraps round. A spot
        // ten above the limit takes ten rubs to fade, and the eleventh marks it clean.
        if (spot->opacity() <= kPolishedOpacity) {
            stopAllEffect();
            dustClean[d] = true;
            polishCount = 0;
            continue;
        }
        ++polishCount;
        if (polishCount == kSparkleAt) dustSparkle->setVisible(true);
        if (polishCount % kRubSoundEvery == 0) playEffect("sounds/shinner-cleaning.mp3", false);
        spot->setOpacity(uint8_t(spot->opacity() - 1));
    }
    // Runs once: polishingDone clears clothDragging, and touchMoved then no longer calls polish.
    if (std::all_of(dustClean.begin(), dustClean.end(), [](bool clean) { return clean; })) polishingDone();
}

void GamePlaySceneCrownMaking::polishingDone() {
    stopAllEffect();
    polishCount = 0;
    dustSparkle->setVisible(false);
    clothEnabled = clothDragging = false;
    burst();
    // Ends a glide that may still be running, so that two moves do not pull at the cloth together.
    // The new one takes 0.3 seconds and is over before "towalRemove" starts at one second.
    cloth->stopAllActions();
    cloth->runAction(engine::moveTo(0.3f, kClothRest));
    // Run on the scene and not on the cloth, because stopAllActions on a tool would cancel the
    // chain and the hammer would never be offered.
    runAction(engine::timed({
        {1.0f, [this] { rootTimeline->play("towalRemove", false); }},
        {2.0f, [this] {
             playEffect("sounds/hammer-usestr.mp3", false);
             rootTimeline->play("itemAni1", true);
             hammerEnabled[0] = true;
         }},
    }));
}

// --- tools on their targets ---------------------------------------------------------------------

void GamePlaySceneCrownMaking::hammerReached(int use) {
    const size_t u = size_t(use);
    handPointer->setVisible(false);
    // Cleared before anything else starts: the finger is usually still down, and the next move
    // would otherwise find the overlap again and restart the blow.
    hammerEnabled[u] = hammerDragging[u] = false;
    if (use == 0) {
        rootTimeline->play("HammerWorking1", false);
        // Looped, so it sounds until the first timed step stops it; a changed animation length
        // needs the same change in that delay.
        playEffect("sounds/hammerrun.mp3", true);
        runAction(engine::timed({
            {1.3333f, [this] { stopAllEffect(); }},
            {1.0f, [this] {
                 playEffect("sounds/hammer-usestr.mp3", false);
                 rootTimeline->play("itemAni1Again", true);
                 hammerEnabled[1] = true;
             }},
        }));
        return;
    }
    handTimeline->stop();
    // The hand is hidden here and next shown by holdTool, so its motion is set one tool ahead:
    // "HandAni2" serves the first drilling.
    handTimeline->play("HandAni2", true);
    rootTimeline->play("HammerWorking2", false);
    playEffect("sounds/hammerrun.mp3", true);
    runAction(engine::timed({
        {1.3333f, [this] {
             stopAllEffect();
             burst();
         }},
        {2.0f, [this] { rootTimeline->play("RemoveHammer", false); }},
        {1.5f, [this] {
             rootTimeline->play("itemAni2", true);
             drillEnabled[0] = true;
         }},
    }));
}

void GamePlaySceneCrownMaking::drillReached(int use) {
    const size_t u = size_t(use);
    handPointer->setVisible(false);
    handTimeline->stop();
    // Again one tool ahead: "HandAni3" is for the second drilling and "HandAni4" for the stone,
    // since the glue between them is tapped and never shows the hand.
    handTimeline->play(use == 0 ? "HandAni3" : "HandAni4", true);
    drillEnabled[u] = drillDragging[u] = false;
    rootTimeline->play(use == 0 ? "DrillWorking1" : "DrillWorking2", false);
    playEffect("sounds/drill-machine.mp3", true);
    if (use == 0) {
        runAction(engine::timed({
            {2.3333f, [this] { stopAllEffect(); }},
            {1.0f, [this] {
                 rootTimeline->play("itemAni2Again", true);
                 drillEnabled[1] = true;
             }},
        }));
        return;
    }
    runAction(engine::timed({
        {2.3333f, [this] {
             stopAllEffect();
             burst();
         }},
        {2.0f, [this] { rootTimeline->play("RemoveDriller", false); }},
        {1.5f, [this] {
             playEffect("sounds/glue-addstr.mp3", false);
             rootTimeline->play("itemAni3", true);
             glueEnabled = true;
         }},
    }));
}

void GamePlaySceneCrownMaking::stoneReached() {
    handPointer->setVisible(false);
    // From here the stone belongs to the timeline, which carries it onto the crown; releasing the
    // finger no longer sends it to its rest point.
    stoneEnabled = stoneDragging = false;
    rootTimeline->play("StoneMoveOnCrown", false);
    playEffect("sounds/pick-stones.mp3", false);
    runAction(engine::timed({
        {0.6666f, [this] {
             stopAllEffect();
             burst();
         }},
        {2.0f, [this] { rootTimeline->play("DecoBgComing", false); }},
        {1.5f, [this] {
             rootTimeline->play("btnAni", true);
             ornamentEnabled = true;
         }},
    }));
}

// --- taps ------------------------------------------------------------------------------------------

void GamePlaySceneCrownMaking::tapGlue() {
    playEffect("sounds/selection.mp3", false);
    rootTimeline->gotoFrameAndPause(kGlueFrame);
    rootTimeline->play("GlueDropOnCrown", false);
    // Keeps further taps from restarting the pour during the 0.6666 + 2.5 + 2 seconds, a little
    // over five, before the stone is offered.
    glueEnabled = false;
    runAction(engine::timed({
        {0.6666f, [this] { playEffect("sounds/spadrop.mp3", false); }},
        {2.5f, [this] {
             rootTimeline->play("RemoveGlowBottle", false);
             burst();
         }},
        {2.0f, [this] {
             rootTimeline->play("itemAni4", true);
             stoneEnabled = true;
         }},
    }));
}

void GamePlaySceneCrownMaking::tapOrnament() {
    rootTimeline->gotoFrameAndPause(kOrnamentFrame);
    rootTimeline->play("ItemMoveonCrown", false);
    ornamentEnabled = false;
    runAction(engine::timed({
        {0.6666f, [this] { playEffect("sounds/decoration-apply.mp3", false); }},
        {2.5f, [this] {
             decoTimeline->play("ButtonAni", true);
             // Enabled and shown in the same step, as are the camera and the tick, so that no
             // control is on show while it would ignore a tap.
             categoryEnabled.fill(true);
             for (Node* button : categoryButtons) button->setVisible(true);
             cameraEnabled = true;
             cameraButton->setVisible(true);
             tickButton->setVisible(true);
             // The tick answers from the same moment as the grid, so the level can be finished
             // without picking a single item.
             tickEnabled = true;
             pulseHint(tickButton);
         }},
    }));
}

void GamePlaySceneCrownMaking::tapTick() {
    decoTimeline->stop();
    decoTimeline->play("RemoveGrid", false);
    // A second tap would otherwise start another chain and show the level-complete popup twice.
    tickEnabled = false;
    stopPulseHint(tickButton);
    runAction(engine::timed({
        {1.5f, [this] { burst(); }},
        {2.0f, [this] { levelHandOver(); }},
    }));
}

// --- item grid ------------------------------------------------------------------------------------

// A new crown takes the old crown's place. The flight's own category decides, not the one
// open when it lands: the child may have opened another category meanwhile.
void GamePlaySceneCrownMaking::itemLanded(int category) {
    if (category != kCrownCategory) return;
    // Hidden one by one, because their parent is itself a grid target and hiding it would also
    // hide whatever picture it shows.
    for (Node* piece : oldPieces) piece->setVisible(false);
}
