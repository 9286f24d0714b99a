// The second half of the party: three bouts of a pillow fight started from the radio,
// eating and drinking, the two gift boxes, the closing popup and the end popup.
#include <string>
#include <vector>

#include "activities/party/GamePlaySceneParty.h"
#include "activities/party/PartyFiles.h"
#include "engine/action.h"
#include "engine/particles.h"
#include "engine/timeline.h"

using namespace party;
using Party = GamePlaySceneParty;

// --- stage 4, pillow fight -------------------------------------------------------------

namespace {

// One bout of the pillow fight as data, which startBout turns into a chain of timed steps. The
// room and friends animations run once beside that chain. Each entry of swings is a Girl value
// that indexes girlTimelines and costs two beats, so a longer list makes a longer bout; the list
// must not be empty, because startBout reads its last entry.
struct Bout {
    const char* roomAnimation;     // on the scene's timeline
    const char* friendsAnimation;  // on the friends' timeline
    std::vector<int> swings;       // the girls, in order
};

// Indexed by the bout number, as radioBoutEnabled is. The bouts have 8, 12 and 8 swings, so their
// swinging takes about 5.3, 8 and 5.3 s; kG2 takes part in the first only.
const Bout kBouts[3] = {
    {"PillowMove1", "Playing1",
     {Party::kG1, Party::kGirl1, Party::kGirl2, Party::kG2, Party::kG1, Party::kGirl1, Party::kGirl2, Party::kG2}},
    {"PillowMove2", "Playing2",
     {Party::kG1, Party::kGirl1, Party::kGirl2, Party::kG1, Party::kGirl1, Party::kGirl2, Party::kG1, Party::kGirl1,
      Party::kGirl2, Party::kG1, Party::kGirl1, Party::kGirl2}},
    {"PillowMove3", "Playing3",
     {Party::kG1, Party::kGirl1, Party::kG1, Party::kGirl1, Party::kG1, Party::kGirl1, Party::kG1, Party::kGirl1}},
};

} // namespace

// The radio starts the bout's music and animations; then, one beat after another, each girl
// of the bout picks her pillow up and swings it back, and the bout's ending enables the
// next bout (or, after the third, the eating).
void GamePlaySceneParty::startBout(int r) {
    const Bout& bout = kBouts[r];
    backgroundMusic("sounds/waliking.mp3");
    secondHand->setVisible(false);
    rootTimeline->play(bout.roomAnimation, false);
    friendsTimeline->play(bout.friendsAnimation, false);
    radioBoutEnabled[size_t(r)] = false;

    std::vector<engine::ActionPtr> steps;
    for (int girl : bout.swings) {
        steps.push_back(engine::timed({{kBeat, [this, girl] { pickUpPillow(girl); }}}));
        steps.push_back(engine::timed({{kBeat, [this, girl] { swingPillowBack(girl); }}}));
    }
    const int last = bout.swings.back();
    switch (r) {
    case 0:
        // The last swing back waits half a second, and the fight calms down with it.
        steps.back() = engine::timed({{0.5f, [this, last] {
                                           swingPillowBack(last);
                                           allBreathe();
                                           backgroundMusic(kPartyMusic);
                                       }},
                                      {1.5f, [this] {
                                           secondHand->setVisible(true);
                                           radioBoutEnabled[1] = true;
                                       }}});
        break;
    case 1:
        steps.push_back(engine::timed({{kBeat, [this] {
                                            allBreathe();
                                            backgroundMusic(kPartyMusic);
                                        }},
                                       {1.5f, [this] {
                                            secondHand->setVisible(true);
                                            radioBoutEnabled[2] = true;
                                        }}}));
        break;
    default:
        steps.push_back(engine::timed({{3.0f, [this] {
                                            backgroundMusic(kPartyMusic);
                                            endSceneEffect->resetSystem();
                                        }},
                                       {2.0f, [this] {
                                            runAction(engine::repeatForever(engine::timed({
                                                {0.5f, [this] { girlTimelines[kG1]->play("Breath", false); }},
                                                {2.5f, [this] { girlTimelines[kG1]->play("MagicWorking", false); }},
                                                {4.0f, nullptr},
                                            })));
                                            rootTimeline->play("EatingBgComing", false);
                                        }},
                                       {1.3333f, [this] {
                                            eatingTimeline->play("eatitemAni0", true);
                                            pointHandAt(eatItems[0], secondHand);
                                            eatEnabled[0] = true;
                                        }}}));
        break;
    }
    runAction(engine::sequence(steps));
}

// The jump to frame 60 ends whatever the girl was playing, such as the looping Breath from
// allBreathe, before the pick-up starts.
void GamePlaySceneParty::pickUpPillow(int girl) {
    auto& timeline = girlTimelines[size_t(girl)];
    timeline->gotoFrameAndPause(60);
    timeline->play("PillowPicking", false);
}

// Expects pickUpPillow to have run for the same girl one step earlier. The sound belongs to this
// half only, so it is heard once per swing.
void GamePlaySceneParty::swingPillowBack(int girl) {
    girlTimelines[size_t(girl)]->play("PillowBack", false);
    playEffect("sounds/pillow-movement.mp3");
}

// Loops Breath on all four girls, also on one who sat the bout out. The loop lasts until the next
// pick-up parks that girl's timeline.
void GamePlaySceneParty::allBreathe() {
    for (auto& timeline : girlTimelines) timeline->play("Breath", true);
}

// Stops the running track before the new one starts, so the fight's music and the party music take
// each other's place.
void GamePlaySceneParty::backgroundMusic(const char* file) {
    stopbackGroundMusic();
    playbackGroundMusic(file);
}

// --- stage 5, eating -------------------------------------------------------------------

void GamePlaySceneParty::eat(int i) {
    static constexpr int kFrames[4] = {40, 190, 300, 420};
    static constexpr const char* kAnimations[4] = {"DrinkJucie", "eating1", "eating2", "eating3"};
    playEffect(kSelectionSound);
    eatingTimeline->gotoFrameAndPause(kFrames[i]);
    eatingTimeline->play(kAnimations[i], false);
    eatEnabled[size_t(i)] = false;
    secondHand->setVisible(false);
    // The second hand shows which dish comes next.
    auto nextDish = [this](int next, const char* chew) {
        playEffect(chew);
        eatingTimeline->play("eatitemAni" + std::to_string(next), true);
        pointHandAt(eatItems[size_t(next)], secondHand);
        eatEnabled[size_t(next)] = true;
    };
    switch (i) {
    case 0:
        runAction(engine::timed({{0.5f, [this] { playEffect("sounds/drinkjui.mp3", true); }},
                                 {2.0f, [this] { stopAllEffect(); }},
                                 {1.0f, [nextDish] { nextDish(1, "sounds/while-eating (1).mp3"); }}}));
        break;
    case 1:
        runAction(engine::timed({{0.5f, [this] { playEffect("sounds/eat2.mp3"); }},
                                 {1.5f, [nextDish] { nextDish(2, "sounds/while-eating (2).mp3"); }}}));
        break;
    case 2:
        runAction(engine::timed({{0.5f, [this] { playEffect("sounds/eat2.mp3"); }},
                                 {1.5f, [nextDish] { nextDish(3, "sounds/while-eating (1).mp3"); }}}));
        break;
    default:
        runAction(engine::timed({{0.5f, [this] { playEffect("sounds/eat2.mp3"); }},
                                 {1.5f, [this] {
                                      playEffect("sounds/while-eating (2).mp3");
                                      rootTimeline->play("EatingBgOut", false);
                                  }},
                                 {1.5f, [this] {
                                      secondHand->setPosition(kGiftHandAt);
                                      rootTimeline->play("girftBgComing1", false);
                                  }},
                                 {1.5f, [this] {
                                      playEffect("sounds/open-gift.mp3");
                                      secondHand->setVisible(true);
                                      giftEnabled[0][0] = true;
                                  }}}));
        break;
    }
}

// --- stage 6, gifts --------------------------------------------------------------------

void GamePlaySceneParty::openGift(int box, int i) {
    if (box == 0) playEffect(kSelectionSound);
    secondHand->setVisible(false);
    giftTimelines[size_t(box)]->play("Open" + std::to_string(i), false);
    giftEnabled[size_t(box)][size_t(i)] = false;
    // Gifts 0 to 2 enable their neighbour after 1 s, so i + 1 never goes past entry 3. Opening
    // gift 3 empties the box and takes one of the branches below.
    if (i < 3) {
        runAction(engine::timed({{1.0f, [this, box, i] {
                                      secondHand->setVisible(true);
                                      giftEnabled[size_t(box)][size_t(i + 1)] = true;
                                  }}}));
    } else if (box == 0) {
        // Box 0 is moved onto the sofa first, and the second box comes in at 5 s; its gift 0 can
        // be opened at 6.5 s.
        runAction(engine::timed({{1.0f, [this] { giftTimelines[0]->play("BagMoveOnSofa", false); }},
                                 {2.0f, [this] { endSceneEffect->resetSystem(); }},
                                 {2.0f, [this] { rootTimeline->play("girftBgComing2", false); }},
                                 {1.5f, [this] {
                                      playEffect("sounds/open-gift.mp3");
                                      secondHand->setVisible(true);
                                      giftEnabled[1][0] = true;
                                  }}}));
    } else {
        // After box 1 the closing popup slides in at 3 s. The slide takes 1 s, so its sound and
        // lipAni start just as it arrives, at 4 s.
        runAction(engine::timed({{1.0f, [this] { giftTimelines[1]->play("BagMoveOnSofa", false); }},
                                 {2.0f, [this] {
                                      popUp->runAction(engine::easeBackInOut(engine::moveTo(1.0f, kPopUpShown)));
                                  }},
                                 {1.0f, [this] {
                                      playEffect("sounds/partypopup.mp3");
                                      popupTimeline->play("lipAni", true);
                                  }},
                                 {6.0f, [this] {
                                      // The lips are stopped on a fixed frame before the popup
                                      // leaves. The last step waits out the 1 s slide, so the end
                                      // popup doesn't appear over the closing one.
                                      popupTimeline->gotoFrameAndPause(60);
                                      popUp->runAction(engine::easeBackInOut(engine::moveTo(1.0f, kPopUpGone)));
                                  }},
                                 {1.0f, [this] {
                                      finaleEffect()->resetSystem();
                                      completionendShow();
                                  }}}));
    }
}

// --- stage 7, the end ------------------------------------------------------------------

void GamePlaySceneParty::completionendShow() {
    endPopup->setVisible(true);
    homeButton->setVisible(false);
    cameraButton->setVisible(false);
    hideSoundBtn();
    endPopupTimeline->play("inComingGE", false);
    runAction(engine::timed({{0.6666f, [this] {
                                  playEffect("sounds/congratulation2.mp3");
                                  if (endHearts[0]) endHearts[0]->resetSystem();
                                  ExplosionParticalPlay();
                              }},
                             {0.15f, [this] {
                                  playEffect("sounds/game-completed.mp3");
                                  if (endHearts[1]) endHearts[1]->resetSystem();
                              }}}));
    // The camera pulses once the popup has arrived: the photo is what comes next.
    runAction(engine::timed({{endPopupTimeline->animationDuration("inComingGE"), [this] { pulseHint(endCapture); }}}));
}
