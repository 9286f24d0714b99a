// The invitation's second half: colouring a picture on the card, mailing it, putting the
// pens away, and the hand-over to the level-complete popup.
#include <algorithm>
#include <string>

#include "activities/party/GamePlaySceneInvitation.h"
#include "activities/party/InvitationFiles.h"
#include "engine/action.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "engine/timeline.h"

using namespace invitation;
using engine::Vec2;

// --- stage 4, colouring ------------------------------------------------------------------
// Picture i is coloured with pencil i: each counted move over the card moves opacity from
// outline i to colour layer i.

void GamePlaySceneInvitation::openColouring() {
    playEffect(kSelectionSound);
    rootTimeline->gotoFrameAndPause(440);
    envelopeTimeline->play("PencilGridComing", false);
    stageButtonEnabled[2] = false;
    runAction(engine::timed({{1.5f, [this] {
                                  pencilPickable.fill(true);
                                  tickEnabled = true;
                                  for (engine::Node* picture : pictures) pulseHint(picture);
                              }}}));
}

void GamePlaySceneInvitation::pickPicture(int i) {
    playEffect(kSelectionSound);
    for (engine::Node* picture : pictures) stopPulseHint(picture);
    for (int j = 0; j < 3; ++j) {
        outlines[size_t(j)]->setVisible(j == i);
        colourLayers[size_t(j)]->setOpacity(0);
    }
    outlines[size_t(i)]->setOpacity(255);
    pencilSelected[size_t(i)] = true;
    envelopeTimeline->play("PencilAni" + std::to_string(i), true);
    for (int j = 0; j < 3; ++j)
        if (j != i) pencils[size_t(j)]->setPosition(pencilHome[size_t(j)]);
    tickEnabled = true;
}

// Parks the looping hint on this pencil's own frame before the finger takes over. The raised z
// order and the disabled tick last until movePencil fills the layer or releasePencil runs.
bool GamePlaySceneInvitation::pickUpPencil(int i) {
    envelopeTimeline->gotoFrameAndPause(pencilFrame[size_t(i)]);
    pencils[size_t(i)]->stopAllActions();  // a glide home still under way
    pencils[size_t(i)]->setLocalZ(2);
    handPointer->setVisible(true);
    pencilDragging[size_t(i)] = true;
    tickEnabled = false;
    return true;
}

void GamePlaySceneInvitation::movePencil(int i, Vec2 p) {
    const size_t at = size_t(i);
    engine::Node* pencil = pencils[at];
    pencil->setPosition(p);
    if (!overlaps(pencil, colourTarget)) return;
    handPointer->setVisible(false);
    engine::Node* colour = colourLayers[at];
    engine::Node* outline = outlines[at];
    if (colour->opacity() < kColoured) {
        rubCount[at] += 1;
        if (rubCount[at] % kRubSoundEvery == 0) playEffect("sounds/pencil-rub.mp3");
        colour->setOpacity(uint8_t(colour->opacity() + 1));
        outline->setOpacity(uint8_t(outline->opacity() - 1));
        return;
    }
    tickEnabled = true;
    pulseHint(tickButton);
    stopAllEffect();
    rubCount[at] = 0;
    colour->setOpacity(255);
    outline->setOpacity(0);
    pencilSelected[at] = false;
    pencilDragging[at] = false;
    pencil->setLocalZ(1);
    pencil->runAction(engine::moveTo(kGlideSeconds, pencilHome[at]));
}

void GamePlaySceneInvitation::releasePencil(int i) {
    const size_t at = size_t(i);
    tickEnabled = true;
    pencilDragging[at] = false;
    handPointer->setVisible(false);
    pencils[at]->setLocalZ(1);
    // Remembered because the condition below is checked against the member, not the argument: if
    // pencil 0 and then pencil 2 are released, only pencil 2 still matches.
    releasedPencil = i;
    // The hint is that of the pencil released last, while it is still to be used and no
    // pencil is in the finger.
    releaseToRest(pencils[at], pencilHome[at], envelopeTimeline, "PencilAni" + std::to_string(i), [this, i] {
        return releasedPencil == i && pencilSelected[size_t(i)] &&
               std::none_of(pencilDragging.begin(), pencilDragging.end(), [](bool held) { return held; });
    });
}

void GamePlaySceneInvitation::finishColouring() {
    tickEnabled = false;
    stopPulseHint(tickButton);
    for (engine::Node* picture : pictures) stopPulseHint(picture);
    for (size_t j = 0; j < 3; ++j) {
        pencilPickable[j] = pencilSelected[j] = pencilDragging[j] = false;
        pencils[j]->setPosition(pencilHome[j]);
    }
    envelopeTimeline->play("RemoveItem", false);
    runAction(engine::timed({{1.5f, [this] { endSceneEffect->resetSystem(); }},
                             {2.0f, [this] { rootTimeline->play("EnMoveShow", false); }},
                             {1.5f, [this] {
                                  playEffect("sounds/post-box.mp3");
                                  const std::string closed =
                                      "invitation/CloseEnvalope/" + std::to_string(chosenDesign) + ".png";
                                  if (postEnvelope) postEnvelope->setPicture(closed);
                                  if (card) card->setPicture(closed);
                                  envelopeMoveTimeline->play("itemAni", true);
                                  pointHandAt(mailItem);
                                  mailItemTappable = true;
                              }}}));
}

// --- stage 5, mailing --------------------------------------------------------------------

void GamePlaySceneInvitation::tapMailItem() {
    busy = true;
    playEffect(kSelectionSound);
    envelopeMoveTimeline->gotoFrameAndPause(40);
    envelopeMoveTimeline->play("ItemMoveOn", false);
    playEffect(kPostBoxDrop);
    mailItemTappable = false;
    handPointer->setVisible(false);
    runAction(engine::timed({{4.0f, [this] {
                                  rootTimeline->play("EnMoveRemove", false);
                                  busy = false;
                              }},
                             {1.5f, [this] {
                                  handPointer->setPosition(540, 300);
                                  handPointer->setVisible(true);
                                  cardTappable = true;
                              }}}));
}

// The flag is lowered first, so the card can start this sequence once. The envelope and root
// timelines run side by side, and 4.5 s later stage button 3, which openPens switches off again,
// is enabled.
void GamePlaySceneInvitation::tapCard() {
    cardTappable = false;
    handPointer->setVisible(false);
    envelopeTimeline->play("EnvelopMoveonBox", false);
    rootTimeline->play("letterMoveOnBox", false);
    runAction(engine::timed({{2.5f, [this] {
                                  playEffect(kPostBoxDrop);
                                  endSceneEffect->resetSystem();
                              }},
                             {2.0f, [this] {
                                  rootTimeline->play("btnAni3", true);
                                  stageButtonEnabled[3] = true;
                              }}}));
}

// --- stage 6, pens -----------------------------------------------------------------------
// Pen i may be taken only once pen i - 1 is in the box; box picture i shows where it goes
// while it is held.

void GamePlaySceneInvitation::openPens() {
    playEffect(kSelectionSound);
    // Stops the looping btnAni3 that tapCard left running on the root timeline.
    rootTimeline->gotoFrameAndPause(650);
    rootTimeline->play("PenDropBgShow", false);
    stageButtonEnabled[3] = false;
    // Only pen 0 is enabled here; penLanded enables the other two in turn.
    runAction(engine::timed({{1.5f, [this] {
                                  playEffect("sounds/pencils-placing.mp3");
                                  penDropTimeline->play("itemAni0", true);
                                  penPickable[0] = true;
                              }}}));
}

bool GamePlaySceneInvitation::pickUpPen(int i) {
    penDropTimeline->gotoFrameAndPause(penFrame[size_t(i)]);
    pens[size_t(i)]->stopAllActions();  // a glide home still under way
    boxPictures[size_t(i)]->setVisible(true);
    penDragging[size_t(i)] = true;
    pointHandAt(penTarget);
    return true;
}

void GamePlaySceneInvitation::movePen(int i, Vec2 p) {
    const size_t at = size_t(i);
    pens[at]->setPosition(p);
    if (!overlaps(pens[at], penTarget)) return;
    boxPictures[at]->setVisible(false);
    handPointer->setVisible(false);
    pens[at]->setVisible(false);
    penPickable[at] = false;
    penDragging[at] = false;
    penDropTimeline->play("Drop" + std::to_string(i), false);
    playEffect(kPostBoxDrop);
    penLanded(i);
}

// Pens 0 and 1 hand on to the next one after 1.333 s, which leaves time for the Drop animation,
// since the next hint plays on the same timeline. Pen 2 closes the stage: PenDropRemove at 2 s,
// the effect at 3.5 s and the hand-over at 5.5 s.
void GamePlaySceneInvitation::penLanded(int i) {
    if (i < 2) {
        const int next = i + 1;
        runAction(engine::timed({{1.333f, [this, next] {
                                      penDropTimeline->play("itemAni" + std::to_string(next), true);
                                      penPickable[size_t(next)] = true;
                                  }}}));
        return;
    }
    runAction(engine::timed({{2.0f, [this] { rootTimeline->play("PenDropRemove", false); }},
                             {1.5f, [this] {
                                  endSceneEffect->resetSystem();
                                  playEffect("sounds/when-some-thing-happened.mp3");
                              }},
                             {2.0f, [this] { levelHandOver(); }}}));
}

void GamePlaySceneInvitation::releasePen(int i) {
    const size_t at = size_t(i);
    penDragging[at] = false;
    boxPictures[at]->setVisible(false);
    handPointer->setVisible(false);
    releasedPen = i;
    releaseToRest(pens[at], penHome[at], penDropTimeline, "itemAni" + std::to_string(i),
                  [this, i] { return releasedPen == i && penPickable[size_t(i)] && !penDragging[size_t(i)]; });
}
