/*
 * Leads the player through making an invitation: a glass of juice, messages on a phone, then a
 * card that is designed. Four stage buttons open the larger stages, and each is armed by a timed
 * list at the end of the stage before it. The touch handlers test these flags and pass the point
 * on to the stage's method, so the order of play lives in the flags. rootTimeline brings the
 * panels in, while the phone and the envelope panel animate on timelines of their own.
 */
#include "activities/party/GamePlaySceneInvitation.h"

#include <string>

#include "activities/PrincessLook.h"
#include "activities/party/InvitationFiles.h"
#include "engine/action.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "engine/timeline.h"

using namespace invitation;
using engine::Node;
using engine::Vec2;

GamePlaySceneInvitation::GamePlaySceneInvitation() : ActivityScene(1, "GamePlaySceneInvitation", kMainFile) {}

// --- building --------------------------------------------------------------------------

void GamePlaySceneInvitation::buildScene() {
    using engine::childOrReport;
    // Called with i + 1 for names that count from one, so stageButtons[0] is "btn1" and
    // phoneItems[0] is "item1". The grid cells and pictures are named from "0" and use the index
    // as it is.
    auto numbered = [](const char* prefix, int n) { return prefix + std::to_string(n); };

    squirrel = childOrReport(rootNode, "Sqral", kMainFile);
    squirrelTimeline = engine::runHeldTimeline(squirrel, kSquirrelFile);
    squirrelTimeline->play("Ani", true);

    butterfly = childOrReport(rootNode, "ButterFly", kMainFile);
    playAnimation(butterfly, 101, "butterfly/", 0.1f, -1, false);

    girl = childOrReport(rootNode, "Girl", kMainFile);
    girlTimeline = engine::runHeldTimeline(girl, kGirlFile);
    princess::dressPrincess(girl);

    postEnvelope = asSprite(engine::pathOrReport(rootNode, {"letterBox", "envelope"}, kMainFile));
    shadow = childOrReport(rootNode, "Shadow", kMainFile);
    for (int i = 0; i < 4; ++i) stageButtons[size_t(i)] = childOrReport(rootNode, numbered("btn", i + 1), kMainFile);

    mobileBg = childOrReport(rootNode, "MobileBg", kMainFile);
    phoneTimeline = engine::runHeldTimeline(mobileBg, kPhoneFile);
    for (int i = 0; i < 3; ++i) phoneItems[size_t(i)] = childOrReport(mobileBg, numbered("item", i + 1), kPhoneFile);

    envelopeBg = childOrReport(rootNode, "envelopeBg", kMainFile);
    envelopeTimeline = engine::runHeldTimeline(envelopeBg, kEnvelopeFile);
    moveCard = asSprite(childOrReport(envelopeBg, "Movecard", kEnvelopeFile));
    cardGrid = childOrReport(envelopeBg, "grid", kEnvelopeFile);
    colourTarget = childOrReport(envelopeBg, "dummy", kEnvelopeFile);
    // The plain node is kept beside the sprite pointer because the outlines and colour layers are
    // looked up as children of the card, while card is used to change its picture.
    Node* cardNode = childOrReport(envelopeBg, "item0", kEnvelopeFile);
    card = asSprite(cardNode);
    designGrid = childOrReport(envelopeBg, "DesignGrid", kEnvelopeFile);
    for (int k = 0; k < 9; ++k) gridCells[size_t(k)] = childOrReport(cardGrid, std::to_string(k), kEnvelopeFile);
    for (int i = 0; i < 3; ++i) {
        const size_t at = size_t(i);
        pencils[at] = childOrReport(envelopeBg, numbered("Pencil", i + 1), kEnvelopeFile);
        outlines[at] = childOrReport(cardNode, numbered("draw", i + 1), kEnvelopeFile);
        colourLayers[at] = childOrReport(cardNode, numbered("Colour", i + 1), kEnvelopeFile);
        // The pictures are children of designGrid, not of the panel, which is why touchBegan
        // converts the point into that grid before testing them.
        pictures[at] = childOrReport(designGrid, std::to_string(i), kEnvelopeFile);
    }
    tickButton = childOrReport(envelopeBg, "Tickbtn", kEnvelopeFile);
    pencilFrame = {170, 210, 250};
    // The x values fall with the index, 360.41, 285.41, 207.67, so pencil 0 is the rightmost; the
    // pens below run the other way, 90 apart.
    pencilHome = {Vec2{360.41f, 230.3f}, Vec2{285.41f, 232.67f}, Vec2{207.67f, 233.49f}};

    envelopeMoveBg = childOrReport(rootNode, "EnMoveBg", kMainFile);
    envelopeMoveTimeline = engine::runHeldTimeline(envelopeMoveBg, kEnvelopeMoveFile);
    mailItem = childOrReport(envelopeMoveBg, "item1", kEnvelopeMoveFile);

    penDropBg = childOrReport(rootNode, "PenDropBg", kMainFile);
    penDropTimeline = engine::runHeldTimeline(penDropBg, kPenDropFile);
    penTarget = childOrReport(penDropBg, "Dummy", kPenDropFile);
    Node* boxBack = childOrReport(penDropBg, "boxback", kPenDropFile);
    for (int i = 0; i < 3; ++i) {
        boxPictures[size_t(i)] = childOrReport(boxBack, numbered("Pencil", i + 1), kPenDropFile);
        pens[size_t(i)] = childOrReport(penDropBg, numbered("Movepen", i + 1), kPenDropFile);
    }
    penFrame = {40, 130, 220};
    penHome = {Vec2{220, 190}, Vec2{310, 190}, Vec2{400, 190}};
}

// Arms only button 0, the glass, after 3 s. The girl's animation is a separate loop of 0.5 + 2.5 +
// 4.0 = 7 s, whose last entry is just a pause.
void GamePlaySceneInvitation::startScene() {
    playEffect("sounds/invitationstart.mp3");
    runAction(engine::timed({{3.0f, [this] {
                                  playEffect("sounds/juicedrinkstr.mp3");
                                  rootTimeline->play("btnAni0", true);
                                  stageButtonEnabled[0] = true;
                              }}}));
    runAction(engine::repeatForever(engine::timed({{0.5f, [this] { girlTimeline->play("Breath", false); }},
                                                   {2.5f, [this] { girlTimeline->play("MagicWorking", false); }},
                                                   {4.0f, nullptr}})));
}

// --- touches ---------------------------------------------------------------------------
// The guard, home and next have run in the skeleton. Only the glass, a pencil and a pen
// claim the touch early; every other test falls through to the next one.

std::vector<ActivityScene::StageControl> GamePlaySceneInvitation::stageControls() {
    // The card and its envelope are the work itself, not tools: they are never dimmed.
    std::vector<StageControl> c;
    for (size_t i = 0; i < 4; ++i) c.push_back({stageButtons[i], stageButtonEnabled[i] || (i == 0 && glassDragging)});
    for (size_t i = 0; i < 3; ++i) c.push_back({phoneItems[i], phoneItemEnabled[i]});
    for (size_t k = 0; k < 9; ++k) c.push_back({gridCells[k], gridCellEnabled[k]});
    // The three kinds share one loop because there are three of each. Pencils and pens also count
    // as active while they are being dragged, so a tool in the hand stays lit.
    for (size_t i = 0; i < 3; ++i) {
        c.push_back({pictures[i], pencilPickable[i]});
        c.push_back({pencils[i], pencilSelected[i] || pencilDragging[i]});
        c.push_back({pens[i], penPickable[i] || penDragging[i]});
    }
    c.push_back({tickButton, tickEnabled});
    return c;
}

// Tests each group of controls against its own flags. Steps that begin a drag return at once, so
// the same touch cannot also count as a tap on something lying beneath.
bool GamePlaySceneInvitation::touchBegan(engine::Touch&, Vec2 p) {
    tinyExplosion->setPosition(p);
    tinyExplosion->resetSystem();

    for (int i = 0; i < 4; ++i) {
        if (!stageButtonEnabled[size_t(i)] || !hits(stageButtons[size_t(i)], p)) continue;
        if (i == 0) return pickUpGlass();
        if (i == 1) openDesigns();
        if (i == 2) openColouring();
        if (i == 3) openPens();
        // One button per touch is enough. openDesigns arms its grid cells only after 1 s, so the
        // tests further down cannot take this same touch for a choice of design.
        break;
    }
    // The glass stands on its shadow, which is hidden from then on: its place is what is tapped.
    if (glassTappable && shadow->boundingBox().contains(p)) drinkJuice();
    for (int i = 0; i < 3; ++i)
        if (phoneItemEnabled[size_t(i)] && hits(phoneItems[size_t(i)], p)) {
            tapPhoneItem(i);
            break;
        }
    // A cell's own box is in the grid's coordinates, so getChildRect is used to get a rectangle
    // that can be compared with the touch point. The flag and isShown are both asked, which keeps
    // the cells of the page not in view out of reach.
    for (int k = 0; k < 9; ++k)
        if (gridCellEnabled[size_t(k)] && gridCells[size_t(k)]->isShown() &&
            getChildRect(cardGrid, gridCells[size_t(k)]).contains(p)) {
            tapGridCell(k);
            break;
        }
    if (cardTappable && hits(card, p)) tapCard();
    // Layer to world, then world to grid: one converted point serves all three pictures, since
    // they share the same parent.
    const Vec2 onDesignGrid = designGrid->convertToNodeSpace(convertToWorldSpace(p));
    for (int i = 0; i < 3; ++i)
        if (pencilPickable[size_t(i)] && pictures[size_t(i)]->isShown() &&
            pictures[size_t(i)]->boundingBox().contains(onDesignGrid))
            pickPicture(i);
    if (tickEnabled && hits(tickButton, p)) finishColouring();
    for (int i = 0; i < 3; ++i)
        if (pencilSelected[size_t(i)] && hits(pencils[size_t(i)], p)) return pickUpPencil(i);
    if (mailItemTappable && hits(mailItem, p)) tapMailItem();
    for (int i = 0; i < 3; ++i)
        if (penPickable[size_t(i)] && hits(pens[size_t(i)], p)) return pickUpPen(i);
    return true;
}

void GamePlaySceneInvitation::touchMoved(engine::Touch&, Vec2 p) {
    tinyExplosion->setPosition(p);
    if (glassDragging) moveGlass(p);
    for (int i = 0; i < 3; ++i)
        if (pencilDragging[size_t(i)]) movePencil(i, p);
    for (int i = 0; i < 3; ++i)
        if (penDragging[size_t(i)]) movePen(i, p);
}

// Releases only what is still being dragged. A glass that reached its shadow has already cleared
// glassDragging in moveGlass and is not sent home.
void GamePlaySceneInvitation::touchEnded(engine::Touch&, Vec2) {
    tinyExplosion->stopSystem();
    if (glassDragging) releaseGlass();
    for (int i = 0; i < 3; ++i) {
        if (pencilDragging[size_t(i)]) releasePencil(i);
        if (penDragging[size_t(i)]) releasePen(i);
    }
}

// --- stage 1, juice ----------------------------------------------------------------------

bool GamePlaySceneInvitation::pickUpGlass() {
    playEffect(kSelectionSound);
    // Jumping to a fixed frame ends the "btnAni0" hint loop before the glass starts to follow the
    // finger. stageButtonEnabled[0] stays set until the drop, so a glass let go too early can be
    // taken again.
    rootTimeline->gotoFrameAndPause(40);
    stageButtons[0]->stopAllActions();  // a glide home still under way
    shadow->setVisible(true);
    glassDragging = true;
    pointHandAt(shadow);
    return true;
}

void GamePlaySceneInvitation::moveGlass(Vec2 p) {
    Node* glass = stageButtons[0];
    // The point is used without conversion, so this relies on the glass's parent having the same
    // coordinates as the layer.
    glass->setPosition(p);
    // Glass and shadow are both looked up under rootNode, so their boxes can be compared. The drop
    // takes place on first contact, with the finger still down.
    if (!overlaps(glass, shadow)) return;
    shadow->setVisible(false);
    handPointer->setVisible(false);
    glass->setVisible(false);
    // Clearing both flags makes the drop final: the rest of this touch neither moves nor releases
    // the glass, and it cannot be picked up again. The tap to drink is armed separately, 1.333 s
    // later.
    stageButtonEnabled[0] = false;
    glassDragging = false;
    rootTimeline->play("itemDrop0", false);
    runAction(engine::timed({{1.333f, [this] {
                                  rootTimeline->play("jucieGlassAni", true);
                                  pointHandAt(shadow);
                                  glassTappable = true;
                              }}}));
}

// Takes back the shadow and the hand that pickUpGlass showed. The condition passed along is
// evaluated later, so a glass caught again on its way home does not get its hint loop restarted.
void GamePlaySceneInvitation::releaseGlass() {
    glassDragging = false;
    shadow->setVisible(false);
    handPointer->setVisible(false);
    releaseToRest(stageButtons[0], kGlassHome, rootTimeline, "btnAni0",
                  [this] { return stageButtonEnabled[0] && !glassDragging; });
}

// Clears glassTappable in the same call, so a second tap cannot start a second list.
void GamePlaySceneInvitation::drinkJuice() {
    playEffect(kSelectionSound);
    rootTimeline->gotoFrameAndPause(130);
    rootTimeline->play("DrinkJucie", false);
    glassTappable = false;
    handPointer->setVisible(false);
    // Delays add up: the drinking sound loops from 0.5 s to 2.5 s, the closing effect comes at 4
    // s, the phone panel at 6 s, and its first item can be tapped at 7.5 s. stopAllEffect must
    // come before the next sound in its entry, or it would cut that one off as well.
    runAction(engine::timed({{0.5f, [this] { playEffect("sounds/juicedrink.mp3", true); }},
                             {2.0f, [this] {
                                  stopAllEffect();
                                  playEffect("sounds/having-drink.mp3");
                              }},
                             {1.5f, [this] { endSceneEffect->resetSystem(); }},
                             {2.0f, [this] { rootTimeline->play("MobileBgComing", false); }},
                             {1.5f, [this] {
                                  phoneTimeline->play("itemAni0", true);
                                  phoneItemEnabled[0] = true;
                              }}}));
}

// --- stage 2, phone ----------------------------------------------------------------------

void GamePlaySceneInvitation::tapPhoneItem(int i) {
    // The three items are tapped in order, each one clearing its own flag and arming the next:
    // item 1 after 1.5 s, item 2 after 5 s. During these waits no phone item reacts.
    playEffect(kSelectionSound);
    if (i == 0) {
        phoneItems[0]->setVisible(false);
        phoneTimeline->gotoFrameAndPause(30);
        phoneTimeline->play("MobileShow", false);
        phoneItemEnabled[0] = false;
        runAction(engine::timed({{1.5f, [this] {
                                      // The hand is only made visible, not moved, so it appears
                                      // wherever it was last placed.
                                      handPointer->setVisible(true);
                                      phoneItemEnabled[1] = true;
                                  }}}));
    } else if (i == 1) {
        handPointer->setVisible(false);
        phoneTimeline->play("Showtext1", false);
        playEffect("sounds/MobileSound1.mp3");
        phoneItemEnabled[1] = false;
        runAction(engine::timed({{5.0f, [this] {
                                      handPointer->setVisible(true);
                                      phoneItemEnabled[2] = true;
                                  }}}));
    } else {
        handPointer->setVisible(false);
        phoneTimeline->play("Showtext2", false);
        playEffect("sounds/MobileSound2.mp3");
        phoneItemEnabled[2] = false;
        // Timed from the last message: the phone leaves at 3 s, the effect plays at 5 s, the
        // envelope panel comes at 7 s and the button for the designs is armed at 8.5 s.
        runAction(engine::timed({{3.0f, [this] { phoneTimeline->play("Mobileremove", false); }},
                                 {2.0f, [this] { endSceneEffect->resetSystem(); }},
                                 {2.0f, [this] { rootTimeline->play("EnvelopeBgComing", false); }},
                                 {1.5f, [this] {
                                      handPointer->setPosition(570, 328);
                                      rootTimeline->play("btnAni1", true);
                                      stageButtonEnabled[1] = true;
                                  }}}));
    }
}

// --- stage 3, card design ----------------------------------------------------------------
// Cells 0-5 are the six designs, three to a page; 6 turns to page two, 7 back to page
// one, 8 is done.

void GamePlaySceneInvitation::openDesigns() {
    playEffect(kSelectionSound);
    rootTimeline->gotoFrameAndPause(390);
    cardGrid->setVisible(true);
    stageButtonEnabled[1] = false;
    runAction(engine::timed({{1.0f, [this] {
                                  // Cells 3 to 5 are left out because they belong to page two;
                                  // showDesignPage enables them when that page is opened.
                                  for (int k : {0, 1, 2, 6, 7, 8}) gridCellEnabled[size_t(k)] = true;
                                  pointHandAt(gridCells[1]);
                              }}}));
}

// first is 0 or 3 and covers cells 0 to 2 or 3 to 5. Visibility and tap flag change together, so a
// hidden design can never be chosen.
void GamePlaySceneInvitation::showDesignPage(int first, bool shown) {
    for (int k = first; k < first + 3; ++k) {
        gridCells[size_t(k)]->setVisible(shown);
        gridCellEnabled[size_t(k)] = shown;
    }
}

// A design tap leaves the grid flags set, so the player can try other designs, and the latest
// replaces the one before. Only cell 8 closes the choice.
void GamePlaySceneInvitation::tapGridCell(int k) {
    playEffect("sounds/choose-colour.mp3");
    if (k <= 5) {
        // Picture files count from one but the sounds below from zero: cell 3 loads "4.png", sets
        // chosenDesign to 4 and plays "3.mp3".
        if (moveCard) moveCard->setPicture("invitation/OpenEnvalope/" + std::to_string(k + 1) + ".png");
        envelopeTimeline->play("CardMove", false);
        chosenDesign = k + 1;
        // Held for the 0.8333 s between the start of "CardMove" and the moment the card takes over
        // the picture from moveCard, then dropped in the callback.
        busy = true;
        handPointer->setVisible(false);
        runAction(engine::timed({{0.8333f, [this, k] {
                                      busy = false;
                                      pointHandAt(gridCells[8]);
                                      playEffect("sounds/invitaionApply/" + std::to_string(k) + ".mp3");
                                      if (card && moveCard) card->setPicture(moveCard->picture());
                                  }}}));
    } else if (k == 6) {
        // Hides one page and shows the other. Cells 6 and 7 both stay enabled, and turning to the
        // page already in view just sets the same state again.
        showDesignPage(0, false);
        showDesignPage(3, true);
    } else if (k == 7) {
        showDesignPage(0, true);
        showDesignPage(3, false);
    } else {
        handPointer->setVisible(false);
        // Switches off all nine cells at once, whichever page is open, so nothing can be chosen
        // while the grid leaves. The colouring button is armed 1.5 + 2 = 3.5 s later.
        gridCellEnabled.fill(false);
        envelopeTimeline->play("gridRemove", false);
        runAction(engine::timed({{1.5f, [this] { endSceneEffect->resetSystem(); }},
                                 {2.0f, [this] {
                                      rootTimeline->play("btnAni2", true);
                                      stageButtonEnabled[2] = true;
                                  }}}));
    }
}
