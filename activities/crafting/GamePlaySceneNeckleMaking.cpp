/*
 * Runs a necklace level as a chain of stages that flags open and close: a tap or a drop clears its
 * own flag, plays a clip on the scene timeline, and a timed action later sets the flag of the next
 * stage. Decorating comes first, in two rounds split by a tick and a tap on the stone, with the
 * item grid of the base class doing the picking and this code reacting to picked and landed items.
 * Packing follows, where one piece at a time can be dragged and a drop opens the next. The waits
 * inside a timed list add up, one step after another.
 */
#include "activities/crafting/GamePlaySceneNeckleMaking.h"

#include "activities/PrincessLook.h"
#include "engine/action.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "engine/timeline.h"

namespace {

using engine::Node;
using engine::Vec2;

constexpr const char* kMainFile = "NeckleMaking.csb";
constexpr const char* kGirlFile = "HairStyleGirl.csb";
constexpr int kLevel = 8;
// Two pages of three slots give a category room for six pictures.
constexpr int kPages = 2;
constexpr int kSlots = 3;
// The first category of the stone; its picture is mirrored on the small stone too.
constexpr int kStoneCategory = 4;
// Centres of the three slots of a page, in the grid's own space.
constexpr Vec2 kSlotPositions[kSlots] = {{64, 325}, {64, 230}, {64, 110}};
// Frames the scene timeline shows when a tick is pressed, before the buttons go.
constexpr int kPhase0TickFrame = 60;
constexpr int kPhase1TickFrame = 280;

// The point has to be in the space of the node's parent, because that is where the bounding box is
// given. Nodes directly under the root can take the touch point as it comes.
bool hit(Node* node, Vec2 p) { return node->isShown() && node->boundingBox().contains(p); }

} // namespace

GamePlaySceneNeckleMaking::GamePlaySceneNeckleMaking()
    : ActivityScene(kLevel, "GamePlaySceneNeckleMaking", kMainFile) {}

// --- building ------------------------------------------------------------------------------

void GamePlaySceneNeckleMaking::buildScene() {
    using engine::childOrReport;
    // The cast gives null for a node that is not a Sprite, so the names passed in must belong to
    // sprites in the scene file.
    auto sprite = [](Node* parent, const std::string& name) {
        return dynamic_cast<engine::Sprite*>(childOrReport(parent, name, kMainFile));
    };

    girlNode = childOrReport(rootNode, "Girl", kMainFile);
    girlTimeline = engine::runHeldTimeline(girlNode, kGirlFile);
    princess::dressPrincess(girlNode);

    necklace = sprite(rootNode, "Neckle");
    // These are children of the necklace, so the necklace has to be looked up first.
    for (int i = 0; i < 3; ++i) stoneItems[size_t(i)] = sprite(necklace, "stoneitem" + std::to_string(i));
    zoomStone = sprite(rootNode, "Zoomstone");

    // Piece i belongs to outline i, and the same index runs through the enabled and dragging
    // flags, the rest points, the grab frames and the clip names.
    for (int i = 0; i < kPieces; ++i) {
        boxItems[size_t(i)] = childOrReport(rootNode, "item" + std::to_string(i), kMainFile);
        shadows[size_t(i)] = childOrReport(rootNode, "Shadow" + std::to_string(i), kMainFile);
    }
    boxItemEnabled.fill(false);
    boxItemDragging.fill(false);
    lastReleased = 0;
    stoneZoomEnabled = necklaceEnabled = tickEnabled = false;
    tickButton = childOrReport(rootNode, "tickbtn1", kMainFile);
    // The phase is -1 until startScene offers the first buttons. tapTick takes everything but 0
    // for the second phase, so the tick must stay disabled until the phase is set.
    decoPhase = -1;

    for (int j = 0; j < kCategories; ++j)
        categoryButtons[size_t(j)] = childOrReport(rootNode, "btn" + std::to_string(j), kMainFile);
    categoryEnabled.fill(false);
    cameraEnabled = false;
    grid = childOrReport(rootNode, "grid", kMainFile);
    gridNextArrow = childOrReport(grid, "gridbtn1", kMainFile);
    gridPrevArrow = childOrReport(grid, "gridbtn2", kMainFile);

    // The position in this list is the category number, and itemPicked relies on it: 0 is the
    // necklace itself, 1 to 3 hang on it, and 4 to 6 are the zoomed stone and its parts.
    standItems = {necklace,  sprite(necklace, "item2"),  sprite(necklace, "item3"), sprite(necklace, "item4"),
                  zoomStone, sprite(zoomStone, "item6"), sprite(zoomStone, "item7")};

    categoryCount = kCategories;
    pageCount = kPages;
    itemsPerPage = kSlots;
    currentCategory = currentPage = 0;
    // Folder numbers start at one: category 4, the stone, reads from "NeckleMaking/Appleditem5/".
    for (int j = 0; j < kCategories; ++j)
        itemFolders[size_t(j)] = "NeckleMaking/Appleditem" + std::to_string(j + 1) + "/";
    buildGrid({.categoryButtons = categoryButtons,
               .categoryEnabled = categoryEnabled,
               .nextArrow = gridNextArrow,
               .prevArrow = gridPrevArrow,
               .folders = itemFolders,
               .targets = standItems,
               .slots = kSlotPositions,
               .categorySound = "sounds/DressUpselection.mp3",
               .itemSounds = "sounds/DressUp/"});
}

// Gives two effects of the base class the names used here. It has to run before the first item
// lands, since itemLanded uses the sparkle without a check.
void GamePlaySceneNeckleMaking::loadSceneControls() {
    moveTrailEffect = moveParticle;
    applySparkleEffect = dressSparkle;
}

void GamePlaySceneNeckleMaking::startScene() {
    using namespace engine;
    playEffect("sounds/NeckleMakingstart.mp3", false);
    runAction(timed({{3.0f, [this] {
                          rootTimeline->play("ButtonAni", true);
                          // Stops short of the stone, so categories 0 to 3 open now and 4 to 6
                          // wait for tapStone.
                          for (int j = 0; j < kStoneCategory; ++j) categoryEnabled[size_t(j)] = true;
                          decoPhase = 0;
                          cameraEnabled = true;
                          cameraButton->setVisible(true);
                          tickButton->setVisible(true);
                          tickEnabled = true;
                      }}}));
    // One round lasts 0.5 + 2.5 + 4.0 = 7 seconds; the step without a function only adds the wait
    // before the next breath.
    runAction(repeatForever(timed({
        {0.5f, [this] { girlTimeline->play("Breath", false); }},
        {2.5f, [this] { girlTimeline->play("MagicWorking", false); }},
        {4.0f, nullptr},
    })));
}

// Lists the buttons before the base class handles the tap, while they still stand as the timeline
// left them; photoControls then just returns that list. The scale is tested as well, because a
// button shrunk to zero width can still count as shown.
void GamePlaySceneNeckleMaking::forwardButtonTapped() {
    photoButtons.clear();
    for (Node* button : categoryButtons)
        if (button->isShown() && button->scaleX() != 0) photoButtons.push_back(button);
    ActivityScene::forwardButtonTapped();
}

std::vector<engine::Node*> GamePlaySceneNeckleMaking::photoControls() { return photoButtons; }

// --- touches ---------------------------------------------------------------------------------

// The button bar has been tested by the skeleton. Every target below must be shown to be
// hit: a button taken off by the timeline, or anything inside the closed grid, is not
// there for the finger.
std::vector<ActivityScene::StageControl> GamePlaySceneNeckleMaking::stageControls() {
    // With two pieces packed, only pieces 2 and 3 are listed.
    std::vector<StageControl> c;
    // The pieces in the box are packed, no longer tools.
    for (size_t i = size_t(piecesPacked); i < size_t(kPieces); ++i)
        c.push_back({boxItems[i], boxItemEnabled[i] || boxItemDragging[i]});
    c.push_back({tickButton, tickEnabled});
    return c;
}

// The stone and tick tests do not end the search, but one touch cannot run both: tapStone enables
// the tick only after its zoom. A touch taken by the grid returns false before the necklace and
// the pieces are tried.
bool GamePlaySceneNeckleMaking::touchBegan(engine::Touch&, Vec2 p) {
    tinyExplosion->setPosition(p);
    tinyExplosion->resetSystem();

    if (stoneZoomEnabled && stoneItems[0]->isShown() &&
        stoneItems[0]->boundingBox().contains(necklace->convertToNodeSpace(p)))
        tapStone();
    if (tickEnabled && hit(tickButton, p)) tapTick();
    if (gridTouch(p)) return false;
    if (necklaceEnabled && hit(necklace, p)) tapNecklace();
    // At most one piece is taken per touch, and dropPiece opens them one by one, so two are not
    // carried together.
    for (int i = 0; i < kPieces; ++i) {
        if (!boxItemEnabled[size_t(i)] || !hit(boxItems[size_t(i)], p)) continue;
        grabPiece(i);
        return true;
    }
    return true;
}

void GamePlaySceneNeckleMaking::touchMoved(engine::Touch&, Vec2 p) {
    tinyExplosion->setPosition(p);
    for (int i = 0; i < kPieces; ++i) {
        if (!boxItemDragging[size_t(i)]) continue;
        boxItems[size_t(i)]->setPosition(p);
        // The first overlap of the two boxes counts as a drop, without waiting for the finger to
        // lift. dropPiece clears the dragging flag, so further moves of that finger leave the
        // piece alone.
        if (boxItems[size_t(i)]->boundingBox().intersects(shadows[size_t(i)]->boundingBox())) dropPiece(i);
    }
}

void GamePlaySceneNeckleMaking::touchEnded(engine::Touch&, Vec2) {
    tinyExplosion->stopSystem();
    for (int i = 0; i < kPieces; ++i)
        if (boxItemDragging[size_t(i)]) releasePiece(i);
}

// --- decorating --------------------------------------------------------------------------------

// The small stone on the necklace mirrors the zoomed stone and its two parts at once.
void GamePlaySceneNeckleMaking::itemPicked(int category, int, const std::string& picture) {
    // Category 4 goes to stone item 0, 5 to 1 and 6 to 2; lower categories have no small copy.
    if (category >= kStoneCategory) stoneItems[size_t(category - kStoneCategory)]->setPicture(picture);
}

// A landed item sparkles: over the necklace for a new chain, over the zoomed stone for a
// new stone, and for the other categories wherever the sparkle was last put.
void GamePlaySceneNeckleMaking::itemLanded(int category) {
    playEffect("sounds/decoration-apply.mp3", false);
    if (category == 0) applySparkleEffect->setPosition(necklace->position());
    if (category == kStoneCategory) applySparkleEffect->setPosition(zoomStone->position());
    applySparkleEffect->resetSystem();
    // Each landing gets its full second: a later one takes the sparkle over.
    applySparkleEffect->stopAllActions();
    engine::ParticleSystem* sparkle = applySparkleEffect;
    applySparkleEffect->runAction(engine::timed({{1.0f, [sparkle] { sparkle->stopSystem(); }}}));
}

// Opens the second round once the zoom has had its 2.3333 seconds. The phase changes in the same
// step that enables the tick; otherwise a tick could run the first round's ending again.
void GamePlaySceneNeckleMaking::tapStone() {
    stoneZoomEnabled = false;
    handPointer->setVisible(false);
    rootTimeline->play("StoneBgZoom", false);
    runAction(engine::timed({{2.3333f, [this] {
                                  rootTimeline->play("ButtonAni1", true);
                                  for (int j = kStoneCategory; j < kCategories; ++j) categoryEnabled[size_t(j)] = true;
                                  tickButton->setVisible(true);
                                  tickEnabled = true;
                                  decoPhase = 1;
                              }}}));
}

// The category flags stay as they are: the buttons the timeline takes off cannot be hit.
void GamePlaySceneNeckleMaking::tapTick() {
    tickEnabled = false;
    playEffect("sounds/selection.mp3", false);
    if (decoPhase == 0) {
        // The button clip loops, so the timeline is parked on a fixed frame before the closing
        // clip is played.
        rootTimeline->gotoFrameAndPause(kPhase0TickFrame);
        rootTimeline->play("ButtonOut", false);
        gridFunOut();
        // The stone can be tapped 1.5 + 2.0 = 3.5 seconds after the tick.
        runAction(engine::timed({
            {1.5f, [this] {
                 tickButton->setVisible(false);
                 endSceneEffect->resetSystem();
             }},
            {2.0f, [this] {
                 handPointer->setVisible(true);
                 stoneZoomEnabled = true;
             }},
        }));
    } else {
        rootTimeline->gotoFrameAndPause(kPhase1TickFrame);
        rootTimeline->play("ButtonOut1", false);
        gridFunOut();
        // The box is brought in before the necklace can be tapped, 2.5 + 2.0 + 1.5 = 6 seconds
        // after the tick.
        runAction(engine::timed({
            {2.5f, [this] {
                 tickButton->setVisible(false);
                 endSceneEffect->resetSystem();
             }},
            {2.0f, [this] { rootTimeline->play("JewaryBoxComing", false); }},
            {1.5f, [this] {
                 handPointer->setVisible(true);
                 necklaceEnabled = true;
             }},
        }));
    }
}

// --- packing the box -------------------------------------------------------------------------

void GamePlaySceneNeckleMaking::tapNecklace() {
    // Cleared at once, so a second tap cannot start the sequence again while it runs. Piece 0
    // opens after 1.0 + 1.3333 + 2.0 + 1.3333, about 5.7 seconds.
    necklaceEnabled = false;
    handPointer->setVisible(false);
    rootTimeline->play("NeckleMoveOnBox", false);
    runAction(engine::timed({
        {1.0f, [this] { playEffect("sounds/pick-stonesdrop.mp3", false); }},
        {1.3333f, [this] { rootTimeline->play("ItemBoxComing", false); }},
        {2.0f, [this] { rootTimeline->play("ItemOutCome1", false); }},
        {1.3333f, [this] {
             playEffect("sounds/collecting-jewlery.mp3", false);
             rootTimeline->play("ItemAni0", true);
             boxItemEnabled[0] = true;
         }},
    }));
}

void GamePlaySceneNeckleMaking::grabPiece(int piece) {
    playEffect("sounds/selection.mp3", false);
    boxItems[size_t(piece)]->stopAllActions();  // a glide back still under way
    rootTimeline->gotoFrameAndPause(boxItemGrabFrame[size_t(piece)]);
    shadows[size_t(piece)]->setVisible(true);
    // The enabled flag stays set during the drag, so a piece let go too early can be picked up
    // again.
    boxItemDragging[size_t(piece)] = true;
    pointHandAt(shadows[size_t(piece)]);
}

void GamePlaySceneNeckleMaking::dropPiece(int piece) {
    shadows[size_t(piece)]->setVisible(false);
    handPointer->setVisible(false);
    // Both flags go: one ends the drag under the finger still down, the other keeps the packed
    // piece from being grabbed again.
    boxItemEnabled[size_t(piece)] = boxItemDragging[size_t(piece)] = false;
    // Counting this way holds because the pieces open in order: dropping piece 1 means 0 and 1 are
    // packed, so the count is 2.
    piecesPacked = piece + 1;
    rootTimeline->play("ItemDrop" + std::to_string(piece), false);
    playEffect("sounds/pick-stonesdrop.mp3", false);
    if (piece < kPieces - 1) {
        const int next = piece + 1;
        runAction(engine::timed({{1.3333f, [this, next] {
                                      rootTimeline->play("ItemAni" + std::to_string(next), true);
                                      boxItemEnabled[size_t(next)] = true;
                                  }}}));
        return;
    }
    // Piece 3 was the last; the level is handed over after 2.5 + 2.0 + 2.0 = 6.5 seconds.
    runAction(engine::timed({
        {2.5f, [this] { rootTimeline->play("CloseBox", false); }},
        {2.0f, [this] { endSceneEffect->resetSystem(); }},
        {2.0f, [this] { levelHandOver(); }},
    }));
}

void GamePlaySceneNeckleMaking::releasePiece(int piece) {
    const size_t i = size_t(piece);
    boxItemDragging[i] = false;
    shadows[i]->setVisible(false);
    handPointer->setVisible(false);
    lastReleased = piece;
    // The condition passed along holds only while the piece is still to be packed and not back in
    // the hand. The index is captured by value because the condition can outlive this call.
    releaseToRest(boxItems[i], boxItemRest[i], rootTimeline, "ItemAni" + std::to_string(lastReleased),
                  [this, i] { return boxItemEnabled[i] && !boxItemDragging[i]; });
}
