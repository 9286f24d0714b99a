/*
 * Runs a room in which nothing has to be done in order. buildScene looks up the nodes of the
 * room's files and hands the item grid its buttons, folders, targets and slots; startScene, which
 * needs the timelines set there, opens the controls after a delay and starts the idle loop. A
 * touch moves the lens and the tap sparkle and is then offered to the grid, and a picked item
 * comes back through itemPicked, whose count leads to showFinished.
 */
#include "activities/ActivityFreePlay.h"

#include "activities/PrincessLook.h"
#include "engine/action.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "engine/timeline.h"

FreePlayScene::FreePlayScene(int level, std::string className, const FreePlayRoom& room)
    : ActivityScene(level, std::move(className), room.mainFile), room_(room) {}

void FreePlayScene::buildScene() {
    const char* mainFile = room_.mainFile;
    categoryEnabled.fill(false);
    cameraEnabled = false;
    currentCategory = 0;
    currentPage = 0;

    curtainNode = engine::childOrReport(rootNode, "CurtinBg", mainFile);
    curtainTimeline = engine::runHeldTimeline(curtainNode, "DressUpCurtin.csb");
    curtainTimeline->play("CurtinAni", true);

    girlNode = engine::childOrReport(rootNode, "girl", mainFile);
    girlTimeline = engine::runHeldTimeline(girlNode, room_.girlFile);
    princess::dressPrincess(girlNode);
    findTargets();
    // Read once, while the scene is being built and no finger has moved the lens; touchEnded puts
    // it back here.
    if (lensNode) lensRestPosition = lensNode->position();

    grid = engine::childOrReport(rootNode, "grid", mainFile);
    for (int b = 0; b < 2; ++b)
        pageButtonNodes[size_t(b)] = engine::childOrReport(grid, "gridbtn" + std::to_string(b + 1), mainFile);
    for (int k = 0; k < 4; ++k)
        categoryButtonNodes[size_t(k)] = engine::childOrReport(rootNode, "btn" + std::to_string(k + 1), mainFile);

    // buildGrid loops over these three counts, so they come first. Four pages of three give items
    // 0 to 11: page 3, slot 2 is 3 * 3 + 2 = 11 and shows picture 12.
    categoryCount = 4;
    pageCount = 4;
    itemsPerPage = 3;
    for (int c = 0; c < 4; ++c) categoryFolders[size_t(c)] = room_.folders[size_t(c)];
    for (size_t s = 0; s < slots_.size(); ++s) slots_[s] = {room_.slotX, kSlotY[s]};
    // The arrays go in as spans, so the grid reads these members in place: when startScene fills
    // categoryEnabled, the grid sees it without another call. They must live as long as the scene
    // does; a local array here would leave the grid with dangling spans.
    buildGrid({.categoryButtons = categoryButtonNodes,
               .categoryEnabled = categoryEnabled,
               .nextArrow = pageButtonNodes[0],
               .prevArrow = pageButtonNodes[1],
               .folders = categoryFolders,
               .targets = targetNodes,
               .slots = slots_,
               .categorySound = room_.categorySound,
               .itemSounds = room_.itemSounds});
}

void FreePlayScene::startScene() {
    using namespace engine;
    playEffect(room_.startSound, false);
    // Until this step runs, openCategory skips each category and cameraAllowed answers false.
    runAction(timed({{3.0f, [this] {
                          rootTimeline->play("ButtonAni", true);
                          categoryEnabled.fill(true);
                          cameraEnabled = true;
                      }}}));
    std::vector<ActionPtr> idle;
    for (const auto& [wait, animation] : room_.idle) {
        idle.push_back(delay(wait));
        idle.push_back(call([this, animation = animation] { girlTimeline->play(animation, false); }));
    }
    idle.push_back(delay(room_.idleRest));
    runAction(repeatForever(sequence(std::move(idle))));
}

std::vector<engine::Node*> FreePlayScene::photoControls() {
    return {categoryButtonNodes.begin(), categoryButtonNodes.end()};
}

void FreePlayScene::itemPicked(int, int, const std::string&) {
    // Picks are counted, not different items, so the same one taken four times is enough. The test
    // for equality starts the finish on the fourth pick and not again on the fifth.
    if (++chosenCount == kChoicesToFinish) showFinished();
}

// The pulse of the level-complete popup's buttons, on the button that leads on.
void FreePlayScene::showFinished() {
    if (!nextButton) return;
    scaleUpDown(nextButton, 0.3f, 1.1f, 1.0f);
    // Created on the first call and kept; resetSystem below is what sets it off.
    if (!finishedSparkle) finishedSparkle = addEffect("particles/starsExplosion.plist", nextButton->position(), 6);
    if (finishedSparkle) finishedSparkle->resetSystem();
}

// --- touches ---------------------------------------------------------------------------

bool FreePlayScene::touchBegan(engine::Touch&, engine::Vec2 point) {
    iMover(kEyeRange, lensNode, lensRestPosition, point);
    tinyExplosion->setPosition(point);
    tinyExplosion->resetSystem();
    // A tap on a category or page button leaves the touch unclaimed.
    return !gridTouch(point);
}

void FreePlayScene::touchMoved(engine::Touch&, engine::Vec2 point) {
    iMover(kEyeRange, lensNode, lensRestPosition, point);
    tinyExplosion->setPosition(point);
}

void FreePlayScene::touchEnded(engine::Touch&, engine::Vec2) {
    tinyExplosion->stopSystem();
    if (lensNode) lensNode->setPosition(lensRestPosition);
}
