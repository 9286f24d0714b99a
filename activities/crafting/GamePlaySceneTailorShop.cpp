/*
 * Plays a tailor shop level as one fixed chain: three designs chosen in order, a chalk line rubbed
 * in, two cuts, two stitches, decorating from the item grid, then a card and four keys to pay. A
 * stage is opened by a flag that a timed action sets; touchBegan tests the flags, and the handler
 * clears its own before it schedules the next stage, so taps during an animation find that stage
 * closed. The chalk is the one thing dragged here, so touchMoved and touchEnded deal with it
 * alone. Panels run their own timelines, while the scene timeline brings them in and out, and one
 * hand pointer is shared throughout.
 */
#include "activities/crafting/GamePlaySceneTailorShop.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "engine/timeline.h"

namespace {

using engine::Node;
using engine::Vec2;

constexpr const char* kMainFile = "TailorShop.csb";
constexpr int kLevel = 5;

constexpr const char* kFolders[3] = {"TailorDress/Appleditem1/", "TailorDress/Appleditem2/",
                                     "TailorDress/Appleditem3/"};
// Centres of the three slots of a page, in the grid's own space.
constexpr Vec2 kSlotPositions[3] = {{66, 345}, {66, 230}, {66, 129}};

// Where the hand points after design 1 and 2: at the design that comes next.
constexpr Vec2 kHandAtDesign[2] = {{430, 495}, {489, 495}};
constexpr Vec2 kHandAtMachine{646, 304};
// Both points share the same x, so the pop-up slides straight up and down, over 430 units.
constexpr Vec2 kPopUpShown{261, 119};
constexpr Vec2 kPopUpAway{261, -311};
// The hand comes at the keys from below on the right, turned towards them.
constexpr float kHandAtKeysRotation = 128.72f;
constexpr Vec2 kHandAtFirstKey{678, 323};
// Where the hand goes after key m (0 to 2), pointing at key m + 1.
constexpr Vec2 kHandAtKey[3] = {{822, 395}, {678, 395}, {894, 395}};
// What the card machine shows for key m.
constexpr const char* kPrints[4] = {"PrintItem0", "PrintItem1", "PrintItem2", "PrintItem3"};

// Hit tests of the scene's own controls: a node that is not shown (itself or an
// ancestor) is not there for the finger.
bool hit(Node* node, Vec2 p) { return node && node->isShown() && node->boundingBox().contains(p); }
// Compares boxes in the space of each node's parent, so it only means something for nodes with the
// same parent, as the chalk and its line have.
bool overlaps(Node* a, Node* b) { return a->boundingBox().intersects(b->boundingBox()); }

} // namespace

// The level number, the scene name and the scene file go to the base class; buildScene then finds
// its nodes in that file.
GamePlaySceneTailorShop::GamePlaySceneTailorShop() : ActivityScene(kLevel, "GamePlaySceneTailorShop", kMainFile) {}

// --- building ------------------------------------------------------------------------------

void GamePlaySceneTailorShop::buildScene() {
    using engine::childOrReport;
    using engine::runHeldTimeline;

    girl1 = childOrReport(rootNode, "Girl1", kMainFile);
    girl1Timeline = runHeldTimeline(girl1, "TailorShopGirl1.csb");
    girl2 = childOrReport(rootNode, "Girl2", kMainFile);
    girl2Timeline = runHeldTimeline(girl2, "TailorShopGirl2.csb");
    popUp = childOrReport(rootNode, "PopUp", kMainFile);
    popUpTimeline = runHeldTimeline(popUp, "TailorPop.csb");

    dressPanel = childOrReport(rootNode, "DressBg", kMainFile);
    dressPanelTimeline = runHeldTimeline(dressPanel, "TailorDressAni.csb");
    // The designs are animated in a loop from the start, even though none can be chosen until
    // startScene opens the first.
    dressPanelTimeline->play("DressAni", true);
    for (int i = 0; i < 3; ++i)
        dresses[size_t(i)] = childOrReport(dressPanel, "dress" + std::to_string(i + 1), kMainFile);
    dressEnabled.fill(false);

    cuttingPanel = childOrReport(rootNode, "CuttingBg", kMainFile);
    cuttingTimeline = runHeldTimeline(cuttingPanel, "TailorShopCutting.csb");
    chalk = childOrReport(cuttingPanel, "item0", kMainFile);
    scissors = childOrReport(cuttingPanel, "item1", kMainFile);
    // The star hangs on the chalk, so it follows the drag without being moved itself.
    chalkStar = childOrReport(chalk, "Star", kMainFile);
    // The opacity of this line is also the progress of the drawing; see moveChalk.
    chalkLine = childOrReport(cuttingPanel, "Draw", kMainFile);
    chalkEnabled = scissorsEnabled = chalkDragging = secondCutEnabled = false;
    chalkMoveCount = 0;

    sewingPanel = childOrReport(rootNode, "SwingBg", kMainFile);
    sewingTimeline = runHeldTimeline(sewingPanel, "TailorShopSwingMachine.csb");
    // One button serves both stitches, and the two flags tell which of them a tap starts.
    machineButton = childOrReport(sewingPanel, "MachineButton", kMainFile);
    stitchEnabled.fill(false);

    buildDecorating();
    buildPayment();
}

void GamePlaySceneTailorShop::buildDecorating() {
    using engine::childOrReport;

    decoPanel = childOrReport(rootNode, "DressDecoBg", kMainFile);
    decoTimeline = engine::runHeldTimeline(decoPanel, "TailorDressDecorating.csb");
    tickButton = childOrReport(decoPanel, "tickbtn", kMainFile);
    grid = childOrReport(decoPanel, "grid", kMainFile);
    gridNextArrow = childOrReport(grid, "gridbtn1", kMainFile);
    gridPrevArrow = childOrReport(grid, "gridbtn2", kMainFile);
    for (int j = 0; j < 3; ++j)
        categoryButtons[size_t(j)] = childOrReport(decoPanel, "btn" + std::to_string(j + 1), kMainFile);
    // The pictures land on the stand, which hangs under the root and not in the decorating panel
    // that holds the buttons and the grid.
    Node* stand = childOrReport(rootNode, "stand", kMainFile);
    for (int j = 0; j < 3; ++j)
        standItems[size_t(j)] = dynamic_cast<engine::Sprite*>(childOrReport(stand, "item" + std::to_string(j + 1), kMainFile));

    // Three categories with two pages of three slots each, which is room for eighteen pictures.
    categoryCount = 3;
    pageCount = 2;
    itemsPerPage = 3;
    currentCategory = 0;
    currentPage = 0;
    for (int j = 0; j < 3; ++j) itemFolders[size_t(j)] = kFolders[j];

    buildGrid({.categoryButtons = categoryButtons,
               .categoryEnabled = categoryEnabled,
               .nextArrow = gridNextArrow,
               .prevArrow = gridPrevArrow,
               .folders = itemFolders,
               .targets = standItems,
               .slots = kSlotPositions,
               .categorySound = "sounds/Makeselection.mp3",
               .itemSounds = "sounds/TailrDressUp/"});

    // The categories, the camera and the tick stay closed through designs, cutting and sewing,
    // until openDecorating.
    categoryEnabled.fill(false);
    cameraEnabled = tickEnabled = false;
}

void GamePlaySceneTailorShop::buildPayment() {
    using engine::childOrReport;

    paymentPanel = childOrReport(rootNode, "PaymentBg", kMainFile);
    paymentTimeline = engine::runHeldTimeline(paymentPanel, "TailorShopMachinePayment.csb");
    card = childOrReport(paymentPanel, "item1", kMainFile);
    // Key m is the node "btn" plus m + 1, so key 0 is "btn1". The decorating panel has buttons of
    // the same names; looking them up under the payment panel keeps them apart.
    for (int m = 0; m < 4; ++m)
        pinButtons[size_t(m)] = childOrReport(paymentPanel, "btn" + std::to_string(m + 1), kMainFile);
    cardEnabled = false;
    pinEnabled.fill(false);
}

void GamePlaySceneTailorShop::startScene() {
    using namespace engine;
    playEffect("sounds/tailorshopstart.mp3", false);
    // The first design opens 3.0 + 1.5 = 4.5 seconds in, after the girl has been sent on stage.
    runAction(timed({
        {3.0f, [this] { rootTimeline->play("GirlCome", false); }},
        {1.5f, [this] {
             handPointer->setVisible(true);  // the scene file points it at the first design
             dressEnabled[0] = true;
         }},
    }));
    runAction(repeatForever(timed({
        {0.5f, [this] { girl1Timeline->play("Breath", false); }},
        {2.5f, [this] { girl1Timeline->play("MagicWorking", false); }},
        {4.0f, nullptr},
    })));
    // This loop takes about 6.33 seconds against 7 for the other girl, so the two drift out of
    // step.
    runAction(repeatForever(timed({
        {0.5f, [this] { girl2Timeline->play("Breath", false); }},
        {2.5f, [this] { girl2Timeline->play("SwingAni", false); }},
        {3.3333f, nullptr},
    })));
}

std::vector<engine::Node*> GamePlaySceneTailorShop::photoControls() {
    return {categoryButtons.begin(), categoryButtons.end()};
}

// Restarts the effect shared by the stage endings; a call while it still runs begins it anew.
void GamePlaySceneTailorShop::burst() { endSceneEffect->resetSystem(); }

// --- touches ---------------------------------------------------------------------------------

std::vector<ActivityScene::StageControl> GamePlaySceneTailorShop::stageControls() {
    // Reports the same flags that touchBegan tests, so a new stage has to be added in both places.
    // The scissors and the machine button each answer to two flags because they are used twice.
    std::vector<StageControl> c;
    for (size_t i = 0; i < 3; ++i) c.push_back({dresses[i], dressEnabled[i]});
    c.push_back({chalk, chalkEnabled || chalkDragging});
    c.push_back({scissors, scissorsEnabled || secondCutEnabled});
    c.push_back({machineButton, stitchEnabled[0] || stitchEnabled[1]});
    c.push_back({tickButton, tickEnabled});
    c.push_back({card, cardEnabled});
    for (size_t m = 0; m < 4; ++m) c.push_back({pinButtons[m], pinEnabled[m]});
    return c;
}

bool GamePlaySceneTailorShop::touchBegan(engine::Touch&, Vec2 p) {
    tinyExplosion->setPosition(p);
    tinyExplosion->resetSystem();

    // The search ends with the design that was hit. The next one opens only after a wait, so a
    // single touch cannot choose two.
    for (int i = 0; i < 3; ++i)
        if (dressEnabled[size_t(i)] && hit(dresses[size_t(i)], p)) {
            chooseDesign(i);
            break;
        }
    if (chalkEnabled && hit(chalk, p)) {
        // Taking the chalk ends the search, so nothing lying under it is tapped as well.
        grabChalk();
        return true;
    }
    // Both cuts use the same node, yet one tap cannot make both: firstCut leaves the second closed
    // for 0.5 + 5.5 + 1.5 = 7.5 seconds.
    if (scissorsEnabled && hit(scissors, p)) firstCut();
    if (secondCutEnabled && hit(scissors, p)) secondCut();
    for (int k = 0; k < 2; ++k)
        if (stitchEnabled[size_t(k)] && hit(machineButton, p)) {
            stitch(k);
            break;
        }

    // The camera is the skeleton's; the decorating and payment stages follow.
    if (tickEnabled && hit(tickButton, p)) tapTick();
    // A touch used by the grid is not passed on to the card and the keys.
    if (gridTouch(p)) return false;
    if (cardEnabled && hit(card, p)) tapCard();
    for (int m = 0; m < 4; ++m)
        if (pinEnabled[size_t(m)] && hit(pinButtons[size_t(m)], p)) {
            tapPin(m);
            break;
        }
    return true;
}

void GamePlaySceneTailorShop::touchMoved(engine::Touch&, Vec2 p) {
    tinyExplosion->setPosition(p);
    if (chalkDragging) moveChalk(p);
}

void GamePlaySceneTailorShop::touchEnded(engine::Touch&, Vec2) {
    tinyExplosion->stopSystem();
    // finishChalk clears this flag in the middle of a drag, so lifting the finger afterwards does
    // not start a second glide.
    if (!chalkDragging) return;
    chalkStar->setVisible(false);
    chalkDragging = false;
    handPointer->setVisible(false);
    // The condition holds only while the line is unfinished and the chalk has not been picked up
    // again.
    releaseToRest(chalk, kChalkRest, cuttingTimeline, "ItemAni0", [this] { return chalkEnabled && !chalkDragging; });
}

// --- designs ---------------------------------------------------------------------------------

void GamePlaySceneTailorShop::chooseDesign(int design) {
    using namespace engine;
    Node* dress = dresses[size_t(design)];
    playEffect("sounds/selection.mp3", false);
    handPointer->setVisible(false);
    dress->runAction(scaleTo(0.5f, 1.1f));
    // A design can be chosen once. Closing it here and opening the next later forces the order 0,
    // 1, 2.
    dressEnabled[size_t(design)] = false;
    // The table of hand positions has two entries, for designs 0 and 1; the last design takes the
    // longer path below.
    if (design < 2) {
        // The hand moves while hidden and reappears when the next design opens. After design 0 it
        // waits at 430, 495, and design 1 opens after 1.5 + 1.0 = 2.5 seconds.
        handPointer->setPosition(kHandAtDesign[design]);
        runAction(timed({
            {1.5f, [this, dress] {
                 playEffect("sounds/dressSelect1.mp3", false);
                 dress->runAction(scaleTo(0.5f, 1.0f));
             }},
            {1.0f, [this, design] {
                 handPointer->setVisible(true);
                 dressEnabled[size_t(design + 1)] = true;
             }},
        }));
        return;
    }
    // Leads from the last design through the talking pop-up to the cutting table. The waits add up
    // to about 14.3 seconds before the chalk can be taken.
    runAction(timed({
        {1.5f, [this, dress] {
             playEffect("sounds/dressSelect2.mp3", false);
             dress->runAction(scaleTo(0.5f, 1.0f));
         }},
        {2.0f, [this] {
             playEffect("sounds/completion.mp3", false);
             popUp->runAction(easeBackInOut(moveTo(1.0f, kPopUpShown)));
         }},
        {1.5f, [this] {
             playEffect("sounds/TailShopPop.mp3", false);
             popUpTimeline->play("lipAni", true);
         }},
        {3.0f, [this] {
             // The lip clip loops, so it has to be parked or the pop-up would go on talking while
             // it slides away.
             popUpTimeline->gotoFrameAndPause(60);
             popUp->runAction(easeBackInOut(moveTo(1.0f, kPopUpAway)));
         }},
        {1.0f, [this] { burst(); }},
        {2.0f, [this] { rootTimeline->play("CuttingBgShow", false); }},
        {2.0f, [this] { cuttingTimeline->play("ItemComing", false); }},
        {1.3333f, [this] {
             playEffect("sounds/chowk-drawstr.mp3", false);
             // The idle clip loops until grabChalk parks this timeline, and it is the clip
             // touchEnded names for a chalk let go too early.
             cuttingTimeline->play("ItemAni0", true);
             chalkEnabled = true;
         }},
    }));
}

// --- chalk -----------------------------------------------------------------------------------

void GamePlaySceneTailorShop::grabChalk() {
    playEffect("sounds/selection.mp3", false);
    // Ends the looping idle clip before the finger takes over.
    cuttingTimeline->gotoFrameAndPause(80);
    chalk->stopAllActions();  // a glide back still under way would pull it from the finger
    chalkDragging = true;
    pointHandAt(chalkLine);
}

// Draws by rubbing: a move with the chalk over the line makes the line one step more opaque, so
// progress counts move events and not distance. Away from the line the chalk still follows the
// finger, but nothing is gained or lost. The threshold is tested before the step, so the move that
// reaches it is not the one that finishes; the next one on the line is.
void GamePlaySceneTailorShop::moveChalk(Vec2 p) {
    chalk->setPosition(p);
    if (!overlaps(chalk, chalkLine)) return;
    handPointer->setVisible(false);
    chalkStar->setVisible(true);
    if (chalkLine->opacity() >= kChalkLineDone) {
        finishChalk();
        return;
    }
    // The count goes up before the test, so the sound first plays on move number kChalkSoundEvery
    // and not on the first touch of the line.
    if (++chalkMoveCount % kChalkSoundEvery == 0) playEffect("sounds/chakSounds.mp3", false);
    // The sum is an int, and it is capped before the cast because 256 would wrap to 0 in a uint8_t
    // and blank the line.
    chalkLine->setOpacity(uint8_t(std::min(255, chalkLine->opacity() + 1)));
}

void GamePlaySceneTailorShop::finishChalk() {
    using namespace engine;
    // Cuts off a chalk sound that may still be playing.
    stopAllEffect();
    chalkMoveCount = 0;
    // Fills the line completely, whatever opacity the threshold let it stop at.
    chalkLine->setOpacity(255);
    // Dropping the dragging flag as well takes the chalk from the finger; otherwise the next move
    // would pull it back off its glide to rest.
    chalkEnabled = chalkDragging = false;
    burst();
    chalk->stopAllActions();
    chalk->runAction(moveTo(0.3f, kChalkRest));
    runAction(timed({
        {1.0f, [this] { cuttingTimeline->play("ChockRemove", false); }},
        {2.0f, [this] {
             playEffect("sounds/cuttingstr.mp3", false);
             cuttingTimeline->play("ItemAni1", true);
             scissorsEnabled = true;
         }},
    }));
}

// --- scissors and sewing machine ---------------------------------------------------------------

void GamePlaySceneTailorShop::firstCut() {
    using namespace engine;
    playEffect("sounds/selection.mp3", false);
    cuttingTimeline->gotoFrameAndPause(190);
    cuttingTimeline->play("ScissorWorking1", false);
    scissorsEnabled = false;
    // The scissor sound loops and has no end of its own, so the second step must stop it, 6
    // seconds after the tap.
    runAction(timed({
        {0.5f, [this] { playEffect("sounds/scissor-loop.mp3", true); }},
        {5.5f, [this] { stopAllEffect(); }},
        {1.5f, [this] {
             cuttingTimeline->play("ScissorAniAgain", true);
             secondCutEnabled = true;
         }},
    }));
}

void GamePlaySceneTailorShop::secondCut() {
    using namespace engine;
    cuttingTimeline->gotoFrameAndPause(450);
    cuttingTimeline->play("ScissorWorking2", false);
    secondCutEnabled = false;
    // The hand is set at the machine while still hidden and shown two seconds later, when the
    // first stitch opens, 10 seconds after the tap in all.
    runAction(timed({
        {0.5f, [this] { playEffect("sounds/scissor-loop.mp3", true); }},
        {5.5f, [this] {
             stopAllEffect();
             burst();
         }},
        {2.0f, [this] {
             rootTimeline->play("RemoveCuttingBg", false);
             handPointer->setPosition(kHandAtMachine);
         }},
        {2.0f, [this] {
             playEffect("sounds/stitching-dress.mp3", false);
             handPointer->setVisible(true);
             stitchEnabled[0] = true;
         }},
    }));
}

// Runs stitch 0 or 1 on the same button. The hand keeps the place secondCut gave it, so it only
// has to be hidden and shown again.
void GamePlaySceneTailorShop::stitch(int k) {
    using namespace engine;
    handPointer->setVisible(false);
    sewingTimeline->play(k == 0 ? "SwingAni1" : "SwingAni2", false);
    playEffect("sounds/sewing-machine.mp3", true);
    stitchEnabled[size_t(k)] = false;
    if (k == 0) {
        // The second stitch opens after 6.0 + 2.0 = 8 seconds, once the looping machine sound has
        // been stopped.
        runAction(timed({
            {6.0f, [this] { stopAllEffect(); }},
            {2.0f, [this] {
                 handPointer->setVisible(true);
                 stitchEnabled[1] = true;
             }},
        }));
        return;
    }
    // After the second stitch the machine is sent away, and decorating opens 6.0 + 2.0 + 2.0 = 10
    // seconds after the tap.
    runAction(timed({
        {6.0f, [this] {
             stopAllEffect();
             burst();
         }},
        {2.0f, [this] { rootTimeline->play("SwingMachineBgOut", false); }},
        {2.0f, [this] { openDecorating(); }},
    }));
}

// --- decorating --------------------------------------------------------------------------------

void GamePlaySceneTailorShop::openDecorating() {
    // Opens all the decorating controls together; the tick is available from the start, so the
    // player may go on without choosing anything.
    decoTimeline->play("ButtonAni", true);
    categoryEnabled.fill(true);
    cameraEnabled = true;
    cameraButton->setVisible(true);
    tickButton->setVisible(true);
    tickEnabled = true;
}

void GamePlaySceneTailorShop::tapTick() {
    using namespace engine;
    // The button clip was started as a loop, so it is stopped before the grid is taken away.
    decoTimeline->stop();
    decoTimeline->play("RemoveGrid", false);
    tickEnabled = false;
    // The card can be tapped 1.5 + 2.0 + 2.0 = 5.5 seconds after the tick, once the stand has been
    // sent off.
    runAction(timed({
        {1.5f, [this] { burst(); }},
        {2.0f, [this] { rootTimeline->play("RemoveDummyStand", false); }},
        {2.0f, [this] {
             playEffect("sounds/payment-by-card.mp3", false);
             paymentTimeline->play("CardAni", true);
             cardEnabled = true;
         }},
    }));
}

// --- payment -----------------------------------------------------------------------------------

void GamePlaySceneTailorShop::tapCard() {
    using namespace engine;
    // Ends the looping card clip on a fixed frame before the card moves into the machine.
    paymentTimeline->gotoFrameAndPause(60);
    paymentTimeline->play("CardMoveinMachine", false);
    cardEnabled = false;
    runAction(timed({
        {1.0f, [this] { playEffect("sounds/drag-item-to=basket.mp3", false); }},
        {1.5f, [this] {
             playEffect("sounds/card-number.mp3", false);
             rootTimeline->play("MindPopUpCome", false);
         }},
        {2.0f, [this] {
             // The turn is set once, here; tapPin changes only the position, so the hand keeps
             // this angle for all four keys.
             handPointer->setRotation(kHandAtKeysRotation);
             handPointer->setPosition(kHandAtFirstKey);
             handPointer->setVisible(true);
             pinEnabled[0] = true;
         }},
    }));
}

// Takes the keys in the fixed order 0 to 3, since only the key that comes next is ever enabled.
// The print clip is picked by the same index.
void GamePlaySceneTailorShop::tapPin(int m) {
    using namespace engine;
    playEffect("sounds/selection.mp3", false);
    handPointer->setVisible(false);
    pinEnabled[size_t(m)] = false;
    paymentTimeline->play(kPrints[m], false);
    if (m < 3) {
        // After key 0 the hidden hand goes to 822, 395, and 1.3333 seconds later it appears as key
        // 1 opens. The table ends at entry 2, because no key follows key 3.
        handPointer->setPosition(kHandAtKey[m]);
        runAction(timed({{1.3333f, [this, m] {
                              handPointer->setVisible(true);
                              pinEnabled[size_t(m + 1)] = true;
                          }}}));
        return;
    }
    // The last key sends the card back and ends the level: the hand-over comes after 2.3333 + 2.0
    // + 2.0, about 6.3 seconds.
    runAction(timed({
        {2.3333f, [this] { paymentTimeline->play("CardMoveBack", false); }},
        {2.0f, [this] { burst(); }},
        {2.0f, [this] { levelHandOver(); }},
    }));
}
