/*
 * Runs a cooking level as one chain of steps, from pouring oil to decorating the dish. buildScene
 * collects nodes and timelines and startScene arms the first step; after that the touch handlers
 * only test flags and pass control to the step's method. A tap method clears its own flag at once,
 * a drag clears its flag at the drop, and a timed list then sets the flag of the next step, until
 * the last decoration calls levelHandOver. Steps in the kitchen share rootTimeline, while washing,
 * cutting and decorating also have timelines of their own.
 */
#include "activities/party/GamePlaySceneFoodMaking.h"

#include <string>

#include "activities/PrincessLook.h"
#include "engine/action.h"
#include "engine/particles.h"
#include "engine/scenefile/scenefile.h"
#include "engine/timeline.h"

namespace {

using engine::Node;
using engine::Vec2;

// The main file goes to the base constructor and supplies rootNode; the other four are attached to
// nodes found under it, each with its own timeline.
constexpr const char* kMainFile = "FootMaking.csb";
constexpr const char* kGirlFile = "HairStyleGirl.csb";
constexpr const char* kWashingFile = "FoodMeatWashing.csb";
constexpr const char* kCuttingFile = "FoodCuttingVeg.csb";
constexpr const char* kDecoFile = "FoodMakingDeco.csb";

// Sounds used by more than one step; a sound that is heard in a single place is written out where
// it is played.
constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kSlideIn = "sounds/drag-in-post-box.mp3";
constexpr const char* kKnifeReady = "sounds/cuting-with-knife.mp3";
constexpr const char* kKnifeCut = "sounds/knife-cut.mp3";
constexpr const char* kPieceDrop = "sounds/drag-pieces-of-veg.mp3";

// The scene-timeline frame each meat cut shows when the knife is tapped, and the cutting
// timeline's frame of each vegetable cut.
constexpr int kMeatCutFrame[GamePlaySceneFoodMaking::kMeatCuts] = {360, 470, 580};
// Frames lie 110 apart within one vegetable (30, 140, 250) and 180 apart where the next begins
// (250 to 430, 650 to 830), which matches the split at cuts 2 and 5 in cutVegetable.
constexpr int kVegCutFrame[GamePlaySceneFoodMaking::kVegetableCuts] = {30, 140, 250, 430, 540, 650, 830};

// Appends the plain number, so numbered("KniefAni", 1) gives "KniefAni1". Node and animation names
// are both built this way, so an array index has to stay equal to the number in the scene file.
std::string numbered(const char* prefix, int i) { return prefix + std::to_string(i); }

// A bounding box is expressed in the parent's coordinates, so the two nodes must have the same
// parent for the answer to mean anything. The callers keep to this: nuggets and pan are looked up
// under rootNode, items and shadows under decoBg. A null node counts as no overlap.
bool overlaps(Node* a, Node* b) { return a && b && a->boundingBox().intersects(b->boundingBox()); }

} // namespace

GamePlaySceneFoodMaking::GamePlaySceneFoodMaking() : ActivityScene(9, "GamePlaySceneFoodMaking", kMainFile) {}

// --- building --------------------------------------------------------------------------

void GamePlaySceneFoodMaking::buildScene() {
    using engine::childOrReport;

    girl = childOrReport(rootNode, "Girl", kMainFile);
    girlTimeline = engine::runHeldTimeline(girl, kGirlFile);
    princess::dressPrincess(girl);
    for (int i = 0; i < 3; ++i) tools[size_t(i)] = childOrReport(rootNode, numbered("item", i), kMainFile);

    washingBg = childOrReport(rootNode, "WashingBg", kMainFile);
    washingTimeline = engine::runHeldTimeline(washingBg, kWashingFile);
    // The button is looked up under the panel, not under rootNode, so its box is in the panel's
    // coordinates; touched() converts the point before it compares.
    tapButton = childOrReport(washingBg, "Nulbtn", kWashingFile);

    meatKnife = childOrReport(rootNode, "Knief", kMainFile);
    pan = childOrReport(rootNode, "pan", kMainFile);
    for (int i = 0; i < kNuggets; ++i) nuggets[size_t(i)] = childOrReport(rootNode, numbered("nugt", i), kMainFile);
    // Nuggets 1 and 2 are held at frames of the same kind as nugget 0's: each nugget at rest
    // on the plate, the ones before it already in the pan (frame 0 would take the oil, the
    // chicken and the nuggets back to the start of the level).
    nuggetFrame = {950, 988, 1026};
    // Rest positions in the nuggets' parent's coordinates, 84 apart in x. releaseNugget sends a
    // missed nugget back here, so they have to agree with where the held frames above show each
    // nugget.
    nuggetHome = {Vec2{556, 195}, Vec2{640, 195}, Vec2{724, 195}};

    cuttingVegBg = childOrReport(rootNode, "CuttingVegBg", kMainFile);
    cuttingTimeline = engine::runHeldTimeline(cuttingVegBg, kCuttingFile);
    vegKnife = childOrReport(cuttingVegBg, "Knief", kCuttingFile);

    decoBg = childOrReport(rootNode, "DecoBg", kMainFile);
    decoTimeline = engine::runHeldTimeline(decoBg, kDecoFile);
    for (int i = 0; i < kDecorations; ++i) {
        shadows[size_t(i)] = childOrReport(decoBg, numbered("shadow", i), kDecoFile);
        decoItems[size_t(i)] = childOrReport(decoBg, numbered("item", i), kDecoFile);
    }
    // Likewise decorations 1 and 2: frame 0 would take the items off the screen and the
    // ones already placed off the dish.
    decoFrame = {240, 266, 292, 320};
    // Rest positions in the panel's coordinates, 100 apart from top to bottom; releaseDeco sends
    // item i back to entry i.
    decoHome = {Vec2{50, 470}, Vec2{50, 370}, Vec2{50, 270}, Vec2{50, 170}};
}

// Two independent lists start here: one arms the oil bottle after 3 s, the other keeps the girl
// moving for as long as the scene runs its actions.
void GamePlaySceneFoodMaking::startScene() {
    playEffect("sounds/foodmakingstart.mp3");
    runAction(engine::timed({{3.0f, [this] {
                                  playEffect("sounds/add-oilstr.mp3");
                                  rootTimeline->play("OilBottleAni", true);
                                  toolEnabled[kOilBottle] = true;
                              }}}));
    // Delays count from the entry before, so one round is 0.5 + 2.5 + 4.0 = 7 s. The last entry
    // has no callback; it only leaves time for the second animation before the round starts again.
    runAction(engine::repeatForever(engine::timed({{0.5f, [this] { girlTimeline->play("Breath", false); }},
                                                   {2.5f, [this] { girlTimeline->play("MagicWorking", false); }},
                                                   {4.0f, nullptr}})));
}

// --- touches ---------------------------------------------------------------------------
// The guard, home and next have run in the skeleton. A nugget or a decoration claims the
// touch at once; every other test falls through to the next one, and the touch is kept.

std::vector<ActivityScene::StageControl> GamePlaySceneFoodMaking::stageControls() {
    // Pairs each tool with whether it can be used at this moment. The knives stand for several
    // flags, one per cut, so they count as active while one of those is set.
    std::vector<StageControl> c;
    for (size_t i = 0; i < 3; ++i) c.push_back({tools[i], toolEnabled[i]});
    c.push_back({tapButton, tapButtonEnabled});
    c.push_back({meatKnife, std::any_of(meatCutEnabled.begin(), meatCutEnabled.end(), [](bool on) { return on; })});
    // Those in the pan are food, no longer tools.
    for (size_t i = size_t(nuggetsInPan); i < size_t(kNuggets); ++i)
        c.push_back({nuggets[i], nuggetPickable[i] || nuggetDragging[i]});
    c.push_back({vegKnife, std::any_of(vegCutEnabled.begin(), vegCutEnabled.end(), [](bool on) { return on; })});
    for (size_t i = 0; i < size_t(kDecorations); ++i) c.push_back({decoItems[i], decoPickable[i] || decoDragging[i]});
    return c;
}

// Flags decide what a touch may do; the position is tested only for steps that are armed. The tap
// methods arm their successor from a timed list and never directly, so one touch cannot run two
// steps in a row.
bool GamePlaySceneFoodMaking::touchBegan(engine::Touch&, Vec2 p) {
    tinyExplosion->setPosition(p);
    tinyExplosion->resetSystem();

    for (int i = 0; i < 3; ++i)
        if (toolEnabled[size_t(i)] && touched(tools[size_t(i)], p)) tapTool(i);
    if (tapButtonEnabled && touched(tapButton, p)) washMeat();
    // One index serves cuts and nuggets alike, which works because kMeatCuts and kNuggets are both
    // 3. Changing one of them means splitting this loop.
    for (int i = 0; i < 3; ++i) {
        if (meatCutEnabled[size_t(i)] && touched(meatKnife, p)) {
            cutMeat(i);
            break;
        }
        if (nuggetPickable[size_t(i)] && touched(nuggets[size_t(i)], p)) return pickUpNugget(i);
    }
    for (int i = 0; i < kVegetableCuts; ++i)
        if (vegCutEnabled[size_t(i)] && touched(vegKnife, p)) {
            cutVegetable(i);
            break;
        }
    for (int i = 0; i < kDecorations; ++i)
        if (decoPickable[size_t(i)] && touched(decoItems[size_t(i)], p)) return pickUpDeco(i);
    return true;
}

// Only one nugget or decoration can be in a drag at a time, since the next becomes pickable only
// after the one before it has been dropped; the loops merely find it.
void GamePlaySceneFoodMaking::touchMoved(engine::Touch&, Vec2 p) {
    tinyExplosion->setPosition(p);
    for (int i = 0; i < kNuggets; ++i)
        if (nuggetDragging[size_t(i)]) moveNugget(i, p);
    for (int i = 0; i < kDecorations; ++i)
        if (decoDragging[size_t(i)]) moveDeco(i, p);
}

// A drop clears the dragging flag while the finger is still down, so the release methods run only
// for something let go before it reached its target.
void GamePlaySceneFoodMaking::touchEnded(engine::Touch&, Vec2) {
    tinyExplosion->stopSystem();
    for (int i = 0; i < kNuggets; ++i)
        if (nuggetDragging[size_t(i)]) releaseNugget(i);
    for (int i = 0; i < kDecorations; ++i)
        if (decoDragging[size_t(i)]) releaseDeco(i);
}

// A control reacts only where it is shown: hidden ones (or ones under a hidden panel) never,
// and the point is taken into the control's own parent, so a panel on its way in or out is
// hit where it is drawn.
bool GamePlaySceneFoodMaking::touched(Node* node, Vec2 p) const {
    return node && node->isShown() && node->boundingBox().contains(inParentOf(node, p));
}

// Goes from the layer to world coordinates and from there into the parent's. The result can be
// compared with the node's bounding box or given to setPosition; a node without a parent gets the
// point unchanged.
Vec2 GamePlaySceneFoodMaking::inParentOf(Node* node, Vec2 p) const {
    Node* parent = node->parent();
    return parent ? parent->convertToNodeSpace(convertToWorldSpace(p)) : p;
}

// --- stage 1, oil, and stage 5, frying -------------------------------------------------

void GamePlaySceneFoodMaking::tapTool(int tool) {
    // The caller has already checked toolEnabled, and the tool numbers are the enum values, so
    // just one of the three branches runs.
    playEffect(kSelection);
    if (tool == kOilBottle) pourOil();
    if (tool == kNuggetPlate) turnPlate();
    if (tool == kSpoon) fry();
}

// Leaves the hint loop by jumping to a fixed frame, then plays the pouring. The flag is cleared in
// the same call, so a second tap cannot start a second list beside the first.
void GamePlaySceneFoodMaking::pourOil() {
    rootTimeline->gotoFrameAndPause(40);
    rootTimeline->play("OilDropInPan", false);
    toolEnabled[kOilBottle] = false;
    // The delays add up: sound at 0.5 s, silence at 4.5 s, the washing panel at 6.5 s, and the tap
    // enabled at 7.83 s. The pouring sound loops, so without the stopAllEffect entry it would run
    // on into the next step.
    runAction(engine::timed({{0.5f, [this] { playEffect("sounds/drop-liquid-from-jug.mp3", true); }},
                             {4.0f, [this] { stopAllEffect(); }},
                             {2.0f, [this] {
                                  rootTimeline->play("WashingBgCome", false);
                                  playEffect(kSlideIn);
                              }},
                             {1.3333f, [this] {
                                  playEffect("sounds/wash-chickenstr.mp3");
                                  handPointer->setVisible(true);
                                  tapButtonEnabled = true;
                              }}}));
}

// The plate's turn and the scene's list run side by side. The plate needs 3 + 1 = 4 s to tilt and
// lie flat, while the spoon slides in at 1.5 s and can be tapped from 3 s on.
void GamePlaySceneFoodMaking::turnPlate() {
    handPointer->setVisible(false);
    // Poured, the plate goes back down onto the table rather than hanging tilted in the air
    // while the nuggets fry.
    tools[kNuggetPlate]->runAction(
        engine::sequence({engine::rotateBy(3.0f, kPlateTurn), engine::rotateBy(kPlateBack, -kPlateTurn)}));
    // Cleared at once because rotateBy is relative: a second tap during the turn would add another
    // 61 degrees on top of the first.
    toolEnabled[kNuggetPlate] = false;
    runAction(engine::timed({{1.5f, [this] {
                                  rootTimeline->play("SpoonComing", false);
                                  playEffect(kSlideIn);
                              }},
                             {1.5f, [this] {
                                  playEffect("sounds/mixingstr.mp3");
                                  rootTimeline->play("SpoonAni", true);
                                  toolEnabled[kSpoon] = true;
                              }}}));
}

void GamePlaySceneFoodMaking::fry() {
    rootTimeline->gotoFrameAndPause(1080);
    rootTimeline->play("SpoonWorking", false);
    toolEnabled[kSpoon] = false;
    runAction(engine::timed({{0.5f, [this] { playEffect("sounds/fry-sound.mp3", true); }},
                             {4.0f, [this] { stopAllEffect(); }},
                             {3.0f, [this] {
                                  tools[kNuggetPlate]->setVisible(false);
                                  rootTimeline->play("RemoveNugtItem", false);
                                  playEffect(kSlideIn);
                              }},
                             {1.3333f, [this] { endSceneEffect->resetSystem(); }},
                             {2.0f, [this] {
                                  playEffect(kKnifeReady);
                                  // From here the hints and cuts run on cuttingTimeline;
                                  // rootTimeline is not used again until the cutting panel is
                                  // taken away.
                                  cuttingTimeline->play("KniefAni0", true);
                                  vegCutEnabled[0] = true;
                              }}}));
}

// --- stage 2, washing --------------------------------------------------------------------

void GamePlaySceneFoodMaking::washMeat() {
    // The hand is hidden before it is moved to kHandAside, where it stays until the nugget stage
    // shows it again.
    handPointer->setVisible(false);
    handPointer->setPosition(kHandAside);
    washingTimeline->play("MeatWash", false);
    tapButtonEnabled = false;
    // The washing itself plays on the panel's timeline, but moving the panel out belongs to
    // rootTimeline. The first meat cut is armed at 0.5 + 4 + 2 + 1.33 = 7.83 s, after the panel
    // has been sent off.
    runAction(engine::timed({{0.5f, [this] { playEffect("sounds/shower33.mp3", true); }},
                             {4.0f, [this] { stopAllEffect(); }},
                             {2.0f, [this] {
                                  rootTimeline->play("WashingBgOut", false);
                                  playEffect(kSlideIn);
                              }},
                             {1.3333f, [this] {
                                  playEffect(kKnifeReady);
                                  rootTimeline->play("KniefAni0", true);
                                  meatCutEnabled[0] = true;
                              }}}));
}

// --- stage 3 and stage 6, the cuts ---------------------------------------------------------
// Every cut shows its frame, plays its knife animation and starts the cutting sound; a cut
// that is not the end of a piece lights the knife for the next one 2.5 s after the tap.

void GamePlaySceneFoodMaking::cutMeat(int i) {
    // For cut 1 this holds frame 470, plays "KniefWork1" and clears flag 1; 2.5 s later
    // "KniefAni2" loops and flag 2 is set.
    playEffect(kSelection);
    rootTimeline->gotoFrameAndPause(kMeatCutFrame[i]);
    rootTimeline->play(numbered("KniefWork", i), false);
    meatCutEnabled[size_t(i)] = false;
    // Keeps i + 1 inside the arrays: cuts 0 and 1 arm their successor here, while cut 2 has none
    // and goes on to the nuggets below.
    if (i < kMeatCuts - 1) {
        runAction(engine::timed({{0.5f, [this] { playEffect(kKnifeCut, true); }},
                                 {1.0f, [this] { stopAllEffect(); }},
                                 {1.0f, [this, i] {
                                      rootTimeline->play(numbered("KniefAni", i + 1), true);
                                      meatCutEnabled[size_t(i + 1)] = true;
                                  }}}));
        return;
    }
    // After the last cut the sound stops at 1.5 s, the meat leaves at 3.5 s, the nuggets come at 5
    // s, and nugget 0 can be picked up at 6 s.
    runAction(engine::timed({{0.5f, [this] { playEffect(kKnifeCut, true); }},
                             {1.0f, [this] {
                                  stopAllEffect();
                                  endSceneEffect->resetSystem();
                              }},
                             {2.0f, [this] { rootTimeline->play("MeatRemove", false); }},
                             {1.5f, [this] {
                                  playEffect(kSlideIn);
                                  rootTimeline->play("NugtsComing", false);
                              }},
                             {1.0f, [this] {
                                  rootTimeline->play("NugtAni0", true);
                                  nuggetPickable[0] = true;
                              }}}));
}

// Seven cuts in three groups: 0 to 2 the carrot, 3 to 5 the cucumber, and 6 alone. The branch
// chosen decides how long the next knife waits: 2.5 s within a vegetable and 6 s after its end;
// cut 6 leads to the decorations.
void GamePlaySceneFoodMaking::cutVegetable(int i) {
    playEffect(kSelection);
    cuttingTimeline->gotoFrameAndPause(kVegCutFrame[i]);
    cuttingTimeline->play(numbered("KniefWork", i), false);
    vegCutEnabled[size_t(i)] = false;
    if (i == 2 || i == 5) {
        // The end of the carrot, then of the cucumber: its pieces go to the bowl.
        const char* remove = i == 2 ? "RemoveCarat" : "RemoveCocumber";
        // The callbacks run long after this method has returned, so they capture by value. That is
        // enough for remove too, because it points to a string literal, which lives as long as the
        // program.
        runAction(engine::timed({{0.5f, [this] { playEffect(kKnifeCut, true); }},
                                 {1.0f, [this] {
                                      stopAllEffect();
                                      endSceneEffect->resetSystem();
                                  }},
                                 {2.0f, [this, remove] {
                                      playEffect(kSlideIn);
                                      cuttingTimeline->play(remove, false);
                                  }},
                                 {2.5f, [this, i] {
                                      cuttingTimeline->play(numbered("KniefAni", i + 1), true);
                                      vegCutEnabled[size_t(i + 1)] = true;
                                  }}}));
    } else if (i == kVegetableCuts - 1) {
        // Cut 6 must not reach the other branches, which would write vegCutEnabled[7], past the
        // end. It sends the cutting panel off through rootTimeline at 3.5 s, brings the items in
        // at 5 s and arms decoration 0 at 6.5 s.
        runAction(engine::timed({{0.5f, [this] { playEffect(kKnifeCut, true); }},
                                 {1.0f, [this] {
                                      stopAllEffect();
                                      endSceneEffect->resetSystem();
                                  }},
                                 {2.0f, [this] {
                                      playEffect(kSlideIn);
                                      rootTimeline->play("RemoveCuttingBg", false);
                                  }},
                                 {1.5f, [this] { decoTimeline->play("itemComing", false); }},
                                 {1.5f, [this] {
                                      playEffect("sounds/salad-plate-decorate.mp3");
                                      decoTimeline->play("itemAni0", true);
                                      decoPickable[0] = true;
                                  }}}));
    } else {
        runAction(engine::timed({{0.5f, [this] { playEffect(kKnifeCut, true); }},
                                 {1.0f, [this] { stopAllEffect(); }},
                                 {1.0f, [this, i] {
                                      cuttingTimeline->play(numbered("KniefAni", i + 1), true);
                                      vegCutEnabled[size_t(i + 1)] = true;
                                  }}}));
    }
}

// --- stage 4, nuggets ----------------------------------------------------------------------

bool GamePlaySceneFoodMaking::pickUpNugget(int i) {
    playEffect(kSelection);
    // Ends the hint loop and holds the frame for this nugget. nuggetPickable stays set during the
    // drag; only a drop clears it, and releaseNugget relies on that to offer the nugget again.
    rootTimeline->gotoFrameAndPause(nuggetFrame[size_t(i)]);
    // The hand is not positioned here: it appears at kHandAside, where washMeat put it.
    handPointer->setVisible(true);
    nuggets[size_t(i)]->stopAllActions();  // a glide home still under way
    nuggetDragging[size_t(i)] = true;
    return true;
}

// Follows the finger until the nugget's box meets the pan's, and the drop happens right then,
// without waiting for the finger to lift.
void GamePlaySceneFoodMaking::moveNugget(int i, Vec2 p) {
    Node* nugget = nuggets[size_t(i)];
    nugget->setPosition(inParentOf(nugget, p));
    if (!overlaps(nugget, pan)) return;
    handPointer->setVisible(false);
    nuggetPickable[size_t(i)] = false;
    // Ends the drag while the touch goes on. Otherwise the next move would start a second drop,
    // and lifting the finger would send the nugget home.
    nuggetDragging[size_t(i)] = false;
    // Nuggets go in strictly in order, so i + 1 is the count. After nugget 0 it is 1, and
    // stageControls begins its list at nugget 1.
    nuggetsInPan = i + 1;
    rootTimeline->play(numbered("NugtsDrop", i), false);
    playEffect(kPieceDrop);
    // Nuggets 0 and 1 arm the next one after 1 s; nugget 2 has no successor, so the hand is turned
    // and moved to the plate and the plate becomes the next tool.
    runAction(engine::timed({{1.0f, [this, i] {
                                  if (i < kNuggets - 1) {
                                      rootTimeline->play(numbered("NugtAni", i + 1), true);
                                      nuggetPickable[size_t(i + 1)] = true;
                                      return;
                                  }
                                  handPointer->setRotation(kHandAtPlateRotation);
                                  handPointer->setPosition(kHandAtPlate);
                                  handPointer->setVisible(true);
                                  toolEnabled[kNuggetPlate] = true;
                              }}}));
}

void GamePlaySceneFoodMaking::releaseNugget(int i) {
    nuggetDragging[size_t(i)] = false;
    handPointer->setVisible(false);
    releasedNugget = i;
    // The condition holds only while the nugget is still due and not in the hand. It is a callback
    // because both flags may have changed by the time it is asked, for instance when the nugget
    // was caught again on its way home.
    releaseToRest(nuggets[size_t(i)], nuggetHome[size_t(i)], rootTimeline, numbered("NugtAni", releasedNugget),
                  [this, i] { return nuggetPickable[size_t(i)] && !nuggetDragging[size_t(i)]; });
}

// --- stage 7, decorating -------------------------------------------------------------------

bool GamePlaySceneFoodMaking::pickUpDeco(int i) {
    // Holds this item's frame on the panel's own timeline, then shows the shadow with the same
    // index, which is the one place moveDeco accepts.
    decoTimeline->gotoFrameAndPause(decoFrame[size_t(i)]);
    shadows[size_t(i)]->setVisible(true);
    decoItems[size_t(i)]->stopAllActions();
    decoDragging[size_t(i)] = true;
    pointHandAt(shadows[size_t(i)]);
    return true;
}

// The item and its shadow are both children of the panel, so once the finger's point has been
// converted their boxes can be compared directly.
void GamePlaySceneFoodMaking::moveDeco(int i, Vec2 p) {
    Node* item = decoItems[size_t(i)];
    item->setPosition(inParentOf(item, p));
    // Only the item's own shadow counts.
    if (!overlaps(item, shadows[size_t(i)])) return;
    shadows[size_t(i)]->setVisible(false);
    handPointer->setVisible(false);
    item->setVisible(false);
    // Both flags go off at the drop: pickable so the item cannot be taken again, dragging so that
    // the rest of this touch neither drops nor releases it.
    decoPickable[size_t(i)] = false;
    decoDragging[size_t(i)] = false;
    decoTimeline->play(numbered("itemDrop", i), false);
    playEffect(kPieceDrop);
    if (i < kDecorations - 1) {
        // The index is captured by value for the callback; for item 0 it loops "itemAni1" and
        // makes item 1 pickable after 1 s.
        runAction(engine::timed({{1.0f, [this, i] {
                                      decoTimeline->play(numbered("itemAni", i + 1), true);
                                      decoPickable[size_t(i + 1)] = true;
                                  }}}));
        return;
    }
    // End of the chain: the closing effect starts 2 s after the last drop and levelHandOver
    // follows at 4 s. No flag is set here, so no further step is waiting.
    runAction(engine::timed({{2.0f, [this] { endSceneEffect->resetSystem(); }}, {2.0f, [this] { levelHandOver(); }}}));
}

// Undoes what pickUpDeco showed, the shadow and the hand, then sends the item home. decoPickable
// is left set, so the same item can be tried again.
void GamePlaySceneFoodMaking::releaseDeco(int i) {
    decoDragging[size_t(i)] = false;
    shadows[size_t(i)]->setVisible(false);
    handPointer->setVisible(false);
    releasedDeco = i;
    releaseToRest(decoItems[size_t(i)], decoHome[size_t(i)], decoTimeline, numbered("itemAni", releasedDeco),
                  [this, i] { return decoPickable[size_t(i)] && !decoDragging[size_t(i)]; });
}
